/*
 * Holds three 16 by 16 pictures as rows of letters, one letter per pixel, and hands them out as
 * one span. kArts joins each picture to its number and size, and the span points into that
 * constant table, so it stays valid for the whole run.
 */
#include "res/AssocIcons.h"

namespace quarn::res {
namespace {

constexpr const char* kDisc[] = {
    ".....kkkkkk.....",
    "...kkccggwwkk...",
    "..kcccggwwwggk..",
    ".kccccggwwgggCk.",
    ".kcccgggwggggCk.",
    "kBBBBBBBBBBBBBBk",
    "kBwwwBwwwBwBwBBk",
    "kBBwBBBwBBwwwBBk",
    "kBBwBBBwBBwBwBBk",
    "kBBwBBBwBBwBwBBk",
    "kBBwBBwwwBwBwBBk",
    "kBBBBBBBBBBBBBBk",
    ".kggggwwgggccck.",
    "..kgggwwggccck..",
    "...kkggggcckk...",
    ".....kkkkkk.....",
};

// kDocumentWarm repeats this page outline letter for letter, so a change to the page belongs in
// both.
constexpr const char* kDocument[] = {
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwwwwwwwkwk...",
    "..kwwwwwwwkkkk..",
    "..kwwwkkkkwwwk..",
    "..kwwkcggckwwk..",
    "..kwkccgwwgkwk..",
    "..kwkBBBBBBkwk..",
    "..kwkBwBwBBkwk..",
    "..kwkBBBBBBkwk..",
    "..kwkgggccCkwk..",
    "..kwwkgcCCkwwk..",
    "..kwwwkkkkwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};

// The same page with the disc in warm colours.
constexpr const char* kDocumentWarm[] = {
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwwwwwwwkwk...",
    "..kwwwwwwwkkkk..",
    "..kwwwkkkkwwwk..",
    "..kwwkyYYykwwk..",
    "..kwkyyYwwYkwk..",
    "..kwkRRRRRRkwk..",
    "..kwkRwRwRRkwk..",
    "..kwkRRRRRRkwk..",
    "..kwkYYYyyYkwk..",
    "..kwwkYyYYkwwk..",
    "..kwwwkkkkwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};

// Number and position agree (kDocumentWarm is 2 at index 2); keep both in step with the
// association page's list.
constexpr CPixelArt kArts[] = {
    {0, 16, 16, kDisc},
    {1, 16, 16, kDocument},
    {2, 16, 16, kDocumentWarm},
};

}  // namespace

std::span<const CPixelArt> AssociationIconArts() { return kArts; }

}  // namespace quarn::res
