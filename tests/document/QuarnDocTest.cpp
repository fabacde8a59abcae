/*
 * Drives a document through its commands and open calls, then checks the state left in it, the
 * hints its views receive and what it asks of the window side. Each test builds a document on an
 * empty settings store, with FakeUi answering the choosers and HintLog keeping the hints in order.
 * The tests play the reader's part themselves: an open call leaves the document busy until
 * FinishRead, or setting the idle event by hand, ends the read. Open calls made before that are
 * ignored, so a test must end one read before it begins the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "document/QuarnDoc.h"
#include "res/Strings.h"
#include "tests/document/DocTestSupport.h"

namespace quarn {
namespace {

using test::FakeUi;
using test::FinishRead;
using test::HintLog;
using test::ResultPaths;
using test::StoreTest;
using Hints = std::vector<int>;
using Paths = std::vector<std::string>;

// One document with a fake window side and one recording view. The StoreTest base is constructed
// first, so the private store is already in place when the document is built.
class DocTest : public StoreTest {
protected:
    DocTest()
    {
        doc = std::make_unique<CQuarnDoc>();
        doc->SetUi(&ui);
        log = std::make_unique<HintLog>(*doc);
    }
    ~DocTest() override
    {
        // The log takes itself off the document's view list in its destructor, so it has to go
        // while the document still exists. The document in turn goes before ui, to which it was
        // given a plain pointer.
        log.reset();
        doc.reset();
    }
    // A current image with a display bitmap and the given CLUT rows.
    void ShowImage(int rows, int palette)
    {
        // Four bytes are enough, since the tests using this depend on a bitmap being there and not
        // on its pixels.
        doc->m_currentImage.m_pBitmap = std::make_unique<uint8_t[]>(4);
        doc->m_currentImage.m_nBitmapSize = 4;
        doc->m_currentImage.m_layout.clutRows = static_cast<uint16_t>(rows);
        doc->m_nPalette = palette;
    }
    bool Enabled(unsigned id)
    {
        // A new state object for each query, so an earlier answer cannot leak in. The return value
        // tells whether the document handles the command at all, which is separate from its being
        // enabled.
        CCmdUI state(id);
        EXPECT_TRUE(doc->OnUpdateCommand(state)) << id;
        return state.IsEnabled();
    }
    bool Checked(unsigned id)
    {
        CCmdUI state(id);
        doc->OnUpdateCommand(state);
        return state.IsChecked();
    }

    // Declared before the document so that it is destroyed after it.
    FakeUi ui;
    std::unique_ptr<CQuarnDoc> doc;
    std::unique_ptr<HintLog> log;
};

// Every command of the document with an enable rule, against the states that
// decide them. Commands without a rule must stay enabled in every state.
TEST_F(DocTest, EnableRulesFollowTheDocumentState)
{
    using namespace cmd;
    // Each of these is compared in both directions: a command missing from a row's enabled set
    // must be disabled in that row.
    const std::vector<unsigned> ruled = {FileOpen, OpenFolder, OpenCollection, SaveCollection, AbortReading,
                                         ClearImages, SlideShow, PrevPalette, NextPalette, ZoomIn, ZoomOut};
    const std::vector<unsigned> always = {Mask, Zoom25, Zoom100, Zoom400, ScrollDraw, SlideSettings, HelpTopics};
    const std::set<unsigned> idleOnly = {FileOpen, OpenFolder, OpenCollection};
    const std::set<unsigned> zoom = {ZoomIn, ZoomOut};
    // The first set is taken by value, so the insertion changes a copy and the shared base sets
    // stay as they are.
    auto with = [](std::set<unsigned> a, std::initializer_list<unsigned> more) {
        a.insert(more);
        return a;
    };
    // What an idle, empty document offers at zoom 1.0, where there is a step left in both
    // directions.
    const std::set<unsigned> idle = with(idleOnly, {ZoomIn, ZoomOut});

    // The palette rows show the bounds: with 4 rows, index 0 allows only the next one, 1 and 2
    // allow both and 3 only the previous one. Index 7 lies past the end and still allows stepping
    // back. Without a bitmap neither is enabled, even with 4 rows noted in the layout. Reading
    // turns off opening, saving, clearing and the slide show, but leaves zoom and palette usable.
    struct Case {
        const char* name;
        bool reading;
        int results;  // read results, each with `images` images
        int images;
        bool bitmap;
        int rows;
        int palette;
        double zoom;
        std::set<unsigned> enabled;
    } cases[] = {
        {"idle, empty", false, 0, 0, false, 0, 0, 1.0, idle},
        {"reading, empty", true, 0, 0, false, 0, 0, 1.0, with(zoom, {AbortReading})},
        {"idle, a result without images", false, 1, 0, false, 0, 0, 1.0, with(idle, {SaveCollection})},
        {"idle, images", false, 2, 3, false, 0, 0, 1.0, with(idle, {SaveCollection, ClearImages, SlideShow})},
        {"reading, images", true, 2, 3, false, 0, 0, 1.0, with(zoom, {AbortReading})},
        {"reading, image shown", true, 1, 1, true, 4, 1, 1.0, with(zoom, {AbortReading, PrevPalette, NextPalette})},
        {"16/24-bit shown", false, 1, 1, true, 0, 0, 1.0, with(idle, {SaveCollection, ClearImages, SlideShow})},
        {"1 palette", false, 0, 0, true, 1, 0, 1.0, idle},
        {"4 palettes at 0", false, 0, 0, true, 4, 0, 1.0, with(idle, {NextPalette})},
        {"4 palettes at 1", false, 0, 0, true, 4, 1, 1.0, with(idle, {NextPalette, PrevPalette})},
        {"4 palettes at 2", false, 0, 0, true, 4, 2, 1.0, with(idle, {NextPalette, PrevPalette})},
        {"4 palettes at 3", false, 0, 0, true, 4, 3, 1.0, with(idle, {PrevPalette})},
        {"4 palettes, index past the end", false, 0, 0, true, 4, 7, 1.0, with(idle, {PrevPalette})},
        {"4 palettes, re-read failed", false, 0, 0, false, 4, 1, 1.0, idle},
        {"zoom 4.0", false, 0, 0, false, 0, 0, 4.0, with(idleOnly, {ZoomOut})},
        {"zoom 0.25", false, 0, 0, false, 0, 0, 0.25, with(idleOnly, {ZoomIn})},
    };
    for (const Case& c : cases) {
        doc->ClearContents();
        // The row before may have left the document reading.
        doc->Reader().IdleEvent().Set();
        for (int r = 0; r < c.results; ++r) {
            auto result = std::make_unique<CReadResult>();
            // The plain pointer is taken before the move empties the unique_ptr; AddImage needs it
            // to tell which result the image belongs to.
            CReadResult* p = result.get();
            doc->m_results.AddResult(std::move(result));
            for (int i = 0; i < c.images; ++i)
                doc->m_results.AddImage(p, std::make_unique<CTimImage>());
        }
        if (c.bitmap)
            ShowImage(c.rows, c.palette);
        else
            doc->m_currentImage.m_layout.clutRows = static_cast<uint16_t>(c.rows);
        // Set for every row, with or without a bitmap, because clearing keeps the palette index
        // and the zoom of the row before.
        doc->m_nPalette = c.palette;
        doc->m_dZoom = c.zoom;
        // Resetting the idle event is all that makes the document count as reading. It comes last,
        // when the lists are already filled.
        if (c.reading)
            doc->Reader().IdleEvent().Reset();
        for (unsigned id : ruled)
            EXPECT_EQ(Enabled(id), c.enabled.count(id) == 1) << c.name << ": command " << id;
        for (unsigned id : always)
            EXPECT_TRUE(Enabled(id)) << c.name << ": command " << id;
    }
    doc->Reader().IdleEvent().Set();
    // For a command that belongs elsewhere the document returns false, so the caller can tell that
    // it was not handled.
    CCmdUI other(cmd::AppAbout);
    EXPECT_FALSE(doc->OnUpdateCommand(other)) << "not the document's";
}

TEST_F(DocTest, ChecksFollowMaskScrollDrawAndZoom)
{
    // Any value other than 0 counts as on, and a toggle writes plain 0 or 1: the mask goes 7, 0, 1
    // and scroll-draw goes 0, 1, then from 5 back to 0.
    doc->m_set.mask = 7;
    doc->m_set.scrollDraw = 0;
    EXPECT_TRUE(Checked(cmd::Mask));
    EXPECT_FALSE(Checked(cmd::ScrollDraw));

    doc->OnCommand(cmd::Mask);
    doc->OnCommand(cmd::ScrollDraw);
    EXPECT_EQ(doc->m_set.mask, 0u);
    EXPECT_EQ(doc->m_set.scrollDraw, 1u);
    doc->OnCommand(cmd::Mask);
    doc->m_set.scrollDraw = 5;
    doc->OnCommand(cmd::ScrollDraw);
    EXPECT_EQ(doc->m_set.mask, 1u);
    EXPECT_EQ(doc->m_set.scrollDraw, 0u);
    EXPECT_EQ(log->hints, (Hints{HINT_MASK, HINT_MASK})) << "scroll-draw sends no hint";
    EXPECT_EQ(ui.waitDepth, 0);
    // Only the two mask commands show the wait cursor. The depth of 0 above proves that each begin
    // was matched by an end.
    EXPECT_EQ(ui.waitCount, 2);

    // The checks need the zoom to equal a step. The loop relies on the ids from Zoom25 to Zoom400
    // being consecutive and in the order of the steps.
    doc->m_dZoom = 0.3;  // no step: nothing checked
    for (unsigned id = cmd::Zoom25; id <= cmd::Zoom400; ++id)
        EXPECT_FALSE(Checked(id));
}

TEST_F(DocTest, ZoomWalksAllSevenSteps)
{
    const auto& steps = CQuarnDoc::kZoomSteps;
    // Starts from the lowest step, so that the loop below passes every other one on its way up.
    doc->OnCommand(cmd::Zoom25);
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_TRUE(Enabled(cmd::ZoomIn));
        doc->OnCommand(cmd::ZoomIn);
        EXPECT_EQ(doc->m_dZoom, steps[i]);
        // True for one id only, so this also proves that the check mark has left the previous
        // step.
        for (unsigned id = cmd::Zoom25; id <= cmd::Zoom400; ++id)
            EXPECT_EQ(Checked(id), id - cmd::Zoom25 == i) << id;
    }
    EXPECT_FALSE(Enabled(cmd::ZoomIn));
    doc->OnCommand(cmd::ZoomIn);  // at 4.0: nothing
    EXPECT_EQ(doc->m_dZoom, 4.0);
    // The index is unsigned, so it is tested before it is decremented: with seven steps the body
    // sees 5 down to 0 and stops there.
    for (size_t i = steps.size() - 1; i-- > 0;) {
        doc->OnCommand(cmd::ZoomOut);
        EXPECT_EQ(doc->m_dZoom, steps[i]);
    }
    EXPECT_FALSE(Enabled(cmd::ZoomOut));
    doc->OnCommand(cmd::ZoomOut);
    EXPECT_EQ(doc->m_dZoom, 0.25);
    // One hint for Zoom25 and one for each real step up and down, 1 + 2 * 6 = 13 with seven steps.
    // The two commands given at the ends of the range add none.
    EXPECT_EQ(log->hints, Hints(1 + 2 * (steps.size() - 1), HINT_ZOOM));

    for (unsigned id = cmd::Zoom25; id <= cmd::Zoom400; ++id) {
        doc->OnCommand(id);
        EXPECT_EQ(doc->m_dZoom, steps[id - cmd::Zoom25]);
    }
    log->hints.clear();
    doc->m_dZoom = 1.0;
    // Choosing a zoom directly sends its hint even when nothing changes, unlike ZoomIn and ZoomOut
    // at their limits.
    doc->OnCommand(cmd::Zoom100);  // at 1.0 already
    EXPECT_EQ(log->hints, Hints{HINT_ZOOM});
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(DocTest, PaletteCommandsStepWithinTheRows)
{
    // Index 3 is the last of 4 rows, so the first NextPalette must change nothing and send no
    // hint.
    ShowImage(4, 3);
    doc->OnCommand(cmd::NextPalette);
    EXPECT_EQ(doc->m_nPalette, 3);
    EXPECT_TRUE(log->hints.empty());
    doc->OnCommand(cmd::PrevPalette);
    EXPECT_EQ(doc->m_nPalette, 2);
    doc->OnCommand(cmd::NextPalette);
    EXPECT_EQ(doc->m_nPalette, 3);
    EXPECT_EQ(log->hints, (Hints{HINT_PALETTE, HINT_PALETTE}));
    // A refused step does not touch the wait cursor either: three commands were given, two took
    // effect.
    EXPECT_EQ(ui.waitCount, 2);
    EXPECT_EQ(ui.waitDepth, 0);

    // The other two limits: no step back from 0, and no step forward when there is a single row.
    // The hint count stays at the 2 from above.
    doc->m_nPalette = 0;
    doc->OnCommand(cmd::PrevPalette);
    ShowImage(1, 0);
    doc->OnCommand(cmd::NextPalette);
    EXPECT_EQ(doc->m_nPalette, 0);
    EXPECT_EQ(log->hints.size(), 2u);
}

TEST_F(DocTest, BeginReadingLaysOutThenClearsIdleThenStarts)
{
    doc->BeginReading();
    EXPECT_EQ(log->hints, (Hints{HINT_LAYOUT, HINT_START_READING}));
    // The log notes the idle state at each hint. The layout hint still arrives while idle, and the
    // event is cleared before the start hint, so a view that answers the start already finds the
    // document reading.
    EXPECT_EQ(log->idleAt, (std::vector<bool>{true, false}));
    EXPECT_FALSE(doc->IsIdle());
}

// A view that goes away while another answers a hint is not called any more.
TEST_F(DocTest, HintsSkipAViewRemovedMeanwhile)
{
    // Removes another view from inside its own OnUpdate, which changes the document's list while
    // UpdateAllViews is walking it.
    struct Remover : IView {
        CQuarnDoc* doc;
        IView* victim;
        void OnUpdate(int) override { doc->RemoveView(victim); }
    };
    auto second = std::make_unique<HintLog>(*doc);
    Remover remover;
    remover.doc = doc.get();
    remover.victim = second.get();
    // Taking both logs off and adding them again puts the views in the order remover, second, log.
    // The victim then goes before its turn comes, and log shows that the walk neither stops nor
    // skips one too many.
    doc->RemoveView(log.get());
    doc->RemoveView(second.get());
    doc->AddView(&remover);
    doc->AddView(second.get());
    doc->AddView(log.get());
    doc->UpdateAllViews(HINT_SELECTION);
    EXPECT_TRUE(second->hints.empty());
    EXPECT_EQ(log->hints, Hints{HINT_SELECTION}) << "the views after it still hear";
    // The document outlives this local view, so it must not keep a pointer to it. The second log
    // needs no such line: its destructor removes it once more, which has to be harmless for a view
    // already gone.
    doc->RemoveView(&remover);
}

TEST_F(DocTest, ClearEmptiesTheListsAndKeepsZoomMaskAndPalette)
{
    doc->OpenArguments({"a", "b"});
    FinishRead(*doc, 2);
    // Added after the read has ended, to show that clearing drops waiting names as well as
    // results.
    doc->m_fileList.push_back("waiting");
    ShowImage(4, 2);
    doc->m_nSelection = 3;
    doc->m_dZoom = 2.0;
    doc->m_set.mask = 0;
    log->hints.clear();

    doc->OnCommand(cmd::ClearImages);
    EXPECT_EQ(log->hints, Hints{HINT_CLEAR});
    EXPECT_EQ(doc->m_results.GetResultCount(), 0u);
    EXPECT_TRUE(doc->m_fileList.empty());
    EXPECT_FALSE(doc->HasCurrentBitmap());
    EXPECT_EQ(doc->m_currentImage.m_layout.clutRows, 0);
    EXPECT_EQ(doc->m_nSelection, -1);
    // The palette index stays at 2 although no rows are left, so code that uses it has to check it
    // against the rows of the next image.
    EXPECT_EQ(doc->m_nPalette, 2);
    EXPECT_EQ(doc->m_dZoom, 2.0);
    EXPECT_EQ(doc->m_set.mask, 0u);
}

TEST_F(DocTest, PicAddDecidesWhetherASecondReadReplacesTheFirst)
{
    for (uint32_t picAdd : {0u, 1u}) {
        // The results of the first round must not be counted in the second.
        doc->ClearContents();
        doc->m_set.picAdd = picAdd;
        doc->OpenDroppedFiles({"one", "two"});
        FinishRead(*doc);
        log->hints.clear();

        doc->OpenDroppedFiles({"three"});
        // Checked before FinishRead, which empties the list. Even when results are added up, the
        // waiting list holds only the new name, so earlier files are not read again.
        EXPECT_EQ(doc->m_fileList, Paths{"three"});
        FinishRead(*doc);
        // With 0 the clear hint precedes the new layout and only the third file remains; with 1 no
        // clear is sent and the results keep their order of arrival.
        if (picAdd == 0) {
            EXPECT_EQ(log->hints, (Hints{HINT_CLEAR, HINT_LAYOUT, HINT_START_READING}));
            EXPECT_EQ(ResultPaths(*doc), Paths{"three"});
        } else {
            EXPECT_EQ(log->hints, (Hints{HINT_LAYOUT, HINT_START_READING}));
            EXPECT_EQ(ResultPaths(*doc), (Paths{"one", "two", "three"}));
        }
    }
}

// Relative pieces are taken from the current folder.
std::string Full(const std::string& path)
{
    // The path must not be empty, because front() needs a character. Absolute paths come back
    // unchanged and the join does not tidy anything, so "/x//y" keeps its double slash as the
    // document is expected to do.
    return path.front() == '/' ? path : (std::filesystem::current_path() / path).string();
}

TEST_F(DocTest, CommandLineSplitsAtSingleBlanksWithoutQuoting)
{
    // The blank is the only separator: a tab stays inside the name, and quotes are ordinary
    // characters, so "my file.tim" in quotes becomes two names. Two blanks in a row, or one at
    // either end, do not produce an empty name.
    struct Case {
        std::string text;
        Paths files;
    } cases[] = {
        {"a.tim b.tim", {"a.tim", "b.tim"}},
        {"a.tim  b.tim", {"a.tim", "b.tim"}},
        {"a.tim ", {"a.tim"}},
        {"  a.tim", {"a.tim"}},
        {"\"my file.tim\"", {"\"my", "file.tim\""}},
        {"a\tb.tim", {"a\tb.tim"}},
        {"/データ/画像.tim /x//y", {"/データ/画像.tim", "/x//y"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        doc->ClearContents();
        // A row that found files left the document reading, and the next command line would be
        // ignored.
        doc->Reader().IdleEvent().Set();
        log->hints.clear();
        doc->OpenCommandLine(c.text);
        Paths full;
        for (const std::string& f : c.files)
            full.push_back(Full(f));
        EXPECT_EQ(doc->m_fileList, full) << '"' << c.text << '"';
        // Text without any name starts no read at all.
        EXPECT_EQ(log->hints, c.files.empty() ? Hints{} : (Hints{HINT_LAYOUT, HINT_START_READING})) << c.text;
    }
}

TEST_F(DocTest, ArgumentsAreOnePathEachAndNeverClear)
{
    doc->OpenArguments({"first"});
    FinishRead(*doc);
    log->hints.clear();
    // The blank stays in the name since nothing is split here, the empty argument is dropped, and
    // only the relative path is completed from the current folder.
    doc->OpenArguments({"my file.tim", "", "/data/b"});
    EXPECT_EQ(doc->m_fileList, (Paths{Full("my file.tim"), "/data/b"}));
    EXPECT_EQ(log->hints, (Hints{HINT_LAYOUT, HINT_START_READING}));
    // The earlier result is still there, although a drop with the same default settings would have
    // cleared it.
    EXPECT_EQ(doc->m_results.GetResultCount(), 1u);
}

TEST_F(DocTest, FilesArriveOnlyWhileIdle)
{
    doc->OpenDroppedFiles({});
    doc->OpenDroppedFiles({""});
    EXPECT_TRUE(log->hints.empty()) << "an empty drop clears nothing";

    // Names keep the order they were dropped in, unsorted. Nothing ends this read, so the document
    // stays busy for the calls that follow.
    doc->OpenDroppedFiles({"c", "a", "b"});
    EXPECT_EQ(doc->m_fileList, (Paths{"c", "a", "b"}));
    log->hints.clear();
    // Reading: the list belongs to the reader.
    doc->OpenDroppedFiles({"late"});
    doc->OpenCommandLine("late");
    doc->OpenArguments({"late"});
    doc->OnCommand(cmd::FileOpen);
    doc->OnCommand(cmd::OpenFolder);
    doc->OnCommand(cmd::ClearImages);
    EXPECT_EQ(doc->m_fileList, (Paths{"c", "a", "b"}));
    EXPECT_TRUE(log->hints.empty());
    // The refusal comes before any chooser is shown, so the user is not asked for a choice that
    // would then be thrown away.
    EXPECT_EQ(ui.openCalls + ui.folderCalls, 0);

    doc->OnCommand(cmd::AbortReading);
    EXPECT_EQ(log->hints, Hints{HINT_STOP_READING});
}

TEST_F(DocTest, OpenFileClearsOnlyWhenAFileIsChosen)
{
    doc->OpenArguments({"old"});
    FinishRead(*doc);
    log->hints.clear();

    // Both results of the fake are empty, so it falls back to the single-file chooser, which
    // reports a cancel.
    doc->OnCommand(cmd::FileOpen);  // cancelled
    EXPECT_EQ(ui.openCalls, 1);
    EXPECT_TRUE(log->hints.empty());
    EXPECT_EQ(doc->m_results.GetResultCount(), 1u);

    ui.openResult = "/some/new.tim";
    doc->OnCommand(cmd::FileOpen);
    // Clearing waits until the choice is known; a cancel above left the old result in place.
    EXPECT_EQ(log->hints, (Hints{HINT_CLEAR, HINT_LAYOUT, HINT_START_READING}));
    EXPECT_EQ(doc->m_fileList, Paths{"/some/new.tim"});

    // Several files chosen at once are read in the order given.
    FinishRead(*doc);
    ui.openResults = {"/x/b.tim", "/x/a.tim", "/x/c.bin"};
    doc->OnCommand(cmd::FileOpen);
    EXPECT_EQ(doc->m_fileList, (Paths{"/x/b.tim", "/x/a.tim", "/x/c.bin"}));
}

// Adds a small folder tree whose names differ in what the browse options look at. The files hold
// one byte each, as only their names matter.
class FolderDocTest : public DocTest {
protected:
    FolderDocTest()
    {
        d = dir.File("D");
        std::filesystem::create_directories(d + "/sub");
        for (const char* name : {"b.tim", "movie.str", "clip.MOV", "sub/f"})
            dir.Write(std::string("D/") + name, {1});
    }
    test::TempDir dir;
    std::string d;
};

TEST_F(FolderDocTest, AddFolderUsesTheFourPanelSettings)
{
    // The ext setting switches the exclusion on, while mov and str name what it leaves out. In the
    // third row ext and str drop movie.str; in the last both are set but ext is 0, so nothing is
    // dropped. The extension test ignores case, as clip.MOV shows in the fourth row.
    struct Case {
        uint32_t subFolder, ext, mov, str;
        std::vector<std::string> names;
    } cases[] = {
        {0, 0, 0, 0, {"b.tim", "clip.MOV", "movie.str"}},
        {1, 0, 0, 0, {"b.tim", "clip.MOV", "movie.str", "sub/f"}},
        {0, 1, 0, 1, {"b.tim", "clip.MOV"}},
        {0, 1, 1, 0, {"b.tim", "movie.str"}},
        {0, 0, 1, 1, {"b.tim", "clip.MOV", "movie.str"}},  // exclusion off
    };
    for (const Case& c : cases) {
        doc->m_set.subFolder = c.subFolder;
        doc->m_set.ext = c.ext;
        doc->m_set.mov = c.mov;
        doc->m_set.str = c.str;
        // Both lists start over, so a folder from the row before cannot show up again. The name
        // already waiting proves that AddFolder appends and does not replace.
        doc->m_fileList = {"kept"};
        doc->m_folderList.clear();
        doc->AddFolder(d);
        Paths expected{"kept"};
        for (const std::string& n : c.names)
            expected.push_back(d + "/" + n);
        EXPECT_EQ(doc->WaitingFiles(), expected) << c.subFolder << c.ext << c.mov << c.str;
    }
}

// A dropped folder is read as one named on the command line: its files with
// the stored browse options, beside the files dropped with it.
TEST_F(FolderDocTest, DroppedFolderIsReadWithTheStoredBrowseOptions)
{
    doc->m_set.subFolder = 1;
    doc->m_set.ext = 1;
    doc->m_set.mov = 1;
    const std::string loose = dir.Write("loose.bin", {1});
    // The trailing slash must not end up doubled in the paths of the files found.
    doc->OpenDroppedFiles({loose, d + "/"});
    // Subfolders are on and mov is excluded, so sub/f is listed and clip.MOV is not. The loose
    // file stays ahead of the folder's files, as dropped.
    EXPECT_EQ(doc->WaitingFiles(), (Paths{loose, d + "/b.tim", d + "/movie.str", d + "/sub/f"}));
    EXPECT_EQ(log->hints, (Hints{HINT_CLEAR, HINT_LAYOUT, HINT_START_READING}));
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_EQ(doc->m_set.subFolder, 1u) << "the options stay as stored";
}

TEST_F(FolderDocTest, OpenFolderStoresTheChoiceAndCancelChangesNothing)
{
    // Just two of the options are set, so a panel value filled from the wrong setting would show.
    doc->m_set.subFolder = 1;
    doc->m_set.str = 1;
    doc->OnCommand(cmd::OpenFolder);  // cancelled
    EXPECT_EQ(ui.folderGiven, "") << "no folder chosen before";
    EXPECT_TRUE(ui.valuesGiven.subFolder);
    EXPECT_TRUE(ui.valuesGiven.str);
    EXPECT_FALSE(ui.valuesGiven.ext);
    EXPECT_TRUE(doc->m_set.folder.empty());
    EXPECT_EQ(doc->m_set.subFolder, 1u);
    EXPECT_TRUE(log->hints.empty());

    ui.folderAccept = true;
    ui.folderResult = d + "/";
    // The opposite of what was stored for three of the four options, so each of those must really
    // be written back.
    ui.valuesResult = {.subFolder = false, .ext = true, .mov = true, .str = false};
    doc->OnCommand(cmd::OpenFolder);
    EXPECT_EQ(doc->m_set.subFolder, 0u);
    EXPECT_EQ(doc->m_set.ext, 1u);
    EXPECT_EQ(doc->m_set.mov, 1u);
    EXPECT_EQ(doc->m_set.str, 0u);
    // Stored without the trailing slash the chooser returned.
    EXPECT_EQ(doc->FolderPath(), d);
    EXPECT_EQ(doc->WaitingFiles(), (Paths{d + "/b.tim", d + "/movie.str"}));
    EXPECT_EQ(log->hints, (Hints{HINT_CLEAR, HINT_LAYOUT, HINT_START_READING}));
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_GE(ui.waitCount, 1);

    // The accepted choice began a read; unless it ends, the next OpenFolder would not reach the
    // chooser.
    FinishRead(*doc);
    ui.folderAccept = false;
    doc->OnCommand(cmd::OpenFolder);
    EXPECT_EQ(ui.folderGiven, d) << "the chooser starts at the last folder";
    EXPECT_TRUE(ui.valuesGiven.mov);

    // A folder that cannot be listed still starts (and so ends) a read.
    ui.folderAccept = true;
    ui.folderResult = d + "/missing";
    log->hints.clear();
    doc->OnCommand(cmd::OpenFolder);
    EXPECT_TRUE(doc->WaitingFiles().empty());
    EXPECT_EQ(log->hints, (Hints{HINT_CLEAR, HINT_LAYOUT, HINT_START_READING}));

    // The root keeps its one separator: its files are "/name".
    FinishRead(*doc, 0);
    ui.folderResult = "/";
    ui.valuesResult = {};
    doc->OnCommand(cmd::OpenFolder);
    EXPECT_EQ(doc->FolderPath(), "/");
    Paths rootFiles;
    for (const auto& entry : std::filesystem::directory_iterator("/")) {
        std::error_code ec;
        // With an error code an entry that cannot be examined does not throw and counts as no
        // folder. Links are followed, so one that leads to a folder is left out.
        if (!std::filesystem::is_directory(entry.path(), ec))
            rootFiles.push_back(entry.path().string());
    }
    // A directory iterator promises no order, while the document lists the names sorted.
    std::sort(rootFiles.begin(), rootFiles.end());
    EXPECT_EQ(doc->WaitingFiles(), rootFiles);
}

TEST_F(DocTest, HelpWithoutItsFileShowsTheMissingPath)
{
    const std::string path = CQuarnDoc::HelpFilePath();
    // On Linux this link leads to the running executable, which gives the expected folder without
    // asking the document for it.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(path, FormatText(LoadStringText(str::HelpPath), exe.parent_path().string()));
    EXPECT_EQ(std::filesystem::path(path).parent_path(), exe.parent_path()) << "beside the program";
    // The build puts the help page beside the executables, the tests among them: set it aside meanwhile.
    struct SetAside {
        // path has to be declared before aside, since aside is built from the member after the
        // parameter has been moved away. A missing help page makes the rename fail, which is
        // ignored.
        std::string path, aside;
        explicit SetAside(std::string p) : path(std::move(p)), aside(path + ".aside")
        {
            std::error_code ec;
            std::filesystem::rename(path, aside, ec);
        }
        // Runs even when an ASSERT leaves the test early, so the page is back for whatever runs
        // next.
        ~SetAside()
        {
            std::error_code ec;
            if (std::filesystem::exists(aside, ec))
                std::filesystem::rename(aside, path, ec);
        }
    } setAside(path);
    ASSERT_FALSE(std::filesystem::exists(path));

    doc->OnCommand(cmd::HelpTopics);
    // The desktop is never asked to open a file that is not there; the user gets one message
    // naming the path.
    EXPECT_TRUE(ui.opened.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], FormatText(LoadStringText(str::HelpFailed), path));
    EXPECT_NE(ui.messages[0].find(path), std::string::npos);
}

TEST_F(DocTest, PicSizeSetsTheThumbnailBox)
{
    // Sizes 0 to 2 give boxes of 64, 80 and 96, and anything outside falls back to 64. The first
    // pair is spelled out to give the list its element type.
    for (auto [picSize, box] : {std::pair{0, 64}, {1, 80}, {2, 96}, {3, 64}, {-1, 64}}) {
        doc->SetPicSize(picSize);
        EXPECT_EQ(doc->m_nThumbWidth, box) << picSize;
        EXPECT_EQ(doc->m_nThumbHeight, box) << picSize;
        // The stored value is unsigned, so a -1 kept as it came would be a huge number and fail
        // here.
        EXPECT_LE(doc->m_set.picSize, 2u);
        EXPECT_EQ(doc->ScanOptions().thumbWidth, box);
    }
}

}  // namespace
}  // namespace quarn
