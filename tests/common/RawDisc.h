// Builds raw CD images (2352-byte sectors) around a stream of user data, for
// tests of reading through sectors.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace quarn::test {

enum class RawSector {
    mode1,     // 2048 bytes of data at 16
    form1,     // mode 2 form 1: 2048 bytes at 24
    form2,     // mode 2 form 2: XA audio or video, no data
    audio,     // no sync pattern: an audio track
    noSync,    // a data sector whose sync pattern is damaged
};

struct RawImage {
    std::vector<uint8_t> file;
    // File offset of the user data of each data sector, in stream order.
    std::vector<uint64_t> dataAt;
    // The user data of every data sector in order, padding included.
    std::vector<uint8_t> stream;

    // File offset of stream byte i.
    uint64_t FileOffsetOf(uint64_t i) const { return dataAt[i / 2048] + i % 2048; }
};

inline uint8_t Bcd(unsigned v)
{
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

// Lays out `stream` through sectors of the kinds kindOf(sector) gives; a
// sector that holds no data takes none of the stream. The last data sector
// is padded with zeros; `trailing` sectors of kindOf's kind follow it (an
// audio track, say). Bytes outside the user data are noise with TIM
// identifier words in it, so that reading them by mistake shows.
inline RawImage BuildRaw(const std::vector<uint8_t>& stream, const std::function<RawSector(size_t)>& kindOf,
                         size_t trailing = 0)
{
    RawImage raw;
    std::mt19937 rng(11);
    auto noise = [&](uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            p[i] = static_cast<uint8_t>(rng() % 5 == 0 ? 0x10 : rng() % 3 == 0 ? 0 : rng());
    };
    size_t used = 0;
    size_t after = 0;
    for (size_t s = 0; used < stream.size() || after < trailing; ++s) {
        if (used >= stream.size())
            ++after;
        std::vector<uint8_t> sector(2352);
        noise(sector.data(), sector.size());
        const RawSector kind = kindOf(s);
        if (kind != RawSector::audio) {
            sector[0] = 0;
            for (int i = 1; i <= 10; ++i)
                sector[static_cast<size_t>(i)] = 0xFF;
            sector[11] = kind == RawSector::noSync ? 0xFE : 0;
            const unsigned frame = static_cast<unsigned>(s) + 150;
            sector[12] = Bcd(frame / 75 / 60);
            sector[13] = Bcd(frame / 75 % 60);
            sector[14] = Bcd(frame % 75);
            sector[15] = kind == RawSector::mode1 || kind == RawSector::noSync ? 1 : 2;
            if (kind == RawSector::form1 || kind == RawSector::form2) {
                const uint8_t sub = kind == RawSector::form2 ? 0x64 : 0x08;
                const uint8_t head[4] = {1, 0, sub, 0};
                for (int i = 0; i < 4; ++i)
                    sector[16 + static_cast<size_t>(i)] = sector[20 + static_cast<size_t>(i)] = head[i];
            }
        }
        const bool data = kind == RawSector::mode1 || kind == RawSector::form1;
        if (data && used < stream.size()) {
            const size_t start = kind == RawSector::mode1 ? 16 : 24;
            raw.dataAt.push_back(raw.file.size() + start);
            const size_t n = std::min<size_t>(2048, stream.size() - used);
            std::copy(stream.begin() + static_cast<std::ptrdiff_t>(used),
                      stream.begin() + static_cast<std::ptrdiff_t>(used + n), sector.begin() + static_cast<std::ptrdiff_t>(start));
            std::fill(sector.begin() + static_cast<std::ptrdiff_t>(start + n),
                      sector.begin() + static_cast<std::ptrdiff_t>(start + 2048), 0);
            used += n;
        } else if (data) {
            const size_t start = kind == RawSector::mode1 ? 16 : 24;
            raw.dataAt.push_back(raw.file.size() + start);
            std::fill(sector.begin() + static_cast<std::ptrdiff_t>(start),
                      sector.begin() + static_cast<std::ptrdiff_t>(start + 2048), 0);
        }
        if (data) {
            const size_t start = kind == RawSector::mode1 ? 16 : 24;
            raw.stream.insert(raw.stream.end(), sector.begin() + static_cast<std::ptrdiff_t>(start),
                              sector.begin() + static_cast<std::ptrdiff_t>(start + 2048));
        }
        raw.file.insert(raw.file.end(), sector.begin(), sector.end());
    }
    return raw;
}

// The same sectors written with another stride: 2448 puts 96 subchannel
// bytes (noise with identifier words) after each sector, 2336 drops each
// sector's 16 bytes of sync and header (meant for mode 2 images).
inline RawImage Restride(const RawImage& raw, uint32_t stride)
{
    RawImage out;
    out.stream = raw.stream;
    std::mt19937 rng(5);
    const size_t sectors = raw.file.size() / 2352;
    for (size_t s = 0; s < sectors; ++s) {
        const auto sector = raw.file.begin() + static_cast<std::ptrdiff_t>(s * 2352);
        if (stride == 2336) {
            out.file.insert(out.file.end(), sector + 16, sector + 2352);
        } else {
            out.file.insert(out.file.end(), sector, sector + 2352);
            for (int i = 0; i < 96; ++i)
                out.file.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? 0x10 : rng() % 3 == 0 ? 0 : rng()));
        }
    }
    for (uint64_t at : raw.dataAt)
        out.dataAt.push_back(at / 2352 * stride + at % 2352 - (stride == 2336 ? 16 : 0));
    return out;
}

}  // namespace quarn::test
