#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/Permissions.h"
#include "platform/File.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempDir;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::function<void(CFile&)> Writing(const std::string& text)
{
    return [text](CFile& f) { f.Write(text.data(), text.size()); };
}

// Every name in the folder: a write that failed or succeeded leaves no
// temporary file behind.
std::vector<std::string> Names(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileByRename, CreatesAndReplacesKeepingPermissions)
{
    TempDir dir;
    const std::string target = dir.File("out.qtc");
    ASSERT_TRUE(WriteFileByRename(target, Writing("first")));
    EXPECT_EQ(ReadAll(target), Bytes("first"));

    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // A reader of the old file keeps its content: the new one is a new inode.
    CFile reader;
    ASSERT_TRUE(reader.Open(target, CFile::Mode::Read));
    ASSERT_TRUE(WriteFileByRename(target, Writing("second, longer")));
    EXPECT_EQ(ReadAll(target), Bytes("second, longer"));
    char old[5] = {};
    EXPECT_TRUE(reader.ReadExact(old, 5));
    EXPECT_EQ(std::string(old, 5), "first");

    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.qtc"});
}

TEST(WriteFileByRename, FailedWriteLeavesTargetAndNoTemporary)
{
    TempDir dir;
    const std::string target = dir.Write("out.qtc", Bytes("keep me"));

    const FileWriteResult r = WriteFileByRename(target, [](CFile& f) {
        f.Write("partial", 7);
        throw CFileException(CFileException::diskFull, ENOSPC);
    });
    EXPECT_FALSE(r);
    EXPECT_EQ(r.cause, CFileException::diskFull);
    EXPECT_EQ(r.osError, ENOSPC);

    EXPECT_THROW(WriteFileByRename(target, [](CFile&) { throw std::runtime_error("cancelled"); }),
                 std::runtime_error);

    EXPECT_EQ(ReadAll(target), Bytes("keep me"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.qtc"});
}

TEST(WriteFileByRename, RefusesLinksFoldersAndOtherFiles)
{
    TempDir dir;
    const std::string real = dir.Write("real.qtc", Bytes("real"));
    const std::string link = dir.File("link.qtc");
    fs::create_symlink(real, link);
    const std::string folder = dir.File("folder");
    fs::create_directory(folder);
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        int32_t cause;
        int osError;
    };
    for (const Case& c : {Case{link, CFileException::accessDenied, ELOOP},
                          Case{folder, CFileException::accessDenied, EISDIR},
                          Case{fifo, CFileException::accessDenied, EINVAL},
                          Case{dir.File("missing/out.qtc"), CFileException::fileNotFound, ENOENT},
                          Case{"", CFileException::badPath, ENOENT}}) {
        bool called = false;
        const FileWriteResult r = WriteFileByRename(c.path, [&](CFile&) { called = true; });
        EXPECT_EQ(r.cause, c.cause) << c.path;
        EXPECT_EQ(r.osError, c.osError) << c.path;
        EXPECT_FALSE(called) << c.path;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), Bytes("real"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"fifo", "folder", "link.qtc", "real.qtc"}));
}

TEST(WriteFileByRename, KeepsAFileTheUserMayNotWrite)
{
    if (!test::PermissionBitsHold())
        GTEST_SKIP() << "this process may write every file (root with its capabilities)";
    TempDir dir;
    const std::string target = dir.Write("locked.qtc", Bytes("locked"));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const FileWriteResult r = WriteFileByRename(target, Writing("new"));
    EXPECT_EQ(r.cause, CFileException::accessDenied);
    EXPECT_EQ(ReadAll(target), Bytes("locked"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"locked.qtc"});
}

// What an interrupted write would leave shows no more than the file it
// replaces: the temporary file has the final bits while its bytes go in.
TEST(WriteFileByRename, TemporaryFileHasTheFinalModeFromTheStart)
{
    TempDir dir;
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (unsigned mode : {0600u, 0640u, 0604u, 0u}) {
        const std::string target = dir.File("out" + std::to_string(mode));
        if (mode) {
            dir.Write(fs::path(target).filename().string(), Bytes("old"));
            ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        }
        const unsigned expected = mode ? mode : 0666u & ~mask;
        unsigned seen = 0;
        ASSERT_TRUE(WriteFileByRename(target, [&](CFile& f) {
            struct stat st {};
            ASSERT_EQ(::stat(f.GetPath().c_str(), &st), 0);
            seen = st.st_mode & 07777;
            f.Write("new", 3);
        }));
        EXPECT_EQ(seen, expected) << std::oct << mode;
    }
}

// A process that died during a write left its temporary file; the next write
// to the same target takes it away, and nothing else: not another target's,
// not one of a process that still runs, not a name of another pattern.
TEST(WriteFileByRename, RemovesStaleTemporariesOfTheSameTarget)
{
    TempDir dir;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), alive = std::to_string(::getppid());
    const std::vector<std::string> kept = {
        ".big.qtc.x." + dead + ".tmp",       // not our naming
        ".big.qtc." + alive + ".4.tmp",      // its process still runs
        ".other.qtc." + dead + ".1.tmp",     // another target's
        ".big.qtc.7." + dead + ".1.tmp",     // a target named "big.qtc.7"
        "big.qtc." + dead + ".1.tmp",        // not hidden
    };
    const std::vector<std::string> stale = {".big.qtc." + dead + ".0.tmp", ".big.qtc." + dead + ".12.tmp"};
    for (const auto& name : kept)
        dir.Write(name, Bytes("x"));
    for (const auto& name : stale)
        dir.Write(name, Bytes("half of a collection"));
    fs::create_symlink(dir.File("elsewhere"), dir.File(".big.qtc." + dead + ".3.tmp"));  // only files go
    ASSERT_TRUE(WriteFileByRename(dir.File("big.qtc"), Writing("whole")));
    std::vector<std::string> expected = kept;
    expected.push_back("big.qtc");
    expected.push_back(".big.qtc." + dead + ".3.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected);
}

// A new file reaches its name whole or not at all, and never over a file
// that took the name while it was written.
TEST(WriteNewFileByRename, MovesIntoPlaceWithoutReplacing)
{
    TempDir dir;
    const std::string target = dir.File("new.tim");
    bool taken = true;
    ASSERT_TRUE(WriteNewFileByRename(target, [&](CFile& f) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));  // nothing under the name yet
        f.Write("whole", 5);
    }, &taken));
    EXPECT_FALSE(taken);
    EXPECT_EQ(ReadAll(target), Bytes("whole"));

    const std::string raced = dir.File("raced.tim");
    FileWriteResult r = WriteNewFileByRename(raced, [&](CFile& f) {
        dir.Write("raced.tim", Bytes("theirs"));
        f.Write("ours", 4);
    }, &taken);
    EXPECT_EQ(r.osError, EEXIST);
    EXPECT_TRUE(taken);
    EXPECT_EQ(ReadAll(raced), Bytes("theirs"));

    r = WriteNewFileByRename(dir.File("full.tim"), [](CFile& f) {
        f.Write("partial", 7);
        throw CFileException(CFileException::diskFull, ENOSPC);
    }, &taken);
    EXPECT_EQ(r.cause, CFileException::diskFull);
    EXPECT_FALSE(taken);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"new.tim", "raced.tim"}));
}

// The clean-up a signal handler runs removes the temporary file of a write
// under way, and only while it is under way.
TEST(WriteFileByRename, TemporaryFilesOfWritesUnderWayCanBeRemovedAtOnce)
{
    TempDir dir;
    std::string temporary;
    const FileWriteResult r = WriteFileByRename(dir.File("out.qtc"), [&](CFile& f) {
        temporary = f.GetPath();
        f.Write("part", 4);
        RemoveTemporaryFilesNow();
    });
    EXPECT_FALSE(r);
    EXPECT_FALSE(temporary.empty());
    EXPECT_TRUE(Names(dir).empty());
    ASSERT_TRUE(WriteFileByRename(dir.File("out.qtc"), Writing("done")));
    RemoveTemporaryFilesNow();
    EXPECT_EQ(ReadAll(dir.File("out.qtc")), Bytes("done"));
}

TEST(CFile, CloseReportsOnlyRealFailures)
{
    TempDir dir;
    CFile f;
    int32_t cause = -1;
    EXPECT_TRUE(f.Close(&cause));  // nothing open
    EXPECT_EQ(cause, CFileException::none);

    ASSERT_TRUE(f.Open(dir.File("new"), CFile::Mode::CreateNew));
    EXPECT_FALSE(CFile().Open(dir.File("new"), CFile::Mode::CreateNew, &cause));  // must not exist yet
    EXPECT_TRUE(f.Close(&cause));
    EXPECT_EQ(cause, CFileException::none);
    EXPECT_FALSE(f.IsOpen());
}

}  // namespace
}  // namespace quarn
