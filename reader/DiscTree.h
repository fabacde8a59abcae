// The ISO 9660 file tree of a disc image, to tell for each image found which
// file of the disc holds it and where inside that file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reader/ByteSource.h"

namespace quarn {

// A disc as the drive reads it: numbered sectors of 2048 user bytes.
class IDiscSectors {
public:
    static constexpr uint32_t kUserBytes = kUserSectorSize;
    virtual ~IDiscSectors() = default;
    virtual uint64_t SectorCount() const = 0;
    // The user bytes of sector n into out (kUserBytes long); false when the
    // sector holds none (audio, XA form 2, damage) or cannot be read.
    virtual bool ReadUserSector(uint64_t n, uint8_t* out) = 0;
};

// Where a byte of the disc lies in the disc's files.
struct CDiscPlace {
    std::string path;     // "/DATA/TEXTURE/CHECK01.TIM"
    uint64_t offset = 0;  // inside that file, counting the user bytes of its sectors only
};

class CDiscTree {
public:
    // Directories below the root that are read at most; deeper ones make the tree damaged.
    static constexpr int kMaxDepth = 16;
    // Directory sectors read at most over the whole tree, in bytes; real discs use a few hundred KiB.
    static constexpr uint64_t kMaxDirectoryBytes = 16u << 20;

    struct File {
        uint32_t dir = 0;        // index into the tree's directories
        std::string name;        // without its version and a trailing dot
        uint32_t sector = 0;     // first sector of the data
        uint32_t length = 0;     // bytes
        uint64_t base = 0;       // offset in the file of this extent's first byte (parts of a multi-extent file)
    };

    // Reads the primary volume's tree from sector 16 on. False, with no files,
    // when the disc has none or anything in its directories is damaged: a loop,
    // a directory read twice, one deeper than kMaxDepth, a directory extent or
    // record that leaves the disc or its sector. A file whose extent leaves the
    // disc is left out; the rest of the tree stands.
    bool Read(IDiscSectors& disc);
    void Clear();

    // Files in the order of their records, depth first (the parts of a
    // multi-extent file one by one).
    const std::vector<File>& Files() const { return m_files; }
    std::string PathOf(const File& file) const;
    size_t FilesLeftOut() const { return m_leftOut; }

    // The file whose data holds user byte `byte` of sector `sector`, with
    // that byte's offset inside it; when extents overlap, the one that starts
    // last, then the first in directory order.
    std::optional<CDiscPlace> PlaceOf(uint64_t sector, uint32_t byte) const;

private:
    struct Dir {
        uint32_t parent = 0;
        std::string name;
    };
    bool ReadDirectory(IDiscSectors& disc, uint32_t dirIndex, uint32_t sector, uint32_t length, int depth,
                       uint64_t& budget, std::set<uint32_t>& seen);
    void Index();

    std::vector<Dir> m_dirs;
    std::vector<File> m_files;
    size_t m_leftOut = 0;
    // The disc's bytes cut where the answer of PlaceOf changes: from
    // m_spans[k].start on (to the next start) the bytes lie in file
    // m_spans[k].file, or in none (kNoFile). Built once per tree, so that a
    // look-up is one binary search however the files overlap.
    static constexpr uint32_t kNoFile = UINT32_MAX;
    struct Span {
        uint64_t start;
        uint32_t file;
    };
    std::vector<Span> m_spans;
};

// A disc image file: a plain ISO image (2048-byte sectors) or a raw CD image
// (2352-byte sectors), opened for its tree and read through the same byte
// source as the scan.
class CDiscImage : public IDiscSectors {
public:
    enum class Layout { None, Plain, Raw };

    // Opens the file and reads its tree. False when the file is not a disc
    // image, cannot be read, or its tree is damaged; PlaceOf then finds nothing.
    bool Open(const std::string& path);
    Layout GetLayout() const { return m_layout; }
    const CDiscTree& Tree() const { return m_tree; }
    bool HasTree() const { return m_hasTree; }

    // The place of the byte at a file offset; none outside the disc's files,
    // outside a sector's user bytes, after a read error, or without a tree.
    std::optional<CDiscPlace> PlaceOf(uint64_t fileOffset);

    uint64_t SectorCount() const override { return m_source.SectorCount(); }
    bool ReadUserSector(uint64_t n, uint8_t* out) override { return m_source.ReadUserSector(n, out); }

private:
    CByteSource m_source;
    Layout m_layout = Layout::None;
    CDiscTree m_tree;
    bool m_hasTree = false;
};

// The place of an image at `offset` of the file at `path`, from trees kept
// for the last few disc images asked about (each read once while the file
// stays as it was). Safe from any thread.
std::optional<CDiscPlace> FindDiscPlace(const std::string& path, int64_t offset);

// A file name stem for an image in a disc file: the path from the root with
// '/' as '_' and without the last name's extension; bytes that have no place
// in a file name become '_'.
std::string DiscFileStem(const std::string& discPath);

}  // namespace quarn
