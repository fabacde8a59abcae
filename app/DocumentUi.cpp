#include "app/DocumentUi.h"

#include <QPointer>
#include <QWidget>

#include "dialogs/FolderChooser.h"
#include "res/Strings.h"
#include "slideshow/SlideOptionDlg.h"
#include "slideshow/SlideShowDlg.h"
#include "ui/DesktopOpener.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"
#include "views/ExportCommands.h"

namespace quarn {
namespace {

constexpr unsigned kHelpFailedText = 61222;

}  // namespace

CWindowDocumentUi::CWindowDocumentUi(CQuarnDoc& doc, QWidget* parent) : m_doc(doc), m_parent(parent) {}

CWindowDocumentUi::~CWindowDocumentUi() = default;

bool CWindowDocumentUi::ChooseOpenFile(std::string& path) { return ChooseOpenFilePath(m_parent, path); }

bool CWindowDocumentUi::ChooseFolder(std::string& folder, CFolderPanelValues& values)
{
    return ChooseFolderWithOptions(m_parent, folder, values);
}

void CWindowDocumentUi::ShowMessage(const std::string& text) { ShowMessageBox(m_parent, text); }

bool CWindowDocumentUi::OpenWithDesktop(const std::string& path)
{
    // The help command is the only one that opens a file this way, so an
    // opener that gives up after it started is told with the help message.
    QPointer<QWidget> parent(m_parent);
    return OpenWithDesktopApp(path, [parent, path] {
        if (parent)
            ShowMessageBox(parent, FormatText(LoadStringText(kHelpFailedText), path));
    });
}

void CWindowDocumentUi::BeginWaitCursor() { m_waits.push_back(std::make_unique<CWaitCursor>()); }

void CWindowDocumentUi::EndWaitCursor()
{
    if (!m_waits.empty())
        m_waits.pop_back();
}

bool CWindowDocumentUi::RunGuiCommand(unsigned id) { return RunExportCommand(id, m_doc, m_parent); }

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

}  // namespace quarn
