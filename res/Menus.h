// Menu 128, accelerator table 128 and tool bar 128, as plain tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <span>

namespace quarn::res {

enum class MenuKind { Popup, Item, Separator, End };

// A flat walk of the menu tree: each Popup opens a level that its End closes.
struct CMenuEntry {
    MenuKind kind;
    unsigned id;       // Item only
    const char* text;  // Popup and Item; a tab separates the key label
};

// A key in the portable text form of a key sequence ("Ctrl+O", "Esc", "PgUp").
struct CAccelEntry {
    const char* key;
    unsigned id;
};

// A table written in parts, joined at compile time, so that a submenu two
// menus share is written once.
template <size_t... N>
constexpr std::array<CMenuEntry, (N + ...)> JoinMenus(const CMenuEntry (&... parts)[N])
{
    std::array<CMenuEntry, (N + ...)> all{};
    auto at = all.begin();
    ((at = std::copy(std::begin(parts), std::end(parts), at)), ...);
    return all;
}

std::span<const CMenuEntry> MainMenu();
std::span<const CAccelEntry> MainAccelerators();
// The tool bar's buttons in order; 0 marks a separator.
std::span<const unsigned> MainToolBar();

inline constexpr int kToolButtonWidth = 16;
inline constexpr int kToolButtonHeight = 15;

// Pixel art of our own: rows of characters, each naming a colour of
// PixelArtColour; '.' is transparent.
struct CPixelArt {
    unsigned id;
    int width;
    int height;
    const char* const* rows;
};

// The picture of a tool bar button, or null when the id has none.
const CPixelArt* ToolButtonArt(unsigned id);
std::span<const CPixelArt> ToolButtonArts();
// The application icon (resource 128), 16 by 16.
const CPixelArt& AppIconArt();
// The browse options panel's open folder (bitmap 138): drawn at twice its
// size, it fills a 32 by 32 icon.
const CPixelArt& FolderIconArt();

// 0x00RRGGBB for an art character; false for '.', and for characters that name no colour.
bool PixelArtColour(char c, unsigned& rgb);

}  // namespace quarn::res
