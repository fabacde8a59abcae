// Reading damaged CHD files. The input becomes the file from byte 12 on,
// behind the magic, the header length and version 5, so that the fuzzer
// spends its time in the header's fields, the map, the metadata and the
// hunks; whatever opens is read in pieces at places the input chooses, and
// every read gives bytes inside the stream or a file exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzFile.h"
#include "reader/ByteSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(12, 0);
    std::memcpy(file.data(), "MComprHD", 8);
    file[11] = 124;
    file.insert(file.end(), {0, 0, 0, 5});
    file.insert(file.end(), data, data + size);
    const std::string& path = quarn::fuzz::WriteInput("chd", file.data(), file.size());

    quarn::CByteSource source;
    int32_t cause = 0;
    if (!source.Open(path, quarn::SectorMode::automatic, &cause)) {
        if (cause == 0)
            abort();  // a refusal always says why
        return 0;
    }
    if (source.Layout() != quarn::ByteLayout::chd)
        return 0;
    uint64_t end = 0;
    for (const quarn::CSectorRun& run : source.Runs()) {
        if (run.start != end || run.stride == 0)
            abort();  // the runs lie back to back from 0
        end = run.End();
    }
    if (end != source.Length())
        abort();
    std::vector<uint8_t> buffer(256 * 1024);
    for (size_t i = 0; i < 8; ++i) {
        uint32_t v = 0;
        if (i * 4 + 4 <= size)
            std::memcpy(&v, data + i * 4, 4);
        const uint64_t at = source.Length() ? v % source.Length() : 0;
        try {
            const size_t got = source.ReadStream(at, buffer.data(), buffer.size());
            if (got > buffer.size() || at + got > source.Length())
                abort();
            uint8_t user[2048];
            source.ReadUserSector(v % (source.SectorCount() + 1), user);
        } catch (const quarn::CFileException&) {
        }
    }
    return 0;
}
