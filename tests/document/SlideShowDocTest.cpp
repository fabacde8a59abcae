// The slide show's two commands at document level, and the values the show
// is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "document/QuarnDoc.h"
#include "document/SlideValues.h"
#include "tests/document/DocTestSupport.h"

namespace quarn {
namespace {

using test::FinishRead;
using test::HintLog;
using test::StoreTest;

// Stands in for the user interface: it records what the document hands over and answers the
// settings dialog from a value prepared by the test, so both commands run without a window.
class SlideUi : public test::FakeUi {
public:
    // The parameters are stored before the callback runs, so code called from it already finds
    // this show in the list. The guard is needed because calling an empty std::function throws.
    void RunSlideShow(const CSlideShowParams& params) override
    {
        shows.push_back(params);
        if (duringShow)
            duringShow();
    }
    // The incoming values are copied first, since an accepted edit overwrites them through the
    // same reference. A cancelled dialog returns false and leaves the reference untouched.
    bool EditSlideSettings(CSlideValues& values) override
    {
        given = values;
        if (!edited)
            return false;
        values = *edited;
        return true;
    }

    std::vector<CSlideShowParams> shows;
    std::function<void()> duringShow;
    // Optional, so a test can tell a dialog that was never opened from one opened with default
    // values.
    std::optional<CSlideValues> given;
    std::optional<CSlideValues> edited;  // empty: the dialog is cancelled
};

TEST(SlideShowParams, BackgroundTransparencyZoomAndInterval)
{
    CSettings s;
    s.infoBackColor = 0x00112233;
    s.color = 0x00445566;
    s.kindColor = 0;
    EXPECT_EQ(MakeSlideShowParams(s, 1.0).backColor, 0x00112233u);
    s.kindColor = 1;
    EXPECT_EQ(MakeSlideShowParams(s, 1.0).backColor, 0x00445566u);
    s.kindColor = 7;  // any value but 0 takes Color
    EXPECT_EQ(MakeSlideShowParams(s, 1.0).backColor, 0x00445566u);

    // kindMask 0 follows the document's own mask switch, 1 turns transparency on whatever the
    // switch says, and other values turn it off: {2, 1} is off although mask is 1.
    const struct {
        uint32_t kindMask, mask;
        bool on;
    } masks[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}, {2, 1, false}, {7, 1, false}};
    for (const auto& m : masks) {
        s.kindMask = m.kindMask;
        s.mask = m.mask;
        EXPECT_EQ(MakeSlideShowParams(s, 1.0).transparency, m.on) << m.kindMask << " " << m.mask;
    }

    // With kindRatio 0 the document's zoom passes through and ratio is ignored. With 1 the ratio
    // is an index: 0 gives 0.25, 6 gives 4.0, and an index out of range such as 99 falls back to
    // 1.0 rather than to the document's 2.0.
    const struct {
        uint32_t kindRatio, ratio;
        double docZoom, zoom;
    } zooms[] = {{0, 6, 0.5, 0.5}, {1, 6, 0.5, 4.0}, {1, 0, 2.0, 0.25}, {1, 99, 2.0, 1.0}};
    for (const auto& z : zooms) {
        s.kindRatio = z.kindRatio;
        s.ratio = z.ratio;
        EXPECT_EQ(MakeSlideShowParams(s, z.docZoom).zoom, z.zoom) << z.kindRatio << " " << z.ratio;
    }

    // The store keeps Time as it was written; the show never runs a zero or overflowing timer.
    const struct {
        // Seconds are held to 1 through 60 before they become milliseconds. Multiplying first
        // would go wrong: 4000000 * 1000 is 4000000000, more than a 32-bit int can hold.
        uint32_t time;
        int ms;
    } times[] = {{0, 1000}, {1, 1000}, {3, 3000}, {60, 60000}, {61, 60000}, {4000000, 60000}, {0xFFFFFFFF, 60000}};
    for (const auto& t : times) {
        s.time = t.time;
        EXPECT_EQ(MakeSlideShowParams(s, 1.0).intervalMs, t.ms) << t.time;
    }

    // The switches are stored as numbers and any nonzero value counts as on, which is why 2 is
    // used here.
    s.useSpace = 0;
    s.useLButton = 2;
    s.useTime = 1;
    const CSlideShowParams p = MakeSlideShowParams(s, 1.0);
    EXPECT_FALSE(p.useSpace);
    EXPECT_TRUE(p.useLButton);
    EXPECT_TRUE(p.useTime);
}

// Gives each test a document wired to the fake interface and a log of the hints it sends. The log
// refers to the document and the document to the interface, so they are torn down in that order.
class SlideDocTest : public StoreTest {
protected:
    SlideDocTest()
    {
        doc = std::make_unique<CQuarnDoc>();
        doc->SetUi(&ui);
        log = std::make_unique<HintLog>(*doc);
    }
    ~SlideDocTest() override
    {
        log.reset();
        doc.reset();
    }
    SlideUi ui;
    std::unique_ptr<CQuarnDoc> doc;
    std::unique_ptr<HintLog> log;
};

TEST_F(SlideDocTest, ShowRunsOnlyWhileIdleWithImagesAndChangesNothing)
{
    // The command reports itself handled even when no show starts, so only the recorded shows tell
    // whether one ran.
    EXPECT_TRUE(doc->OnCommand(cmd::SlideShow));
    EXPECT_TRUE(ui.shows.empty()) << "no images";

    doc->OpenArguments({"a", "b"});
    EXPECT_TRUE(doc->OnCommand(cmd::SlideShow));
    EXPECT_TRUE(ui.shows.empty()) << "reading";
    FinishRead(*doc, 2);

    // Every value differs from what the show should get or change: ratio 5 means 2.0 while the
    // document zoom is 0.5, and time 0 must come out as 1000 ms.
    doc->m_set.kindRatio = 1;
    doc->m_set.ratio = 5;
    doc->m_set.time = 0;
    doc->m_nSelection = 3;
    doc->m_nPalette = 1;
    doc->m_dZoom = 0.5;
    doc->m_set.mask = 1;
    // Opening the files has already sent hints; they are dropped so that the empty log below
    // speaks for the show alone.
    log->hints.clear();
    EXPECT_TRUE(doc->OnCommand(cmd::SlideShow));
    ASSERT_EQ(ui.shows.size(), 1u);
    EXPECT_EQ(ui.shows[0].zoom, 2.0);
    EXPECT_EQ(ui.shows[0].intervalMs, 1000);
    EXPECT_TRUE(ui.shows[0].transparency);
    EXPECT_EQ(doc->m_nSelection, 3);
    EXPECT_EQ(doc->m_nPalette, 1);
    EXPECT_EQ(doc->m_dZoom, 0.5);
    EXPECT_EQ(doc->m_set.mask, 1u);
    EXPECT_EQ(doc->m_set.time, 0u) << "the stored value is the user's; only the show clamps it";
    EXPECT_TRUE(log->hints.empty());

    // A read that began while a modal dialog was up keeps the show from starting.
    doc->Reader().IdleEvent().Reset();
    // The handler is called directly with the idle event reset, which looks like a running read.
    // The count staying at 1 proves that the handler checks for itself.
    doc->OnSlideShow();
    EXPECT_EQ(ui.shows.size(), 1u);
    doc->Reader().IdleEvent().Set();
}

TEST_F(SlideDocTest, SettingsReachTheDocumentOnlyOnOkAndTheStoreOnlyAtTheEnd)
{
    doc->m_set.customColors[4] = 0x00010203;
    doc->m_set.time = 99;
    EXPECT_TRUE(doc->OnCommand(cmd::SlideSettings));
    ASSERT_TRUE(ui.given);
    EXPECT_EQ(ui.given->time, 99u);
    EXPECT_EQ(ui.given->customColors[4], 0x00010203u);
    EXPECT_EQ(ui.given->color, kSystemWindowColour);

    // Cancelled: nothing changes.
    const CSettings before = doc->m_set;
    // ui.edited is still empty here, so the fake cancels.
    EXPECT_TRUE(doc->OnCommand(cmd::SlideSettings));
    EXPECT_EQ(doc->m_set.time, before.time);

    CSlideValues v;
    v.useSpace = 0;
    v.useLButton = 0;
    v.useTime = 1;
    v.time = 60;
    v.kindColor = 1;
    v.color = 0x000080FF;
    v.kindMask = 2;
    v.kindRatio = 1;
    v.ratio = 6;
    v.customColors.fill(0x00AABBCC);
    ui.edited = v;
    // Available while a read runs too.
    doc->OpenArguments({"a"});
    // The read has been started but not finished at this point, so the edit must be accepted
    // without waiting for idle.
    EXPECT_TRUE(doc->OnCommand(cmd::SlideSettings));
    FinishRead(*doc);
    const CSettings& s = doc->m_set;
    EXPECT_EQ(s.useSpace, 0u);
    EXPECT_EQ(s.useLButton, 0u);
    EXPECT_EQ(s.useTime, 1u);
    EXPECT_EQ(s.time, 60u);
    EXPECT_EQ(s.kindColor, 1u);
    EXPECT_EQ(s.color, 0x000080FFu);
    EXPECT_EQ(s.kindMask, 2u);
    EXPECT_EQ(s.kindRatio, 1u);
    EXPECT_EQ(s.ratio, 6u);
    for (uint32_t c : s.customColors)
        EXPECT_EQ(c, 0x00AABBCCu);
    EXPECT_FALSE(std::filesystem::exists(StoreFile())) << "written only when the document goes";
    // The log is not cleared in this test, so the list covers all three settings commands as well
    // as the opening of the file.
    EXPECT_EQ(log->hints, std::vector<int>({HINT_LAYOUT, HINT_START_READING})) << "no view redrawn for the settings";

    log.reset();  // the view goes before its document
    doc.reset();
    // Destroying the first document wrote the store, and a new one loads it on construction. Built
    // any earlier, it would miss the edited values.
    CQuarnDoc reloaded;
    EXPECT_EQ(reloaded.m_set.color, 0x000080FFu);
    EXPECT_EQ(reloaded.m_set.ratio, 6u);
    EXPECT_EQ(reloaded.m_set.customColors[15], 0x00AABBCCu);
}

}  // namespace
}  // namespace quarn
