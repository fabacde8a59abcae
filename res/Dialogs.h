// Dialog templates as tables: positions in dialog units, as the builder in
// ui/ converts them with the dialog font's metrics.
#pragma once

#include <span>

namespace quarn::res {

enum class CtlKind { CheckBox, GroupBox, StaticText, StaticIcon, PushButton, DefPushButton, Edit };

enum CtlFlags : unsigned {
    kTabStop = 1u << 0,
    kDisabled = 1u << 1,
    kNoPrefix = 1u << 2,
    kRightAlign = 1u << 3,
    kHidden = 1u << 4,
    kReadOnly = 1u << 5,
};

struct CDlgControl {
    int id;  // -1: a control no code refers to
    CtlKind kind;
    const char* text;
    int x, y, width, height;
    unsigned flags;
};

struct CDlgTemplate {
    unsigned id;
    const char* caption;  // null: a child panel without a caption
    const char* font;
    int pointSize;
    int width, height;
    std::span<const CDlgControl> controls;
};

// Returns null for an id the table does not hold.
const CDlgTemplate* FindDialogTemplate(unsigned id);

// Control ids of the browse options panel.
enum : int {
    IDC_SUBFOLDER = 1003,
    IDC_EXT = 1004,
    IDC_STR = 1005,
    IDC_MOV = 1006,
    IDC_ICON = 1013,
};

// Control ids of the collection file dialog's panel.
enum : int {
    IDC_COL_DESCRIPTION = 1062,
    IDC_COL_COUNT = 1063,
    IDC_COL_DESCRIPTION_LABEL = 1064,
    IDC_COL_BITMAP = 1067,
    IDC_COL_COUNT_LABEL = 1068,
};

inline constexpr unsigned IDD_BROWSE_OPTION = 133;
inline constexpr unsigned IDD_COL_FILE = 161;
inline constexpr unsigned IDD_ABOUT = 100;

}  // namespace quarn::res
