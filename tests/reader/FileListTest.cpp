#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "reader/FileList.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// D with b.tim, A.DAT, a.bin and sub folders Z and y, each with one file f.
class FolderFixture : public testing::Test {
protected:
    void SetUp() override
    {
        d = dir.File("D");
        fs::create_directories(d + "/Z");
        fs::create_directories(d + "/y");
        for (const char* name : {"b.tim", "A.DAT", "a.bin", "Z/f", "y/f"})
            dir.Write(std::string("D/") + name, {1});
    }
    std::vector<std::string> Enumerate(const CFolderOptions& options, const std::string& folder = {})
    {
        std::vector<std::string> files{"earlier"};
        EnumerateFolder(folder.empty() ? d : folder, options, files);
        return files;
    }
    TempDir dir;
    std::string d;
};

TEST_F(FolderFixture, OwnFilesSortedBytewiseThenSubFoldersDepthFirst)
{
    EXPECT_EQ(Enumerate({.subFolder = true}), (std::vector<std::string>{"earlier", d + "/A.DAT", d + "/a.bin",
                                                                         d + "/b.tim", d + "/Z/f", d + "/y/f"}));
    EXPECT_EQ(Enumerate({.subFolder = false}),
              (std::vector<std::string>{"earlier", d + "/A.DAT", d + "/a.bin", d + "/b.tim"}));
    // A trailing separator does not double it.
    EXPECT_EQ(Enumerate({}, d + "/")[1], d + "/A.DAT");
}

TEST_F(FolderFixture, NestedFoldersComeBeforeTheNextSibling)
{
    fs::create_directories(d + "/Z/deep");
    dir.Write("D/Z/deep/g", {1});
    dir.Write("D/Z/\xE3\x81\x82", {1});  // a multibyte name sorts after ASCII by its bytes
    const auto files = Enumerate({.subFolder = true});
    EXPECT_EQ(std::vector<std::string>(files.begin() + 4, files.end()),
              (std::vector<std::string>{d + "/Z/f", d + "/Z/\xE3\x81\x82", d + "/Z/deep/g", d + "/y/f"}));
}

// The listing order of a folder is the file system's; files and sub folders
// made in a jumbled order must still come out in byte order.
TEST(FolderOrder, SortedWhateverOrderTheFolderListsIn)
{
    TempDir dir;
    const std::string d = dir.File("D");
    const std::vector<std::string> names = {"m", "B", "x", "a", "Q", "c", "_", "0", "Zz", "b"};
    for (const std::string& name : names) {
        fs::create_directories(d + "/" + name + "-dir");
        dir.Write("D/" + name + "-dir/f", {1});
        dir.Write("D/" + name, {1});
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected;
    for (const std::string& name : sorted)
        expected.push_back(d + "/" + name);
    for (const std::string& name : sorted)
        expected.push_back(d + "/" + name + "-dir/f");
    std::vector<std::string> files;
    EnumerateFolder(d, {.subFolder = true}, files);
    EXPECT_EQ(files, expected);
}

TEST_F(FolderFixture, ExtensionExclusion)
{
    for (const char* name : {"MOVIE.STR", "movie.str", "movie.strx", "clip.Mov"})
        dir.Write(std::string("D/") + name, {1});
    struct Case {
        CFolderOptions options;
        std::vector<std::string> kept;
    } cases[] = {
        {{.ext = true, .str = true}, {"clip.Mov", "movie.strx"}},
        {{.ext = true, .mov = true}, {"MOVIE.STR", "movie.str", "movie.strx"}},
        {{.ext = true, .str = true, .mov = true}, {"movie.strx"}},
        {{.ext = false, .str = true, .mov = true}, {"MOVIE.STR", "clip.Mov", "movie.str", "movie.strx"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> kept;
        for (const std::string& f : Enumerate(c.options)) {
            const std::string name = fs::path(f).filename().string();
            if (name.find('.') != std::string::npos && name != "A.DAT" && name != "a.bin" && name != "b.tim")
                kept.push_back(name);
        }
        EXPECT_EQ(kept, c.kept);
    }
}

// Links to folders inside the tree are passed by, as find passes them: one
// back up, a second way in, and one to a folder outside (as /proc/self/root
// leads to the whole system). A folder named itself through a link is read.
TEST_F(FolderFixture, SymbolicLinksToFoldersAreNotFollowedButTheOneNamedIs)
{
    fs::create_directories(dir.File("outside/deep"));
    dir.Write("outside/deep/g", {1});
    fs::create_directory_symlink(d, d + "/Z/up");                      // back to the top
    fs::create_directory_symlink(d + "/Z", d + "/loop");               // a second way into Z
    fs::create_directory_symlink(dir.File("outside"), d + "/y/root");  // out of the tree
    fs::create_symlink(d + "/b.tim", d + "/y/link.tim");               // a link to a file is a file
    fs::create_symlink(d + "/nothing", d + "/y/broken");               // a broken link too
    const std::vector<std::string> expected{"earlier",    d + "/A.DAT", d + "/a.bin",      d + "/b.tim", d + "/Z/f",
                                            d + "/y/broken", d + "/y/f", d + "/y/link.tim"};
    EXPECT_EQ(Enumerate({.subFolder = true}), expected);
    EXPECT_EQ(Enumerate({}), (std::vector<std::string>{"earlier", d + "/A.DAT", d + "/a.bin", d + "/b.tim"}));

    const std::string named = dir.File("named");
    fs::create_directory_symlink(d + "/y", named);
    EXPECT_EQ(Enumerate({.subFolder = true}, named),
              (std::vector<std::string>{"earlier", named + "/broken", named + "/f", named + "/link.tim"}));
}

TEST(FileList, FolderThatCannotBeListedAddsNothing)
{
    std::vector<std::string> files;
    EnumerateFolder("/nonexistent/quarn", {.subFolder = true}, files);
    TempDir dir;
    EnumerateFolder(dir.Write("plain", {1}), {.subFolder = true}, files);
    EXPECT_TRUE(files.empty());
}

TEST(FileList, SplitCommandLine)
{
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a.tim  b.tim", {"a.tim", "b.tim"}},
        {"a.tim ", {"a.tim"}},
        {"   ", {}},
        {"", {}},
        {"\"my file.tim\"", {"\"my", "file.tim\""}},
        {"x\ty z", {"x\ty", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.pieces) << c.text;
}

}  // namespace
}  // namespace quarn
