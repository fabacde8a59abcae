// Filter strings of the string table ("Text|*.a;*.b|...||") as QFileDialog name filters.
#pragma once

#include <QStringList>

namespace quarn {

// Each filter keeps its text exactly; the patterns follow in a parenthesised
// group that the dialog hides (QFileDialog::HideNameFilterDetails). "*.*"
// means every file, as on the platform the strings were written for, so it
// becomes "*": a name without a dot is still a file.
QStringList NameFiltersFromTable(const char* filter);

}  // namespace quarn
