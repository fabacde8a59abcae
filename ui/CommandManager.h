// The window's commands: the owners' tables registered in one place, and the
// one builder of the menu bar, the tool bar, the keys and the context menus,
// whose items all run and show the state of the same registered commands.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <vector>

#include <QObject>

#include "document/Commands.h"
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

class CCommandManager : public QObject {
    Q_OBJECT

public:
    // Whether a registered table answers now (a view's commands apply while
    // it is the active view); an empty one always does.
    using Active = std::function<bool()>;

    // Actions are added to the owner, so their keys work anywhere in its window.
    explicit CCommandManager(QWidget* owner);
    ~CCommandManager() override;

    // A command is looked up in the tables in the order they were registered,
    // passing over those that are not active; the first that has the id owns
    // it. The table must outlive its registration.
    void Register(const CCommandTable* table, Active active = {});
    void Unregister(const CCommandTable* table);
    void UnregisterAll();
    // How many registered tables have the id, active or not.
    int OwnerCount(unsigned id) const;

    // The action of a command; created with its prompt and tool tip on first use.
    QAction* Action(unsigned id);
    QAction* FindAction(unsigned id) const;

    // The menu bar's items are the commands' own actions, which the tool bar
    // and the keys share.
    void BuildMenuBar(QMenuBar* bar, std::span<const res::CMenuEntry> entries);
    // A popup's items are actions of the menu (their texts are its own), with
    // the state of the commands as the popup is built and whenever it opens.
    void BuildPopupMenu(QMenu* menu, std::span<const res::CMenuEntry> entries);
    void BuildToolBar(QToolBar* bar, std::span<const unsigned> buttons);
    void BindAccelerators(std::span<const res::CAccelEntry> keys);

    // The owning table's update handler on a fresh state. No owner, or none
    // active, leaves the command enabled and unchecked.
    CCmdUI Query(unsigned id) const;
    // A disabled command is discarded before it reaches its handler; true
    // when an owner ran it.
    bool Execute(unsigned id);
    // Refreshes every command action from the update handlers.
    void UpdateActions();
    // Refreshes the actions whenever the event loop is about to wait.
    void SetIdleUpdates(bool on);

private:
    struct Registration {
        const CCommandTable* table;
        Active active;
    };

    const CCommand* Owner(unsigned id) const;
    void BuildMenus(QMenuBar* bar, QMenu* popup, std::span<const res::CMenuEntry> entries);
    void RefreshMenu(QMenu* menu);
    static void Apply(QAction* action, const CCmdUI& state);

    QWidget* m_owner;
    std::vector<Registration> m_tables;
    std::map<unsigned, QAction*> m_actions;
    QMetaObject::Connection m_idle;
    bool m_updating = false;
};

}  // namespace quarn
