// Dialog templates as tables: positions in dialog units, as the builder in
// ui/ converts them with the dialog font's metrics.
#pragma once

#include <span>

namespace quarn::res {

enum class CtlKind {
    CheckBox,
    GroupBox,
    StaticText,
    StaticIcon,
    PushButton,
    DefPushButton,
    RadioButton,      // kGroup on the first of a run; the run ends at the next control with kGroup
    Edit,
    UpDown,           // its buddy is the control before it
    ListReport,       // a list in report view (columns)
    ListIcon,         // a list of large icons
    SpinEdit,         // an integer edit with its up-down arrows inside its right edge
    Slider,           // horizontal, no tick marks
    ColourButton,     // a swatch push button; its owner puts the colour control there
};

enum CtlFlags : unsigned {
    kTabStop = 1u << 0,
    kDisabled = 1u << 1,
    kNoPrefix = 1u << 2,
    kRightAlign = 1u << 3,
    kHidden = 1u << 4,
    kGroup = 1u << 5,  // starts a group: a run of radio buttons, or ends one
    kReadOnly = 1u << 6,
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

// Control ids of the slide show settings dialog.
enum : int {
    IDC_SS_SWITCH_ICON = 1017,
    IDC_SS_COLOR = 1024,
    IDC_SS_COLOR_TEXT = 1025,
    IDC_SS_USE_TIME = 1034,
    IDC_SS_TIME = 1035,
    IDC_SS_TIME_SPIN = 1036,
    IDC_SS_USE_SPACE = 1037,
    IDC_SS_USE_LBUTTON = 1038,
    IDC_SS_KIND_COLOR_SET = 1040,
    IDC_SS_KIND_COLOR_INFO = 1042,
    IDC_SS_COLOR_ICON = 1043,
    IDC_SS_MASK_ICON = 1044,
    IDC_SS_KIND_MASK_INFO = 1045,
    IDC_SS_KIND_MASK_ALWAYS = 1046,
    IDC_SS_KIND_MASK_NEVER = 1047,
    IDC_SS_KIND_RATIO_INFO = 1048,
    IDC_SS_RATIO_ICON = 1051,
    IDC_SS_KIND_RATIO_SET = 1056,
    IDC_SS_RATIO = 1057,
    IDC_SS_RATIO_TEXT = 1058,
    IDC_SS_TIME_LABEL = 1059,
};

// Template ids.
inline constexpr unsigned IDD_ABOUT = 100;
inline constexpr unsigned IDD_SHEET_SCREEN = 104;
inline constexpr unsigned IDD_SHEET_ASSOC = 105;
inline constexpr unsigned IDD_BROWSE_OPTION = 133;
inline constexpr unsigned IDD_OPTION = 136;
inline constexpr unsigned IDD_IMAGE_COUNT = 144;
inline constexpr unsigned IDD_READ_RESULT = 146;
inline constexpr unsigned IDD_SLIDE_OPTION = 158;
inline constexpr unsigned IDD_COL_FILE = 161;

// Every template of the table, in id order.
std::span<const CDlgTemplate> DialogTemplates();

}  // namespace quarn::res
