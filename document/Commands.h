// The commands one owner answers: for each id an update handler (enabled and
// checked state) and an execute handler. Owners fill a table of their own and
// register it with the window's command manager, which builds the menus, the
// tool bar, the keys and the context menu from the same tables.
#pragma once

#include <functional>
#include <map>

namespace quarn {

// Enabled and checked state of one command, filled by update handlers.
class CCmdUI {
public:
    explicit CCmdUI(unsigned id = 0) : m_id(id) {}
    unsigned Id() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; m_enableSet = true; }
    void SetCheck(bool on = true) { m_checked = on; m_checkSet = true; }
    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    bool EnableWasSet() const { return m_enableSet; }
    bool CheckWasSet() const { return m_checkSet; }

private:
    unsigned m_id;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_enableSet = false;
    bool m_checkSet = false;
};

// An empty update leaves the command enabled and without a check mark; an
// empty execute makes a command that does nothing when chosen.
struct CCommand {
    std::function<void(CCmdUI&)> update;
    std::function<void()> execute;

    // What the update handler makes of a fresh state.
    CCmdUI State(unsigned id) const
    {
        CCmdUI state(id);
        if (update)
            update(state);
        return state;
    }
};

// Shorthands for the usual update handlers.
inline std::function<void(CCmdUI&)> EnabledWhen(std::function<bool()> rule)
{
    return [rule = std::move(rule)](CCmdUI& ui) { ui.Enable(rule()); };
}
inline std::function<void(CCmdUI&)> CheckedWhen(std::function<bool()> rule)
{
    return [rule = std::move(rule)](CCmdUI& ui) { ui.SetCheck(rule()); };
}

class CCommandTable {
public:
    // False, leaving the table as it was, when the id is taken already: an
    // owner answers for each of its ids once.
    bool Add(unsigned id, CCommand command);
    // A run of ids that share their handlers, which are told the id.
    bool AddRange(unsigned first, unsigned last, std::function<void(unsigned, CCmdUI&)> update,
                  std::function<void(unsigned)> execute);

    bool Has(unsigned id) const { return m_commands.count(id) != 0; }
    const CCommand* Find(unsigned id) const;

    // Runs the id's update handler on state; false when the id is not here.
    bool Update(CCmdUI& state) const;
    // Runs the command unless its update handler disables it. True when the id
    // is here, also when disabled: a command that arrives before the window
    // refreshed its states is dropped by its owner.
    bool Run(unsigned id) const;

    template <class F>
    void ForEachId(F f) const
    {
        for (const auto& [id, command] : m_commands)
            f(id);
    }

private:
    std::map<unsigned, CCommand> m_commands;
};

}  // namespace quarn
