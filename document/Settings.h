// Every persistent value of the document, and the one table that loads and saves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

inline constexpr uint32_t kSystemWindowColour = 0x01000000;  // bit 24: follow the system colour

// The browse options panel's four check values.
struct CFolderPanelValues {
    bool subFolder = false;
    bool ext = false;
    bool mov = false;
    bool str = false;
};

// The slide show's values, under the Slide key. The settings below hold them,
// and so do the values its settings dialog edits.
struct CSlideSettings {
    uint32_t useSpace;
    uint32_t useLButton;
    uint32_t useTime;
    uint32_t time;
    uint32_t kindColor;
    uint32_t color;
    uint32_t kindMask;
    uint32_t kindRatio;
    uint32_t ratio;
};

// The values themselves. A default-constructed object holds every default of
// the settings table below; the defaults live in the table only.
struct CSettings : CSlideSettings {
    CSettings();

    // Config
    uint32_t readMB;
    uint32_t scrollDraw;
    uint32_t subFolder;
    uint32_t ext;
    uint32_t mov;
    uint32_t str;
    uint32_t picAdd;
    uint32_t mask;
    uint32_t lastFilter;
    uint32_t infoBackColor;
    uint32_t picSize;
    uint32_t noClut;  // also find 4- and 8-bit images without a CLUT
    uint32_t customColors[16];
    std::vector<uint8_t> folder;  // item list of the folder last chosen; empty: none
    std::string dumpFolder;       // where the scan also writes each image; default ~/pstim
    // The commands that write many images: the folder last written to ("":
    // none yet), the format (0 PNG, 1 BMP, 2 TIM, 3 TIM as found), the names
    // (0 as Save, 1 after the disc's files) and the palettes (0 the one
    // shown, 1 every row).
    std::string exportFolder;
    uint32_t exportFormat;
    uint32_t exportNames;
    uint32_t exportPalettes;
    // Slide: the base's values
};

// Store key paths.
inline constexpr const char* kConfigKey = "Software\\Wendle\\Quarn\\Config";
inline constexpr const char* kWindowKey = "Software\\Wendle\\Quarn\\Window";
inline constexpr const char* kSlideKey = "Software\\Wendle\\Quarn\\Slide";

enum class SettingType { Dword, Binary, String };

// What loading does with a number outside [min, max].
enum class OutOfRange {
    Keep,     // kept as stored; its user clamps it (ReadMB: ClampReadMB)
    Default,  // the value indexes a table: loading falls back to the default
};

struct CSettingDef {
    const char* key;  // one of the key paths above
    const char* name;
    SettingType type;
    uint32_t def;     // Dword rows
    uint32_t min;
    uint32_t max;
    OutOfRange range;
    uint32_t CSettings::* member;  // scalar Dword rows
    int colour;                    // Custom ColorNN rows: the index, else -1
    std::string CSettings::* text = nullptr;  // String rows

    uint32_t& Ref(CSettings& s) const { return member ? s.*member : s.customColors[colour]; }
    uint32_t Get(const CSettings& s) const { return member ? s.*member : s.customColors[colour]; }
};

// Every value, in the order loading and saving walk them.
const std::vector<CSettingDef>& SettingsTable();
// The row of a value name, or null.
const CSettingDef* FindSetting(const char* name);

// Value names of our own in Config.
inline constexpr const char* kExportFolderName = "Export Folder";

// Value name of the dump folder in Config.
inline constexpr const char* kDumpFolderName = "DumpFolder";
// The dump folder's default: pstim in the home folder.
std::string DefaultDumpFolder();

// Loads every value from the store; a missing key, a missing value or one of
// another type takes the default. Never fails.
void LoadSettings(CSettings& settings);
// Writes every value back; failures are ignored. Folder only when one is held.
void SaveSettings(const CSettings& settings);

// Size in bytes of an item list (entries of a 16-bit little-endian byte count
// that includes the count, then bytes; a zero count ends it), terminator
// included. 0 when the list is malformed within the buffer: an entry shorter
// than its count, one running past the end, or no terminator.
size_t ItemListSize(const uint8_t* list, size_t bufferSize);
// An absolute folder path as an item list, one entry per path component; the
// root is the bare terminator. Empty for a relative or empty path.
std::vector<uint8_t> MakeFolderItemList(const std::string& path);
// The path an item list names; false (path cleared) for a malformed list or a
// component that is empty, "." or "..", or holds '/' or a zero byte.
bool FolderFromItemList(const std::vector<uint8_t>& list, std::string& path);

}  // namespace quarn
