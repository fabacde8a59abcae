// The first filter of the scan: every TIM header starts with the bytes
// 10 00 00 00, and the pair 10 00 alone is rare enough in any data that a
// vector search for it leaves the full header test only a few offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quarn {

// Called for each hit in increasing order; returns false to stop the search.
using IdHitFn = bool (*)(void* context, size_t at);

// Reports every j with data[j] == 0x10 and data[j + 1] == 0, j + 1 < size.
// Returns false when the callback stopped it. The vector width (AVX2 where
// the processor has it, SSE2 otherwise) is chosen once, at the first call.
bool FindIdPairs(const uint8_t* data, size_t size, IdHitFn onHit, void* context);

// The same search with any callable bool(size_t).
template <typename F>
bool ForEachIdPair(const uint8_t* data, size_t size, F&& onHit)
{
    return FindIdPairs(data, size, [](void* c, size_t at) { return (*static_cast<std::remove_reference_t<F>*>(c))(at); },
                       &onHit);
}

// Which search FindIdPairs uses: "avx2", "sse2" or "scalar".
const char* IdSearchKind();
// For tests: the search of one kind, whatever the processor; null for a kind
// this build or processor does not have.
using IdSearchFn = bool (*)(const uint8_t*, size_t, IdHitFn, void*);
IdSearchFn IdSearchOfKind(const char* kind);

}  // namespace quarn
