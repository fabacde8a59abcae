/*
 * Opens a file, works out whether its bytes are plain, raw disc sectors or a CHD, and then serves
 * user data as if the gaps between sectors were not there. Open sets the length, the layout and
 * the run map that later calls consult; an empty map means the whole stream is data. With a map,
 * RunAt finds the run, Sector fetches the sector through a shared block, and SectorDataOf says
 * which of its bytes count. Reads through sectors refill that block, so they need one thread at a
 * time, while ReadStream leaves it alone.
 */
#include "reader/ByteSource.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <sys/stat.h>

#include "reader/ChdFile.h"

namespace quarn {
namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// Sectors read at once for reads through the source; a whole image of the
// largest size is a few dozen of these.
constexpr uint32_t kBlockSectors = 16;
// Every PlayStation disc has its primary volume descriptor in sector 16.
constexpr uint64_t kVolumeSector = 16;
constexpr uint8_t kVolumeId[6] = {0x01, 'C', 'D', '0', '0', '1'};

bool HasSync(const uint8_t* p)
{
    return std::memcmp(p, kSync, sizeof kSync) == 0;
}

// The open file as it is now, so that decoded data kept under it is never taken
// for another file's or an older version's.
uint64_t FileIdentity(const CFile& file, uint64_t length)
{
    // Each failed fstat takes a new number from this counter, so two files that cannot be
    // identified do not share one.
    static std::atomic<uint64_t> unknown{1};
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0)
        return unknown.fetch_add(1) | uint64_t(1) << 63;  // kept for this open alone
    uint64_t h = 1469598103934665603ull;
    // The times are mixed in beside device, inode and length, so a file rewritten in place at the
    // same length still gets another identity.
    for (uint64_t v : {uint64_t(st.st_dev), uint64_t(st.st_ino), length, uint64_t(st.st_mtim.tv_sec),
                       uint64_t(st.st_mtim.tv_nsec), uint64_t(st.st_ctim.tv_sec), uint64_t(st.st_ctim.tv_nsec)}) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

}  // namespace

const char* LayoutName(ByteLayout layout)
{
    switch (layout) {
    case ByteLayout::raw2352: return "raw2352";
    case ByteLayout::raw2448: return "raw2448";
    case ByteLayout::raw2336: return "raw2336";
    case ByteLayout::chd: return "chd";
    case ByteLayout::plain: break;
    }
    return "plain";
}

CSectorData RawSectorData(const uint8_t* head)
{
    if (!HasSync(head))
        return {};
    switch (head[15]) {
    case 1: return {16, kUserSectorSize};
    case 2:
        // Sub-mode bit 5 marks form 2, whose 2324 bytes are audio or video
        // without error correction; it holds no file data.
        if ((head[18] & 0x20) == 0)
            return {24, kUserSectorSize};
        return {};
    default: return {};
    }
}

// The noHead figures are those of a raw mode 2 sector less the 16 absent bytes: data start 24
// becomes 8, and the sub-mode byte moves from 18 to 2.
CSectorData SectorDataOf(SectorShape shape, const uint8_t* head)
{
    switch (shape) {
    case SectorShape::raw: return RawSectorData(head);
    case SectorShape::noHead:
        // The sub-header comes first; the form bit is in its sub-mode byte.
        if ((head[2] & 0x20) == 0)
            return {8, kUserSectorSize};
        return {};
    case SectorShape::cooked: return {0, kUserSectorSize};
    case SectorShape::none: break;
    }
    return {};
}

bool IsRawImage(const uint8_t* head, uint64_t length)
{
    return length > 0 && length % kRawSectorSize == 0 && HasSync(head) && (head[15] == 1 || head[15] == 2);
}

CByteSource::CByteSource() = default;
CByteSource::~CByteSource() = default;

bool CByteSource::Open(const std::string& path, SectorMode mode, int32_t* cause)
{
    // Drops whatever was open before, so a failed open leaves the source empty instead of still
    // showing the previous file.
    Close();
    if (!m_file.Open(path, CFile::Mode::Read, cause))
        return false;
    try {
        m_length = m_file.GetLength();
        uint8_t head[kSectorHeadSize] = {};
        // A file shorter than 24 bytes fails this test and stays plain.
        const bool haveHead = m_file.ReadAt(0, head, sizeof head) == sizeof head;
        int32_t refused = 0;
        // Tested before the mode, because a CHD's stream is its decoded disc even when sectors are
        // off; the mode decides only whether the run map is taken over. When Open gives neither a
        // reader nor a refusal, the file goes on to the tests below.
        if (haveHead && IsChdHead(head)) {
            std::unique_ptr<CChdFile> chd = CChdFile::Open(m_file, m_length, FileIdentity(m_file, m_length), refused);
            if (refused != 0) {
                Close();
                if (cause)
                    *cause = refused;
                return false;
            }
            if (chd) {
                m_chd = std::move(chd);
                m_layout = ByteLayout::chd;
                // From here on the length is that of the decoded disc, and offsets are checked
                // against it rather than against the file's size.
                m_length = m_chd->StreamLength();
                if (mode == SectorMode::automatic)
                    m_runs = m_chd->Runs();
                return true;
            }
        }
        if (mode == SectorMode::automatic && haveHead) {
            uint8_t second[kSectorHeadSize] = {};
            // A file of 119952 bytes could be 51 sectors of 2352 or 49 of 2448, so its length
            // alone cannot decide.
            auto syncAt = [&](uint64_t at) {
                return m_file.ReadAt(at, second, sizeof second) == sizeof second && HasSync(second);
            };
            // A length that is a multiple of both strides is told apart by
            // where the second sync pattern lies.
            if (IsRawImage(head, m_length) && (m_length % kSubchannelSectorSize != 0 || syncAt(kRawSectorSize))) {
                m_layout = ByteLayout::raw2352;
                m_runs.push_back({0, m_length / kRawSectorSize, kRawSectorSize, SectorShape::raw});
            } else if (m_length % kSubchannelSectorSize == 0 && m_length >= 2 * kSubchannelSectorSize &&
                       HasSync(head) && syncAt(kSubchannelSectorSize)) {
                m_layout = ByteLayout::raw2448;
                m_runs.push_back({0, m_length / kSubchannelSectorSize, kSubchannelSectorSize, SectorShape::raw});
            } else if (m_length % kMode2SectorSize == 0 && m_length > kVolumeSector * kMode2SectorSize + 16) {
                // These sectors have no sync pattern to look for, so the volume descriptor's mark
                // is checked instead. Sector 16 starts at 37376 and its user data 8 bytes later,
                // after the sub-header, at 37384.
                uint8_t id[sizeof kVolumeId];
                if (m_file.ReadAt(kVolumeSector * kMode2SectorSize + 8, id, sizeof id) == sizeof id &&
                    std::memcmp(id, kVolumeId, sizeof id) == 0) {
                    m_layout = ByteLayout::raw2336;
                    m_runs.push_back({0, m_length / kMode2SectorSize, kMode2SectorSize, SectorShape::noHead});
                }
            }
        }
    } catch (const CFileException& e) {
        Close();
        if (cause)
            *cause = e.Cause() ? e.Cause() : CFileException::generic;
        return false;
    }
    return true;
}

void CByteSource::Close()
{
    // The CHD reader was opened over m_file, so it goes before the file is closed.
    m_chd.reset();
    m_file.Close();
    m_length = 0;
    m_layout = ByteLayout::plain;
    m_runs.clear();
    // A block left here would be served as the next file's sectors at the same offsets.
    m_block.clear();
    m_blockStart = 0;
}

size_t CByteSource::ReadStream(uint64_t offset, void* buffer, size_t count) const
{
    if (offset >= m_length)
        return 0;
    // Cut to the length taken at opening, so bytes added to the file since then are not read. The
    // check above keeps the subtraction from wrapping.
    count = static_cast<size_t>(std::min<uint64_t>(count, m_length - offset));
    if (m_chd)
        return m_chd->Read(offset, buffer, count);
    return m_file.ReadAt(offset, buffer, count);
}

size_t CByteSource::Read(uint64_t offset, void* buffer, size_t count, uint64_t* next)
{
    auto* out = static_cast<uint8_t*>(buffer);
    if (HasSectors())
        return ReadSectors(offset, out, count, true, next);
    const size_t got = ReadStream(offset, out, count);
    if (next)
        *next = offset + got;
    return got;
}

// A finished read may stop just past a sector's data, where Read would refuse to start. In a mode
// 1 image, 2048 bytes read from 16 leave next at 2064; this call skips on to the next sector's
// data at 2368.
size_t CByteSource::ReadOn(uint64_t next, void* buffer, size_t count, uint64_t* after)
{
    if (HasSectors())
        return ReadSectors(next, static_cast<uint8_t*>(buffer), count, false, after);
    return Read(next, buffer, count, after);
}

const CSectorRun* CByteSource::RunAt(uint64_t offset) const
{
    // Finds the first run that starts after the offset, so the one before it is the only
    // candidate. This relies on the runs being sorted by start.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), offset,
                               [](uint64_t v, const CSectorRun& r) { return v < r.start; });
    if (it == m_runs.begin())
        return nullptr;
    --it;
    return offset < it->End() ? &*it : nullptr;
}

// `at` must be the exact start of a sector. The returned pointer leads into m_block and holds only
// until the next call that refills it.
const uint8_t* CByteSource::Sector(const CSectorRun& run, uint64_t at)
{
    if (at < m_blockStart || at + run.stride > m_blockStart + m_block.size()) {
        // Stops at the end of the run, since the next run may have another stride and the block is
        // cut into whole sectors of this one.
        const uint64_t want = std::min<uint64_t>(uint64_t(kBlockSectors) * run.stride, run.End() - at);
        m_block.resize(static_cast<size_t>(want));
        const size_t got = ReadStream(at, m_block.data(), m_block.size());
        // A sector cut off by the end of the stream is dropped, so callers get a whole sector or
        // null.
        m_block.resize(got - got % run.stride);
        m_blockStart = at;
        if (m_block.empty())
            return nullptr;
    }
    return m_block.data() + (at - m_blockStart);
}

size_t CByteSource::ReadSectors(uint64_t offset, uint8_t* out, size_t count, bool strict, uint64_t* next)
{
    size_t done = 0;
    uint64_t pos = offset;
    while (done < count) {
        const CSectorRun* run = RunAt(pos);
        if (!run)
            break;
        // Rounds down to the sector's start: with stride 2352 in a run from 0, position 5000 gives
        // 4704, and w becomes 296.
        const uint64_t at = run->start + (pos - run->start) / run->stride * run->stride;
        uint32_t w = static_cast<uint32_t>(pos - at);
        const uint8_t* sector = Sector(*run, at);
        if (!sector)
            break;
        const CSectorData d = SectorDataOf(run->shape, sector);
        const bool inData = d.size > 0 && w >= d.start && w < d.start + d.size;
        if (strict && !inData) {
            // The first byte must be user data; after it any gap is skipped.
            if (next)
                *next = offset;
            return 0;
        }
        // Only the first byte is held to the strict rule; later sectors may open with headers or
        // carry no data at all.
        strict = false;
        // Nothing is left to take from this sector, so the loop moves on without copying. Sectors
        // without data are passed over the same way, which joins the data on either side of them.
        if (d.size == 0 || w >= d.start + d.size) {
            pos = at + run->stride;
            continue;
        }
        // A position in the header moves up to the first data byte; one already inside the data
        // stays.
        w = std::max(w, d.start);
        const size_t n = std::min<size_t>(count - done, d.start + d.size - w);
        std::memcpy(out + done, sector + w, n);
        done += n;
        // May now point at the bytes after the data; the next pass or a later ReadOn steps over
        // them.
        pos = at + w + n;
    }
    if (next)
        *next = pos;
    return done;
}

uint64_t CByteSource::SectorCount() const
{
    // Without a map, a tail shorter than 2048 bytes is not counted as a sector.
    if (!HasSectors())
        return m_length / kUserSectorSize;
    uint64_t n = 0;
    for (const CSectorRun& r : m_runs)
        n += r.count;
    return n;
}

bool CByteSource::ReadUserSector(uint64_t lba, uint8_t* out)
{
    if (lba >= SectorCount())
        return false;
    if (!HasSectors())
        return ReadStream(lba * kUserSectorSize, out, kUserSectorSize) == kUserSectorSize;
    // Turns the disc-wide number into an index within one run: with runs of 100 and 50 sectors,
    // 120 becomes sector 20 of the second. Sectors without data count too, so the numbers keep
    // their places on the disc.
    for (const CSectorRun& r : m_runs) {
        if (lba >= r.count) {
            lba -= r.count;
            continue;
        }
        const uint8_t* sector = Sector(r, r.start + lba * r.stride);
        if (!sector)
            return false;
        const CSectorData d = SectorDataOf(r.shape, sector);
        if (d.size != kUserSectorSize)
            return false;
        std::memcpy(out, sector + d.start, kUserSectorSize);
        return true;
    }
    return false;
}

// The reverse of the lookup in ReadUserSector: the index within the run plus the sectors of the
// runs before it.
bool CByteSource::DiscAddressOf(uint64_t offset, uint64_t& lba, uint32_t& within)
{
    if (offset >= m_length)
        return false;
    if (!HasSectors()) {
        lba = offset / kUserSectorSize;
        within = static_cast<uint32_t>(offset % kUserSectorSize);
        return true;
    }
    const CSectorRun* run = RunAt(offset);
    if (!run)
        return false;
    const uint64_t index = (offset - run->start) / run->stride;
    const uint8_t* sector = Sector(*run, run->start + index * run->stride);
    if (!sector)
        return false;
    const CSectorData d = SectorDataOf(run->shape, sector);
    const uint32_t w = static_cast<uint32_t>((offset - run->start) % run->stride);
    if (d.size == 0 || w < d.start || w >= d.start + d.size)
        return false;
    lba = index;
    // RunAt returns a pointer into m_runs, so walking up to it visits exactly the earlier runs.
    for (const CSectorRun* r = m_runs.data(); r != run; ++r)
        lba += r->count;
    within = w - d.start;
    return true;
}

bool CSourceInput::ReadExact(void* buffer, size_t count)
{
    uint64_t next = m_pos;
    // The first read must start on user data, so a candidate offset inside a header fails; later
    // reads may start in a gap.
    const size_t got = m_started ? m_source.ReadOn(m_pos, buffer, count, &next)
                                 : m_source.Read(m_pos, buffer, count, &next);
    m_started = true;
    // Moves on even after a short read, so a failed call cannot simply be repeated from the same
    // place.
    m_pos = next;
    return got == count;
}

}  // namespace quarn
