// Writing a file beside its final name and moving it into place, so that a
// failed or interrupted write never leaves a partial file under that name;
// the temporary files' naming, their clean-up on signals and after processes
// that died.
#include "platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace quarn {

namespace {

FileWriteResult Failure(int err)
{
    return FileWriteResult{CFileException::CauseFromErrno(err), err};
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? "/" : folder + "/") + name;
}

// The temporary files this process has open, for a signal handler to remove:
// fixed slots, so that the handler neither allocates nor takes a lock.
constexpr int kTemporarySlots = 16;
struct CTemporarySlot {
    std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 holds a path
    char path[4096];
};
CTemporarySlot g_temporaries[kTemporarySlots];

int HoldTemporary(const std::string& path)
{
    if (path.size() >= sizeof g_temporaries[0].path)
        return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        int expected = 0;
        if (g_temporaries[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(g_temporaries[i].path, path.c_str(), path.size() + 1);
            g_temporaries[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void ReleaseTemporary(int slot)
{
    if (slot >= 0)
        g_temporaries[slot].state.store(0);
}

// The hidden name of a temporary file beside target, one per process and call:
// ".NAME.PID.N.tmp", NAME cut so that the whole stays within NAME_MAX.
constexpr size_t kTemporaryNameBytes = 200;

std::string TemporaryPrefix(const std::string& name)
{
    return "." + name.substr(0, kTemporaryNameBytes) + ".";
}

// The process id of a name that is prefix followed by "PID.N.tmp", or 0.
long TemporaryOwner(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(".tmp"))
        return 0;
    const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == rest.size() || dot > 9)
        return 0;
    for (size_t k = 0; k < rest.size(); ++k)
        if (k != dot && (rest[k] < '0' || rest[k] > '9'))
            return 0;
    return std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
}

bool ProcessGone(long pid)
{
    return pid > 0 && pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
           errno == ESRCH;
}

// Temporary files of our naming in the folders written to, left by processes
// that no longer run. A folder is listed at most every half minute, however
// many files are written into it, and only regular files of our own user are
// taken.
class CStaleTemporaries {
public:
    void RemoveFor(const std::string& target)
    {
        const std::string folder = FolderOf(target);
        const std::string prefix = TemporaryPrefix(DisplayNameOf(target));
        std::lock_guard lock(m_mutex);
        CFolder& entry = Listed(folder);
        for (auto it = entry.names.begin(); it != entry.names.end();) {
            const long pid = TemporaryOwner(*it, prefix);
            if (pid && ProcessGone(pid)) {
                ::unlink(InFolder(folder, *it).c_str());
                it = entry.names.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct CFolder {
        std::chrono::steady_clock::time_point listed;
        std::vector<std::string> names;  // hidden "*.tmp" files that may be stale
    };

    CFolder& Listed(const std::string& folder)
    {
        const auto now = std::chrono::steady_clock::now();
        auto it = m_folders.find(folder);
        if (it != m_folders.end() && now - it->second.listed < std::chrono::seconds(30))
            return it->second;
        if (m_folders.size() >= 16 && it == m_folders.end())
            m_folders.clear();
        CFolder& entry = m_folders[folder];
        entry.listed = now;
        entry.names.clear();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return entry;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() < 8 || name[0] != '.' || !name.ends_with(".tmp"))
                continue;
            if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN)
                continue;
            struct stat st {};
            if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == ::geteuid())
                entry.names.push_back(name);
        }
        ::closedir(dir);
        return entry;
    }

    std::mutex m_mutex;
    std::map<std::string, CFolder> m_folders;
};

CStaleTemporaries& StaleTemporaries()
{
    static CStaleTemporaries stale;
    return stale;
}

// A temporary file beside target, created with the given permission bits
// (the umask applies); O_EXCL settles any collision. Held for the signal
// handler until Release.
class CTemporaryFile {
public:
    CTemporaryFile() = default;
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;
    ~CTemporaryFile() { Remove(); }

    bool Create(const std::string& target, unsigned permissions, int32_t& cause, int& err)
    {
        static std::atomic<unsigned> counter{0};
        const std::string folder = FolderOf(target);
        const std::string prefix = TemporaryPrefix(DisplayNameOf(target));
        for (int attempt = 0; attempt < 64; ++attempt) {
            char suffix[48];
            std::snprintf(suffix, sizeof suffix, "%ld.%u.tmp", static_cast<long>(::getpid()),
                          counter.fetch_add(1, std::memory_order_relaxed));
            path = InFolder(folder, prefix + suffix);
            if (file.Open(path, CFile::Mode::CreateNew, &cause, &err, permissions)) {
                m_slot = HoldTemporary(path);
                return true;
            }
            if (err != EEXIST)
                return false;
        }
        cause = CFileException::generic;
        return false;
    }
    // After the rename: the name is gone, nothing to remove.
    void Release()
    {
        ReleaseTemporary(std::exchange(m_slot, -1));
        path.clear();
    }
    void Remove()
    {
        if (path.empty())
            return;
        file.Close();
        ::unlink(path.c_str());
        Release();
    }

    CFile file;
    std::string path;

private:
    int m_slot = -1;
};

// Fsyncs the folder so that the new name reaches the disk with the entry; a
// failure here leaves the complete new file in place, so it is not reported.
void SyncFolder(const std::string& path)
{
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Runs write into the temporary file, then closes it with its result checked.
FileWriteResult Fill(CTemporaryFile& temp, const std::function<void(CFile&)>& write, bool flush)
{
    FileWriteResult result;
    try {
        write(temp.file);
        if (flush)
            temp.file.Flush();
    } catch (const CFileException& e) {
        result = FileWriteResult{e.Cause(), e.OsError()};
    } catch (...) {
        temp.Remove();
        throw;
    }
    int closeCause = CFileException::none;
    int closeErr = 0;
    if (!temp.file.Close(&closeCause, &closeErr) && result.Ok())
        result = FileWriteResult{closeCause, closeErr};
    return result;
}

// Moves the finished temporary file to a name that must still be free.
// renameat2 does it in one step; where the file system lacks it, a hard link
// does, and where hard links are missing too, the name is claimed by an empty
// file of our own first and then replaced.
int MoveToNewName(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
        return err;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    err = errno;
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK)
        return err;
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0)
        return errno;
    ::close(claim);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

}  // namespace

FileWriteResult WriteFileByRename(const std::string& path, const std::function<void(CFile&)>& write)
{
    if (path.empty() || path.back() == '/')
        return FileWriteResult{CFileException::badPath, ENOENT};

    struct stat st {};
    bool exists = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return FileWriteResult{CFileException::accessDenied, ELOOP};
        if (S_ISDIR(st.st_mode))
            return FileWriteResult{CFileException::accessDenied, EISDIR};
        if (!S_ISREG(st.st_mode))
            return FileWriteResult{CFileException::accessDenied, EINVAL};
        // A file the user may not write stays protected, although the
        // folder would let the rename replace it.
        if (::access(path.c_str(), W_OK) != 0)
            return Failure(errno);
        exists = true;
    } else if (errno != ENOENT) {
        return Failure(errno);
    }
    StaleTemporaries().RemoveFor(path);

    // The temporary file never shows more than the file it replaces: it is
    // made private and then given the old file's bits before any byte goes
    // in. A new file gets the bits every new file gets (the umask's).
    CTemporaryFile temp;
    int32_t openCause = CFileException::none;
    int openErr = 0;
    if (!temp.Create(path, exists ? 0600 : 0666, openCause, openErr))
        return FileWriteResult{openCause, openErr};
    if (exists)
        temp.file.SetPermissions(st.st_mode & 07777);  // best effort: the content matters more

    FileWriteResult result = Fill(temp, write, true);
    if (result.Ok() && ::rename(temp.path.c_str(), path.c_str()) != 0)
        result = Failure(errno);
    if (!result.Ok())
        return result;  // the temporary file goes with temp
    temp.Release();
    SyncFolder(path);
    return result;
}

FileWriteResult WriteNewFileByRename(const std::string& path, const std::function<void(CFile&)>& write,
                                     bool* nameTaken)
{
    if (nameTaken)
        *nameTaken = false;
    if (path.empty() || path.back() == '/')
        return FileWriteResult{CFileException::badPath, ENOENT};
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (nameTaken)
            *nameTaken = true;
        return Failure(EEXIST);
    }
    if (errno != ENOENT)
        return Failure(errno);
    StaleTemporaries().RemoveFor(path);

    CTemporaryFile temp;
    int32_t openCause = CFileException::none;
    int openErr = 0;
    if (!temp.Create(path, 0666, openCause, openErr))
        return FileWriteResult{openCause, openErr};
    FileWriteResult result = Fill(temp, write, false);
    if (!result.Ok())
        return result;
    if (const int err = MoveToNewName(temp.path, path)) {
        if (nameTaken)
            *nameTaken = err == EEXIST;
        return Failure(err);
    }
    temp.Release();
    return result;
}

void RemoveTemporaryFilesNow()
{
    for (CTemporarySlot& slot : g_temporaries)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
}

}  // namespace quarn
