#include "reader/ScanEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "reader/ChunkReader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarn {
namespace {

constexpr size_t kMiB = 1024 * 1024;
// Bytes at the end of a chunk that the next chunk tests again.
constexpr size_t kOverlap = 8;

// Every TIM header starts with the little-endian word 0x00000010; the word
// test is a cheap filter in front of the full header test.
inline bool IsIdWord(const uint8_t* p)
{
    return p[0] == 0x10 && p[1] == 0 && p[2] == 0 && p[3] == 0;
}

// Calls onCandidate(j) for each j in [0, limit), in increasing order, where
// bytes j..j+3 are 10 00 00 00. The buffer must hold limit + 3 bytes or more. The
// callback returns false to stop early; the function then returns false.
template <typename F>
bool ForEachIdWord(const uint8_t* buf, size_t limit, F&& onCandidate)
{
    size_t j = 0;
#if defined(__SSE2__)
    // Random data holds a 0x10 every 256 bytes and some files are full of
    // them, so a plain byte search would stop far too often; testing all four
    // bytes at once keeps false candidates to about one in four billion.
    const __m128i id = _mm_set1_epi8(0x10);
    const __m128i zero = _mm_setzero_si128();
    auto maskAt = [&](size_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + at + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + at + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + at + 3));
        const __m128i rest = _mm_or_si128(_mm_or_si128(b, c), d);
        return _mm_and_si128(_mm_cmpeq_epi8(a, id), _mm_cmpeq_epi8(rest, zero));
    };
    auto visit = [&](size_t base, unsigned bits) {
        while (bits) {
            const unsigned k = static_cast<unsigned>(__builtin_ctz(bits));
            if (!onCandidate(base + k))
                return false;
            bits &= bits - 1;
        }
        return true;
    };
    for (; j + 64 <= limit; j += 64) {
        const __m128i m0 = maskAt(j), m1 = maskAt(j + 16), m2 = maskAt(j + 32), m3 = maskAt(j + 48);
        const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        if (!visit(j, static_cast<unsigned>(_mm_movemask_epi8(m0))) ||
            !visit(j + 16, static_cast<unsigned>(_mm_movemask_epi8(m1))) ||
            !visit(j + 32, static_cast<unsigned>(_mm_movemask_epi8(m2))) ||
            !visit(j + 48, static_cast<unsigned>(_mm_movemask_epi8(m3))))
            return false;
    }
#endif
    while (j < limit) {
        const void* hit = std::memchr(buf + j, 0x10, limit - j);
        if (!hit)
            break;
        j = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buf);
        if (IsIdWord(buf + j) && !onCandidate(j))
            return false;
        ++j;
    }
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DumpPath(const std::string& folder, int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04d.tim", static_cast<int>(number));
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

// True when one of the files lies in the folder or below it. Dumping images
// there would overwrite the very files this read scans.
bool AnyFileInside(const std::vector<std::string>& files, const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
    if (ec || root.empty())
        return false;
    for (const std::string& f : files) {
        const std::filesystem::path p = std::filesystem::weakly_canonical(f, ec);
        if (ec)
            continue;
        auto r = root.begin();
        auto q = p.begin();
        for (; r != root.end() && q != p.end() && *r == *q; ++r, ++q) {
        }
        if (r == root.end() || (std::next(r) == root.end() && r->empty()))
            return true;
    }
    return false;
}

using FileId = std::pair<dev_t, ino_t>;

std::set<FileId> FileIds(const std::vector<std::string>& files)
{
    std::set<FileId> ids;
    for (const std::string& f : files) {
        struct stat st {};
        if (::stat(f.c_str(), &st) == 0)
            ids.insert({st.st_dev, st.st_ino});
    }
    return ids;
}

// Each read writes its dump files again under the same numbers, so an earlier
// one is replaced (by rename, never through a link); but a name that is
// another link to one of this read's files is left alone.
void WriteDumpFile(const std::string& path, const CTimImage& image, const std::set<FileId>& inputs)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && inputs.count({st.st_dev, st.st_ino}))
        return;
    WriteTimFile(path, image, WriteMode::Replace);
}

// Reads one candidate into the empty work record and reduces its bitmap to
// the thumbnail; false, with the record empty again, when it is refused.
bool ReadWithThumbnail(CTimImage& work, IByteInput& input, const CScanOptions& options)
{
    if (!work.ReadFrom(input, options.clut)) {
        work.Clear();
        return false;
    }
    work.MakeThumbnail(options.thumbWidth, options.thumbHeight);
    return true;
}

}  // namespace

int ClampReadMB(int readMB)
{
    return std::clamp(readMB, 1, 5);
}

bool CScanEngine::ScanFiles(const std::vector<std::string>& files, const CScanOptions& options, IScanSink& sink)
{
    const size_t bufferSize = static_cast<size_t>(ClampReadMB(options.readMB)) * kMiB;
    // The word test at the last offset of a chunk reads into the 8 bytes that
    // the next chunk tests again, so it never leaves what was read.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[bufferSize]);
    // The second buffer lets the next chunk be read while this one is
    // searched; only files longer than one chunk need it.
    std::unique_ptr<uint8_t[]> aheadBuffer;
    CTimImage work;
    bool aborted = false;
    const bool dump = !options.dumpFolder.empty() && !AnyFileInside(files, options.dumpFolder);
    const std::set<FileId> inputs = dump ? FileIds(files) : std::set<FileId>();

    m_progress.fileCount.store(static_cast<int32_t>(std::min<size_t>(files.size(), INT32_MAX)));

    for (size_t i = 0; i < files.size() && !aborted; ++i) {
        auto owned = std::make_unique<CReadResult>();
        CReadResult* result = owned.get();
        result->m_strPath = files[i];
        result->m_strDisplayName = DisplayNameOf(files[i]);

        // The source is open, and its length known, before the result is
        // shown, so that the window sees no error code appear for a file
        // that could not be opened.
        CByteSource source;
        int32_t cause = 0;
        if (!source.Open(files[i], options.sectors, &cause)) {
            result->m_nErrorCode = cause;
            m_list.AddResult(std::move(owned));
            continue;
        }
        m_list.AddResult(std::move(owned));
        sink.FileOpened(*result, source.Layout());

        const uint64_t length = source.Length();
        m_progress.SetName(result->m_strDisplayName);
        m_progress.length.store(length);
        m_progress.position.store(0);
        m_progress.fileIndex.store(static_cast<int32_t>(std::min<size_t>(i, INT32_MAX)));
        sink.PostProgress(PROGRESS_FILE_BEGIN);

        int32_t number = 1;
        try {
            const bool ahead = length > bufferSize;
            if (ahead && !aheadBuffer)
                aheadBuffer.reset(new uint8_t[bufferSize]);
            CChunkReader chunks(source, bufferSize, kOverlap, buffer.get(), ahead ? aheadBuffer.get() : nullptr,
                                &m_abort);
            for (;;) {
                if (m_abort.IsSet()) {
                    aborted = true;
                    break;
                }
                const CChunkReader::Chunk chunk = chunks.Next();
                if (chunk.aborted) {
                    aborted = true;
                    break;
                }
                if (chunk.size <= kOverlap)
                    break;
                // Candidates come in increasing order, so the segment that
                // holds one is found by walking on from the last.
                size_t segment = 0;
                auto fileOffsetOf = [&](size_t j) {
                    while (segment + 1 < chunk.segmentCount && chunk.segments[segment + 1].at <= j)
                        ++segment;
                    const CChunkReader::Segment& s = chunk.segments[segment];
                    return s.fileOffset + (j - s.at);
                };
                auto onCandidate = [&](size_t j) {
                    const uint64_t offset = fileOffsetOf(j);
                    m_progress.position.store(offset, std::memory_order_relaxed);
                    // Tested in memory, header first, while the whole candidate
                    // lies in the chunk; only one that runs on past it is read
                    // from the file.
                    CTimLayout layout;
                    const TimLayoutResult shape = ParseTimLayout(chunk.data + j, chunk.size - j, layout, options.clut);
                    if (shape == TimLayoutResult::notImage)
                        return true;
                    // A refusal in memory costs nanoseconds; the stop is looked
                    // at before anything that costs more.
                    if (m_abort.IsSet()) {
                        aborted = true;
                        return false;
                    }
                    if (shape == TimLayoutResult::image && !dump) {
                        work.MakeThumbnailFrom(chunk.data + j, layout, options.thumbWidth, options.thumbHeight);
                    } else if (shape == TimLayoutResult::image) {
                        // A dump file needs the pixel and CLUT data.
                        CMemoryInput input(chunk.data + j, layout.size);
                        if (!ReadWithThumbnail(work, input, options))
                            return true;
                    } else {
                        // A file holds at least as many bytes as its data from
                        // here: an image longer than the rest cannot be whole.
                        if (chunk.last || (layout.size > 0 && layout.size > length - std::min(offset, length)))
                            return true;
                        CSourceInput input(source, offset);
                        if (!ReadWithThumbnail(work, input, options))
                            return true;
                    }
                    work.m_pResult = result;
                    work.m_nOffset = static_cast<int64_t>(offset);
                    work.m_nNumber = number;
                    auto record = std::make_unique<CTimImage>();
                    record->CopyFrom(work);
                    // The grid keeps the CLUT for the palette list and the VRAM map.
                    if (work.m_pClut)
                        record->KeepClut(work.m_pClut.get(), work.m_nClutSize);
                    else if (shape == TimLayoutResult::image && layout.clutSize > 0)
                        record->KeepClut(chunk.data + j + 20, layout.clutSize);
                    if (dump && IsDirectory(options.dumpFolder))
                        WriteDumpFile(DumpPath(options.dumpFolder, number), work, inputs);
                    work.Clear();
                    sink.AddImage(m_list, result, std::move(record));
                    if (number < INT32_MAX)
                        ++number;
                    return true;
                };
                // Only offsets with 8 bytes after them in the chunk are tested
                // here; the next chunk starts with this one's last 8 bytes.
                const size_t limit = chunk.size - kOverlap;
                ForEachIdWord(chunk.data, limit, onCandidate);
                m_progress.position.store(fileOffsetOf(limit), std::memory_order_relaxed);
                if (aborted || chunk.last)
                    break;
            }
        } catch (const CFileException& e) {
            // A read or seek error ends this file only; what was found stays,
            // and the result says the file was not read to its end.
            work.Clear();
            const int32_t failure = e.Cause() ? e.Cause() : CFileException::generic;
            {
                auto lock = m_list.Lock();
                result->m_nErrorCode = failure;
            }
            sink.ReadFailed(*result, failure);
        }

        source.Close();
        m_progress.position.store(length);
        sink.PostProgress(PROGRESS_FILE_END);
    }
    return !aborted;
}

}  // namespace quarn
