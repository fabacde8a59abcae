// quarn-assoc against the desktop's real tools, in temporary folders: what
// GIO, xdg-mime and Qt then make of TIM files, and that undo leaves nothing.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/TimBuilder.h"

namespace quarn::test {
namespace fs = std::filesystem;
namespace {

// Only the exit status of command -v matters, so its output is thrown away. The name goes into the
// command unquoted, so pass plain tool names.
bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Inside single quotes the shell expands nothing, not even a dollar sign, but a single quote
// cannot be escaped there. Each one therefore closes the string, adds an escaped quote and opens
// it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Result {
    // Stays -1 when the command could not be started or did not exit normally, so it cannot be
    // mistaken for an exit code, which is 0 to 255.
    int status = -1;
    std::string out;
};

// Collects standard output and standard error together. The redirection is appended to the end of
// the text, so pass one simple command; in a list of commands it would cover the last one only.
Result Shell(const std::string& command)
{
    Result r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.out.append(buffer, n);
    // pclose gives a wait status, not the exit code: on Linux an exit code of 2 arrives as 512.
    // WEXITSTATUS has a meaning only once WIFEXITED holds.
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> b = ReadAll(path);
    return std::string(b.begin(), b.end());
}

class DesktopTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test sees the empty env.
        if (!HaveTool("update-mime-database"))
            GTEST_SKIP() << "update-mime-database is not installed";
        // Every tool below runs in these folders only.
        env = "env -u XDG_CURRENT_DESKTOP HOME=" + Quote(tmp.File("home")) + " XDG_DATA_HOME=" +
              Quote(tmp.File("data")) + " XDG_CONFIG_HOME=" + Quote(tmp.File("config")) +
              " XDG_DATA_DIRS=/usr/share ";
        // The data folder is not made here, so registering has to cope with its absence.
        fs::create_directories(tmp.File("home"));
        fs::create_directories(tmp.File("config"));
    }
    // env ends in a space and args is pasted in as it is, so callers quote their own values, as
    // the test below does for --program.
    Result Assoc(const std::string& args) { return Shell(env + Quote(Bin("quarn-assoc")) + " " + args); }
    static std::string Bin(const char* name) { return std::string(QUARN_BINARY_DIR) + "/" + name; }

    TempDir tmp;
    std::string env;
};

// The steps build on each other: one registration is made at the top, each tool is asked about it,
// and the undo at the end is compared with the list saved in before.
TEST_F(DesktopTools, RegisterMakesQuarnTheDefaultAndUnregisterLeavesTheListAsItWas)
{
    // A program whose path needs quoting, that writes down what it was given.
    fs::create_directories(tmp.File("bin"));
    const std::string program = tmp.File("bin/my prog $x");
    const std::string seen = tmp.File("args.txt");
    // It writes beside and renames, so the list shows up whole or not at all.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << Quote(seen + ".part")
                           << " && mv " << Quote(seen + ".part") << " " << Quote(seen) << "\n";
    // The temporary stream above closed at the end of its statement, so the script is complete
    // before it becomes executable.
    chmod(program.c_str(), 0755);
    const std::string list = tmp.File("config/mimeapps.list");
    // The comment, the second group and the missing final newline are there to be lost by a
    // careless rewrite; the undo must bring back exactly these bytes.
    const std::string before = "# mine\n[Default Applications]\ntext/plain=gedit.desktop;\n[Added Associations]\nimage/png=eog.desktop;";
    std::ofstream(list, std::ios::binary) << before;

    Result r = Assoc("register --icon 1 --program " + Quote(program));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string mime = tmp.File("data/mime/");
    EXPECT_NE(ReadText(mime + "globs2").find("50:image/x-tim:*.tim"), std::string::npos);
    EXPECT_NE(ReadText(mime + "aliases").find("image/tim image/x-tim"), std::string::npos);
    EXPECT_NE(ReadText(mime + "icons").find("image/x-tim:quarn-tim-document-1"), std::string::npos);
    if (HaveTool("update-desktop-database")) {
        EXPECT_NE(ReadText(tmp.File("data/applications/mimeinfo.cache")).find("image/x-tim=quarn.desktop;"),
                  std::string::npos);
    }
    const std::string entry = tmp.File("data/applications/quarn.desktop");
    if (HaveTool("desktop-file-validate")) {
        // The validator can print warnings and still exit with 0, so the output has to be empty as
        // well.
        r = Shell("desktop-file-validate " + Quote(entry));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "");
    }

    // What the desktop and Qt make of TIM files now.
    const std::string named = tmp.Write("a b.tim", {1});
    // The file above has the suffix but a single byte of content, this one real content but no
    // suffix, so name and content are each tested alone.
    const std::string unnamed = tmp.Write("noext", BuildTim(TimShape{}));
    const std::string other = tmp.Write("notim", {0x10, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0});
    // Five arguments give five lines. The last two name no file, so the probe resolves them as
    // type names, and both aliases must lead to image/x-tim.
    r = Shell(env + Quote(Bin("mime_probe")) + " " + Quote(named) + " " + Quote(unnamed) + " " + Quote(other) +
              " image/tim image/x-sony-tim");
    EXPECT_EQ(r.out, "image/x-tim\nimage/x-tim\napplication/octet-stream\nimage/x-tim\nimage/x-tim\n");
    if (HaveTool("gio")) {
        r = Shell(env + "gio mime image/x-tim");
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Default application for “image/x-tim”: quarn.desktop");
        r = Shell(env + "gio launch " + Quote(entry) + " " + Quote(named) + " " + Quote(tmp.File("c $HOME.tim")));
        EXPECT_EQ(r.status, 0) << r.out;
        // gio starts the program and returns; wait for what it wrote, not for a time.
        for (int i = 0; i < 2000 && !fs::exists(seen); ++i)
            usleep(10000);
        // The wait above gives up after 2000 rounds of 10 ms, about 20 seconds. The dollar in the
        // second name must arrive unexpanded.
        EXPECT_EQ(ReadText(seen), named + "\n" + tmp.File("c $HOME.tim") + "\n");
    }
    if (HaveTool("xdg-mime")) {
        // xdg-mime takes the type file(1) gives without resolving aliases.
        for (const char* type : {"image/x-tim", "image/x-sony-tim", "image/tim"}) {
            r = Shell(env + "xdg-mime query default " + type);
            EXPECT_EQ(r.out, "quarn.desktop\n") << type;
        }
    }
    r = Assoc("status");
    EXPECT_EQ(r.out, "registered: yes\nicon: 1\ndefault: yes\n");
    // One of the nine icons (three sizes of three names) moved aside must show as 8 of 9, while
    // the default, which does not hang on icons, stays yes.
    const std::string icon = tmp.File("data/icons/hicolor/16x16/apps/quarn.png");
    fs::rename(icon, icon + ".away");
    r = Assoc("status");
    EXPECT_EQ(r.out, "registered: partly\n  desktop entry: yes\n  MIME package: yes\n  icons: 8 of 9\nicon: 1\n"
                     "default: yes\n");
    fs::rename(icon + ".away", icon);

    r = Assoc("unregister");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadText(list), before);
    EXPECT_FALSE(fs::exists(entry));
    // The types file is made by the update tool, so this holds only if the undo ran that tool
    // again after removing the package.
    EXPECT_EQ(ReadText(mime + "types").find("image/x-tim"), std::string::npos);
    r = Shell(env + Quote(Bin("mime_probe")) + " " + Quote(named));
    EXPECT_NE(r.out, "image/x-tim\n");
    r = Assoc("status");
    EXPECT_EQ(r.out, "registered: no\nicon: -1\ndefault: no\n");
}

// Exit status 1 means the work failed, 2 that the command line was wrong, and 0 covers an undo
// that finds nothing to do.
TEST_F(DesktopTools, FailuresAndMistakesTellTheTruthInTheExitStatus)
{
    Result r = Assoc("register --program " + Quote(tmp.File("no-such-program")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("registering failed"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(tmp.File("config/mimeapps.list")));
    for (const char* args : {"", "register --icon 7", "register --icon", "frobnicate", "unregister --icon 1"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Assoc(args).status, 2);
    }
    EXPECT_EQ(Assoc("unregister").status, 0) << "nothing to undo is no failure";

    // A home whose name is not UTF-8: refused, and no folder of a "repaired"
    // name appears beside it.
    const std::string home = tmp.File("home\xff");
    fs::create_directories(home);
    // With both XDG folders unset, the data and config paths have to come from HOME, so the bad
    // byte reaches each of them.
    const std::string bytes = "env -u XDG_CURRENT_DESKTOP -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" + Quote(home) + " ";
    r = Shell(bytes + Quote(Bin("quarn-assoc")) + " register");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("not UTF-8"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(home));
    // These three bytes are U+FFFD in UTF-8, the character a lossy conversion would put in place
    // of the byte 0xff.
    EXPECT_FALSE(fs::exists(tmp.File("home\xef\xbf\xbd")));
}

}  // namespace
}  // namespace quarn::test
