// A collection file written from start to end through a buffer: a million
// entries cost a few hundred writes, not two for each entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quarn {

class CFile;

class CEntryWriter {
public:
    // file: open for writing, where the entries go.
    explicit CEntryWriter(CFile& file);

    // Write errors throw the file exception, here or at Flush.
    void Write(const void* data, size_t count);
    // Writes what is held; the file has every byte only after this. Not
    // done on destruction, where a failed write could not be told.
    void Flush();

private:
    CFile& m_file;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_fill = 0;
};

}  // namespace quarn
