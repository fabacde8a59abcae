// The texts of the desktop files and the editing of mimeapps.list.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "res/AssocIcons.h"
#include "shell/DesktopFiles.h"
#include "shell/FileAssociation.h"

namespace quarn::test {
namespace {

using namespace quarn::desktop;

// Two escapes apply in turn to the Exec argument: inside the quotes, a double quote, dollar,
// backtick or backslash gets a backslash, then every backslash is doubled because the value is
// itself a string. So $ becomes \\$ in the file, and one backslash becomes four. Spaces and UTF-8
// text need only the quotes.
TEST(DesktopFiles, ExecQuotesEveryCharacterTheDesktopWouldTakeAsSyntax)
{
    const struct {
        const char* path;
        const char* exec;  // as it stands in the file
    } cases[] = {
        {"/usr/bin/quarn", R"("/usr/bin/quarn")"},
        {"/opt/my tools/quarn", R"("/opt/my tools/quarn")"},
        {"/opt/p dir/x\"q/quarn", R"("/opt/p dir/x\\"q/quarn")"},
        {"/opt/p $HOME `x` \\b/quarn", R"("/opt/p \\$HOME \\`x\\` \\\\b/quarn")"},
        {"/opt/日本語/quarn", R"("/opt/日本語/quarn")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ProgramPathProblem(c.path), "");
        EXPECT_EQ(ExecArgument(c.path), c.exec);
        const std::string entry = DesktopEntry(c.path, true);
        // Searching with the newlines on both sides matches a whole line, so the Exec text cannot
        // pass as the tail of TryExec or with anything after %F.
        EXPECT_NE(entry.find(std::string("\nExec=") + c.exec + " %F\n"), std::string::npos) << entry;
        // TryExec is a plain string: only the backslash is escaped.
        EXPECT_NE(entry.find("\nTryExec=" + StringValue(c.path) + "\n"), std::string::npos) << entry;
    }
    EXPECT_EQ(StringValue("a\\b"), "a\\\\b");
}

TEST(DesktopFiles, RefusesProgramPathsNoEntryCanName)
{
    // In order: empty and relative paths, percent signs, control characters including DEL, then
    // bytes that are not UTF-8: a lone 0xff, a three-byte character cut after two bytes, and an
    // overlong slash.
    for (const char* path : {"", "quarn", "bin/quarn", "/opt/100%/quarn", "/opt/%f/quarn", "/opt/a\nb/quarn",
                             "/opt/a\tb/quarn", "/opt/a\x7f/quarn", "/opt/\xff/quarn", "/opt/\xe6\x97",
                             "/opt/\xc0\xaf/quarn"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(ProgramPathProblem(path), "");
    }
}

TEST(DesktopFiles, OnlyTheMarkedEntryCountsAsARegistration)
{
    EXPECT_NE(DesktopEntry("/a/quarn", true).find("\nX-Quarn-Registered=true\n"), std::string::npos);
    // Looks for the bare prefix rather than the full line, so the unmarked entry may not carry the
    // key with another value either.
    EXPECT_EQ(DesktopEntry("/a/quarn", false).find("X-Quarn"), std::string::npos);
}

TEST(DesktopFiles, TheInstalledMimePackageIsTheOneARegistrationWritesWithIconOne)
{
    // Opened as binary so that the comparison is byte for byte; a change to the generated text or
    // to the installed file has to be made in both.
    std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/share/quarn.xml", std::ios::binary);
    std::stringstream installed;
    installed << in.rdbuf();
    EXPECT_EQ(installed.str(),
              MimePackage("TIM イメージ", {"image/tim", "image/x-sony-tim"}, AssociationIconName(1), "tim"));
}

TEST(DesktopFiles, MimeappsEditsChangeOnlyOurKey)
{
    const std::string key = kMimeType;
    const std::string ours = "quarn.desktop;";
    // A new line goes directly below an existing header and ends in \n even among \r\n lines,
    // which keep theirs; without the group, header and line are appended at the end. A replaced
    // line keeps what stands before the equals sign, and gains no final newline if it had none.
    // Checks below pick cases by index, so the order matters.
    const struct {
        const char* name;
        std::string before;
        std::string after;  // with our default set
    } cases[] = {
        {"empty", "", "[Default Applications]\nimage/x-tim=quarn.desktop;\n"},
        {"no group, no final newline", "# mine\n[Added Associations]\nimage/png=eog.desktop;",
         "# mine\n[Added Associations]\nimage/png=eog.desktop;\n[Default Applications]\nimage/x-tim=quarn.desktop;\n"},
        {"group without our key", "[Default Applications]\r\ntext/plain=gedit.desktop;\r\n",
         "[Default Applications]\r\nimage/x-tim=quarn.desktop;\ntext/plain=gedit.desktop;\r\n"},
        {"our key replaced in place",
         "# c\n[Default Applications]\ntext/plain=a.desktop;\nimage/x-tim = other.desktop;\n[Added Associations]\n",
         "# c\n[Default Applications]\ntext/plain=a.desktop;\nimage/x-tim =quarn.desktop;\n[Added Associations]\n"},
        {"same key in another group untouched",
         "[Added Associations]\nimage/x-tim=other.desktop;\n[Default Applications]\nimage/x-tim=x.desktop;",
         "[Added Associations]\nimage/x-tim=other.desktop;\n[Default Applications]\nimage/x-tim=quarn.desktop;"},
        {"header without newline", "[Default Applications]",
         "[Default Applications]\nimage/x-tim=quarn.desktop;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetDefault(c.before, key, ours), c.after);
        EXPECT_TRUE(FindDefault(c.after, key).found);
        EXPECT_EQ(FindDefault(c.after, key).value, ours);
    }
    // The value is all that follows the equals sign, leading space included.
    EXPECT_EQ(FindDefault(cases[3].before, key).value, " other.desktop;");
    EXPECT_FALSE(FindDefault(cases[1].before, key).found);

    // Removing our line; the group goes only when asked and left empty.
    EXPECT_EQ(RemoveDefault("[Default Applications]\nimage/x-tim=quarn.desktop;\n", key, true), "");
    EXPECT_EQ(RemoveDefault("[Default Applications]\nimage/x-tim=quarn.desktop;\n", key, false),
              "[Default Applications]\n");
    // A comment or another key keeps the group in place even when its removal is asked for.
    EXPECT_EQ(RemoveDefault("[Default Applications]\n# note\nimage/x-tim=quarn.desktop;\na/b=c;\n", key, true),
              "[Default Applications]\n# note\na/b=c;\n");
    EXPECT_EQ(RemoveDefault("x=1\n", key, true), "x=1\n");
}

TEST(DesktopFiles, IconArtRowsFitAndNameKnownColours)
{
    for (const res::CPixelArt& art : res::AssociationIconArts()) {
        for (int y = 0; y < art.height; ++y) {
            const std::string row = art.rows[y];
            ASSERT_EQ(int(row.size()), art.width) << art.id << " row " << y;
            for (char c : row) {
                unsigned rgb;
                // The dot is accepted before the lookup, as it has no need of a colour; rgb is
                // only there to receive the result.
                EXPECT_TRUE(c == '.' || res::PixelArtColour(c, rgb)) << art.id << " '" << c << "'";
            }
        }
    }
    EXPECT_EQ(int(res::AssociationIconArts().size()), AssociationIconCount());
}

}  // namespace
}  // namespace quarn::test
