/*
 * Checks the TIM and BMP writers, the default names for saved images and the causes CFile gives
 * when it cannot open something. Most tests read a built TIM into a record with ReadAt, write it
 * out, and compare the file byte by byte or read it back. The write mode decides what may already
 * stand at the target: CreateNew needs a free name, while Replace also accepts a regular file.
 * CWriteStatus carries the outcome: the cause of a failure, whether the name was taken and whether
 * a file was made.
 */
#include <gtest/gtest.h>

#include "common/FileSizeLimit.h"
#include "common/TimBuilder.h"
#include "image/ByteOrder.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace quarn;
using namespace quarn::test;

namespace {

// False means either that the file would not open or that no image starts at the offset; callers
// do not need to tell these apart.
bool ReadAt(const std::string& path, CTimImage& image, uint64_t offset = 0)
{
    CFile file;
    if (!file.Open(path, CFile::Mode::Read))
        return false;
    file.Seek(offset);
    return image.ReadFrom(file);
}

// The block lengths include their 12-byte headers. widthUnits is the width expected in the written
// file, which can be smaller than the one in the shape.
struct TimCase {
    const char* name;
    TimShape shape;
    size_t fileSize;
    uint32_t flags;
    uint32_t clutLength;   // 0: none
    uint32_t pixelLength;
    uint16_t widthUnits;
};

TEST(WriteTimFile, LayoutOfEachDepth)
{
    // The 4-bit case adds up as 8 for the header, 12 + 32 = 44 for the CLUT block and 12 + 4 * 2 *
    // 16 = 140 for the pixel block, 192 in all. The 8-bit one has 12 + 512 = 524 and 12 + 320 *
    // 240 = 76812.
    const TimCase cases[] = {
        {"4-bit 16x16", {4, 16, 1, 3, 4, 4, 16}, 192, 8, 44, 140, 4},
        {"8-bit 320x240", {8, 256, 1, 3, 4, 160, 240}, 8 + 524 + 76812, 9, 524, 76812, 160},
        {"16-bit 64x32", {16, 0, 0, 3, 4, 64, 32}, 8 + 4108, 2, 0, 4108, 64},
        {"24-bit 100x10", {24, 0, 0, 3, 4, 150, 10}, 8 + 3012, 3, 0, 3012, 150},
        {"24-bit 3 wide", {24, 0, 0, 0, 0, 5, 2}, 8 + 12 + 18, 3, 0, 30, 4},
    };
    TempDir dir;
    for (const auto& c : cases) {
        CTimImage image;
        const std::string src = dir.Write("src.bin", [&] {
            std::vector<uint8_t> v(13, 0x55);  // the source image sits at an odd offset
            auto tim = BuildTim(c.shape);
            v.insert(v.end(), tim.begin(), tim.end());
            return v;
        }());
        ASSERT_TRUE(ReadAt(src, image, 13)) << c.name;
        const std::string out = dir.File("out.tim");
        ASSERT_TRUE(WriteTimFile(out, image, WriteMode::Replace)) << c.name;
        const auto bytes = ReadAll(out);
        ASSERT_EQ(bytes.size(), c.fileSize) << c.name;
        EXPECT_EQ(Get32(bytes.data()), 0x10u);
        EXPECT_EQ(Get32(bytes.data() + 4), c.flags) << c.name;
        size_t pixelBlock = 8;
        if (c.clutLength) {
            EXPECT_EQ(Get32(bytes.data() + 8), c.clutLength) << c.name;
            // One 32-bit read covers both 16-bit fields.
            EXPECT_EQ(Get32(bytes.data() + 12), 0u);  // CLUT x, y written as 0
            pixelBlock = 8 + c.clutLength;
        }
        EXPECT_EQ(Get32(bytes.data() + pixelBlock), c.pixelLength) << c.name;
        // Most shapes sit at 3, 4, so this shows that the writer stores 0 and does not carry the
        // old position over.
        EXPECT_EQ(Get32(bytes.data() + pixelBlock + 4), 0u) << c.name;  // image x, y
        EXPECT_EQ(Get16(bytes.data() + pixelBlock + 8), c.widthUnits) << c.name;
        EXPECT_EQ(Get16(bytes.data() + pixelBlock + 10), c.shape.h) << c.name;

        // It reads back with the same values (the odd 24-bit width reads back one pixel narrower).
        CTimImage back;
        ASSERT_TRUE(ReadAt(out, back)) << c.name;
        EXPECT_EQ(back.m_layout.depth, image.m_layout.depth);
        EXPECT_EQ(back.m_layout.clutRows, image.m_layout.clutRows);
        EXPECT_EQ(back.m_layout.clutColors, image.m_layout.clutColors);
        EXPECT_EQ(back.m_layout.height, image.m_layout.height);
        EXPECT_EQ(back.m_layout.x, 0);
        EXPECT_EQ(back.m_layout.y, 0);
        // Three 24-bit pixels are 9 bytes, but a width in 16-bit units can only say 4, or 8 bytes.
        // The reader then finds 2 whole pixels per row, so width and pixel bytes are compared only
        // where a row has an even byte count.
        if (c.shape.depth != 24 || image.m_layout.width % 2 == 0) {
            EXPECT_EQ(back.m_layout.width, image.m_layout.width) << c.name;
            ASSERT_EQ(back.m_nPixelSize, image.m_nPixelSize);
            EXPECT_EQ(0, memcmp(back.m_pPixel.get(), image.m_pPixel.get(), image.m_nPixelSize));
        } else {
            EXPECT_EQ(back.m_layout.width, 2) << c.name;
        }
        if (image.m_nClutSize) {
            EXPECT_EQ(0, memcmp(back.m_pClut.get(), image.m_pClut.get(), image.m_nClutSize));
        }
    }
}

TEST(WriteTimFile, MissingFolderFails)
{
    TempDir dir;
    CTimImage image;
    ASSERT_TRUE(ReadAt(dir.Write("a.tim", BuildTim({16, 0, 0, 0, 0, 2, 2})), image));
    for (WriteMode mode : {WriteMode::CreateNew, WriteMode::Replace}) {
        CWriteStatus status;
        // Set beforehand, so the check below proves that the writer resets it even when it fails
        // at once.
        status.created = true;
        EXPECT_FALSE(WriteTimFile(dir.File("no/such/folder/x.tim"), image, mode, &status));
        EXPECT_FALSE(status.created);
        EXPECT_EQ(status.cause, CFileException::fileNotFound);
    }
    // The writer must not create folders on the way to its target.
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
}

TEST(WriteBitmapFile, HeaderAndExactBitmap)
{
    // 14 bytes of file header, 40 of bitmap header and 64 of table put the 4-bit pixels at 118; 16
    // rows of 16 bytes bring the file to 374. The 8-bit table of 1024 bytes moves the pixels to
    // 1078, and 16-bit input has no table, so they start at 54.
    struct { TimShape shape; size_t size; uint32_t pixelOffset; } cases[] = {
        {{4, 16, 1, 0, 0, 8, 16}, 374, 118},      // 32 x 16, 4-bit: rows of 16 bytes
        {{8, 256, 1, 0, 0, 2, 2}, 14 + 40 + 1024 + 8, 1078},
        {{16, 0, 0, 0, 0, 3, 2}, 14 + 40 + 12 * 2, 54},
    };
    TempDir dir;
    for (const auto& c : cases) {
        CTimImage image;
        ASSERT_TRUE(ReadAt(dir.Write("in.tim", BuildTim(c.shape)), image));
        const std::string out = dir.File("out.bmp");
        ASSERT_TRUE(WriteBitmapFile(out, image.m_pBitmap.get(), image.m_nBitmapSize, WriteMode::Replace));
        const auto bytes = ReadAll(out);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(Get32(bytes.data() + 2), c.size);
        EXPECT_EQ(Get32(bytes.data() + 6), 0u);
        EXPECT_EQ(Get32(bytes.data() + 10), c.pixelOffset);
        // Behind the 14-byte file header comes the bitmap exactly as it is in memory.
        EXPECT_EQ(0, memcmp(bytes.data() + 14, image.m_pBitmap.get(), image.m_nBitmapSize));
    }
}

std::string Text(const std::string& path)
{
    const auto bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// What each way of writing does with every kind of thing that can already be
// at the target's name: only a replacement chosen by the user changes a file,
// and then by rename, so no link is followed and a second name of the old
// file keeps the old content.
TEST(WriteModes, NothingThereIsWrittenOverNorThroughALink)
{
    namespace fs = std::filesystem;
    TempDir dir;
    CTimImage image;
    ASSERT_TRUE(ReadAt(dir.Write("src.tim", BuildTim({16, 0, 0, 0, 0, 2, 2})), image));
    // The bytes a successful write must produce, built once from the same record.
    const std::vector<uint8_t> tim = BuildTimFile(image);
    const std::string users = "the user's own data";

    // What stands at the target's name before the write.
    enum What { Missing, UsersFile, LinkToFile, DanglingLink, Folder };
    const struct {
        const char* name;
        What what;
        WriteMode mode;
        bool written;
        bool exists;  // CreateNew: reported as a taken name
    } cases[] = {
        {"new file", Missing, WriteMode::CreateNew, true, false},
        {"new over file", UsersFile, WriteMode::CreateNew, false, true},
        {"new over link", LinkToFile, WriteMode::CreateNew, false, true},
        {"new over dangling link", DanglingLink, WriteMode::CreateNew, false, true},
        {"new over folder", Folder, WriteMode::CreateNew, false, true},
        {"replace missing", Missing, WriteMode::Replace, true, false},
        {"replace file", UsersFile, WriteMode::Replace, true, false},
        {"replace link", LinkToFile, WriteMode::Replace, false, false},
        {"replace dangling link", DanglingLink, WriteMode::Replace, false, false},
        {"replace folder", Folder, WriteMode::Replace, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // File names come from the case name, so cases that share the folder cannot meet each
        // other's files.
        const std::string target = dir.File(std::string(c.name) + ".tim");
        const std::string victim = dir.File(std::string(c.name) + ".victim");
        const std::string second = dir.File(std::string(c.name) + ".second");
        switch (c.what) {
        case Missing: break;
        case UsersFile:
            dir.Write(fs::path(target).filename().string(), {users.begin(), users.end()});
            // The second name points to the same file. Writing over it in place would change both
            // names, while a rename only gives the target's name to a new file.
            fs::create_hard_link(target, second);
            break;
        case LinkToFile:
            dir.Write(fs::path(victim).filename().string(), {users.begin(), users.end()});
            fs::create_symlink(victim, target);
            break;
        // The victim is never created here, so a writer that followed the link would make it
        // appear.
        case DanglingLink: fs::create_symlink(victim, target); break;
        case Folder: fs::create_directory(target); break;
        }
        CWriteStatus status;
        EXPECT_EQ(WriteTimFile(target, image, c.mode, &status), c.written);
        EXPECT_EQ(status.exists, c.exists);
        if (c.written) {
            EXPECT_EQ(status.cause, 0);
            // symlink_status does not follow links, so the target itself has to be a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            EXPECT_EQ(ReadAll(target), tim);
        } else {
            EXPECT_NE(status.cause, 0);
        }
        if (c.what == UsersFile) {
            EXPECT_EQ(Text(second), users);  // the old file itself was never opened for writing
        } else if (c.what == LinkToFile) {
            EXPECT_EQ(Text(victim), users);
            // A refused replacement leaves the link itself in place as well.
            EXPECT_TRUE(fs::is_symlink(target));
        } else if (c.what == DanglingLink) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
        }
    }
    // Nothing left behind by the replacements.
    for (const auto& e : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A write that fails once the file is made (here at a file size limit, as a
// full disk would) is a failure; a replacement then leaves the old file whole,
// and a new file leaves nothing at all, neither under its name nor beside it.
TEST(WriteModes, FailedWritesAreReportedAndLoseNothing)
{
    namespace fs = std::filesystem;
    TempDir dir;
    CTimImage image;
    // 32 x 32 pixels of 16 bits make a TIM of 8 + 12 + 2048 = 2068 bytes and a bitmap of 40 + 32 *
    // 96 = 3112, both well above the limit of 1000.
    ASSERT_TRUE(ReadAt(dir.Write("src.tim", BuildTim({16, 0, 0, 0, 0, 32, 32})), image));
    const std::string old = dir.Write("old.tim", {1, 2, 3});
    const std::string fresh = dir.File("fresh.bmp");
    CWriteStatus replaced, created;
    {
        // The limit lives only inside this block, so it no longer applies when the results are
        // checked.
        CFileSizeLimit limit(1000);
        EXPECT_FALSE(WriteTimFile(old, image, WriteMode::Replace, &replaced));
        EXPECT_FALSE(WriteBitmapFile(fresh, image.m_pBitmap.get(), image.m_nBitmapSize, WriteMode::CreateNew, &created));
    }
    EXPECT_EQ(ReadAll(old), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_NE(replaced.cause, 0);
    EXPECT_FALSE(replaced.created);
    EXPECT_NE(created.cause, 0);
    // A file had been made before the write failed; the flag still says so, although the file is
    // gone again, as the next check shows.
    EXPECT_TRUE(created.created);
    EXPECT_FALSE(fs::exists(fs::symlink_status(fresh)));
    // Only src.tim and old.tim remain, so no temporary file was left either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

TEST(DefaultImageName, CutAtTheLastDotWithNumberAndPalette)
{
    // The number is always appended, the palette only when there is more than one row, and then
    // counted from 1: palette 1 of 4 rows becomes _2. A dot at the very start does not begin an
    // extension, so .hidden stays whole. Each control character becomes one underscore, also the
    // two-byte one C2 9B, whereas C2 A0 is not a control character and is kept.
    struct Case {
        const char* display;
        int number, rows, palette;
        std::string name;
    } cases[] = {
        {"GAME.DAT", 3, 4, 1, "GAME_3_2"},
        {"GAME.DAT", 3, 1, 0, "GAME_3"},
        {"a.b.c", 1, 0, 0, "a.b_1"},
        {"noext", 12, 2, 0, "noext_12_1"},
        {".hidden", 1, 0, 0, ".hidden_1"},
        {"..x", 1, 0, 0, "._1"},
        // Control characters of a scanned file's name never reach the name made.
        {"a\nb\x1b[0m\x07.bin", 1, 0, 0, "a_b_[0m__1"},
        {"x\x7f\xC2\x9B" "1m\tz.dat", 2, 0, 0, "x__1m_z_2"},
        {"\xC2\xA0\xE3\x81\x82.tim", 3, 0, 0, "\xC2\xA0\xE3\x81\x82_3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultImageName(c.display, c.number, c.rows, c.palette, 255), c.name) << c.display;
    // Long names are shortened on a character boundary, the suffixes kept whole.
    std::string kana;
    // 100 characters of three bytes each, 300 bytes in all.
    for (int i = 0; i < 100; ++i)
        kana += "\xE3\x81\x82";
    // The suffix _1_2 takes 4 of the 200 bytes. The 196 left hold 65 whole characters, 195 bytes,
    // so the name comes to 199.
    const std::string name = DefaultImageName(kana + ".bin", 1, 2, 1, 200);
    EXPECT_LE(name.size(), 200u);
    EXPECT_EQ(name.substr(name.size() - 4), "_1_2");
    // A remainder here would mean that a three-byte character had been cut.
    EXPECT_EQ((name.size() - 4) % 3, 0u);
    EXPECT_EQ(Utf8Prefix("ab", 5), 2u);
    // The second character would end at byte 4, past the limit of 3, so only the first byte is
    // kept.
    EXPECT_EQ(Utf8Prefix("a\xE3\x81\x82", 3), 1u);
}

TEST(CFile, OpenFailuresCarryCauses)
{
    TempDir dir;
    int32_t cause = 0;
    // One object goes through all the failed opens and must still be able to open the plain file
    // at the end.
    CFile f;
    EXPECT_FALSE(f.Open(dir.File("missing"), CFile::Mode::Read, &cause));
    EXPECT_EQ(cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.Open(dir.Path().string(), CFile::Mode::Read, &cause));
    EXPECT_EQ(cause, CFileException::accessDenied);  // a folder named as a file
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A plain blocking open of a fifo for reading would wait until some writer came.
    EXPECT_FALSE(f.Open(fifo, CFile::Mode::Read, &cause));  // never blocks
    EXPECT_EQ(cause, CFileException::accessDenied);
    CFile w;
    EXPECT_FALSE(w.Open(fifo, CFile::Mode::CreateWrite, &cause));  // no reader: refused, not a hang
    // A device is refused with the same cause as a folder or a fifo: only regular files can be
    // read.
    EXPECT_FALSE(f.Open("/dev/null", CFile::Mode::Read, &cause));
    EXPECT_EQ(cause, CFileException::accessDenied);
    // The folder x does not exist, which counts as not found; below, the parent exists but is a
    // regular file, and the cause is badPath.
    EXPECT_FALSE(f.Open(dir.File("x") + "/y", CFile::Mode::Read, &cause));
    EXPECT_EQ(cause, CFileException::fileNotFound);
    const std::string plain = dir.Write("plain", {1, 2, 3});
    EXPECT_FALSE(f.Open(plain + "/y", CFile::Mode::Read, &cause));
    EXPECT_EQ(cause, CFileException::badPath);
    ASSERT_TRUE(f.Open(plain, CFile::Mode::Read, &cause));
    EXPECT_EQ(f.GetLength(), 3u);
    uint8_t buf[8];
    // The file has three bytes, so asking for exactly four is a failure and not a short read.
    EXPECT_FALSE(f.ReadExact(buf, 4));
    // The mapping from errno is checked directly, as these conditions are hard to bring about in a
    // test.
    EXPECT_EQ(CFileException::CauseFromErrno(ENOSPC), CFileException::diskFull);
    EXPECT_EQ(CFileException::CauseFromErrno(EIO), CFileException::hardIO);
    EXPECT_EQ(CFileException::CauseFromErrno(EMFILE), CFileException::tooManyOpenFiles);
}

}  // namespace
