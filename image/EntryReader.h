// A collection file read from start to end through a buffer, its length
// taken once: a million entries cost a few hundred reads, not a read of each
// field and a look at the file's length for each entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quarn {

class CFile;

class CEntryReader {
public:
    // file: open for reading, at its start. Throws the file exception when
    // its length cannot be read.
    explicit CEntryReader(const CFile& file);

    // Reads exactly count bytes; false at a short read. Read errors throw.
    bool ReadExact(void* buffer, size_t count);
    // What is left of the file after the position, by the length it had when
    // the reader was made; a damaged count or length is checked against it
    // before anything is allocated for it.
    uint64_t Remaining() const;

private:
    const CFile& m_file;
    uint64_t m_length;
    uint64_t m_next = 0;  // the file offset the buffer's end stands for
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_at = 0;
    size_t m_size = 0;
};

}  // namespace quarn
