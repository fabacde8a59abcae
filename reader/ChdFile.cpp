/*
 * Presents the tracks of a CD CHD as one continuous byte stream, like the tracks of a .bin laid
 * end to end. Open checks the header, then loads the hunk map and the track list, in that order,
 * since the tracks are checked against the map. Read turns a stream range into pieces of CHD
 * frames, fetches the hunks they touch, then copies the bytes out and swaps audio. Hunks come
 * through a cache shared by the open CHDs, and a semaphore limits how many are decoded at once.
 * Problems inside travel as exceptions; Open turns them into a cause, Read passes them on.
 */
#include "reader/ChdFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

#include "platform/File.h"
#include "reader/ChdCodec.h"
#include "reader/ChdInternal.h"

namespace quarn {
namespace {

using namespace chd;

constexpr uint32_t kHeaderBytes = 124;
// Limits far beyond any CD, so that no field can ask for an unbounded
// allocation: 4 GiB of frames (about five CDs) and hunks of 8 MiB.
constexpr uint64_t kMaxLogicalBytes = uint64_t(4) << 30;
constexpr uint32_t kMaxHunkBytes = 1u << 20;
constexpr int kMaxMetadata = 4096;
constexpr int kMaxTracks = 99;
// Decoded hunks kept for every open CHD together, and the hunks decoded at
// once (each with its compressed bytes and a work buffer, 3 MiB at most):
// with the ranges being read, within 64 MiB.
constexpr size_t kCacheBytes = 32u << 20;
constexpr ptrdiff_t kDecodeSlots = 4;
// Threads that decode the hunks of one long read together.
constexpr unsigned kMaxDecoders = 4;

// size is how many bytes of each CHD frame, from its start, belong to the stream. Audio needs its
// own flag because its shape, none, is shared with MODE2_FORM2. An unknown name leaves the outputs
// unchanged.
bool TrackType(const std::string& type, uint32_t& size, SectorShape& shape, bool& audio)
{
    static const struct {
        const char* name;
        uint32_t size;
        SectorShape shape;
    } kTypes[] = {
        {"MODE1", 2048, SectorShape::cooked},       {"MODE1/2048", 2048, SectorShape::cooked},
        {"MODE1_RAW", 2352, SectorShape::raw},      {"MODE1/2352", 2352, SectorShape::raw},
        {"MODE2", 2336, SectorShape::noHead},       {"MODE2/2336", 2336, SectorShape::noHead},
        {"MODE2_FORM1", 2048, SectorShape::cooked}, {"MODE2/2048", 2048, SectorShape::cooked},
        {"MODE2_FORM2", 2324, SectorShape::none},   {"MODE2/2324", 2324, SectorShape::none},
        {"MODE2_FORM_MIX", 2336, SectorShape::noHead},
        {"MODE2_RAW", 2352, SectorShape::raw},      {"MODE2/2352", 2352, SectorShape::raw},
        {"CDI/2352", 2352, SectorShape::raw},       {"AUDIO", 2352, SectorShape::none},
    };
    for (const auto& t : kTypes) {
        if (type == t.name) {
            size = t.size;
            shape = t.shape;
            audio = type == "AUDIO";
            return true;
        }
    }
    return false;
}

// "KEY:value" words of a track's metadata text.
std::string Field(const std::string& text, const char* key)
{
    const std::string k = std::string(key) + ":";
    size_t at = 0;
    while ((at = text.find(k, at)) != std::string::npos) {
        // The key must start a word, or "TYPE:" would be found inside "SUBTYPE:". A missing key
        // gives an empty string, which Number and TrackType both refuse.
        if (at == 0 || text[at - 1] == ' ')
            break;
        at += k.size();
    }
    if (at == std::string::npos)
        return {};
    const size_t from = at + k.size();
    const size_t to = text.find(' ', from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool Number(const std::string& s, uint64_t& out, uint64_t max)
{
    // Ten digits stay far below the 64-bit limit, so the sum below cannot overflow before it is
    // compared with max.
    if (s.empty() || s.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > max)
        return false;
    out = v;
    return true;
}

// Decoded hunks of every open CHD, least recently used dropped first.
class CHunkCache {
public:
    using Data = std::shared_ptr<const std::vector<uint8_t>>;
    // A hit moves to the front of the list. The caller gets a shared pointer, so the bytes stay
    // valid even if the entry is dropped while they are being read.
    Data Find(uint64_t owner, uint64_t hunk)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find({owner, hunk});
        if (it == m_index.end())
            return nullptr;
        // splice relinks the node without moving it, so the iterators kept in m_index stay valid.
        m_lru.splice(m_lru.begin(), m_lru, it->second);
        return it->second->data;
    }
    void Put(uint64_t owner, uint64_t hunk, Data data)
    {
        std::lock_guard lock(m_mutex);
        // Two threads may miss the same hunk and both decode it; the first entry stays, and
        // m_bytes counts it once.
        if (m_index.count({owner, hunk}))
            return;
        m_bytes += data->size();
        m_lru.push_front({owner, hunk, std::move(data)});
        m_index[{owner, hunk}] = m_lru.begin();
        // The newest entry is kept whatever its size. With hunks of 19584 bytes, 1713 fit before
        // the oldest is dropped. The index entry must go first, because its key is read from the
        // list node that pop_back destroys.
        while (m_bytes > kCacheBytes && m_lru.size() > 1) {
            const Item& last = m_lru.back();
            m_bytes -= last.data->size();
            m_index.erase({last.owner, last.hunk});
            m_lru.pop_back();
        }
    }
private:
    struct Item {
        uint64_t owner;
        uint64_t hunk;
        Data data;
    };
    std::mutex m_mutex;
    std::list<Item> m_lru;
    std::map<std::pair<uint64_t, uint64_t>, std::list<Item>::iterator> m_index;
    size_t m_bytes = 0;
};

CHunkCache& Cache()
{
    static CHunkCache cache;
    return cache;
}

// One set of slots for the whole process, so reads of different CHDs compete for the same four.
std::counting_semaphore<>& DecodeSlots()
{
    static std::counting_semaphore<> slots(kDecodeSlots);
    return slots;
}

}  // namespace

// Walks the linked metadata entries, keeps those that describe tracks, and lays the tracks out in
// number order. A chain without tracks is reported through cause; broken entries go to Damaged().
void CChdFile::Impl::ReadTracks(uint64_t metaOffset, int32_t& cause)
{
    struct Meta {
        uint64_t number;
        std::string type;
        uint64_t frames;
    };
    std::vector<Meta> found;
    uint64_t at = metaOffset;
    for (int n = 0; at != 0; ++n) {
        // The cap also ends a chain whose next offset points back to an earlier entry.
        if (n >= kMaxMetadata)
            Damaged();
        uint8_t head[16];
        ReadFile(at, head, sizeof head);
        const uint32_t tag = static_cast<uint32_t>(Be(head, 4));
        const uint32_t length = static_cast<uint32_t>(Be(head + 5, 3));
        const uint64_t next = Be(head + 8, 8);
        if (tag == Tag("CHTR") || tag == Tag("CHT2")) {
            if (length > 1024)
                Damaged();
            std::string text(length, '\0');
            ReadFile(at + 16, reinterpret_cast<uint8_t*>(text.data()), length);
            text = text.c_str();  // up to its terminating zero
            Meta m{};
            if (!Number(Field(text, "TRACK"), m.number, kMaxTracks) ||
                !Number(Field(text, "FRAMES"), m.frames, kMaxLogicalBytes / kFrameBytes))
                Damaged();
            m.type = Field(text, "TYPE");
            if (found.size() >= kMaxTracks)
                Damaged();
            found.push_back(m);
        }
        at = next;
    }
    if (found.empty()) {
        cause = kCauseChdNotCd;
        return;
    }
    std::sort(found.begin(), found.end(), [](const Meta& a, const Meta& b) { return a.number < b.number; });
    uint64_t chdFrame = 0;
    uint64_t stream = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        // After sorting, the numbers must run 1, 2, 3 without gaps; a duplicate fails here too, as
        // 1, 1, 2 does at its second entry.
        if (found[i].number != i + 1)
            Damaged();
        CTrack t;
        if (!TrackType(found[i].type, t.dataSize, t.shape, t.audio))
            Damaged();
        // Two positions run side by side: chdFrame includes the padding, streamStart does not.
        // After a first track of 10 frames of 2048 bytes, the next starts at CHD frame 12 and
        // stream byte 20480.
        t.frames = found[i].frames;
        t.chdFrame = chdFrame;
        t.streamStart = stream;
        // Each track is padded to a multiple of four frames in the CHD.
        chdFrame += (t.frames + 3) / 4 * 4;
        stream += t.frames * t.dataSize;
        tracks.push_back(t);
        // An empty track stays in tracks, so the numbering holds, but gives no run.
        if (t.frames > 0)
            runs.push_back({t.streamStart, t.frames, t.dataSize, t.shape});
    }
    // Every frame of every track lies in a hunk.
    if ((tracks.back().chdFrame + tracks.back().frames) * kFrameBytes > map.size() * uint64_t(hunkBytes))
        Damaged();
    length = stream;
}

// Fills out with exactly hunkBytes bytes. Types up to 3 that are not special index the four codecs
// of the header. The CRC is taken over the decoded bytes, so it covers stored hunks as well; zero
// hunks return before it.
void CChdFile::Impl::Decode(uint64_t index, uint8_t* out, std::vector<uint8_t>& scratch) const
{
    const CHunk& e = map[static_cast<size_t>(index)];
    switch (e.type) {
    case kTypeZero: std::memset(out, 0, hunkBytes); return;
    case kTypeNone: ReadFile(e.offset, out, hunkBytes); break;
    default: {
        if (e.type > 3)
            Damaged();
        std::vector<uint8_t> packed(e.length);
        ReadFile(e.offset, packed.data(), packed.size());
        if (!DecodeHunk(codecs[e.type], packed.data(), packed.size(), out, hunkBytes, scratch))
            Damaged();
        break;
    }
    }
    if (e.hasCrc && Crc16(out, hunkBytes) != e.crc)
        Damaged();
}

// The buffer is allocated before a slot is taken, so a failed allocation holds none. The slot is
// given back on both ways out of Decode, since a lost one would lower the limit for good, and
// before the cache is touched.
std::shared_ptr<const std::vector<uint8_t>> CChdFile::Impl::Hunk(uint64_t index, std::vector<uint8_t>& scratch) const
{
    if (auto hit = Cache().Find(owner, index))
        return hit;
    auto data = std::make_shared<std::vector<uint8_t>>(hunkBytes);
    DecodeSlots().acquire();
    try {
        Decode(index, data->data(), scratch);
    } catch (...) {
        DecodeSlots().release();
        throw;
    }
    DecodeSlots().release();
    Cache().Put(owner, index, data);
    return data;
}

// head must hold at least 8 bytes.
bool IsChdHead(const uint8_t* head)
{
    return std::memcmp(head, "MComprHD", 8) == 0;
}

CChdFile::CChdFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CChdFile::~CChdFile() = default;

// A null result with cause 0 means the file is not a CHD; with another cause, it is one that
// cannot be used. The object keeps a pointer to file, which must outlive it. identity is the cache
// key, so two different files must not share one.
std::unique_ptr<CChdFile> CChdFile::Open(const CFile& file, uint64_t fileLength, uint64_t identity, int32_t& cause)
{
    cause = 0;
    uint8_t h[kHeaderBytes] = {};
    if (fileLength < 16 || file.ReadAt(0, h, 16) != 16 || !IsChdHead(h))
        return nullptr;
    const uint32_t version = static_cast<uint32_t>(Be(h + 12, 4));
    if (version != 5) {
        cause = kCauseChdVersion;
        return nullptr;
    }
    try {
        auto impl = std::make_unique<Impl>();
        impl->file = &file;
        impl->fileLength = fileLength;
        impl->owner = identity;
        impl->ReadFile(0, h, sizeof h);
        if (Be(h + 8, 4) < kHeaderBytes)
            Damaged();
        for (int i = 0; i < 4; ++i)
            impl->codecs[i] = static_cast<uint32_t>(Be(h + 16 + 4 * i, 4));
        const uint64_t logical = Be(h + 32, 8);
        const uint64_t mapOffset = Be(h + 40, 8);
        const uint64_t metaOffset = Be(h + 48, 8);
        const uint32_t hunkBytes = static_cast<uint32_t>(Be(h + 56, 4));
        const uint32_t unitBytes = static_cast<uint32_t>(Be(h + 60, 4));
        // A nonzero value here marks a CHD that depends on a parent, which is refused.
        if (std::any_of(h + 104, h + 124, [](uint8_t b) { return b != 0; })) {
            cause = kCauseChdParent;
            return nullptr;
        }
        // A CD's units are frames and its hunks whole frames.
        if (unitBytes != kFrameBytes || hunkBytes == 0 || hunkBytes % kFrameBytes != 0) {
            cause = kCauseChdNotCd;
            return nullptr;
        }
        if (hunkBytes > kMaxHunkBytes || logical == 0 || logical > kMaxLogicalBytes)
            Damaged();
        for (uint32_t c : impl->codecs) {
            if (c != kCodecNone && !KnownCodec(c)) {
                cause = kCauseChdNotCd;
                return nullptr;
            }
        }
        impl->hunkBytes = hunkBytes;
        // Rounded up, so a partly used last hunk counts: 20000 bytes in hunks of 19584 make 2.
        const uint64_t hunkCount = (logical + hunkBytes - 1) / hunkBytes;
        impl->ReadMap(mapOffset, hunkCount);
        impl->ReadTracks(metaOffset, cause);
        if (cause != 0)
            return nullptr;
        return std::unique_ptr<CChdFile>(new CChdFile(std::move(impl)));
    } catch (const CFileException& e) {
        // A cause of 0 would read as "not a CHD", so generic takes its place.
        cause = e.Cause() ? e.Cause() : CFileException::generic;
        return nullptr;
    } catch (const std::bad_alloc&) {
        cause = kCauseChdDamaged;
        return nullptr;
    }
}

uint64_t CChdFile::StreamLength() const
{
    return m_impl->length;
}

const std::vector<CSectorRun>& CChdFile::Runs() const
{
    return m_impl->runs;
}

uint32_t CChdFile::HunkBytes() const
{
    return m_impl->hunkBytes;
}

uint64_t CChdFile::HunkCount() const
{
    return m_impl->map.size();
}

// Returns fewer bytes than asked for at the end of the stream and 0 beyond it. A hunk that cannot
// be read or decoded throws, and nothing has been written to buffer by then.
size_t CChdFile::Read(uint64_t offset, void* buffer, size_t count) const
{
    const Impl& m = *m_impl;
    if (offset >= m.length)
        return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, m.length - offset));
    auto* out = static_cast<uint8_t*>(buffer);

    // Where each piece of the range lies in the CHD's frames.
    struct Piece {
        uint64_t chdByte;
        size_t at;
        uint32_t size;
        bool swap;
    };
    std::vector<Piece> pieces;
    // Finds the last track that starts at or before offset. The first starts at 0 and offset is
    // below the length, so stepping back is valid; of tracks sharing a start, this passes over the
    // empty ones.
    auto track = std::upper_bound(m.tracks.begin(), m.tracks.end(), offset,
                                  [](uint64_t v, const CTrack& t) { return v < t.streamStart; });
    --track;
    size_t done = 0;
    while (done < count && track != m.tracks.end()) {
        const uint64_t pos = offset + done;
        const uint64_t end = track->streamStart + track->frames * track->dataSize;
        if (pos >= end) {
            ++track;
            continue;
        }
        // With 2048-byte sectors in a track at 0, offset 5000 is frame 2, byte 904, which is CHD
        // byte 2 * 2448 + 904 = 5800. A piece ends with its sector at the latest.
        const uint64_t frame = (pos - track->streamStart) / track->dataSize;
        const uint32_t within = static_cast<uint32_t>((pos - track->streamStart) % track->dataSize);
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(track->dataSize - within, count - done));
        pieces.push_back({(track->chdFrame + frame) * kFrameBytes + within, done, n, track->audio});
        done += n;
    }

    // The hunks the pieces need; a long read decodes the missing ones on a
    // few threads at once.
    const uint64_t firstHunk = pieces.empty() ? 0 : pieces.front().chdByte / m.hunkBytes;
    const uint64_t lastHunk = pieces.empty() ? 0 : (pieces.back().chdByte + pieces.back().size - 1) / m.hunkBytes;
    if (pieces.empty())
        return 0;
    if (lastHunk >= m.map.size())
        Damaged();
    const size_t hunkSpan = static_cast<size_t>(lastHunk - firstHunk + 1);
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> hunks(hunkSpan);
    unsigned threads = 1;
    // hardware_concurrency may return 0, hence the floor of 1. Short reads stay on the calling
    // thread.
    if (hunkSpan >= 8)
        threads = std::min(kMaxDecoders, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    int32_t failCause = 0;
    std::mutex failMutex;
    // The counter hands each index to one thread, so the slots of hunks need no lock. Exceptions
    // must not leave a helper thread, so the first cause is stored for the caller, and the others
    // stop at their next turn.
    auto work = [&] {
        std::vector<uint8_t> scratch;
        for (size_t k; !failed.load() && (k = next.fetch_add(1)) < hunkSpan;) {
            try {
                hunks[k] = m.Hunk(firstHunk + k, scratch);
            } catch (const CFileException& e) {
                std::lock_guard lock(failMutex);
                if (!failed.exchange(true))
                    failCause = e.Cause();
            } catch (const std::bad_alloc&) {
                std::lock_guard lock(failMutex);
                if (!failed.exchange(true))
                    failCause = kCauseChdDamaged;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            // If a thread cannot be started, the read goes on with those it has; the caller runs
            // work() itself, so the hunks still get done.
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    // The helpers use this call's local variables, so they must be joined before anything throws
    // or returns.
    for (std::thread& t : helpers)
        t.join();
    if (failed.load())
        throw CFileException(failCause ? failCause : kCauseChdDamaged);
    for (const Piece& p : pieces) {
        uint64_t src = p.chdByte;
        size_t at = p.at;
        uint32_t left = p.size;
        while (left > 0) {
            const uint64_t h = src / m.hunkBytes;
            const uint32_t within = static_cast<uint32_t>(src % m.hunkBytes);
            const uint32_t n = std::min(left, m.hunkBytes - within);
            std::memcpy(out + at, hunks[static_cast<size_t>(h - firstHunk)]->data() + within, n);
            src += n;
            at += n;
            left -= n;
        }
    }
    // Audio is kept big-endian in the CHD and little-endian in a .bin: each
    // byte takes its pair's other half (pairs never cross a frame).
    for (const Piece& p : pieces) {
        if (!p.swap)
            continue;
        // Byte 10 takes byte 11 and byte 11 takes byte 10. Reading from the hunk instead of
        // swapping within out lets a read start or end on an odd byte, whose partner lies outside
        // the range. The partner shares the frame, so its hunk is loaded.
        for (uint32_t i = 0; i < p.size; ++i) {
            const uint64_t b = p.chdByte + i;
            const uint64_t from = b ^ 1;
            const uint64_t h = from / m.hunkBytes;
            out[p.at + i] = (*hunks[static_cast<size_t>(h - firstHunk)])[static_cast<size_t>(from % m.hunkBytes)];
        }
    }
    return count;
}

}  // namespace quarn
