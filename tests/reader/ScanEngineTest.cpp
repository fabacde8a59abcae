#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "image/Writers.h"
#include "platform/File.h"
#include "reader/ReRead.h"
#include "reader/ScanEngine.h"
#include "tests/common/RawDisc.h"
#include "tests/common/TimBuilder.h"
#include "tests/reader/ScanRun.h"

namespace quarn {
namespace {

using test::BuildTim;
using test::TempDir;
using test::TimShape;

using namespace scan_test;

// What testing every offset from 0 to length - 9 one by one gives: the
// offsets at which a whole image reads, with its header values.
struct CDirect {
    int64_t offset;
    CTimImage image;
};
std::vector<std::unique_ptr<CDirect>> ParseEveryOffset(const std::string& path, const std::vector<uint8_t>& data)
{
    std::vector<std::unique_ptr<CDirect>> found;
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::Mode::Read));
    for (size_t j = 0; j + 8 < data.size(); ++j) {
        if (!TestTimHeader(data.data() + j))
            continue;
        auto d = std::make_unique<CDirect>();
        file.Seek(j);
        if (!d->image.ReadFrom(file))
            continue;
        d->offset = static_cast<int64_t>(j);
        d->image.MakeThumbnail(64, 64);
        found.push_back(std::move(d));
    }
    return found;
}

// Images of every depth at odd offsets, one across the first 1 MiB chunk
// end, one starting 4 bytes before it, one inside another's pixels, and
// header-looking bytes that are no image, in a noisy filler.
TEST(ScanEngine, ContainerMatchesADirectParseAtEveryOffset)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> data(2 * kMiB + 4321);
    for (auto& b : data)
        b = static_cast<uint8_t>(rng() % 7 == 0 ? 0x10 : rng());

    TimShape big{.depth = 16, .w = 64, .h = 40};
    std::vector<uint8_t> outer = BuildTim(big);
    // A 4-bit image hidden in the pixel data of the 16-bit one.
    Place(outer, 8 + 12 + 101, BuildTim({.depth = 4, .clutColors = 16, .w = 2, .h = 3, .fill = 5}));
    Place(data, 3, outer);
    Place(data, 70001, BuildTim({.depth = 8, .clutColors = 256, .clutRows = 2, .w = 10, .h = 7}));
    Place(data, 300007, BuildTim({.depth = 24, .w = 5, .h = 9}));
    Place(data, 500001, BuildTim({.depth = 4, .clutColors = 8, .clutRows = 3, .w = 1, .h = 1}));
    // Across the chunk boundary, and with its header in the first chunk's last 8 bytes.
    Place(data, kMiB - 100, BuildTim({.depth = 24, .w = 300, .h = 2}));
    Place(data, kMiB - 4, BuildTim({.depth = 16, .w = 3, .h = 2}));
    // The second chunk starts at 1 MiB - 8; this one sits in its last bytes.
    Place(data, 2 * kMiB - 16 - 30, BuildTim({.depth = 8, .clutColors = 1, .w = 1, .h = 1}));
    // Refused candidates: bad flags, a CLUT too wide, a height past the limit.
    Place(data, 900000, {0x10, 0, 0, 0, 0x18, 0, 0, 0});
    Place(data, 900100, BuildTim({.depth = 4, .clutColors = 257, .w = 1, .h = 1}));
    Place(data, 900900, BuildTim({.depth = 16, .w = 1, .h = 513}));
    // Across the end of the first read step of a run, with one after it in
    // the same step, which is settled first.
    Place(data, 128 * 1024 - 50, BuildTim({.depth = 16, .w = 20, .h = 2}));
    Place(data, 128 * 1024 + 100, BuildTim({.depth = 16, .w = 2, .h = 2}));
    // An image cut off by the end of the file.
    std::vector<uint8_t> tail = BuildTim({.depth = 16, .w = 8, .h = 8});
    data.resize(data.size() - 50);
    std::copy(tail.begin(), tail.begin() + 60, data.end() - 60);

    TempDir dir;
    const std::string path = dir.Write("container.bin", data);
    const auto expected = ParseEveryOffset(path, data);
    ASSERT_GE(expected.size(), 8u);

    for (const CSplit& split : kSplits)
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(Describe(split) + (moves ? ", records moved" : ", records copied"));
        CScanRun run;
        run.sink.moves = moves;
        ASSERT_TRUE(run.Scan({path}, Options(split.readMB), split.tuning));
        ASSERT_EQ(run.list.GetResultCount(), 1u);
        const CReadResult& result = *run.list.GetResult(0);
        EXPECT_EQ(result.m_nErrorCode, 0);
        ASSERT_EQ(result.m_images.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            const CTimImage& got = *result.m_images[k];
            const CTimImage& want = expected[k]->image;
            SCOPED_TRACE(testing::Message() << "image " << k << " at " << expected[k]->offset);
            EXPECT_EQ(got.m_source.offset, expected[k]->offset);
            EXPECT_EQ(got.m_source.number, static_cast<int32_t>(k + 1));
            EXPECT_EQ(got.m_source.result, &result);
            EXPECT_EQ(got.m_layout.depth, want.m_layout.depth);
            EXPECT_EQ(got.m_layout.width, want.m_layout.width);
            EXPECT_EQ(got.m_layout.height, want.m_layout.height);
            EXPECT_EQ(got.m_layout.clutColors, want.m_layout.clutColors);
            EXPECT_EQ(got.m_layout.clutRows, want.m_layout.clutRows);
            EXPECT_EQ(got.m_thumb.width, want.m_thumb.width);
            EXPECT_EQ(got.m_pPixel, nullptr);
            ASSERT_EQ(got.m_nBitmapSize, want.m_nBitmapSize);
            EXPECT_EQ(0, std::memcmp(got.m_pBitmap.get(), want.m_pBitmap.get(), want.m_nBitmapSize));
            // The grid keeps the CLUT for the palette list and the VRAM map.
            ASSERT_EQ(got.m_nClutSize, want.m_nClutSize);
            if (want.m_nClutSize > 0) {
                EXPECT_EQ(0, std::memcmp(got.m_pClut.get(), want.m_pClut.get(), want.m_nClutSize));
            }
        }
        EXPECT_EQ(run.list.GetImageCount(), expected.size());
        EXPECT_EQ(run.sink.codes, (std::vector<int>{PROGRESS_FILE_BEGIN, PROGRESS_FILE_END}));
        EXPECT_EQ(run.progress.position.load(), data.size());
        EXPECT_EQ(run.progress.length.load(), data.size());
    }
}

// Every offset of a data stream in memory read one by one, as the scan of a
// plain file of those bytes would find them.
std::vector<std::unique_ptr<CDirect>> ParseStream(const std::vector<uint8_t>& stream)
{
    std::vector<std::unique_ptr<CDirect>> found;
    for (size_t j = 0; j + 8 < stream.size(); ++j) {
        if (!TestTimHeader(stream.data() + j))
            continue;
        auto d = std::make_unique<CDirect>();
        CMemoryInput input(stream.data() + j, stream.size() - j);
        if (!d->image.ReadFrom(input))
            continue;
        d->offset = static_cast<int64_t>(j);
        found.push_back(std::move(d));
    }
    return found;
}

// A raw image of mode 1 sectors, then mode 2 with form 2 sectors between the
// form 1 ones, a damaged sector and an audio track at the end. Images lie
// across sector ends and chunk ends, one has its header split by a sector
// end, one lies in the last data sector.
TEST(ScanEngine, RawImagesAreReadThroughTheirDataSectors)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> stream(2 * kMiB + 300000);
    for (auto& b : stream)
        b = static_cast<uint8_t>(rng() % 9 == 0 ? 0x10 : rng() % 3 == 0 ? 0 : rng());
    Place(stream, 100, BuildTim({.depth = 16, .w = 40, .h = 30}));                  // across many sectors
    Place(stream, 2048 - 4, BuildTim({.depth = 4, .clutColors = 16, .w = 2, .h = 5}));  // header split
    Place(stream, 3 * 2048 - 20, BuildTim({.depth = 8, .clutColors = 256, .w = 8, .h = 3}));
    Place(stream, 700001, BuildTim({.depth = 24, .w = 6, .h = 4}));
    Place(stream, kMiB - 30, BuildTim({.depth = 16, .w = 200, .h = 3}));            // first chunk end
    Place(stream, kMiB - 6, BuildTim({.depth = 16, .w = 2, .h = 2}));
    Place(stream, 2 * kMiB - 9, BuildTim({.depth = 16, .w = 3, .h = 1}));
    Place(stream, 1500000, BuildTim({.depth = 24, .w = 1023, .h = 100}));           // larger than a chunk
    const size_t lastSector = stream.size() / 2048 * 2048;
    Place(stream, lastSector + 10, BuildTim({.depth = 16, .w = 4, .h = 4}));

    const size_t mode2From = 200;  // sectors
    size_t dataSectors = 0;
    const auto raw = test::BuildRaw(
        stream,
        [&](size_t s) {
            if (dataSectors * 2048 >= stream.size())
                return test::RawSector::audio;  // the audio track after the data
            if (s == 333)
                return test::RawSector::noSync;
            if (s >= mode2From && s % 5 == 2)
                return test::RawSector::form2;
            ++dataSectors;
            return s < mode2From ? test::RawSector::mode1 : test::RawSector::form1;
        },
        10);
    const std::vector<uint8_t>& file = raw.file;

    const auto expected = ParseStream(raw.stream);
    ASSERT_GE(expected.size(), 9u);
    TempDir dir;
    const std::string path = dir.Write("disc.bin", file);

    for (const CSplit& split : kSplits) {
        SCOPED_TRACE(Describe(split));
        CScanRun run;
        ASSERT_TRUE(run.Scan({path}, Options(split.readMB), split.tuning));
        const CReadResult& result = *run.list.GetResult(0);
        EXPECT_EQ(result.m_nErrorCode, 0);
        ASSERT_EQ(result.m_images.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            const CTimImage& got = *result.m_images[k];
            const CTimImage& want = expected[k]->image;
            SCOPED_TRACE(testing::Message() << "image " << k << " at stream " << expected[k]->offset);
            EXPECT_EQ(got.m_source.offset, static_cast<int64_t>(raw.FileOffsetOf(static_cast<uint64_t>(expected[k]->offset))));
            EXPECT_EQ(got.m_source.number, static_cast<int32_t>(k + 1));
            EXPECT_EQ(got.m_layout.width, want.m_layout.width);
            EXPECT_EQ(got.m_layout.height, want.m_layout.height);
            EXPECT_EQ(got.m_layout.depth, want.m_layout.depth);
            if (&split == &kSplits[0]) {
                // Read again from its file offset, as every view and the
                // extraction do: the very bytes of the data stream.
                CTimImage again;
                ASSERT_TRUE(ReReadImage(path, got.m_source.offset, ShapeOf(got.m_layout),
                                        again));
                ASSERT_EQ(again.m_nPixelSize, want.m_nPixelSize);
                EXPECT_EQ(0, std::memcmp(again.m_pPixel.get(), want.m_pPixel.get(), want.m_nPixelSize));
                EXPECT_EQ(again.m_nClutSize, want.m_nClutSize);
                if (want.m_nClutSize) {
                    EXPECT_EQ(0, std::memcmp(again.m_pClut.get(), want.m_pClut.get(), want.m_nClutSize));
                }
            }
        }
        EXPECT_EQ(run.progress.position.load(), file.size());
        EXPECT_EQ(run.progress.length.load(), file.size());
    }

    // Read as plain bytes, the same file gives other images, at other places.
    CScanRun plain;
    CScanOptions off = Options(1);
    off.sectors = SectorMode::off;
    ASSERT_TRUE(plain.Scan({path}, off));
    EXPECT_EQ(plain.list.GetResult(0)->m_images.size(), ParseEveryOffset(path, file).size());
}

// The same mode 2 disc as 2352-, 2448- and 2336-byte sectors gives the same
// images, each at its own file offset, and each reads again there.
TEST(ScanEngine, EverySectorSizeGivesTheSameImages)
{
    std::mt19937 rng(8);
    std::vector<uint8_t> stream(kMiB + 100000);
    for (auto& b : stream)
        b = static_cast<uint8_t>(rng() % 9 == 0 ? 0x10 : rng() % 3 == 0 ? 0 : rng());
    const uint8_t volume[] = {0x01, 'C', 'D', '0', '0', '1'};
    std::copy(std::begin(volume), std::end(volume), stream.begin() + 16 * 2048);
    Place(stream, 100, BuildTim({.depth = 16, .w = 40, .h = 30}));
    Place(stream, 2048 - 4, BuildTim({.depth = 4, .clutColors = 16, .w = 2, .h = 5}));
    Place(stream, kMiB - 30, BuildTim({.depth = 16, .w = 200, .h = 3}));
    Place(stream, 600000, BuildTim({.depth = 8, .clutColors = 256, .w = 300, .h = 20}));
    const auto base = test::BuildRaw(stream, [](size_t s) { return s > 20 && s % 7 == 3 ? test::RawSector::form2 : test::RawSector::form1; });
    const auto expected = ParseStream(base.stream);
    ASSERT_GE(expected.size(), 4u);
    TempDir dir;
    for (uint32_t stride : {2352u, 2448u, 2336u}) {
        SCOPED_TRACE(stride);
        const auto raw = stride == 2352 ? base : test::Restride(base, stride);
        const std::string path = dir.Write("disc" + std::to_string(stride), raw.file);
        CScanRun run;
        ASSERT_TRUE(run.Scan({path}, Options(1)));
        const CReadResult& result = *run.list.GetResult(0);
        ASSERT_EQ(result.m_images.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            const CTimImage& got = *result.m_images[k];
            const CTimImage& want = expected[k]->image;
            EXPECT_EQ(got.m_source.offset, static_cast<int64_t>(raw.FileOffsetOf(static_cast<uint64_t>(expected[k]->offset))));
            CTimImage again;
            ASSERT_TRUE(ReReadImage(path, got.m_source.offset, ShapeOf(got.m_layout),
                                    again));
            ASSERT_EQ(again.m_nPixelSize, want.m_nPixelSize);
            EXPECT_EQ(0, std::memcmp(again.m_pPixel.get(), want.m_pPixel.get(), want.m_nPixelSize));
        }
    }
}

// A collection made from a raw image keeps file offsets, and its images read
// again with their true pixels.
TEST(ScanEngine, CollectionOfARawImageKeepsFileOffsets)
{
    std::vector<uint8_t> stream(5 * 2048, 0);
    const auto tim = BuildTim({.depth = 16, .w = 30, .h = 40, .fill = 3});
    Place(stream, 2000, tim);
    const auto raw = test::BuildRaw(stream, [](size_t) { return test::RawSector::mode1; });
    TempDir dir;
    const std::string path = dir.Write("disc.bin", raw.file);
    CScanRun run;
    ASSERT_TRUE(run.Scan({path}));
    ASSERT_EQ(run.list.GetImageCount(), 1u);
    const std::string col = dir.File("disc.col");
    ASSERT_TRUE(run.list.SaveCollection(col, "raw", 0));

    CReadResultList loaded;
    ASSERT_TRUE(loaded.LoadCollection(col));
    const CTimImage& record = *loaded.GetImage(0);
    EXPECT_EQ(record.m_source.offset, static_cast<int64_t>(raw.FileOffsetOf(2000)));
    CTimImage again;
    ASSERT_TRUE(ReReadImage(loaded.GetResult(0)->m_strPath, record.m_source.offset, {30, 40, 16, 0}, again));
    EXPECT_TRUE(std::equal(again.m_pPixel.get(), again.m_pPixel.get() + again.m_nPixelSize, tim.end() - again.m_nPixelSize));
}

// Around the end of the first chunk of a plain file: an image whose header
// is the chunk's last tested offset (S - 9), the first offset of the next
// chunk (S - 8), and images whose blocks run on past the chunk.
TEST(ScanEngine, ChunkEndsOfAPlainFile)
{
    const size_t S = kMiB;
    TempDir dir;
    for (size_t at : {S - 200, S - 30, S - 21, S - 9, S - 8, S - 5, S - 1, S})
    for (const CScanTuning& tuning : {CScanTuning{}, CScanTuning{8, S / 4}}) {
        std::vector<uint8_t> data(2 * S + 100, 0);
        Place(data, at, BuildTim({.depth = 8, .clutColors = 4, .w = 3, .h = 2}));
        Place(data, at - 40, BuildTim({.depth = 16, .w = 1, .h = 1}));
        const std::string path = dir.Write("edge", data);
        CScanRun run;
        ASSERT_TRUE(run.Scan({path}, Options(1), tuning));
        const auto& images = run.list.GetResult(0)->m_images;
        ASSERT_EQ(images.size(), 2u) << "at S - " << S - at;
        EXPECT_EQ(images[0]->m_source.offset, static_cast<int64_t>(at - 40));
        EXPECT_EQ(images[1]->m_source.offset, static_cast<int64_t>(at)) << "at S - " << S - at;
        EXPECT_EQ(images[1]->m_layout.width, 6);
    }
}

TEST(ScanEngine, TinyFilesAreOpenedAndScannedAtNoOffset)
{
    TempDir dir;
    const std::vector<uint8_t> header{0x10, 0, 0, 0, 2, 0, 0, 0};
    for (const auto& bytes : {std::vector<uint8_t>{}, header, [&] {
             auto v = header;  // 9 bytes: offset 0 is tested, the image is cut off
             v.push_back(0);
             return v;
         }()}) {
        CScanRun run;
        ASSERT_TRUE(run.Scan({dir.Write("tiny", bytes)}));
        EXPECT_EQ(run.list.GetResult(0)->m_nErrorCode, 0);
        EXPECT_EQ(run.list.GetImageCount(), 0u);
        EXPECT_EQ(run.sink.codes, (std::vector<int>{PROGRESS_FILE_BEGIN, PROGRESS_FILE_END}));
    }
}

TEST(ScanEngine, NumbersRestartInEachFileAndOffsetsAreKept)
{
    TempDir dir;
    std::vector<uint8_t> a(0x10000 + 100, 0);
    Place(a, 0x800, BuildTim({.depth = 16, .w = 2, .h = 2}));
    Place(a, 0x10000, BuildTim({.depth = 16, .w = 2, .h = 2}));
    const std::string pa = dir.Write("a", a), pb = dir.Write("b", a);
    CScanRun run;
    ASSERT_TRUE(run.Scan({pa, pb}));
    ASSERT_EQ(run.list.GetResultCount(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        const auto& images = run.list.GetResult(r)->m_images;
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0]->m_source.number, 1);
        EXPECT_EQ(images[0]->m_source.offset, 0x800);
        EXPECT_EQ(images[1]->m_source.number, 2);
        EXPECT_EQ(images[1]->m_source.offset, 0x10000);
    }
    EXPECT_EQ(run.list.GetResult(1)->m_strDisplayName, "b");
    EXPECT_EQ(run.progress.fileCount.load(), 2);
    EXPECT_EQ(run.progress.fileIndex.load(), 1);
}

// Nothing here may block or be read: each gets its cause and no records,
// and only the readable file posts progress.
TEST(ScanEngine, FilesThatCannotBeReadKeepTheirCause)
{
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sock = dir.File("sock");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    const bool haveSocket = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    std::filesystem::create_directory(dir.File("folder"));
    const std::string good = dir.Write("good", BuildTim({.depth = 16, .w = 1, .h = 1}));

    std::vector<std::string> files{dir.File("missing"), fifo, "/dev/null", dir.File("folder"), good};
    std::vector<int32_t> causes{CFileException::fileNotFound, CFileException::accessDenied,
                                CFileException::accessDenied, CFileException::accessDenied, 0};
    if (haveSocket) {
        files.insert(files.begin(), sock);
        causes.insert(causes.begin(), CFileException::accessDenied);
    }
    CScanRun run;
    ASSERT_TRUE(run.Scan(files));
    ASSERT_EQ(run.list.GetResultCount(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(run.list.GetResult(i)->m_nErrorCode, causes[i]) << files[i];
        EXPECT_EQ(run.list.GetResult(i)->m_strPath, files[i]);
    }
    EXPECT_EQ(run.list.GetImageCount(), 1u);
    EXPECT_EQ(run.sink.codes, (std::vector<int>{PROGRESS_FILE_BEGIN, PROGRESS_FILE_END}));
    if (fd >= 0)
        close(fd);
}

// A sink that takes only text gets, for every split, the same images in the
// same order and numbering as one that keeps the records, each text made
// from its own record.
TEST(ScanEngine, TextSinksGetTheImagesInOrder)
{
    TempDir dir;
    std::vector<CPlaced> placed;
    const std::string path = dir.Write("many", ManyImages(2 * kMiB + 999, placed));
    struct CTextSink : CRecordingSink {
        bool TakesText(const CReadResult&) override { return true; }
        void MakeText(const CReadResult&, const CTimImage& record, std::string& before, std::string& after) const override
        {
            before = std::to_string(record.m_source.offset) + ":";
            after = ":" + std::to_string(record.m_layout.width);
        }
        void AddText(CReadResultList&, CReadResult*, int32_t number, std::string_view before,
                     std::string_view after) override
        {
            lines.push_back(std::string(before) + std::to_string(number) + std::string(after));
        }
        std::vector<std::string> lines;
    };
    for (const CSplit& split : kSplits) {
        SCOPED_TRACE(Describe(split));
        CScanRun run;
        CTextSink sink;
        CScanEngine engine(run.list, run.progress, run.abort);
        engine.SetTuning(split.tuning);
        ASSERT_TRUE(engine.ScanFiles({path}, Options(split.readMB), sink));
        EXPECT_EQ(run.list.GetImageCount(), 0u);
        ASSERT_EQ(sink.lines.size(), placed.size());
        for (size_t k = 0; k < placed.size(); ++k) {
            const int width = (static_cast<int>(placed[k].size) - 20) / 6;
            EXPECT_EQ(sink.lines[k], std::to_string(placed[k].at) + ":" + std::to_string(k + 1) + ":" +
                                         std::to_string(width));
        }
    }
}

// Offsets past 4 GiB stay exact in memory. The file is sparse, so this
// costs little disk but reads 4 GiB of holes.
TEST(ScanEngine, OffsetsPastFourGiBAreExact)
{
    TempDir dir;
    const std::string path = dir.File("huge");
    const uint64_t at = (uint64_t(1) << 32) + 3;
    const auto tim = BuildTim({.depth = 16, .w = 2, .h = 2});
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, tim.data(), tim.size(), static_cast<off_t>(at)), static_cast<ssize_t>(tim.size()));
    close(fd);

    CScanRun run;
    ASSERT_TRUE(run.Scan({path}, Options(5)));
    ASSERT_EQ(run.list.GetImageCount(), 1u);
    EXPECT_EQ(run.list.GetResult(0)->m_images[0]->m_source.offset, static_cast<int64_t>(at));
    EXPECT_EQ(run.progress.length.load(), at + tim.size());
}

TEST(ScanEngine, ClampReadMB)
{
    EXPECT_EQ(ClampReadMB(0), 1);
    EXPECT_EQ(ClampReadMB(-3), 1);
    EXPECT_EQ(ClampReadMB(3), 3);
    EXPECT_EQ(ClampReadMB(1000), 5);
}

TEST(ScanEngine, RealContainersWhenPresent)
{
    const std::string fixtures = test::FixturesDir();
    if (fixtures.empty())
        GTEST_SKIP() << "fixtures folder absent";
    const std::string base = fixtures + "/psn00bsdk/containers/";
    CScanRun run;
    ASSERT_TRUE(run.Scan({base + "examples_balls_balls", base + "examples_mdec_mdecimage_image.bin"}));
    ASSERT_EQ(run.list.GetResult(0)->m_images.size(), 1u);
    EXPECT_EQ(run.list.GetResult(0)->m_images[0]->m_source.offset, 0x3240);
    EXPECT_EQ(run.list.GetResult(1)->m_images.size(), 0u);
}

}  // namespace
}  // namespace quarn
