/*
 * Brings the program up and takes it down again. The constructor makes the settings shared by
 * every window, so a QApplication must already exist by then. InitInstance checks the first
 * argument, builds the document, its user interface link and the main frame, and then opens the
 * arguments; Run enters the event loop once that has succeeded. The three objects refer to one
 * another, which fixes the order of both their creation and their destruction.
 */
#include "app/QuarnApp.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "app/DocumentUi.h"
#include "app/MainFrame.h"
#include "dialogs/AboutDlg.h"
#include "document/QuarnDoc.h"
#include "platform/File.h"
#include "res/Dialogs.h"
#include "res/Strings.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/PixelArt.h"

namespace quarn {

CQuarnApp::CQuarnApp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Wendle"));
    QCoreApplication::setApplicationName(QString::fromUtf8(LoadStringText(str::AppTitle)));
    QApplication::setWindowIcon(AppIcon());
    QApplication::setFont(GothicFont(9));
    // The interface is Japanese throughout, so the standard dialogs' own buttons are too.
    m_translator = std::make_unique<QTranslator>();
    if (m_translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_translator.get());
    m_commandTable.Add(cmd::AppAbout, {{}, [this] { OnAppAbout(); }});
}

CQuarnApp::~CQuarnApp()
{
    // The frame goes first because its destructor still calls the document. The document then
    // drops its pointer to the interface object before that is deleted, and goes last because the
    // interface object holds a reference to it.
    m_frame.reset();
    if (m_doc)
        m_doc->SetUi(nullptr);
    m_ui.reset();
    m_doc.reset();
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

// Returns an empty string when the start may go on, otherwise the path and the reason on two
// lines. Only the first argument is tested.
std::string CQuarnApp::CheckStartArguments(const std::vector<std::string>& args)
{
    if (args.empty())
        return {};
    // A folder is read as Open Folder reads it, so it only has to be listable.
    std::error_code ec;
    // A path that can't be examined counts as no directory here, so it falls through to the file
    // test, which supplies the reason.
    if (std::filesystem::is_directory(args.front(), ec)) {
        std::filesystem::directory_iterator list(args.front(), ec);
        if (!ec)
            return {};
        return args.front() + "\n" + GetReadErrorText(CFileException::CauseFromErrno(ec.value()));
    }
    CFile file;
    int32_t cause = 0;
    if (file.Open(args.front(), CFile::Mode::Read, &cause))
        return {};
    return args.front() + "\n" + GetReadErrorText(cause == 0 ? CFileException::generic : cause);
}

bool CQuarnApp::InitInstance(const std::vector<std::string>& args)
{
    if (const std::string message = CheckStartArguments(args); !message.empty()) {
        ShowMessageBox(nullptr, message);
        return false;
    }
    m_doc = std::make_unique<CQuarnDoc>();
    // The interface object and the frame can't both come first, so this one starts without a
    // parent and gets the frame below.
    m_ui = std::make_unique<CWindowDocumentUi>(*m_doc, nullptr);
    m_doc->SetUi(m_ui.get());
    m_frame = std::make_unique<CMainFrame>(m_doc.get(), this);
    m_ui->SetParent(m_frame.get());
    m_frame->show();
    // Opened last, when the frame is already listening to the document and messages have a parent
    // window.
    m_doc->OpenArguments(args);
    return true;
}

int CQuarnApp::Run() { return QApplication::exec(); }

void CQuarnApp::OnAppAbout()
{
    CAboutDlg dlg(m_frame.get());
    dlg.exec();
}

}  // namespace quarn
