#include "app/DocumentUi.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "dialogs/FolderChooser.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"
#include "views/ExportCommands.h"

namespace quarn {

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
    const QString file = QString::fromStdString(path);
    // The opener runs detached and reports nothing back, so a missing file is caught here.
    if (!QFileInfo::exists(file))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void CWindowDocumentUi::BeginWaitCursor() { m_waits.push_back(std::make_unique<CWaitCursor>()); }

void CWindowDocumentUi::EndWaitCursor()
{
    if (!m_waits.empty())
        m_waits.pop_back();
}

bool CWindowDocumentUi::RunGuiCommand(unsigned id) { return RunExportCommand(id, m_doc, m_parent); }

}  // namespace quarn
