// What the CHD container's two files share: the hunk kinds of the map, the
// map entries and tracks, and the open file's state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/File.h"
#include "reader/ChdCodec.h"
#include "reader/ChdFile.h"

namespace quarn {
namespace chd {

enum : uint8_t {
    kTypeCodec0 = 0,
    kTypeCodec3 = 3,
    kTypeNone = 4,
    kTypeSelf = 5,
    kTypeParent = 6,
    kTypeRleSmall = 7,
    kTypeRleLarge = 8,
    kTypeSelf0 = 9,
    kTypeSelf1 = 10,
    kTypeParentSelf = 11,
    kTypeParent0 = 12,
    kTypeParent1 = 13,
    kTypeZero = 0xFF,  // our own: a hunk of zeros (an uncompressed map's empty entry)
};

inline uint64_t Be(const uint8_t* p, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

[[noreturn]] inline void Damaged()
{
    throw CFileException(kCauseChdDamaged);
}

struct CHunk {
    uint8_t type = kTypeZero;
    uint32_t length = 0;
    uint64_t offset = 0;
    uint16_t crc = 0;
    bool hasCrc = false;
};

struct CTrack {
    uint64_t streamStart = 0;
    uint64_t frames = 0;
    uint32_t dataSize = 0;
    uint64_t chdFrame = 0;
    bool audio = false;
    SectorShape shape = SectorShape::raw;
};

// The sector size and shape each track type of the metadata names.
}  // namespace chd

struct CChdFile::Impl {
    const CFile* file = nullptr;
    uint64_t fileLength = 0;
    uint64_t owner = 0;
    uint32_t hunkBytes = 0;
    uint32_t codecs[4] = {};
    std::vector<chd::CHunk> map;
    std::vector<chd::CTrack> tracks;
    std::vector<CSectorRun> runs;
    uint64_t length = 0;

    void ReadMap(uint64_t mapOffset, uint64_t hunkCount);
    void ReadTracks(uint64_t metaOffset, int32_t& cause);
    std::shared_ptr<const std::vector<uint8_t>> Hunk(uint64_t index, std::vector<uint8_t>& scratch) const;
    void Decode(uint64_t index, uint8_t* out, std::vector<uint8_t>& scratch) const;
    void ReadFile(uint64_t offset, uint8_t* out, size_t count) const
    {
        if (offset > fileLength || count > fileLength - offset)
            chd::Damaged();
        if (file->ReadAt(offset, out, count) != count)
            chd::Damaged();
    }
};


}  // namespace quarn
