#include "reader/ChdFile.h"

#include <cstring>

namespace quarn {

struct CChdFile::Impl {
    std::vector<CSectorRun> runs;
    uint64_t length = 0;
};

bool IsChdHead(const uint8_t* head)
{
    return std::memcmp(head, "MComprHD", 8) == 0;
}

CChdFile::CChdFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CChdFile::~CChdFile() = default;

std::unique_ptr<CChdFile> CChdFile::Open(const CFile&, uint64_t, int32_t& cause)
{
    cause = 0;
    return nullptr;
}

uint64_t CChdFile::StreamLength() const { return m_impl->length; }
const std::vector<CSectorRun>& CChdFile::Runs() const { return m_impl->runs; }
size_t CChdFile::Read(uint64_t, void*, size_t) const { return 0; }
uint32_t CChdFile::HunkBytes() const { return 0; }
uint64_t CChdFile::HunkCount() const { return 0; }

}  // namespace quarn
