// Document/view and command-target base, free of widgets.
#pragma once

#include <algorithm>
#include <vector>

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

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // True when this target handled the command.
    virtual bool OnCommand(unsigned /*id*/) { return false; }
    // True when this target has an update handler for the command.
    virtual bool OnUpdateCommand(CCmdUI& /*cmd*/) { return false; }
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
