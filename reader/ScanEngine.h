// The file scan: every offset of every file tested for a TIM header, every
// accepted image turned into a grid record and handed to a sink.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "platform/Event.h"
#include "reader/ByteSource.h"
#include "reader/ReadProgress.h"

namespace quarn {

// Receives what the scan produces. Called on the thread that runs ScanFiles,
// in file order and, within a file, in offset order, whatever threads
// searched the file.
class IScanSink {
public:
    virtual ~IScanSink() = default;
    // Takes ownership of the grid record. A sink that keeps it appends it to
    // result's images (CReadResultList::AddImage) before returning; the scan
    // itself never looks at them.
    virtual void AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record) = 0;
    // A sink that keeps every record whole may take them a run at a time:
    // it returns true here, and AddImages then receives the first count
    // records of each run, numbered and in order, to move (thumbnails and
    // all, CReadResultList::AddImages) instead of a copy of each by AddImage.
    virtual bool TakesRecords() const { return false; }
    virtual void AddImages(CReadResultList& /*list*/, CReadResult* /*result*/, CImageRecords& /*records*/,
                           size_t /*count*/)
    {
    }
    // PROGRESS_FILE_BEGIN / PROGRESS_FILE_END; must not block on the window.
    virtual void PostProgress(int code) = 0;
    // A read or seek error ended the file's scan early; cause is the file
    // exception's code, which the result's error code now holds too. The
    // images found before it stay.
    virtual void ReadFailed(const CReadResult& /*result*/, int32_t /*cause*/) {}
    // The file opened and is read with this layout; before its first image.
    virtual void FileOpened(const CReadResult& /*result*/, ByteLayout /*layout*/) {}

    // A sink that keeps nothing of a record but a line of text may have the
    // lines made on the worker threads that make (and then free) the
    // records: it returns true here, asked once per file before its first
    // image, and AddText then receives that file's images instead of AddImage
    // (AddImage still serves runs whose records must be kept whole).
    virtual bool TakesText(const CReadResult& /*result*/) { return false; }
    // On a worker thread, for records of several runs at once: the record's
    // text on either side of its number, which is not known yet.
    virtual void MakeText(const CReadResult& /*result*/, const CTimImage& /*record*/, std::string& /*before*/,
                          std::string& /*after*/) const
    {
    }
    // In order, like AddImage: the image numbered `number`, as MakeText made it.
    virtual void AddText(CReadResultList& /*list*/, CReadResult* /*result*/, int32_t /*number*/,
                         std::string_view /*before*/, std::string_view /*after*/)
    {
    }
};

struct CScanOptions {
    int readMB = 1;        // clamped to 1..5 at use
    int thumbWidth = 64;
    int thumbHeight = 64;
    std::string dumpFolder;  // each accepted image written as <folder>/%04d.tim when set and present
    SectorMode sectors = SectorMode::automatic;
    // Also finds 4- and 8-bit images without a CLUT of their own.
    ClutRule clut = ClutRule::required;
};

// Clamps a stored buffer size to what the reader will allocate (1 to 5 MiB).
int ClampReadMB(int readMB);

// How the scan shares out its work. Not a setting: tests and measurements
// set it to reach paths that the defaults reach only with large files.
struct CScanTuning {
    unsigned workers = 0;   // 0: the cores the process may run on, at most 8
    size_t chunkBytes = 0;  // 0: ReadMB mebibytes
};

// The worker count the scan uses by default.
unsigned DefaultScanWorkers();

class CScanEngine {
public:
    CScanEngine(CReadResultList& list, CReadProgress& progress, CManualResetEvent& abort)
        : m_list(list), m_progress(progress), m_abort(abort) {}

    // Scans the files in order, appending one read result per file; a cue
    // sheet gives one for each data track file it names (ExpandCueSheets).
    // Returns false when the abort event stopped it.
    bool ScanFiles(const std::vector<std::string>& files, const CScanOptions& options, IScanSink& sink);

    void SetTuning(const CScanTuning& tuning) { m_tuning = tuning; }

private:
    CReadResultList& m_list;
    CReadProgress& m_progress;
    CManualResetEvent& m_abort;
    CScanTuning m_tuning;
};

}  // namespace quarn
