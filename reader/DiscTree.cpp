#include "reader/DiscTree.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <list>
#include <mutex>
#include <set>

#include "image/ByteOrder.h"
#include "image/Writers.h"

namespace quarn {
namespace {

constexpr uint32_t kSector = IDiscSectors::kUserBytes;
constexpr uint64_t kPrimarySector = 16;

// Directory record fields (ECMA-119 9.1); multi-byte numbers are read from
// their little-endian half.
constexpr size_t kRecordMin = 33;
constexpr uint8_t kFlagDirectory = 0x02;
constexpr uint8_t kFlagMultiExtent = 0x80;

uint64_t SectorsFor(uint64_t length)
{
    return (length + kSector - 1) / kSector;
}

// Sector 16 of a disc opens the primary volume descriptor.
bool IsPrimaryVolume(const uint8_t* sector)
{
    return sector[0] == 1 && std::memcmp(sector + 1, "CD001", 5) == 0;
}

// The name as recorded, without its ";version" and a trailing dot.
std::string CleanName(const uint8_t* p, size_t n)
{
    std::string name(reinterpret_cast<const char*>(p), n);
    const size_t semi = name.rfind(';');
    if (semi != std::string::npos &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(semi) + 1, name.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        name.resize(semi);
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

}  // namespace

// ---- the tree ------------------------------------------------------------

void CDiscTree::Clear()
{
    m_dirs.clear();
    m_files.clear();
    m_spans.clear();
    m_leftOut = 0;
}

bool CDiscTree::Read(IDiscSectors& disc)
{
    Clear();
    const uint64_t sectors = disc.SectorCount();
    if (sectors <= kPrimarySector)
        return false;
    uint8_t pvd[kSector];
    if (!disc.ReadUserSector(kPrimarySector, pvd) || !IsPrimaryVolume(pvd))
        return false;
    // Extents count in logical blocks; only the block size of every CD is read.
    if (Get16(pvd + 128) != kSector)
        return false;
    const uint8_t* root = pvd + 156;
    if (root[0] < kRecordMin + 1 || !(root[25] & kFlagDirectory))
        return false;
    m_dirs.push_back(Dir{0, std::string()});
    uint64_t budget = kMaxDirectoryBytes;
    std::set<uint32_t> seen;
    const uint64_t first = uint64_t(Get32(root + 2)) + root[1];
    if (first > UINT32_MAX || !ReadDirectory(disc, 0, static_cast<uint32_t>(first), Get32(root + 10), 0, budget, seen)) {
        Clear();
        return false;
    }
    Index();
    return true;
}

bool CDiscTree::ReadDirectory(IDiscSectors& disc, uint32_t dirIndex, uint32_t sector, uint32_t length, int depth,
                              uint64_t& budget, std::set<uint32_t>& seen)
{
    // The budget counts whole sectors read, so that a forged tree of many
    // tiny directories costs what it reads.
    const uint64_t count = SectorsFor(length);
    if (depth > kMaxDepth || length == 0 || count * kSector > budget)
        return false;
    if (uint64_t(sector) + count > disc.SectorCount())
        return false;
    // Each directory once: a second way into one is a loop or a forged tree.
    if (!seen.insert(sector).second)
        return false;
    budget -= count * kSector;

    uint8_t buf[kSector];
    std::string lastName;
    uint64_t lastEnd = 0;  // offset in the file after the previous extent of a multi-extent file
    bool continues = false;
    for (uint64_t s = 0; s < count; ++s) {
        if (!disc.ReadUserSector(sector + s, buf))
            return false;
        const size_t end = static_cast<size_t>(std::min<uint64_t>(kSector, length - s * kSector));
        size_t pos = 0;
        while (pos < end) {
            const uint8_t* r = buf + pos;
            const size_t len = r[0];
            // A zero length pads the rest of the sector; records never cross one.
            if (len == 0)
                break;
            if (len < kRecordMin || pos + len > end || kRecordMin + r[32] > len)
                return false;
            pos += len;
            const size_t nameLen = r[32];
            if (nameLen == 0)
                return false;
            if (nameLen == 1 && (r[33] == 0 || r[33] == 1))
                continue;  // the directory itself and its parent
            const uint64_t first = uint64_t(Get32(r + 2)) + r[1];
            const uint32_t dataLength = Get32(r + 10);
            std::string name = CleanName(r + 33, nameLen);
            if (r[25] & kFlagDirectory) {
                continues = false;
                if (first > UINT32_MAX)
                    return false;
                const uint32_t child = static_cast<uint32_t>(m_dirs.size());
                m_dirs.push_back(Dir{dirIndex, std::move(name)});
                if (!ReadDirectory(disc, child, static_cast<uint32_t>(first), dataLength, depth + 1, budget, seen))
                    return false;
                continue;
            }
            const uint64_t base = continues && name == lastName ? lastEnd : 0;
            continues = (r[25] & kFlagMultiExtent) != 0;
            lastEnd = base + dataLength;
            if (first > UINT32_MAX || first + SectorsFor(dataLength) > disc.SectorCount()) {
                ++m_leftOut;
                lastName = std::move(name);
                continue;
            }
            m_files.push_back(File{dirIndex, name, static_cast<uint32_t>(first), dataLength, base});
            lastName = std::move(name);
        }
    }
    return true;
}

void CDiscTree::Index()
{
    m_spans.clear();
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < m_files.size(); ++i)
        if (m_files[i].length > 0)
            order.push_back(i);
    // By first byte; among equal starts the later file first, so that the
    // first in directory order comes last and takes the bytes they share.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return m_files[a].sector != m_files[b].sector ? m_files[a].sector < m_files[b].sector : a > b;
    });
    auto startOf = [&](uint32_t i) { return uint64_t(m_files[i].sector) * kSector; };
    auto endOf = [&](uint32_t i) { return startOf(i) + m_files[i].length; };
    auto mark = [&](uint64_t at, uint32_t file) {
        if (!m_spans.empty() && m_spans.back().start == at)
            m_spans.back().file = file;
        else
            m_spans.push_back(Span{at, file});
        // Neighbours with the same answer are one span.
        if (m_spans.size() >= 2 && m_spans[m_spans.size() - 2].file == file)
            m_spans.pop_back();
    };
    // The files whose bytes may still be the answer, the one that wins on
    // top. Each file pushed starts last of all so far, so it wins wherever
    // it reaches; those below it that end no later can never win again and
    // go. The ends therefore fall from the bottom up, and when the top one
    // ends the next below, still open, takes over.
    std::vector<uint32_t> open;
    auto closeUntil = [&](uint64_t at) {
        while (!open.empty() && endOf(open.back()) <= at) {
            const uint64_t end = endOf(open.back());
            open.pop_back();
            mark(end, open.empty() ? kNoFile : open.back());
        }
    };
    for (uint32_t i : order) {
        closeUntil(startOf(i));
        while (!open.empty() && endOf(open.back()) <= endOf(i))
            open.pop_back();
        open.push_back(i);
        mark(startOf(i), i);
    }
    closeUntil(UINT64_MAX);
    m_spans.shrink_to_fit();
}

std::string CDiscTree::PathOf(const File& file) const
{
    std::vector<const std::string*> parts{&file.name};
    for (uint32_t d = file.dir; d != 0 && d < m_dirs.size(); d = m_dirs[d].parent)
        parts.push_back(&m_dirs[d].name);
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        path += '/';
        path += **it;
    }
    return path;
}

std::optional<CDiscPlace> CDiscTree::PlaceOf(uint64_t sector, uint32_t byte) const
{
    if (byte >= kSector || sector > UINT32_MAX)
        return std::nullopt;
    const uint64_t at = sector * kSector + byte;
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), at,
                               [](uint64_t a, const Span& s) { return a < s.start; });
    if (it == m_spans.begin() || std::prev(it)->file == kNoFile)
        return std::nullopt;
    const File& f = m_files[std::prev(it)->file];
    return CDiscPlace{PathOf(f), f.base + (at - uint64_t(f.sector) * kSector)};
}

// ---- disc image files ----------------------------------------------------

bool CDiscImage::Open(const std::string& path)
{
    m_layout = Layout::None;
    m_tree.Clear();
    m_hasTree = false;
    if (!m_source.Open(path))
        return false;
    try {
        if (m_source.HasSectors()) {
            m_layout = Layout::Raw;
        } else {
            // A plain file is an ISO image when sector 16 opens a volume descriptor.
            uint8_t id[kSector];
            if (m_source.ReadUserSector(kPrimarySector, id) && IsPrimaryVolume(id))
                m_layout = Layout::Plain;
        }
        if (m_layout != Layout::None)
            m_hasTree = m_tree.Read(*this);
    } catch (const std::exception&) {
        m_tree.Clear();
        m_hasTree = false;
    }
    if (!m_hasTree)
        m_source.Close();
    return m_hasTree;
}

std::optional<CDiscPlace> CDiscImage::PlaceOf(uint64_t fileOffset)
{
    if (!m_hasTree)
        return std::nullopt;
    uint64_t sector = 0;
    uint32_t byte = 0;
    try {
        if (!m_source.DiscAddressOf(fileOffset, sector, byte))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return m_tree.PlaceOf(sector, byte);
}

// ---- trees kept for the window -------------------------------------------

std::optional<CDiscPlace> FindDiscPlace(const std::string& path, int64_t offset)
{
    struct Entry {
        std::string path;
        dev_t device;
        ino_t inode;
        off_t size;
        struct timespec modified;
        std::unique_ptr<CDiscImage> disc;  // null: not a disc image with a tree
    };
    // A handful is enough: the images of one view come from a few files, and
    // every entry keeps its file open.
    constexpr size_t kKept = 8;
    static std::mutex mutex;
    static std::list<Entry> kept;

    if (offset < 0)
        return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::lock_guard lock(mutex);
    auto same = [&](const Entry& e) {
        return e.path == path && e.device == st.st_dev && e.inode == st.st_ino && e.size == st.st_size &&
               e.modified.tv_sec == st.st_mtim.tv_sec && e.modified.tv_nsec == st.st_mtim.tv_nsec;
    };
    auto it = std::find_if(kept.begin(), kept.end(), same);
    if (it == kept.end()) {
        // A file changed since its tree was read gets a fresh one.
        kept.remove_if([&](const Entry& e) { return e.path == path; });
        auto disc = std::make_unique<CDiscImage>();
        if (!disc->Open(path))
            disc.reset();
        kept.push_front(Entry{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, std::move(disc)});
        if (kept.size() > kKept)
            kept.pop_back();
        it = kept.begin();
    } else if (it != kept.begin()) {
        kept.splice(kept.begin(), kept, it);
    }
    return it->disc ? it->disc->PlaceOf(static_cast<uint64_t>(offset)) : std::nullopt;
}

std::string DiscFileStem(const std::string& discPath)
{
    std::string path = discPath;
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    if (dot != std::string::npos && dot > nameAt)
        path.resize(dot);
    for (char& c : path)
        if (c == '/' || c == '\\')
            c = '_';
    return ReplaceControlCharacters(path);
}

}  // namespace quarn
