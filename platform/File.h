// A small file object over POSIX descriptors. Failures throw CFileException
// carrying one of the cause codes that read results and collection files store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace quarn {

class CFileException : public std::exception {
public:
    enum Cause : int32_t {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int32_t cause, int osError = 0) : m_cause(cause), m_osError(osError) {}
    int32_t Cause() const { return m_cause; }
    int OsError() const { return m_osError; }
    const char* what() const noexcept override;

    static int32_t CauseFromErrno(int err);

private:
    int32_t m_cause;
    int m_osError;
};

class CFile {
public:
    // CreateNew makes a file that must not exist yet and is never reached
    // through a symbolic link (O_EXCL | O_NOFOLLOW).
    enum class Mode { Read, CreateWrite, CreateNew };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    // Opens for reading (others may read and write meanwhile) or creates/truncates
    // for writing. Only regular files and block devices are opened for reading:
    // FIFOs, sockets and character devices could block or never end, so they are
    // refused as access denied. A file CreateNew makes gets permissions (less
    // the umask).
    bool Open(const std::string& path, Mode mode, int32_t* cause = nullptr, int* osError = nullptr,
              unsigned permissions = 0666);
    void OpenOrThrow(const std::string& path, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }
    // Closes the descriptor. False (with the cause) when close() reported an
    // error: for a written file that can be the first sign that data did not
    // reach the disk (NFS, quotas), so writers must check it. The descriptor
    // is gone either way. True when nothing was open.
    bool Close(int32_t* cause = nullptr, int* osError = nullptr);
    // fsync(); throws CFileException on failure.
    void Flush();
    // fchmod() of the open file; false when refused.
    bool SetPermissions(unsigned mode);

    // Reads up to count bytes; returns how many were read (0 at end of file).
    size_t Read(void* buffer, size_t count);
    // Reads exactly count bytes; returns false (no throw) at a short read.
    bool ReadExact(void* buffer, size_t count);
    // Reads up to count bytes at offset without moving the position, so that
    // threads may share the handle; returns how many were read (0 at end of file).
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
    void Write(const void* buffer, size_t count);
    uint64_t Seek(uint64_t offset);
    uint64_t GetPosition() const { return m_pos; }
    uint64_t GetLength() const;
    const std::string& GetPath() const { return m_path; }
    // The open file's system descriptor (-1 when closed), for asking the
    // system about this very file rather than whatever its name now names.
    int Descriptor() const { return m_fd; }
    // Tells the system the file is read from start to end (a wider read-ahead).
    void AdviseSequential() const;

private:
    int m_fd = -1;
    uint64_t m_pos = 0;
    std::string m_path;
};

// What WriteFileByRename reports: none, or the cause and errno of the step
// that failed.
struct FileWriteResult {
    int32_t cause = CFileException::none;
    int osError = 0;
    bool Ok() const { return cause == CFileException::none; }
    explicit operator bool() const { return Ok(); }
};

// Writes a whole file so that a failure loses nothing: write() gets a new
// temporary file in the target's folder (the same file system, so the rename is
// atomic), which is then fsynced, closed with its result checked, and renamed
// over the target. The temporary file has the permission bits of the file it
// replaces before the first byte is written (private until then), or a new
// file's usual bits. On any failure the temporary file is removed and the
// target is untouched; temporary files of the same target's naming that a
// process which no longer runs left behind are removed on the way.
//
// write() writes through the CFile from position 0 and signals failure by
// throwing: a CFileException's cause and errno are reported; any other
// exception propagates after the clean-up.
//
// The target is refused (accessDenied, osError ELOOP) when it is a symbolic
// link, (accessDenied, EISDIR or EINVAL) when it exists and is not a regular
// file, and with the cause of access() when the user may not write to it.
// Because the new content arrives by rename, a program that
// still has the old file open keeps reading the old content.
FileWriteResult WriteFileByRename(const std::string& path, const std::function<void(CFile&)>& write);

// The same for a file that must be new: the finished temporary file is moved
// to the name only while nothing has that name (renameat2 RENAME_NOREPLACE,
// or a hard link), so a failed or interrupted write never leaves a partial
// file under it and nothing there is ever replaced. A taken name fails with
// osError EEXIST and nameTaken set. Not fsynced: an export writes thousands.
FileWriteResult WriteNewFileByRename(const std::string& path, const std::function<void(CFile&)>& write,
                                     bool* nameTaken = nullptr);

// Removes the temporary files of the writes under way in this process. Safe
// in a signal handler: a program that dies of SIGINT or SIGTERM calls it first.
void RemoveTemporaryFilesNow();

// The file name shown for a path: its last component.
std::string DisplayNameOf(const std::string& path);

// The folder part of a path, what comes before its last '/': "/" for a name
// in the root, "." for a bare name.
std::string FolderOf(const std::string& path);

// The running program's file as the system names it (a file replaced since
// it started ends in " (deleted)"); "" when the system cannot tell.
std::string OwnExecutablePath();

}  // namespace quarn
