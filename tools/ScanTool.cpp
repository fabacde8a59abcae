#include "tools/ScanTool.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <thread>
#include <utility>

#include "image/PicSize.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "platform/Utf8.h"
#include "reader/ByteSource.h"
#include "reader/DiscTree.h"
#include "reader/FileList.h"
#include "reader/ScanEngine.h"
#include "res/Strings.h"
#include "tools/Extract.h"
#include "tools/ScanOptions.h"
#include "tools/ScanOutput.h"

namespace quarn {
namespace {

using namespace scantool;

// Same device and inode: the same file, whatever names lead to it.
using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> IdOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// True when path is folder or lies below it, links resolved.
bool Inside(const std::filesystem::path& folder, const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec)
        return false;
    auto f = folder.begin();
    auto q = p.begin();
    for (; f != folder.end() && q != p.end() && *f == *q; ++f, ++q) {
    }
    return f == folder.end() || (std::next(f) == folder.end() && f->empty());
}

bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Creates the folder and any missing parents.
bool MakeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return IsDirectory(path);
}

class CToolSink : public IScanSink {
public:
    CToolSink(const CToolOptions& options, COutput& output, CExtractor* extractor)
        : m_options(options), m_output(output), m_extractor(extractor)
    {
    }

    // Each record is printed (and extracted) as it is found and then dropped,
    // unless a collection is to keep it: a file with millions of images must
    // not need memory for all of them.
    void AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record) override
    {
        Show(*result, *record);
        if (m_options.collection)
            list.AddImage(result, std::move(record));
    }
    // A run's records at once: shown where they lie, and moved whole into a
    // collection's list, thumbnails and all.
    bool TakesRecords() const override { return true; }
    void AddImages(CReadResultList& list, CReadResult* result, CImageRecords& records, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            Show(*result, *records[i]);
        if (m_options.collection)
            list.AddImages(result, records, count);
    }

    // Only lines are wanted of a file that is not a disc image, when nothing
    // is extracted or collected: the scan's workers make them.
    bool TakesText(const CReadResult&) override
    {
        return !m_extractor && !m_options.collection && m_disc.Heading().empty();
    }
    void MakeText(const CReadResult& result, const CTimImage& record, std::string& before,
                  std::string& after) const override
    {
        ImageLineParts(m_options, result, record, m_disc, std::nullopt, before, after);
    }
    void AddText(CReadResultList&, CReadResult* result, int32_t number, std::string_view before,
                 std::string_view after) override
    {
        if (!m_options.json && m_fileImages == 0)
            m_output.Out(PrintableText(result->m_strPath) + "\n  offset        " + m_disc.Heading() +
                         "number  depth   size       palettes      x     y");
        const std::string digits = ImageNumber(m_options, number);
        std::string line;
        line.reserve(before.size() + digits.size() + after.size());
        line.append(before).append(digits).append(after);
        m_output.Out(line);
        ++m_fileImages;
        ++m_images;
    }
    void PostProgress(int) override {}
    void ReadFailed(const CReadResult& result, int32_t cause) override { m_readErrors[&result] = cause; }
    void FileOpened(const CReadResult& result, ByteLayout layout) override { m_layouts[&result] = layout; }

    // Before a file's scan: its disc tree, when it is a disc image.
    void BeginFile(const std::string& path) { m_disc.Open(path); }

    // The file line of a result, after its images.
    void FileDone(const CReadResult& result)
    {
        int32_t error = result.m_nErrorCode;
        if (error == 0) {
            auto it = m_readErrors.find(&result);
            if (it != m_readErrors.end())
                error = it->second;
        }
        if (error != 0) {
            m_failed = true;
            m_output.Err(PrintableText(result.m_strPath) + ": " + GetReadErrorText(error));
        }
        if (m_options.json) {
            // The layout the file was read with; null for one that did not open.
            const auto layout = m_layouts.find(&result);
            const std::string layoutName =
                layout == m_layouts.end() ? "null" : std::string("\"") + LayoutName(layout->second) + "\"";
            m_output.Out("{\"type\":\"file\",\"file\":" + JsonString(result.m_strPath) +
                         ",\"display_name\":" + JsonString(result.m_strDisplayName) +
                         ",\"error\":" + std::to_string(error) +
                         ",\"images\":" + std::to_string(m_fileImages) + ",\"layout\":" + layoutName + "}");
        } else if (error == 0) {
            if (m_fileImages == 0)
                m_output.Out(PrintableText(result.m_strPath) + "\n  no images");
            else
                m_output.Out("  " + FormatNumber(static_cast<int64_t>(m_fileImages)) + " image(s)");
        }
        m_fileImages = 0;
    }

    bool Failed() const { return m_failed; }
    size_t Images() const { return m_images.load(); }

private:
    // The image's line, and its file when images are extracted.
    void Show(const CReadResult& result, const CTimImage& r)
    {
        const std::optional<CDiscPlace> place = m_disc.PlaceOf(static_cast<uint64_t>(r.m_source.offset));
        if (!m_options.json && m_fileImages == 0)
            m_output.Out(PrintableText(result.m_strPath) + "\n  offset        " + m_disc.Heading() +
                         "number  depth   size       palettes      x     y");
        m_output.Out(ImageLine(m_options, result, r, m_disc, place));
        if (m_extractor) {
            bool written;
            if (place && m_options.discNames.value_or(false))
                // The stem has lost its extension already; the dot keeps the rest.
                written = m_extractor->Extract(result, r, DiscFileStem(place->path) + ".", m_disc.Number(*place));
            else
                written = m_extractor->Extract(result, r, result.m_strDisplayName, r.m_source.number);
            if (!written)
                m_failed = true;
        }
        ++m_fileImages;
        ++m_images;
    }

    const CToolOptions& m_options;
    COutput& m_output;
    CExtractor* m_extractor;
    CDiscColumn m_disc;
    std::map<const CReadResult*, int32_t> m_readErrors;
    std::map<const CReadResult*, ByteLayout> m_layouts;
    bool m_failed = false;
    size_t m_fileImages = 0;
    std::atomic<size_t> m_images{0};
};

// A folder named on the command line that could hold what is written.
struct CInputs {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// Refuses outputs that would land on what is read: an extract folder that
// holds an input, a collection file that is one. The text says why.
std::optional<std::string> OutputConflict(const CToolOptions& o, const CInputs& in)
{
    if (o.extractDir) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::weakly_canonical(*o.extractDir, ec);
        if (!ec) {
            for (const auto* list : {&in.folders, &in.files})
                for (const std::string& path : *list)
                    if (Inside(dir, path))
                        return "--extract folder " + PrintableText(*o.extractDir) + " holds " + PrintableText(path) +
                               ", which is being read";
        }
    }
    if (o.collection) {
        struct stat st {};
        if (::lstat(o.collection->c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                return "--collection " + PrintableText(*o.collection) + " is a symbolic link; name the file itself";
            if (!S_ISREG(st.st_mode))
                return "--collection " + PrintableText(*o.collection) + " is not a regular file";
            const FileId id{st.st_dev, st.st_ino};
            for (const std::string& path : in.files)
                if (IdOf(path) == id)
                    return "--collection " + PrintableText(*o.collection) + " would replace " +
                           PrintableText(path) + ", which is being read";
        }
    }
    return std::nullopt;
}

}  // namespace

namespace {

int RunScan(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress)
{
    CToolOptions options;
    try {
        options = ParseOptions(args);
    } catch (const CHelpAsked&) {
        out << kUsage;
        out.flush();
        if (!out.good()) {
            err << "quarn-scan: standard output: " << std::strerror(errno ? errno : EIO) << '\n';
            return kScanToolFailed;
        }
        return kScanToolOk;
    } catch (const CUsageError& e) {
        err << "quarn-scan: " << PrintableText(e.Text()) << '\n' << kUsage;
        return kScanToolUsage;
    }

    CManualResetEvent abort(false);
    COutput output(out, err, progress, abort);

    // The inputs are listed before anything is written, so that no output of
    // this run is read back as input.
    bool failed = false;
    CInputs inputs;
    std::vector<CFolderFailure> unlisted;
    const CFolderOptions folderOptions{options.recurse, options.skipStr || options.skipMov, options.skipStr,
                                       options.skipMov};
    for (const std::string& path : options.paths) {
        if (IsDirectory(path)) {
            inputs.folders.push_back(path);
            EnumerateFolder(path, folderOptions, inputs.files, &unlisted);
        } else {
            inputs.files.push_back(path);
        }
    }
    // A cue sheet stands for the track files it names.
    inputs.files = ExpandCueSheets(inputs.files);
    if (const auto conflict = OutputConflict(options, inputs)) {
        output.Err(*conflict);
        return kScanToolUsage;
    }
    for (const CFolderFailure& f : unlisted) {
        output.Err(PrintableText(f.path) + ": " + GetReadErrorText(CFileException::CauseFromErrno(f.osError)) + " (" +
                   std::strerror(f.osError) + ")");
        failed = true;
    }
    if (options.extractDir && !MakeFolders(*options.extractDir)) {
        output.Err(FormatText(LoadStringText(str::CreateFailed), PrintableText(*options.extractDir)));
        return kScanToolFailed;
    }
    const std::vector<std::string>& files = inputs.files;

    std::optional<CExtractor> extractor;
    if (options.extractDir)
        extractor.emplace(options, output);
    CToolSink sink(options, output, extractor ? &*extractor : nullptr);
    CReadResultList list;
    CReadProgress readProgress;
    CScanOptions scanOptions;
    scanOptions.readMB = options.bufferMB;
    scanOptions.sectors = options.sectors;
    scanOptions.clut = options.noClut ? ClutRule::optional : ClutRule::required;
    scanOptions.thumbWidth = scanOptions.thumbHeight = ThumbBoxOf(options.picSize);

    // One file at a time, so that each file's line follows its images.
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    std::atomic<bool> outOfMemory{false};
    std::atomic<size_t> fileIndex{0};
    std::thread worker([&] {
        try {
            CScanEngine engine(list, readProgress, abort);
            for (size_t i = 0; i < files.size() && !abort.IsSet(); ++i) {
                fileIndex.store(i);
                sink.BeginFile(files[i]);
                if (!engine.ScanFiles({files[i]}, scanOptions, sink))
                    break;
                auto lock = list.Lock();
                sink.FileDone(*list.GetResult(list.GetResultCount() - 1));
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            abort.Set();
        }
        std::lock_guard lock(doneMutex);
        done = true;
        doneCv.notify_all();
    });
    {
        std::unique_lock lock(doneMutex);
        while (!doneCv.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; })) {
            const uint64_t length = readProgress.length.load(), position = readProgress.position.load();
            const int percent = length ? static_cast<int>(std::min<uint64_t>(100, position * 100 / length)) : 0;
            output.Progress("[" + std::to_string(fileIndex.load() + 1) + "/" + std::to_string(files.size()) + "] " +
                            PrintableText(readProgress.Name()) + "  " + std::to_string(percent) + "%  " +
                            FormatNumber(static_cast<int64_t>(sink.Images())) + " images");
        }
    }
    worker.join();
    output.EndProgress();

    failed = sink.Failed() || failed;
    if (outOfMemory) {
        output.Err("out of memory; the scan was stopped");
        return kScanToolFailed;
    }
    if (!output.FinishOut()) {
        // The scan stopped at the failure; a collection of part of it is not written.
        output.Err(std::string("standard output: ") + std::strerror(output.OutError()));
        return kScanToolFailed;
    }
    if (extractor && extractor->MissingPalette())
        output.Err(std::to_string(extractor->MissingPalette()) + " image(s) without palette " +
                   std::to_string(*options.palette) + " not written");
    if (options.collection &&
        !list.SaveCollection(*options.collection, CutDescription(options.description.value_or("")), options.picSize)) {
        output.Err(PrintableText(*options.collection) + ": " + LoadStringText(str::CollectionSaveFailed));
        failed = true;
    }
    return failed ? kScanToolFailed : kScanToolOk;
}

}  // namespace

namespace {

extern "C" void OnFatalSignal(int signal)
{
    RemoveTemporaryFilesNow();
    // Dies of the signal as it would have without us, for the caller's sake.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
}

}  // namespace

void RemoveTemporaryFilesOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int RunScanTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress)
{
    try {
        return RunScan(args, out, err, progress);
    } catch (const std::bad_alloc&) {
        err << "quarn-scan: out of memory\n";
        err.flush();
        return kScanToolFailed;
    }
}

}  // namespace quarn
