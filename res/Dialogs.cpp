#include "res/Dialogs.h"

namespace quarn::res {
namespace {

constexpr const char* kGothic = "ＭＳ Ｐゴシック";

constexpr CDlgControl kBrowseOption[] = {
    {IDC_SUBFOLDER, CtlKind::CheckBox, "サブフォルダも検索する(&F):", 37, 16, 98, 12, kTabStop},
    {IDC_EXT, CtlKind::CheckBox, "次の拡張子のファイルを除外する(&N):", 37, 31, 129, 10, kTabStop},
    {IDC_STR, CtlKind::CheckBox, ".STR-動画ファイル(&S):", 49, 46, 95, 10, kTabStop | kDisabled},
    {IDC_MOV, CtlKind::CheckBox, ".MOV-動画ファイル(M):", 49, 59, 95, 10, kTabStop | kDisabled},
    {-1, CtlKind::GroupBox, "ブラウズオプション", 1, 2, 191, 74, 0},
    {IDC_ICON, CtlKind::StaticIcon, "", 10, 17, 20, 20, 0},
};

// Only the texts that the simple version box shows are used for now.
constexpr CDlgControl kAbout[] = {
    {1013, CtlKind::StaticIcon, "", 11, 13, 20, 20, kHidden},
    {-1, CtlKind::StaticText, "Quarn Ver 1.00", 45, 12, 137, 8, kNoPrefix},
    {1, CtlKind::DefPushButton, "OK", 171, 76, 43, 16, kTabStop},
};

// The seconds edit and its up-down arrows are one control, 1035; the arrows
// sit inside its right edge as the template places them.
constexpr CDlgControl kSlideOption[] = {
    {-1, CtlKind::GroupBox, "画像の切り替え", 6, 6, 224, 65, 0},
    {IDC_SS_SWITCH_ICON, CtlKind::StaticIcon, "", 13, 23, 20, 20, 0},
    {IDC_SS_USE_SPACE, CtlKind::CheckBox, "スペースキー(&S):", 43, 22, 77, 10, kTabStop},
    {IDC_SS_USE_LBUTTON, CtlKind::CheckBox, "マウスの左クリック(&L):", 43, 36, 77, 10, kTabStop},
    {IDC_SS_USE_TIME, CtlKind::CheckBox, "一定時間毎に画像を切り替える(&T):", 43, 50, 116, 12, kTabStop},
    {IDC_SS_TIME_LABEL, CtlKind::StaticText, "秒数(&C):", 164, 52, 26, 11, 0},
    {IDC_SS_TIME, CtlKind::SpinEdit, "", 192, 50, 33, 13, kTabStop},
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

constexpr CDlgTemplate kTemplates[] = {
    {IDD_ABOUT, "Quarn Version Infomation", kGothic, 9, 219, 98, kAbout},
    {IDD_BROWSE_OPTION, nullptr, kGothic, 9, 193, 78, kBrowseOption},
    {IDD_SLIDE_OPTION, "スライドショーの設定", kGothic, 9, 235, 297, kSlideOption},
};

}  // namespace

const CDlgTemplate* FindDialogTemplate(unsigned id)
{
    for (const CDlgTemplate& t : kTemplates) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

}  // namespace quarn::res
