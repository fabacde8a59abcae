// What the document asks of the window: dialogs, messages, the desktop's
// opener and the wait cursor; and the dialog commands of the window.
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
    bool ChooseOpenFiles(std::vector<std::string>& paths) override;
    bool ChooseFolder(std::string& folder, CFolderPanelValues& values) override;
    bool ChooseCollectionFile(CCollectionChoice& choice) override;
    void ShowMessage(const std::string& text) override;
    bool OpenWithDesktop(const std::string& path) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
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

// Options, Reading Results, Count Images, Environment and Background Colour,
// each opening its dialog over parent.
void AddDialogCommands(CCommandTable& table, CQuarnDoc& doc, QWidget* parent);

}  // namespace quarn
