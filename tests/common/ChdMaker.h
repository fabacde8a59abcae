// CHD files for tests: made by chdman (Debian's mame-tools) from a cue
// sheet, extracted again by it, and a small writer of our own for the codec
// Debian's chdman cannot write (cdzs: zstd for the sectors and the
// subchannel data), with a plain map code any reader must take.
#pragma once

#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reader/ChdCodec.h"

namespace quarn::test {

inline bool HaveChdman()
{
    return std::system("command -v chdman >/dev/null 2>&1") == 0;
}

inline std::vector<uint8_t> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// chdman createcd; false when it failed.
inline bool ChdmanCreate(const std::string& cue, const std::string& chd, const std::string& codec)
{
    const std::string cmd = "chdman createcd -f -i '" + cue + "' -o '" + chd + "' -c " + codec + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// chdman extractcd to one .bin, whose bytes are returned (empty on failure).
inline std::vector<uint8_t> ChdmanExtract(const std::string& chd, const std::string& stem)
{
    const std::string cmd = "chdman extractcd -f -i '" + chd + "' -o '" + stem + ".cue' -ob '" + stem +
                            ".bin' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return {};
    return ReadWhole(stem + ".bin");
}

struct ChdTrack {
    std::string type;             // "MODE2_RAW", "AUDIO", ...
    std::vector<uint8_t> frames;  // the track's sectors, 2352 bytes each
};

inline void PutBe(std::vector<uint8_t>& v, size_t at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// MSB-first bits, as the map is read.
struct BitWriter {
    std::vector<uint8_t> bytes;
    size_t bits = 0;
    void Put(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (bits % 8 == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
            ++bits;
        }
    }
};

// A version 5 CD CHD of hunks of 8 frames, every hunk compressed with cdzs,
// the tracks padded to four frames as the format has it. Audio frames are
// stored big-endian, as the format keeps them.
// copies: hunk -> the hunk it is stored as a copy of (any number, even a
// later hunk or itself, for tests of damage).
inline std::vector<uint8_t> WriteCdzsChd(const std::vector<ChdTrack>& tracks,
                                         const std::vector<std::pair<size_t, size_t>>& copies = {})
{
    constexpr uint32_t kFrames = 8;
    constexpr uint32_t kHunk = kFrames * 2448;
    std::vector<uint8_t> frames;  // 2448 bytes each
    std::string meta;
    std::vector<std::string> texts;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const size_t count = tracks[t].frames.size() / 2352;
        for (size_t f = 0; f < count; ++f) {
            const uint8_t* s = tracks[t].frames.data() + f * 2352;
            std::vector<uint8_t> frame(s, s + 2352);
            if (tracks[t].type == "AUDIO")
                for (size_t i = 0; i + 1 < frame.size(); i += 2)
                    std::swap(frame[i], frame[i + 1]);
            frame.resize(2448, 0);
            frames.insert(frames.end(), frame.begin(), frame.end());
        }
        frames.resize(frames.size() + ((count + 3) / 4 * 4 - count) * 2448, 0);
        texts.push_back("TRACK:" + std::to_string(t + 1) + " TYPE:" + tracks[t].type +
                        " SUBTYPE:NONE FRAMES:" + std::to_string(count) + " PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0");
    }
    const size_t hunks = (frames.size() + kHunk - 1) / kHunk;
    frames.resize(hunks * kHunk, 0);

    std::vector<uint8_t> file(124, 0);
    std::copy_n("MComprHD", 8, file.begin());
    PutBe(file, 8, 124, 4);
    PutBe(file, 12, 5, 4);
    PutBe(file, 16, chd::kCodecCdZstd, 4);
    PutBe(file, 32, frames.size(), 8);
    PutBe(file, 56, kHunk, 4);
    PutBe(file, 60, 2448, 4);

    // Metadata first, each entry naming the next.
    const uint64_t metaOffset = file.size();
    for (size_t t = 0; t < texts.size(); ++t) {
        const size_t at = file.size();
        const std::string& text = texts[t];
        file.resize(at + 16 + text.size() + 1, 0);
        PutBe(file, at, chd::Tag("CHT2"), 4);
        PutBe(file, at + 4, 0x01000000u | uint32_t(text.size() + 1), 4);
        std::copy(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 16));
        PutBe(file, at + 8, t + 1 < texts.size() ? file.size() : 0, 8);
    }
    PutBe(file, 48, metaOffset, 8);

    // The hunks: no sectors marked for restoring, then the two zstd frames.
    std::vector<std::vector<uint8_t>> packed;
    std::vector<uint16_t> crcs;
    for (size_t h = 0; h < hunks; ++h) {
        std::vector<uint8_t> sectors, sub;
        for (uint32_t f = 0; f < kFrames; ++f) {
            const uint8_t* fr = frames.data() + h * kHunk + f * 2448;
            sectors.insert(sectors.end(), fr, fr + 2352);
            sub.insert(sub.end(), fr + 2352, fr + 2448);
        }
        auto z = [](const std::vector<uint8_t>& in) {
            std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
            out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
            return out;
        };
        const auto zs = z(sectors), zb = z(sub);
        std::vector<uint8_t> hunk(3, 0);
        PutBe(hunk, 1, zs.size(), 2);
        hunk.insert(hunk.end(), zs.begin(), zs.end());
        hunk.insert(hunk.end(), zb.begin(), zb.end());
        packed.push_back(hunk);
        crcs.push_back(chd::Crc16(frames.data() + h * kHunk, kHunk));
    }

    // The map: all sixteen types coded in four bits each; every hunk of
    // type 0 with a 24-bit length and its CRC.
    auto copyOf = [&](size_t h) -> long {
        for (const auto& c : copies)
            if (c.first == h)
                return static_cast<long>(c.second);
        return -1;
    };
    BitWriter bits;
    for (int s = 0; s < 16; ++s)
        bits.Put(4, 4);
    for (size_t h = 0; h < hunks; ++h)
        bits.Put(copyOf(h) >= 0 ? 5 : 0, 4);
    for (size_t h = 0; h < hunks; ++h) {
        if (copyOf(h) >= 0) {
            bits.Put(static_cast<uint64_t>(copyOf(h)), 16);
            continue;
        }
        bits.Put(packed[h].size(), 24);
        bits.Put(crcs[h], 16);
    }
    std::vector<uint8_t> raw(hunks * 12, 0);
    const uint64_t mapOffset = file.size();
    const uint64_t firstHunk = mapOffset + 16 + bits.bytes.size();
    uint64_t at = firstHunk;
    for (size_t h = 0; h < hunks; ++h) {
        if (copyOf(h) >= 0) {
            raw[h * 12] = 5;
            PutBe(raw, h * 12 + 4, static_cast<uint64_t>(copyOf(h)), 6);
            continue;
        }
        PutBe(raw, h * 12 + 1, packed[h].size(), 3);
        PutBe(raw, h * 12 + 4, at, 6);
        PutBe(raw, h * 12 + 10, crcs[h], 2);
        at += packed[h].size();
    }
    file.resize(mapOffset + 16, 0);
    PutBe(file, mapOffset, bits.bytes.size(), 4);
    PutBe(file, mapOffset + 4, firstHunk, 6);
    PutBe(file, mapOffset + 10, chd::Crc16(raw.data(), raw.size()), 2);
    file[mapOffset + 12] = 24;
    file[mapOffset + 13] = 16;
    file.insert(file.end(), bits.bytes.begin(), bits.bytes.end());
    file.resize(firstHunk, 0);
    PutBe(file, 40, mapOffset, 8);
    for (size_t h = 0; h < hunks; ++h)
        if (copyOf(h) < 0)
            file.insert(file.end(), packed[h].begin(), packed[h].end());
    return file;
}

}  // namespace quarn::test
