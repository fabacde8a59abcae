/*
 * Checks the way from a cue sheet to scanned images. ParseCueSheet turns text into files with
 * track modes, ReadCueSheet does so for a file on disk, ExpandCueSheets swaps the sheets in a path
 * list for their data track files, and a scan given a sheet yields a result for each of those
 * files. The tests write small sheets and track files to a temporary folder, so names are matched
 * against a real directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "reader/CueSheet.h"
#include "platform/File.h"
#include "reader/FileList.h"
#include "reader/ScanEngine.h"
#include "tests/common/KeepingSink.h"
#include "tests/common/RawDisc.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

using test::TempDir;

// Binary mode keeps line ends as given, and the temporary stream closes at the end of the
// statement, so the file is complete on return.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(CueSheet, ParsesFilesAndTheirTrackModes)
{
    // A byte order mark, CRLF line ends, quoted names with spaces, and REM, CATALOG and PREGAP
    // lines must not disturb the files and tracks.
    const std::string redump = "\xEF\xBB\xBF"
                               "REM a comment\r\n"
                               "CATALOG 0000000000000\r\n"
                               "FILE \"Game (Track 1).bin\" BINARY\r\n"
                               "  TRACK 01 MODE2/2352\r\n"
                               "    INDEX 01 00:00:00\r\n"
                               "FILE \"Game (Track 2).bin\" BINARY\r\n"
                               "  TRACK 02 AUDIO\r\n"
                               "    PREGAP 00:02:00\r\n"
                               "    INDEX 01 00:00:00\r\n";
    CCueSheet sheet;
    ASSERT_TRUE(ParseCueSheet(redump, sheet));
    ASSERT_EQ(sheet.files.size(), 2u);
    EXPECT_EQ(sheet.files[0].name, "Game (Track 1).bin");
    EXPECT_TRUE(sheet.files[0].HasData());
    EXPECT_EQ(sheet.files[1].tracks, std::vector<CueTrackMode>{CueTrackMode::audio});
    EXPECT_FALSE(sheet.files[1].HasData());

    // The same sheet object is parsed into again: files[0] must be the new file, so old entries
    // are replaced, not added to. Lower case keywords, unquoted names and one-digit track numbers
    // count as well.
    ASSERT_TRUE(ParseCueSheet("file disc.iso binary\ntrack 1 mode1/2048\ntrack 2 audio\n", sheet));
    EXPECT_EQ(sheet.files[0].name, "disc.iso");
    EXPECT_EQ(sheet.files[0].tracks, (std::vector<CueTrackMode>{CueTrackMode::mode1_2048, CueTrackMode::audio}));
    ASSERT_TRUE(ParseCueSheet("FILE a.bin BINARY\nTRACK 1 MODE2/2336\nFILE b.bin BINARY\nTRACK 2 CDG\n", sheet));
    EXPECT_TRUE(sheet.files[0].HasData());
    EXPECT_FALSE(sheet.files[1].HasData());

    // Refused in order: no text, no FILE, a TRACK ahead of its FILE, a FILE without tracks at the
    // end and then before another FILE, an unclosed quote, no file type, no track mode, and
    // control bytes after a valid sheet.
    for (const char* text : {"", "REM only\n", "TRACK 01 AUDIO\nFILE a.bin BINARY\n", "FILE a.bin BINARY\n",
                             "FILE a.bin BINARY\nFILE b.bin BINARY\nTRACK 1 AUDIO\n", "FILE \"a.bin BINARY\nTRACK 1 AUDIO\n",
                             "FILE a.bin\nTRACK 1 AUDIO\n", "FILE a.bin BINARY\nTRACK 1\n",
                             "FILE a.bin BINARY\nTRACK 1 AUDIO\n\x01\x02\x03"})
        EXPECT_FALSE(ParseCueSheet(text, sheet)) << text;

    // Only regular files of at most 64 KiB are read as sheets.
    TempDir dir;
    const std::string big = dir.File("big.cue");
    // The sheet is valid and its padding is a comment, so its size alone must refuse it.
    WriteText(big, "FILE a.bin BINARY\nTRACK 1 MODE2/2352\nREM " + std::string(kMaxCueSheetBytes, 'x') + "\n");
    EXPECT_FALSE(ReadCueSheet(big, sheet));
    // Opening a pipe for reading normally waits for a writer, and none comes here; /dev/zero has
    // no end.
    const std::string fifo = dir.File("pipe.cue");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadCueSheet(fifo, sheet));
    EXPECT_FALSE(ReadCueSheet("/dev/zero", sheet));
    EXPECT_TRUE(IsCueName("x.CuE"));
    EXPECT_FALSE(IsCueName("cue"));
}

// A list with sheets in it: each sheet gives its data track files in sheet
// order, where it stands; the files a sheet names are not read again on
// their own; everything else stays as it was.
TEST(CueSheet, ListsExpandToTheirDataTrackFiles)
{
    TempDir dir;
    const std::string d = dir.Path().string() + "/";
    for (const char* f : {"one.bin", "Track 1.BIN", "track 2.bin", "track 3.bin", "other.bin", "loose.bin"})
        WriteText(d + f, "data");
    WriteText(d + "one.cue", "FILE \"one.bin\" BINARY\n  TRACK 01 MODE1/2352\n");
    // Made on Windows: the case of the names differs, and an audio track.
    WriteText(d + "multi.cue", "FILE \"track 1.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
                               "FILE \"Track 2.bin\" BINARY\n  TRACK 02 AUDIO\n"
                               "FILE \"track 3.bin\" BINARY\n  TRACK 03 MODE2/2352\n");
    // gone.bin is not written, but its name still goes into the list, so that the scan can report
    // it.
    WriteText(d + "missing.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    // Following sheets named by sheets could go round without end, so both such entries are
    // dropped and other.bin remains.
    WriteText(d + "self.cue", "FILE \"self.cue\" BINARY\n  TRACK 01 MODE2/2352\nFILE \"one.cue\" BINARY\n  TRACK 02 MODE2/2352\n"
                              "FILE \"other.bin\" BINARY\n  TRACK 03 MODE2/2352\n");
    WriteText(d + "text.cue", "not a sheet\n");

    struct Case {
        const char* name;
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        {"one file", {d + "one.cue"}, {d + "one.bin"}},
        {"case and audio", {d + "multi.cue"}, {d + "Track 1.BIN", d + "track 3.bin"}},
        {"missing track file", {d + "missing.cue"}, {d + "gone.bin"}},
        {"a sheet naming sheets", {d + "self.cue"}, {d + "other.bin"}},
        {"not a sheet", {d + "text.cue", d + "loose.bin"}, {d + "text.cue", d + "loose.bin"}},
        {"folder order: tracks read once, through the sheet",
         {d + "Track 1.BIN", d + "loose.bin", d + "multi.cue", d + "track 2.bin", d + "track 3.bin"},
         {d + "loose.bin", d + "Track 1.BIN", d + "track 3.bin"}},
        {"two sheets naming one file", {d + "one.cue", d + "one.cue"}, {d + "one.bin"}},
    };
    // In the folder order case Track 1.BIN stands before the sheet yet comes out at the sheet's
    // place, behind loose.bin, and track 2.bin goes altogether, since the sheet names it as audio.
    for (const Case& c : cases)
        EXPECT_EQ(ExpandCueSheets(c.in), c.out) << c.name;
}

// A sheet opened on its own is read as its data track, with the track's own
// layout and offsets; a missing track file gives a result with the error.
TEST(CueSheet, ScanReadsTheTracksAsResultsOfTheirOwn)
{
    TempDir dir;
    std::vector<uint8_t> stream(20000, 0x55);
    // The TIM takes 20 + 30 * 30 * 2 = 1820 bytes from 1000 on, so it runs across the first sector
    // end at 2048.
    const auto tim = test::BuildTim({.depth = 16, .w = 30, .h = 30});
    std::copy(tim.begin(), tim.end(), stream.begin() + 1000);
    const auto raw = test::BuildRaw(stream, [](size_t) { return test::RawSector::form1; });
    dir.Write("Track01.bin", raw.file);
    // TRACK01.BIN must be matched to Track01.bin despite the case; Track02.bin is not there.
    WriteText(dir.File("disc.cue"), "FILE \"TRACK01.BIN\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                                    "FILE \"Track02.bin\" BINARY\n  TRACK 02 MODE2/2352\n    INDEX 01 00:00:00\n");
    CReadResultList list;
    CReadProgress progress;
    CManualResetEvent abort{false};
    test::CKeepingSink sink;
    // The scan as a whole succeeds although a track is missing; the error belongs to that track's
    // result.
    ASSERT_TRUE(CScanEngine(list, progress, abort).ScanFiles({dir.File("disc.cue")}, CScanOptions{}, sink));
    ASSERT_EQ(list.GetResultCount(), 2u);
    const CReadResult& track = *list.GetResult(0);
    EXPECT_EQ(track.m_strPath, dir.File("Track01.bin"));
    EXPECT_EQ(track.m_nErrorCode, 0);
    ASSERT_EQ(track.m_images.size(), 1u);
    // The offset is one in the track file: 24 bytes of sync, header and subheader plus 1000 give
    // 1024.
    EXPECT_EQ(track.m_images[0]->m_source.offset, static_cast<int64_t>(raw.FileOffsetOf(1000)));
    EXPECT_EQ(list.GetResult(1)->m_strPath, dir.File("Track02.bin"));
    EXPECT_EQ(list.GetResult(1)->m_nErrorCode, CFileException::fileNotFound);
}

}  // namespace
}  // namespace quarn
