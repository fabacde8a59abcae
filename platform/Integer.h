// The one parser of whole numbers in text: decimal digits and nothing else
// (a '-' in front for a signed type), within a range.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace quarn {

enum class IntegerParse { ok, notInteger, outOfRange };

// value is set only when the text is a number from low to high.
template <class T>
IntegerParse ParseInteger(std::string_view text, T low, T high, T& value)
{
    T parsed{};
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, parsed);
    if (error == std::errc::result_out_of_range && at == end)
        return IntegerParse::outOfRange;
    if (error != std::errc() || at != end)
        return IntegerParse::notInteger;
    if (parsed < low || parsed > high)
        return IntegerParse::outOfRange;
    value = parsed;
    return IntegerParse::ok;
}

template <class T>
bool ParseIntegerIn(std::string_view text, T low, T high, T& value)
{
    return ParseInteger(text, low, high, value) == IntegerParse::ok;
}

}  // namespace quarn
