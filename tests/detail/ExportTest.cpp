// Save, Copy and Set as Wallpaper on the current image.
#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QTest>

#include "DetailFixture.h"
#include "common/PngRead.h"
#include "common/QtWait.h"
#include "image/Writers.h"
#include "res/Strings.h"
#include "ui/DibImage.h"
#include "ui/RecentFolders.h"
#include "views/MaskedImage.h"
#include "views/TimInfoView.h"

namespace quarn::test {
namespace {

class ExportTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        view = std::make_unique<CTimInfoView>(&doc);
    }
    void TearDown() override
    {
        SetWallpaperSetter({});
        view.reset();
        DetailTest::TearDown();
    }
    // Selects an image of a file with the given display name.
    void SelectImage(const std::string& name, const TimShape& shape = TimShape{}, int number = 1, int palette = 0)
    {
        Select(AddImage(name, BuildTim(shape), 16, number));
        ASSERT_TRUE(doc.HasCurrentBitmap());
        doc.SetPalette(palette);
    }
    std::vector<uint8_t> BitmapFileBytes()
    {
        const CTimImage& image = doc.m_currentImage;
        CDibInfo info;
        EXPECT_TRUE(ParseDib(image.m_pBitmap.get(), image.m_nBitmapSize, info));
        std::vector<uint8_t> bytes = BuildBitmapFileHeader(image.m_nBitmapSize, info.bits);
        bytes.insert(bytes.end(), image.m_pBitmap.get(), image.m_pBitmap.get() + image.m_nBitmapSize);
        return bytes;
    }
    // Runs Save with the dialog answered by `answer` as soon as it shows.
    void SaveWith(std::function<void(QFileDialog&)> answer)
    {
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
        });
        EXPECT_TRUE(exports.Run(cmd::FileSave));
    }

    std::unique_ptr<CTimInfoView> view;
};

TEST_F(ExportTest, SaveDialogOffersTheDefaultNameAndTheFilterLastUsed)
{
    TimShape four;
    four.clutRows = 4;
    const struct {
        const char* display;
        TimShape shape;
        int number, palette;
        const char* offered;
    } cases[] = {
        {"GAME.DAT", four, 3, 1, "GAME_3_2"},
        {"NOEXT", TimShape{}, 1, 0, "NOEXT_1"},
        {".hidden", TimShape{}, 2, 0, ".hidden_2"},
        {"a.b.c", four, 12, 3, "a.b_12_4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        SelectImage(c.display, c.shape, c.number, c.palette);
        auto dialog = CreateSaveDialog(doc, nullptr);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), c.offered);
    }
    for (uint32_t last : {1u, 2u, 3u, 4u}) {
        doc.m_set.lastFilter = last;
        auto dialog = CreateSaveDialog(doc, nullptr);
        ASSERT_EQ(dialog->nameFilters().size(), 4);
        EXPECT_TRUE(dialog->nameFilters()[0].startsWith("Windows ビットマップファイル(*.bmp)"));
        EXPECT_TRUE(dialog->nameFilters()[1].startsWith("Tim形式画像ファイル(*.tim)"));
        EXPECT_TRUE(dialog->nameFilters()[2].startsWith("PNG ファイル (*.png)"));
        EXPECT_TRUE(dialog->nameFilters()[3].startsWith("TIM (そのまま)(*.tim)"));
        EXPECT_TRUE(dialog->nameFilters()[last - 1].startsWith(dialog->selectedNameFilter()));
    }
}

TEST_F(ExportTest, TheExtensionOfTheChosenNameDecidesTheWriter)
{
    // 4-bit 32 x 16: 14 + 40 + 64 + 16 x 16 = 374 bytes with the pixels at 118.
    TimShape shape;
    shape.w = 8;
    SelectImage("GAME.DAT", shape);
    const CTimImage& image = doc.m_currentImage;
    std::string message;

    ASSERT_TRUE(SaveCurrentImage(doc, dir.File("a.bmp"), message));
    const std::vector<uint8_t> bmp = ReadAll(dir.File("a.bmp"));
    EXPECT_EQ(bmp, BitmapFileBytes());
    ASSERT_EQ(bmp.size(), 374u);
    EXPECT_EQ(bmp[10] | bmp[11] << 8, 118);

    ASSERT_TRUE(SaveCurrentImage(doc, dir.File("b.BMP"), message));
    EXPECT_EQ(ReadAll(dir.File("b.BMP")), bmp);
    ASSERT_TRUE(SaveCurrentImage(doc, dir.File("c.Tim"), message));
    EXPECT_EQ(ReadAll(dir.File("c.Tim")), BuildTimFile(image));

    for (const char* name : {"d.jpg", "no-extension", "e.bmp.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        EXPECT_FALSE(SaveCurrentImage(doc, path, message));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(message, FormatText(LoadStringText(str::UnknownExtension), path));
        EXPECT_NE(message.find(".bmp"), std::string::npos);
        EXPECT_NE(message.find(".tim"), std::string::npos);
        EXPECT_NE(message.find(".png"), std::string::npos);
    }
    // A folder that cannot take the file: str::CreateFailed with the path.
    const std::string missing = dir.File("no/such/folder/x.bmp");
    EXPECT_FALSE(SaveCurrentImage(doc, missing, message));
    EXPECT_EQ(message, FormatText(LoadStringText(str::CreateFailed), missing));
}

// The filter of its own writes the image's bytes as the file holds them,
// positions and block lengths included; the TIM filter writes them as 0.
TEST_F(ExportTest, TimAsFoundKeepsTheImagesOwnBytes)
{
    TimShape shape;
    shape.clutRows = 2;
    shape.x = 320;
    shape.y = 200;
    shape.pixelLength = 0x1234;
    const std::vector<uint8_t> tim = BuildTim(shape);
    Select(AddImage("GAME.DAT", tim, 16, 1));
    ASSERT_TRUE(doc.HasCurrentBitmap());
    SaveWith([this](QFileDialog& dialog) {
        dialog.selectNameFilter(dialog.nameFilters()[3]);
        dialog.selectFile(QString::fromStdString(dir.File("found.tim")));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ReadAll(dir.File("found.tim")), tim);
    EXPECT_EQ(doc.m_set.lastFilter, 4u);
    SaveWith([this](QFileDialog& dialog) {
        dialog.selectNameFilter(dialog.nameFilters()[1]);
        dialog.selectFile(QString::fromStdString(dir.File("written.tim")));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(ReadAll(dir.File("written.tim")), BuildTimFile(doc.m_currentImage));
    EXPECT_NE(ReadAll(dir.File("written.tim")), tim);

    // A source that no longer holds the image: a message, no file.
    std::filesystem::resize_file(doc.m_currentImage.m_source.result->m_strPath, 20);
    std::string message;
    EXPECT_FALSE(SaveCurrentImage(doc, dir.File("gone.tim"), message, WriteMode::CreateNew, true));
    EXPECT_FALSE(std::filesystem::exists(dir.File("gone.tim")));
    EXPECT_NE(message.find("GAME.DAT"), std::string::npos) << message;
}

TEST_F(ExportTest, PngHoldsThePaneImageWithItsPaletteAndTransparency)
{
    // 4-bit, two palettes; colour 0 of the second is 0x0000, the transparent value.
    TimShape shape;
    shape.clutRows = 2;
    shape.w = 8;
    std::vector<uint8_t> tim = BuildTim(shape);
    tim[20 + 32] = tim[20 + 33] = 0;
    Select(AddImage("GAME.DAT", tim, 16, 1));
    ASSERT_TRUE(doc.HasCurrentBitmap());
    doc.SetPalette(1);
    for (bool mask : {false, true}) {
        SCOPED_TRACE(mask ? "transparency on" : "transparency off");
        doc.SetMask(mask);
        const std::string path = dir.File(mask ? "masked.PNG" : "plain.png");
        std::string message;
        ASSERT_TRUE(SaveCurrentImage(doc, path, message)) << message;
        DecodedPng png;
        ASSERT_TRUE(DecodePngBytes(ReadAll(path), png));
        EXPECT_EQ(png.alpha, mask);
        const QImage shown = BuildMaskedImage(doc.m_currentImage, mask).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(int(png.width), shown.width());
        ASSERT_EQ(int(png.height), shown.height());
        int transparent = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const uint8_t* p = png.rgba.data() + (size_t(y) * png.width + x) * 4;
                const QRgb q = shown.pixel(x, y);
                ASSERT_EQ(p[3], qAlpha(q)) << x << "," << y;
                transparent += p[3] == 0;
                if (qAlpha(q)) {
                    ASSERT_EQ(qRgb(p[0], p[1], p[2]), q | 0xFF000000u) << x << "," << y;
                }
            }
        EXPECT_EQ(transparent > 0, mask);
    }
}

TEST_F(ExportTest, SaveCommandWritesWhatTheDialogChoseAndRemembersTheFilter)
{
    SelectImage("GAME.DAT");
    doc.m_set.lastFilter = 1;
    // The TIM filter chosen, a name ending in .bmp typed: a bitmap is written.
    SaveWith([this](QFileDialog& dialog) {
        dialog.selectNameFilter(dialog.nameFilters()[1]);
        dialog.selectFile(QString::fromStdString(dir.File("chosen.bmp")));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(ReadAll(dir.File("chosen.bmp")), BitmapFileBytes());
    EXPECT_EQ(doc.m_set.lastFilter, 2u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.waitDepth, 0);

    // Cancelled: nothing written, the filter stays.
    SaveWith([this](QFileDialog& dialog) {
        dialog.selectNameFilter(dialog.nameFilters()[0]);
        dialog.selectFile(QString::fromStdString(dir.File("cancelled.bmp")));
        static_cast<QDialog&>(dialog).reject();
    });
    EXPECT_FALSE(std::filesystem::exists(dir.File("cancelled.bmp")));
    EXPECT_EQ(doc.m_set.lastFilter, 2u);

    // An unknown extension is reported, not written.
    SaveWith([this](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(dir.File("picture.jpg")));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_FALSE(std::filesystem::exists(dir.File("picture.jpg")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], FormatText(LoadStringText(str::UnknownExtension), dir.File("picture.jpg")));
}

// Save starts in the folder of the last save; before any save, in the folder
// a file dialog last used; never simply where the program was started.
TEST_F(ExportTest, SaveStartsInTheFolderOfTheLastSave)
{
    ForgetRecentFolders();
    SelectImage("GAME.DAT");
    std::filesystem::create_directory(dir.File("opened"));
    std::filesystem::create_directory(dir.File("saved"));
    auto start = [this] { return CreateSaveDialog(doc, nullptr)->directory().absolutePath().toStdString(); };
    EXPECT_EQ(start(), QDir::homePath().toStdString());
    NoteFileUsed(dir.File("opened/GAME.DAT"));
    EXPECT_EQ(start(), dir.File("opened"));

    SaveWith([this](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(dir.File("saved/one.bmp")));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(std::filesystem::exists(dir.File("saved/one.bmp")));
    EXPECT_EQ(start(), dir.File("saved"));
    // Opening elsewhere moves Open, not Save.
    NoteFileUsed(dir.File("opened/GAME.DAT"));
    EXPECT_EQ(start(), dir.File("saved"));

    // A save that failed is no last save.
    SaveWith([this](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(dir.File("opened/two.jpg")));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(start(), dir.File("saved"));
    // The offered name lies in that folder.
    SaveWith([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
    EXPECT_TRUE(std::filesystem::exists(dir.File("saved/GAME_1.bmp")));
    ForgetRecentFolders();
}

TEST_F(ExportTest, SaveReplacesAChosenFileWholeAndNeverWritesThroughALink)
{
    namespace fs = std::filesystem;
    SelectImage("GAME.DAT");
    doc.m_set.lastFilter = 1;
    auto choose = [this](const std::string& path) {
        SaveWith([path](QFileDialog& dialog) {
            // Stands for the user's yes to the dialog's question about replacing.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();
        });
    };
    const std::vector<uint8_t> users{'m', 'i', 'n', 'e'};

    // An existing file the user chose: the new one takes its place; another
    // name of the old file still has the old content.
    const std::string chosen = dir.Write("chosen.bmp", users);
    fs::create_hard_link(chosen, dir.File("second-name"));
    choose(chosen);
    EXPECT_EQ(ReadAll(chosen), BitmapFileBytes());
    EXPECT_EQ(ReadAll(dir.File("second-name")), users);
    EXPECT_TRUE(ui.messages.empty());

    // A link (to a file, or to nothing) is refused with the message, and
    // nothing is written where it points.
    const std::string victim = dir.Write("victim.txt", users);
    fs::create_symlink(victim, dir.File("link.bmp"));
    fs::create_symlink(dir.File("nowhere.bmp"), dir.File("dangling.tim"));
    for (const char* name : {"link.bmp", "dangling.tim"}) {
        SCOPED_TRACE(name);
        ui.messages.clear();
        choose(dir.File(name));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], FormatText(LoadStringText(str::CreateFailed), dir.File(name)));
        EXPECT_TRUE(fs::is_symlink(dir.File(name)));
    }
    EXPECT_EQ(ReadAll(victim), users);
    EXPECT_FALSE(fs::exists(dir.File("nowhere.bmp")));
}

TEST_F(ExportTest, CopyPutsTheImageAndItsBitmapBytesOnTheClipboard)
{
    TimShape shape;
    shape.depth = 8;
    shape.clutColors = 256;
    SelectImage("GAME.DAT", shape);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    EXPECT_TRUE(exports.Run(cmd::EditCopy));
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage expected = DibToImage(doc.m_currentImage.m_pBitmap.get(), doc.m_currentImage.m_nBitmapSize);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()), expected);
    const QByteArray bmp = data->data("image/bmp");
    const std::vector<uint8_t> file = BitmapFileBytes();
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin(), bmp.end()), file);

    // With no image the command does nothing.
    clipboard->clear();
    doc.Clear();
    EXPECT_TRUE(exports.Run(cmd::EditCopy));
    const QMimeData* after = clipboard->mimeData();
    EXPECT_TRUE(after == nullptr || !after->hasImage());
    EXPECT_FALSE(exports.Run(cmd::FileOpen));
}

TEST_F(ExportTest, WallpaperIsWrittenToTheDataFolderAndHandedToTheDesktop)
{
    SelectImage("GAME.DAT");
    std::string given;
    WallpaperDone answer;
    SetWallpaperSetter([&](const std::string& path, WallpaperDone done) {
        given = path;
        answer = std::move(done);
    });
    const std::string expected = (std::filesystem::path(getenv("XDG_DATA_HOME")) / "Wendle" / "Quarn" /
                                  "Quarn壁紙.bmp").string();
    EXPECT_EQ(WallpaperPath(), expected);
    EXPECT_TRUE(exports.Run(cmd::Wallpaper));
    EXPECT_EQ(given, expected);
    EXPECT_EQ(ReadAll(expected), BitmapFileBytes());
    EXPECT_EQ(ui.waitDepth, 0);  // the command is over while the desktop still works
    ASSERT_TRUE(answer);
    answer(true, "");
    EXPECT_TRUE(ui.messages.empty());

    // The desktop refuses, later: str::WallpaperFailed with the cause, when the answer comes.
    EXPECT_TRUE(exports.Run(cmd::Wallpaper));
    EXPECT_TRUE(ui.messages.empty());
    answer(false, FormatText(LoadStringText(str::DesktopWallpaperFailed), expected));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], FormatText(LoadStringText(str::WallpaperFailed), FormatText(LoadStringText(str::DesktopWallpaperFailed), expected)));

    // A data folder that cannot be made: str::WallpaperFailed naming the failure and the path,
    // and the desktop is not asked.
    ui.messages.clear();
    given.clear();
    const std::string saved = getenv("XDG_DATA_HOME");
    const std::string blocker = dir.Write("not-a-folder", {1});
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    const std::string blocked = WallpaperPath();
    EXPECT_TRUE(exports.Run(cmd::Wallpaper));
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], FormatText(LoadStringText(str::WallpaperFailed), FormatText(LoadStringText(str::CreateFailed), blocked)));
}

// The desktop's own tools run while the window goes on: the command returns
// before they end, and their answer is told when they do. Stand-in tools on
// the search path play the desktop.
TEST_F(ExportTest, DesktopToolsRunWithoutHoldingTheWindow)
{
    SelectImage("GAME.DAT");
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    const char* oldDesktop = getenv("XDG_CURRENT_DESKTOP");
    const std::string keepDesktop = oldDesktop ? oldDesktop : "";
    std::filesystem::create_directory(dir.File("bin"));
    const std::string log = dir.File("args.txt");
    // Each stand-in waits until the test lets it go, so that what the window
    // does before any tool answers is seen without racing a clock.
    const std::string go = dir.File("go");
    const std::string wait = "while [ ! -f '" + go + "' ]; do sleep 0.01; done\n";
    auto tool = [&](const std::string& name, int exitCode) {
        const std::string script = "#!/bin/sh\n" + wait + "printf '%s\\n' \"$*\" >> '" + log + "'\nexit " +
                                   std::to_string(exitCode) + "\n";
        const std::string path = dir.Write("bin/" + name, std::vector<uint8_t>(script.begin(), script.end()));
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    tool("plasma-apply-wallpaperimage", 1);
    // gsettings keeps what it is given only while dconf works; without it (a
    // bare X session) a set still exits 0 and a get reads the default.
    const std::string store = dir.File("gs");
    const std::string dconf = dir.File("dconf-works");
    {
        const std::string script = "#!/bin/sh\n" + wait + "printf '%s\\n' \"$*\" >> '" + log + "'\n"
                                   "case \"$1\" in\n"
                                   "set) [ -f '" + dconf + "' ] && printf \"'%s'\\n\" \"$4\" > '" + store + ".$2.$3'; exit 0;;\n"
                                   "get) cat '" + store + ".$2.$3' 2>/dev/null || echo \"''\"; exit 0;;\n"
                                   "esac\nexit 1\n";
        const std::string path = dir.Write("bin/gsettings", std::vector<uint8_t>(script.begin(), script.end()));
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    setenv("PATH", (dir.File("bin") + ":" + oldPath).c_str(), 1);
    const std::string wallpaper = WallpaperPath();
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(wallpaper)).toString(QUrl::FullyEncoded).toStdString();

    const struct {
        const char* desktop;
        bool dconfWorks;
        std::vector<std::string> calls;
        bool fails;
    } cases[] = {
        {"KDE", true, {wallpaper}, true},
        {"GNOME", true, {"set org.gnome.desktop.background picture-uri " + uri,
                         "get org.gnome.desktop.background picture-uri",
                         "set org.gnome.desktop.background picture-uri-dark " + uri}, false},
        // Nothing took the picture although every tool said yes: told, naming the file.
        {"", false, {"set org.gnome.desktop.background picture-uri " + uri,
                     "get org.gnome.desktop.background picture-uri"}, true},
        {"MATE", false, {"set org.mate.background picture-filename " + wallpaper,
                         "get org.mate.background picture-filename"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        std::filesystem::remove(log);
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("gs.", 0) == 0)
                std::filesystem::remove(e.path());
        if (c.dconfWorks)
            dir.Write("dconf-works", {1});
        else
            std::filesystem::remove(dconf);
        ui.messages.clear();
        setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
        // Nothing has been told yet: the answer can only come through the event loop.
        std::filesystem::remove(go);
        EXPECT_TRUE(exports.Run(cmd::Wallpaper));
        QTest::qWait(20);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_FALSE(std::filesystem::exists(log));
        dir.Write("go", {1});
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<uint8_t> bytes = ReadAll(log);
            return std::count(bytes.begin(), bytes.end(), '\n') == std::ptrdiff_t(c.calls.size()) &&
                   (!c.fails || !ui.messages.empty());
        }, 20000));
        std::string expected;
        for (const std::string& call : c.calls)
            expected += call + "\n";
        const std::vector<uint8_t> logged = ReadAll(log);
        EXPECT_EQ(std::string(logged.begin(), logged.end()), expected);
        QTest::qWait(50);
        if (c.fails) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0], FormatText(LoadStringText(str::WallpaperFailed), FormatText(LoadStringText(str::DesktopWallpaperFailed), wallpaper)));
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
    setenv("PATH", oldPath.c_str(), 1);
    if (oldDesktop)
        setenv("XDG_CURRENT_DESKTOP", keepDesktop.c_str(), 1);
    else
        unsetenv("XDG_CURRENT_DESKTOP");
}

}  // namespace
}  // namespace quarn::test
