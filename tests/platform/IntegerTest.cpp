// Whole numbers in text: the one parser the options, the settings store and
// the dialogs share.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/File.h"
#include "platform/Integer.h"

using namespace quarn;

namespace {

// Form is judged over the whole text before range: twenty nines are outOfRange, but the same
// digits followed by x are notInteger.
TEST(ParseInteger, DigitsOnlyWithinTheRange)
{
    struct Case {
        const char* text;
        IntegerParse want;
        int value;
    } cases[] = {
        {"7", IntegerParse::ok, 7},
        {"007", IntegerParse::ok, 7},
        {"-3", IntegerParse::ok, -3},
        {"11", IntegerParse::outOfRange, 0},
        {"-11", IntegerParse::outOfRange, 0},
        {"99999999999999999999", IntegerParse::outOfRange, 0},
        {"", IntegerParse::notInteger, 0},
        {"-", IntegerParse::notInteger, 0},
        {"+1", IntegerParse::notInteger, 0},
        {" 1", IntegerParse::notInteger, 0},
        {"1 ", IntegerParse::notInteger, 0},
        {"1x", IntegerParse::notInteger, 0},
        {"99999999999999999999x", IntegerParse::notInteger, 0},
        {"0x10", IntegerParse::notInteger, 0},
    };
    for (const Case& c : cases) {
        // Starts at 0 for each case, so a parser that stored 11 before refusing it would fail the
        // value check below.
        int value = 0;
        // With limits of -10 and 10, the cases 11 and -11 lie one past either end.
        EXPECT_EQ(ParseInteger(c.text, -10, 10, value), c.want) << c.text;
        EXPECT_EQ(value, c.value) << c.text << ": set only on success";
    }
    // An unsigned type takes no sign at all, and its whole range.
    uint32_t u = 5;
    EXPECT_EQ(ParseInteger<uint32_t>("-1", 0, UINT32_MAX, u), IntegerParse::notInteger);
    EXPECT_TRUE(ParseIntegerIn<uint32_t>("4294967295", 0, UINT32_MAX, u));
    EXPECT_EQ(u, UINT32_MAX);
    // One past UINT32_MAX: a sum kept in 32 bits would wrap to 0 and pass as in range.
    EXPECT_EQ(ParseInteger<uint32_t>("4294967296", 0, UINT32_MAX, u), IntegerParse::outOfRange);
}

TEST(FolderOf, WhatComesBeforeTheLastSeparator)
{
    EXPECT_EQ(FolderOf("/a/b/c.col"), "/a/b");
    // Cutting before the only slash would leave an empty string, so the root keeps its separator.
    EXPECT_EQ(FolderOf("/c.col"), "/");
    EXPECT_EQ(FolderOf("c.col"), ".");
    EXPECT_EQ(FolderOf("a/c.col"), "a");
}

}  // namespace
