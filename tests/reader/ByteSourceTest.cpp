/*
 * Checks how CByteSource opens a file, settles on a byte layout and serves user data from it. The
 * tests build disc images in memory, write them to a temporary folder, open them and compare what
 * comes back with the stream the images were built from. Read takes file offsets, so FileOffsetOf
 * translates a stream position first, and the offset a read hands back feeds ReadOn for the next
 * piece. ReadUserSector and DiscAddressOf work with sector numbers and must agree with those
 * reads.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "reader/ByteSource.h"
#include "tests/common/RawDisc.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

using test::BuildRaw;
using test::RawSector;
using test::TempDir;

// The i / 251 term keeps sectors apart: i * 7 alone repeats after 256 bytes, so 2048-byte sectors
// would be equal and a read from the wrong one would pass. With it, byte 0 is 0 and byte 2048 is 0
// + 8.
std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return v;
}

TEST(ByteSource, ChoosesTheLayoutFromLengthAndFirstSector)
{
    TempDir dir;
    const auto mode1 = BuildRaw(Counting(5000), [](size_t) { return RawSector::mode1; }).file;
    const auto form1 = BuildRaw(Counting(5000), [](size_t) { return RawSector::form1; }).file;
    // One byte short of whole sectors, though the first sector is still a good raw one.
    const std::vector<uint8_t> cut(mode1.begin(), mode1.end() - 1);
    auto mode0 = mode1;
    // Byte 15 is the mode, after 12 sync bytes and 3 address bytes; modes 0 and 3 must not pass
    // for data sectors even with the sync pattern in place.
    mode0[15] = 0;
    auto mode3 = mode1;
    mode3[15] = 3;
    // Sector 0 alone is audio; the mode 1 sectors behind it must not change the choice.
    const auto audio = BuildRaw(Counting(5000), [](size_t s) { return s == 0 ? RawSector::audio : RawSector::mode1; }).file;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SectorMode mode;
        ByteLayout layout;
    } cases[] = {
        {"mode 1", mode1, SectorMode::automatic, ByteLayout::raw2352},
        {"mode 2", form1, SectorMode::automatic, ByteLayout::raw2352},
        {"sectors off", mode1, SectorMode::off, ByteLayout::plain},
        {"length not whole sectors", cut, SectorMode::automatic, ByteLayout::plain},
        {"mode 0", mode0, SectorMode::automatic, ByteLayout::plain},
        {"mode 3", mode3, SectorMode::automatic, ByteLayout::plain},
        {"first sector without sync", audio, SectorMode::automatic, ByteLayout::plain},
        {"whole sectors of plain data", Counting(2352 * 3), SectorMode::automatic, ByteLayout::plain},
        {"empty", {}, SectorMode::automatic, ByteLayout::plain},
    };
    for (const auto& c : cases) {
        CByteSource source;
        ASSERT_TRUE(source.Open(dir.Write("f", c.bytes), c.mode)) << c.name;
        EXPECT_EQ(source.Layout(), c.layout) << c.name;
        // Length counts the file's bytes in both layouts, headers and error codes included, not
        // the user data.
        EXPECT_EQ(source.Length(), c.bytes.size()) << c.name;
    }
    CByteSource missing;
    int32_t cause = 0;
    EXPECT_FALSE(missing.Open(dir.File("absent"), SectorMode::automatic, &cause));
    EXPECT_EQ(cause, CFileException::fileNotFound);
}

// Mode 1 and form 1 sectors give their data, form 2, audio and damaged
// sectors give nothing; a read from any user byte runs on across them.
TEST(ByteSource, RawReadsFollowTheDataSectors)
{
    const RawSector kinds[] = {RawSector::mode1, RawSector::form1, RawSector::form2, RawSector::form1,
                               RawSector::noSync, RawSector::form2, RawSector::form1, RawSector::audio};
    // Data sectors are 0, 1, 3 and 6, so they carry stream bytes 0-2047, 2048-4095, 4096-6143 and
    // 6144-8191.
    const auto raw = BuildRaw(Counting(4 * 2048), [&](size_t s) { return kinds[s % 8]; }, 1);
    TempDir dir;
    CByteSource source;
    ASSERT_TRUE(source.Open(dir.Write("raw.bin", raw.file)));
    ASSERT_EQ(source.Layout(), ByteLayout::raw2352);

    // The starts include both sides of a sector end and 4095, whose next byte lies beyond the form
    // 2 sector; from 8190 just two bytes are left.
    for (uint64_t start : {0ull, 1ull, 2047ull, 2048ull, 3000ull, 4095ull, 6000ull, 8190ull}) {
        std::vector<uint8_t> got(raw.stream.size());
        uint64_t next = 0;
        // The buffer has room for the whole stream, so the end of the data is what stops the read.
        const size_t n = source.Read(raw.FileOffsetOf(start), got.data(), got.size(), &next);
        ASSERT_EQ(n, raw.stream.size() - start) << start;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                               raw.stream.begin() + static_cast<std::ptrdiff_t>(start)))
            << start;
        // Read in small steps, each going on where the last stopped.
        std::vector<uint8_t> steps;
        uint64_t at = raw.FileOffsetOf(start);
        // 777 does not divide 2048, so pieces end at changing places within the sectors.
        uint8_t piece[777];
        // Read needs a start in user data, so later pieces go through ReadOn, which continues from
        // the offset the call before stored in at. A count of 0 ends the loop.
        size_t k = source.Read(at, piece, sizeof piece, &at);
        while (k > 0) {
            steps.insert(steps.end(), piece, piece + k);
            k = source.ReadOn(at, piece, sizeof piece, &at);
        }
        EXPECT_EQ(steps, std::vector<uint8_t>(raw.stream.begin() + static_cast<std::ptrdiff_t>(start), raw.stream.end()));
    }
    // A read must begin in user data.
    uint8_t b[4];
    // In order: a sync byte, the mode byte, the first byte after mode 1 user data (16 + 2048), a
    // form 2 sector, the sector without sync, and the file's last byte.
    for (uint64_t outside : {uint64_t(0), uint64_t(15), uint64_t(2064), uint64_t(2352 * 2 + 100), uint64_t(2352 * 4 + 30), uint64_t(raw.file.size() - 1)})
        EXPECT_EQ(source.Read(outside, b, sizeof b), 0u) << outside;

    uint8_t sector[2048];
    for (size_t s = 0; s < 8; ++s) {
        const bool data = kinds[s] == RawSector::mode1 || kinds[s] == RawSector::form1;
        EXPECT_EQ(source.ReadUserSector(s, sector), data) << s;
    }
    // Sector 3 carries the third 2048 bytes of the stream, since form 2 sector 2 took none.
    ASSERT_TRUE(source.ReadUserSector(3, sector));
    EXPECT_TRUE(std::equal(sector, sector + 2048, raw.stream.begin() + 2 * 2048));
    EXPECT_FALSE(source.ReadUserSector(source.SectorCount(), sector));

    uint64_t lba = 0;
    uint32_t within = 0;
    // Stream byte 4101 is byte 5 of sector 3; in the file it is 3 * 2352 + 24 + 5 = 7085, as form
    // 1 data starts at byte 24.
    ASSERT_TRUE(source.DiscAddressOf(raw.FileOffsetOf(2 * 2048 + 5), lba, within));
    EXPECT_EQ(lba, 3u);
    EXPECT_EQ(within, 5u);
    EXPECT_FALSE(source.DiscAddressOf(2352 * 2 + 100, lba, within));
}

// A mode 2 disc (form 2 sectors between the form 1 ones) with its volume
// descriptor in sector 16, as 2352-, 2448- and 2336-byte sectors: each reads
// the same data at its own offsets, and only a file of the right shape is
// taken for one.
TEST(ByteSource, EveryStrideReadsTheSameData)
{
    auto stream = Counting(40 * 2048);
    const uint8_t volume[] = {0x01, 'C', 'D', '0', '0', '1'};
    std::copy(std::begin(volume), std::end(volume), stream.begin() + 16 * 2048);
    // Sectors 0 to 20 are form 1, which keeps the descriptor in disc sector 16. From 21 on,
    // multiples of 3 are form 2, so stream sector 30 ends up in disc sector 35.
    const auto base = BuildRaw(stream, [](size_t s) { return s > 20 && s % 3 == 0 ? RawSector::form2 : RawSector::form1; });
    TempDir dir;
    const struct Form {
        // Bytes from one sector's start to the next: 2448 adds 96 bytes of subchannel data to a
        // raw sector, 2336 leaves out the 16 bytes of sync and header.
        uint32_t stride;
        ByteLayout layout;
    } forms[] = {{2352, ByteLayout::raw2352}, {2448, ByteLayout::raw2448}, {2336, ByteLayout::raw2336}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.stride);
        const auto raw = form.stride == 2352 ? base : test::Restride(base, form.stride);
        CByteSource source;
        ASSERT_TRUE(source.Open(dir.Write("disc", raw.file)));
        ASSERT_EQ(source.Layout(), form.layout);
        EXPECT_EQ(source.SectorCount(), base.file.size() / 2352);
        for (uint64_t start : {0ull, 2047ull, 2048ull, 20 * 2048ull + 5, 30 * 2048ull + 2000}) {
            std::vector<uint8_t> got(raw.stream.size());
            const size_t n = source.Read(raw.FileOffsetOf(start), got.data(), got.size());
            ASSERT_EQ(n, raw.stream.size() - start) << start;
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                                   raw.stream.begin() + static_cast<std::ptrdiff_t>(start)))
                << start;
            uint64_t lba = 0;
            uint32_t within = 0;
            ASSERT_TRUE(source.DiscAddressOf(raw.FileOffsetOf(start), lba, within));
            // Form 2 sectors count too, so the address is the file offset over the stride, not the
            // stream position over 2048.
            EXPECT_EQ((raw.FileOffsetOf(start) / form.stride), lba);
            EXPECT_EQ(within, start % 2048);
        }
        uint8_t sector[2048];
        ASSERT_TRUE(source.ReadUserSector(16, sector));
        EXPECT_TRUE(std::equal(sector, sector + 2048, stream.begin() + 16 * 2048));
        EXPECT_FALSE(source.ReadUserSector(21, sector));  // form 2

        // Cut short, the file is plain bytes; read with sectors off too.
        const std::vector<uint8_t> cut(raw.file.begin(), raw.file.end() - 1);
        // The same object is opened again, so nothing of the earlier file's layout may linger.
        ASSERT_TRUE(source.Open(dir.Write("cut", cut)));
        EXPECT_EQ(source.Layout(), ByteLayout::plain);
        ASSERT_TRUE(source.Open(dir.Write("disc", raw.file), SectorMode::off));
        EXPECT_EQ(source.Layout(), ByteLayout::plain);
    }
    // Whole 2448-byte strides need the sync pattern at the start of the first
    // two; whole 2336-byte ones the volume descriptor at byte 8 of sector 16.
    auto wide = test::Restride(base, 2448).file;
    // Both files keep a length of whole strides, so the broken marker alone decides. Here the
    // first sector's sync stays intact and the second one's is broken.
    wide[2448 + 5] = 0;
    auto narrow = test::Restride(base, 2336).file;
    // Byte 8 holds the descriptor's type, byte 9 the C of CD001.
    narrow[16 * 2336 + 9] = 'X';
    for (const auto& bytes : {wide, narrow}) {
        CByteSource source;
        ASSERT_TRUE(source.Open(dir.Write("almost", bytes)));
        EXPECT_EQ(source.Layout(), ByteLayout::plain);
    }
}

TEST(ByteSource, PlainFilesReadAsTheyAre)
{
    TempDir dir;
    const auto bytes = Counting(10000);
    CByteSource source;
    ASSERT_TRUE(source.Open(dir.Write("p", bytes)));
    std::vector<uint8_t> got(20000);
    uint64_t next = 0;
    // Asks for 20000 bytes and gets 10000 - 123 = 9877.
    EXPECT_EQ(source.Read(123, got.data(), got.size(), &next), bytes.size() - 123);
    EXPECT_EQ(next, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin() + 123, bytes.end(), got.begin()));
    uint8_t sector[2048];
    ASSERT_TRUE(source.ReadUserSector(3, sector));
    EXPECT_TRUE(std::equal(sector, sector + 2048, bytes.begin() + 3 * 2048));
    EXPECT_FALSE(source.ReadUserSector(4, sector));  // 10000 bytes hold 4 whole sectors
    uint64_t lba = 0;
    uint32_t within = 0;
    // A plain file counts 2048-byte sectors from byte 0: 5000 = 2 * 2048 + 904.
    ASSERT_TRUE(source.DiscAddressOf(5000, lba, within));
    EXPECT_EQ(lba, 2u);
    EXPECT_EQ(within, 5000u - 4096u);
}

// What a file had when it was opened is all that is read: a file that grows
// meanwhile, and files that claim no length but never end.
TEST(ByteSource, ReadsNoFurtherThanTheLengthAtOpen)
{
    TempDir dir;
    const std::string path = dir.Write("growing", Counting(100));
    CByteSource source;
    ASSERT_TRUE(source.Open(path));
    {
        // The inner scope closes the stream, so the 5000 bytes are in the file before the reads;
        // still buffered, they would prove nothing.
        std::ofstream more(path, std::ios::binary | std::ios::app);
        more << std::string(5000, 'x');
    }
    std::vector<uint8_t> got(6000);
    EXPECT_EQ(source.Read(0, got.data(), got.size()), 100u);
    EXPECT_EQ(source.Read(100, got.data(), got.size()), 0u);

    // These report a size of 0 yet give data when read, and a read of /proc/kmsg can wait for new
    // messages.
    for (const char* endless : {"/proc/self/pagemap", "/proc/kmsg"}) {
        CByteSource proc;
        if (!proc.Open(endless))
            continue;  // not there, or not ours to read
        EXPECT_EQ(proc.Length(), 0u) << endless;
        EXPECT_EQ(proc.Read(0, got.data(), got.size()), 0u) << endless;
    }
}

}  // namespace
}  // namespace quarn
