/*
 * Takes a length from the lead byte, then rebuilds the code point to reject what the byte pattern
 * alone lets through.
 */
#include "platform/Utf8.h"

#include <cstdint>

namespace quarn {

size_t Utf8CharAt(const std::string& text, size_t i)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t c = s[i];
    if (c < 0x80)
        return 1;
    const size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    bool ok = len > 0 && i + len <= text.size();
    // The mask keeps the lead byte's payload: E2 82 AC starts as 2 and the loop makes it 0x20AC.
    uint32_t cp = ok ? (c & (0x7F >> len)) : 0;
    for (size_t k = 1; ok && k < len; ++k) {
        ok = (s[i + k] & 0xC0) == 0x80;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (ok)
        ok = !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
             !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    return ok ? len : 0;
}

}  // namespace quarn
