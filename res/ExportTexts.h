// Texts of the commands that write many images at once, of the export
// dialog and of its progress, and of the "TIM as found" format.
#pragma once

namespace quarn::res {

// The File menu's commands are in the menu table, their prompts in the string table.

// The format that keeps an image's own bytes: the Save filter and its name elsewhere.
inline constexpr const char* kTimAsFound = "TIM (そのまま)";
inline constexpr const char* kTimAsFoundFilter = "TIM (そのまま)(*.tim)|*.tim||";

// The export dialog.
inline constexpr const char* kExportCaption = "画像の書き出し";
inline constexpr const char* kExportCount = "書き出す画像：%s 枚";
inline constexpr const char* kExportFolder = "書き出し先(&F)：";
inline constexpr const char* kExportBrowse = "参照(&B)...";
inline constexpr const char* kExportFormat = "形式(&T)：";
inline constexpr const char* kExportFormats[4] = {"PNG", "Windows ビットマップ (BMP)", "TIM", kTimAsFound};
inline constexpr const char* kExportNames = "ファイル名";
inline constexpr const char* kExportNameSave = "保存と同じ名前(&S)";
inline constexpr const char* kExportNameDisc = "ディスク内のファイル名(&D)";
inline constexpr const char* kExportPalettes = "パレット";
inline constexpr const char* kExportPaletteShown = "表示中のパレット(&P)";
inline constexpr const char* kExportPaletteEvery = "パレットごとに別のファイル(&E)";
inline constexpr const char* kExportStart = "書き出し";
inline constexpr const char* kExportCancel = "キャンセル";
inline constexpr const char* kExportChooseFolder = "書き出し先のフォルダを選択してください";

// Progress and the summary at the end.
inline constexpr const char* kExportProgress = "書き出し中：%s/%s 枚";
inline constexpr const char* kExportDone = "書き出しが終わりました。";
inline constexpr const char* kExportCancelled = "書き出しを中止しました。";
inline constexpr const char* kExportSummary = "書き出した画像：%s 枚（ファイル %s 個）\n書き出さなかった画像：%s 枚\n失敗した画像：%s 枚";
inline constexpr const char* kExportFirstError = "最初のエラー：\n%s";
inline constexpr const char* kExportClose = "閉じる";

// Failures.
inline constexpr const char* kExportFolderUnwritable = "このフォルダには書き込めません。\n%s";
inline constexpr const char* kExportDiskFull = "ディスクの空き容量が足りないため、書き出しを中止しました。\n%s";
inline constexpr const char* kExportNotReread = "画像を読み直せませんでした。\n%s";

}  // namespace quarn::res
