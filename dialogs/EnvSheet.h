// The environment settings sheet: the screen page (window position, the
// detail pane's background) and the association page.
#pragma once

#include <cstdint>

#include <QDialog>
#include <QWidget>

#include "document/QuarnDoc.h"

class QCheckBox;
class QLabel;
class QDialogButtonBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace quarn {

class CColorButton;

// Page "画面" (template 104).
class CPpOption1 : public QWidget {
    Q_OBJECT

public:
    enum : int { IDC_ICON_WINDOW = 1013, IDC_WINDOW_SAVE = 1012, IDC_ICON_COLOUR = 1021, IDC_COLOUR = 1024,
                 IDC_COLOUR_TEXT = 1025 };

    explicit CPpOption1(QWidget* parent = nullptr);
    // Puts the values into the controls (the page's initialisation).
    void InitPage(const CEnvironmentValues& values);
    const CEnvironmentValues& Values() const { return m_values; }

    QCheckBox* WindowSaveBox() const;
    CColorButton* ColourButton() const;
    QLabel* ColourText() const;

signals:
    void Modified();

private:
    void OnColourClicked();
    void ShowColour();

    CEnvironmentValues m_values;
};

// Page "関連付け" (template 105).
class CPpOption2 : public QWidget {
    Q_OBJECT

public:
    enum : int { IDC_ICON = 1021, IDC_ICONS = 1028, IDC_ASSOCIATE = 1026 };

    explicit CPpOption2(QWidget* parent = nullptr);
    // The window side that shows the wait cursor while the desktop is told.
    void SetUi(IDocumentUi* ui) { m_ui = ui; }
    QListWidget* IconList() const;
    QPushButton* AssociateButton() const;

private:
    void OnSelectionChanged();
    void OnAssociate();

    IDocumentUi* m_ui = nullptr;
};

// The sheet, titled "オプション設定", with OK, Cancel and Apply.
class CPsOption : public QDialog {
    Q_OBJECT

public:
    static constexpr int kApplyId = 12321;

    CPsOption(CQuarnDoc& doc, QWidget* parent = nullptr);

    // The page the sheet opens on, and after it closed the page that was active.
    int m_nActivePage = 0;

    CPpOption1* ScreenPage() const { return m_page1; }
    CPpOption2* AssocPage() const { return m_page2; }
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* Button(int id) const;
    // The document operation behind Apply and OK.
    void ApplySheet();

    int exec() override;

protected:
    void done(int result) override;

private:
    CQuarnDoc& m_doc;
    QTabWidget* m_tabs;
    CPpOption1* m_page1;
    CPpOption2* m_page2;
    QDialogButtonBox* m_buttons;
};

// cmd::Environment, and cmd::BackColour on the first page.
void RunEnvironmentCommand(CQuarnDoc& doc, QWidget* parent);

}  // namespace quarn
