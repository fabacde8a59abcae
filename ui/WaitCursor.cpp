/*
 * Pushes a wait cursor onto Qt's override stack and pops it on destruction.
 */
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace quarn {

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

CWaitCursor::~CWaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace quarn
