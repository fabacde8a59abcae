/*
 * Writes chosen images into a folder in three stages: the needed facts are copied out of the
 * result list, every file name is planned, and worker threads then read each image again and write
 * its files. Start launches one thread, which checks the folder, makes the plan and shares the
 * images out through an atomic counter. The plan is complete before the workers begin, so they
 * read it without a lock, while the summary and the set of claimed names change under the mutex. A
 * refusal by the folder or the disk raises a flag that the workers test between images and between
 * the files of one image.
 */
#include "document/BatchExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "image/Palette.h"
#include "image/Png.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/File.h"
#include "reader/AsFound.h"
#include "reader/DiscTree.h"
#include "res/ExportTexts.h"
#include "res/Strings.h"

namespace quarn {
namespace {

// The system's limit on one file name, in bytes, and the room kept for the
// palette suffix, a "~N" and the extension.
constexpr size_t kMaxNameBytes = 255;
// Leaves 215 bytes for the base name. The longest "~100000" takes 7 of the 40 and an extension 4,
// so 29 remain for the palette suffix.
constexpr size_t kNameReserve = 40;
// How many "~N" names are tried before an image is given up.
constexpr int kMaxNameTries = 100000;

const char* ExtensionOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Png: return ".png";
    case ExportFormat::Bmp: return ".bmp";
    case ExportFormat::Tim:
    case ExportFormat::TimAsFound: return ".tim";
    }
    return "";
}

bool Paletted(const CImageShape& shape)
{
    return shape.depth == 4 || shape.depth == 8;
}

// The first try has no number: "a" gives a.png for n = 1 and a~2.png for n = 2, so "~1" is never
// made.
std::string Candidate(const std::string& base, int n, const char* ext)
{
    return (n == 1 ? base : base + "~" + std::to_string(n)) + ext;
}

std::string Hex(int64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Failures that no other image of the batch can escape: the folder or the
// disk refuses every file alike.
std::optional<ExportStop> StopFor(int osError)
{
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ExportStop::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR: return ExportStop::Folder;
    // Other errors are taken to concern this one file, and the batch goes on with the next image.
    default: return std::nullopt;
    }
}

}  // namespace

// The callbacks run with the list's lock held. `chosen` can be asked more than once about the same
// image and has to give the same answer each time.
std::vector<CExportImage> CollectExportImages(const CReadResultList& list,
                                              const std::function<bool(size_t index)>& chosen, ExportNaming naming,
                                              const std::function<int(size_t index)>& palette,
                                              const std::function<std::vector<uint16_t>(const CTimImage&)>&
                                                  chosenColours)
{
    std::vector<CExportImage> out;
    auto lock = list.Lock();
    size_t index = 0;
    for (size_t r = 0; r < list.GetResultCount(); ++r) {
        const CReadResult* result = list.GetResult(r);
        // Places run on across the files: if the first file has 3 images, the second file's images
        // start at 3.
        const size_t first = index;
        index += result->m_images.size();
        bool any = false;
        for (size_t i = first; i < index && !any; ++i)
            any = chosen(i);
        if (!any)
            continue;
        // A disc file's images are numbered among all of that file's images,
        // chosen or not, so the names match those of the command-line tool.
        CDiscImage disc;
        // If the file does not open as a disc, its images fall back to the Save names.
        const bool onDisc = naming == ExportNaming::Disc && disc.Open(result->m_strPath);
        std::map<std::string, int32_t> numbers;
        for (size_t i = first; i < index; ++i) {
            const CTimImage& record = *result->m_images[i - first];
            std::optional<CDiscPlace> place;
            if (onDisc && record.m_source.offset >= 0)
                place = disc.PlaceOf(static_cast<uint64_t>(record.m_source.offset));
            // Counted before the choice is tested: when only the third image of a disc file is
            // chosen, it still gets number 3. A path new to the map starts from 0, so its first
            // image is 1.
            const int32_t discNumber = place ? ++numbers[place->path] : 0;
            if (!chosen(i))
                continue;
            CExportImage image;
            image.path = result->m_strPath;
            if (place) {
                // The stem has lost its extension already; the dot keeps the rest.
                image.stem = DiscFileStem(place->path) + ".";
                image.number = discNumber;
            } else {
                image.stem = result->m_strDisplayName;
                image.number = record.m_source.number;
            }
            image.offset = record.m_source.offset;
            image.shape = ShapeOf(record.m_layout);
            image.palette = palette ? palette(i) : 0;
            if (chosenColours)
                image.chosenColours = chosenColours(record);
            // The chosen colours form a single palette, so a row of the CLUT has no meaning for
            // this image.
            if (!image.chosenColours.empty())
                image.palette = 0;
            out.push_back(std::move(image));
        }
    }
    return out;
}

// Gives every image at least one file and keeps the files in image order, which lets Run describe
// each image's files as one range.
std::vector<CPlannedFile> PlanExportNames(const std::vector<CExportImage>& images, const CExportRequest& request,
                                          std::vector<std::string> taken)
{
    std::unordered_set<std::string> used(std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    const char* ext = ExtensionOf(request.format);
    const bool rowByRow = request.palettes == ExportPalettes::EveryRow &&
                          (request.format == ExportFormat::Png || request.format == ExportFormat::Bmp);
    std::vector<CPlannedFile> files;
    files.reserve(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const CExportImage& image = images[i];
        // Colours chosen in place of the CLUT make one palette of their own.
        const int rows = !Paletted(image.shape) ? 0 : image.chosenColours.empty() ? image.shape.clutRows : 1;
        // Several files come only from EveryRow with PNG or BMP and more than one row: 16 rows
        // plan 16 files. Otherwise there is one file, and its row is pulled into range, so row 20
        // of 16 becomes 15.
        std::vector<int> palettes;
        if (rowByRow && rows > 1)
            for (int p = 0; p < rows; ++p)
                palettes.push_back(p);
        else
            palettes.push_back(rows > 1 ? std::clamp(image.palette, 0, rows - 1) : 0);
        for (int p : palettes) {
            CPlannedFile file;
            file.image = i;
            file.palette = p;
            file.base = DefaultImageName(image.stem, image.number, rows, p, kMaxNameBytes - kNameReserve);
            for (int n = 1; n <= kMaxNameTries; ++n) {
                std::string name = Candidate(file.base, n, ext);
                // The insert both tests and claims the name. With a.png in the folder, two images
                // based on "a" get a~2.png and a~3.png.
                if (used.insert(name).second) {
                    file.name = std::move(name);
                    break;
                }
            }
            files.push_back(std::move(file));
        }
    }
    return files;
}

// Each worker has its own, so an open source is never shared between threads and can stay open
// from one image to the next.
struct CBatchExport::CWorkerState {
    CByteSource source;
    std::string path;  // of the open source
    int32_t openCause = 0;
};

CBatchExport::~CBatchExport()
{
    // The thread works on this object's members, so it must have ended before they are destroyed;
    // cancelling first shortens the wait.
    Cancel();
    Wait();
}

void CBatchExport::Start(CExportRequest request, std::vector<CExportImage> images)
{
    // The exchange lets just one call through, even if two arrive together.
    if (m_started.exchange(true))
        return;
    m_request = std::move(request);
    m_images = std::move(images);
    m_folder = m_request.folder;
    // An empty folder becomes "/" here, but Run checks the request's own folder and stops on the
    // empty one before anything is written.
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder += '/';
    m_thread = std::thread([this] { Run(); });
}

void CBatchExport::Cancel()
{
    m_cancel = true;
}

void CBatchExport::Wait()
{
    // Returns at once before Start and after an earlier Wait, as there is then no thread to join.
    if (m_thread.joinable())
        m_thread.join();
}

CExportSummary CBatchExport::Summary() const
{
    std::lock_guard lock(m_mutex);
    return m_summary;
}

void CBatchExport::StopAll(ExportStop why, const std::string& message)
{
    std::lock_guard lock(m_mutex);
    // The first reason stays, since several workers can meet the same full disk. The flag is
    // raised in either case.
    if (m_summary.stop == ExportStop::None) {
        m_summary.stop = why;
        m_summary.stopMessage = message;
    }
    m_stopping = true;
}

void CBatchExport::Fail(size_t index, const std::string& error)
{
    std::lock_guard lock(m_mutex);
    ++m_summary.failed;
    // Workers fail in no fixed order, so the lowest index wins: if image 7 fails and then image 3,
    // the error of image 3 is reported.
    if (index < m_firstErrorIndex) {
        m_firstErrorIndex = index;
        m_summary.firstError = error;
    }
}

void CBatchExport::Run()
{
    // One message for a folder that takes nothing, before any image is read.
    struct stat st {};
    const std::string& folder = m_request.folder;
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(folder.c_str(), W_OK | X_OK) != 0) {
        StopAll(ExportStop::Folder, FormatText(res::kExportFolderUnwritable, folder));
    } else {
        std::vector<std::string> taken;
        std::error_code ec;
        // An error ends the listing early without stopping the export. A name missed here is
        // caught when WriteFile tries to create the file.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            taken.push_back(it->path().filename().string());
        m_files = PlanExportNames(m_images, m_request, std::move(taken));
        for (const CPlannedFile& f : m_files)
            m_claimed.insert(f.name);
        // Image i owns the files from m_firstFile[i] up to m_firstFile[i + 1]. Images with 1, 3
        // and 1 files give 0, 1, 4 and the end mark 5. Walking the files backwards leaves the
        // lowest index of each image in place.
        m_firstFile.assign(m_images.size() + 1, m_files.size());
        for (size_t k = m_files.size(); k-- > 0;)
            m_firstFile[m_files[k].image] = k;
        for (size_t i = m_images.size(); i-- > 0;)
            m_firstFile[i] = std::min(m_firstFile[i], m_firstFile[i + 1]);

        unsigned threads = m_request.threads ? m_request.threads : std::thread::hardware_concurrency();
        // The core count may be reported as 0, which becomes 1, and there are never more threads
        // than images: 8 cores and 3 images give 3. The inner maximum keeps the upper bound at 1
        // for an empty batch.
        threads = static_cast<unsigned>(std::clamp<size_t>(threads, 1, std::max<size_t>(m_images.size(), 1)));
        std::vector<std::thread> workers;
        // Counts from 1 because this thread works as well.
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back([this] { Work(); });
        Work();
        for (std::thread& w : workers)
            w.join();
    }
    {
        std::lock_guard lock(m_mutex);
        const size_t handled = m_summary.written + m_summary.failed;
        // With 10 images, 6 written and 1 failed, 3 are skipped. An image stopped between two of
        // its files is neither written nor failed, so it counts here too.
        m_summary.skipped = m_images.size() > handled ? m_images.size() - handled : 0;
        // A cancel that came after the last image left nothing undone and is not reported.
        if (m_summary.stop == ExportStop::None && m_cancel && m_summary.skipped > 0)
            m_summary.stop = ExportStop::Cancelled;
    }
    // Set last, so that whoever sees it true finds the summary complete.
    m_finished = true;
}

void CBatchExport::Work()
{
    CWorkerState state;
    for (;;) {
        if (m_cancel || Stopping())
            return;
        // Hands each index to one worker only. The counter runs past the end as the workers find
        // nothing left, hence the check that follows.
        const size_t index = m_next.fetch_add(1);
        if (index >= m_images.size())
            return;
        if (ExportOne(index, state)) {
            std::lock_guard lock(m_mutex);
            ++m_summary.written;
        }
        ++m_done;
    }
}

// True only when all files of the image are written. A false return has been through Fail, except
// when a stop came between two files.
bool CBatchExport::ExportOne(size_t index, CWorkerState& state)
{
    const CExportImage& image = m_images[index];
    // Neighbouring images often lie in the same file, so the source is opened again only for
    // another path or after a failed open.
    if (state.path != image.path || !state.source.IsOpen()) {
        state.source.Close();
        state.path = image.path;
        state.source.Open(image.path, m_request.sectors, &state.openCause);
    }
    CTimImage record;
    std::vector<uint8_t> found;
    int32_t cause = state.openCause;
    bool read = false;
    if (state.source.IsOpen() && image.offset >= 0)
        read = ReadImageAsFound(state.source, static_cast<uint64_t>(image.offset), &image.shape, record, found, &cause);
    if (!read) {
        const std::string where = image.path + " : " + Hex(image.offset);
        // A cause of 0 means the image could not be read again though no error was given, which
        // has a message of its own.
        Fail(index, cause ? GetReadErrorText(cause) + "\n" + where : FormatText(res::kExportNotReread, where));
        return false;
    }
    // Only TimAsFound writes the bytes as found, so chosen colours do not reach it; they go into
    // the record from which the other formats are made.
    if (m_request.format != ExportFormat::TimAsFound) {
        found.clear();
        if (!image.chosenColours.empty())
            BorrowPalette(record, image.chosenColours);
    }

    for (size_t k = m_firstFile[index]; k < m_firstFile[index + 1]; ++k) {
        // A file begun is finished; the ones after it wait for no one.
        if (k > m_firstFile[index] && (m_cancel || Stopping()))
            return false;
        std::string error;
        // A failed file ends the image, but its files already written remain and stay counted.
        if (!WriteFile(m_files[k], record, found, error)) {
            Fail(index, error);
            return false;
        }
        std::lock_guard lock(m_mutex);
        ++m_summary.files;
    }
    return true;
}

bool CBatchExport::WriteFile(const CPlannedFile& file, CTimImage& image, const std::vector<uint8_t>& found,
                             std::string& error)
{
    const bool paletted = image.m_layout.depth == 4 || image.m_layout.depth == 8;
    const bool transparent = m_request.format == ExportFormat::Png && m_request.transparent && paletted;
    if (paletted && (m_request.format == ExportFormat::Png || m_request.format == ExportFormat::Bmp)) {
        // Changes the record itself, which all files of the image share, so the row is set again
        // for each file before its mask is made and its pixels are written.
        image.SetPalette(file.palette);
        if (transparent)
            image.MakeMask(file.palette);
    }
    const char* ext = ExtensionOf(m_request.format);
    std::string name = file.name;
    int n = 1;
    // Goes round again only when the name already exists; success and every other failure return.
    // CreateNew keeps an existing file from being overwritten.
    for (;;) {
        const std::string path = m_folder + name;
        CWriteStatus status;
        bool ok = false;
        switch (m_request.format) {
        case ExportFormat::Png: ok = WritePngFile(path, image, transparent, WriteMode::CreateNew, &status); break;
        case ExportFormat::Bmp:
            ok = WriteBitmapFile(path, image.m_pBitmap.get(), image.m_nBitmapSize, WriteMode::CreateNew, &status);
            break;
        case ExportFormat::Tim: ok = WriteTimFile(path, image, WriteMode::CreateNew, &status); break;
        case ExportFormat::TimAsFound:
            ok = WriteFileParts(path, WriteMode::CreateNew, found.data(), found.size(), nullptr, 0, &status);
            break;
        }
        if (ok)
            return true;
        if (!status.exists) {
            if (const std::optional<ExportStop> stop = StopFor(status.osError)) {
                StopAll(*stop, FormatText(*stop == ExportStop::DiskFull ? res::kExportDiskFull
                                                                         : res::kExportFolderUnwritable,
                                          *stop == ExportStop::DiskFull ? path : m_request.folder));
            }
            // A file that was created and then failed reports its cause; one that could not be
            // created gets the create message.
            error = status.created ? GetReadErrorText(status.cause) + "\n" + path
                                   : FormatText(LoadStringText(str::CreateFailed), path);
            return false;
        }
        // Taken since the names were planned (by another program, or a name
        // the file system folds together with another): the next free one.
        std::lock_guard lock(m_mutex);
        // The lock covers the whole search, so two workers cannot settle on one name. If a~2 is
        // claimed by another image, "a" moves on to a~3, and n keeps its value should that name
        // exist too.
        do {
            if (++n > kMaxNameTries) {
                error = FormatText(LoadStringText(str::CreateFailed), path);
                return false;
            }
            name = Candidate(file.base, n, ext);
        } while (!m_claimed.insert(name).second);
    }
}

}  // namespace quarn
