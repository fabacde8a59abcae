// A file replaced by rename reaches the disk before its name moves: the
// temporary file is synced, then renamed over the target. The program's own
// fsync and rename are watched here by defining them in this test program,
// which the dynamic linker prefers to the C library's; each passes the call on.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TimBuilder.h"
#include "platform/File.h"

namespace {

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}
bool g_watching = false;

std::string PathOfFd(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

extern "C" int fsync(int fd)
{
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (g_watching)
        Events().push_back("fsync " + PathOfFd(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    using Fn = int (*)(const char*, const char*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    if (g_watching)
        Events().push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace quarn {
namespace {

TEST(WriteFileByRename, SyncsTheNewBytesBeforeTheRename)
{
    test::TempDir dir;
    const std::string target = dir.Write("album.col", {1, 2, 3});
    Events().clear();
    g_watching = true;
    const FileWriteResult r = WriteFileByRename(target, [](CFile& f) { f.Write("new bytes", 9); });
    g_watching = false;
    ASSERT_TRUE(r.Ok());

    // The rename of some temporary file onto the target, and before it an
    // fsync of that very temporary file.
    size_t renameAt = Events().size();
    std::string temporary;
    for (size_t i = 0; i < Events().size(); ++i) {
        const std::string& e = Events()[i];
        const std::string suffix = " " + target;
        if (e.rfind("rename ", 0) == 0 && e.size() > suffix.size() &&
            e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) {
            renameAt = i;
            temporary = e.substr(7, e.size() - 7 - suffix.size());
        }
    }
    ASSERT_LT(renameAt, Events().size()) << "the target was not replaced by a rename";
    bool synced = false;
    for (size_t i = 0; i < renameAt; ++i)
        synced = synced || Events()[i] == "fsync " + temporary;
    EXPECT_TRUE(synced) << "no fsync of " << temporary << " before it was renamed";
}

}  // namespace
}  // namespace quarn
