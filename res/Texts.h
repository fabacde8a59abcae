// Texts the window shows that have no string-table id of their own.
#pragma once

namespace quarn::res {

// Status bar pane 1 while a read runs: the file's number (from 1) and the count.
inline constexpr const char* kFileCountFormat = "ファイル数：%d/%d";
// Our own: the line of a grid cell's tool tip with the image's number in its file.
inline constexpr const char* kCellTipNumber = "画像番号：%d";
// Our own: the status bar's message pane after a read, until the next message.
inline constexpr const char* kReadDoneFormat = "読み込み完了：画像 %s 枚";

// The colour chooser's added button, which makes a colour setting follow the
// system window colour.
inline constexpr const char* kSysColorButton = "システムカラー使用(&Y)";

// The text beside a colour button: a setting that follows the system colour,
// or the red, green and blue of a fixed one.
inline constexpr const char* kColorTextSystem = "現在の色： システムウィンドウ色";
inline constexpr const char* kColorTextRgb = "現在の色： RGB( %d, %d, %d )";

// The version box's credits and the address its link writes to.
inline constexpr const char* kAuthorName = "水無瀬 透 (Toru Minase)";
inline constexpr const char* kHelperLines = "お手伝い：柚木 航 (Wataru Yuzuki)\n（Bitmap縮小アルゴリズム）";
inline constexpr const char* kContactAddress = "quarn@example.org";

// The options dialog's buffer size must be a whole number in its range.
inline constexpr const char* kPromptInteger = "整数を入力してください。";
inline constexpr const char* kPromptRange = "%d から %d までの整数を入力してください。";

// The reading results list: headings, and the count dialog's counter word.
inline constexpr const char* kResultColumns[4] = {"ファイル名", "画像数", "フルパス", "読み込み結果"};
inline constexpr int kResultColumnWidths[4] = {120, 50, 120, 145};
inline constexpr const char* kCountSuffix = " 枚";

// The environment settings sheet: its title and its three buttons (Apply keeps its mnemonic).
inline constexpr const char* kSheetCaption = "オプション設定";
inline constexpr const char* kSheetOk = "OK";
inline constexpr const char* kSheetCancel = "キャンセル";
inline constexpr const char* kSheetApply = "適用(&A)";

// Registering the association failed (the sheet's association page).
// Our own: the desktop shows no sign of a new association, so the page says it.
inline constexpr const char* kAssociationDone = "アプリケーションの関連付けを行いました。";
inline constexpr const char* kAssociationFailed =
    "アプリケーションの関連付けに失敗しました\nレシストリへのアクセス権やＨＤＤの空き容量を確認して下さい。";

}  // namespace quarn::res
