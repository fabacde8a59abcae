#include "ui/CommandManager.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include "res/CommandIds.h"
#include "res/Strings.h"
#include "ui/PixelArt.h"

namespace quarn {

bool IsExclusiveCommand(unsigned id)
{
    return id >= cmd::Zoom25 && id <= cmd::Zoom400;
}

void AddToExclusiveRun(QMenu* menu, QAction* action, QActionGroup*& group)
{
    if (!group || group->parent() != menu) {
        group = new QActionGroup(menu);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    action->setCheckable(true);
    group->addAction(action);
}

CCommandManager::CCommandManager(QWidget* owner) : QObject(owner), m_owner(owner) {}

CCommandManager::~CCommandManager() { SetIdleUpdates(false); }

QAction* CCommandManager::FindAction(unsigned id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CCommandManager::Action(unsigned id)
{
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
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.emplace(id, action);
    return action;
}

void CCommandManager::BuildMenuBar(QMenuBar* bar, std::span<const res::CMenuEntry> entries)
{
    std::vector<QMenu*> open;
    QActionGroup* group = nullptr;  // the exclusive run being built
    for (const res::CMenuEntry& e : entries) {
        if (e.kind != res::MenuKind::Item || !IsExclusiveCommand(e.id))
            group = nullptr;
        switch (e.kind) {
        case res::MenuKind::Popup: {
            QMenu* menu = open.empty() ? bar->addMenu(QString::fromUtf8(e.text))
                                       : open.back()->addMenu(QString::fromUtf8(e.text));
            // The enable and check marks are fresh whenever a menu opens.
            connect(menu, &QMenu::aboutToShow, this, &CCommandManager::UpdateActions);
            open.push_back(menu);
            break;
        }
        case res::MenuKind::Item: {
            if (open.empty())
                break;
            QAction* action = Action(e.id);
            action->setText(QString::fromUtf8(e.text));
            if (IsExclusiveCommand(e.id))
                AddToExclusiveRun(open.back(), action, group);
            open.back()->addAction(action);
            break;
        }
        case res::MenuKind::Separator:
            if (!open.empty())
                open.back()->addSeparator();
            break;
        case res::MenuKind::End:
            if (!open.empty())
                open.pop_back();
            break;
        }
    }
}

void CCommandManager::BuildToolBar(QToolBar* bar, std::span<const unsigned> buttons)
{
    for (unsigned id : buttons) {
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
        QList<QKeySequence> list = action->shortcuts();
        list.append(QKeySequence(QString::fromLatin1(k.key), QKeySequence::PortableText));
        action->setShortcuts(list);
    }
}

CCmdUI CCommandManager::Query(unsigned id) const
{
    CCmdUI state(id);
    if (!m_route)
        return state;
    for (CCmdTarget* target : m_route()) {
        if (target && target->OnUpdateCommand(state))
            break;
    }
    return state;
}

bool CCommandManager::Execute(unsigned id)
{
    if (!m_route)
        return false;
    const CCmdUI state = Query(id);
    if (state.EnableWasSet() && !state.IsEnabled())
        return false;
    bool handled = false;
    for (CCmdTarget* target : m_route()) {
        if (target && target->OnCommand(id)) {
            handled = true;
            break;
        }
    }
    UpdateActions();
    return handled;
}

void CCommandManager::Apply(QAction* action, const CCmdUI& state)
{
    action->setEnabled(!state.EnableWasSet() || state.IsEnabled());
    if (state.CheckWasSet()) {
        action->setCheckable(true);
        action->setChecked(state.IsChecked());
    }
}

void CCommandManager::UpdateActions()
{
    if (m_updating)
        return;
    m_updating = true;
    for (auto& [id, action] : m_actions)
        Apply(action, Query(id));
    m_updating = false;
}

void CCommandManager::SetIdleUpdates(bool on)
{
    if (m_idle) {
        disconnect(m_idle);
        m_idle = {};
    }
    if (!on)
        return;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CCommandManager::UpdateActions);
}

}  // namespace quarn
