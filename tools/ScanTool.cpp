#include "tools/ScanTool.h"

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
#include "image/Png.h"

namespace quarn {
namespace {

constexpr const char* kUsage =
    "usage: quarn-scan [options] PATH...\n"
    "Scans files (and the files of folders) for PlayStation TIM images.\n"
    "  -r                    also read the sub folders of a folder\n"
    "  --skip-str            leave out .str files when reading a folder\n"
    "  --skip-mov            leave out .mov files when reading a folder\n"
    "  --buffer-mb N         read buffer in MiB, 1 to 5 (default 1)\n"
    "  --pic-size 0|1|2      thumbnails of 64, 80 or 96 pixels (default 0)\n"
    "  --sectors auto|off    read raw CD images through their data sectors (auto,\n"
    "                        the default) or as plain bytes (off)\n"
    "  --no-clut             also find 4- and 8-bit images without a CLUT of their\n"
    "                        own (shown in a grey ramp)\n"
    "  --json                JSON Lines on standard output\n"
    "  --extract DIR         write every image found into DIR\n"
    "    --format tim|bmp|png  (default tim)\n"
    "    --palette all|N     palette to write, from 1 (default 1)\n"
    "    --transparent       PNG: transparent pixels get alpha 0\n"
    "    --names default|disc  name files after the file read (default) or, for a\n"
    "                        disc image, after the disc file that holds the image\n"
    "  --collection FILE     write a collection file of everything read\n"
    "    --description TEXT  its description (cut to 63 bytes)\n";

// The system's limit on one file name, in bytes.
constexpr size_t kMaxNameBytes = 255;
// Room kept for "_N" palette suffixes, a collision suffix and the extension.
constexpr size_t kNameReserve = 40;
// How many "~N" names an extraction tries before it gives the image up.
constexpr int kMaxNameTries = 100000;

enum class Format { Tim, Bmp, Png };

struct CToolOptions {
    bool recurse = false, skipStr = false, skipMov = false, json = false, transparent = false, noClut = false;
    std::optional<bool> discNames;
    int bufferMB = 1;
    int picSize = 0;
    SectorMode sectors = SectorMode::automatic;
    std::optional<std::string> extractDir;
    std::optional<Format> format;
    std::optional<int> palette;  // from 1; 0 means all
    std::optional<std::string> collection;
    std::optional<std::string> description;
    std::vector<std::string> paths;
};

// -h or --help: the usage text is the answer, not an error.
struct CHelpAsked {};

class CUsageError {
public:
    explicit CUsageError(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

bool ParseInt(const std::string& text, int low, int high, int& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high)
        return false;
    value = v;
    return true;
}

CToolOptions ParseOptions(const std::vector<std::string>& args)
{
    CToolOptions o;
    bool optionsDone = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
            o.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw CUsageError(arg + " needs a value");
            return args[++i];
        };
        auto flag = [&](bool& target) {
            if (inlineValue)
                throw CUsageError(arg + " takes no value");
            target = true;
        };
        if (arg == "-r")
            o.recurse = true;
        else if (arg == "--skip-str")
            flag(o.skipStr);
        else if (arg == "--skip-mov")
            flag(o.skipMov);
        else if (arg == "--no-clut")
            o.noClut = true;
        else if (arg == "--json")
            flag(o.json);
        else if (arg == "--transparent")
            flag(o.transparent);
        else if (arg == "--buffer-mb") {
            if (!ParseInt(value(), 1, 5, o.bufferMB))
                throw CUsageError("--buffer-mb takes a number from 1 to 5");
        } else if (arg == "--pic-size") {
            if (!ParseInt(value(), 0, 2, o.picSize))
                throw CUsageError("--pic-size takes 0, 1 or 2");
        } else if (arg == "--sectors") {
            const std::string v = value();
            if (v == "auto")
                o.sectors = SectorMode::automatic;
            else if (v == "off")
                o.sectors = SectorMode::off;
            else
                throw CUsageError("--sectors takes auto or off");
        } else if (arg == "--extract") {
            o.extractDir = value();
            if (o.extractDir->empty())
                throw CUsageError("--extract needs a folder");
        } else if (arg == "--format") {
            const std::string v = value();
            if (v == "tim")
                o.format = Format::Tim;
            else if (v == "bmp")
                o.format = Format::Bmp;
            else if (v == "png")
                o.format = Format::Png;
            else
                throw CUsageError("--format takes tim, bmp or png");
        } else if (arg == "--palette") {
            const std::string v = value();
            int n = 0;
            if (v == "all")
                o.palette = 0;
            else if (ParseInt(v, 1, 256, n))
                o.palette = n;
            else
                throw CUsageError("--palette takes all or a number from 1 to 256");
        } else if (arg == "--names") {
            const std::string v = value();
            if (v != "default" && v != "disc")
                throw CUsageError("--names takes default or disc");
            o.discNames = v == "disc";
        } else if (arg == "--collection") {
            o.collection = value();
            if (o.collection->empty())
                throw CUsageError("--collection needs a file name");
        } else if (arg == "--description") {
            o.description = value();
        } else if (arg == "-h" || arg == "--help") {
            throw CHelpAsked{};
        } else {
            throw CUsageError("unknown option " + arg);
        }
    }
    if (o.paths.empty())
        throw CUsageError("no PATH given");
    if (!o.extractDir && (o.format || o.palette || o.transparent || o.discNames))
        throw CUsageError("--format, --palette, --transparent and --names go with --extract");
    if (o.transparent && o.format != Format::Png)
        throw CUsageError("--transparent goes with --format png");
    if (o.format.value_or(Format::Tim) == Format::Tim && o.palette)
        throw CUsageError("a TIM file carries all its palettes; --palette goes with bmp or png");
    if (o.description && !o.collection)
        throw CUsageError("--description goes with --collection");
    return o;
}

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

int ThumbSizeFor(int picSize)
{
    return 64 + 16 * picSize;
}

const char* Extension(Format f)
{
    switch (f) {
    case Format::Tim: return ".tim";
    case Format::Bmp: return ".bmp";
    case Format::Png: return ".png";
    }
    return "";
}

// Serialises what both threads write, and wipes the progress line first.
// The first failed write to out is remembered (with its errno) and stops the
// scan through the abort event: nobody is reading what it finds any more.
class COutput {
public:
    COutput(std::ostream& out, std::ostream& err, bool progress, CManualResetEvent& abort)
        : m_out(out), m_err(err), m_progress(progress), m_abort(abort)
    {
    }

    void Out(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        if (m_outError)
            return;
        WipeProgress();
        errno = 0;
        m_out << line << '\n';
        if (m_progress)
            m_out.flush();
        CheckOut();
    }
    // Flushes out; false once any write to it has failed.
    bool FinishOut()
    {
        std::lock_guard lock(m_mutex);
        if (!m_outError) {
            errno = 0;
            m_out.flush();
            CheckOut();
        }
        return !m_outError;
    }
    int OutError() const { return *m_outError; }
    void Err(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        WipeProgress();
        m_err << "quarn-scan: " << line << '\n';
        m_err.flush();
    }
    void Progress(const std::string& line)
    {
        if (!m_progress)
            return;
        std::lock_guard lock(m_mutex);
        if (!m_outError) {
            m_out.flush();
            CheckOut();
        }
        m_err << "\r\x1b[K" << line;
        m_err.flush();
        m_shown = true;
    }
    void EndProgress()
    {
        std::lock_guard lock(m_mutex);
        WipeProgress();
    }

private:
    void CheckOut()
    {
        if (m_out.good() || m_outError)
            return;
        m_outError = errno ? errno : EIO;
        m_abort.Set();
    }
    void WipeProgress()
    {
        if (m_shown) {
            m_err << "\r\x1b[K";
            m_err.flush();
            m_shown = false;
        }
    }
    std::mutex m_mutex;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_progress;
    CManualResetEvent& m_abort;
    bool m_shown = false;
    std::optional<int> m_outError;
};

// Writes every image found into the extract folder under the Save
// command's name, never over a file written earlier in the same run.
class CExtractor {
public:
    CExtractor(const CToolOptions& options, COutput& output)
        : m_dir(*options.extractDir), m_format(options.format.value_or(Format::Tim)),
          m_palette(options.palette.value_or(1)), m_transparent(options.transparent), m_sectors(options.sectors),
          m_output(output)
    {
        if (!m_dir.empty() && m_dir.back() != '/')
            m_dir += '/';
    }

    // False when some file could not be written. Files are named after
    // `stem` (whose extension is dropped) and `number`.
    bool Extract(const CReadResult& result, const CTimImage& record, const std::string& stem, int32_t number)
    {
        if (m_sourcePath != result.m_strPath) {
            m_source.Close();
            m_sourcePath = result.m_strPath;
            // Read as the scan read it, through the sectors of a raw image.
            m_source.Open(m_sourcePath, m_sectors);
        }
        CTimImage image;
        bool read = false;
        try {
            if (m_source.IsOpen()) {
                CSourceInput input(m_source, static_cast<uint64_t>(record.m_nOffset));
                read = image.ReadFrom(input, record.ReReadRule());
            }
        } catch (const CFileException&) {
            read = false;
        }
        if (!read) {
            m_output.Err(PrintableText(result.m_strPath) + ": image at offset " + std::to_string(record.m_nOffset) +
                         " could not be read again");
            return false;
        }
        const bool paletted = image.m_nDepth <= 8;
        const int rows = paletted ? image.m_nClutRows : 0;
        auto NameFor = [&](int palette) {
            return DefaultImageName(stem, number, rows, palette, kMaxNameBytes - kNameReserve);
        };

        if (m_format == Format::Tim)
            return Write(image, NameFor(0), 0);

        std::vector<int> palettes;
        if (!paletted || m_palette == 1)
            palettes = {0};
        else if (m_palette == 0)
            for (int p = 0; p < std::max(rows, 1); ++p)
                palettes.push_back(p);
        else if (m_palette <= rows)
            palettes = {m_palette - 1};
        else
            ++m_missingPalette;
        bool ok = true;
        for (int p : palettes) {
            if (paletted)
                image.SetPalette(p);
            ok = Write(image, NameFor(p), p) && ok;
        }
        return ok;
    }

    size_t MissingPalette() const { return m_missingPalette; }

private:
    // Every file is made new: a name that is taken, by the user's file, by a
    // link planted there or by an earlier image of this run, moves on to the
    // next free "~N" name.
    bool Write(CTimImage& image, const std::string& base, int palette)
    {
        if (m_format == Format::Png && m_transparent)
            image.MakeMask(palette);
        const char* ext = Extension(m_format);
        std::string path;
        CWriteStatus status;
        bool ok = false;
        for (int n = 1; n <= kMaxNameTries; ++n) {
            path = m_dir + (n == 1 ? base : base + "~" + std::to_string(n)) + ext;
            switch (m_format) {
            case Format::Tim: ok = WriteTimFile(path, image, WriteMode::CreateNew, &status); break;
            case Format::Bmp:
                ok = WriteBitmapFile(path, image.m_pBitmap.get(), image.m_nBitmapSize, WriteMode::CreateNew, &status);
                break;
            case Format::Png:
                ok = WritePngFile(path, image, m_transparent && image.m_nDepth != 24, WriteMode::CreateNew, &status);
                break;
            }
            if (ok || !status.exists)
                break;
        }
        if (!ok) {
            const std::string shown = PrintableText(path);
            m_output.Err(status.cause ? shown + ": " + GetReadErrorText(status.cause)
                                      : FormatText(LoadStringText(61204), shown));
        }
        return ok;
    }

    std::string m_dir;
    Format m_format;
    int m_palette;
    bool m_transparent;
    SectorMode m_sectors;
    COutput& m_output;
    std::string m_sourcePath;
    CByteSource m_source;
    size_t m_missingPalette = 0;
};

// The disc place of each image of a disc image: a column of the table after
// the offset, as wide as the longest place of the tree, and the numbers of
// the images within each disc file.
class CDiscColumn {
public:
    void Open(const std::string& path)
    {
        m_numbers.clear();
        m_width = 0;
        if (!m_disc.Open(path))
            return;
        const CDiscTree& tree = m_disc.Tree();
        for (const CDiscTree::File& f : tree.Files())
            m_width = std::max(m_width, tree.PathOf(f).size() + Hex(f.length).size() + 3);
        m_width = std::clamp<size_t>(m_width, 9, 64);
    }
    std::optional<CDiscPlace> PlaceOf(uint64_t offset) { return m_disc.PlaceOf(offset); }
    int32_t Number(const CDiscPlace& place) { return ++m_numbers[place.path]; }

    std::string Heading() const { return m_width ? Pad("disc file") : std::string(); }
    std::string Cell(const std::optional<CDiscPlace>& place) const
    {
        if (!m_width)
            return std::string();
        // Names on a disc are whatever its maker wrote; none reaches the
        // terminal as a control sequence.
        return Pad(place ? PrintableText(place->path) + " + " + Hex(place->offset) : "-");
    }

private:
    static std::string Hex(uint64_t v)
    {
        char buf[24];
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
        return buf;
    }
    std::string Pad(std::string text) const
    {
        if (text.size() < m_width)
            text.append(m_width - text.size(), ' ');
        return text + "  ";
    }

    CDiscImage m_disc;
    std::map<std::string, int32_t> m_numbers;
    size_t m_width = 0;
};

std::string ImageLine(const CToolOptions& o, const CReadResult& result, const CTimImage& r,
                      const CDiscColumn& disc, const std::optional<CDiscPlace>& place)
{
    char buf[256];
    if (o.json) {
        std::snprintf(buf, sizeof buf,
                      ",\"offset\":%lld,\"number\":%d,\"depth\":%d,\"width\":%d,\"height\":%d,\"clut_colors\":%d,"
                      "\"clut_rows\":%d,\"x\":%d,\"y\":%d,\"thumbnail\":[%d,%d,%d,%d]}",
                      static_cast<long long>(r.m_nOffset), r.m_nNumber, r.m_nDepth, r.m_nWidth, r.m_nHeight,
                      r.m_nClutColors, r.m_nClutRows, r.m_nX, r.m_nY, r.m_nThumbLeft, r.m_nThumbTop, r.m_nThumbWidth,
                      r.m_nThumbHeight);
        std::string line = "{\"type\":\"image\",\"file\":" + JsonString(result.m_strPath) + buf;
        if (place) {
            line.pop_back();
            line += ",\"disc_path\":" + JsonString(place->path) + ",\"disc_offset\":" +
                    std::to_string(place->offset) + "}";
        }
        return line;
    }
    std::string palettes = r.m_nDepth <= 8 ? std::to_string(r.m_nClutColors) + "x" + std::to_string(r.m_nClutRows)
                                           : "-";
    std::snprintf(buf, sizeof buf, "%6d  %2d-bit  %4dx%-4d  %-8s  %5d %5d", r.m_nNumber, r.m_nDepth, r.m_nWidth,
                  r.m_nHeight, palettes.c_str(), r.m_nX, r.m_nY);
    char offset[32];
    std::snprintf(offset, sizeof offset, "  0x%010llx  ", static_cast<unsigned long long>(r.m_nOffset));
    return offset + disc.Cell(place) + buf;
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
        const CTimImage& r = *record;
        const std::optional<CDiscPlace> place = m_disc.PlaceOf(static_cast<uint64_t>(r.m_nOffset));
        if (!m_options.json && m_fileImages == 0)
            m_output.Out(PrintableText(result->m_strPath) + "\n  offset        " + m_disc.Heading() +
                         "number  depth   size       palettes      x     y");
        m_output.Out(ImageLine(m_options, *result, r, m_disc, place));
        if (m_extractor) {
            bool written;
            if (place && m_options.discNames.value_or(false))
                // The stem has lost its extension already; the dot keeps the rest.
                written = m_extractor->Extract(*result, r, DiscFileStem(place->path) + ".", m_disc.Number(*place));
            else
                written = m_extractor->Extract(*result, r, result->m_strDisplayName, r.m_nNumber);
            if (!written)
                m_failed = true;
        }
        if (m_options.collection)
            list.AddImage(result, std::move(record));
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
            const char* layoutName = layout == m_layouts.end()                 ? "null"
                                     : layout->second == ByteLayout::raw2352 ? "\"raw2352\""
                                                                             : "\"plain\"";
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

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = s[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A well-formed sequence passes whole; anything else is replaced.
            if (const size_t len = Utf8CharAt(text, i)) {
                out.append(text, i, len);
                i += len;
            } else {
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    out += '"';
    return out;
}

std::string PrintableText(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    auto hex = [&](uint8_t c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (size_t i = 0; i < n;) {
        const uint8_t c = s[i];
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            hex(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // Whole UTF-8 characters pass, except the C1 controls (U+0080 to
            // U+009F, C2 80 to C2 9F, among them the CSI); every other byte is shown
            // as its value, so no terminal takes it as the start of a sequence.
            const size_t len = Utf8CharAt(text, i);
            if (len && !(len == 2 && c == 0xC2 && s[i + 1] < 0xA0)) {
                out.append(text, i, len);
                i += len;
            } else {
                hex(c);
                ++i;
            }
        }
    }
    return out;
}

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
        output.Err(FormatText(LoadStringText(61204), PrintableText(*options.extractDir)));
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
    scanOptions.thumbWidth = scanOptions.thumbHeight = ThumbSizeFor(options.picSize);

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
        output.Err(PrintableText(*options.collection) + ": " + LoadStringText(61221));
        failed = true;
    }
    return failed ? kScanToolFailed : kScanToolOk;
}

}  // namespace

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
