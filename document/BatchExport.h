// Writing many images into one folder at once: each image read again from its
// source and encoded on worker threads, every file made new under a name
// planned before the first is written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "reader/ByteSource.h"
#include "reader/ReRead.h"

namespace quarn {

class CReadResultList;
class CTimImage;

enum class ExportFormat {
    Png,
    Bmp,
    Tim,         // the TIM writer's file (positions 0)
    TimAsFound,  // the image's own bytes as they lie in its file
};

enum class ExportNaming {
    Save,  // as the Save command offers: the file's name and the image's number
    Disc,  // after the disc file that holds the image and its number there
};

enum class ExportPalettes {
    Shown,     // one file in the palette each image shows
    EveryRow,  // one file per CLUT row (bitmaps and PNG only)
};

// One image to write: where it lies and what its names are made of.
struct CExportImage {
    std::string path;      // the source file
    std::string stem;      // the name's start: a display name, or a disc file's stem and "."
    int32_t number = 0;    // after the stem, from 1
    int64_t offset = -1;   // of the TIM header in the source file
    CImageShape shape;     // as the scan found it
    int palette = 0;       // the row shown, from 0
    // Colours the user chose for the image in place of its own CLUT (empty:
    // none); the formats that are made from the image use them as its own.
    std::vector<uint16_t> chosenColours;
};

struct CExportRequest {
    std::string folder;
    ExportFormat format = ExportFormat::Png;
    ExportPalettes palettes = ExportPalettes::Shown;
    bool transparent = false;  // PNG: transparent pixels get alpha 0
    SectorMode sectors = SectorMode::automatic;
    unsigned threads = 0;      // 0: one per core
};

// Why an export ended before its last image.
enum class ExportStop {
    None,
    Cancelled,
    Folder,    // the folder cannot be written (checked first, or found while writing)
    DiskFull,  // no room left (or a file size limit)
};

struct CExportSummary {
    size_t written = 0;  // images whose every file was written
    size_t files = 0;    // files written
    size_t failed = 0;   // images not read again, or a file not written
    size_t skipped = 0;  // images never begun because the export stopped
    std::string firstError;  // of the first image that failed, in list order
    ExportStop stop = ExportStop::None;
    std::string stopMessage;  // for Folder and DiskFull
};

// The images of `list` that `chosen` takes (by place in the image sequence),
// in sequence order, named as `naming` says; `palette` gives the row each
// shows, `chosenColours` the colours chosen for it in place of its CLUT.
// An image outside the disc's files keeps the Save name. Holds the list's
// lock while it walks.
std::vector<CExportImage> CollectExportImages(const CReadResultList& list,
                                              const std::function<bool(size_t index)>& chosen, ExportNaming naming,
                                              const std::function<int(size_t index)>& palette,
                                              const std::function<std::vector<uint16_t>(const CTimImage&)>&
                                                  chosenColours = nullptr);

// The file names planned for the images, in order, before anything is
// written: each is the Save name with the format's extension, or the next
// free "~N" of it when `taken` (names in the folder) or an earlier image
// has it. Images with palettes written row by row get one name per row.
struct CPlannedFile {
    size_t image = 0;
    int palette = 0;
    std::string name;  // in the folder
    std::string base;  // without "~N" and extension, for a name taken meanwhile
};
std::vector<CPlannedFile> PlanExportNames(const std::vector<CExportImage>& images, const CExportRequest& request,
                                          std::vector<std::string> taken);

class CBatchExport {
public:
    CBatchExport() = default;
    // Cancels what still runs and waits for it.
    ~CBatchExport();
    CBatchExport(const CBatchExport&) = delete;
    CBatchExport& operator=(const CBatchExport&) = delete;

    // Starts the export on threads of its own and returns at once. Once per object.
    void Start(CExportRequest request, std::vector<CExportImage> images);
    // Asks every thread to stop after the file it writes; a file begun is
    // finished or removed, never left partial under its name.
    void Cancel();
    bool Finished() const { return m_finished.load(); }
    void Wait();

    size_t Total() const { return m_images.size(); }
    // Images handled so far (written or failed).
    size_t Done() const { return m_done.load(); }
    // Complete once Finished() is true.
    CExportSummary Summary() const;

private:
    struct CWorkerState;
    void Run();
    void Work();
    bool ExportOne(size_t index, CWorkerState& state);
    bool WriteFile(const CPlannedFile& file, CTimImage& image, const std::vector<uint8_t>& found, std::string& error);
    void Fail(size_t index, const std::string& error);
    void StopAll(ExportStop why, const std::string& message);
    bool Stopping() const { return m_stopping.load(); }

    CExportRequest m_request;
    std::vector<CExportImage> m_images;
    std::vector<CPlannedFile> m_files;
    std::vector<size_t> m_firstFile;  // index into m_files of each image's first file; one past for the end
    std::string m_folder;             // ends with '/'

    std::thread m_thread;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_done{0};

    mutable std::mutex m_mutex;  // guards what follows
    CExportSummary m_summary;
    size_t m_firstErrorIndex = SIZE_MAX;
    std::unordered_set<std::string> m_claimed;  // every name planned or taken instead
};

}  // namespace quarn
