// Per-file read results and the list of them that a document owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "image/ImageRecords.h"
#include "image/TimImage.h"

namespace quarn {

class CEntryReader;
class CEntryWriter;
class CFile;
struct FileWriteResult;

class CReadResult {
public:
    CReadResult() = default;
    virtual ~CReadResult();
    CReadResult(const CReadResult&) = delete;
    CReadResult& operator=(const CReadResult&) = delete;

    std::string m_strPath;
    std::string m_strDisplayName;
    int32_t m_nErrorCode = 0;
    CImageRecords m_images;  // each record's source names this result

    void SaveEntry(CEntryWriter& file) const;  // throws CFileException
    bool LoadEntry(CEntryReader& file);        // false on any short or bad field
};

// Position in the image sequence: the next read result to visit, and the next
// image within the current one. Indices stay valid while the lists grow.
struct CImageIterator {
    size_t nextResult = 0;     // index of the next read result to visit
    size_t current = SIZE_MAX; // index of the current read result, none when SIZE_MAX
    size_t nextImage = 0;      // index of the next image in the current read result
};

inline constexpr size_t kCollectionHeaderSize = 84;
inline constexpr uint16_t kCollectionVersion = 0x0100;

// The fixed header of a collection file: magic, version, description, the
// image count, the Pic Size its thumbnails were made for and the count of
// read results. Every reader of a header goes through this, so its layout
// is defined in one place.
struct CCollectionHeader {
    uint16_t version = 0;
    std::string description;  // at most 63 bytes, no zero byte
    uint32_t imageCount = 0;
    uint32_t picSize = 0;
    uint32_t resultCount = 0;

    bool operator==(const CCollectionHeader&) const = default;
};
// From the header bytes; false when the magic does not match.
bool ParseCollectionHeader(const uint8_t bytes[kCollectionHeaderSize], CCollectionHeader& header);
// The header bytes, with the magic; the description cut as CutDescription cuts it.
void WriteCollectionHeader(const CCollectionHeader& header, uint8_t bytes[kCollectionHeaderSize]);

class CReadResultList {
public:
    CReadResultList();
    virtual ~CReadResultList();
    CReadResultList(const CReadResultList&) = delete;
    CReadResultList& operator=(const CReadResultList&) = delete;

    // The reader thread appends while the window counts and walks. Every
    // member below takes this lock itself; a caller may hold it across a walk
    // (it is recursive) but never while waiting for the reader.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_mutex); }

    void AddResult(std::unique_ptr<CReadResult> result);
    // Appends to a result that is in the list (a result still being built
    // before AddResult may take images into its m_images directly).
    void AddImage(CReadResult* result, std::unique_ptr<CTimImage> image);
    // The first count of `images`, moved to the end of result's images at
    // once (their thumbnails where they lie); `images` is left empty.
    void AddImages(CReadResult* result, CImageRecords& images, size_t count);
    void RemoveAll();
    bool HasImages() const;
    size_t GetImageCount() const;
    size_t GetResultCount() const;
    // Read result by index (null past the end). The pointer stays valid until RemoveAll.
    CReadResult* GetResult(size_t index) const;
    bool SeekImage(CImageIterator& it, size_t index) const;
    CTimImage* GetNextImage(CImageIterator& it) const;
    // Record at an index of the image sequence, or null.
    CTimImage* GetImage(size_t index) const;
    // Counts per depth: [0] 4-bit, [1] 8-bit, [2] 16-bit, [3] 24-bit.
    void CountByDepth(size_t counts[4]) const;

    // Collection files. A save replaces the file by rename, so a failed save
    // leaves an earlier file of that name as it was; outcome (when given)
    // tells what failed. A load fills this list, which must be empty, and
    // empties it again on failure.
    bool SaveCollection(const std::string& path, const std::string& description, int32_t picSize,
                        FileWriteResult* outcome = nullptr);
    bool LoadCollection(const std::string& path);
    // Exchanges the contents (results, counts, header) under both locks;
    // both lists' iterators start again. A collection is loaded into a list of
    // its own and swapped in only once it loaded, so a damaged file loses nothing.
    void Swap(CReadResultList& other);

    CImageIterator m_viewIterator;
    CImageIterator m_gridIterator;
    // The header of the collection this list was loaded from or last saved
    // to; empty otherwise.
    CCollectionHeader m_header;

private:
    // Images just added to result count once it is in the list; the lock is held.
    void CountAdded(const CReadResult* result, size_t added);

    mutable std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<CReadResult>> m_results;
    size_t m_imageCount = 0;
};

// Reads the header of a collection file; true when the magic matches.
bool PeekCollectionHeader(const std::string& path, CCollectionHeader& header);
// The description cut to at most 63 bytes, never inside a UTF-8 character.
std::string CutDescription(const std::string& text);

// The largest thumbnail bitmap any image can have: 1024 x 512 at 24 bits with
// its header and the largest colour table.
inline constexpr uint32_t kMaxThumbnailBitmap = kDibHeaderSize + 256 * 4 + 1024 * 3 * 512;

// Paths in collection entries may be this long (the system's limit).
inline constexpr uint32_t kMaxEntryPath = 4096;

}  // namespace quarn
