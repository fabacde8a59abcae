// Texts that come from files (collection descriptions and names): shown as
// UTF-8 when they are, else as Shift-JIS, which collections made on other
// systems hold. The stored bytes themselves are never changed.
#pragma once

#include <QString>
#include <string>

namespace quarn {

QString StoredTextToQString(const std::string& bytes);

}  // namespace quarn
