// Writes the small seed corpus every fuzz target starts from, one folder per
// target, from the same builders the tests use, so that the corpus is made
// rather than kept as binary files:  quarn-fuzz-seeds DIR
// Collections are left to scripts/fuzz-seeds, which makes them with quarn-scan
// from the TIM seeds written here.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ChdMaker.h"
#include "common/IsoBuilder.h"
#include "common/TimBuilder.h"

namespace {

namespace fs = std::filesystem;
using quarn::test::BuildTim;
using quarn::test::TimShape;

void Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// One image of each kind the scan takes: 4 bits with several CLUT rows, 8
// bits, 16 and 24 bits, and one whose width is not a whole number of units.
std::vector<std::vector<uint8_t>> Tims()
{
    std::vector<std::vector<uint8_t>> tims;
    TimShape four;
    four.depth = 4;
    four.clutRows = 3;
    four.w = 4;
    four.h = 9;
    tims.push_back(BuildTim(four));
    TimShape eight;
    eight.depth = 8;
    eight.clutColors = 256;
    eight.w = 6;
    eight.h = 5;
    tims.push_back(BuildTim(eight));
    TimShape sixteen;
    sixteen.depth = 16;
    sixteen.w = 7;
    sixteen.h = 3;
    sixteen.fill = 0x7F;
    tims.push_back(BuildTim(sixteen));
    TimShape twentyFour;
    twentyFour.depth = 24;
    twentyFour.w = 9;
    twentyFour.h = 4;
    tims.push_back(BuildTim(twentyFour));
    return tims;
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts, uint8_t gap)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), 5, gap);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarn-fuzz-seeds DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const auto tims = Tims();
    for (size_t i = 0; i < tims.size(); ++i) {
        const std::string name = "image" + std::to_string(i) + ".tim";
        Write(dir / "fuzz_tim" / name, tims[i]);
        Write(dir / "fuzz_writers" / name, tims[i]);
        Write(dir / "tims" / name, tims[i]);
    }
    Write(dir / "fuzz_tim" / "several.bin", Concat(tims, 0x10));

    // The scan target's first two bytes: plain or through sectors, and the
    // sector kinds.
    const std::vector<uint8_t> all = Concat(tims, 0);
    for (const auto& [tag, head] : std::vector<std::pair<std::string, std::vector<uint8_t>>>{
             {"plain", {0, 0}}, {"mode1", {1, 0}}, {"mixed", {1, 0x24}}}) {
        std::vector<uint8_t> seed = head;
        seed.insert(seed.end(), all.begin(), all.end());
        Write(dir / "fuzz_scan" / (tag + ".bin"), seed);
    }

    // The tree target takes the disc from its volume descriptor on, after a
    // layout byte.
    quarn::test::IsoBuilder iso;
    iso.AddFile("/DATA/TEX/A.TIM", tims[0]);
    iso.AddFile("/DATA/B.TIM", tims[1]);
    iso.AddFile("/C.BIN", Concat(tims, 0));
    iso.AddDirectory("/EMPTY");
    const std::vector<uint8_t> disc = iso.Build();
    Write(dir / "iso" / "disc.iso", disc);
    for (uint8_t layout = 0; layout < 3; ++layout) {
        std::vector<uint8_t> seed{layout};
        seed.insert(seed.end(), disc.begin() + 16 * 2048, disc.end());
        Write(dir / "fuzz_disctree" / ("layout" + std::to_string(layout) + ".bin"), seed);
    }

    // The CHD target takes the file from byte 16 on (after the magic, the
    // header length and the version), and a short audio track after the data.
    const auto raw = quarn::test::RawFromIso(disc, quarn::test::RawMode::Mode2Form1);
    const auto chd = quarn::test::WriteCdzsChd({{"MODE2_RAW", raw}, {"AUDIO", std::vector<uint8_t>(2352 * 5, 3)}},
                                               {{3, 1}});
    Write(dir / "fuzz_chd" / "disc.bin", std::vector<uint8_t>(chd.begin() + 16, chd.end()));
    const std::string sheets[] = {
        std::string("FILE \"disc (Track 1).bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n") +
            "FILE \"disc (Track 2).bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n",
        "REM GENRE Game\r\nFILE disc.iso BINARY\r\n  TRACK 1 MODE1/2048\r\n  PREGAP 00:02:00\r\n",
        "FILE \"a.bin\" BINARY\n TRACK 01 MODE2/2336\n TRACK 02 AUDIO\nFILE \"self.cue\" BINARY\n TRACK 03 MODE1/2352\n",
    };
    for (size_t i = 0; i < std::size(sheets); ++i) {
        const std::string& text = sheets[i];
        Write(dir / "fuzz_cue" / ("sheet" + std::to_string(i) + ".cue"), std::vector<uint8_t>(text.begin(), text.end()));
    }
    return 0;
}
