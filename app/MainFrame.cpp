#include "app/MainFrame.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QTimerEvent>
#include <QToolBar>
#include <QUrl>

#include "app/DocumentUi.h"
#include "app/PrgStatusBar.h"
#include "document/QuarnDoc.h"
#include "document/RegistryKey.h"
#include "res/Menus.h"
#include "res/StringIds.h"
#include "res/Strings.h"
#include "res/Texts.h"
#include "ui/CommandManager.h"
#include "ui/PixelArt.h"
#include "ui/WindowPlacement.h"
#include "dialogs/PaletteDlg.h"
#include "views/ExportCommands.h"
#include "views/VramMap.h"
#include "views/QuarnView.h"
#include "views/TimInfoView.h"

namespace quarn {
namespace {

QString FileCountText(int index, int count)
{
    return QString::fromStdString(FormatText(res::kFileCountFormat, {std::to_string(index), std::to_string(count)}));
}

bool Contains(const QWidget* ancestor, const QWidget* w)
{
    return ancestor && w && (ancestor == w || ancestor->isAncestorOf(w));
}

}  // namespace

CMainFrame::CMainFrame(CQuarnDoc* doc, CCmdTarget* app, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_app(app)
{
    setWindowTitle(QString::fromUtf8(LoadStringText(str::AppTitle)));
    setWindowIcon(AppIcon());
    setAcceptDrops(true);

    m_commands = new CCommandManager(this);
    m_commands->BuildMenuBar(menuBar(), res::MainMenu());

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(res::kToolButtonWidth, res::kToolButtonHeight));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_commands->BuildToolBar(m_toolBar, res::MainToolBar());
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_commands->BindAccelerators(res::MainAccelerators());

    m_statusBar = new CPrgStatusBar(this);
    setStatusBar(m_statusBar);

    CreateClient();

    AddCommands();
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget*, QWidget* now) { SetActiveView(now); });
    m_commands->UpdateActions();
    m_commands->SetIdleUpdates(true);
    m_doc->AddView(this);
}

CMainFrame::~CMainFrame()
{
    m_doc->RemoveView(this);
    SaveWindowState();
    disconnect(m_focusConnection);
    m_commands->SetIdleUpdates(false);
    m_commands->UnregisterAll();
    m_progressTimer.stop();
    m_activeView = nullptr;
    m_grid = nullptr;
    m_info = nullptr;
    delete m_splitter;
    m_splitter = nullptr;
}

void CMainFrame::CreateClient()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_grid = new CQuarnView(m_doc, m_splitter);
    m_info = new CTimInfoView(m_doc, m_splitter);
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_info);
    // The upper row keeps its height; the information view takes what the window gains or loses.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // A shrinking window never squeezes the image pane to nothing.
    m_info->setMinimumHeight(CTimInfoView::kMinimumHeight);
    m_splitter->setCollapsible(1, false);
    setCentralWidget(m_splitter);
    m_activeView = m_grid;

    RestoreWindowState();
}

void CMainFrame::RestoreWindowState()
{
    {
        CRegistryKey key;
        key.Open(kConfigKey, CRegistryKey::modeOpen);
        m_bWindowSave = key.QueryDWORD("WindowSave", 1);
    }
    // The default place: three quarters of the screen, as a new window gets on the desktop it was made for.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        const QSize size(avail.width() * 3 / 4, avail.height() * 3 / 4);
        setGeometry(QRect(avail.topLeft() + QPoint((avail.width() - size.width()) / 2,
                                                   (avail.height() - size.height()) / 2),
                          size));
    } else {
        resize(800, 600);
    }
    // Half the client height at the default place, taken before the stored
    // rectangle moves the window: a missing BrowseHeight falls back to it.
    int browseHeight = ClientHeight() / 2;
    if (m_bWindowSave) {
        RestoreWindowPlacement(*this, kWindowKey);
        CRegistryKey key;
        key.Open(kWindowKey, CRegistryKey::modeOpen);
        const uint32_t stored = key.QueryDWORD("BrowseHeight", uint32_t(browseHeight));
        // A height beyond any screen can only come from an edited store.
        browseHeight = stored > (1u << 20) ? browseHeight : int(stored);
    }
    m_nBrowseHeight = browseHeight;
    ApplyBrowseHeight();
}

int CMainFrame::ClientHeight() const
{
    // The window values were made where the menu bar lies outside the
    // frame's client area; the tool bar and the status bar lie inside it.
    int h = height();
    if (const QMenuBar* bar = menuBar(); bar && !bar->isNativeMenuBar())
        h -= bar->sizeHint().height();
    return std::max(0, h);
}

void CMainFrame::ApplyBrowseHeight()
{
    const int total = std::max(m_splitter->height(), m_nBrowseHeight + 1);
    m_splitter->setSizes({m_nBrowseHeight, std::max(0, total - m_nBrowseHeight)});
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_browseHeightApplied) {
        m_browseHeightApplied = true;
        ApplyBrowseHeight();
    }
}

void CMainFrame::SaveWindowState()
{
    if (m_saved)
        return;
    m_saved = true;
    {
        CRegistryKey key;
        key.Open(kConfigKey, CRegistryKey::modeCreate);
        key.SetDWORD("WindowSave", m_bWindowSave);
    }
    if (!m_bWindowSave)
        return;
    SaveWindowPlacement(*this, kWindowKey);
    const QList<int> sizes = m_splitter ? m_splitter->sizes() : QList<int>();
    if (!sizes.isEmpty()) {
        CRegistryKey key;
        key.Open(kWindowKey, CRegistryKey::modeCreate);
        key.SetDWORD("BrowseHeight", uint32_t(std::max(0, sizes.first())));
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveWindowState();
    QMainWindow::closeEvent(event);
}

CCmdTarget* CMainFrame::ActiveView() const
{
    if (m_activeView == m_grid)
        return m_grid;
    if (m_activeView == m_info)
        return m_info;
    return nullptr;
}

void CMainFrame::SetActiveView(QWidget* view)
{
    if (Contains(m_grid, view))
        m_activeView = m_grid;
    else if (Contains(m_info, view))
        m_activeView = m_info;
}

void CMainFrame::SwitchPane()
{
    QWidget* target = m_activeView == m_grid ? static_cast<QWidget*>(m_info) : static_cast<QWidget*>(m_grid);
    if (!target)
        return;
    SetActiveView(target);
    target->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::AddCommands()
{
    m_commandTable.Add(cmd::AppExit, {{}, [this] { close(); }});
    // With two panes, the next and the previous are the same one.
    m_commandTable.Add(cmd::NextPane, {{}, [this] { SwitchPane(); }});
    m_commandTable.Add(cmd::PrevPane, {{}, [this] { SwitchPane(); }});
    AddExportCommands(m_exportCommands, *m_doc, this);
    AddDialogCommands(m_dialogCommands, *m_doc, this);
    m_paletteCommands.Add(cmd::ChoosePalette, {EnabledWhen([this] { return m_doc->CanChoosePalette(); }),
                                               [this] { RunPaletteDialog(*m_doc, this); }});
    m_paletteCommands.Add(cmd::VramMap, {{}, [this] {
                                             if (!m_vramMap)
                                                 m_vramMap = new CVramMapWnd(*m_doc, this);
                                             m_vramMap->show();
                                             m_vramMap->raise();
                                             m_vramMap->activateWindow();
                                         }});

    // A view's commands apply while it is the active view; the rest answer
    // wherever the focus is.
    m_commands->Register(&m_grid->CommandTable(), [this] { return ActiveView() == m_grid; });
    m_commands->Register(&m_info->CommandTable(), [this] { return ActiveView() == m_info; });
    m_commands->Register(&m_doc->CommandTable());
    m_commands->Register(&m_exportCommands);
    m_commands->Register(&m_dialogCommands);
    m_commands->Register(&m_paletteCommands);
    m_commands->Register(&CommandTable());
    if (m_app)
        m_commands->Register(&m_app->CommandTable());
}

// --- progress ----------------------------------------------------------------

int CMainFrame::ProgressPercent() const
{
    const CReadProgress& progress = m_doc->Reader().Progress();
    const uint64_t length = progress.length.load();
    const uint64_t position = progress.position.load();
    // An empty file is wholly read the moment it begins.
    if (length == 0)
        return 100;
    // Length and position may come from two moments; the bar never leaves its range.
    const double percent = double(position) / double(length) * 100.0;
    return int(std::clamp(percent, 0.0, 100.0));
}

void CMainFrame::OnUpdate(int hint)
{
    switch (hint) {
    case HINT_START_READING:
        BeginProgress();
        break;
    case HINT_STOP_READING:
    case HINT_READ_ENDED:
        EndProgress();
        ShowReadDone();
        break;
    case HINT_CLEAR:
    case HINT_COLLECTION:
        // The count of the last read no longer describes what is shown.
        if (m_doc->IsIdle())
            m_statusBar->SetPaneText(0, QString::fromUtf8(LoadStringText(str::StatusIdle)));
        break;
    default:
        break;
    }
}

// The message pane tells how many images the read found; a command's prompt
// shows over it, and the idle text comes back when the next read starts or
// the images are cleared or replaced by a collection.
void CMainFrame::ShowReadDone()
{
    if (!m_doc)
        return;
    const size_t images = m_doc->m_results.GetImageCount();
    m_statusBar->SetPaneText(
        0, QString::fromStdString(FormatText(res::kReadDoneFormat, FormatNumber(static_cast<int64_t>(images)))));
}

void CMainFrame::BeginProgress()
{
    m_statusBar->SetPaneText(0, QString::fromUtf8(LoadStringText(str::StatusIdle)));
    // The reader sends no message per file: the window looks at its block
    // on this timer, however many files there are.
    m_progressTimer.start(kProgressPeriodMs, this);
}

void CMainFrame::PollProgress()
{
    if (m_doc->IsIdle()) {
        EndProgress();
        return;
    }
    // Nothing to show while folders are listed: the count is set once the files are known.
    const CReadProgress& progress = m_doc->Reader().Progress();
    if (progress.fileCount.load() == 0)
        return;
    if (!m_statusBar->IsProgressShown())
        m_statusBar->ShowProgress(true);
    const QString count = FileCountText(progress.fileIndex.load() + 1, progress.fileCount.load());
    if (m_statusBar->PaneText(1) != count)
        m_statusBar->SetPaneText(1, count);
    const QString name = QString::fromStdString(progress.Name());
    if (m_statusBar->PaneText(2) != name)
        m_statusBar->SetPaneText(2, name);
    // Compared with what the bar shows, so that a new file starting at the
    // percentage where the last one was sampled still moves the bar.
    const int percent = ProgressPercent();
    if (percent != m_statusBar->Progress())
        m_statusBar->SetProgress(percent);
}

void CMainFrame::EndProgress()
{
    m_progressTimer.stop();
    m_statusBar->SetPaneText(2, QString());
    m_statusBar->SetPaneText(1, QString());
    m_statusBar->ShowProgress(false);
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_progressTimer.timerId())
        PollProgress();
    QMainWindow::timerEvent(event);
}

// --- dropped files -----------------------------------------------------------

bool CMainFrame::AcceptsDrop(const QMimeData* mime) const
{
    // Dropping stays switched on; whether a drop is taken is decided here at
    // each event. A read in progress refuses it, and so does any modal
    // dialog: the command behind the dialog may clear or fill the lists once
    // it returns, under a read the drop would have started.
    if (!m_doc->IsIdle() || QApplication::activeModalWidget() || !mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

// A viewer takes nothing away from where a file came from: a drop is taken as
// a copy whatever the source proposed, and refused when it offers no copy.
bool CMainFrame::TakeAsCopy(QDropEvent* event) const
{
    if (!AcceptsDrop(event->mimeData()) || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) { TakeAsCopy(event); }

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) { TakeAsCopy(event); }

void CMainFrame::dropEvent(QDropEvent* event)
{
    // A read may have started since the drag entered.
    if (!TakeAsCopy(event))
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    m_doc->OpenDroppedFiles(paths);
}

}  // namespace quarn
