#include "reader/FileList.h"

#include "reader/CueSheet.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace quarn {
namespace {

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

std::string Join(const std::string& folder, const char* name)
{
    // A root folder ("/") already ends with the separator.
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

using FolderId = std::pair<dev_t, ino_t>;

class CEnumerator {
public:
    CEnumerator(const CFolderOptions& options, std::vector<std::string>& files, std::vector<CFolderFailure>* failures,
                const CManualResetEvent* abort)
        : m_options(options), m_files(files), m_failures(failures), m_abort(abort)
    {
    }

    void Add(const std::string& folder)
    {
        // The folder named by the caller is entered even through a link;
        // below it links to folders are passed by. A folder entered once is
        // never entered again all the same (bind mounts can loop too).
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) {
            Failed(folder, errno);
            return;
        }
        if (!S_ISDIR(st.st_mode))
            return;
        if (!m_visited.insert({st.st_dev, st.st_ino}).second)
            return;

        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            Failed(folder, errno);
            return;
        }
        const size_t start = m_files.size();
        std::vector<std::string> subFolders;
        for (;;) {
            // A folder of a hundred thousand names stops at the next one.
            if (Aborted())
                break;
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                // The names read so far are kept; the rest are missing.
                if (errno != 0)
                    Failed(folder, errno);
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            std::string full = Join(folder, name);
            const Kind kind = KindOf(full, entry->d_type);
            // A link to a folder is not followed, as find does not: a link
            // to "/" (like /proc/self/root) would read the whole system.
            if (kind == Kind::LinkToFolder)
                continue;
            if (kind == Kind::Folder) {
                if (m_options.subFolder)
                    subFolders.push_back(std::move(full));
                continue;
            }
            if (m_options.ext && ((m_options.str && EndsWithNoCase(full, ".str")) ||
                                  (m_options.mov && EndsWithNoCase(full, ".mov"))))
                continue;
            m_files.push_back(std::move(full));
        }
        ::closedir(dir);

        // std::string compares its chars as unsigned bytes, shorter prefix first.
        std::sort(m_files.begin() + static_cast<std::ptrdiff_t>(start), m_files.end());
        std::sort(subFolders.begin(), subFolders.end());
        for (const std::string& sub : subFolders) {
            if (Aborted())
                return;
            Add(sub);
        }
    }

private:
    bool Aborted() const { return m_abort && m_abort->IsSet(); }

    void Failed(const std::string& folder, int err)
    {
        if (m_failures)
            m_failures->push_back({folder, err});
    }

    enum class Kind { File, Folder, LinkToFolder };
    static Kind KindOf(const std::string& full, unsigned char type)
    {
        if (type == DT_DIR)
            return Kind::Folder;
        if (type != DT_LNK && type != DT_UNKNOWN)
            return Kind::File;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0)
            return Kind::File;  // gone meanwhile: the reader reports it
        if (S_ISDIR(st.st_mode))
            return Kind::Folder;
        if (!S_ISLNK(st.st_mode))
            return Kind::File;
        // A link to a file counts as that file; a broken link as a file,
        // which the reader then reports as not found.
        return ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Kind::LinkToFolder : Kind::File;
    }

    const CFolderOptions& m_options;
    std::vector<std::string>& m_files;
    std::vector<CFolderFailure>* m_failures;
    const CManualResetEvent* m_abort;
    std::set<FolderId> m_visited;
};

}  // namespace

void EnumerateFolder(const std::string& folder, const CFolderOptions& options, std::vector<std::string>& files,
                     std::vector<CFolderFailure>* failures, const CManualResetEvent* abort)
{
    std::string start = folder;
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    CEnumerator(options, files, failures, abort).Add(start);
}

std::vector<std::string> SplitCommandLine(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == ' ') {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

namespace {

// A file as the file system knows it, or its path when it is not there.
struct CFileKey {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
    bool operator<(const CFileKey& o) const
    {
        if (exists != o.exists)
            return exists < o.exists;
        if (exists)
            return std::pair(dev, ino) < std::pair(o.dev, o.ino);
        return path < o.path;
    }
};

CFileKey KeyOf(const std::string& path)
{
    CFileKey key;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        key.exists = true;
        key.dev = st.st_dev;
        key.ino = st.st_ino;
    } else {
        key.path = path;
    }
    return key;
}

}  // namespace

std::vector<std::string> ExpandCueSheets(const std::vector<std::string>& files)
{
    struct CEntry {
        std::string path;
        bool fromSheet;
    };
    std::vector<CEntry> entries;
    std::set<CFileKey> named;  // every file a sheet of the list names
    std::set<CFileKey> listed; // the track files already in the result
    for (const std::string& file : files) {
        CCueSheet sheet;
        if (!IsCueName(file) || !ReadCueSheet(file, sheet)) {
            entries.push_back({file, false});
            continue;
        }
        const CFileKey self = KeyOf(file);
        for (const CCueFile& f : sheet.files) {
            const std::string path = CueFilePath(file, f.name);
            const CFileKey key = KeyOf(path);
            // A sheet is never read through a sheet: not itself, not another.
            if (IsCueName(path) || (key.exists && !(key < self) && !(self < key)))
                continue;
            named.insert(key);
            if (f.HasData() && listed.insert(key).second)
                entries.push_back({path, true});
        }
    }
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (CEntry& e : entries) {
        // A track file a sheet of the list names is read through the sheet.
        if (!e.fromSheet && named.count(KeyOf(e.path)))
            continue;
        out.push_back(std::move(e.path));
    }
    return out;
}

}  // namespace quarn
