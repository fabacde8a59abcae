// What the document asks of the window: dialogs, messages, the desktop's
// opener, the wait cursor and the commands that live in the GUI.
#pragma once

#include "document/QuarnDoc.h"

class QWidget;

namespace quarn {

class CWindowDocumentUi : public IDocumentUi {
public:
    CWindowDocumentUi(CQuarnDoc& doc, QWidget* parent);
    ~CWindowDocumentUi() override;

    void SetParent(QWidget* parent) { m_parent = parent; }

    bool ChooseOpenFile(std::string& path) override;
    bool ChooseFolder(std::string& folder, CFolderPanelValues& values) override;
    bool ChooseCollectionFile(CCollectionChoice& choice) override;
    void ShowMessage(const std::string& text) override;
    bool OpenWithDesktop(const std::string& path) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool RunGuiCommand(unsigned id) override;
    bool AskYesNo(const std::string& text) override;
    uint32_t WindowSave() const override;
    void SetWindowSave(uint32_t value) override;
    void RepaintMainWindow() override;
    void RunSlideShow(const CSlideShowParams& params) override;
    bool EditSlideSettings(CSlideValues& values) override;

private:
    CQuarnDoc& m_doc;
    QWidget* m_parent;
    int m_waits = 0;  // waits begun and not yet ended
};

}  // namespace quarn
