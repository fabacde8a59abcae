#include "image/ImageRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace quarn {
namespace {

// Thumbnail blocks grow from a small one (a file with one image should not
// hold a large block) to this; a thumbnail of more than an eighth of it gets
// a block of its own. The largest block stays under the size from which the
// heap maps a block by itself: a read's workers make hundreds of megabytes of
// thumbnails at once, and a mapping for each block (a system call that holds
// up every thread's page faults) took more time than making them.
constexpr size_t kFirstArenaBlock = 256;
constexpr size_t kLargestArenaBlock = 128 * 1024 - 64;

// Record blocks: 8, 16, ... 4096 records, then 4096 each.
constexpr size_t kFirstBlock = 8;
constexpr size_t kLargestBlock = 4096;
constexpr size_t kGrowingBlocks = 10;
constexpr size_t kGrowingRecords = kFirstBlock * ((size_t{1} << kGrowingBlocks) - 1);

size_t BlockSize(size_t block)
{
    return block < kGrowingBlocks ? kFirstBlock << block : kLargestBlock;
}

struct CPlace {
    size_t block;
    size_t offset;
};

CPlace PlaceOf(size_t index)
{
    if (index < kGrowingRecords) {
        const size_t block = static_cast<size_t>(std::bit_width(index / kFirstBlock + 1)) - 1;
        return {block, index - kFirstBlock * ((size_t{1} << block) - 1)};
    }
    const size_t past = index - kGrowingRecords;
    return {kGrowingBlocks + past / kLargestBlock, past % kLargestBlock};
}

}  // namespace

uint8_t* CByteArena::Allocate(size_t size)
{
    const size_t rounded = (std::max<size_t>(size, 1) + 3) & ~size_t{3};
    if (rounded <= m_left) {
        uint8_t* at = m_free;
        m_free += rounded;
        m_left -= rounded;
        return at;
    }
    if (rounded > kLargestArenaBlock / 8) {
        // A block of its own; the open block stays open for smaller ones.
        m_blocks.emplace_back(new uint8_t[rounded]);
        m_capacity += rounded;
        return m_blocks.back().get();
    }
    // Each new block about doubles what is held, and leaves at most an
    // eighth of itself unused when the next allocation does not fit.
    const size_t next = std::min(std::max({m_capacity, kFirstArenaBlock, 8 * rounded}), kLargestArenaBlock);
    m_blocks.emplace_back(new uint8_t[next]);
    m_capacity += next;
    m_free = m_blocks.back().get() + rounded;
    m_left = next - rounded;
    return m_blocks.back().get();
}

void CByteArena::Clear()
{
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
    m_capacity = 0;
}

void CByteArena::Adopt(CByteArena& other)
{
    m_blocks.reserve(m_blocks.size() + other.m_blocks.size());
    for (auto& block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    m_capacity += other.m_capacity;
    other.m_blocks.clear();
    other.m_free = nullptr;
    other.m_left = 0;
    other.m_capacity = 0;
}

void CImageRecords::BlockFree::operator()(CTimImage* block) const
{
    ::operator delete(static_cast<void*>(block));
}

CImageRecords::~CImageRecords()
{
    clear();
}

void CImageRecords::reserve(size_t count)
{
    if (count > m_size)
        m_blocks.reserve(PlaceOf(count - 1).block + 1);
}

CTimImage* CImageRecords::operator[](size_t index) const
{
    const CPlace place = PlaceOf(index);
    return m_blocks[place.block].get() + place.offset;
}

void* CImageRecords::NextPlace()
{
    const CPlace place = PlaceOf(m_size);
    if (place.block == m_blocks.size()) {
        void* raw = ::operator new(BlockSize(place.block) * sizeof(CTimImage));
        m_blocks.emplace_back(static_cast<CTimImage*>(raw));
    }
    return m_blocks[place.block].get() + place.offset;
}

CTimImage* CImageRecords::push_back(CTimImage&& record)
{
    void* place = NextPlace();
    // The thumbnail is copied before the record is placed, so that a failed
    // allocation leaves this list as it was. Lent bytes are copied too: they
    // belong to another list's arena.
    uint8_t* lent = nullptr;
    if (record.m_pBitmap && record.m_nBitmapSize > 0) {
        lent = m_thumbnails.Allocate(record.m_nBitmapSize);
        std::memcpy(lent, record.m_pBitmap.get(), record.m_nBitmapSize);
    }
    CTimImage* slot = new (place) CTimImage(std::move(record));
    if (lent)
        slot->m_pBitmap.Lend(lent);
    ++m_size;
    return slot;
}

void CImageRecords::MoveFrom(CImageRecords& from, size_t count)
{
    count = std::min(count, from.m_size);
    // The arena first: a record moved here may lend its thumbnail from it,
    // and must not outlive it if a later allocation fails.
    m_thumbnails.Adopt(from.m_thumbnails);
    reserve(m_size + count);
    for (size_t i = 0; i < count; ++i) {
        new (NextPlace()) CTimImage(std::move(*from[i]));
        ++m_size;
    }
    from.clear();
}

void CImageRecords::SortByOffset(size_t sorted)
{
    // Few records come out of order (the candidates settled at the end of a
    // run), but each may belong far back among tens of thousands: they are
    // sorted apart and merged in from the end, so that each record in order
    // moves once at most, not once for each late one behind it.
    sorted = std::min(sorted, m_size);
    if (sorted == m_size)
        return;
    std::vector<CTimImage> late;
    late.reserve(m_size - sorted);
    for (size_t i = sorted; i < m_size; ++i)
        late.push_back(std::move(*(*this)[i]));
    std::sort(late.begin(), late.end(),
              [](const CTimImage& a, const CTimImage& b) { return a.m_source.offset < b.m_source.offset; });
    size_t from = sorted;  // records in order not yet placed: [0, from)
    size_t to = m_size;    // places not yet filled: [0, to)
    size_t next = late.size();
    while (next > 0) {
        CTimImage& slot = *(*this)[to - 1];
        if (from > 0 && (*this)[from - 1]->m_source.offset > late[next - 1].m_source.offset) {
            slot = std::move(*(*this)[from - 1]);
            --from;
        } else {
            slot = std::move(late[next - 1]);
            --next;
        }
        --to;
    }
}

void CImageRecords::clear()
{
    for (size_t i = 0; i < m_size; ++i)
        (*this)[i]->~CTimImage();
    m_size = 0;
    m_blocks.clear();
    m_thumbnails.Clear();
}

size_t CImageRecords::HeapBytes() const
{
    size_t records = 0;
    for (size_t b = 0; b < m_blocks.size(); ++b)
        records += BlockSize(b) * sizeof(CTimImage);
    return records + m_blocks.capacity() * sizeof(m_blocks[0]) + m_thumbnails.Capacity();
}

}  // namespace quarn
