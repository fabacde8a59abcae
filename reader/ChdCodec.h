// The decompressors a CD CHD's hunks are made with, and the CD wrapper that
// splits a hunk into sector data and subchannel data. Every input is outside
// data: each decoder gives exactly the bytes asked for, or fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn::chd {

inline constexpr uint32_t kFrameBytes = 2448;   // one CD frame: sector and subchannel
inline constexpr uint32_t kSectorBytes = 2352;
inline constexpr uint32_t kSubcodeBytes = 96;

constexpr uint32_t Tag(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}
inline constexpr uint32_t kCodecNone = 0;
inline constexpr uint32_t kCodecZlib = Tag("zlib");
inline constexpr uint32_t kCodecLzma = Tag("lzma");
inline constexpr uint32_t kCodecZstd = Tag("zstd");
inline constexpr uint32_t kCodecCdLzma = Tag("cdlz");
inline constexpr uint32_t kCodecCdZlib = Tag("cdzl");
inline constexpr uint32_t kCodecCdFlac = Tag("cdfl");
inline constexpr uint32_t kCodecCdZstd = Tag("cdzs");

// True for the codecs this reader decodes.
bool KnownCodec(uint32_t codec);

// Raw deflate: true when the stream ends within `size` having given exactly
// `want` bytes.
bool Inflate(const uint8_t* src, size_t size, uint8_t* dst, size_t want);
// Raw LZMA without end mark, with the properties the format derives from the
// length of what was compressed (`want`).
bool Unlzma(const uint8_t* src, size_t size, uint8_t* dst, size_t want);
// A zstd frame of exactly `want` bytes.
bool Unzstd(const uint8_t* src, size_t size, uint8_t* dst, size_t want);
// FLAC frames of 16-bit stereo at 44.1 kHz without a stream header, decoded
// to big-endian samples; *used receives the bytes the frames took.
bool Unflac(const uint8_t* src, size_t size, uint8_t* dst, size_t want, size_t* used);

// CRC-16 (polynomial 0x1021, start 0xFFFF) as the map and the hunks carry it.
uint16_t Crc16(const uint8_t* data, size_t size);

// Writes the sync pattern and the P and Q parity of a mode 1 or mode 2
// form 1 sector (2352 bytes) whose data, header and EDC are in place.
void RestoreSector(uint8_t* sector);

// Decodes one hunk of `hunkBytes` (whole frames) compressed with `codec`
// into `dst`. `scratch` is reused between calls of one thread.
bool DecodeHunk(uint32_t codec, const uint8_t* src, size_t size, uint8_t* dst, uint32_t hunkBytes,
                std::vector<uint8_t>& scratch);

}  // namespace quarn::chd
