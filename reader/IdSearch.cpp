/*
 * Finds offsets where a 0x10 byte is followed by a zero byte and hands them to a callback in
 * rising order until it returns false. The vector searches test 64 or 128 offsets per block and
 * leave the tail to the scalar loop, so that each kind reports the same offsets. The choice
 * between them is made once from the processor's features, and the public search goes through it.
 */
#include "reader/IdSearch.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUARN_X86 1
#endif

namespace quarn {
namespace {

// Hits are offsets from data, not from `from`, so a vector search can hand over its tail
// unchanged.
bool SearchScalar(const uint8_t* data, size_t size, IdHitFn onHit, void* context, size_t from)
{
    size_t j = from;
    // Written as a sum because size - 1 would wrap for an empty buffer.
    while (j + 1 < size) {
        const void* hit = std::memchr(data + j, 0x10, size - 1 - j);
        if (!hit)
            break;
        j = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
        if (data[j + 1] == 0 && !onHit(context, j))
            return false;
        // Moves on by one byte only: in 10 10 00 the first 10 fails and the second is the hit.
        ++j;
    }
    return true;
}

bool ScalarSearch(const uint8_t* data, size_t size, IdHitFn onHit, void* context)
{
    return SearchScalar(data, size, onHit, context, 0);
}

#if defined(QUARN_X86)

// Bit k stands for offset base + k; taking the lowest set bit first keeps the hits in rising
// order.
inline bool VisitBits(uint64_t bits, size_t base, IdHitFn onHit, void* context)
{
    while (bits) {
        if (!onHit(context, base + static_cast<size_t>(__builtin_ctzll(bits))))
            return false;
        bits &= bits - 1;
    }
    return true;
}

// Byte i becomes 0xFF where at[i] is 0x10 and at[i + 1] is 0, so 17 bytes must be readable.
__attribute__((target("sse2"))) inline __m128i Pairs16(const uint8_t* at)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    return _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(0x10)), _mm_cmpeq_epi8(b, _mm_setzero_si128()));
}

__attribute__((target("sse2"))) bool Sse2Search(const uint8_t* data, size_t size, IdHitFn onHit, void* context)
{
    size_t j = 0;
    // Each block of 64 offsets loads one byte past itself for the second of the pair.
    for (; j + 65 <= size; j += 64) {
        const __m128i m0 = Pairs16(data + j), m1 = Pairs16(data + j + 16), m2 = Pairs16(data + j + 32),
                      m3 = Pairs16(data + j + 48);
        const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        // Bit k is offset j + k: a hit at byte 3 of m2 becomes bit 35.
        const uint64_t bits = uint64_t(uint32_t(_mm_movemask_epi8(m0))) |
                              uint64_t(uint32_t(_mm_movemask_epi8(m1))) << 16 |
                              uint64_t(uint32_t(_mm_movemask_epi8(m2))) << 32 |
                              uint64_t(uint32_t(_mm_movemask_epi8(m3))) << 48;
        if (!VisitBits(bits, j, onHit, context))
            return false;
    }
    // With 100 bytes one block covers offsets 0 to 63, and the scalar loop goes on from 64.
    return SearchScalar(data, size, onHit, context, j);
}

__attribute__((target("avx2"))) inline void Pairs32(const uint8_t* at, __m256i& mask)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    mask = _mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(0x10)), _mm256_cmpeq_epi8(b, _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) bool Avx2Search(const uint8_t* data, size_t size, IdHitFn onHit, void* context)
{
    size_t j = 0;
    for (; j + 129 <= size; j += 128) {
        __m256i m0, m1, m2, m3;
        Pairs32(data + j, m0);
        Pairs32(data + j + 32, m1);
        Pairs32(data + j + 64, m2);
        Pairs32(data + j + 96, m3);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3));
        if (_mm256_testz_si256(any, any))
            continue;
        // A hit in byte 31 makes the mask a negative int; without uint32_t its sign would fill the
        // upper half with false hits.
        const uint64_t low = uint64_t(uint32_t(_mm256_movemask_epi8(m0))) |
                             uint64_t(uint32_t(_mm256_movemask_epi8(m1))) << 32;
        const uint64_t high = uint64_t(uint32_t(_mm256_movemask_epi8(m2))) |
                              uint64_t(uint32_t(_mm256_movemask_epi8(m3))) << 32;
        // The low half goes first for the order, and a stop there leaves the high half unvisited.
        if (!VisitBits(low, j, onHit, context) || !VisitBits(high, j + 64, onHit, context))
            return false;
    }
    return SearchScalar(data, size, onHit, context, j);
}

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif

// The static is set up once even when several threads call first. The check matters because AVX2
// code faults on a processor without it.
IdSearchFn Chosen()
{
#if defined(QUARN_X86)
    static const IdSearchFn chosen = HasAvx2() ? Avx2Search : Sse2Search;
#else
    static const IdSearchFn chosen = ScalarSearch;
#endif
    return chosen;
}

}  // namespace

bool FindIdPairs(const uint8_t* data, size_t size, IdHitFn onHit, void* context)
{
    return Chosen()(data, size, onHit, context);
}

const char* IdSearchKind()
{
#if defined(QUARN_X86)
    return Chosen() == Avx2Search ? "avx2" : "sse2";
#else
    return "scalar";
#endif
}

// The name must not be null and is matched exactly, case included.
IdSearchFn IdSearchOfKind(const char* kind)
{
    if (std::strcmp(kind, "scalar") == 0)
        return ScalarSearch;
#if defined(QUARN_X86)
    if (std::strcmp(kind, "sse2") == 0)
        return Sse2Search;
    if (std::strcmp(kind, "avx2") == 0)
        return HasAvx2() ? Avx2Search : nullptr;
#endif
    return nullptr;
}

}  // namespace quarn
