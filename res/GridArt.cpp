/*
 * Holds the grid's pictures as constant text tables, one string per pixel row and one letter per
 * pixel, and hands them out through two accessors. A CPixelArt ties such a table to its size, and
 * PixelArtColour, declared with it in Menus.h, gives the colour of each letter. Nothing is built
 * or changed at run time, so the accessors need no set-up and can be called in any order.
 */
#include "res/GridArt.h"

namespace quarn::res {
namespace {

// The product name in yellow, outlined in black, on a clear ground.
constexpr const char* kLogo[] = {
    "..kkkkkk....................................",
    ".kkyyyykk...................................",
    "kkyykkyykk..................................",
    "kyykkkkyykkkkk.kkkk.kkkkkk.kkkkkkk.kkkkkkk..",
    "kyyk..kyykkyyk.kyyk.kyyyykkkyykyykkkyykyykk.",
    "kyyk..kyykkyyk.kyyk.kkkkyykkyyykyykkyyykyykk",
    "kyykkkkyykkyyk.kyykkkyyyyykkyykkkkkkyykkkyyk",
    "kyykkykyykkyyk.kyykkyykkyykkyyk....kyyk.kyyk",
    "kkyykkyykkkyykkkyykkyykkyykkyyk....kyyk.kyyk",
    ".kkyyyyykkkyykkyyykkyykyyykkyyk....kyyk.kyyk",
    "..kkkkkyykkkyyykyykkkyykyykkyyk....kyyk.kyyk",
    "......kkkk.kkkkkkkk.kkkkkkkkkkk....kkkk.kkkk",
};

// 4-bit: four red ticks of 24.
constexpr const char* k4Bit[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "krkrkrkrkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "krkrkrkrkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "krkrkrkrkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};

// 4-bit with several palettes: the lamp at the right is lit.
constexpr const char* k4BitPalettes[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkknnnkk",
    "krkrkrkrkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkknGGGnk",
    "krkrkrkrkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkknGGGnk",
    "krkrkrkrkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkknGGGnk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkknnnkk",
};

// 8-bit: eight cyan ticks.
constexpr const char* k8Bit[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kckckckckckckckckdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "kckckckckckckckckdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "kckckckckckckckckdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};

// 8-bit with several palettes.
constexpr const char* k8BitPalettes[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkknnnkk",
    "kckckckckckckckckdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkknGGGnk",
    "kckckckckckckckckdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkknGGGnk",
    "kckckckckckckckckdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkdkkkkkkkkkknGGGnk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkknnnkk",
};

// 16-bit: sixteen yellow ticks.
constexpr const char* k16Bit[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kykykykykykykykykykykykykykykykykdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "kykykykykykykykykykykykykykykykykdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "kykykykykykykykykykykykykykykykykdkdkdkdkdkdkdkdkkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};

// 24-bit: every tick green.
constexpr const char* k24Bit[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkkkkkkkkkkkkkkkk",
    "kGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkkkkkkkkkkkkkkkk",
    "kGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkGkkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};

// The rows member is a bare pointer, so 44 and 12 are written by hand and must match kLogo: 12
// strings of 44 characters. Too large a number would send a reader past the end of the table or of
// a string. Right-aligned in the 135-wide box, the art leaves 135 - 44 = 91 columns free at its
// left.
constexpr CPixelArt kLogoArt{0, 44, 12, kLogo};
// Each id is 0, so position alone tells the bars apart; the 8-bit bar with several palettes, for
// one, is at index 3. A tick takes two columns, so 24 ticks fill 48 of the 64 and leave 16 at the
// right for the black end and the lamp.
constexpr CPixelArt kDepthBars[] = {
    {0, kDepthBarWidth, kDepthBarHeight, k4Bit},
    {0, kDepthBarWidth, kDepthBarHeight, k4BitPalettes},
    {0, kDepthBarWidth, kDepthBarHeight, k8Bit},
    {0, kDepthBarWidth, kDepthBarHeight, k8BitPalettes},
    {0, kDepthBarWidth, kDepthBarHeight, k16Bit},
    {0, kDepthBarWidth, kDepthBarHeight, k24Bit},
};

}  // namespace

// The referenced object has static storage, so a caller may keep the reference.
const CPixelArt& GridLogoArt() { return kLogoArt; }

// The span takes its length from the array. A bar inserted before the end shifts the index of
// those after it.
std::span<const CPixelArt> DepthBarArts() { return kDepthBars; }

}  // namespace quarn::res
