// Registration and undo in temporary folders, with a stand-in for the
// desktop's update tools.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <QSettings>
#include <gtest/gtest.h>

#include "common/PngRead.h"
#include "common/TimBuilder.h"
#include "shell/FileAssociation.h"

namespace quarn::test {
namespace fs = std::filesystem;
namespace {

// Answers as told and, like the real tool, writes the MIME database's list
// of types from the packages it finds.
class FakeRunner : public ICommandRunner {
public:
    // Missing and Fails return before anything is written. DropsOurType reports Ok but leaves our
    // type out of the types file, so the caller notices it only by looking at the result and not
    // just at the return value.
    enum class Mode { Works, Missing, Fails, DropsOurType };
    // The association object owns its runner, so the test keeps hold of this part to change the
    // mode and read the calls after handing the runner over.
    struct Shared {
        Mode mode = Mode::Works;
        std::vector<std::string> calls;
    };
    explicit FakeRunner(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    Result Run(const std::string& program, const std::vector<std::string>& args, std::string* output) override
    {
        // Recorded before the mode is looked at, so a call that fails counts too. Only the
        // program's name is kept, not its arguments.
        m_shared->calls.push_back(program);
        if (m_shared->mode == Mode::Missing)
            return Result::Missing;
        if (m_shared->mode == Mode::Fails)
            return Result::Failed;
        if (program == "update-mime-database") {
            const bool ours = fs::exists(args.at(0) + "/packages/quarn.xml") && m_shared->mode != Mode::DropsOurType;
            // The file is written anew on each call, so once the package is gone the next update
            // drops the type, as an undo needs.
            std::ofstream(args.at(0) + "/types") << (ours ? "image/x-tim\n" : "");
            if (output)
                *output = ours ? "" : "Error in file quarn.xml";
        }
        return Result::Ok;
    }

private:
    std::shared_ptr<Shared> m_shared;
};

// The default a registration sets: our type, then the names file(1) and
// others give TIM files, which some desktops look up without the aliases.
const std::string kOurDefaults =
    "image/x-tim=quarn.desktop;\nimage/tim=quarn.desktop;\nimage/x-sony-tim=quarn.desktop;\n";

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> b = ReadAll(path);
    return std::string(b.begin(), b.end());
}

// Makes the parent folders first and replaces any earlier content. Binary mode keeps the bytes as
// given, which the byte for byte comparisons rely on.
void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Folders, program and list lie in a temporary folder of each test's own, but the undo record
// lives in the user's settings store and would outlast it. That is why the record is cleared both
// before and after each test.
class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearRecord();
        dirs.dataHome = tmp.File("data");
        dirs.configHome = tmp.File("config");
        program = tmp.File("bin/quarn");
        WriteText(program, "#!/bin/sh\n");
        chmod(program.c_str(), 0755);
        list = dirs.configHome + "/mimeapps.list";
    }
    void TearDown() override { ClearRecord(); }
    static void ClearRecord()
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Wendle", "Quarn");
        store.remove("Association");
        // Writes the removal out now, so that a store opened later does not still find the old
        // record.
        store.sync();
    }
    // Each call gives a fresh object on the same folders and the same shared runner state. A test
    // that registers with one object and undoes with another therefore proves that the undo works
    // from the files and the stored record, not from memory. An empty path stands for the
    // fixture's own program.
    std::unique_ptr<CFileAssociation> Make(const std::string& path = {})
    {
        return std::make_unique<CFileAssociation>(dirs, path.empty() ? program : path,
                                                  std::make_unique<FakeRunner>(runner));
    }
    std::string Data(const std::string& relative) const { return dirs.dataHome + "/" + relative; }
    // A data folder that was never made counts as empty, so a refusal may happen before or after
    // looking for it, but not after writing into it.
    bool DataHomeEmpty() const { return !fs::exists(dirs.dataHome) || fs::is_empty(dirs.dataHome); }

    TempDir tmp;
    CXdgDirs dirs;
    std::string program;
    std::string list;
    std::shared_ptr<FakeRunner::Shared> runner = std::make_shared<FakeRunner::Shared>();
};

// Walks through what one Register call leaves: package, desktop entry, icons, default list, the
// two update calls and finally the status read back from them.
TEST_F(AssociationTest, RegisterWritesPackageEntryIconsAndDefaultThenUpdates)
{
    auto a = Make();
    ASSERT_TRUE(a->Register(1)) << a->ErrorText();
    EXPECT_EQ(a->ErrorText(), "");

    const std::string package = ReadText(Data("mime/packages/quarn.xml"));
    EXPECT_NE(package.find("<mime-type type=\"image/x-tim\">"), std::string::npos);
    EXPECT_NE(package.find("<comment>TIM イメージ</comment>"), std::string::npos);
    EXPECT_NE(package.find("<alias type=\"image/tim\"/>"), std::string::npos);
    EXPECT_NE(package.find("<alias type=\"image/x-sony-tim\"/>"), std::string::npos);
    EXPECT_NE(package.find("<icon name=\"quarn-tim-document-1\"/>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.tim\"/>"), std::string::npos);

    const std::string entry = ReadText(Data("applications/quarn.desktop"));
    // The path stands in quotes so that a space in it does not split the command; %F is where the
    // desktop puts the chosen files.
    EXPECT_NE(entry.find("\nExec=\"" + program + "\" %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nX-Quarn-Registered=true\n"), std::string::npos);
    // The entry offers six types, but the default is taken for the first three only: the disc
    // image types do not appear in kOurDefaults.
    EXPECT_NE(entry.find("\nMimeType=image/x-tim;image/tim;image/x-sony-tim;application/x-cue;application/x-cd-image;application/x-mame-chd;\n"), std::string::npos) << entry;

    // Three sizes of three names make nine files. Both document icons are written whichever was
    // chosen: icon 1 was registered here, yet number 2 must exist as well.
    for (int size : {16, 32, 48})
        for (const std::string name : {"apps/quarn", "mimetypes/quarn-tim-document-1", "mimetypes/quarn-tim-document-2"}) {
            const std::string path = Data("icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/" +
                                          name + ".png");
            DecodedPng png;
            ASSERT_TRUE(DecodePngBytes(ReadAll(path), png)) << path;
            EXPECT_EQ(png.width, uint32_t(size));
            EXPECT_TRUE(png.alpha);
        }

    // There was no list before, so the group header has to be written along with our lines.
    EXPECT_EQ(ReadText(list), "[Default Applications]\n" + kOurDefaults);
    // The comparison fixes the order and that each tool runs exactly once.
    EXPECT_EQ(runner->calls, (std::vector<std::string>{"update-mime-database", "update-desktop-database"}));
    const CAssociationStatus status = a->Status();
    EXPECT_TRUE(status.registered);
    EXPECT_EQ(status.iconIndex, 1);
    EXPECT_TRUE(status.isDefault);
}

// Each case sets up a list, registers twice, undoes once and compares. A second registration that
// recorded the list as it found it would make the undo restore our own first lines.
TEST_F(AssociationTest, UnregisterPutsTheListBackByteForByte)
{
    // A list that did not exist is a case apart from an empty one: its undo must delete the file
    // and not leave an empty one behind.
    const struct {
        const char* name;
        bool exists;
        std::string text;
    } cases[] = {
        {"no list", false, ""},
        {"comments, other groups, no final newline", true,
         "# keep me\n[Added Associations]\nimage/png=eog.desktop;\n\n[Default Applications]\ntext/plain=gedit.desktop;"},
        {"an earlier default", true, "[Default Applications]\nimage/x-tim=other.desktop;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the list of the previous case has to go. Its record is
        // already gone if its undo did its work.
        fs::remove_all(dirs.configHome);
        if (c.exists)
            WriteText(list, c.text);
        ASSERT_TRUE(Make()->Register(0));
        // A second registration with another icon overwrites the same set and
        // keeps the first record of what was there before.
        ASSERT_TRUE(Make()->Register(2));
        EXPECT_EQ(Make()->Status().iconIndex, 2);
        auto a = Make();
        ASSERT_TRUE(a->Unregister()) << a->ErrorText();
        EXPECT_EQ(fs::exists(list), c.exists);
        if (c.exists) {
            EXPECT_EQ(ReadText(list), c.text);
        }
        for (const char* file : {"applications/quarn.desktop", "mime/packages/quarn.xml",
                                 "icons/hicolor/48x48/apps/quarn.png"})
            EXPECT_FALSE(fs::exists(Data(file))) << file;
        EXPECT_FALSE(a->Status().registered);
    }
}

// The list is edited between registration and undo, so putting back the whole old text would lose
// the user's edit. The undo has to work on our lines alone.
TEST_F(AssociationTest, UnregisterKeepsWhatTheUserChangedSince)
{
    WriteText(list, "[Default Applications]\nimage/x-tim=other.desktop;\n");
    ASSERT_TRUE(Make()->Register(1));
    // A line added elsewhere: the previous default comes back beside it.
    WriteText(list, ReadText(list) + "text/plain=gedit.desktop;\n");
    ASSERT_TRUE(Make()->Unregister());
    // Our three lines are replaced by the single earlier one in the same place, and the line added
    // after them stays.
    EXPECT_EQ(ReadText(list), "[Default Applications]\nimage/x-tim=other.desktop;\ntext/plain=gedit.desktop;\n");

    // Another application chosen since: left as it is.
    ASSERT_TRUE(Make()->Register(1));
    // This replaces the whole list, so none of our lines is left. The undo must neither bring back
    // other.desktop nor take out gimp.desktop.
    WriteText(list, "[Default Applications]\nimage/x-tim=gimp.desktop;\n");
    ASSERT_TRUE(Make()->Unregister());
    EXPECT_EQ(ReadText(list), "[Default Applications]\nimage/x-tim=gimp.desktop;\n");
}

// Two of our paths are already taken by another install's files. Registering overwrites them, and
// the undo must restore their text, while the icon, which had no forerunner, is simply deleted.
TEST_F(AssociationTest, UnregisterPutsBackTheFilesAnotherInstallHadThere)
{
    const std::string installed = "[Desktop Entry]\nType=Application\nName=Quarn\nExec=/usr/bin/quarn %F\n";
    WriteText(Data("applications/quarn.desktop"), installed);
    WriteText(Data("mime/packages/quarn.xml"), "<mime-info/>\n");
    ASSERT_TRUE(Make()->Register(1));
    ASSERT_TRUE(Make()->Unregister());
    EXPECT_EQ(ReadText(Data("applications/quarn.desktop")), installed);
    EXPECT_EQ(ReadText(Data("mime/packages/quarn.xml")), "<mime-info/>\n");
    EXPECT_FALSE(fs::exists(Data("icons/hicolor/16x16/apps/quarn.png")));
}

TEST_F(AssociationTest, AProgramPathThatCannotWorkIsRefusedBeforeAnythingIsWritten)
{
    const std::string plain = tmp.File("bin/not-executable");
    WriteText(plain, "data");
    chmod(plain.c_str(), 0644);
    // This file exists and is executable, so only its name can be the reason for refusal: a
    // percent sign starts a field code in the Exec line of a desktop entry.
    const std::string percent = tmp.File("bin/100%/quarn");
    WriteText(percent, "#!/bin/sh\n");
    chmod(percent.c_str(), 0755);
    // The other paths are a name ending in " (deleted)", which Linux appends to the link of a
    // running program whose file was removed, then a missing file, a relative path, a folder and a
    // name with a line break.
    for (const std::string& path : {plain, percent, program + " (deleted)", tmp.File("bin/missing"),
                                    std::string("bin/quarn"), tmp.File("bin"), tmp.File("bin/a\nb")}) {
        SCOPED_TRACE(path);
        auto a = Make(path);
        EXPECT_FALSE(a->Register(1));
        EXPECT_NE(a->ErrorText(), "");
        EXPECT_TRUE(DataHomeEmpty());
        EXPECT_FALSE(fs::exists(list));
    }
    // None of the seven paths got as far as an update tool.
    EXPECT_TRUE(runner->calls.empty());
    // The tests register icons 0, 1 and 2, so 3 is the first number past the end.
    EXPECT_FALSE(Make()->Register(3)) << "no such icon";
}

// Calls the two steps of a registration one by one, so that the second can fail while the first
// stands, then lets the update tool go wrong in three ways during a whole registration.
TEST_F(AssociationTest, AFailedStepReportsWhyAndKeepsWhatWasWritten)
{
    // The entry's folder is taken by a file: the type stays, no default, no update.
    WriteText(Data("applications"), "in the way");
    auto a = Make();
    // Succeeds because the package goes below mime/, which the file named applications does not
    // block.
    ASSERT_TRUE(a->RegisterFileType("tim", "timfile", "TIM イメージ", "image/tim", 1));
    EXPECT_FALSE(a->RegisterVerb("open", "Quarnで開く(&O)"));
    EXPECT_NE(a->ErrorText(), "");
    EXPECT_TRUE(fs::exists(Data("mime/packages/quarn.xml")));
    EXPECT_FALSE(fs::exists(list));
    // The update tools come after the desktop entry, so a failure there must stop the run before
    // the first of them.
    EXPECT_TRUE(runner->calls.empty());
    fs::remove(Data("applications"));

    // The update tools: missing, failing, or silently dropping our package.
    for (auto mode : {FakeRunner::Mode::Missing, FakeRunner::Mode::Fails, FakeRunner::Mode::DropsOurType}) {
        runner->mode = mode;
        auto b = Make();
        EXPECT_FALSE(b->Register(1));
        // The message has to name the tool in all three modes, even in the one where the tool
        // itself reported success.
        EXPECT_NE(b->ErrorText().find("update-mime-database"), std::string::npos) << b->ErrorText();
    }
    runner->mode = FakeRunner::Mode::Works;
    // This object is new and had no RegisterFileType call, so the verb step must refuse, although
    // an earlier object did take the first step.
    EXPECT_FALSE(Make()->RegisterVerb("open", "x")) << "only after the type";
}

// Writing a new file and renaming it over the list's path would replace the link with a plain
// file. The change has to reach the target while the link stays, on registering and on undo.
TEST_F(AssociationTest, AListBehindASymbolicLinkIsEditedAndStaysALink)
{
    const std::string target = tmp.File("dotfiles/mimeapps.list");
    WriteText(target, "[Default Applications]\ntext/plain=gedit.desktop;\n");
    // WriteText made only the target's folder, and a link cannot be created in a folder that does
    // not exist.
    fs::create_directories(dirs.configHome);
    fs::create_symlink(target, list);
    ASSERT_TRUE(Make()->Register(1));
    EXPECT_TRUE(fs::is_symlink(list));
    // In a group that already exists our lines go directly below its header, before the lines that
    // were there.
    EXPECT_EQ(ReadText(target), "[Default Applications]\n" + kOurDefaults + "text/plain=gedit.desktop;\n");
    ASSERT_TRUE(Make()->Unregister());
    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_EQ(ReadText(target), "[Default Applications]\ntext/plain=gedit.desktop;\n");
}

TEST_F(AssociationTest, ADesktopsOwnListWithOurTypeIsTheOneChanged)
{
    // Set before Make, which hands dirs to the object. The name gnome leads to
    // gnome-mimeapps.list, which that desktop looks at before the general list.
    dirs.desktops = {"gnome"};
    const std::string own = dirs.configHome + "/gnome-mimeapps.list";
    WriteText(own, "[Default Applications]\nimage/x-tim=eog.desktop;\n");
    ASSERT_TRUE(Make()->Register(1));
    // The line for image/x-tim was there already and is changed where it stands, while the two
    // others are new and go below the header. That is why the order differs from kOurDefaults.
    EXPECT_EQ(ReadText(own), "[Default Applications]\nimage/tim=quarn.desktop;\nimage/x-sony-tim=quarn.desktop;\n"
                             "image/x-tim=quarn.desktop;\n");
    // Only one list is changed; the general one must not appear as a side effect.
    EXPECT_FALSE(fs::exists(list));
    ASSERT_TRUE(Make()->Unregister());
    EXPECT_EQ(ReadText(own), "[Default Applications]\nimage/x-tim=eog.desktop;\n");
}

// Files below the data folder that a registration wrote and left behind
// (not the MIME database, which the update tool makes from the packages).
std::vector<std::string> FilesBelow(const std::string& folder)
{
    // Only files are reported, not empty folders. A missing top folder gives an empty result, so a
    // folder never made and one cleaned out compare equal.
    std::vector<std::string> files;
    if (fs::exists(folder))
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            const std::string relative = fs::relative(e.path(), folder).string();
            // rfind with position 0 tests for a prefix: mime/types is passed over,
            // mime/packages/quarn.xml is reported.
            if (!e.is_directory() && (relative.rfind("mime/", 0) != 0 || relative.rfind("mime/packages/", 0) == 0))
                files.push_back(relative);
        }
    return files;
}

// A registration that cannot set the default (the list a dangling link, or
// a folder) takes back everything it wrote, and says why.
TEST_F(AssociationTest, AFailedRegistrationLeavesNothingBehind)
{
    // The functions only run inside the loop, after the config folder has been made again, since
    // both the link and the folder need it as their parent.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"dangling link", [&] { fs::create_symlink(tmp.File("nowhere/mimeapps.list"), list); }},
        {"folder", [&] { fs::create_directories(list); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(dirs.configHome);
        fs::remove_all(dirs.dataHome);
        fs::create_directories(dirs.configHome);
        spoil();
        auto a = Make();
        EXPECT_FALSE(a->Register(1));
        // The message must name the path of the list itself, also when that is a link pointing
        // elsewhere.
        EXPECT_NE(a->ErrorText().find(list), std::string::npos) << a->ErrorText();
        EXPECT_EQ(FilesBelow(dirs.dataHome), std::vector<std::string>{});
        // The folder the dangling link points into must not be created just to make the write
        // succeed.
        EXPECT_FALSE(fs::exists(tmp.File("nowhere")));
        const CAssociationStatus status = a->Status();
        EXPECT_FALSE(status.registered);
        EXPECT_FALSE(status.entry || status.package || status.icons);
        // Nothing recorded either: the next registration starts afresh.
        fs::remove_all(list);
        // With the obstacle gone, a full round must end without a list. A record left by the
        // failed attempt could make this undo restore something else.
        ASSERT_TRUE(Make()->Register(1));
        ASSERT_TRUE(Make()->Unregister());
        EXPECT_FALSE(fs::exists(list));
    }
}

// The list unreadable at undo: our files still go, the failure names the
// list, and once the list is back the default goes too.
TEST_F(AssociationTest, UnregisterRemovesOurFilesEvenWhenTheListCannotBeRead)
{
    WriteText(list, "[Default Applications]\ntext/plain=gedit.desktop;\n");
    ASSERT_TRUE(Make()->Register(1));
    const std::string kept = ReadText(list);
    fs::rename(list, list + ".away");
    // A folder in the list's place cannot be read as a file whatever rights the test runs with,
    // whereas file permissions would not stop root.
    fs::create_directories(list);
    auto a = Make();
    // The result is false although our files are gone: the undo carries on past the list it cannot
    // read and reports the failure at the end.
    EXPECT_FALSE(a->Unregister());
    EXPECT_NE(a->ErrorText().find("cannot read " + list), std::string::npos) << a->ErrorText();
    EXPECT_EQ(FilesBelow(dirs.dataHome), std::vector<std::string>{});
    const CAssociationStatus status = a->Status();
    EXPECT_FALSE(status.registered);
    // Lets a caller tell a list that cannot be read from one that merely has no default of ours.
    EXPECT_NE(status.listProblem, "");

    fs::remove(list);
    fs::rename(list + ".away", list);
    EXPECT_EQ(ReadText(list), kept);
    // Works only if the failed undo kept its record of the list; without it our lines would stay
    // in the list for good.
    ASSERT_TRUE(Make()->Unregister()) << "the rest of the undo";
    EXPECT_EQ(ReadText(list), "[Default Applications]\ntext/plain=gedit.desktop;\n");
}

// registered needs every part, so one missing icon makes it false while the single flags still
// show what is there.
TEST_F(AssociationTest, StatusTellsWhichPartsAreThere)
{
    ASSERT_TRUE(Make()->Register(2));
    fs::remove(Data("icons/hicolor/32x32/mimetypes/quarn-tim-document-2.png"));
    CAssociationStatus status = Make()->Status();
    EXPECT_FALSE(status.registered);
    EXPECT_TRUE(status.entry && status.package);
    // Eight of nine here, compared through iconFiles so that a change in the number of icons does
    // not break the test.
    EXPECT_EQ(status.icons, status.iconFiles - 1);
    EXPECT_EQ(status.iconIndex, 2);
    EXPECT_TRUE(status.isDefault);
    fs::remove(Data("mime/packages/quarn.xml"));
    status = Make()->Status();
    EXPECT_FALSE(status.package);
    // The chosen icon is read from the package: losing an icon file left it at 2, losing the
    // package turns it into -1.
    EXPECT_EQ(status.iconIndex, -1);
}

// A registration that failed after its first step and then succeeded: undo
// removes our package and icons instead of putting them back as another
// install's.
TEST_F(AssociationTest, UnregisterAfterAFailedAndThenAGoodRegistrationRemovesOurFiles)
{
    WriteText(Data("applications"), "in the way");
    auto a = Make();
    ASSERT_TRUE(a->RegisterFileType("tim", "timfile", "TIM イメージ", "image/tim", 1));
    ASSERT_FALSE(a->RegisterVerb("open", "Quarnで開く(&O)"));
    fs::remove(Data("applications"));
    // Icon 2 instead of 1 makes the new package differ from the one left behind, so the leftover
    // cannot be recognised as ours just by comparing it with what is about to be written.
    ASSERT_TRUE(Make()->Register(2));
    ASSERT_TRUE(Make()->Unregister());
    EXPECT_EQ(FilesBelow(dirs.dataHome), std::vector<std::string>{});
}

// A huge list is not copied into the settings store: only the lines that
// change are, and the list still comes back byte for byte.
TEST_F(AssociationTest, TheUndoRecordKeepsOnlyTheChangedLines)
{
    // The 40000 lines come to about 1.87 million bytes, nearly thirty times the 64 KiB allowed for
    // the settings file below.
    std::string big = "[Added Associations]\n";
    for (int i = 0; i < 40000; ++i)
        big += "application/x-type-" + std::to_string(i) + "=some-program.desktop;\n";
    big += "[Default Applications]\ntext/plain=gedit.desktop;\n";
    WriteText(list, big);
    // Guards the test itself: with a small list the size check below would pass even if the whole
    // text were stored.
    ASSERT_GT(big.size(), 1000000u);
    ASSERT_TRUE(Make()->Register(1));
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Wendle", "Quarn");
        store.sync();
        // Measures the whole settings file, not only our group, so anything else kept there counts
        // towards the limit too.
        EXPECT_LT(fs::file_size(store.fileName().toStdString()), 64u * 1024) << store.fileName().toStdString();
    }
    ASSERT_TRUE(Make()->Unregister());
    EXPECT_EQ(ReadText(list), big);
}

// A record an earlier version wrote (the whole list before and after) still
// undoes the registration byte for byte, and is rewritten small.
TEST_F(AssociationTest, AnEarlierVersionsRecordStillPutsTheListBack)
{
    const std::string before = "# mine\n[Added Associations]\nimage/png=eog.desktop;";
    WriteText(list, before);
    ASSERT_TRUE(Make()->Register(1));
    {
        // Turns the fresh record into the older form: the keys for single changed lines go, and
        // the two whole texts take their place. Leaving the block destroys the store, which writes
        // the changes out before the undo reads them.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Wendle", "Quarn");
        store.beginGroup("Association");
        for (const char* key : {"EditAt", "EditRemoved", "EditAdded", "WrittenDigest"})
            store.remove(key);
        store.setValue("Previous", QByteArray::fromStdString(before));
        // Read from the list as the registration left it, so the undo finds the list unchanged
        // since then and may put the earlier text back whole.
        store.setValue("Written", QByteArray::fromStdString(ReadText(list)));
    }
    ASSERT_TRUE(Make()->Unregister());
    EXPECT_EQ(ReadText(list), before);
}

// A home whose name is not UTF-8 is refused by name; nothing is written,
// least of all into a folder of a "repaired" name beside it.
TEST_F(AssociationTest, AHomeThatIsNotUtf8IsRefusedAndNothingIsWritten)
{
    // The byte 0xff occurs nowhere in valid UTF-8, so no reading of this name as UTF-8 can
    // succeed.
    const std::string home = tmp.File("home\xff");
    fs::create_directories(home);
    const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    // The flag keeps unset apart from empty, because the two have to be restored differently.
    std::vector<std::pair<bool, std::string>> saved;
    for (const char* n : names)
        saved.emplace_back(getenv(n) != nullptr, getenv(n) ? getenv(n) : "");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    const CXdgDirs fromHome = CXdgDirs::FromEnvironment();
    // Put back before the first check, so the rest of the test runs in the old environment
    // whatever the checks find.
    for (size_t i = 0; i < saved.size(); ++i)
        saved[i].first ? setenv(names[i], saved[i].second.c_str(), 1) : unsetenv(names[i]);
    // Reading the environment keeps the raw byte and refuses nothing; the refusal comes later,
    // from Register and Unregister.
    EXPECT_EQ(fromHome.dataHome, home + "/.local/share");
    EXPECT_EQ(fromHome.configHome, home + "/.config");

    // The program still lies in the fixture's folder and would be accepted, so the home's name is
    // the only reason left to refuse.
    dirs = fromHome;
    auto a = Make();
    EXPECT_FALSE(a->Register(1));
    EXPECT_NE(a->ErrorText().find("not UTF-8"), std::string::npos) << a->ErrorText();
    // The byte appears in the message as the four characters of its escape, which keeps the
    // message itself readable text.
    EXPECT_NE(a->ErrorText().find("home\\xff"), std::string::npos) << a->ErrorText();
    EXPECT_FALSE(a->Unregister());
    EXPECT_FALSE(a->Status().registered);
    EXPECT_TRUE(fs::is_empty(home));
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(tmp.Path()))
        top.push_back(e.path().filename().string());
    // A folder is listed in no fixed order, so sort before comparing. Only the program's folder
    // from SetUp and the home may be there; a second home would show up as a third name.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"bin", "home\xff"}));
}

TEST(XdgDirs, RelativeOrMissingFoldersFallBackToTheHome)
{
    // Sets a variable for as long as the object lives, or unsets it when value is null, and puts
    // the old state back on destruction. Objects in an inner block are undone before the outer
    // code goes on.
    struct Env {
        std::string name, old;
        bool had;
        Env(const char* n, const char* value) : name(n), had(getenv(n) != nullptr)
        {
            // Copied before the change below, since the pointer getenv returns need not stay valid
            // after setenv.
            if (had)
                old = getenv(n);
            if (value)
                setenv(n, value, 1);
            else
                unsetenv(n);
        }
        ~Env() { had ? setenv(name.c_str(), old.c_str(), 1) : unsetenv(name.c_str()); }
    };
    TempDir tmp;
    const std::string someone = tmp.File("someone");
    const std::string data = tmp.File("data");
    Env home("HOME", someone.c_str());
    Env desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    {
        // Two unusable values: a relative path is ignored and an empty one counts as unset, so
        // both folders fall back to the home.
        Env relativeData("XDG_DATA_HOME", "relative/share");
        Env config("XDG_CONFIG_HOME", "");
        const CXdgDirs dirs = CXdgDirs::FromEnvironment();
        EXPECT_EQ(dirs.dataHome, someone + "/.local/share");
        EXPECT_EQ(dirs.configHome, someone + "/.config");
        // The variable is split at the colon and put into lower case: ubuntu:GNOME gives ubuntu
        // and gnome, the form used in names such as gnome-mimeapps.list.
        EXPECT_EQ(dirs.desktops, (std::vector<std::string>{"ubuntu", "gnome"}));
    }
    // An absolute path is taken, but without its final slash, so that appending a slash and a name
    // does not double it.
    const std::string withSlash = data + "/";
    Env dataHome("XDG_DATA_HOME", withSlash.c_str());
    // Truly unset this time, where the block above had an empty value; the result must be the
    // same.
    Env config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(CXdgDirs::FromEnvironment().dataHome, data);
    EXPECT_EQ(CXdgDirs::FromEnvironment().configHome, someone + "/.config");
}

}  // namespace
}  // namespace quarn::test
