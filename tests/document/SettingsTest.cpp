/*
 * Checks how settings travel between a document, the store's file and the table that describes
 * them. A document loads its settings when it is built and writes them when it is destroyed, so
 * the tests put documents in inner blocks and look at the store, or build a second document, only
 * after the block has closed. Several tests place values in the file first, to see which are kept,
 * limited or replaced by defaults. The rest cover the key class that gives typed access to the
 * store, and the byte list in which a folder path is saved.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QVariant>
#include <filesystem>
#include <fstream>

#include "document/QuarnDoc.h"
#include "document/RegistryKey.h"
#include "document/Settings.h"
#include "tests/document/DocTestSupport.h"

namespace quarn {
namespace {

using test::StoreTest;

std::string Home()
{
    return QDir::homePath().toStdString();
}

// Making a std::string of one side compares the text and not two pointers. Any key other than the
// config one counts as the slide group.
std::string GroupOf(const CSettingDef& row)
{
    return row.key == std::string(kConfigKey) ? "Config" : "Slide";
}

TEST_F(StoreTest, FirstRunGivesEveryDefaultAndExitWritesEveryValue)
{
    {
        CQuarnDoc doc;
        for (const CSettingDef& row : SettingsTable()) {
            // The numeric default applies to Dword rows only; the two folder settings are checked
            // by hand below.
            if (row.type == SettingType::Dword) {
                EXPECT_EQ(row.Get(doc.m_set), row.def) << row.name;
            }
        }
        EXPECT_TRUE(doc.m_set.folder.empty());
        EXPECT_EQ(doc.m_set.dumpFolder, Home() + "/pstim");
        EXPECT_EQ(doc.m_nThumbWidth, 64);
        EXPECT_EQ(doc.m_nThumbHeight, 64);
        EXPECT_FALSE(std::filesystem::exists(StoreFile()));  // nothing written while running
    }
    // Opened only after the block above has ended, because the document writes its values in its
    // destructor.
    QSettings raw = Raw();
    for (const CSettingDef& row : SettingsTable()) {
        const QString key = QString::fromStdString(GroupOf(row) + "/" + row.name);
        // A folder never chosen is left out of the store, not written as an empty value.
        if (row.type == SettingType::Binary) {
            EXPECT_FALSE(raw.contains(key)) << "no folder was chosen";
        } else {
            ASSERT_TRUE(raw.contains(key)) << row.name;
            if (row.type == SettingType::Dword) {
                EXPECT_EQ(raw.value(key).toString().toStdString(), std::to_string(row.def)) << row.name;
            }
        }
    }
    // Numbers are kept as decimal text, so 0xFFFFFF is found as 16777215.
    EXPECT_EQ(raw.value("Config/Custom Color07").toString(), QString::number(0xFFFFFF));
    EXPECT_EQ(raw.value("Config/DumpFolder").toString().toStdString(), Home() + "/pstim");
}

TEST_F(StoreTest, RoundTripKeepsEveryValue)
{
    CSettings saved;
    uint32_t n = 0;
    for (const CSettingDef& row : SettingsTable()) {
        if (row.type != SettingType::Dword)
            continue;
        // Something other than the default and inside any limit.
        const uint32_t v = row.range == OutOfRange::Default ? row.max : 0x00A0B0C0 + ++n;
        // A value equal to the default would come back even if nothing had been saved.
        ASSERT_NE(v, row.def) << row.name;
        row.Ref(saved) = v;
    }
    saved.folder = MakeFolderItemList("/data/ゲーム/disc one");
    // A bare comma in this file format separates the items of a list, so the value survives only
    // if it is quoted on writing.
    saved.dumpFolder = "/srv/dump, with comma";
    {
        // Lives just long enough to take the values and write them out; the document below then
        // has only the store to get them from.
        CQuarnDoc doc;
        doc.m_set = saved;
    }
    CQuarnDoc doc;
    for (const CSettingDef& row : SettingsTable()) {
        if (row.type == SettingType::Dword) {
            EXPECT_EQ(row.Get(doc.m_set), row.Get(saved)) << row.name;
        }
    }
    EXPECT_EQ(doc.m_set.folder, saved.folder);
    EXPECT_EQ(doc.FolderPath(), "/data/ゲーム/disc one");
    EXPECT_EQ(doc.m_set.dumpFolder, saved.dumpFolder);
    EXPECT_EQ(doc.m_nThumbWidth, 96);  // Pic Size 2
}

// Values a hand-edited or foreign store may hold, as the text the store keeps.
TEST_F(StoreTest, StoredNumbersOutsideTheirTablesOrOfAnotherType)
{
    // The default of Mask is 1, so the stored "0" proves that a good value is used, while each
    // unusable one gives 1. 4294967295 still fits 32 bits and becomes 3 for Ratio; 4294967296 is
    // one too many and counts as missing. For the colour, 16777216 is one above 0xFFFFFF and gives
    // the default.
    struct Case {
        const char* key;
        QVariant stored;
        const char* setting;
        uint32_t expected;
    } cases[] = {
        {"Config/Pic Size", "2", "Pic Size", 2},
        {"Config/Pic Size", "3", "Pic Size", 0},  // indexes a table: default
        {"Slide/Ratio", "7", "Ratio", 3},
        {"Slide/Ratio", "4294967295", "Ratio", 3},
        {"Config/ReadMB", "0", "ReadMB", 0},  // kept; clamped where the reader allocates
        {"Config/ReadMB", "99", "ReadMB", 99},
        {"Slide/Time", "0", "Time", 0},
        {"Config/Mask", "0", "Mask", 0},
        {"Config/Mask", "abc", "Mask", 1},  // another type: missing
        {"Config/Mask", "-1", "Mask", 1},
        {"Config/Mask", "4294967296", "Mask", 1},
        {"Config/Mask", "1.5", "Mask", 1},
        {"Config/Mask", QByteArray("\x01\x00\x00\x00", 4), "Mask", 1},
        {"Config/Mask", QStringList{"1", "2"}, "Mask", 1},
        {"Config/Info Back Color", "16777216", "Info Back Color", kSystemWindowColour},
        {"Config/Custom Color15", "255", "Custom Color15", 255},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        // The path applies to stores opened from here on, so each row works in a folder of its
        // own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.File("")));
        {
            // The block makes this object write its file before LoadSettings opens it.
            QSettings raw(QString::fromStdString(dir.File("Wendle/Quarn.conf")), QSettings::IniFormat);
            raw.setValue(c.key, c.stored);
        }
        // Loaded without a document, so nothing is written back at the end of the row.
        CSettings s;
        LoadSettings(s);
        EXPECT_EQ(FindSetting(c.setting)->Get(s), c.expected) << c.key << " = " << c.stored.toString().toStdString();
    }
}

TEST_F(StoreTest, ReaderBufferIsClampedAtUse)
{
    CQuarnDoc doc;
    // Used values stay within 1 to 5 whatever is stored. The largest number must give 5: converted
    // to a signed type before the comparison it could turn negative and end up as 1.
    for (auto [stored, used] : {std::pair{0u, 1}, {1u, 1}, {5u, 5}, {6u, 5}, {0xFFFFFFFFu, 5}}) {
        doc.m_set.readMB = stored;
        EXPECT_EQ(doc.ScanOptions().readMB, used) << stored;
    }
    EXPECT_EQ(doc.ScanOptions().dumpFolder, doc.m_set.dumpFolder);
}

TEST_F(StoreTest, FolderAndDumpFolderFromOutsideAreChecked)
{
    // A folder is stored as entries of a two-byte length, low byte first, and a name; the length
    // counts its own two bytes, so "abc" has 5. Two zero bytes end the list and what follows them
    // is ignored. The literals are split after the zero because "abc" would otherwise be read as
    // more hex digits, and their sizes are given because they contain zeros.
    struct Case {
        const char* key;
        QVariant stored;
        std::string folder;  // FolderPath() after loading
        std::string dump;
    } cases[] = {
        {"Config/Folder", QByteArray("\x05\x00" "abc\x00\x00", 7), "/abc", Home() + "/pstim"},
        {"Config/Folder", QByteArray("\x05\x00" "abc\x00\x00" "junk", 11), "/abc", Home() + "/pstim"},
        {"Config/Folder", QByteArray("\x14\x00" "abc", 5), "", Home() + "/pstim"},    // runs past the end
        {"Config/Folder", QByteArray("\x05\x00" "abc", 5), "", Home() + "/pstim"},    // no terminator
        {"Config/Folder", QByteArray("\x04\x00" "..\x00\x00", 6), "", Home() + "/pstim"},
        {"Config/Folder", QByteArray("\x05\x00" "a/b\x00\x00", 7), "", Home() + "/pstim"},
        {"Config/Folder", "not bytes", "", Home() + "/pstim"},
        {"Config/DumpFolder", "/var/tim", "", "/var/tim"},
        {"Config/DumpFolder", "~/dumps", "", Home() + "/dumps"},
        {"Config/DumpFolder", "relative/dir", "", Home() + "/pstim"},
        {"Config/DumpFolder", "", "", Home() + "/pstim"},
        {"Config/DumpFolder", QByteArray("/var/tim"), "", Home() + "/pstim"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.File("")));
        {
            QSettings raw(QString::fromStdString(dir.File("Wendle/Quarn.conf")), QSettings::IniFormat);
            raw.setValue(c.key, c.stored);
        }
        CQuarnDoc doc;
        EXPECT_EQ(doc.FolderPath(), c.folder) << c.key;
        // A list that fails the check is dropped from the settings altogether, so it is not
        // written back on exit.
        EXPECT_EQ(doc.m_set.folder.empty(), c.folder.empty()) << c.key;
        EXPECT_EQ(doc.m_set.dumpFolder, c.dump) << c.key;
    }
}

TEST_F(StoreTest, DamagedStoreIsSilentAndGivesDefaults)
{
    // The length is passed because the text has a zero byte near its start, where a plain literal
    // would be cut off.
    const std::string contents[] = {
        std::string("\xff\xfe\x00\x01[Con\x00fig\n=\n[[[]]\nReadMB\n\x01\x02", 30),
        "[Config\nReadMB=",
        "[Config]\nReadMB=@Variant(\\0\\0\\0\\x7f)\nPic%20Size=@ByteArray(\\x2)\nFolder=@ByteArray(\\x14\\0abc)\n"
        "[Slide]\nRatio=@Rect(1 2 3 4)\n",
    };
    for (const std::string& text : contents) {
        test::TempDir dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.File("")));
        // The stream creates the file but not the folder it belongs in.
        std::filesystem::create_directories(dir.File("Wendle"));
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the document looks for it.
        std::ofstream(dir.File("Wendle/Quarn.conf"), std::ios::binary) << text;
        {
            CQuarnDoc doc;
            const CSettings defaults;
            for (const CSettingDef& row : SettingsTable()) {
                if (row.type == SettingType::Dword) {
                    EXPECT_EQ(row.Get(doc.m_set), row.def) << row.name;
                }
            }
            EXPECT_TRUE(doc.m_set.folder.empty());
            // Differs from the default, so finding it again proves that the damaged file was
            // replaced by a usable one.
            doc.m_set.picSize = 1;
        }
        CQuarnDoc doc;  // the exit wrote a store that reads back
        EXPECT_EQ(doc.m_set.picSize, 1u);
    }
}

TEST_F(StoreTest, UnwritableStoreIsSilentAndGivesDefaults)
{
    // A folder under the file's name makes writing fail even for a user whom file permissions do
    // not stop.
    std::filesystem::create_directories(StoreFile());  // a folder where the file would be
    {
        CRegistryKey key;
        EXPECT_FALSE(key.Open(kConfigKey, CRegistryKey::modeCreate));
        EXPECT_FALSE(key.SetDWORD("ReadMB", 3));
    }
    {
        CQuarnDoc doc;
        EXPECT_EQ(doc.m_set.readMB, 1u);
        // Lost when the document goes, without an error; the next one is back at the default of 1.
        doc.m_set.readMB = 3;
    }
    CQuarnDoc doc;
    EXPECT_EQ(doc.m_set.readMB, 1u);
}

TEST_F(StoreTest, RegistryKeyOpensQueriesAndOwnsItsBuffer)
{
    CRegistryKey key;
    EXPECT_FALSE(key.Open(kConfigKey, CRegistryKey::modeOpen)) << "no key yet";
    // A path outside the program's own branch is refused even when creating is allowed.
    EXPECT_FALSE(key.Open("Software\\Elsewhere\\Config", CRegistryKey::modeCreate));
    EXPECT_FALSE(key.SetString("x", "y")) << "setters refuse without an open key";
    EXPECT_EQ(key.QueryDWORD("ReadMB", 7), 7u);
    EXPECT_STREQ(key.QueryString("Name", "fallback"), "fallback");
    // The default was copied into the key's own buffer: 8 characters and the closing zero.
    EXPECT_EQ(key.BufferSize(), 9u);  // with its zero

    ASSERT_TRUE(key.Open("Software\\Wendle\\Quarn\\Test\\Inner", CRegistryKey::modeCreate));
    // Pointers returned by earlier queries are therefore no longer valid after Open.
    EXPECT_EQ(key.BufferSize(), 0u) << "Open frees the buffer";
    // Zeros at the start and in the middle show that the length is kept and not found by searching
    // for an end.
    const uint8_t bytes[] = {0, 1, 2, 0, 255};
    EXPECT_TRUE(key.SetDWORD("Number", 0xFFFFFFFF));
    EXPECT_TRUE(key.SetString("Text", "ファイル"));
    EXPECT_TRUE(key.SetBinary("Bytes", bytes, sizeof bytes));
    EXPECT_TRUE(key.SetBinary("Empty", nullptr, 0));
    key.Close();

    // The leading part of the path is matched without regard to case.
    ASSERT_TRUE(key.Open("software\\wendle\\quarn\\Test\\Inner", CRegistryKey::modeOpen));
    EXPECT_EQ(key.QueryDWORD("Number", 1), 0xFFFFFFFFu);
    EXPECT_STREQ(key.QueryString("Text", ""), "ファイル");
    // Points into the key's buffer, so it must be used before the next query replaces the
    // contents.
    const uint8_t* got = key.QueryBinary("Bytes", nullptr, 0);
    ASSERT_EQ(key.BufferSize(), sizeof bytes);
    EXPECT_EQ(std::vector<uint8_t>(got, got + sizeof bytes), std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    // A value stored with no bytes differs from a missing one: the result is null with size 0, and
    // the two default bytes are not used.
    EXPECT_EQ(key.QueryBinary("Empty", bytes, 2), nullptr);  // stored empty: no default
    EXPECT_EQ(key.BufferSize(), 0u);

    // Another type than asked for is missing.
    EXPECT_EQ(key.QueryDWORD("Text", 5), 5u);
    EXPECT_EQ(key.QueryDWORD("Bytes", 5), 5u);
    EXPECT_STREQ(key.QueryString("Bytes", "d"), "d");
    key.QueryBinary("Text", bytes, 2);
    EXPECT_EQ(key.BufferSize(), 2u);

    // The default may be the buffer itself.
    const char* first = key.QueryString("Missing", "again");
    // Here the default lies in the very buffer the query is about to refill, so it has to be
    // copied before the old contents are released.
    EXPECT_STREQ(key.QueryString("Missing", first), "again");
    key.SetBuffer(bytes, 3);
    EXPECT_EQ(key.BufferSize(), 3u);
    key.SetBuffer(bytes, 0);
    EXPECT_EQ(key.Buffer(), nullptr);
    key.Close();
    EXPECT_FALSE(key.IsOpen());
}

TEST(ItemList, SizeWalksOnlyWellFormedLists)
{
    // The size includes the terminator: 20 + 14 + 2 = 36. Bytes after it, as in the longer copy
    // below, are not counted.
    std::vector<uint8_t> two(36, 'x');  // entries of 20 and 14 bytes, then the terminator
    two[0] = 20, two[1] = 0;
    two[20] = 14, two[21] = 0;
    two[34] = 0, two[35] = 0;
    EXPECT_EQ(CQuarnDoc::GetIdListSize(two.data(), two.size()), 36u);
    std::vector<uint8_t> longer = two;
    longer.resize(40, 0xEE);
    EXPECT_EQ(CQuarnDoc::GetIdListSize(longer.data(), longer.size()), 36u);

    // Zero means the walk failed, so a valid list can never be smaller than the 2 bytes of its
    // terminator. In the last row two entries of length 2 and the terminator make 6.
    struct Case {
        std::vector<uint8_t> bytes;
        size_t expected;
    } cases[] = {
        {{0, 0}, 2},
        {{}, 0},
        {{0}, 0},
        {{4, 0, 'a', 'b'}, 0},          // no terminator
        {{4, 0, 'a', 'b', 0}, 0},       // half a terminator
        {{1, 0, 0, 0}, 0},              // an entry shorter than its own count
        {{0xFF, 0xFF, 'a', 0, 0}, 0},   // runs past the buffer
        {{2, 0, 2, 0, 0, 0}, 6},        // empty entries walk; the path check refuses them
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQuarnDoc::GetIdListSize(c.bytes.data(), c.bytes.size()), c.expected) << c.bytes.size();
    // A null pointer gives 0 whatever length comes with it.
    EXPECT_EQ(CQuarnDoc::GetIdListSize(nullptr, 10), 0u);
}

TEST(ItemList, FolderPathsRoundTrip)
{
    // Each length is the name plus 2: 4 for "ab", 3 for "c". The root has no names and is just the
    // terminator, which keeps it apart from the empty vector returned for a path that is refused.
    EXPECT_EQ(MakeFolderItemList("/ab/c"), (std::vector<uint8_t>{4, 0, 'a', 'b', 3, 0, 'c', 0, 0}));
    EXPECT_EQ(MakeFolderItemList("/"), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(MakeFolderItemList("/ab//./c/"), MakeFolderItemList("/ab/c"));
    EXPECT_TRUE(MakeFolderItemList("ab/c").empty());
    EXPECT_TRUE(MakeFolderItemList("").empty());

    // Lengths count bytes, not characters, so names in UTF-8 and names with a blank must come back
    // unchanged.
    for (const char* path : {"/", "/ab/c", "/データ/ディスク 1"}) {
        std::string back;
        EXPECT_TRUE(FolderFromItemList(MakeFolderItemList(path), back)) << path;
        EXPECT_EQ(back, path);
    }
    // Filled beforehand to show that a failure empties the output and does not leave the old path
    // in it.
    std::string back = "stale";
    EXPECT_FALSE(FolderFromItemList({2, 0, 0, 0}, back));  // an empty component
    EXPECT_EQ(back, "");
    EXPECT_FALSE(FolderFromItemList({3, 0, '.', 0, 0}, back));
    // The length of 5 is right, but the name contains a zero byte, which no path can hold.
    EXPECT_FALSE(FolderFromItemList({5, 0, 'a', 0, 'b', 0, 0}, back));
    EXPECT_FALSE(FolderFromItemList({}, back));
}

}  // namespace
}  // namespace quarn
