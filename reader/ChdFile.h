// A CHD file (version 5) of a CD, read as its decoded disc: the tracks'
// sectors one after the other, 2352 bytes each (2048 or 2336 for tracks
// stored so), without the subchannel data and without the padding the
// format puts after each track. This stream is byte for byte the single
// .bin an extraction of the CHD writes, so offsets in it are offsets in
// that .bin.
//
// Every field of the file is outside data: the header, the map and every
// hunk are checked before they are used, and a hunk whose data or CRC does
// not hold throws a file exception when it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "reader/ByteSource.h"

namespace quarn {

class CFile;

// Causes a refused CHD gives its read result, beyond the file causes.
inline constexpr int32_t kCauseChdVersion = 15;   // not version 5
inline constexpr int32_t kCauseChdParent = 16;    // needs a parent CHD
inline constexpr int32_t kCauseChdNotCd = 17;     // a hard disk, laserdisc or other CHD
inline constexpr int32_t kCauseChdDamaged = 18;   // map, metadata or a hunk does not hold

// True when the first bytes of a file are a CHD's magic.
bool IsChdHead(const uint8_t* head);

class CChdFile {
public:
    ~CChdFile();
    CChdFile(const CChdFile&) = delete;
    CChdFile& operator=(const CChdFile&) = delete;

    // Reads the header, map and track list of the CHD in `file` (which must
    // stay open while the object lives). Null with `cause` 0 when the file is
    // no CHD; null with a cause when it is one this reader refuses.
    // `identity` names the file as it is now (device, inode, length, change
    // time): decoded hunks are kept under it, so that the next open of the
    // same unchanged file finds them.
    static std::unique_ptr<CChdFile> Open(const CFile& file, uint64_t fileLength, uint64_t identity, int32_t& cause);

    uint64_t StreamLength() const;
    // The tracks in stream order: raw 2352-byte sectors for data stored raw,
    // no data for audio, cooked 2048 or headless 2336 for those modes.
    const std::vector<CSectorRun>& Runs() const;
    // Bytes of the decoded disc from `offset`; fewer only at the end. Any
    // number of threads may read at once; each hunk the range needs is
    // decoded once and kept in a cache of bounded size. Throws a file
    // exception (kCauseChdDamaged, or the read's cause) when a hunk of the
    // range fails, so a reader that wants what lies before a damaged hunk
    // reads in pieces.
    size_t Read(uint64_t offset, void* buffer, size_t count) const;

    uint32_t HunkBytes() const;
    uint64_t HunkCount() const;

private:
    struct Impl;
    explicit CChdFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quarn
