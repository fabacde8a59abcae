// The one check of UTF-8 that names, paths and texts shown or written go through.
#pragma once

#include <cstddef>
#include <string>

namespace quarn {

// The length (1 to 4) of the well-formed UTF-8 character that starts at
// text[i], or 0 when none does: a stray or cut byte, an overlong form, a
// surrogate or a code point past U+10FFFF (lead bytes C0, C1 and F5 to FF
// start no character at all). i must be below text.size().
size_t Utf8CharAt(const std::string& text, size_t i);

}  // namespace quarn
