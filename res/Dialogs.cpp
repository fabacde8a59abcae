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

constexpr CDlgControl kColFile[] = {
    {IDC_COL_DESCRIPTION_LABEL, CtlKind::StaticText, "説明(&C):", 7, 4, 32, 8, 0},
    {IDC_COL_DESCRIPTION, CtlKind::Edit, "", 66, 2, 154, 13, kTabStop},
    {IDC_COL_COUNT_LABEL, CtlKind::StaticText, "画像数(&M):", 7, 22, 32, 8, 0},
    {IDC_COL_COUNT, CtlKind::Edit, "", 66, 20, 45, 13, kTabStop | kReadOnly},
    {IDC_COL_BITMAP, CtlKind::StaticIcon, "", 228, 1, 13, 14, kHidden},
};

// Only the texts that the simple version box shows are used for now.
constexpr CDlgControl kAbout[] = {
    {1013, CtlKind::StaticIcon, "", 11, 13, 20, 20, kHidden},
    {-1, CtlKind::StaticText, "Quarn Ver 1.00", 45, 12, 137, 8, kNoPrefix},
    {1, CtlKind::DefPushButton, "OK", 171, 76, 43, 16, kTabStop},
};

constexpr CDlgTemplate kTemplates[] = {
    {IDD_ABOUT, "Quarn Version Infomation", kGothic, 9, 219, 98, kAbout},
    {IDD_BROWSE_OPTION, nullptr, kGothic, 9, 193, 78, kBrowseOption},
    {IDD_COL_FILE, nullptr, kGothic, 9, 267, 38, kColFile},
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
