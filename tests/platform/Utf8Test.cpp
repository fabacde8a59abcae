#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace quarn {
namespace {

TEST(Utf8, CharAtMeasuresWellFormedCharactersOnly)
{
    const struct {
        std::string text;
        size_t at, length;
    } cases[] = {
        {"a", 0, 1},
        {"\xC2\x80", 0, 2},           // the lowest two-byte character
        {"x\xE3\x83\x86", 1, 3},      // テ
        {"\xF0\x9F\x98\x80", 0, 4},
        {"\xF4\x8F\xBF\xBF", 0, 4},   // U+10FFFF
        {"\x80", 0, 0},               // a continuation byte alone
        {"\xC0\x80", 0, 0},           // overlong two-byte NUL
        {"\xE0\x9F\xBF", 0, 0},       // overlong three-byte
        {"\xF0\x8F\xBF\xBF", 0, 0},   // overlong four-byte
        {"\xED\xA0\x80", 0, 0},       // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},   // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xE3\x83", 0, 0},           // cut at the end
        {"\xE3\x41\x86", 0, 0},       // a continuation missing
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8CharAt(c.text, c.at), c.length) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace quarn
