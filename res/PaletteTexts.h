// Texts of the palette list, the VRAM map and the VRAM places, which have no
// string-table id of their own.
#pragma once

namespace quarn::res {

// The palette list: its title, headings, the start column of a 4-bit window
// and what it says when the read holds no CLUT at all.
inline constexpr const char* kPaletteTitle = "パレットを選ぶ";
inline constexpr const char* kPaletteColumns[7] = {"ファイル", "番号", "行", "CLUT X", "CLUT Y", "色数", "色"};
inline constexpr int kPaletteColumnWidths[7] = {140, 50, 40, 56, 56, 48, 260};
inline constexpr const char* kPaletteStart = "開始列(&S)：";
inline constexpr const char* kPaletteNoRows = "読み込んだ画像に CLUT がありません。";

// The VRAM map window.
inline constexpr const char* kVramTitle = "VRAMマップ";
inline constexpr const char* kVramCurrentFile = "現在のファイル(&C)";
inline constexpr const char* kVramAllFiles = "全てのファイル(&A)";
inline constexpr const char* kVramZoom = "倍率(&Z)：";
inline constexpr const char* kVramSave = "PNGで保存(&S)...";
inline constexpr const char* kVramSaveFilter = "PNG 画像ファイル (*.png)";
inline constexpr const char* kVramSaveFailed = "VRAMマップを保存できませんでした。\n%s";
// Hover texts: file, number, depth and rectangle of an image; file, number,
// row, place and colour count of a CLUT row.
inline constexpr const char* kVramImageTip = "%s  #%d  %d-bit  VRAM (%d, %d)-(%d, %d)";
inline constexpr const char* kVramClutTip = "%s  #%d  CLUT 行 %d  (%d, %d)  %d色";
inline constexpr const char* kVramOffer = "この CLUT 行を表示中の画像のパレットにしますか？\n%s";

// The VRAM places of an image, in the strip's tool tip and the grid cell's.
inline constexpr const char* kVramPlace = "VRAM：画像 (%d, %d)";
inline constexpr const char* kVramClutPlace = "  CLUT (%d, %d)";

}  // namespace quarn::res
