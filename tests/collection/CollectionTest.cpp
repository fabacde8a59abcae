/*
 * Checks that a list of read results, with their images and thumbnails, survives being saved to a
 * collection file and loaded back, and that bad files and failed saves do no harm. GridRecord,
 * AddResult and FillSample build the lists, and most byte-level checks rely on the exact entries
 * FillSample adds. The DamagedCollection fixture saves that sample once per test, keeps its bytes
 * in good, and lets each test patch or cut a copy before loading it. The last tests run the save
 * under a file size limit in a child process. Offsets into the file are written out by hand, so a
 * change to the format or to the first sample path must be followed here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/ByteOrder.h"
#include "image/ReadResult.h"
#include "platform/File.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

using test::BuildTim;
using test::ReadAll;
using test::TempDir;
using test::TimShape;

// A grid record made as the scan makes it: read, thumbnail, copy.
std::unique_ptr<CTimImage> GridRecord(const TempDir& dir, const TimShape& shape, int64_t offset, int32_t number)
{
    CFile file;
    // Each call writes the same src.tim in dir, so the file of the last call stays behind. A test
    // that counts the files in dir has to remove it first.
    EXPECT_TRUE(file.Open(dir.Write("src.tim", BuildTim(shape)), CFile::Mode::Read));
    CTimImage work;
    EXPECT_TRUE(work.ReadFrom(file));
    // Set before CopyFrom, which carries the source fields into the record; the saved sample shows
    // them again as offset 0x800 and number 1.
    work.m_source.offset = offset;
    work.m_source.number = number;
    work.MakeThumbnail(64, 64);
    auto record = std::make_unique<CTimImage>();
    record->CopyFrom(work);
    return record;
}

// Appends a result without images and returns a pointer to it for later AddImage calls. The list
// owns the result, so the pointer is only good while the list still holds it.
CReadResult* AddResult(CReadResultList& list, const std::string& path, int32_t error = 0)
{
    auto result = std::make_unique<CReadResult>();
    result->m_strPath = path;
    result->m_strDisplayName = std::filesystem::path(path).filename().string();
    result->m_nErrorCode = error;
    // Taken before the move, which leaves result empty.
    CReadResult* raw = result.get();
    list.AddResult(std::move(result));
    return raw;
}

// Two files read, with 3 and 0 images, the second with an open error.
void FillSample(const TempDir& dir, CReadResultList& list)
{
    // This path is 20 bytes long, and the offsets in SaveAndLoadKeepEverything and
    // DamagedCollection count on it. Another path here would shift every offset after the header.
    CReadResult* a = AddResult(list, "/games/disc/GAME.DAT");
    list.AddImage(a, GridRecord(dir, {.depth = 4, .clutColors = 16, .clutRows = 3, .x = 5, .y = 7, .w = 80, .h = 240}, 0x800, 1));
    list.AddImage(a, GridRecord(dir, {.depth = 24, .w = 30, .h = 20}, 0x80000000u, 2));  // past 2 GiB
    // 0xFFFFFFF0 lies 16 below 4 GiB, near the top of what an unsigned four-byte offset holds.
    // Read back as a signed value, this offset and the one before it would turn negative.
    list.AddImage(a, GridRecord(dir, {.depth = 8, .clutColors = 256, .w = 16, .h = 32}, 0xFFFFFFF0u, 3));
    AddResult(list, "/games/missing.bin", CFileException::fileNotFound);
}

TEST(Collection, SaveAndLoadKeepEverything)
{
    TempDir dir;
    CReadResultList saved;
    FillSample(dir, saved);
    const std::string path = dir.File("a.col");
    ASSERT_TRUE(saved.SaveCollection(path, "テスト", 1));

    const auto bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), kCollectionHeaderSize);
    // Four bytes of magic, then the two version bytes; the description starts at 6 and ends with a
    // zero byte.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "QNRK\x00\x01", 6));
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 6), "テスト");
    // The three counts in the header: images at 72, the third argument of SaveCollection at 76,
    // results at 80. The header therefore ends at 84, where the first entry begins with its path
    // length.
    EXPECT_EQ(Get32(bytes.data() + 72), 3u);
    EXPECT_EQ(Get32(bytes.data() + 76), 1u);
    EXPECT_EQ(Get32(bytes.data() + 80), 2u);
    CCollectionHeader written;
    ASSERT_TRUE(ParseCollectionHeader(bytes.data(), written));
    // Saving also updates the header of the list itself, so it must equal the one parsed from the
    // file.
    EXPECT_EQ(saved.m_header, written);
    EXPECT_EQ(written, (CCollectionHeader{kCollectionVersion, "テスト", 3, 1, 2}));
    // The first entry's path, and the first image block right after the
    // result fields: depth at 12, offset at 16, number at 20.
    EXPECT_EQ(Get32(bytes.data() + 84), 20u);
    // Comes to 128: the 84-byte header, the path length and its 20 bytes, then 20 bytes of further
    // result fields, the last four of which are the image count.
    const size_t block = 84 + 4 + 20 + 4 + 8 + 4 + 4;
    EXPECT_EQ(bytes[block + 12], 4);
    EXPECT_EQ(Get32(bytes.data() + block + 16), 0x800u);
    EXPECT_EQ(Get32(bytes.data() + block + 20), 1u);

    CReadResultList loaded;
    ASSERT_TRUE(loaded.LoadCollection(path));
    EXPECT_EQ(loaded.m_header, written);
    ASSERT_EQ(loaded.GetResultCount(), 2u);
    EXPECT_EQ(loaded.GetImageCount(), 3u);
    for (size_t r = 0; r < 2; ++r) {
        const CReadResult& want = *saved.GetResult(r);
        const CReadResult& got = *loaded.GetResult(r);
        EXPECT_EQ(got.m_strPath, want.m_strPath);
        EXPECT_EQ(got.m_strDisplayName, want.m_strDisplayName);
        EXPECT_EQ(got.m_nErrorCode, want.m_nErrorCode);
        ASSERT_EQ(got.m_images.size(), want.m_images.size());
        for (size_t i = 0; i < want.m_images.size(); ++i) {
            const CTimImage& w = *want.m_images[i];
            const CTimImage& g = *got.m_images[i];
            // The link from an image to its result must point into the loaded list, not at the
            // result it was saved from.
            EXPECT_EQ(g.m_source.result, &got);
            EXPECT_EQ(g.m_source.offset, w.m_source.offset);
            EXPECT_EQ(g.m_source.number, w.m_source.number);
            // The block sizes a loaded record has are the ones the scan found.
            EXPECT_EQ(g.m_layout, w.m_layout);
            EXPECT_EQ(g.m_thumb, w.m_thumb);
            ASSERT_EQ(g.m_nBitmapSize, w.m_nBitmapSize);
            EXPECT_EQ(0, std::memcmp(g.m_pBitmap.get(), w.m_pBitmap.get(), w.m_nBitmapSize));
        }
    }

    CCollectionHeader peek;
    ASSERT_TRUE(PeekCollectionHeader(path, peek));
    EXPECT_EQ(peek, written);
}

// Megabytes of entries, written through many fills of the writer's buffer
// and read through many of the reader's, come back in their order.
TEST(Collection, ManyEntriesRoundTripInOrder)
{
    // Two shapes of different sizes are mixed, so a reader that loses its place by even a few
    // bytes at a buffer edge would meet wrong fields in the next entry.
    TempDir dir;
    CReadResultList saved;
    const auto small = GridRecord(dir, {.depth = 4, .clutColors = 16, .w = 20, .h = 90}, 0, 0);
    const auto large = GridRecord(dir, {.depth = 16, .w = 90, .h = 33}, 0, 0);
    for (int r = 0; r < 2; ++r) {
        CReadResult* result = AddResult(saved, "/games/disc" + std::to_string(r) + ".bin");
        for (int i = 0; i < 1500; ++i) {
            auto record = std::make_unique<CTimImage>();
            // Every third image, starting with the first, is the large one: 500 large and 1000
            // small for each result.
            record->CopyFrom(i % 3 ? *small : *large);
            // Gives each image its own offset: image 2 of the second result gets 2001. A swapped
            // or repeated entry then shows up in the comparison below.
            record->m_source.offset = 1000 * i + r;
            record->m_source.number = i + 1;
            saved.AddImage(result, std::move(record));
        }
    }
    const std::string path = dir.File("many.col");
    ASSERT_TRUE(saved.SaveCollection(path, "many", 0));
    // Guards the test itself: a file this large cannot shrink unnoticed to one that fits a small
    // buffer.
    ASSERT_GT(std::filesystem::file_size(path), 4u * 1024 * 1024);

    CReadResultList loaded;
    ASSERT_TRUE(loaded.LoadCollection(path));
    ASSERT_EQ(loaded.GetImageCount(), 3000u);
    for (size_t r = 0; r < 2; ++r) {
        const CReadResult& want = *saved.GetResult(r);
        const CReadResult& got = *loaded.GetResult(r);
        EXPECT_EQ(got.m_strPath, want.m_strPath);
        ASSERT_EQ(got.m_images.size(), want.m_images.size());
        for (size_t i = 0; i < want.m_images.size(); ++i) {
            const CTimImage& w = *want.m_images[i];
            const CTimImage& g = *got.m_images[i];
            ASSERT_EQ(g.m_source.offset, w.m_source.offset) << "image " << i;
            ASSERT_EQ(g.m_source.number, w.m_source.number);
            ASSERT_EQ(g.m_layout, w.m_layout);
            ASSERT_EQ(g.m_nBitmapSize, w.m_nBitmapSize);
            ASSERT_EQ(0, std::memcmp(g.m_pBitmap.get(), w.m_pBitmap.get(), w.m_nBitmapSize));
        }
    }
}

TEST(Collection, OffsetsThatFourBytesCannotHoldFailTheSave)
{
    TempDir dir;
    const std::string path = dir.Write("keep.col", {1, 2, 3});
    // The first value is one past the largest unsigned 32-bit number and would be cut to 0; -1
    // would turn into 0xFFFFFFFF. Both have to be refused rather than stored as another offset.
    for (int64_t offset : {int64_t(1) << 32, int64_t(-1)}) {
        CReadResultList list;
        CReadResult* r = AddResult(list, "/x");
        list.AddImage(r, GridRecord(dir, {.depth = 16, .w = 2, .h = 2}, offset, 1));
        EXPECT_FALSE(list.SaveCollection(path, "", 0)) << offset;
    }
    // The file of that name is left as it was.
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Collection, PathsUpToTheSystemLimit)
{
    TempDir dir;
    const std::string path = dir.File("long.col");
    CReadResultList list;
    // The slash and kMaxEntryPath - 1 letters make exactly kMaxEntryPath bytes, the longest path
    // that is accepted.
    AddResult(list, "/" + std::string(kMaxEntryPath - 1, 'p'));
    ASSERT_TRUE(list.SaveCollection(path, "", 0));
    CReadResultList loaded;
    ASSERT_TRUE(loaded.LoadCollection(path));
    EXPECT_EQ(loaded.GetResult(0)->m_strPath.size(), kMaxEntryPath);

    AddResult(list, std::string(kMaxEntryPath + 1, 'p'));
    EXPECT_FALSE(list.SaveCollection(dir.File("longer.col"), "", 0));

    // A file that claims a longer path fails to load.
    auto bytes = ReadAll(path);
    // The length field at 84 now claims one byte more than the limit. The byte appended next makes
    // the file one longer as well, so the claim does not fail merely for lack of data.
    Put32(bytes.data() + 84, kMaxEntryPath + 1);
    bytes.resize(bytes.size() + 1, 'p');
    EXPECT_FALSE(loaded.LoadCollection(dir.Write("claims.col", bytes)));
}

TEST(Collection, DescriptionIsCutTo63BytesOnACharacterBoundary)
{
    EXPECT_EQ(CutDescription(std::string(70, 'a')), std::string(63, 'a'));
    EXPECT_EQ(CutDescription("short"), "short");
    // 21 three-byte characters are 63 bytes; a 22nd is dropped whole.
    std::string kana;
    for (int i = 0; i < 22; ++i)
        kana += "\xE3\x81\x82";
    EXPECT_EQ(CutDescription(kana), kana.substr(0, 63));
    // The leading letter shifts the characters by one: 1 + 20 * 3 = 61 bytes fit, and the next
    // character would end at 64. The result is therefore 61 bytes, not 63.
    EXPECT_EQ(CutDescription("a" + kana), "a" + kana.substr(0, 60));

    TempDir dir;
    CReadResultList list;
    AddResult(list, "/x");
    // SaveCollection is given the uncut text and must shorten it itself. 63 bytes and the
    // terminator fill the 64-byte field from 6 to 69.
    ASSERT_TRUE(list.SaveCollection(dir.File("d.col"), std::string(70, 'z'), 0));
    const auto bytes = ReadAll(dir.File("d.col"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 6)), std::string(63, 'z'));
}

// Moves both iterators off their start.
void SeekAndStep(CReadResultList& list)
{
    list.m_viewIterator.nextResult = list.m_gridIterator.nextResult = 1;
    list.m_viewIterator.current = list.m_gridIterator.current = 0;
}

// Holds the bytes of a valid collection for tests that damage them. SetUp also leaves good.col in
// dir for tests that load it unchanged.
class DamagedCollection : public testing::Test {
protected:
    void SetUp() override
    {
        CReadResultList list;
        FillSample(dir, list);
        ASSERT_TRUE(list.SaveCollection(dir.File("good.col"), "desc", 0));
        good = ReadAll(dir.File("good.col"));
    }
    // Loads the bytes through a file into a new list and returns whether that worked. After a
    // failure it also checks that no partly read results and no header values remain in the list,
    // so each caller gets that check too.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        CReadResultList list;
        const bool ok = list.LoadCollection(dir.Write("bad.col", bytes));
        if (!ok) {
            EXPECT_EQ(list.GetResultCount(), 0u);
            EXPECT_EQ(list.m_header, CCollectionHeader{});
        }
        return ok;
    }
    TempDir dir;
    std::vector<uint8_t> good;
    // Offsets in the sample: the first image block and its thumbnail bitmap.
    static constexpr size_t kBlock = 84 + 4 + 20 + 4 + 8 + 4 + 4;
    // The 44 bytes before the bitmap include the thumbnail's size at 24, left at 28, top at 32,
    // width at 36 and height at 40, all counted from kBlock.
    static constexpr size_t kBitmap = kBlock + 44;
};

TEST_F(DamagedCollection, EveryTruncationFailsCleanly)
{
    // Shows that the undamaged bytes load, so the failures below come from the cut alone.
    ASSERT_TRUE(Load(good));
    for (size_t n = 0; n < good.size(); ++n)
        ASSERT_FALSE(Load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
}

TEST_F(DamagedCollection, BadFieldsFailAndCountsAtOrBelowZeroAreEmpty)
{
    // Each row overwrites one field of the valid file and tells whether it must still load. With a
    // result count of 0 or below, the load succeeds although the old entries still follow the
    // header.
    struct Case {
        const char* what;
        size_t at;
        // Four rows hold a 0 that the loop replaces, because their value depends on the sample's
        // thumbnail.
        uint32_t value;
        int width;  // 1, 2 or 4 bytes
        bool loads;
    } cases[] = {
        {"magic", 0, 'X', 1, false},
        {"version 0x0101", 4, 0x0101, 2, false},
        {"result count 0", 80, 0, 4, true},
        {"result count negative", 80, 0x80000000u, 4, true},
        {"result count huge", 80, 0x7FFFFFFF, 4, false},
        {"result count one more", 80, 3, 4, false},
        {"path length past the limit", 84, kMaxEntryPath + 1, 4, false},
        {"path length past the file", 84, 4000, 4, false},
        {"image count negative", kBlock - 4, 0xFFFFFFFF, 4, false},
        {"image count huge", kBlock - 4, 0x10000000, 4, false},
        {"depth not a TIM depth", kBlock + 12, 5, 1, false},
        {"depth that disagrees with the bitmap", kBlock + 12, 8, 1, false},
        {"thumbnail size one short", kBlock + 24, 0, 4, false},
        {"thumbnail size huge", kBlock + 24, 0xFFFFFFF0u, 4, false},
        {"thumbnail wider than its bitmap", kBlock + 36, 65, 4, false},
        {"thumbnail width negative", kBlock + 36, 0xFFFFFFFF, 4, false},
        // No Pic Size has a box larger than 96 (values set below).
        {"thumbnail at the box's right edge", kBlock + 28, 0, 4, true},
        {"thumbnail past the box's right edge", kBlock + 28, 0, 4, false},
        {"thumbnail past the box's bottom edge", kBlock + 32, 0, 4, false},
        {"thumbnail left negative", kBlock + 28, 0xFFFFFFFF, 4, false},
        {"thumbnail left near the int limit", kBlock + 28, 0x7FFFFFF0, 4, false},
        {"thumbnail top near the int limit", kBlock + 32, 0x7FFFFFF0, 4, false},
        {"bitmap header size", kBitmap, 12, 4, false},
        {"bitmap width", kBitmap + 4, 63, 4, false},
        {"bitmap height negative", kBitmap + 8, 0xFFFFFFD0u, 4, false},
        {"bitmap bits", kBitmap + 14, 8, 2, false},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        uint32_t value = c.value;
        // The row's text also selects the computed values below, so renaming a row means renaming
        // its branch; otherwise the 0 from the table would be written.
        const std::string what = c.what;
        // Taken from the undamaged file. The box is 96 wide and high: a left of 96 - width ends
        // exactly on the edge and loads, while 97 - width ends one past it and fails. In the rows
        // near the int limit, adding a width of 16 or more to 0x7FFFFFF0 would overflow a 32-bit
        // int.
        const uint32_t width = Get32(good.data() + kBlock + 36), height = Get32(good.data() + kBlock + 40);
        if (what == "thumbnail size one short")
            value = Get32(good.data() + kBlock + 24) - 1;
        else if (what == "thumbnail at the box's right edge")
            value = 96 - width;
        else if (what == "thumbnail past the box's right edge")
            value = 97 - width;
        else if (what == "thumbnail past the box's bottom edge")
            value = 97 - height;
        if (c.width == 1)
            bytes[c.at] = static_cast<uint8_t>(value);
        else if (c.width == 2)
            Put16(bytes.data() + c.at, value);
        else
            Put32(bytes.data() + c.at, value);
        EXPECT_EQ(Load(bytes), c.loads) << c.what;
    }
}

TEST_F(DamagedCollection, AThumbnailSizeNoImageCanHaveFailsBeforeAllocating)
{
    // A short file made 4 GiB long without data: the size field fits in what
    // is left, so only the bound on thumbnails stops a 3 GiB allocation.
    auto bytes = good;
    Put32(bytes.data() + kBlock + 24, 0xC0000000u);
    const std::string path = dir.Write("sparse.col", bytes);
    std::filesystem::resize_file(path, uint64_t(4) << 30);
    CReadResultList list;
    // Loads directly, since the Load helper writes only the bytes it is given and could not make
    // the sparse file.
    EXPECT_FALSE(list.LoadCollection(path));
    EXPECT_EQ(list.GetResultCount(), 0u);

    // The bound itself still admits the largest real thumbnail's size.
    Put32(bytes.data() + kBlock + 24, kMaxThumbnailBitmap + 1);
    EXPECT_FALSE(Load(bytes));
}

TEST_F(DamagedCollection, SwapMovesEverythingAndRestartsIterators)
{
    CReadResultList shown, loaded;
    AddResult(shown, "/old");
    shown.m_header.description = "old";
    // Puts both iterators at values other than their start, so the zeros expected after the swap
    // can only come from a restart.
    SeekAndStep(shown);
    ASSERT_TRUE(loaded.LoadCollection(dir.File("good.col")));

    shown.Swap(loaded);
    EXPECT_EQ(shown.GetResultCount(), 2u);
    EXPECT_EQ(shown.GetImageCount(), 3u);
    CCollectionHeader goodHeader;
    ASSERT_TRUE(ParseCollectionHeader(good.data(), goodHeader));
    EXPECT_EQ(shown.m_header, goodHeader);
    EXPECT_EQ(shown.m_viewIterator.nextResult, 0u);
    EXPECT_EQ(shown.m_gridIterator.nextResult, 0u);
    // The other list must receive the old contents in full, header included. Its image total goes
    // from 3 to 0, so the totals are exchanged along with the results.
    ASSERT_EQ(loaded.GetResultCount(), 1u);
    EXPECT_EQ(loaded.GetResult(0)->m_strPath, "/old");
    EXPECT_EQ(loaded.m_header.description, "old");
    EXPECT_EQ(loaded.GetImageCount(), 0u);
}

TEST_F(DamagedCollection, PeekReadsOnlyTheHeader)
{
    auto bytes = good;
    // A full load refuses this version, as the table of bad fields shows, but peeking reports it
    // to the caller.
    Put16(bytes.data() + 4, 0x0101);
    // Fills all 64 bytes of the description field. The reader must stop at 63 characters by itself
    // and not run on into the counts that follow.
    std::fill(bytes.begin() + 6, bytes.begin() + 70, 'x');  // no terminator
    CCollectionHeader header;
    ASSERT_TRUE(PeekCollectionHeader(dir.Write("v.col", bytes), header));
    EXPECT_EQ(header.version, 0x0101);
    EXPECT_EQ(header.description, std::string(63, 'x'));
    EXPECT_EQ(header.imageCount, 3u);
    // 83 bytes, one short of a whole header.
    EXPECT_FALSE(PeekCollectionHeader(dir.Write("short.col", std::vector<uint8_t>(good.begin(), good.begin() + 83)), header));
    bytes[0] = 'q';
    EXPECT_FALSE(PeekCollectionHeader(dir.Write("magic.col", bytes), header));
    EXPECT_FALSE(PeekCollectionHeader(dir.File("absent.col"), header));
}

TEST(Collection, SaveFailsWhenTheFileCannotBeCreated)
{
    TempDir dir;
    CReadResultList list;
    AddResult(list, "/x");
    EXPECT_FALSE(list.SaveCollection(dir.File("no/such/folder.col"), "", 0));
    // On Linux, writes to this device fail as on a full disk; the path above fails because its
    // folder does not exist.
    EXPECT_FALSE(list.SaveCollection("/dev/full", "", 0));
}

// Saves in a child process whose files may not grow past limit bytes (as a
// full disk or a quota would stop it); true when the save reported success.
bool SaveWithSizeLimit(CReadResultList& list, const std::string& path, rlim_t limit)
{
    // The limit is set in the child only, so the test process can go on writing files. The child
    // works on its own copy of the list, and nothing the save changes there reaches the caller's
    // list.
    const pid_t pid = fork();
    if (pid == 0) {
        // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error that the save has to handle.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        // The exit status carries the result back to the parent. _exit skips the exit handlers and
        // does not flush output buffers copied from the parent, which would otherwise be printed
        // twice.
        _exit(list.SaveCollection(path, "new", 0) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as a failed save.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Collection, AFailedSaveLeavesTheEarlierCollectionWhole)
{
    TempDir dir;
    CReadResultList old;
    FillSample(dir, old);
    const std::string path = dir.File("keep.col");
    ASSERT_TRUE(old.SaveCollection(path, "old", 0));
    const auto before = ReadAll(path);
    // Leaves keep.col as the only file in dir, which the count below depends on.
    std::filesystem::remove(dir.File("src.tim"));

    CReadResultList bigger;
    FillSample(dir, bigger);
    FillSample(dir, bigger);
    std::filesystem::remove(dir.File("src.tim"));
    // The list holds the sample twice, so half the size of the single sample is far too little and
    // the save is stopped partway.
    EXPECT_FALSE(SaveWithSizeLimit(bigger, path, before.size() / 2));
    EXPECT_EQ(ReadAll(path), before);
    // One entry in the folder means that the failed save left no partial file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // With 1 MiB allowed, the same list saves and replaces the old file, so the earlier failure
    // came from the limit. Two samples of 3 images give the 6 counted below.
    EXPECT_TRUE(SaveWithSizeLimit(bigger, path, 1 << 20));
    CReadResultList loaded;
    ASSERT_TRUE(loaded.LoadCollection(path));
    EXPECT_EQ(loaded.GetImageCount(), 6u);
}

}  // namespace
}  // namespace quarn
