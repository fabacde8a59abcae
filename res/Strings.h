// The string table: every text the user sees, by its resource id (UTF-8).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "res/StringIds.h"

namespace quarn {

// The text for an id, or an empty string when the table has none.
const char* LoadStringText(unsigned id);

// A command's entry holds its status bar prompt, then after "\n" its tool tip.
std::string CommandPrompt(unsigned id);
std::string CommandToolTip(unsigned id);

// Message text for a file-exception cause code (0 and unknown codes: read successfully).
std::string GetReadErrorText(int32_t cause);

// An integer with thousands separators: 1234 -> "1,234".
std::string FormatNumber(int64_t value);

// Replaces each "%s" or "%d" with the next argument (nothing once they run
// out) and "%%" with "%"; the table's texts use no other conversions.
std::string FormatText(const char* format, std::initializer_list<std::string> args);
inline std::string FormatText(const char* format, const std::string& arg) { return FormatText(format, {arg}); }

}  // namespace quarn
