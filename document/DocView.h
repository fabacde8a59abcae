// Document/view and command-target base, free of widgets.
#pragma once

#include <algorithm>
#include <vector>

#include "document/Commands.h"

namespace quarn {

// The numbered hints a document sends its views.
enum UpdateHint : int {
    HINT_CLEAR = 0,          // all images are gone
    HINT_START_READING = 1,  // start the reader thread now
    HINT_STOP_READING = 2,   // stop reading and wait for the reader
    HINT_SELECTION = 3,      // new selection
    HINT_PALETTE = 4,        // new palette index
    HINT_ZOOM = 5,           // new zoom
    HINT_MASK = 6,           // transparency toggled
    HINT_LAYOUT = 7,         // lay out before reading
    HINT_COLLECTION = 8,     // a collection was loaded
    HINT_IMAGES_ADDED = 9,   // the reader appended records
    HINT_READ_ENDED = 10,    // the reader's thread has ended
};

// An owner of commands: what it answers is in its table, which it fills as
// it is made and the window's command manager asks.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // True when the command is this target's (a disabled one is then dropped).
    bool OnCommand(unsigned id) { return m_commandTable.Run(id); }
    // True when the command is this target's; its update handler filled cmd.
    bool OnUpdateCommand(CCmdUI& cmd) const { return m_commandTable.Update(cmd); }
    const CCommandTable& CommandTable() const { return m_commandTable; }

protected:
    CCommandTable m_commandTable;
};

class CDocument;

class IView {
public:
    virtual ~IView() = default;
    virtual void OnUpdate(int hint) = 0;
};

class CDocument : public CCmdTarget {
public:
    void AddView(IView* view)
    {
        if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
            m_views.push_back(view);
    }
    void RemoveView(IView* view) { std::erase(m_views, view); }
    const std::vector<IView*>& Views() const { return m_views; }
    // Must be called in the GUI thread.
    void UpdateAllViews(int hint)
    {
        // A view may remove itself, or another view, while answering: walk a
        // copy and skip any view that has left meanwhile.
        const auto views = m_views;
        for (IView* v : views) {
            if (std::find(m_views.begin(), m_views.end(), v) != m_views.end())
                v->OnUpdate(hint);
        }
    }

private:
    std::vector<IView*> m_views;
};

}  // namespace quarn
