#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "reader/IdSearch.h"

namespace quarn {
namespace {

std::vector<size_t> Hits(IdSearchFn search, const uint8_t* data, size_t size)
{
    std::vector<size_t> hits;
    search(
        data, size,
        [](void* c, size_t at) {
            static_cast<std::vector<size_t>*>(c)->push_back(at);
            return true;
        },
        &hits);
    return hits;
}

// Each vector search finds what a byte-by-byte look finds: pairs at every
// place of a vector block, across block ends, in the last two bytes, none
// past the size, in runs of 10 00 10 00 and in buffers of every small size.
TEST(IdSearch, EveryKindFindsExactlyThePairs)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> data(4096 + 300);
    for (auto& b : data)
        b = static_cast<uint8_t>(rng() % 5 == 0 ? 0x10 : rng() % 4 == 0 ? 0 : rng());
    for (size_t k = 1000; k < 1200; k += 2) {
        data[k] = 0x10;
        data[k + 1] = 0;
    }
    for (const char* kind : {"scalar", "sse2", "avx2"}) {
        const IdSearchFn search = IdSearchOfKind(kind);
        if (!search)
            continue;
        SCOPED_TRACE(kind);
        for (size_t offset : {size_t{0}, size_t{1}, size_t{31}})
            for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{63}, size_t{64}, size_t{65}, size_t{128},
                                size_t{129}, size_t{130}, size_t{1000}, size_t{4096}}) {
                const uint8_t* p = data.data() + offset;
                // The byte after the end pairs with nothing it is not given.
                std::vector<uint8_t> copy(p, p + size);
                if (size > 0)
                    copy.back() = 0x10;
                std::vector<size_t> want;
                for (size_t j = 0; j + 1 < size; ++j)
                    if (copy[j] == 0x10 && copy[j + 1] == 0)
                        want.push_back(j);
                EXPECT_EQ(Hits(search, copy.data(), size), want) << "offset " << offset << " size " << size;
            }
    }
    EXPECT_NE(IdSearchOfKind(IdSearchKind()), nullptr);
}

TEST(IdSearch, TheCallbackStopsTheSearch)
{
    std::vector<uint8_t> data(1000, 0);
    for (size_t at : {10, 300, 700})
        data[at] = 0x10;
    std::vector<size_t> seen;
    auto onHit = [&](size_t at) {
        seen.push_back(at);
        return seen.size() < 2;
    };
    EXPECT_FALSE(ForEachIdPair(data.data(), data.size(), onHit));
    EXPECT_EQ(seen, (std::vector<size_t>{10, 300}));
}

}  // namespace
}  // namespace quarn
