#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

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
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
    TempDir dir;
    const std::string target = dir.Write("locked.qtc", Bytes("locked"));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const FileWriteResult r = WriteFileByRename(target, Writing("new"));
    EXPECT_EQ(r.cause, CFileException::accessDenied);
    EXPECT_EQ(ReadAll(target), Bytes("locked"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"locked.qtc"});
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
