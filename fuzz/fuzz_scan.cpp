// The whole scan over an input laid across the end of the first chunk, with
// the read-ahead running, as plain bytes or wrapped in raw CD sectors whose
// kinds the input chooses. Every image found must read again from its
// offset with the shape the scan recorded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzSink.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "reader/ReRead.h"
#include "reader/ScanEngine.h"

namespace {

constexpr size_t kChunk = 1024 * 1024;

// Sector kinds from the input's first bytes: mode 1, form 1, form 2, no sync.
std::vector<uint8_t> WrapInSectors(const uint8_t* data, size_t size, uint8_t kinds)
{
    static const uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    std::vector<uint8_t> out;
    size_t used = 0;
    for (unsigned s = 0; used < size || s == 0; ++s) {
        const unsigned kind = s == 0 ? 0 : (kinds >> (2 * (s % 4))) & 3;
        std::vector<uint8_t> sector(2352, 0x10);
        std::memcpy(sector.data(), sync, sizeof sync);
        sector[15] = kind == 0 || kind == 3 ? 1 : 2;
        if (kind == 3)
            sector[11] = 0xFE;
        sector[18] = sector[22] = kind == 2 ? 0x20 : 0;
        const size_t start = kind == 0 ? 16 : 24;
        if (kind <= 1) {
            const size_t n = std::min<size_t>(2048, size - used);
            std::memcpy(sector.data() + start, data + used, n);
            used += n;
        }
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool raw = data[0] & 1;
    // Some sector of every four carries data, or the wrapping never ends.
    const uint8_t kinds = (data[1] & 0xAA) == 0xAA ? data[1] & 0xFC : data[1];
    data += 2;
    size -= 2;

    // Zeros up to just before the first chunk's end, then the input, so
    // that it lies across the chunk boundary and the read-ahead runs.
    std::vector<uint8_t> stream(kChunk - std::min<size_t>(size / 2 + 8, kChunk - 16), 0);
    stream.insert(stream.end(), data, data + size);
    stream.resize(std::max(stream.size(), kChunk + 64), 0);
    const std::vector<uint8_t> bytes = raw ? WrapInSectors(stream.data(), stream.size(), kinds) : stream;
    const std::string& path = quarn::fuzz::WriteInput("scan", bytes.data(), bytes.size());

    quarn::CReadResultList list;
    quarn::CReadProgress progress;
    quarn::CManualResetEvent abortEvent(false);
    quarn::fuzz::CCheckingSink sink;
    quarn::CScanOptions options;
    options.readMB = 1;
    quarn::CScanEngine(list, progress, abortEvent).ScanFiles({path}, options, sink);
    const quarn::CReadResult* result = list.GetResult(0);
    if (!result || result->m_nErrorCode != 0)
        abort();
    int64_t last = -1;
    for (const auto& record : result->m_images) {
        if (record->m_source.offset <= last)
            abort();  // offsets only grow
        last = record->m_source.offset;
        quarn::CTimImage again;
        if (!quarn::ReReadImage(path, record->m_source.offset,
                                quarn::ShapeOf(record->m_layout), again))
            abort();  // what the scan found must read again
    }
    return 0;
}
