// The full-screen slide show: order, input, timer, failed steps, painting,
// and the screen it covers.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "common/QtWait.h"
#include "slideshow/SlideShowDlg.h"
#include "tests/slideshow/ShowFixture.h"

using namespace quarn;
using quarn::test::FourBitTim;
using quarn::test::TrueColourTim;

namespace {

// The tests fill a result list with records of small TIM files in a temporary directory, open a
// CSlideShowDlg over it, and step it by key, click or timer signal. What the show holds is read
// through ShownImage and ShownIndex, what it paints through grabbed pixels. The show reads the
// file again at each step, so tests can delete or rewrite files between making a record and
// reaching it. PlaceImage is static and is compared with a separate calculation of the same rule,
// without a window.
constexpr uint16_t kOpaqueRed = 0x001F;
// Settings keep red in the low byte, so this is QColor(0, 0, 255). CLUT colours have five bits a
// channel, red lowest: 0x001F is red 31, painted as 248. The difference between 248 and 255 also
// tells a blue image pixel from this background.
constexpr uint32_t kBlueSetting = 0x00FF0000;

// The timer is off, so the show moves on input alone; fields not set here keep their defaults.
CSlideShowParams Params()
{
    CSlideShowParams p;
    p.backColor = kBlueSetting;
    p.useTime = false;
    return p;
}

// The placement as the show's painting rule states it: the zoomed size
// rounded up; the screen converted to logical units (one unit an image pixel
// at that zoom), the image centred there with each half truncated and a
// negative start made 0, then the corners mapped back to pixels; both
// conversions round to the nearest pixel.
QRect PlacementByTheRule(QSize image, double zoom, QSize screen)
{
    // Held as doubles so that the divisions below keep their fractions until lround.
    const double w = image.width(), h = image.height();
    // 33 × 17 at 0.25 is 8.25 × 4.25, which becomes 9 × 5.
    const double zw = std::ceil(w * zoom), zh = std::ceil(h * zoom);
    // The screen measured in image pixels: 1024 × 33 / 9 = 3754.67, so 3755 units for that image.
    const long lw = std::lround(screen.width() * w / zw);
    const long lh = std::lround(screen.height() * h / zh);
    // Both halves are integer divisions: 3755 / 2 - 33 / 2 = 1877 - 16 = 1861. For a 1000-pixel
    // image at zoom 4 on a 1600-pixel screen it is 200 - 500 = -300, which becomes 0.
    const long x = std::max(0L, lw / 2 - long(w) / 2);
    const long y = std::max(0L, lh / 2 - long(h) / 2);
    // Back to pixels: 1861 × 9 / 33 = 507.55, so the left edge is 508, where halving the spare
    // 1024 - 9 pixels would give 507.
    const long x0 = std::lround(x * zw / w), y0 = std::lround(y * zh / h);
    // Before rounding, the far corner lies exactly zw pixels beyond the near one. As zw is a whole
    // number, both round the same way and the width stays zw.
    const long x1 = std::lround((x + w) * zw / w), y1 = std::lround((y + h) * zh / h);
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

TEST(SlidePlacement, CentredInLogicalUnitsWhereSmallerFromTheEdgeWhereLarger)
{
    // The cases mix odd and even sizes, fractional zooms, odd screen sizes, and images that
    // overflow the screen in one direction or in both.
    const struct {
        QSize image;
        double zoom;
        QSize screen;
    } cases[] = {
        {{100, 50}, 1.0, {1024, 768}},   {{640, 480}, 2.0, {1024, 768}},  {{33, 17}, 0.25, {1024, 768}},
        {{1024, 100}, 2.0, {1024, 768}}, {{1024, 512}, 0.75, {1024, 768}}, {{3, 3}, 1.5, {1024, 768}},
        {{7, 5}, 1.5, {1366, 767}},      {{255, 3}, 0.75, {1920, 1080}},  {{1, 1}, 4.0, {1023, 767}},
        {{999, 511}, 0.25, {1600, 1000}}, {{1000, 500}, 4.0, {1600, 1000}},
    };
    for (const auto& c : cases) {
        const QRect want = PlacementByTheRule(c.image, c.zoom, c.screen);
        EXPECT_EQ(CSlideShowDlg::PlaceImage(c.image, c.zoom, c.screen), want)
            << c.image.width() << "x" << c.image.height() << " at " << c.zoom;
        // Checks the reference calculation itself, so that a slip in it can't hide behind an equal
        // slip in PlaceImage.
        EXPECT_EQ(want.width(), int(std::ceil(c.image.width() * c.zoom)));
    }
    // Where the rule and centring the zoomed size part: a pixel to the right.
    EXPECT_EQ(CSlideShowDlg::PlaceImage({33, 17}, 0.25, {1024, 768}).left(), 508);
    // Larger than the screen: from the edge.
    EXPECT_EQ(CSlideShowDlg::PlaceImage({1000, 500}, 4.0, {1600, 1000}).topLeft(), QPoint(0, 0));
}

// Adds to the fixture a short name for what the show holds, a pixel check, and a standard list of
// three files.
class SlideShowTest : public quarn::test::ShowFixture {
protected:
    // The path and offset of what the show holds, "" when the step is empty.
    std::string Shown(const CSlideShowDlg& show)
    {
        const CTimImage& image = show.ShownImage();
        // A step that could not be read leaves no bitmap or no result, and either one counts as
        // empty.
        if (!image.m_pBitmap || !image.m_source.result)
            return "";
        // Cuts off the directory and its separator, giving for example "one@0". The result's path
        // must lie under `dir`.
        return image.m_source.result->m_strPath.substr(dir.Path().string().size() + 1) + "@" +
               std::to_string(image.m_source.offset);
    }
    // Compares exactly and stops at the first difference; an image without pixels passes.
    static bool AllPixels(const QImage& img, QColor c)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != c)
                    return false;
        return true;
    }
    // Three files: a with two images, b with none, c with three.
    void AddThreeFiles()
    {
        // The five images are identical, so path and offset alone tell them apart.
        const auto tim = FourBitTim(8, 4, {kOpaqueRed}, 0);
        AddFile("a", {tim, tim});
        // A result without records, whose file is not even written: the show must step over it.
        AddResult(dir.File("b"));
        AddFile("c", {tim, tim, tim});
        // AddFile lays the images end to end, so the image with index n starts at n times this
        // size.
        step = tim.size();
    }
    // Usable after AddThreeFiles; before that `step` is 0 and each offset would come out as 0.
    std::string At(const char* file, size_t n) { return std::string(file) + "@" + std::to_string(n * step); }

    size_t step = 0;
};

TEST_F(SlideShowTest, WalksTheSequenceInOrderSkippingEmptyFilesAndWraps)
{
    AddThreeFiles();
    CSlideShowDlg show(list, Params());
    show.resize(160, 120);
    show.show();
    EXPECT_EQ(Shown(show), At("a", 0));
    EXPECT_EQ(show.ShownIndex(), 0u);
    // The first image is up before any key. With five images in the list, the fifth press wraps to
    // the first and the sixth shows the second, hence index 1 at the end.
    const std::string want[] = {At("a", 1), At("c", 0), At("c", 1), At("c", 2), At("a", 0), At("a", 1)};
    for (const std::string& w : want) {
        QTest::keyClick(&show, Qt::Key_Space);
        EXPECT_EQ(Shown(show), w);
    }
    EXPECT_EQ(show.ShownIndex(), 1u);
}

TEST_F(SlideShowTest, OneImageIsReadAgainAtEveryStep)
{
    const std::string path = dir.Write("one", FourBitTim(8, 4, {kOpaqueRed}, 0));
    AddRecord(AddResult(path), path, 0, 1);
    CSlideShowDlg show(list, Params());
    show.show();
    ASSERT_EQ(Shown(show), "one@0");
    // The file changes under the show: the next step reads what is there now.
    dir.Write("one", FourBitTim(8, 4, {0x7C00}, 0));
    // The only image is its own successor, so this press makes the show read the file again.
    QTest::keyClick(&show, Qt::Key_Space);
    EXPECT_EQ(Shown(show), "one@0");
    // The window is made as large as the image, so (0, 0) is an image pixel and not the band. CLUT
    // colour 0x7C00 is blue 31, painted as 248.
    show.resize(8, 4);
    EXPECT_EQ(show.grab().toImage().pixelColor(0, 0), QColor(0, 0, 248));
}

TEST_F(SlideShowTest, InputFollowsTheSettings)
{
    AddThreeFiles();
    struct Case {
        bool space, click;
        const char* what;
        std::function<void(QWidget*)> act;
        int advances;
    };
    const Case cases[] = {
        {true, true, "space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, 1},
        {false, true, "space off", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, 0},
        {true, true, "click", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, 1},
        {true, false, "click off", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, 0},
        // What a widget gets of a double click: press, release, double click, release.
        {true, true, "double click",
         [](QWidget* w) {
             // The second half of a double click arrives as its own event type and not as a press,
             // so a show that listened for presses alone would advance once instead of twice.
             QTest::mouseClick(w, Qt::LeftButton);
             QTest::mouseDClick(w, Qt::LeftButton);
             QTest::mouseRelease(w, Qt::LeftButton);
         },
         2},
        {true, true, "right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }, 0},
        {true, true, "enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, 0},
        {true, true, "keypad enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter); }, 0},
        {true, true, "other key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, 0},
    };
    for (const Case& c : cases) {
        CSlideShowParams p = Params();
        p.useSpace = c.space;
        p.useLButton = c.click;
        // A new show for each case starts at index 0, and with five images two advances don't
        // wrap, so the index equals the number of advances.
        CSlideShowDlg show(list, p);
        show.resize(160, 120);
        show.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&show));
        c.act(&show);
        EXPECT_EQ(show.ShownIndex(), size_t(c.advances)) << c.what;
        EXPECT_TRUE(show.isVisible()) << c.what << " must not end the show";
    }
}

TEST_F(SlideShowTest, EscapeEndsTheModalRun)
{
    AddThreeFiles();
    QWidget frame;
    frame.show();
    CSlideShowDlg show(list, Params(), &frame);
    // Run() blocks in a modal loop, so the checks are queued beforehand and run inside it. The
    // Escape at their end is what lets Run() return.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &show);
        EXPECT_TRUE(show.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(show.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(show.geometry(), frame.screen()->geometry());
        // Return is a key that a QDialog may answer by pressing its default button; here it must
        // leave the show running.
        QTest::keyClick(&show, Qt::Key_Return);
        EXPECT_TRUE(show.isVisible());
        QTest::keyClick(&show, Qt::Key_Escape);
    });
    EXPECT_EQ(show.Run(), QDialog::Rejected);
    EXPECT_FALSE(show.isVisible());
    EXPECT_FALSE(show.ShownImage().m_pBitmap) << "the image is released when the show ends";
}

TEST_F(SlideShowTest, TimerIsPreciseAndRestartsAfterEveryAdvance)
{
    AddThreeFiles();
    CSlideShowParams p = Params();
    {
        // The block ends this show before the next one is built with other parameters.
        CSlideShowDlg show(list, p);
        EXPECT_FALSE(show.Timer().isActive()) << "no timer without timed advance";
    }
    p.useTime = true;
    p.intervalMs = 0;  // never a zero-interval timer, whatever comes in
    {
        CSlideShowDlg show(list, p);
        // An interval of 0 is replaced by 1000 ms.
        EXPECT_EQ(show.Timer().interval(), 1000);
    }
    p.intervalMs = 1000;
    CSlideShowDlg show(list, p);
    show.show();
    EXPECT_TRUE(show.Timer().isActive());
    // A single-shot timer fires once per start, so the show goes on by itself only if each advance
    // starts it again.
    EXPECT_TRUE(show.Timer().isSingleShot());
    EXPECT_EQ(show.Timer().timerType(), Qt::PreciseTimer);
    EXPECT_EQ(show.Timer().interval(), 1000);
    // Later counts are compared with this one, so the test does not depend on how many starts
    // opening the show took.
    const int starts = show.TimerStarts();
    QTest::keyClick(&show, Qt::Key_Space);
    EXPECT_EQ(show.ShownIndex(), 1u);
    EXPECT_EQ(show.TimerStarts(), starts + 1) << "a manual advance starts a full interval";
    EXPECT_TRUE(show.Timer().isActive());
    // The interval's end, without waiting for it.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&show.Timer()), "timeout", Qt::DirectConnection);
    // The direct connection runs the show's slot before invokeMethod returns, so the new index can
    // be read at once.
    EXPECT_EQ(show.ShownIndex(), 2u);
    EXPECT_EQ(show.TimerStarts(), starts + 2) << "and so does a timed one";
    EXPECT_TRUE(show.Timer().isActive());
    EXPECT_EQ(show.Timer().interval(), 1000);
}

TEST_F(SlideShowTest, AStepThatCannotBeReadShowsTheBackgroundAndTheShowGoesOn)
{
    const auto good = FourBitTim(8, 4, {kOpaqueRed}, 0);
    AddFile("first", {good});
    // The file is gone since the scan.
    const std::string gone = dir.Write("gone", good);
    // AddRecord reads the image from disk, so the file has to exist until its record is made; it
    // is removed after that.
    AddRecord(AddResult(gone), gone, 0, 1);
    std::filesystem::remove(gone);
    // A read error: this file cannot be read at offset 0.
    CReadResult* mem = AddResult("/proc/self/mem");
    {
        // The record is made from a readable file but filed under /proc/self/mem, so the show goes
        // to that path when it reaches the step and the read there fails.
        const std::string shape = dir.Write("shape", good);
        AddRecord(mem, shape, 0, 1);
    }
    // Rewritten since the scan: another image at the same place.
    const std::string changed = dir.Write("changed", good);
    AddRecord(AddResult(changed), changed, 0, 1);
    // The new image is 16 pixels wide where the record has 8. A file rewritten at the same size is
    // shown, as the one-image test above relies on.
    dir.Write("changed", FourBitTim(16, 4, {kOpaqueRed}, 0));
    AddFile("last", {good});

    CSlideShowDlg show(list, Params());
    show.resize(64, 32);
    show.show();
    const QColor blue(0, 0, 255);
    EXPECT_EQ(Shown(show), "first@0");
    // One key per failed step: such a step keeps its place in the order as a plain background and
    // is not skipped.
    for (const char* what : {"gone", "read error", "changed"}) {
        QTest::keyClick(&show, Qt::Key_Space);
        EXPECT_EQ(Shown(show), "") << what;
        EXPECT_TRUE(AllPixels(show.grab().toImage(), blue)) << what;
    }
    QTest::keyClick(&show, Qt::Key_Space);
    EXPECT_EQ(Shown(show), "last@0");
    // (32, 16) is the middle of the 64 × 32 window, so it lies inside the centred image.
    EXPECT_EQ(show.grab().toImage().pixelColor(32, 16), QColor(248, 0, 0));
}

TEST_F(SlideShowTest, EmptySequenceShowsTheBackground)
{
    AddResult(dir.File("nothing"));
    CSlideShowDlg show(list, Params());
    show.resize(20, 10);
    QTest::keyClick(&show, Qt::Key_Space);
    // SIZE_MAX stands for no image at all, and pressing space leaves it so.
    EXPECT_EQ(show.ShownIndex(), SIZE_MAX);
    EXPECT_TRUE(AllPixels(show.grab().toImage(), QColor(0, 0, 255)));
}

TEST_F(SlideShowTest, TransparencyShowsTheBackgroundExceptOnTrueColour)
{
    // Pixel 0 is CLUT entry 0 (0x0000, transparent), pixel 1 entry 1 (red).
    AddFile("four", {FourBitTim(8, 2, {0x0000, kOpaqueRed}, 0x10)});
    // True-colour black has the same zero channels as the transparent CLUT entry, so it would
    // vanish if the transparency rule reached 24-bit images.
    AddFile("true", {TrueColourTim(8, 2, 0, 0, 0)});
    const QColor blue(0, 0, 255), red(248, 0, 0), black(0, 0, 0);
    const struct {
        bool transparency;
        QColor four, trueColour;
    } cases[] = {{true, blue, black}, {false, black, black}};
    for (const auto& c : cases) {
        CSlideShowParams p = Params();
        p.transparency = c.transparency;
        CSlideShowDlg show(list, p);
        // The window has the size of the image, so there are no bands and a blue pixel can come
        // only from transparency.
        show.resize(8, 2);
        QImage img = show.grab().toImage();
        EXPECT_EQ(img.pixelColor(0, 0), c.four) << c.transparency;
        // Red is opaque and stays in both cases, which shows that transparency affects single
        // pixels and not the whole image.
        EXPECT_EQ(img.pixelColor(1, 0), red) << c.transparency;
        QTest::keyClick(&show, Qt::Key_Space);
        img = show.grab().toImage();
        EXPECT_EQ(img.pixelColor(0, 0), c.trueColour) << c.transparency;
    }
}

TEST_F(SlideShowTest, ZoomIsNearestNeighbourAndTheBandsAreBackground)
{
    AddFile("four", {FourBitTim(8, 2, {0x0000, kOpaqueRed}, 0x10)});
    for (bool transparency : {false, true}) {
        CSlideShowParams p = Params();
        p.zoom = 2.0;
        p.transparency = transparency;
        CSlideShowDlg show(list, p);
        show.resize(40, 20);
        const QImage img = show.grab().toImage();
        // 16 × 4 at (12, 8): each image pixel covers 2 × 2 device pixels, unblended.
        const QColor first = transparency ? QColor(0, 0, 255) : QColor(0, 0, 0);
        // (12, 8) and (13, 9) are opposite corners of the block for image pixel (0, 0). (14, 8)
        // starts the next block, and (15, 11) belongs to image pixel (1, 1). Smooth scaling would
        // mix the colours at these edges.
        EXPECT_EQ(img.pixelColor(12, 8), first);
        EXPECT_EQ(img.pixelColor(13, 9), first);
        EXPECT_EQ(img.pixelColor(14, 8), QColor(248, 0, 0));
        EXPECT_EQ(img.pixelColor(15, 11), QColor(248, 0, 0));
        // The first four points lie one pixel outside the image on each side: left of 12, at 12 +
        // 16 = 28, above 8, and at 8 + 4 = 12. The last two are window corners.
        for (QPoint band : {QPoint(11, 8), QPoint(28, 8), QPoint(12, 7), QPoint(12, 12), QPoint(0, 0), QPoint(39, 19)})
            EXPECT_EQ(img.pixelColor(band), QColor(0, 0, 255)) << band.x() << "," << band.y();
    }
}

TEST_F(SlideShowTest, SystemColourBackgroundFollowsThePaletteAtPaintTime)
{
    AddResult(dir.File("nothing"));
    CSlideShowParams p = Params();
    // This value selects the palette's Base colour instead of giving an RGB colour.
    p.backColor = 0x01000000;
    CSlideShowDlg show(list, p);
    show.resize(4, 4);
    // The palette changes after the show is built, so a colour looked up once in the constructor
    // would fail here.
    QPalette pal = show.palette();
    pal.setColor(QPalette::Base, QColor(1, 2, 3));
    show.setPalette(pal);
    EXPECT_EQ(show.grab().toImage().pixelColor(1, 1), QColor(1, 2, 3));
}

// The show comes up on the screen the main window is on. Run in a child with
// two offscreen screens, since the screens are fixed when the program starts.
TEST_F(SlideShowTest, CoversTheScreenOfTheMainWindow)
{
    // Set for the child process alone. The child runs this part and returns, so it never starts a
    // child of its own.
    if (qEnvironmentVariableIsSet("QUARN_TWO_SCREENS")) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2);
        AddThreeFiles();
        for (QScreen* screen : screens) {
            QWidget frame;
            frame.setScreen(screen);
            frame.setGeometry(QRect(screen->geometry().topLeft() + QPoint(50, 50), QSize(300, 200)));
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            // Confirms that the frame really is on the intended screen; otherwise the checks on
            // the show would prove nothing.
            ASSERT_EQ(frame.screen(), screen);
            CSlideShowDlg show(list, Params(), &frame);
            // Queued before Run() blocks; the reject() ends the loop so that the next screen gets
            // its turn.
            QTimer::singleShot(0, [&] {
                EXPECT_EQ(show.screen(), screen);
                EXPECT_EQ(show.geometry(), screen->geometry());
                EXPECT_TRUE(show.windowState() & Qt::WindowFullScreen);
                show.reject();
            });
            show.Run();
        }
        return;
    }
    // Has to outlive the child, which reads the screen layout from this directory as it starts.
    test::TempDir config;
    const std::string file = config.Write("screens.json", [] {
        const std::string text = R"({"screens": [
            {"name": "A", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
            {"name": "B", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "dpr": 1}]})";
        return std::vector<uint8_t>(text.begin(), text.end());
    }());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + QString::fromStdString(file));
    env.insert(QStringLiteral("QUARN_TWO_SCREENS"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Joins the child's error output to its normal output, so a failure message here carries all
    // of it.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SlideShowTest.CoversTheScreenOfTheMainWindow")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code alone is not enough: a Google Test program whose filter matches nothing also
    // returns 0, so the output must say that one test passed.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

}  // namespace
