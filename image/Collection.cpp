// Collection files: an 84-byte header, then one entry per read result with
// its image entries and their thumbnails. Every number is little-endian.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "image/ByteOrder.h"
#include "image/EntryReader.h"
#include "image/EntryWriter.h"
#include "image/PicSize.h"
#include "image/ReadResult.h"
#include "image/Writers.h"
#include "image/TimImage.h"
#include "platform/File.h"

namespace quarn {
namespace {

constexpr uint8_t kMagic[4] = {'Q', 'N', 'R', 'K'};
constexpr size_t kDescriptionOffset = 6;
constexpr size_t kDescriptionSize = 64;
constexpr size_t kImageCountOffset = 72;
constexpr size_t kThumbSizeOffset = 76;
constexpr size_t kResultCountOffset = 80;
constexpr size_t kImageBlockSize = 44;
// Path length, display name length, error code and image count.
constexpr uint64_t kMinResultEntry = 16;

void Write32(CEntryWriter& file, uint32_t v)
{
    uint8_t b[4];
    Put32(b, v);
    file.Write(b, 4);
}

// Bytes a collection is read, and written, in at a time.
constexpr size_t kReadBuffer = 256 * 1024;
constexpr size_t kWriteBuffer = 256 * 1024;

bool Read32(CEntryReader& file, uint32_t& v)
{
    uint8_t b[4];
    if (!file.ReadExact(b, 4))
        return false;
    v = Get32(b);
    return true;
}

uint64_t Remaining(const CEntryReader& file)
{
    return file.Remaining();
}

bool ReadText(CEntryReader& file, std::string& text)
{
    uint32_t n = 0;
    if (!Read32(file, n) || n > kMaxEntryPath || n > Remaining(file))
        return false;
    text.assign(n, '\0');
    return file.ReadExact(text.data(), n);
}

void WriteText(CEntryWriter& file, const std::string& text)
{
    Write32(file, static_cast<uint32_t>(text.size()));
    file.Write(text.data(), text.size());
}

// Bits per pixel of the display bitmap a record of this depth holds.
int BitmapBitsFor(int depth)
{
    switch (depth) {
    case 4: return 4;
    case 8: return 8;
    case 16:
    case 24: return 24;
    default: return 0;
    }
}

// What SaveCollection can store faithfully; anything else would load back
// as something else, or not at all.
bool CanStore(const CReadResult& result)
{
    if (result.m_strPath.size() > kMaxEntryPath || result.m_strDisplayName.size() > kMaxEntryPath)
        return false;
    if (result.m_images.size() > std::numeric_limits<int32_t>::max())
        return false;
    for (const auto& image : result.m_images) {
        if (image->m_source.offset < 0 || static_cast<uint64_t>(image->m_source.offset) > std::numeric_limits<uint32_t>::max())
            return false;
    }
    return true;
}

}  // namespace

CEntryReader::CEntryReader(const CFile& file) : m_file(file), m_length(file.GetLength()) {}

bool CEntryReader::ReadExact(void* buffer, size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        if (m_at == m_size) {
            if (count >= kReadBuffer) {
                // Large blocks go straight to their place.
                const size_t got = m_file.ReadAt(m_next, out, count);
                m_next += got;
                return got == count;
            }
            if (!m_buffer)
                m_buffer.reset(new uint8_t[kReadBuffer]);
            m_at = 0;
            m_size = m_file.ReadAt(m_next, m_buffer.get(), kReadBuffer);
            m_next += m_size;
            if (m_size == 0)
                return false;
        }
        const size_t take = std::min(count, m_size - m_at);
        std::memcpy(out, m_buffer.get() + m_at, take);
        m_at += take;
        out += take;
        count -= take;
    }
    return true;
}

CEntryWriter::CEntryWriter(CFile& file) : m_file(file) {}

void CEntryWriter::Write(const void* data, size_t count)
{
    if (m_fill + count > kWriteBuffer)
        Flush();
    if (count >= kWriteBuffer) {
        // Large blocks go straight to the file.
        m_file.Write(data, count);
        return;
    }
    if (!m_buffer)
        m_buffer.reset(new uint8_t[kWriteBuffer]);
    std::memcpy(m_buffer.get() + m_fill, data, count);
    m_fill += count;
}

void CEntryWriter::Flush()
{
    if (m_fill == 0)
        return;
    const size_t fill = m_fill;
    m_fill = 0;
    m_file.Write(m_buffer.get(), fill);
}

uint64_t CEntryReader::Remaining() const
{
    const uint64_t pos = m_next - (m_size - m_at);
    return m_length > pos ? m_length - pos : 0;
}

void CTimImage::SaveEntry(CEntryWriter& file) const
{
    if (m_source.offset < 0 || static_cast<uint64_t>(m_source.offset) > std::numeric_limits<uint32_t>::max())
        throw CFileException(CFileException::generic);
    uint8_t block[kImageBlockSize] = {};
    Put16(block + 0, m_layout.clutColors);
    Put16(block + 2, m_layout.clutRows);
    Put16(block + 4, m_layout.x);
    Put16(block + 6, m_layout.y);
    Put16(block + 8, m_layout.width);
    Put16(block + 10, m_layout.height);
    block[12] = static_cast<uint8_t>(m_layout.depth);
    Put32(block + 16, static_cast<uint32_t>(m_source.offset));
    Put32(block + 20, static_cast<uint32_t>(m_source.number));
    Put32(block + 24, m_pBitmap ? m_nBitmapSize : 0);
    Put32(block + 28, static_cast<uint32_t>(m_thumb.left));
    Put32(block + 32, static_cast<uint32_t>(m_thumb.top));
    Put32(block + 36, static_cast<uint32_t>(m_thumb.width));
    Put32(block + 40, static_cast<uint32_t>(m_thumb.height));
    file.Write(block, sizeof block);
    if (m_pBitmap && m_nBitmapSize)
        file.Write(m_pBitmap.get(), m_nBitmapSize);
}

bool CTimImage::LoadEntry(CEntryReader& file)
{
    uint8_t block[kImageBlockSize];
    if (!file.ReadExact(block, sizeof block))
        return false;
    const uint32_t size = Get32(block + 24);
    const int depth = block[12];
    // Read whole and checked before they narrow into the record's placement.
    struct {
        int32_t left, top, width, height;
    } thumb;
    thumb.left = static_cast<int32_t>(Get32(block + 28));
    thumb.top = static_cast<int32_t>(Get32(block + 32));
    thumb.width = static_cast<int32_t>(Get32(block + 36));
    thumb.height = static_cast<int32_t>(Get32(block + 40));
    const int bits = BitmapBitsFor(depth);
    // A damaged size field must fail here, before the allocation: a sparse
    // file can make Remaining() as large as it likes.
    if (bits == 0 || size > kMaxThumbnailBitmap || size > Remaining(file))
        return false;
    if (thumb.left < 0 || thumb.top < 0 || thumb.width < 0 || thumb.height < 0 ||
        int64_t{thumb.left} + thumb.width > kMaxThumbBox || int64_t{thumb.top} + thumb.height > kMaxThumbBox)
        return false;

    std::unique_ptr<uint8_t[]> bitmap(new uint8_t[size]);
    if (!file.ReadExact(bitmap.get(), size))
        return false;
    // The grid draws this bitmap with the record's depth and placement, so
    // all three must agree before the record is kept.
    CDibInfo info;
    if (!ParseDib(bitmap.get(), size, info) || info.bits != bits)
        return false;
    if (thumb.width > info.width || thumb.height > info.height)
        return false;

    CTimLayout layout;
    layout.depth = depth;
    layout.clutColors = Get16(block + 0);
    layout.clutRows = Get16(block + 2);
    layout.x = Get16(block + 4);
    layout.y = Get16(block + 6);
    layout.width = Get16(block + 8);
    layout.height = Get16(block + 10);
    // Header values no scan could have found keep the block sizes at 0; the
    // record still shows what the file holds.
    CompleteTimLayout(layout);

    Clear();
    m_layout = layout;
    m_thumb = {static_cast<int16_t>(thumb.left), static_cast<int16_t>(thumb.top), static_cast<int16_t>(thumb.width),
               static_cast<int16_t>(thumb.height)};
    // The offset is unsigned: images from 2 GiB to 4 GiB keep their place.
    m_source.offset = Get32(block + 16);
    m_source.number = static_cast<int32_t>(Get32(block + 20));
    m_nBitmapSize = size;
    m_pBitmap = std::move(bitmap);
    return true;
}

void CReadResult::SaveEntry(CEntryWriter& file) const
{
    if (!CanStore(*this))
        throw CFileException(CFileException::generic);
    WriteText(file, m_strPath);
    WriteText(file, m_strDisplayName);
    Write32(file, static_cast<uint32_t>(m_nErrorCode));
    Write32(file, static_cast<uint32_t>(m_images.size()));
    for (const auto& image : m_images)
        image->SaveEntry(file);
}

bool CReadResult::LoadEntry(CEntryReader& file)
{
    uint32_t errorCode = 0, count = 0;
    if (!ReadText(file, m_strPath) || !ReadText(file, m_strDisplayName) || !Read32(file, errorCode) ||
        !Read32(file, count))
        return false;
    m_nErrorCode = static_cast<int32_t>(errorCode);
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        count > Remaining(file) / kImageBlockSize)
        return false;
    m_images.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto image = std::make_unique<CTimImage>();
        if (!image->LoadEntry(file))
            return false;
        image->m_source.result = this;
        m_images.push_back(std::move(image));
    }
    return true;
}

bool CReadResultList::SaveCollection(const std::string& path, const std::string& description, int32_t picSize,
                                     FileWriteResult* outcome)
{
    if (outcome)
        *outcome = FileWriteResult{CFileException::generic, 0};
    auto lock = Lock();
    uint64_t imageCount = 0;
    for (size_t i = 0; i < GetResultCount(); ++i) {
        const CReadResult* result = GetResult(i);
        // Checked before the file is touched, so that an earlier collection
        // of the same name is not truncated by a save that cannot succeed.
        if (!CanStore(*result))
            return false;
        imageCount += result->m_images.size();
    }
    if (imageCount > std::numeric_limits<uint32_t>::max() ||
        GetResultCount() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return false;

    CCollectionHeader header;
    header.version = kCollectionVersion;
    header.description = CutDescription(description);
    header.imageCount = static_cast<uint32_t>(imageCount);
    header.picSize = static_cast<uint32_t>(picSize);
    header.resultCount = static_cast<uint32_t>(GetResultCount());
    uint8_t bytes[kCollectionHeaderSize];
    WriteCollectionHeader(header, bytes);
    m_header = header;

    // Saving over an earlier collection must not destroy it when the write
    // fails half way, so the new file is made beside it and renamed over it.
    const FileWriteResult result = WriteFileByRename(path, [&](CFile& file) {
        CEntryWriter writer(file);
        writer.Write(bytes, sizeof bytes);
        for (size_t i = 0; i < GetResultCount(); ++i)
            GetResult(i)->SaveEntry(writer);
        writer.Flush();
    });
    if (outcome)
        *outcome = result;
    return result.Ok();
}

bool CReadResultList::LoadCollection(const std::string& path)
{
    CFile file;
    if (!file.Open(path, CFile::Mode::Read))
        return false;
    bool ok = false;
    try {
        CEntryReader reader(file);
        ok = [&] {
            uint8_t bytes[kCollectionHeaderSize];
            if (!reader.ReadExact(bytes, sizeof bytes) || !ParseCollectionHeader(bytes, m_header) ||
                m_header.version != kCollectionVersion)
                return false;
            const int32_t count = static_cast<int32_t>(m_header.resultCount);
            if (count <= 0)
                return true;
            if (static_cast<uint64_t>(count) > Remaining(reader) / kMinResultEntry)
                return false;
            for (int32_t i = 0; i < count; ++i) {
                auto result = std::make_unique<CReadResult>();
                if (!result->LoadEntry(reader))
                    return false;
                AddResult(std::move(result));
            }
            return true;
        }();
    } catch (const CFileException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        RemoveAll();
    return ok;
}

bool ParseCollectionHeader(const uint8_t bytes[kCollectionHeaderSize], CCollectionHeader& header)
{
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return false;
    header.version = Get16(bytes + 4);
    // The last byte of the field always ends the text, whatever the file says.
    const char* text = reinterpret_cast<const char*>(bytes + kDescriptionOffset);
    header.description.assign(text, strnlen(text, kDescriptionSize - 1));
    header.imageCount = Get32(bytes + kImageCountOffset);
    header.picSize = Get32(bytes + kThumbSizeOffset);
    header.resultCount = Get32(bytes + kResultCountOffset);
    return true;
}

void WriteCollectionHeader(const CCollectionHeader& header, uint8_t bytes[kCollectionHeaderSize])
{
    std::memset(bytes, 0, kCollectionHeaderSize);
    std::memcpy(bytes, kMagic, sizeof kMagic);
    Put16(bytes + 4, header.version);
    const std::string text = CutDescription(header.description);
    std::memcpy(bytes + kDescriptionOffset, text.data(), text.size());
    Put32(bytes + kImageCountOffset, header.imageCount);
    Put32(bytes + kThumbSizeOffset, header.picSize);
    Put32(bytes + kResultCountOffset, header.resultCount);
}

bool PeekCollectionHeader(const std::string& path, CCollectionHeader& header)
{
    CFile file;
    if (!file.Open(path, CFile::Mode::Read))
        return false;
    uint8_t bytes[kCollectionHeaderSize];
    try {
        if (!file.ReadExact(bytes, sizeof bytes))
            return false;
    } catch (const CFileException&) {
        return false;
    }
    return ParseCollectionHeader(bytes, header);
}

void CReadResultList::Swap(CReadResultList& other)
{
    if (this == &other)
        return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_results.swap(other.m_results);
    std::swap(m_imageCount, other.m_imageCount);
    std::swap(m_header, other.m_header);
    m_viewIterator = other.m_viewIterator = {};
    m_gridIterator = other.m_gridIterator = {};
}

std::string CutDescription(const std::string& text)
{
    constexpr size_t kMax = kDescriptionSize - 1;
    // A description ends at its first zero byte in the file anyway.
    const std::string text0 = text.substr(0, std::min(text.find('\0'), text.size()));
    return text0.substr(0, Utf8Prefix(text0, kMax));
}

}  // namespace quarn
