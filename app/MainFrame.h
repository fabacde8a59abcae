// The main window: menu, tool bar, the grid above the information view, the
// progress status bar, dropped files and the progress of a running read.
#pragma once

#include <cstdint>

#include <QBasicTimer>
#include <QMainWindow>
#include <QMetaObject>

#include "document/DocView.h"

class QMimeData;
class QSplitter;
class QToolBar;

namespace quarn {

class CCommandManager;
class CPrgStatusBar;
class CQuarnDoc;
class CQuarnView;
class CTimInfoView;
class CVramMapWnd;

class CMainFrame : public QMainWindow, public CCmdTarget, public IView {
    Q_OBJECT

public:
    static constexpr int kProgressTimer = 1;
    static constexpr int kProgressPeriodMs = 100;

    // app: the last target of every command (may be null).
    explicit CMainFrame(CQuarnDoc* doc, CCmdTarget* app = nullptr, QWidget* parent = nullptr);
    // Saves the window values if closing has not, then takes the views down
    // while the frame is whole: the grid stops a running read on its way out.
    ~CMainFrame() override;

    // IView: the read's progress starts and ends with the document's hints.
    void OnUpdate(int hint) override;

    CCommandManager* Commands() const { return m_commands; }
    CPrgStatusBar* StatusBar() const { return m_statusBar; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QSplitter* Splitter() const { return m_splitter; }
    CQuarnView* GridView() const { return m_grid; }
    CTimInfoView* InfoView() const { return m_info; }
    // The view that has or last had the focus; commands visit it first.
    CCmdTarget* ActiveView() const;
    void SetActiveView(QWidget* view);

    bool IsProgressTimerActive() const { return m_progressTimer.isActive(); }
    // A read began: timer 1 samples its progress from now on.
    void BeginProgress();
    // Timer 1's work: the count, the name and the bar follow the reader's
    // progress block, each changed only when it moved; a read found over ends it.
    void PollProgress();
    // The read is over or stopped: the panes and the bar clear, the timer stops.
    void EndProgress();
    // The message pane says how many images there are now.
    void ShowReadDone();
    // The percentage of the file being read, from the progress block.
    int ProgressPercent() const;

    // Writes WindowSave and, when it is set, the rectangle and the grid's height.
    void SaveWindowState();
    int InitialBrowseHeight() const { return m_nBrowseHeight; }
    // The frame's height without its menu bar: the tool bar, the panes and the status bar.
    int ClientHeight() const;

    // The environment settings change it here; written when the window goes.
    uint32_t m_bWindowSave = 1;

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateClient();
    // The frame's own commands, and every owner's table registered.
    void AddCommands();
    void RestoreWindowState();
    void ApplyBrowseHeight();
    void SwitchPane();
    bool TakeAsCopy(QDropEvent* event) const;
    bool AcceptsDrop(const QMimeData* mime) const;

    CQuarnDoc* m_doc;
    CCmdTarget* m_app;
    CCommandManager* m_commands = nullptr;
    CCommandTable m_exportCommands;
    CCommandTable m_dialogCommands;
    CCommandTable m_paletteCommands;  // choosing a palette, the VRAM map
    CVramMapWnd* m_vramMap = nullptr;
    QToolBar* m_toolBar = nullptr;
    CPrgStatusBar* m_statusBar = nullptr;
    QSplitter* m_splitter = nullptr;
    CQuarnView* m_grid = nullptr;
    CTimInfoView* m_info = nullptr;
    QWidget* m_activeView = nullptr;
    QMetaObject::Connection m_focusConnection;
    QBasicTimer m_progressTimer;
    int m_nBrowseHeight = 0;
    bool m_browseHeightApplied = false;
    bool m_saved = false;
};

}  // namespace quarn
