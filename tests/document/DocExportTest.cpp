#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "document/QuarnDoc.h"
#include "image/Writers.h"
#include "res/Strings.h"
#include "platform/File.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/document/DocTestSupport.h"

namespace quarn {
namespace {

using test::ReadAll;
using test::StoreTest;

class ExportTest : public StoreTest {
protected:
    // A 4-bit image of 32 by 16 pixels as the current image: a 40-byte
    // header, 16 colours and 16 rows of 16 bytes.
    void Show4Bit()
    {
        CTimImage& img = doc.m_currentImage;
        img.m_layout.depth = 4;
        img.m_layout.width = 32;
        img.m_layout.height = 16;
        img.m_layout.clutColors = 16;
        img.m_layout.clutRows = 1;
        img.m_nBitmapSize = 40 + 64 + 16 * 16;
        img.m_pBitmap = std::make_unique<uint8_t[]>(img.m_nBitmapSize);
        uint8_t* b = img.m_pBitmap.get();
        for (uint32_t i = 0; i < img.m_nBitmapSize; ++i)
            b[i] = static_cast<uint8_t>(i * 7);
        const uint8_t header[16] = {40, 0, 0, 0, 32, 0, 0, 0, 16, 0, 0, 0, 1, 0, 4, 0};
        std::memcpy(b, header, sizeof header);
        img.m_nPixelSize = 16 * 16;
        img.m_pPixel = std::make_unique<uint8_t[]>(img.m_nPixelSize);
        img.m_nClutSize = 32;
        img.m_pClut = std::make_unique<uint8_t[]>(img.m_nClutSize);
    }

    CQuarnDoc doc;
    test::TempDir dir;
};

TEST_F(ExportTest, BitmapAndTimAreWrittenAsTheWritersBuildThem)
{
    Show4Bit();
    const std::string bmp = dir.File("out.bmp");
    ASSERT_TRUE(doc.WriteBitmap(bmp));
    const std::vector<uint8_t> file = ReadAll(bmp);
    ASSERT_EQ(file.size(), 374u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[10], 118);  // pixel offset
    EXPECT_EQ(0, std::memcmp(file.data() + 14, doc.m_currentImage.m_pBitmap.get(), 360));

    const std::string tim = dir.File("out.tim");
    ASSERT_TRUE(doc.WriteTim(tim));
    EXPECT_EQ(ReadAll(tim), BuildTimFile(doc.m_currentImage));
}

TEST_F(ExportTest, FailuresLeaveTheirTextInLastError)
{
    Show4Bit();
    const std::string nowhere = dir.File("no/such/folder/x.bmp");
    EXPECT_FALSE(doc.WriteBitmap(nowhere));
    EXPECT_EQ(doc.m_strLastError, "ファイルの作成に失敗しました\n" + nowhere);
    EXPECT_FALSE(doc.WriteTim(nowhere));
    EXPECT_EQ(doc.m_strLastError, "ファイルの作成に失敗しました\n" + nowhere);

    // A write that fails once the file is made (as on a full disk): its cause
    // and the path, and nothing under that name or beside it.
    {
        const std::string full = dir.File("full.bmp");
        test::CFileSizeLimit limit(100);
        EXPECT_FALSE(doc.WriteBitmap(full));
        EXPECT_EQ(doc.m_strLastError, GetReadErrorText(CFileException::generic) + "\n" + full);
        EXPECT_FALSE(doc.WriteTim(dir.File("full.tim")));
        EXPECT_FALSE(doc.WritePng(dir.File("full.png")));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // A name that is taken is not written over unless the user chose to replace it.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(doc.WriteBitmap("/dev/full"));
        EXPECT_EQ(doc.m_strLastError, "ファイルの作成に失敗しました\n/dev/full");
        EXPECT_FALSE(doc.WriteBitmap("/dev/full", WriteMode::Replace));  // no regular file: refused
    }

    // Nothing to write: no file is made.
    doc.m_currentImage.Clear();
    const std::string empty = dir.File("empty.bmp");
    EXPECT_FALSE(doc.WriteBitmap(empty));
    EXPECT_FALSE(doc.WriteTim(empty));
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_EQ(doc.m_strLastError, "ファイルの作成に失敗しました\n" + empty);
}

TEST_F(ExportTest, DefaultSaveNameDropsTheExtensionAndAddsNumbers)
{
    CReadResult result;
    struct Case {
        std::string display;
        int number;
        int rows;
        int palette;
        std::string expected;
    } cases[] = {
        {"GAME.DAT", 3, 4, 1, "GAME_3_2"},
        {"GAME.DAT", 3, 1, 0, "GAME_3"},
        {"GAME.DAT", 1, 0, 0, "GAME_1"},
        {"archive.tar.gz", 2, 0, 0, "archive.tar_2"},
        {"NOEXT", 5, 0, 0, "NOEXT_5"},
        {".hidden", 1, 0, 0, ".hidden_1"},
        {"ゲーム.BIN", 12, 2, 1, "ゲーム_12_2"},
    };
    for (const Case& c : cases) {
        result.m_strDisplayName = c.display;
        doc.m_currentImage.m_source.result = &result;
        doc.m_currentImage.m_source.number = c.number;
        doc.m_currentImage.m_layout.clutRows = static_cast<uint16_t>(c.rows);
        doc.m_nPalette = c.palette;
        EXPECT_EQ(doc.DefaultSaveName(), c.expected) << c.display;
    }

    // Too long for a file name: cut, never inside a character.
    std::string longName;
    for (int i = 0; i < 100; ++i)
        longName += "画";  // 3 bytes each
    result.m_strDisplayName = longName + ".DAT";
    doc.m_currentImage.m_source.number = 1;
    doc.m_currentImage.m_layout.clutRows = 0;
    const std::string name = doc.DefaultSaveName();
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 2), "_1");
    EXPECT_EQ((name.size() - 2) % 3, 0u);
    doc.m_currentImage.m_source.result = nullptr;
}

}  // namespace
}  // namespace quarn
