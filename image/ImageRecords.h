// The grid records of one read result, held compactly: a scan of a large
// file finds a million images, and each record is kept for as long as the
// window shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "image/TimImage.h"

namespace quarn {

// Bytes handed out in order from a few large blocks and released together.
// No allocation moves once made.
class CByteArena {
public:
    CByteArena() = default;
    CByteArena(const CByteArena&) = delete;
    CByteArena& operator=(const CByteArena&) = delete;

    // Room for size bytes at an address that is a multiple of 4.
    uint8_t* Allocate(size_t size);
    void Clear();
    // Takes over other's blocks, so that what was allocated there stays
    // where it is, now held by this arena; other is left empty.
    void Adopt(CByteArena& other);
    // Bytes the blocks take from the heap.
    size_t Capacity() const { return m_capacity; }

private:
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    uint8_t* m_free = nullptr;
    size_t m_left = 0;
    size_t m_capacity = 0;
};

// The records by value, in blocks that never move (so a record's address
// stays valid while records are added, as the window and the reader need),
// with each thumbnail moved into one arena for the file. Indexing and walking
// give the record's address, so code reads as it did with a list of owned
// pointers.
class CImageRecords {
public:
    CImageRecords() = default;
    ~CImageRecords();
    CImageRecords(const CImageRecords&) = delete;
    CImageRecords& operator=(const CImageRecords&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Room in the table of blocks for count records; the blocks themselves
    // are made as records arrive.
    void reserve(size_t count);
    CTimImage* operator[](size_t index) const;
    CTimImage* front() const { return (*this)[0]; }
    CTimImage* back() const { return (*this)[m_size - 1]; }

    // Takes the record in; its thumbnail is copied into the arena. Returns
    // the record's place, valid until clear().
    CTimImage* push_back(CTimImage&& record);
    CTimImage* push_back(std::unique_ptr<CTimImage> record) { return push_back(std::move(*record)); }
    void clear();
    // Moves the first count records of `from` to the end of this list, with
    // their thumbnails where they lie (this list takes over from's arena);
    // `from` is left empty.
    void MoveFrom(CImageRecords& from, size_t count);
    // Puts the records in the order of their offsets, the first `sorted`
    // being in order already.
    void SortByOffset(size_t sorted);

    // Heap bytes held for the records and the thumbnails (the blocks as
    // allocated, whether filled yet or not).
    size_t HeapBytes() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CTimImage*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CTimImage*;

        const_iterator() = default;
        const_iterator(const CImageRecords* records, size_t index) : m_records(records), m_index(index) {}
        CTimImage* operator*() const { return (*m_records)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const CImageRecords* m_records = nullptr;
        size_t m_index = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    // Room for the record after the last, in a new block when the last is full.
    void* NextPlace();

    struct BlockFree {
        void operator()(CTimImage* block) const;
    };
    std::vector<std::unique_ptr<CTimImage, BlockFree>> m_blocks;
    size_t m_size = 0;
    CByteArena m_thumbnails;
};

}  // namespace quarn
