/*
 * Loads, saves and sets defaults for the document's values by walking one static table whose rows
 * tie a key and value name to a member of CSettings. A number goes through the row's Ref or Get, a
 * string through its text pointer, and the single binary row is handled by name as the folder.
 * That folder is held as an item list, which MakeFolderItemList builds from a path and
 * FolderFromItemList turns back; both the load and the save measure it with ItemListSize before
 * using its bytes.
 */
#include "document/Settings.h"

#include <QDir>
#include <QString>
#include <cstring>
#include <filesystem>

#include "document/RegistryKey.h"
#include "image/PicSize.h"

namespace quarn {
namespace {

constexpr uint32_t kNoLimit = 0xFFFFFFFF;

// The limits take effect in LoadSettings only with OutOfRange::Default; with Keep they are just
// recorded in the row. The default maximum kNoLimit is the largest uint32_t, so no value can
// exceed it.
CSettingDef Dword(const char* key, const char* name, uint32_t def, uint32_t CSettings::* member,
                  uint32_t min = 0, uint32_t max = kNoLimit, OutOfRange range = OutOfRange::Keep)
{
    return {key, name, SettingType::Dword, def, min, max, range, member, -1};
}

// The null member makes Ref and Get fall through to customColors[index], so index must stay within
// 0 to 15.
CSettingDef Colour(const char* name, int index)
{
    return {kConfigKey, name, SettingType::Dword, 0x00FFFFFF, 0, kNoLimit, OutOfRange::Keep, nullptr, index};
}

// With a null member and colour -1, Ref and Get would index customColors[-1]. Callers must
// therefore check the row's type before using either.
CSettingDef Other(const char* key, const char* name, SettingType type)
{
    return {key, name, type, 0, 0, kNoLimit, OutOfRange::Keep, nullptr, -1};
}

CSettingDef Text(const char* key, const char* name, std::string CSettings::* text)
{
    return {key, name, SettingType::String, 0, 0, kNoLimit, OutOfRange::Keep, nullptr, -1, text};
}

// Each uint32_t member of CSettings needs a row here, because the constructor sets numbers from
// this table alone and one without a row would start uninitialised. Rows of one key stand together
// so that a load or save opens each key once.
std::vector<CSettingDef> BuildTable()
{
    const char* C = kConfigKey;
    const char* S = kSlideKey;
    return {
        Dword(C, "ReadMB", 1, &CSettings::readMB, 1, 5, OutOfRange::Keep),
        Dword(C, "ScrollDraw", 1, &CSettings::scrollDraw),
        Dword(C, "SubFolder", 0, &CSettings::subFolder),
        Dword(C, "Ext", 0, &CSettings::ext),
        Dword(C, "MOV", 0, &CSettings::mov),
        Dword(C, "STR", 0, &CSettings::str),
        Dword(C, "Pic Add", 0, &CSettings::picAdd),
        Dword(C, "Mask", 1, &CSettings::mask),
        Dword(C, "LastFilter", 1, &CSettings::lastFilter),
        Dword(C, "Info Back Color", kSystemWindowColour, &CSettings::infoBackColor),
        Dword(C, "Pic Size", 0, &CSettings::picSize, 0, kMaxPicSize, OutOfRange::Default),
        Dword(C, "No Clut", 0, &CSettings::noClut),
        Colour("Custom Color00", 0),
        Colour("Custom Color01", 1),
        Colour("Custom Color02", 2),
        Colour("Custom Color03", 3),
        Colour("Custom Color04", 4),
        Colour("Custom Color05", 5),
        Colour("Custom Color06", 6),
        Colour("Custom Color07", 7),
        Colour("Custom Color08", 8),
        Colour("Custom Color09", 9),
        Colour("Custom Color10", 10),
        Colour("Custom Color11", 11),
        Colour("Custom Color12", 12),
        Colour("Custom Color13", 13),
        Colour("Custom Color14", 14),
        Colour("Custom Color15", 15),
        Other(C, "Folder", SettingType::Binary),
        Text(C, kDumpFolderName, &CSettings::dumpFolder),
        Text(C, kExportFolderName, &CSettings::exportFolder),
        Dword(C, "Export Format", 0, &CSettings::exportFormat, 0, 3, OutOfRange::Default),
        Dword(C, "Export Names", 0, &CSettings::exportNames, 0, 1, OutOfRange::Default),
        Dword(C, "Export Palettes", 0, &CSettings::exportPalettes, 0, 1, OutOfRange::Default),
        Dword(S, "Use Space", 1, &CSettings::useSpace),
        Dword(S, "Use LButton", 1, &CSettings::useLButton),
        Dword(S, "Use Time", 0, &CSettings::useTime),
        Dword(S, "Time", 3, &CSettings::time, 1, 60, OutOfRange::Keep),
        Dword(S, "Kind Color", 0, &CSettings::kindColor),
        Dword(S, "Color", kSystemWindowColour, &CSettings::color),
        Dword(S, "Kind Mask", 0, &CSettings::kindMask),
        Dword(S, "Kind Ratio", 0, &CSettings::kindRatio),
        Dword(S, "Ratio", 3, &CSettings::ratio, 0, 6, OutOfRange::Default),
    };
}

// A stored dump folder is used only as an absolute path; "~" is the home folder.
std::string CheckedDumpFolder(const char* stored)
{
    QString path = QString::fromUtf8(stored ? stored : "");
    // Dropping only the "~" keeps the slash, so "~/x" becomes the home path followed by "/x". A
    // form such as "~name/x" is not expanded, counts as relative below and gives the default
    // folder.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return DefaultDumpFolder();
    return path.toStdString();
}

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

const std::vector<CSettingDef>& SettingsTable()
{
    // Built on the first call and never changed afterwards, so row pointers handed out by
    // FindSetting stay valid until the program exits.
    static const std::vector<CSettingDef> table = BuildTable();
    return table;
}

const CSettingDef* FindSetting(const char* name)
{
    for (const CSettingDef& row : SettingsTable()) {
        // The match is case-sensitive and ignores the key, so a name used under both Config and
        // Slide would only ever find its first row.
        if (std::strcmp(row.name, name) == 0)
            return &row;
    }
    return nullptr;
}

CSettings::CSettings()
{
    for (const CSettingDef& row : SettingsTable()) {
        if (row.type == SettingType::Dword)
            row.Ref(*this) = row.def;
    }
    // A row's def is a number, so this text default is set by hand; folder and exportFolder simply
    // start empty.
    dumpFolder = DefaultDumpFolder();
}

std::string DefaultDumpFolder()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("pstim")).toStdString();
}

void LoadSettings(CSettings& s)
{
    CRegistryKey key;
    const char* openKey = nullptr;
    for (const CSettingDef& row : SettingsTable()) {
        if (!openKey || std::strcmp(openKey, row.key) != 0) {
            key.Open(row.key, CRegistryKey::modeOpen);  // a missing key: every query gives its default
            openKey = row.key;
        }
        switch (row.type) {
        case SettingType::Dword: {
            uint32_t v = key.QueryDWORD(row.name, row.def);
            // A stored Ratio of 7 lies outside 0 to 6 and becomes 3, while a stored ReadMB of 9
            // passes through unchanged because its row says Keep.
            if (row.range == OutOfRange::Default && (v < row.min || v > row.max))
                v = row.def;
            row.Ref(s) = v;
            break;
        }
        case SettingType::Binary: {
            // The folder item list comes from outside: keep it only when it
            // walks cleanly and names a usable path.
            const uint8_t* bytes = key.QueryBinary(row.name, nullptr, 0);
            // The size ends at the list's own terminator, so any bytes stored after it are
            // dropped.
            const size_t size = ItemListSize(bytes, key.BufferSize());
            std::vector<uint8_t> list;
            if (size)
                list.assign(bytes, bytes + size);
            std::string path;
            if (!FolderFromItemList(list, path))
                list.clear();
            // Assigned even when the list was rejected, so loading replaces a folder already held
            // in s with none.
            s.folder = std::move(list);
            break;
        }
        case SettingType::String:
            // Only the dump folder is checked and expanded; the export folder is taken exactly as
            // stored. A missing value arrives as "" and so becomes the default dump folder.
            if (row.text == &CSettings::dumpFolder)
                s.dumpFolder = CheckedDumpFolder(key.QueryString(row.name, ""));
            else
                s.*row.text = key.QueryString(row.name, "");
            break;
        }
    }
    key.Close();
}

void SaveSettings(const CSettings& s)
{
    CRegistryKey key;
    const char* openKey = nullptr;
    for (const CSettingDef& row : SettingsTable()) {
        if (!openKey || std::strcmp(openKey, row.key) != 0) {
            key.Open(row.key, CRegistryKey::modeCreate);  // failing: every setter refuses, silently
            openKey = row.key;
        }
        switch (row.type) {
        case SettingType::Dword:
            key.SetDWORD(row.name, row.Get(s));
            break;
        case SettingType::Binary:
            // With no folder held nothing is written, which leaves an earlier stored value in
            // place instead of erasing it.
            if (!s.folder.empty()) {
                const size_t size = ItemListSize(s.folder.data(), s.folder.size());
                if (size)
                    key.SetBinary(row.name, s.folder.data(), size);
            }
            break;
        case SettingType::String:
            key.SetString(row.name, (s.*row.text).c_str());
            break;
        }
    }
    key.Close();
}

size_t ItemListSize(const uint8_t* list, size_t bufferSize)
{
    if (!list)
        return 0;
    size_t pos = 0;
    for (;;) {
        // pos never passes bufferSize, since each count is checked against the remaining bytes
        // before it is added, so this subtraction cannot wrap. For 05 00 61 62 63 00 00 the walk
        // goes from 0 to 5, meets the zero count and returns 7.
        if (bufferSize - pos < 2)
            return 0;
        const size_t count = Get16(list + pos);
        if (count == 0)
            return pos + 2;
        // A count includes its own two bytes, so 1 is impossible. Exactly 2 passes here as an
        // empty entry, which FolderFromItemList then rejects.
        if (count < 2 || count > bufferSize - pos)
            return 0;
        pos += count;
    }
}

std::vector<uint8_t> MakeFolderItemList(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return {};
    std::vector<uint8_t> list;
    // Normalising turns "/a/./b/../c/" into "/a/c/", whose parts are "/", "a", "c" and an empty
    // one for the trailing slash. The root and the empty part are skipped, leaving 03 00 61 03 00
    // 63 00 00.
    for (const auto& part : std::filesystem::path(path).lexically_normal()) {
        const std::string name = part.string();
        if (name.empty() || name == "/" || name == ".")
            continue;
        // The count must fit in 16 bits with its own two bytes, so a name may have at most 65533
        // bytes.
        if (name == ".." || name.size() > 0xFFFF - 2)
            return {};  // ".." above the root
        const size_t count = name.size() + 2;
        list.push_back(static_cast<uint8_t>(count & 0xFF));
        list.push_back(static_cast<uint8_t>(count >> 8));
        list.insert(list.end(), name.begin(), name.end());
    }
    list.push_back(0);
    list.push_back(0);
    return list;
}

bool FolderFromItemList(const std::vector<uint8_t>& list, std::string& path)
{
    path.clear();
    const size_t size = ItemListSize(list.data(), list.size());
    if (size == 0)
        return false;
    std::string out;
    size_t pos = 0;
    for (;;) {
        // No bounds check is needed in this loop: ItemListSize has already walked the same counts,
        // which also guarantees that count - 2 below does not wrap.
        const size_t count = Get16(list.data() + pos);
        if (count == 0)
            break;
        const std::string name(reinterpret_cast<const char*>(list.data() + pos + 2), count - 2);
        // An entry must be exactly one path component; a '/' inside it would add further levels,
        // and ".." would climb out of the folder built so far.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos)
            return false;
        out += '/';
        out += name;
        pos += count;
    }
    // Set only once the whole list has passed, so a failure leaves path empty and not half built.
    // A bare terminator gives "/", the reverse of what MakeFolderItemList writes for the root.
    path = out.empty() ? std::string("/") : out;
    return true;
}

}  // namespace quarn
