// The CHD's hunk map: read whole when the file opens, uncompressed or in its
// compressed form (a Huffman-coded stream of hunk kinds, then lengths,
// offsets and CRCs), and checked against the file before any hunk is used.
#include <algorithm>
#include <cstring>

#include "reader/ChdInternal.h"

namespace quarn {
namespace {

using namespace chd;

// Bits read most significant first; past the end they read as zeros and the
// reader remembers that it ran over.
class CBitReader {
public:
    CBitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Read(int bits)
    {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) {
            const size_t byte = m_pos >> 3;
            uint32_t bit = 0;
            if (byte < m_size)
                bit = (m_data[byte] >> (7 - (m_pos & 7))) & 1;
            else
                m_over = true;
            ++m_pos;
            v = v << 1 | bit;
        }
        return v;
    }
    uint32_t Peek(int bits) const
    {
        CBitReader copy = *this;
        return copy.Read(bits);
    }
    void Skip(int bits)
    {
        m_pos += static_cast<size_t>(bits);
        if ((m_pos + 7) / 8 > m_size)
            m_over = true;
    }
    bool Over() const { return m_over; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_over = false;
};

// The map's Huffman code: 16 symbols of at most 8 bits, their lengths sent
// with a run-length escape, the codes canonical with the longest first.
class CMapCode {
public:
    bool Import(CBitReader& in)
    {
        uint8_t lengths[kSymbols] = {};
        int n = 0;
        while (n < kSymbols) {
            const uint32_t v = in.Read(4);
            if (v != 1) {
                lengths[n++] = static_cast<uint8_t>(v);
                continue;
            }
            const uint32_t w = in.Read(4);
            if (w == 1) {
                lengths[n++] = 1;
                continue;
            }
            const uint32_t repeat = in.Read(4) + 3;
            if (n + static_cast<int>(repeat) > kSymbols)
                return false;
            for (uint32_t k = 0; k < repeat; ++k)
                lengths[n++] = static_cast<uint8_t>(w);
        }
        if (in.Over())
            return false;
        // Starting codes per length, from the longest down; the lengths must
        // form a whole code.
        uint32_t count[kMaxBits + 1] = {};
        for (uint8_t l : lengths) {
            if (l > kMaxBits)
                return false;
            ++count[l];
        }
        uint32_t start[kMaxBits + 1] = {};
        uint32_t next = 0;
        for (int len = kMaxBits; len > 0; --len) {
            const uint32_t sum = next + count[len];
            if (len != 1 && (sum & 1))
                return false;
            start[len] = next;
            next = sum >> 1;
        }
        for (auto& e : m_table)
            e = {0, 0};
        for (int s = 0; s < kSymbols; ++s) {
            const uint8_t l = lengths[s];
            if (l == 0)
                continue;
            const uint32_t code = start[l]++;
            if (code >= (1u << l))
                return false;
            const uint32_t first = code << (kMaxBits - l);
            const uint32_t span = 1u << (kMaxBits - l);
            for (uint32_t k = 0; k < span; ++k)
                m_table[first + k] = {static_cast<uint8_t>(s), l};
        }
        return true;
    }
    // The next symbol, or -1 for bits that are no code.
    int Decode(CBitReader& in) const
    {
        const Entry e = m_table[in.Peek(kMaxBits)];
        if (e.bits == 0)
            return -1;
        in.Skip(e.bits);
        return e.symbol;
    }

private:
    static constexpr int kSymbols = 16;
    static constexpr int kMaxBits = 8;
    struct Entry {
        uint8_t symbol;
        uint8_t bits;
    };
    Entry m_table[1 << kMaxBits] = {};
};

}  // namespace

void CChdFile::Impl::ReadMap(uint64_t mapOffset, uint64_t hunkCount)
{
    map.assign(static_cast<size_t>(hunkCount), CHunk{});
    if (codecs[0] == kCodecNone) {
        // An uncompressed CHD: each entry the hunk's place in hunks.
        std::vector<uint8_t> raw(static_cast<size_t>(hunkCount) * 4);
        ReadFile(mapOffset, raw.data(), raw.size());
        for (uint64_t h = 0; h < hunkCount; ++h) {
            const uint64_t at = Be(&raw[h * 4], 4) * hunkBytes;
            CHunk& e = map[h];
            if (at == 0) {
                e.type = kTypeZero;
                continue;
            }
            if (at > fileLength || hunkBytes > fileLength - at)
                Damaged();
            e.type = kTypeNone;
            e.offset = at;
            e.length = hunkBytes;
        }
        return;
    }
    uint8_t head[16];
    ReadFile(mapOffset, head, sizeof head);
    const uint64_t mapBytes = Be(head, 4);
    uint64_t offset = Be(head + 4, 6);
    const uint16_t mapCrc = static_cast<uint16_t>(Be(head + 10, 2));
    const int lengthBits = head[12];
    const int selfBits = head[13];
    const int parentBits = head[14];
    if (lengthBits > 32 || selfBits > 32 || parentBits > 32 || mapBytes > fileLength)
        Damaged();
    std::vector<uint8_t> packed(static_cast<size_t>(mapBytes));
    ReadFile(mapOffset + sizeof head, packed.data(), packed.size());
    CBitReader in(packed.data(), packed.size());
    CMapCode code;
    if (!code.Import(in))
        Damaged();

    // The types, with runs of the last type in two escape codes.
    uint8_t last = 0;
    uint32_t repeat = 0;
    for (uint64_t h = 0; h < hunkCount; ++h) {
        if (repeat > 0) {
            map[h].type = last;
            --repeat;
            continue;
        }
        const int v = code.Decode(in);
        if (v < 0 || in.Over())
            Damaged();
        if (v == kTypeRleSmall || v == kTypeRleLarge) {
            int a = code.Decode(in);
            if (a < 0)
                Damaged();
            if (v == kTypeRleSmall) {
                repeat = 2 + static_cast<uint32_t>(a);
            } else {
                const int b = code.Decode(in);
                if (b < 0)
                    Damaged();
                repeat = 2 + 16 + (static_cast<uint32_t>(a) << 4) + static_cast<uint32_t>(b);
            }
            map[h].type = last;  // the escape's hunk is the first of the run
        } else {
            map[h].type = last = static_cast<uint8_t>(v);
        }
    }

    // Lengths, places and CRCs, each in the form its type needs; the raw
    // entries they make are what the map's CRC covers.
    std::vector<uint8_t> rawMap(static_cast<size_t>(hunkCount) * 12);
    uint64_t lastSelf = 0;
    for (uint64_t h = 0; h < hunkCount; ++h) {
        CHunk& e = map[h];
        uint64_t at = offset;
        uint32_t length = 0;
        uint16_t crc = 0;
        switch (e.type) {
        case 0:
        case 1:
        case 2:
        case 3:
            length = in.Read(lengthBits);
            offset += length;
            crc = static_cast<uint16_t>(in.Read(16));
            if (codecs[e.type] == kCodecNone)
                Damaged();
            break;
        case kTypeNone:
            length = hunkBytes;
            offset += length;
            crc = static_cast<uint16_t>(in.Read(16));
            break;
        case kTypeSelf: at = lastSelf = in.Read(selfBits); break;
        case kTypeSelf1: ++lastSelf; [[fallthrough]];
        case kTypeSelf0:
            e.type = kTypeSelf;
            at = lastSelf;
            break;
        case kTypeParent:
        case kTypeParentSelf:
        case kTypeParent0:
        case kTypeParent1:
            // Only a CHD with a parent has these, and those are refused.
            Damaged();
        default: Damaged();
        }
        if (in.Over())
            Damaged();
        uint8_t* r = &rawMap[h * 12];
        r[0] = e.type;
        r[1] = uint8_t(length >> 16), r[2] = uint8_t(length >> 8), r[3] = uint8_t(length);
        for (int i = 0; i < 6; ++i)
            r[4 + i] = uint8_t(at >> (40 - 8 * i));
        r[10] = uint8_t(crc >> 8), r[11] = uint8_t(crc);
        e.length = length;
        e.offset = at;
        e.crc = crc;
        e.hasCrc = true;
        if (e.type == kTypeSelf) {
            // A copy names an earlier hunk; it takes that hunk's own entry.
            if (at >= h)
                Damaged();
            e = map[static_cast<size_t>(at)];
        } else if (at > fileLength || length > fileLength - at || length > hunkBytes + uint64_t(hunkBytes)) {
            Damaged();
        }
    }
    if (Crc16(rawMap.data(), rawMap.size()) != mapCrc)
        Damaged();
}

}  // namespace quarn
