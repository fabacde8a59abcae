/*
 * Describes the program's dialogs as constant tables. Each control array lists id, kind, text,
 * left, top, width, height and flags, and kTemplates joins an array to a dialog id, caption, font
 * and size. Callers either walk all templates through DialogTemplates or fetch one by id through
 * FindDialogTemplate. Control ids are unique only within a dialog: 1016 is an icon in kOption, a
 * text in kImageCount and a list in kReadResult, so a control must be looked up together with its
 * dialog. The id -1 is shared by many controls and identifies none.
 */
#include "res/Dialogs.h"

#include "res/Texts.h"

namespace quarn::res {
namespace {

// The full-width letters are part of the font's name; half-width ones would name a different
// string.
constexpr const char* kGothic = "ＭＳ Ｐゴシック";

// IDC_STR and IDC_MOV are indented 12 units under IDC_EXT (49 against 37) and start disabled, so
// they take no input until something enables them. There is no OK or Cancel button here, so
// accepting and closing must come from whatever shows this panel.
constexpr CDlgControl kBrowseOption[] = {
    {IDC_SUBFOLDER, CtlKind::CheckBox, "サブフォルダも検索する(&F):", 37, 16, 98, 12, kTabStop},
    {IDC_EXT, CtlKind::CheckBox, "次の拡張子のファイルを除外する(&N):", 37, 31, 129, 10, kTabStop},
    {IDC_STR, CtlKind::CheckBox, ".STR-動画ファイル(&S):", 49, 46, 95, 10, kTabStop | kDisabled},
    {IDC_MOV, CtlKind::CheckBox, ".MOV-動画ファイル(M):", 49, 59, 95, 10, kTabStop | kDisabled},
    {-1, CtlKind::GroupBox, "ブラウズオプション", 1, 2, 191, 74, 0},
    {IDC_ICON, CtlKind::StaticIcon, "", 10, 17, 20, 20, 0},
};

// The count is an edit field but read-only, so the user can select it and not change it. The
// picture starts hidden and needs to be shown explicitly.
constexpr CDlgControl kColFile[] = {
    {IDC_COL_DESCRIPTION_LABEL, CtlKind::StaticText, "説明(&C):", 7, 4, 32, 8, 0},
    {IDC_COL_DESCRIPTION, CtlKind::Edit, "", 66, 2, 154, 13, kTabStop},
    {IDC_COL_COUNT_LABEL, CtlKind::StaticText, "画像数(&M):", 7, 22, 32, 8, 0},
    {IDC_COL_COUNT, CtlKind::Edit, "", 66, 20, 45, 13, kTabStop | kReadOnly},
    {IDC_COL_BITMAP, CtlKind::StaticIcon, "", 228, 1, 13, 14, kHidden},
};

// The texts given by constants must be compile-time values, since the array is constexpr.
// kNoPrefix makes an ampersand in them appear as itself instead of underlining the next letter.
// The helper text is 17 units high, room for two lines where the others have one.
constexpr CDlgControl kAbout[] = {
    {1013, CtlKind::StaticIcon, "", 11, 13, 20, 20, kHidden},
    {-1, CtlKind::StaticText, "Quarn Ver 1.00", 45, 12, 137, 8, kNoPrefix},
    {1, CtlKind::DefPushButton, "OK", 171, 76, 43, 16, kTabStop},
    {-1, CtlKind::StaticText, "mailto:", 3, 82, 21, 9, kRightAlign},
    {1014, CtlKind::StaticText, kContactAddress, 29, 82, 66, 9, kNoPrefix},
    {-1, CtlKind::StaticText, kAuthorName, 45, 25, 137, 9, kNoPrefix},
    {-1, CtlKind::StaticText, kHelperLines, 45, 46, 137, 17, kNoPrefix},
};

// This page and kSheetAssoc share the size 246 by 175 and have no OK or Cancel of their own. Text
// 1025 has an id, unlike the fixed explanations, so that it can be found and changed after the
// colour is chosen with 1024.
constexpr CDlgControl kSheetScreen[] = {
    {-1, CtlKind::GroupBox, "ウィンドウ位置の保存", 6, 8, 233, 68, 0},
    {1013, CtlKind::StaticIcon, "", 12, 25, 20, 20, 0},
    {-1, CtlKind::StaticText, "アプリケーション終了時のウィンドウ位置を保存します。", 44, 25, 184, 8, 0},
    {-1, CtlKind::StaticText, "次回のアプリケーション起動時にウィンドウ位置を復元します。", 44, 37, 184, 8, 0},
    {1012, CtlKind::CheckBox, "ウィンドウ位置の保存を行う(&W)", 45, 56, 116, 10, kTabStop},
    {-1, CtlKind::GroupBox, "画像詳細ウィンドウの背景色", 6, 85, 233, 82, 0},
    {1021, CtlKind::StaticIcon, "", 12, 105, 20, 20, 0},
    {-1, CtlKind::StaticText, "画像詳細ウィンドウの背景色を指定します。", 44, 105, 184, 8, 0},
    {-1, CtlKind::StaticText, "透過表示の画像が見づらい場合等に変更してください。", 44, 117, 184, 8, 0},
    {1024, CtlKind::ColourButton, "", 42, 141, 61, 16, kTabStop},
    {1025, CtlKind::StaticText, "現在の色：", 111, 145, 109, 8, 0},
};

// The button 1026 starts disabled, so associating is impossible until it is enabled. The last text
// spells out the command quarn-assoc unregister; if that command is renamed, this text has to
// follow.
constexpr CDlgControl kSheetAssoc[] = {
    {-1, CtlKind::GroupBox, "アプリケーションの関連付け", 6, 8, 233, 159, 0},
    {1021, CtlKind::StaticIcon, "", 12, 25, 20, 20, 0},
    {-1, CtlKind::StaticText, "Timファイルに対して本アプリケーションを関連付けます。", 44, 23, 184, 8, 0},
    {-1, CtlKind::StaticText, "表示するアイコン(&I):", 44, 38, 66, 8, 0},
    {1028, CtlKind::ListIcon, "", 43, 49, 130, 89, kTabStop},
    {1026, CtlKind::PushButton, "関連付けをする(&A)", 176, 120, 60, 18, kTabStop | kDisabled},
    {-1, CtlKind::StaticText, "関連付けの抹消は端末で quarn-assoc unregister を実行して下さい。", 44, 145, 184, 17, 0},
};

// kGroup on 1029 opens the radio set 1029 to 1031, and kGroup on the group box right after 1031
// closes it, so keep these lines together. The sizes in the radio labels are plain text and must
// match what the choices apply; 96 by 96 takes 2.25 times the pixels of 64 by 64. The template
// puts no range on the buffer size in 1009; ClampReadMB in the reader limits such values to 1 to
// 5.
constexpr CDlgControl kOption[] = {
    {1016, CtlKind::StaticIcon, "", 12, 20, 20, 20, 0},
    {-1, CtlKind::StaticText, "画像一覧ウィンドウの画像サイズを指定します。", 44, 20, 184, 8, 0},
    {-1, CtlKind::StaticText, "画像サイズが大きい程、使用メモリ量は増えます。", 44, 32, 184, 8, 0},
    {1032, CtlKind::StaticText, "※ この設定を行うと表示中の画像は全てクリアされます。", 44, 89, 184, 8, 0},
    {1029, CtlKind::RadioButton, "普通 － ６４×６４ ピクセル(&N)", 44, 47, 117, 10, kTabStop | kGroup},
    {1030, CtlKind::RadioButton, "大きい － ８０×８０ ピクセル(&L)", 44, 60, 117, 10, 0},
    {1031, CtlKind::RadioButton, "最大 － ９６×９６ ピクセル(&M)", 44, 73, 117, 10, 0},
    {-1, CtlKind::GroupBox, "一覧画像サイズ", 6, 4, 233, 97, kGroup},
    {1011, CtlKind::StaticIcon, "", 12, 124, 20, 20, 0},
    {-1, CtlKind::StaticText, "ファイル読み込み時のバッファサイズを指定します。", 44, 123, 184, 8, 0},
    {-1, CtlKind::StaticText, "数値が大きい程、メモリを消費しますが高速に読み込めます。", 44, 135, 184, 8, 0},
    {-1, CtlKind::StaticText, "バッファサイズ(&B):", 44, 158, 57, 8, 0},
    {1009, CtlKind::Edit, "", 103, 155, 32, 13, kTabStop | kRightAlign},
    {1010, CtlKind::UpDown, "", 125, 147, 9, 14, 0},
    {-1, CtlKind::StaticText, "MB（メガバイト）", 140, 158, 47, 8, 0},
    {-1, CtlKind::GroupBox, "読み込みサイズの設定", 6, 110, 233, 64, 0},
    {1014, CtlKind::StaticIcon, "", 12, 198, 20, 20, 0},
    {-1, CtlKind::StaticText, "ファイルを読み込む時に表示されている画像をクリアしません。", 44, 198, 184, 8, 0},
    {-1, CtlKind::StaticText, "表示してる画像をクリアしたい場合は「ファイル」メニュー内の", 44, 210, 184, 8, 0},
    {-1, CtlKind::StaticText, "「画像のクリア」を選択します。", 44, 223, 184, 8, 0},
    {1015, CtlKind::CheckBox, "画像の追加読み込みを行う(&A)", 45, 241, 116, 10, kTabStop},
    {-1, CtlKind::GroupBox, "画像の追加読み込み", 6, 182, 233, 79, 0},
    {1, CtlKind::DefPushButton, "ＯＫ", 136, 269, 50, 14, kTabStop},
    {2, CtlKind::PushButton, "キャンセル", 189, 269, 50, 14, kTabStop},
};

// Texts 1015 to 1019 start empty and take the counts: 4, 8, 16 and 24 bits, then the total. Each
// shares its top with its label (1017 and the 16-bit label are both at 46), so move them in pairs.
// Right alignment keeps the digits in column. The only button has id 2, the usual cancel id, so
// closing by it is a cancel and not an OK.
constexpr CDlgControl kImageCount[] = {
    {2, CtlKind::DefPushButton, "閉じる", 66, 96, 50, 18, kTabStop},
    {1015, CtlKind::StaticText, "", 104, 16, 45, 8, kRightAlign},
    {1016, CtlKind::StaticText, "", 104, 31, 45, 8, kRightAlign},
    {1017, CtlKind::StaticText, "", 104, 46, 45, 8, kRightAlign},
    {1018, CtlKind::StaticText, "", 104, 61, 45, 8, kRightAlign},
    {1019, CtlKind::StaticText, "", 104, 79, 45, 8, kRightAlign},
    {-1, CtlKind::StaticText, "４ビット画像：", 55, 16, 44, 8, 0},
    {-1, CtlKind::StaticText, "８ビット画像：", 55, 31, 44, 8, 0},
    {-1, CtlKind::StaticText, "１６ビット画像：", 55, 46, 44, 8, 0},
    {-1, CtlKind::StaticText, "２４ビット画像：", 55, 61, 44, 8, 0},
    {1020, CtlKind::StaticText, "合計：", 55, 79, 44, 8, 0},
    {1013, CtlKind::StaticIcon, "", 17, 18, 20, 20, 0},
};

// The list starts without columns or rows, since the template describes neither; both have to be
// added when the dialog is set up.
constexpr CDlgControl kReadResult[] = {
    {2, CtlKind::PushButton, "閉じる", 222, 205, 50, 15, kTabStop},
    {1016, CtlKind::ListReport, "", 9, 4, 263, 197, kTabStop},
};

// Each radio button whose id ends in INFO carries kGroup and so opens a new set: two buttons for
// colour, three for mask, two for ratio. Without the flag, choosing a mask would clear the colour
// choice. The spin control lies over the right end of its edit field (216 + 9 and 192 + 33 both
// end at 225). The text 100% is just a starting value beside the slider.
constexpr CDlgControl kSlideOption[] = {
    {-1, CtlKind::GroupBox, "画像の切り替え", 6, 6, 224, 65, 0},
    {IDC_SS_SWITCH_ICON, CtlKind::StaticIcon, "", 13, 23, 20, 20, 0},
    {IDC_SS_USE_SPACE, CtlKind::CheckBox, "スペースキー(&S):", 43, 22, 77, 10, kTabStop},
    {IDC_SS_USE_LBUTTON, CtlKind::CheckBox, "マウスの左クリック(&L):", 43, 36, 77, 10, kTabStop},
    {IDC_SS_USE_TIME, CtlKind::CheckBox, "一定時間毎に画像を切り替える(&T):", 43, 50, 116, 12, kTabStop},
    {IDC_SS_TIME_LABEL, CtlKind::StaticText, "秒数(&C):", 164, 52, 26, 11, 0},
    {IDC_SS_TIME, CtlKind::Edit, "", 192, 50, 33, 13, kTabStop},
    {IDC_SS_TIME_SPIN, CtlKind::UpDown, "", 216, 54, 9, 15, 0},
    {IDC_SS_KIND_COLOR_INFO, CtlKind::RadioButton, "画像詳細ウィンドウの設定を使用する(&U):", 43, 90, 143, 9,
     kGroup | kTabStop},
    {IDC_SS_KIND_COLOR_SET, CtlKind::RadioButton, "背景色を指定(&R):", 43, 103, 113, 9, 0},
    {-1, CtlKind::GroupBox, "背景色", 6, 77, 224, 66, 0},
    {IDC_SS_COLOR_ICON, CtlKind::StaticIcon, "", 13, 94, 20, 20, 0},
    {IDC_SS_COLOR, CtlKind::ColourButton, "", 44, 119, 61, 16, kTabStop},
    {IDC_SS_COLOR_TEXT, CtlKind::StaticText, "現在の色：", 113, 123, 109, 8, kNoPrefix},
    {IDC_SS_KIND_MASK_INFO, CtlKind::RadioButton, "画像詳細ウィンドウの設定を使用する(&K):", 43, 163, 135, 9,
     kGroup | kTabStop},
    {IDC_SS_KIND_MASK_ALWAYS, CtlKind::RadioButton, "常に透過処理を行う(&E):", 43, 176, 108, 10, 0},
    {IDC_SS_KIND_MASK_NEVER, CtlKind::RadioButton, "常に透過処理を行わない(&N):", 43, 189, 108, 10, 0},
    {-1, CtlKind::GroupBox, "透過表示", 6, 149, 224, 56, 0},
    {IDC_SS_MASK_ICON, CtlKind::StaticIcon, "", 13, 165, 20, 20, 0},
    {IDC_SS_KIND_RATIO_INFO, CtlKind::RadioButton, "画像詳細ウィンドウの設定を使用する(&O):", 43, 225, 143, 9,
     kGroup | kTabStop},
    {IDC_SS_KIND_RATIO_SET, CtlKind::RadioButton, "拡大率を指定する(&A):", 43, 237, 107, 10, 0},
    {-1, CtlKind::GroupBox, "拡大・縮小表示", 6, 210, 224, 62, 0},
    {IDC_SS_RATIO_ICON, CtlKind::StaticIcon, "", 13, 227, 20, 20, 0},
    {1, CtlKind::DefPushButton, "ＯＫ", 127, 277, 50, 15, kTabStop},
    {2, CtlKind::PushButton, "キャンセル", 180, 277, 50, 15, kTabStop},
    {IDC_SS_RATIO, CtlKind::Slider, "", 43, 252, 154, 15, kTabStop},
    {IDC_SS_RATIO_TEXT, CtlKind::StaticText, "100%", 198, 255, 19, 8, kRightAlign | kNoPrefix},
};

// Lookup goes by id, so the order here is free, but each id must appear once. The two sizes must
// enclose the control array: in kOption the buttons end at 269 + 14 = 283, inside the height of
// 287. The null captions belong to the two panels without buttons of their own, so code that uses
// a caption must allow for null.
constexpr CDlgTemplate kTemplates[] = {
    {IDD_ABOUT, "Quarn Version Infomation", kGothic, 9, 219, 98, kAbout},
    {IDD_SHEET_SCREEN, "画面", kGothic, 9, 246, 175, kSheetScreen},
    {IDD_SHEET_ASSOC, "関連付け", kGothic, 9, 246, 175, kSheetAssoc},
    {IDD_BROWSE_OPTION, nullptr, kGothic, 9, 193, 78, kBrowseOption},
    {IDD_OPTION, "オプション", kGothic, 9, 246, 287, kOption},
    {IDD_IMAGE_COUNT, "表示中の画像数", kGothic, 9, 183, 117, kImageCount},
    {IDD_READ_RESULT, "ファイル読み込み結果", kGothic, 9, 281, 225, kReadResult},
    {IDD_SLIDE_OPTION, "スライドショーの設定", kGothic, 9, 235, 297, kSlideOption},
    {IDD_COL_FILE, nullptr, kGothic, 9, 267, 38, kColFile},
};

}  // namespace

std::span<const CDlgTemplate> DialogTemplates() { return kTemplates; }

// Returns a pointer into the constant table, which the caller must not free, or null for an id
// that has no template.
const CDlgTemplate* FindDialogTemplate(unsigned id)
{
    // Bound by reference on purpose: with a copy, the returned address would dangle once the loop
    // ends.
    for (const CDlgTemplate& t : kTemplates) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

}  // namespace quarn::res
