// Texts the window shows that have no string-table id of their own.
#pragma once

namespace quarn::res {

// Status bar pane 1 while a read runs: the file's number (from 1) and the count.
inline constexpr const char* kFileCountFormat = "ファイル数：%d/%d";

// The colour chooser's added button, which makes a colour setting follow the
// system window colour.
inline constexpr const char* kSysColorButton = "システムカラー使用(&Y)";

// The text beside a colour button: a setting that follows the system colour,
// or the red, green and blue of a fixed one.
inline constexpr const char* kColorTextSystem = "現在の色： システムウィンドウ色";
inline constexpr const char* kColorTextRgb = "現在の色： RGB( %d, %d, %d )";

// The slide show settings refuse seconds outside the range they can hold.
inline constexpr const char* kSecondsRangeText = "1 から 60 までの整数を入力してください。";

}  // namespace quarn::res
