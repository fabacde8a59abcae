/*
 * Connects menu items, tool buttons and keys to the commands in the registered tables. The
 * builders create actions that carry only a command id; a triggered action goes to Execute, which
 * finds the owning command at that moment, checks its state, runs it and refreshes the shared
 * actions. State flows the other way, from Query through Apply, when a menu opens, after a command
 * and, if switched on, before the event loop waits. Because owners are looked up on each use,
 * actions may be built before their tables are registered and remain after these are removed.
 */
#include "ui/CommandManager.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include "res/CommandIds.h"
#include "res/Strings.h"
#include "ui/PixelArt.h"

namespace quarn {

// Depends on the zoom ids being consecutive: an id placed between the two ends would join the
// radio group.
bool IsExclusiveCommand(unsigned id)
{
    return id >= cmd::Zoom25 && id <= cmd::Zoom400;
}

namespace {

// Puts action in the exclusive group that the items just before it in menu
// form, or starts one; group is that run's group, null when none is open.
void AddToExclusiveRun(QMenu* menu, QAction* action, QActionGroup*& group)
{
    // The group is a child of the menu and goes away with it, so an item of another menu needs a
    // group of its own.
    if (!group || group->parent() != menu) {
        group = new QActionGroup(menu);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    action->setCheckable(true);
    group->addAction(action);
}

}  // namespace

CCommandManager::CCommandManager(QWidget* owner) : QObject(owner), m_owner(owner) {}

// Cuts the idle connection while the members that UpdateActions uses still exist.
CCommandManager::~CCommandManager() { SetIdleUpdates(false); }

void CCommandManager::Register(const CCommandTable* table, Active active)
{
    // A null table is ignored. Registering a table twice is not prevented; Unregister then removes
    // both entries.
    if (table)
        m_tables.push_back({table, std::move(active)});
}

void CCommandManager::Unregister(const CCommandTable* table)
{
    std::erase_if(m_tables, [table](const Registration& r) { return r.table == table; });
}

void CCommandManager::UnregisterAll() { m_tables.clear(); }

int CCommandManager::OwnerCount(unsigned id) const
{
    return static_cast<int>(
        std::count_if(m_tables.begin(), m_tables.end(), [id](const Registration& r) { return r.table->Has(id); }));
}

const CCommand* CCommandManager::Owner(unsigned id) const
{
    // An active table without the id does not end the search; a later one may still own it. The
    // result points into the table, so it must not be used once that table is gone.
    for (const Registration& r : m_tables) {
        if (r.active && !r.active())
            continue;
        if (const CCommand* command = r.table->Find(id))
            return command;
    }
    return nullptr;
}

QAction* CCommandManager::FindAction(unsigned id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CCommandManager::Action(unsigned id)
{
    // One action per id is kept, so menu bar, tool bar and keys share a single enabled and checked
    // state.
    if (QAction* existing = FindAction(id))
        return existing;
    auto* action = new QAction(m_owner);
    action->setData(id);
    const QString prompt = QString::fromStdString(CommandPrompt(id));
    const QString tip = QString::fromStdString(CommandToolTip(id));
    action->setText(tip.isEmpty() ? prompt : tip);
    action->setStatusTip(prompt);
    action->setToolTip(tip);
    action->setShortcutContext(Qt::WindowShortcut);
    // Keys and buttons outside the menus need the action on a widget of the window.
    m_owner->addAction(action);
    // Captures the id and not the command, so the owner is the one active at the time of the
    // click.
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.emplace(id, action);
    return action;
}

void CCommandManager::BuildMenuBar(QMenuBar* bar, std::span<const res::CMenuEntry> entries)
{
    BuildMenus(bar, nullptr, entries);
}

void CCommandManager::BuildPopupMenu(QMenu* menu, std::span<const res::CMenuEntry> entries)
{
    BuildMenus(nullptr, menu, entries);
}

// One walk for both: the menu bar's items are the shared actions, a popup's
// are its own. Either way a menu refreshes its items as it opens.
void CCommandManager::BuildMenus(QMenuBar* bar, QMenu* popup, std::span<const res::CMenuEntry> entries)
{
    std::vector<QMenu*> open;
    if (popup) {
        open.push_back(popup);
        connect(popup, &QMenu::aboutToShow, this, [this, popup] { RefreshMenu(popup); });
    }
    // The depth that End entries may not go below: 1 for a popup, whose own menu stays open, and 0
    // for the menu bar.
    const size_t outer = open.size();
    QActionGroup* group = nullptr;  // the exclusive run being built
    for (const res::CMenuEntry& e : entries) {
        // Anything but an exclusive item closes the run, so a separator between two zoom items
        // would split them into two independent groups.
        if (e.kind != res::MenuKind::Item || !IsExclusiveCommand(e.id))
            group = nullptr;
        switch (e.kind) {
        case res::MenuKind::Popup: {
            const QString text = QString::fromUtf8(e.text);
            QMenu* menu = open.empty() ? (bar ? bar->addMenu(text) : nullptr) : open.back()->addMenu(text);
            if (!menu)
                break;
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshMenu(menu); });
            open.push_back(menu);
            break;
        }
        case res::MenuKind::Item: {
            // An item outside any menu is skipped; in a menu bar this means one before the first
            // Popup entry or after its End.
            if (open.empty())
                break;
            QAction* action;
            if (popup) {
                // A separate action lets the popup word the command differently without changing
                // the menu bar's text. It is not entered in m_actions, so UpdateActions does not
                // reach it.
                action = new QAction(QString::fromUtf8(e.text), open.back());
                action->setData(e.id);
                action->setStatusTip(QString::fromStdString(CommandPrompt(e.id)));
                connect(action, &QAction::triggered, this, [this, id = e.id] { Execute(id); });
            } else {
                action = Action(e.id);
                action->setText(QString::fromUtf8(e.text));
            }
            if (IsExclusiveCommand(e.id))
                AddToExclusiveRun(open.back(), action, group);
            open.back()->addAction(action);
            // Done after the item has joined its group, so a checked state set here already counts
            // for the exclusive run.
            if (popup)
                Apply(action, Query(e.id));
            break;
        }
        case res::MenuKind::Separator:
            if (!open.empty())
                open.back()->addSeparator();
            break;
        case res::MenuKind::End:
            if (open.size() > outer)
                open.pop_back();
            break;
        }
    }
}

void CCommandManager::RefreshMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        // Separators and submenu titles carry no command id and have no state to ask for.
        if (!action->isSeparator() && !action->menu())
            Apply(action, Query(action->data().toUInt()));
    }
}

void CCommandManager::BuildToolBar(QToolBar* bar, std::span<const unsigned> buttons)
{
    for (unsigned id : buttons) {
        // An id of 0 in the button list stands for a separator.
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = Action(id);
        action->setIcon(ToolButtonIcon(id));
        // The menus stay text only: a picture beside an item would take the
        // place of its check mark, and the checked state would be hard to see.
        action->setIconVisibleInMenu(false);
        bar->addAction(action);
    }
}

void CCommandManager::BindAccelerators(std::span<const res::CAccelEntry> keys)
{
    for (const res::CAccelEntry& k : keys) {
        QAction* action = Action(k.id);
        // setShortcuts replaces the whole list, so the new key is appended to the present ones; a
        // command listed with two keys keeps both.
        QList<QKeySequence> list = action->shortcuts();
        list.append(QKeySequence(QString::fromLatin1(k.key), QKeySequence::PortableText));
        action->setShortcuts(list);
    }
}

CCmdUI CCommandManager::Query(unsigned id) const
{
    const CCommand* command = Owner(id);
    return command ? command->State(id) : CCmdUI(id);
}

bool CCommandManager::Execute(unsigned id)
{
    const CCommand* command = Owner(id);
    if (!command)
        return false;
    // Asked afresh, because the action may still show an older state when a key or click arrives.
    if (!command->State(id).IsEnabled())
        return false;
    // A copy, and a guard: the command may close the window that owns us.
    const std::function<void()> execute = command->execute;
    const QPointer<CCommandManager> alive(this);
    if (execute)
        execute();
    // If the command destroyed this manager, the guarded pointer is null and no member may be
    // touched. The return value means that an enabled owner was found, even if its execute is
    // empty.
    if (alive)
        UpdateActions();
    return true;
}

void CCommandManager::Apply(QAction* action, const CCmdUI& state)
{
    // A handler that says nothing about enabling leaves the action enabled, but one that says
    // nothing about checking leaves the mark as it was. setChecked does not emit triggered, so a
    // refresh cannot run a command.
    action->setEnabled(!state.EnableWasSet() || state.IsEnabled());
    if (state.CheckWasSet()) {
        action->setCheckable(true);
        action->setChecked(state.IsChecked());
    }
}

void CCommandManager::UpdateActions()
{
    // Stops a nested refresh, should a state handler or a changed action lead back here.
    if (m_updating)
        return;
    m_updating = true;
    for (auto& [id, action] : m_actions)
        Apply(action, Query(id));
    m_updating = false;
}

void CCommandManager::SetIdleUpdates(bool on)
{
    // The old connection is dropped first, so switching on twice does not refresh twice per wait.
    if (m_idle) {
        disconnect(m_idle);
        m_idle = {};
    }
    if (!on)
        return;
    // Without an event dispatcher in this object's thread nothing is connected and idle updates
    // stay off, so switch them on once the application object exists.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CCommandManager::UpdateActions);
}

}  // namespace quarn
