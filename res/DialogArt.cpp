/*
 * Keeps the dialog pictures as rows of letters, one letter per pixel, and gives them out by
 * reference. Pictures that belong to one set sit together in a small table, and the accessor for
 * that set picks by position through Pick, which forces the index into range. The two pictures
 * without a set are returned directly. Everything is constant static data, so a returned reference
 * stays valid for the whole run and nobody has to free it.
 */
#include "res/DialogArt.h"

#include <algorithm>

namespace quarn::res {
namespace {

// A monitor showing a page, with a measuring arrow under it.
constexpr const char* kSize[] = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kggggggggggggk.",
    ".kgBBBBBBBBBBgk.",
    ".kgBwwwwwwBBBgk.",
    ".kgBwkkkkwBBBgk.",
    ".kgBwwwwwwBBBgk.",
    ".kgBwkkkwwBBBgk.",
    ".kgBwwwwwwBBBgk.",
    ".kgBBBBBBBBBBgk.",
    ".kggggggggggggk.",
    ".kkkkkkkkkkkkkk.",
    "......kddk......",
    "....kkkkkkkk....",
    ".r..........r...",
    "rrrrrrrrrrrrrr..",
};

// A memory chip with its pins.
constexpr const char* kBuffer[] = {
    "................",
    "..k.k.k.k.k.k...",
    "..k.k.k.k.k.k...",
    ".kkkkkkkkkkkkkk.",
    ".kCCCCCCCCCCCCk.",
    ".kCnnnnnnnnnnCk.",
    ".kCnkkkkkkkknCk.",
    ".kCnkYYYYYYknCk.",
    ".kCnkYYYYYYknCk.",
    ".kCnkkkkkkkknCk.",
    ".kCnnnnnnnnnnCk.",
    ".kCCCCCCCCCCCCk.",
    ".kkkkkkkkkkkkkk.",
    "..k.k.k.k.k.k...",
    "..k.k.k.k.k.k...",
    "................",
};

// A stack of pages with a burst.
constexpr const char* kAdditive[] = {
    "..........y.....",
    ".......y.yry.y..",
    "........yrrry...",
    "......yyrrrrryy.",
    "kkkkkkkkyrrry...",
    "kwwwwwwkyryry...",
    "kwkkkkkwkk.y....",
    "kwwwwwwwwk......",
    "kwkkkkkwwkkk....",
    "kwwwwwwwwkwk....",
    "kwkkkkwwwkwkkk..",
    "kwwwwwwwwkwkwk..",
    "kkkkkkkkkkwkwk..",
    "..kwwwwwwwwkwk..",
    "..kkkkkkkkkkwk..",
    "....kkkkkkkkkk..",
};

// The w pixels form a lower-case i on a disc. The disc has the same outline as the one in
// kReadFailed, blank rows included, so the two states line up when they appear in one list.
constexpr const char* kReadOk[] = {
    "................",
    ".....bbbbbb.....",
    "...bbbbbbbbbb...",
    "..bbbbbwwbbbbb..",
    "..bbbbbwwbbbbb..",
    ".bbbbbbbbbbbbbb.",
    ".bbbbbwwwbbbbbb.",
    ".bbbbbbwwbbbbbb.",
    ".bbbbbbwwbbbbbb.",
    ".bbbbbbwwbbbbbb.",
    "..bbbbbwwbbbbb..",
    "..bbbbwwwwbbbb..",
    "...bbbbbbbbbb...",
    ".....bbbbbb.....",
    "................",
    "................",
};

// The w pixels form a cross on the same disc outline as kReadOk; change the outline in both or the
// rows of the list will look uneven.
constexpr const char* kReadFailed[] = {
    "................",
    ".....rrrrrr.....",
    "...rrrrrrrrrr...",
    "..rrrrrrrrrrrr..",
    "..rrwwrrrrwwrr..",
    ".rrrrwwrrwwrrrr.",
    ".rrrrrwwwwrrrrr.",
    ".rrrrrrwwrrrrrr.",
    ".rrrrrwwwwrrrrr.",
    ".rrrrwwrrwwrrrr.",
    "..rrwwrrrrwwrr..",
    "..rrrrrrrrrrrr..",
    "...rrrrrrrrrr...",
    ".....rrrrrr.....",
    "................",
    "................",
};

// A window holding a grid of tiles.
constexpr const char* kCount[] = {
    "................",
    "kkkkkkkkkkkkkkkk",
    "kBBBBBBBBBBBwBwk",
    "kggggggggggggggk",
    "kgrrgGGgbbgyygk.",
    "kgrrgGGgbbgyygk.",
    "kggggggggggggggk",
    "kgccgyygrrgGGgk.",
    "kgccgyygrrgGGgk.",
    "kggggggggggggggk",
    "kgbbgrrgccgbbgk.",
    "kgbbgrrgccgbbgk.",
    "kggggggggggggggk",
    "kkkkkkkkkkkkkkkk",
    "................",
    "................",
};

// A window with a floppy disk before it.
constexpr const char* kWindowPos[] = {
    "kkkkkkkkkkkkk...",
    "kBBBBBBBBBwBk...",
    "kgggggggggggk...",
    "kgwwwwwwwwwgk...",
    "kgwwwwwwwwwgk...",
    "kgwwwwkkkkkkkkk.",
    "kgwwwwkddwwwddk.",
    "kgwwwwkddwwwddk.",
    "kgwwwwkddddddddk",
    "kkkkkkkddddddddk",
    "......kddwwwwddk",
    "......kdwwwwwwdk",
    "......kdwkkkkwdk",
    "......kdwwwwwwdk",
    "......kkkkkkkkkk",
    "................",
};

// A monitor with colour bars.
constexpr const char* kColourBars[] = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kggggggggggggk.",
    ".kgwwyyccGGrrgk.",
    ".kgwwyyccGGrrgk.",
    ".kgwwyyccGGrrgk.",
    ".kgwwyyccGGrrgk.",
    ".kgbbRRnnBBkkgk.",
    ".kgbbRRnnBBkkgk.",
    ".kggggggggggggk.",
    ".kkkkkkkkkkkkkk.",
    "......kddk......",
    "....kkkkkkkk....",
    "................",
    "................",
    "................",
};

// A window showing a document.
constexpr const char* kDocWindow[] = {
    "kkkkkkkkkkkkkkkk",
    "kBBBBBBBBBBBwBwk",
    "kggggggggggggggk",
    "kgwwwwwwwwwwwwgk",
    "kgwwkkkkkkwwwwgk",
    "kgwwkwwwwkkwwwgk",
    "kgwwkwwwwkwkwwgk",
    "kgwwkwddwkkkwwgk",
    "kgwwkwwwwwwkwwgk",
    "kgwwkwddddwkwwgk",
    "kgwwkwwwwwwkwwgk",
    "kgwwkwddddwkwwgk",
    "kgwwkkkkkkkkwwgk",
    "kgwwwwwwwwwwwwgk",
    "kggggggggggggggk",
    "kkkkkkkkkkkkkkkk",
};

// All three entries carry 137, so that number cannot tell them apart: the position does. The order
// has to stay size, buffer, additive, because OptionGroupArt takes the position as its index. The
// 16, 16 is written by hand and must follow any change to the rows.
constexpr CPixelArt kOptionArt[] = {{137, 16, 16, kSize}, {137, 16, 16, kBuffer}, {137, 16, 16, kAdditive}};
// Position 0 is success and 1 is failure; swapping them would show the wrong state for every file.
constexpr CPixelArt kStateArt[] = {{151, 16, 16, kReadOk}, {151, 16, 16, kReadFailed}};
constexpr CPixelArt kCountArt{152, 16, 16, kCount};
// Window position comes first and background colour second, the same order as the group boxes in
// kSheetScreen.
constexpr CPixelArt kScreenArt[] = {{156, 16, 16, kWindowPos}, {156, 16, 16, kColourBars}};
constexpr CPixelArt kAssocArt{160, 16, 16, kDocWindow};

// N is deduced from the table, so adding a picture widens the accepted range by itself. The index
// is clamped while still an int: cast first, -1 would become a huge size_t. With the three entries
// of kOptionArt, -1 gives entry 0 and 7 gives entry 2, so a wrong index shows a wrong picture and
// raises no error.
template <size_t N>
const CPixelArt& Pick(const CPixelArt (&arts)[N], int index)
{
    return arts[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

}  // namespace

const CPixelArt& OptionGroupArt(int index) { return Pick(kOptionArt, index); }
// Because of the clamp, values above 1 show the failure icon and negative ones the success icon.
const CPixelArt& ReadStateArt(int index) { return Pick(kStateArt, index); }
const CPixelArt& ImageCountArt() { return kCountArt; }
const CPixelArt& ScreenGroupArt(int index) { return Pick(kScreenArt, index); }
const CPixelArt& AssocGroupArt() { return kAssocArt; }

}  // namespace quarn::res
