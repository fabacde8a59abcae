// QActions keyed by command id, routed through a chain of command targets.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <vector>

#include <QObject>

#include "document/DocView.h"
#include "res/Menus.h"

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace quarn {

// The zoom steps are one choice: their menu items show radio marks, not check boxes.
bool IsExclusiveCommand(unsigned id);

// Puts action in the exclusive group that the items just before it in menu
// form, or starts one; group is that run's group, null when none is open.
void AddToExclusiveRun(QMenu* menu, QAction* action, QActionGroup*& group);

class CCommandManager : public QObject {
    Q_OBJECT

public:
    // The targets a command visits, first to last (active view, document,
    // frame, application); null entries are skipped.
    using Route = std::function<std::vector<CCmdTarget*>()>;

    // Actions are added to the owner, so their keys work anywhere in its window.
    explicit CCommandManager(QWidget* owner);
    ~CCommandManager() override;

    void SetRoute(Route route) { m_route = std::move(route); }

    // The action of a command; created with its prompt and tool tip on first use.
    QAction* Action(unsigned id);
    QAction* FindAction(unsigned id) const;

    void BuildMenuBar(QMenuBar* bar, std::span<const res::CMenuEntry> entries);
    void BuildToolBar(QToolBar* bar, std::span<const unsigned> buttons);
    void BindAccelerators(std::span<const res::CAccelEntry> keys);

    // Runs the first update handler along the route. No handler anywhere
    // leaves the command enabled and unchecked.
    CCmdUI Query(unsigned id) const;
    // A disabled command is discarded before it reaches a handler; true when
    // some target handled it.
    bool Execute(unsigned id);
    // Refreshes every action from the update handlers.
    void UpdateActions();
    // Refreshes the actions whenever the event loop is about to wait.
    void SetIdleUpdates(bool on);

private:
    void Apply(QAction* action, const CCmdUI& state);

    QWidget* m_owner;
    Route m_route;
    std::map<unsigned, QAction*> m_actions;
    QMetaObject::Connection m_idle;
    bool m_updating = false;
};

}  // namespace quarn
