#include "reader/ChunkWorker.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "image/ImageRecords.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "reader/ChunkReader.h"
#include "reader/FileList.h"
#include "reader/IdSearch.h"


namespace quarn::scan {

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


namespace {

// Bytes worth gathering next for a candidate that needed more than `need`.
size_t NextNeed(size_t need, const CTimLayout& layout)
{
    if (layout.size > need)
        return layout.size;
    if (layout.clutSize > 0 && 8 + 12 + size_t{layout.clutSize} + 12 > need)
        return 8 + 12 + size_t{layout.clutSize} + 12;
    return need * 2;
}

}  // namespace

void CChunkWorker::Run(const CFileJob& job, uint64_t index, CChunkOut& out)
{
    m_job = &job;
    m_out = &out;
    m_index = index;
    m_made = 0;
    const CChunkSource& source = *job.source;
    const uint64_t length = source.Length();
    uint64_t begin = 0, end = 0, readEnd = 0;
    source.Chunk(index, begin, end, readEnd);
    const size_t need = static_cast<size_t>(readEnd - begin);
    if (need > m_capacity) {
        m_buffer.reset();
        m_buffer.reset(new uint8_t[need]);
        m_capacity = need;
    }
    m_pieces.clear();
    m_deferred.clear();
    m_stopped = false;
    m_fileFollows = false;
    // Once per run: a folder made or removed during a read takes effect at
    // the next run, and an image that is not dumped never needs its pixels.
    m_dumpNow = job.dump && IsDirectory(job.options->dumpFolder);
    out.dumped = m_dumpNow;

    bool whole = false;
    try {
        for (uint64_t pos = begin; pos < readEnd;) {
            if (Stopping()) {
                out.aborted = true;
                return;
            }
            const uint64_t to = source.StepEnd(pos, readEnd, kStep);
            const size_t first = m_pieces.size();
            const size_t got =
                source.Read(pos, to, m_buffer.get() + (pos - begin), static_cast<size_t>(pos - begin), m_pieces);
            for (size_t k = first; k < m_pieces.size() && !m_stopped; ++k) {
                if (m_pieces[k].offset < end)
                    Search(k, static_cast<size_t>(std::min<uint64_t>(m_pieces[k].size, end - m_pieces[k].offset)));
            }
            if (m_stopped) {
                out.aborted = true;
                return;
            }
            if (got < to - pos) {
                // The file is shorter than when it was opened: it was cut
                // while it was read, and this is as far as it goes.
                out.errorCause = CFileException::endOfFile;
                break;
            }
            pos = to;
        }
        whole = out.errorCause == 0;
    } catch (const CFileException& e) {
        out.errorCause = e.Cause() ? e.Cause() : CFileException::generic;
        out.errorOs = e.OsError();
    }
    m_fileFollows = whole && readEnd < length;

    const size_t made = out.records.size() + out.text.Entries().size();
    const size_t madeRecords = out.records.size();
    try {
        for (const CDeferred& d : m_deferred) {
            Settle(d);
            if (m_stopped) {
                out.aborted = true;
                return;
            }
        }
    } catch (const CFileException& e) {
        if (out.errorCause == 0) {
            out.errorCause = e.Cause() ? e.Cause() : CFileException::generic;
            out.errorOs = e.OsError();
        }
    }
    out.bytes = out.text.Bytes() + out.records.HeapBytes();
    // Deferred candidates may lie before records made ahead of them.
    if (out.records.size() + out.text.Entries().size() > made && made > 0) {
        out.records.SortByOffset(madeRecords);
        auto& entries = out.text.Entries();
        const auto late = entries.begin() + static_cast<std::ptrdiff_t>(made - madeRecords);
        const auto byOffset = [](const auto& a, const auto& b) { return a.offset < b.offset; };
        std::sort(late, entries.end(), byOffset);
        std::inplace_merge(entries.begin(), late, entries.end(), byOffset);
    }
}

void CChunkWorker::Search(size_t piece, size_t own)
{
    const CStreamPiece p = m_pieces[piece];
    const uint8_t* data = m_buffer.get() + p.at;
    // Headers start in the piece's own bytes; the byte after the last of
    // them may still finish a pair.
    const size_t limit = std::min<size_t>(own + 1, p.size);
    ForEachIdPair(data, limit, [&](size_t j) {
        const size_t avail = p.size - j;
        if (avail < 8) {
            m_deferred.push_back({piece, j});
            return true;
        }
        if (data[j + 2] != 0 || data[j + 3] != 0)
            return true;
        CTimLayout layout;
        const TimLayoutResult shape = ParseTimLayout(data + j, avail, layout, m_job->options->clut);
        if (shape == TimLayoutResult::notImage)
            return true;
        // A refusal in memory costs nanoseconds; the stop is looked at
        // before anything that costs more.
        if (Stopping()) {
            m_stopped = true;
            return false;
        }
        if (shape == TimLayoutResult::image)
            Make(data + j, layout, p.offset + j);
        else
            m_deferred.push_back({piece, j});
        return true;
    });
    // A 0x10 in the last byte pairs with the first byte of the next piece.
    if (!m_stopped && own == p.size && p.size > 0 && data[p.size - 1] == 0x10)
        m_deferred.push_back({piece, p.size - 1});
}

size_t CChunkWorker::Gather(const CDeferred& d, size_t need, const uint8_t*& data)
{
    const uint8_t* base = m_buffer.get();
    data = base + m_pieces[d.piece].at + d.at;
    size_t run = m_pieces[d.piece].size - d.at;
    size_t k = d.piece;
    // Pieces that follow one another in the buffer and in the file are one run.
    while (run < need && k + 1 < m_pieces.size() && m_pieces[k + 1].at == m_pieces[k].at + m_pieces[k].size &&
           m_pieces[k + 1].offset == m_pieces[k].offset + m_pieces[k].size) {
        ++k;
        run += m_pieces[k].size;
    }
    if (run >= need || k + 1 >= m_pieces.size())
        return std::min(run, need);
    // Data with gaps between (sectors): copied together, as far as needed.
    m_scratch.resize(need);
    std::memcpy(m_scratch.data(), data, run);
    size_t got = run;
    for (++k; k < m_pieces.size() && got < need; ++k) {
        const size_t take = std::min<size_t>(need - got, m_pieces[k].size);
        std::memcpy(m_scratch.data() + got, base + m_pieces[k].at, take);
        got += take;
    }
    data = m_scratch.data();
    return got;
}

void CChunkWorker::Settle(const CDeferred& d)
{
    const uint64_t fileOffset = m_pieces[d.piece].offset + d.at;
    CTimLayout layout;
    size_t need = 32;
    for (;;) {
        const uint8_t* data = nullptr;
        const size_t got = Gather(d, need, data);
        const TimLayoutResult shape = ParseTimLayout(data, got, layout, m_job->options->clut);
        if (shape == TimLayoutResult::notImage)
            return;
        if (Stopping()) {
            m_stopped = true;
            return;
        }
        if (shape == TimLayoutResult::image) {
            Make(data, layout, fileOffset);
            return;
        }
        if (got < need)
            break;
        need = NextNeed(need, layout);
    }
    // The candidate runs on past the run: read on from the file. A file
    // holds at least as many bytes as its data from here, so an image longer
    // than the rest cannot be whole.
    const uint64_t length = m_job->source->Length();
    if (!m_fileFollows || (layout.size > 0 && layout.size > length - std::min(fileOffset, length)))
        return;
    for (;;) {
        m_scratch.resize(need);
        const size_t got = m_job->source->ReadData(fileOffset, m_scratch.data(), need);
        const TimLayoutResult shape = ParseTimLayout(m_scratch.data(), got, layout, m_job->options->clut);
        if (shape == TimLayoutResult::image)
            Make(m_scratch.data(), layout, fileOffset);
        if (shape != TimLayoutResult::needMore || got < need)
            return;
        need = NextNeed(need, layout);
    }
}

void CChunkWorker::Make(const uint8_t* tim, const CTimLayout& layout, uint64_t fileOffset)
{
    const CScanOptions& options = *m_job->options;
    if (m_job->textSink && !m_dumpNow) {
        // Described, turned into text and dropped on this thread; a line
        // needs no thumbnail bitmap.
        m_work.Clear();
        m_work.DescribeFrom(tim, layout, options.thumbWidth, options.thumbHeight);
        m_work.m_source.result = m_job->result;
        m_work.m_source.offset = static_cast<int64_t>(fileOffset);
        m_work.m_source.number = 0;
        m_before.clear();
        m_after.clear();
        m_job->textSink->MakeText(*m_job->result, m_work, m_before, m_after);
        m_work.Clear();
        m_out->text.Add(static_cast<int64_t>(fileOffset), m_before, m_after);
        Made(m_before.size() + m_after.size() + sizeof(CTextStore::CEntry));
        return;
    }
    auto record = std::make_unique<CTimImage>();
    if (!m_dumpNow) {
        record->MakeThumbnailFrom(tim, layout, options.thumbWidth, options.thumbHeight);
        // The grid keeps the CLUT for the palette list and the VRAM map.
        if (layout.clutSize > 0)
            record->KeepClut(tim + 20, layout.clutSize);
    } else {
        // A dump file needs the pixel and CLUT data.
        CMemoryInput input(tim, layout.size);
        if (!record->ReadFrom(input, options.clut))
            return;
        record->MakeThumbnail(options.thumbWidth, options.thumbHeight);
    }
    record->m_source.result = m_job->result;
    record->m_source.offset = static_cast<int64_t>(fileOffset);
    const size_t bytes = sizeof(CTimImage) + record->m_nBitmapSize + record->m_nPixelSize + record->m_nClutSize;
    m_out->records.push_back(std::move(*record));
    Made(bytes);
}

}  // namespace quarn::scan
