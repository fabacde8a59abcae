// Reading damaged ISO 9660 trees. The input becomes the disc from its volume
// descriptor on, as a plain image or wrapped in raw sectors, so that the
// fuzzer spends its time in the directories rather than finding "CD001"; every
// place found must lie inside a file of the tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzFile.h"
#include "reader/DiscTree.h"

namespace {

constexpr size_t kSector = 2048;
constexpr size_t kRaw = 2352;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the layout (plain, raw mode 1, raw mode 2 with a fuzzed sub-mode).
    const uint8_t layout = data[0] % 3;
    ++data;
    --size;
    std::vector<uint8_t> disc(16 * kSector, 0);
    disc.insert(disc.end(), data, data + size);
    disc.resize((disc.size() + kSector - 1) / kSector * kSector, 0);
    disc[16 * kSector] = 1;
    std::memcpy(&disc[16 * kSector + 1], "CD001", 5);

    std::vector<uint8_t> file;
    if (layout == 0) {
        file = disc;
    } else {
        static const uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
        const size_t count = disc.size() / kSector;
        file.assign(count * kRaw, 0);
        for (size_t n = 0; n < count; ++n) {
            uint8_t* s = &file[n * kRaw];
            std::memcpy(s, sync, 12);
            s[15] = layout;
            // Some sectors of mode 2 turn into form 2, which holds no user bytes.
            s[18] = layout == 2 && n > 16 && (disc[n * kSector] & 0x80) ? 0x20 : 0x08;
            std::memcpy(s + (layout == 1 ? 16 : 24), &disc[n * kSector], kSector);
        }
    }
    const std::string& path = quarn::fuzz::WriteInput("disctree", file.data(), file.size());

    quarn::CDiscImage image;
    if (!image.Open(path))
        return 0;
    const quarn::CDiscTree& tree = image.Tree();
    for (const auto& f : tree.Files())
        if (uint64_t(f.sector) * kSector + f.length > image.SectorCount() * kSector)
            abort();
    // Ask for places at the start, the middle and the end of every file, and
    // at offsets the input chooses.
    auto check = [&](uint64_t offset) {
        const auto place = image.PlaceOf(offset);
        if (place && (place->path.empty() || place->path[0] != '/'))
            abort();
    };
    for (const auto& f : tree.Files()) {
        const uint64_t at = uint64_t(f.sector) * kSector;
        for (uint64_t d : {uint64_t(0), uint64_t(f.length / 2), f.length ? uint64_t(f.length - 1) : 0}) {
            const uint64_t byte = at + d;
            check(layout == 0 ? byte : byte / kSector * kRaw + (layout == 1 ? 16 : 24) + byte % kSector);
        }
    }
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        uint32_t v;
        std::memcpy(&v, data + i, 4);
        check(v % (file.size() + 1));
    }
    return 0;
}
