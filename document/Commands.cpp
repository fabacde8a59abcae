/*
 * Keeps commands in a map by id: Update lets a command set its state in the interface, and Run
 * executes it when that state is enabled. Both return whether the id is known, not whether
 * anything was done.
 */
#include "document/Commands.h"

namespace quarn {

bool CCommandTable::Add(unsigned id, CCommand command)
{
    // A taken id keeps its first command and gives false.
    return m_commands.emplace(id, std::move(command)).second;
}

bool CCommandTable::AddRange(unsigned first, unsigned last, std::function<void(unsigned, CCmdUI&)> update,
                             std::function<void(unsigned)> execute)
{
    // All ids are checked before one is added, so a clash leaves the table unchanged.
    for (unsigned id = first; id <= last; ++id) {
        if (Has(id))
            return false;
    }
    for (unsigned id = first; id <= last; ++id) {
        CCommand command;
        if (update)
            command.update = [update, id](CCmdUI& ui) { update(id, ui); };
        if (execute)
            command.execute = [execute, id] { execute(id); };
        m_commands.emplace(id, std::move(command));
    }
    return true;
}

const CCommand* CCommandTable::Find(unsigned id) const
{
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : &it->second;
}

bool CCommandTable::Update(CCmdUI& state) const
{
    const CCommand* command = Find(state.Id());
    if (!command)
        return false;
    if (command->update)
        command->update(state);
    return true;
}

bool CCommandTable::Run(unsigned id) const
{
    const CCommand* command = Find(id);
    if (!command)
        return false;
    // A disabled command, or one without a handler, still counts as found.
    if (!command->State(id).IsEnabled() || !command->execute)
        return true;
    // A copy: the handler may take its owner, and this table, down with it.
    const std::function<void()> execute = command->execute;
    execute();
    return true;
}

}  // namespace quarn
