// The wait cursor around a piece of work. The document's window side shows
// it; a document without one (tests, the document on its own) shows nothing.
#pragma once

#include "document/QuarnDoc.h"

namespace quarn {

class CWaitCursor {
public:
    explicit CWaitCursor(IDocumentUi* ui) : m_ui(ui)
    {
        if (m_ui)
            m_ui->BeginWaitCursor();
    }
    explicit CWaitCursor(const CQuarnDoc& doc) : CWaitCursor(doc.Ui()) {}
    ~CWaitCursor() { Restore(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Ends the wait early, so that a message after the work shows the normal cursor.
    void Restore()
    {
        if (m_ui)
            m_ui->EndWaitCursor();
        m_ui = nullptr;
    }

private:
    IDocumentUi* m_ui;
};

}  // namespace quarn
