#include "reader/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace quarn {
namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// Raw sectors read at once for reads through the source; a whole image of
// the largest size is a few dozen of these.
constexpr uint32_t kBlockSectors = 16;

}  // namespace

CSectorData RawSectorData(const uint8_t* head)
{
    if (std::memcmp(head, kSync, sizeof kSync) != 0)
        return {};
    switch (head[15]) {
    case 1: return {16, kUserSectorSize};
    case 2:
        // Sub-mode bit 5 marks form 2, whose 2324 bytes are audio or video
        // without error correction; it holds no file data.
        if ((head[18] & 0x20) == 0)
            return {24, kUserSectorSize};
        return {};
    default: return {};
    }
}

bool IsRawImage(const uint8_t* head, uint64_t length)
{
    return length > 0 && length % kRawSectorSize == 0 && std::memcmp(head, kSync, sizeof kSync) == 0 &&
           (head[15] == 1 || head[15] == 2);
}

bool CByteSource::Open(const std::string& path, SectorMode mode, int32_t* cause)
{
    Close();
    if (!m_file.Open(path, CFile::Mode::Read, cause))
        return false;
    try {
        m_length = m_file.GetLength();
        if (mode == SectorMode::automatic && m_length >= kRawSectorSize && m_length % kRawSectorSize == 0) {
            uint8_t head[kSectorHeadSize];
            if (m_file.ReadAt(0, head, sizeof head) == sizeof head && IsRawImage(head, m_length))
                m_layout = ByteLayout::raw2352;
        }
    } catch (const CFileException& e) {
        Close();
        if (cause)
            *cause = e.Cause() ? e.Cause() : CFileException::generic;
        return false;
    }
    return true;
}

void CByteSource::Close()
{
    m_file.Close();
    m_length = 0;
    m_layout = ByteLayout::plain;
    m_block.reset();
    m_blockFirst = 0;
    m_blockCount = 0;
}

size_t CByteSource::Read(uint64_t fileOffset, void* buffer, size_t count, uint64_t* next)
{
    auto* out = static_cast<uint8_t*>(buffer);
    if (m_layout == ByteLayout::raw2352)
        return ReadRaw(fileOffset, out, count, true, next);
    size_t got = 0;
    if (fileOffset < m_length)
        got = m_file.ReadAt(fileOffset, out, static_cast<size_t>(std::min<uint64_t>(count, m_length - fileOffset)));
    if (next)
        *next = fileOffset + got;
    return got;
}

size_t CByteSource::ReadOn(uint64_t next, void* buffer, size_t count, uint64_t* after)
{
    if (m_layout == ByteLayout::raw2352)
        return ReadRaw(next, static_cast<uint8_t*>(buffer), count, false, after);
    return Read(next, buffer, count, after);
}

const uint8_t* CByteSource::Sector(uint64_t index)
{
    if (index >= m_length / kRawSectorSize)
        return nullptr;
    if (index < m_blockFirst || index >= m_blockFirst + m_blockCount) {
        if (!m_block)
            m_block.reset(new uint8_t[size_t(kBlockSectors) * kRawSectorSize]);
        const uint64_t want = std::min<uint64_t>(kBlockSectors, m_length / kRawSectorSize - index);
        m_blockCount = 0;
        const size_t got = m_file.ReadAt(index * kRawSectorSize, m_block.get(), static_cast<size_t>(want) * kRawSectorSize);
        m_blockFirst = index;
        m_blockCount = static_cast<uint32_t>(got / kRawSectorSize);
        if (m_blockCount == 0)
            return nullptr;
    }
    return m_block.get() + static_cast<size_t>(index - m_blockFirst) * kRawSectorSize;
}

size_t CByteSource::ReadRaw(uint64_t fileOffset, uint8_t* out, size_t count, bool strict, uint64_t* next)
{
    uint64_t s = fileOffset / kRawSectorSize;
    uint32_t w = static_cast<uint32_t>(fileOffset % kRawSectorSize);
    size_t done = 0;
    while (done < count) {
        const uint8_t* sector = Sector(s);
        if (!sector)
            break;
        const CSectorData d = RawSectorData(sector);
        const bool inData = d.size > 0 && w >= d.start && w < d.start + d.size;
        if (strict && !inData) {
            // The first byte must be user data; after it any gap is skipped.
            if (next)
                *next = fileOffset;
            return 0;
        }
        strict = false;
        if (d.size == 0 || w >= d.start + d.size) {
            ++s;
            w = 0;
            continue;
        }
        w = std::max(w, d.start);
        const size_t n = std::min<size_t>(count - done, d.start + d.size - w);
        std::memcpy(out + done, sector + w, n);
        done += n;
        w += static_cast<uint32_t>(n);
    }
    if (next)
        *next = s * kRawSectorSize + w;
    return done;
}

uint64_t CByteSource::SectorCount() const
{
    return m_length / (m_layout == ByteLayout::raw2352 ? kRawSectorSize : kUserSectorSize);
}

bool CByteSource::ReadUserSector(uint64_t lba, uint8_t* out)
{
    if (lba >= SectorCount())
        return false;
    if (m_layout == ByteLayout::plain)
        return m_file.ReadAt(lba * kUserSectorSize, out, kUserSectorSize) == kUserSectorSize;
    const uint8_t* sector = Sector(lba);
    if (!sector)
        return false;
    const CSectorData d = RawSectorData(sector);
    if (d.size != kUserSectorSize)
        return false;
    std::memcpy(out, sector + d.start, kUserSectorSize);
    return true;
}

bool CByteSource::DiscAddressOf(uint64_t fileOffset, uint64_t& lba, uint32_t& within)
{
    if (fileOffset >= m_length)
        return false;
    if (m_layout == ByteLayout::plain) {
        lba = fileOffset / kUserSectorSize;
        within = static_cast<uint32_t>(fileOffset % kUserSectorSize);
        return true;
    }
    const uint8_t* sector = Sector(fileOffset / kRawSectorSize);
    if (!sector)
        return false;
    const CSectorData d = RawSectorData(sector);
    const uint32_t w = static_cast<uint32_t>(fileOffset % kRawSectorSize);
    if (d.size == 0 || w < d.start || w >= d.start + d.size)
        return false;
    lba = fileOffset / kRawSectorSize;
    within = w - d.start;
    return true;
}

bool CSourceInput::ReadExact(void* buffer, size_t count)
{
    uint64_t next = m_pos;
    const size_t got = m_started ? m_source.ReadOn(m_pos, buffer, count, &next)
                                 : m_source.Read(m_pos, buffer, count, &next);
    m_started = true;
    m_pos = next;
    return got == count;
}

}  // namespace quarn
