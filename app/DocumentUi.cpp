#include "app/DocumentUi.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include "app/MainFrame.h"
#include "dialogs/BatchExportCommands.h"
#include "dialogs/ColFileDialog.h"
#include "dialogs/EnvSheet.h"
#include "dialogs/FolderChooser.h"
#include "dialogs/OptionDlg.h"
#include "dialogs/CountDlg.h"
#include "dialogs/ReadResultDlg.h"
#include "res/Strings.h"
#include "slideshow/SlideOptionDlg.h"
#include "slideshow/SlideShowDlg.h"
#include "ui/DesktopOpener.h"
#include "ui/MessageBox.h"

namespace quarn {
CWindowDocumentUi::CWindowDocumentUi(CQuarnDoc& doc, QWidget* parent) : m_doc(doc), m_parent(parent) {}

CWindowDocumentUi::~CWindowDocumentUi()
{
    while (m_waits > 0)
        EndWaitCursor();
}

bool CWindowDocumentUi::ChooseOpenFile(std::string& path) { return ChooseOpenFilePath(m_parent, path); }
bool CWindowDocumentUi::ChooseOpenFiles(std::vector<std::string>& paths) { return ChooseOpenFilePaths(m_parent, paths); }

bool CWindowDocumentUi::ChooseFolder(std::string& folder, CFolderPanelValues& values)
{
    return ChooseFolderWithOptions(m_parent, folder, values);
}

bool CWindowDocumentUi::ChooseCollectionFile(CCollectionChoice& choice)
{
    return RunCollectionFileDialog(m_parent, choice);
}

void CWindowDocumentUi::ShowMessage(const std::string& text) { ShowMessageBox(m_parent, text); }

bool CWindowDocumentUi::OpenWithDesktop(const std::string& path)
{
    // The help command is the only one that opens a file this way, so an
    // opener that gives up after it started is told with the help message.
    QPointer<QWidget> parent(m_parent);
    return OpenWithDesktopApp(path, [parent, path] {
        if (parent)
            ShowMessageBox(parent, FormatText(LoadStringText(str::HelpFailed), path));
    });
}

void CWindowDocumentUi::BeginWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++m_waits;
}

void CWindowDocumentUi::EndWaitCursor()
{
    // An end without its begin must not take away a cursor someone else set.
    if (m_waits == 0)
        return;
    --m_waits;
    QApplication::restoreOverrideCursor();
}

bool CWindowDocumentUi::AskYesNo(const std::string& text) { return AskYesNoBox(m_parent, text); }

uint32_t CWindowDocumentUi::WindowSave() const
{
    auto* frame = qobject_cast<CMainFrame*>(m_parent);
    return frame ? frame->m_bWindowSave : 1;
}

void CWindowDocumentUi::SetWindowSave(uint32_t value)
{
    if (auto* frame = qobject_cast<CMainFrame*>(m_parent))
        frame->m_bWindowSave = value;
}

// An update of the top level alone leaves its opaque children as they are
// (the image pane among them, which reads the colour as it paints), so every
// widget of the window is asked to repaint.
void CWindowDocumentUi::RepaintMainWindow()
{
    if (!m_parent)
        return;
    QWidget* top = m_parent->window();
    top->update();
    for (QWidget* child : top->findChildren<QWidget*>())
        child->update();
}

void CWindowDocumentUi::RunSlideShow(const CSlideShowParams& params)
{
    CSlideShowDlg show(m_doc.m_results, params, m_parent);
    show.Run();
}

bool CWindowDocumentUi::EditSlideSettings(CSlideValues& values)
{
    CSlideOptionDlg dialog(values, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

void AddDialogCommands(CCommandTable& table, CQuarnDoc& doc, QWidget* parent)
{
    // A dialog that changes what a read uses waits until the read is over.
    const auto idle = EnabledWhen([&doc] { return doc.IsIdle(); });
    table.Add(cmd::Options, {idle, [&doc, parent] { RunOptionsCommand(doc, parent); }});
    table.Add(cmd::ReadResults, {EnabledWhen([&doc] { return doc.IsIdle() && doc.m_results.GetResultCount() > 0; }),
                                 [&doc, parent] { RunReadResultsCommand(doc, parent); }});
    table.Add(cmd::CountImages, {{}, [&doc, parent] { RunCountImagesCommand(doc, parent); }});
    table.Add(cmd::Environment, {{}, [&doc, parent] { RunEnvironmentCommand(doc, parent); }});
    // The background colour is on the sheet's first page.
    table.Add(cmd::BackColour, {idle, [&doc, parent] {
                                    doc.m_nSheetPage = 0;
                                    RunEnvironmentCommand(doc, parent);
                                }});
    AddBatchExportCommands(table, doc, parent);
}

}  // namespace quarn
