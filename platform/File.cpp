/*
 * Wraps a POSIX descriptor in an object that owns it, and translates errno values into the cause
 * codes of CFileException. Open and Close report failure through their result and optional out
 * parameters, while reading, writing, seeking, flushing and asking the length throw, also when no
 * file is open. The position lives in m_pos and not in the kernel: Read and Write pass it to pread
 * and pwrite and then advance it, so ReadAt can serve several threads on one open file. The path
 * helpers at the end work on the text alone, except for the one that asks the system for the
 * running program.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quarn {

const char* CFileException::what() const noexcept
{
    return "file exception";
}

// Several errno values share one cause, so callers that need the exact reason must keep the errno
// as well. Zero is not handled as success here but would give generic, which is why Close tests
// for it first.
int32_t CFileException::CauseFromErrno(int err)
{
    switch (err) {
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return generic;
    }
}

// The result of this close is lost, so a writer has to call Close itself to learn of a late write
// error.
CFile::~CFile()
{
    Close();
}

// The source is left with -1; otherwise both destructors would close the same descriptor.
CFile::CFile(CFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_pos(other.m_pos), m_path(std::move(other.m_path))
{
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    // Without this test a self-move would close the file it is meant to keep.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_pos = other.m_pos;
        m_path = std::move(other.m_path);
    }
    return *this;
}

bool CFile::Open(const std::string& path, Mode mode, int32_t* cause, int* osError, unsigned permissions)
{
    // Whatever was open is closed first, even if the new open then fails. From here m_fd is -1
    // unless a branch below sets it, and that is what the common ending tests.
    Close();
    int err = 0;
    if (mode == Mode::Read) {
        // O_NONBLOCK keeps open() of a FIFO from waiting for a writer; it has
        // no effect on regular files, which we are the only ones to read.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            // Saved at once, because the stat() below may overwrite errno.
            err = errno;
            // A socket cannot be opened at all (ENXIO); it is refused like
            // the other files that are not read.
            struct stat st {};
            if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
                err = EACCES;
        } else {
            // Asks about the descriptor and not the path, so the file checked is the one that was
            // opened even if the name has changed hands since.
            struct stat st {};
            if (::fstat(fd, &st) != 0) {
                err = errno;
                ::close(fd);
            } else if (S_ISDIR(st.st_mode)) {
                err = EISDIR;
                ::close(fd);
            } else if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
                err = EACCES;
                ::close(fd);
            } else {
                // The flag was only needed to get through open(); reads on the descriptor are
                // meant to block as usual.
                int flags = ::fcntl(fd, F_GETFL);
                if (flags >= 0)
                    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
                m_fd = fd;
            }
        }
    } else if (mode == Mode::CreateNew) {
        // A taken name fails with EEXIST, which CauseFromErrno turns into generic, so a caller
        // that must tell it apart reads osError.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(permissions));
        if (fd < 0)
            err = errno;
        else
            m_fd = fd;
    } else {
        // A FIFO planted where a file is to be written would block open() until
        // some reader came; without one it now fails (ENXIO) instead of hanging.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0) {
            err = errno;
        } else {
            int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0)
                ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            m_fd = fd;
        }
    }
    if (osError)
        *osError = m_fd < 0 ? err : 0;
    if (m_fd < 0) {
        if (cause)
            *cause = CFileException::CauseFromErrno(err);
        return false;
    }
    m_pos = 0;
    m_path = path;
    if (cause)
        *cause = CFileException::none;
    return true;
}

void CFile::OpenOrThrow(const std::string& path, Mode mode)
{
    int32_t cause = 0;
    if (!Open(path, mode, &cause))
        throw CFileException(cause);
}

// m_path is kept, so GetPath still answers after closing. A second call finds m_fd at -1 and
// reports success.
bool CFile::Close(int32_t* cause, int* osError)
{
    int err = 0;
    if (m_fd >= 0) {
        // Never retried: on Linux the descriptor is released even when close()
        // fails, and a retry could close a descriptor another thread just got.
        if (::close(m_fd) != 0)
            err = errno;
        m_fd = -1;
    }
    m_pos = 0;
    if (cause)
        *cause = err ? CFileException::CauseFromErrno(err) : CFileException::none;
    if (osError)
        *osError = err;
    return err == 0;
}

void CFile::Flush()
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF);
    if (::fsync(m_fd) != 0) {
        int err = errno;
        throw CFileException(CFileException::CauseFromErrno(err), err);
    }
}

size_t CFile::Read(void* buffer, size_t count)
{
    const size_t done = ReadAt(m_pos, buffer, count);
    // Moves only by what was really read; if ReadAt throws, the position stays.
    m_pos += done;
    return done;
}

size_t CFile::ReadAt(uint64_t offset, void* buffer, size_t count) const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF);
    // count is tested first so that the subtraction cannot wrap. The end of the range must fit in
    // a signed 64-bit offset: with count 10, an offset of INT64_MAX - 5 is refused and INT64_MAX -
    // 10 is accepted.
    if (count > static_cast<uint64_t>(INT64_MAX) || offset > static_cast<uint64_t>(INT64_MAX) - count)
        throw CFileException(CFileException::badSeek, EINVAL);
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // pread may return less than asked for before the end of the file, so only an error or a
    // result of 0 stops the loop early.
    while (done < count) {
        ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            throw CFileException(CFileException::CauseFromErrno(err), err);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// The position has moved past the bytes that were read even when the result is false.
bool CFile::ReadExact(void* buffer, size_t count)
{
    return Read(buffer, count) == count;
}

void CFile::Write(const void* buffer, size_t count)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF);
    size_t done = 0;
    auto* in = static_cast<const unsigned char*>(buffer);
    // Short writes are continued from where they stopped. m_pos advances only after the loop, so a
    // throw leaves it at the start of this block although some bytes may already be in the file.
    while (done < count) {
        ssize_t n = ::pwrite(m_fd, in + done, count - done, static_cast<off_t>(m_pos + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            throw CFileException(CFileException::CauseFromErrno(err), err);
        }
        // Without progress the loop would never end, so a result of 0 counts as a full disk.
        if (n == 0)
            throw CFileException(CFileException::diskFull, ENOSPC);
        done += static_cast<size_t>(n);
    }
    m_pos += done;
}

bool CFile::SetPermissions(unsigned mode)
{
    return m_fd >= 0 && ::fchmod(m_fd, static_cast<mode_t>(mode)) == 0;
}

uint64_t CFile::Seek(uint64_t offset)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF);
    if (offset > static_cast<uint64_t>(INT64_MAX))
        throw CFileException(CFileException::badSeek, EINVAL);
    // Nothing is asked of the system, so an offset past the end is accepted; a later Read there
    // returns 0.
    m_pos = offset;
    return m_pos;
}

void CFile::AdviseSequential() const
{
    // Offset 0 and length 0 mean the whole file. It is only a hint, so its result is ignored.
    if (m_fd >= 0)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

uint64_t CFile::GetLength() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        int err = errno;
        throw CFileException(CFileException::CauseFromErrno(err), err);
    }
    // fstat gives no usable size for a block device, so the end is found by seeking. That moves
    // the kernel's offset, which Read and Write do not use.
    if (S_ISBLK(st.st_mode)) {
        off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0) {
            int err = errno;
            throw CFileException(CFileException::CauseFromErrno(err), err);
        }
        return static_cast<uint64_t>(end);
    }
    return st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
}

std::string DisplayNameOf(const std::string& path)
{
    std::string p = path;
    // Trailing slashes are dropped first, so "/a/b/" gives "b"; "/" alone gives an empty name.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    // Unlike DisplayNameOf this does not trim a trailing slash: "/a/b" gives "/a", but "/a/b/"
    // gives "/a/b".
    return path.substr(0, slash);
}

std::string OwnExecutablePath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminating zero, so the length it returned decides where the string ends.
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace quarn
