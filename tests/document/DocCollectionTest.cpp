/*
 * Checks saving and opening a collection through the document's commands, with a fake dialog and
 * no view. The fixture joins a document to a scripted dialog and a log of hints; each test fills
 * the results by hand, sets the dialog's answer, and runs a command or calls the save and open
 * methods directly. What happened is then read from several places: a snapshot of the results, the
 * hints raised, the messages shown and the bytes on disk. Hints and messages pile up across
 * commands, so a test clears them before the step it wants to judge.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "document/QuarnDoc.h"
#include "image/ByteOrder.h"
#include "platform/File.h"
#include "res/Strings.h"
#include "tests/document/DocTestSupport.h"

namespace quarn {
namespace {

using test::BuildTim;
using test::HintLog;
using test::StoreTest;
using test::TempDir;
using test::TimShape;
using Hints = std::vector<int>;

// The collection dialog answers with whatever the test wants, and records
// what it was given.
class CollectionUi : public test::FakeUi {
public:
    bool ChooseCollectionFile(CCollectionChoice& choice) override
    {
        // Recorded before the answer is filled in, so the tests see the request exactly as the
        // document made it.
        given.push_back(choice);
        // Runs while the dialog counts as open, and also when the answer will be a cancel, so a
        // test can change the document between the question and the reply.
        if (duringDialog)
            duringDialog();
        if (path.empty())
            return false;
        choice.path = path;
        choice.description = description;
        return true;
    }
    std::string path;  // empty: cancelled
    std::string description;
    std::function<void()> duringDialog;
    std::vector<CCollectionChoice> given;
};

class CollectionCommandTest : public StoreTest {
protected:
    CollectionCommandTest()
    {
        doc = std::make_unique<CQuarnDoc>();
        doc->SetUi(&ui);
        log = std::make_unique<HintLog>(*doc);
    }
    ~CollectionCommandTest() override
    {
        // The log was built on the document, so it goes first. Both are gone before the dialog the
        // document points to and before the base class is torn down.
        log.reset();
        doc.reset();
    }

    // A record as the scan leaves it in the grid: header values, offset,
    // number and a thumbnail for the current box.
    std::unique_ptr<CTimImage> Record(const TimShape& shape, int64_t offset, int32_t number)
    {
        // The failures here are EXPECT and not ASSERT, because ASSERT returns without a value and
        // this method returns a record. Each call overwrites the same src.tim, kept in its own
        // folder away from the collections.
        CFile file;
        EXPECT_TRUE(file.Open(src.Write("src.tim", BuildTim(shape)), CFile::Mode::Read));
        CTimImage work;
        EXPECT_TRUE(work.ReadFrom(file));
        work.m_source.offset = offset;
        work.m_source.number = number;
        work.MakeThumbnail(doc->m_nThumbWidth, doc->m_nThumbHeight);
        auto record = std::make_unique<CTimImage>();
        record->CopyFrom(work);
        return record;
    }
    CReadResult* AddResult(const std::string& path, int32_t error = 0)
    {
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = path;
        result->m_strDisplayName = std::filesystem::path(path).filename().string();
        result->m_nErrorCode = error;
        // The pointer is taken before the move, which leaves the unique_ptr null; callers need it
        // to attach images to this result.
        CReadResult* raw = result.get();
        doc->m_results.AddResult(std::move(result));
        return raw;
    }
    // Two files read, with 3 and 0 images, the second with an open error.
    void FillSample()
    {
        CReadResult* a = AddResult("/games/GAME.DAT");
        doc->m_results.AddImage(a, Record({.depth = 4, .clutColors = 16, .w = 80, .h = 240}, 0x800, 1));
        doc->m_results.AddImage(a, Record({.depth = 16, .w = 30, .h = 20}, 0x9000, 2));
        // The offset 0x80000000 is one more than a signed 32-bit value can hold, so a round trip
        // that narrowed offsets would show up in the snapshot.
        doc->m_results.AddImage(a, Record({.depth = 8, .clutColors = 256, .w = 200, .h = 150}, 0x80000000u, 3));
        AddResult("/games/missing.bin", CFileException::fileNotFound);
    }
    // Something on show that a failed open must leave alone.
    void ShowSomething()
    {
        doc->m_nSelection = 1;
        // Four bytes are no real bitmap; they only make the document report that it has one.
        doc->m_currentImage.m_pBitmap = std::make_unique<uint8_t[]>(4);
        doc->m_currentImage.m_nBitmapSize = 4;
        doc->m_fileList = {"/waiting"};
        log->hints.clear();
    }
    struct Entry {
        std::string path;
        int32_t error;
        std::vector<std::tuple<int64_t, int32_t, int>> images;  // offset, number, depth
        bool operator==(const Entry&) const = default;
    };
    // A comparable copy of the results in list order. Thumbnails, display names and image sizes
    // are left out, so equal snapshots say nothing about those.
    std::vector<Entry> Contents() const
    {
        std::vector<Entry> out;
        for (size_t i = 0; i < doc->m_results.GetResultCount(); ++i) {
            const CReadResult* r = doc->m_results.GetResult(i);
            Entry e{r->m_strPath, r->m_nErrorCode, {}};
            for (const auto& image : r->m_images)
                e.images.emplace_back(image->m_source.offset, image->m_source.number, image->m_layout.depth);
            out.push_back(e);
        }
        return out;
    }

    TempDir src;
    TempDir dir;
    CollectionUi ui;
    std::unique_ptr<CQuarnDoc> doc;
    std::unique_ptr<HintLog> log;
};

TEST_F(CollectionCommandTest, SaveThenOpenBringsBackEveryResultInOrder)
{
    FillSample();
    doc->SetPicSize(1);
    const auto before = Contents();
    ui.path = dir.File("find.col");
    ui.description = "説明";
    // Drops whatever the setup raised, so the later check sees only hints from the save.
    log->hints.clear();
    EXPECT_TRUE(doc->OnCommand(cmd::SaveCollection));
    ASSERT_EQ(ui.given.size(), 1u);
    EXPECT_FALSE(ui.given[0].forOpen);
    EXPECT_EQ(ui.given[0].imageCount, 3u);
    // No folder is suggested the first time; after the save, the open dialog is expected to start
    // in the folder of the file just written.
    EXPECT_EQ(ui.given[0].startFolder, "");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(log->hints.empty()) << "a save changes nothing on show";
    EXPECT_EQ(Contents(), before);

    ShowSomething();
    EXPECT_TRUE(doc->OnCommand(cmd::OpenCollection));
    ASSERT_EQ(ui.given.size(), 2u);
    EXPECT_TRUE(ui.given[1].forOpen);
    EXPECT_EQ(ui.given[1].startFolder, dir.Path().string());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(log->hints, (Hints{HINT_CLEAR, HINT_COLLECTION}));
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(doc->m_results.GetImageCount(), 3u);
    EXPECT_EQ(doc->m_nSelection, -1);
    EXPECT_FALSE(doc->HasCurrentBitmap());
    EXPECT_TRUE(doc->m_fileList.empty());
    EXPECT_EQ(doc->m_set.picSize, 1u);
    EXPECT_EQ(doc->m_results.m_header.description, "説明");
    EXPECT_EQ(doc->m_results.m_header.picSize, 1u);
    // Back at zero means every wait that was begun was also ended.
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(CollectionCommandTest, AFailedOpenKeepsWhatIsShown)
{
    FillSample();
    ASSERT_TRUE(doc->SaveCollection(dir.File("good.col"), ""));
    const auto good = test::ReadAll(dir.File("good.col"));
    // Returns a copy of the good file with one 16-bit value replaced, so each bad file differs
    // from a loadable one in that value alone.
    auto with = [&](size_t at, uint16_t value) {
        auto bytes = good;
        Put16(bytes.data() + at, value);
        return bytes;
    };
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"absent", dir.File("absent.col")},
        {"83 bytes", dir.Write("short.col", std::vector<uint8_t>(good.begin(), good.begin() + 83))},
        {"magic QNRX", dir.Write("magic.col", with(2, 'R' | 'X' << 8))},
        {"version 0x0101", dir.Write("v101.col", with(4, 0x0101))},
        {"cut half way", dir.Write("cut.col", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2))},
        {"a folder", dir.Path().string()},
    };
    // Added after the save, so the list on show differs from good.col: an open that replaced the
    // results with the file's content could not pass unnoticed.
    AddResult("/shown");
    const auto shown = Contents();
    for (const auto& c : cases) {
        ShowSomething();
        ui.messages.clear();
        ui.path = c.path;
        // True means the command was handled, not that it succeeded; failed and cancelled runs
        // return it too.
        EXPECT_TRUE(doc->OnCommand(cmd::OpenCollection));
        EXPECT_EQ(ui.messages, std::vector<std::string>{LoadStringText(str::CollectionLoadFailed)}) << c.what;
        EXPECT_TRUE(log->hints.empty()) << c.what;
        EXPECT_EQ(Contents(), shown) << c.what;
        EXPECT_EQ(doc->m_nSelection, 1) << c.what;
        EXPECT_TRUE(doc->HasCurrentBitmap()) << c.what;
        EXPECT_EQ(doc->m_fileList.size(), 1u) << c.what;
        EXPECT_EQ(ui.waitDepth, 0);
    }
}

TEST_F(CollectionCommandTest, AFailedSaveTellsAndKeepsTheEarlierFile)
{
    FillSample();
    const std::string earlier = dir.Write("earlier.col", {'o', 'l', 'd'});
    const std::string link = dir.File("link.col");
    std::filesystem::create_symlink(earlier, link);
    // The link is refused although the file it points to exists; afterwards it must still be a
    // link and its target unchanged.
    for (const std::string& target : {dir.File("no/such/folder/x.col"), dir.Path().string(), link}) {
        ui.messages.clear();
        ui.path = target;
        EXPECT_TRUE(doc->OnCommand(cmd::SaveCollection));
        EXPECT_EQ(ui.messages, std::vector<std::string>{LoadStringText(str::CollectionSaveFailed)}) << target;
    }
    EXPECT_EQ(test::ReadAll(earlier), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(CollectionCommandTest, CancelOrAReadStartedMeanwhileDoesNothing)
{
    FillSample();
    const auto before = Contents();
    // One byte is no valid collection, so if the open went ahead a failure message would appear;
    // the empty message list at the end shows it did not.
    const std::string existing = dir.Write("existing.col", {'x'});
    for (unsigned id : {cmd::OpenCollection, cmd::SaveCollection}) {
        ui.path.clear();
        ui.duringDialog = nullptr;
        log->hints.clear();
        EXPECT_TRUE(doc->OnCommand(id));
        EXPECT_TRUE(log->hints.empty()) << id;

        // A drop during the dialog starts a read; the command must not clear
        // or save the lists the reader now appends to.
        ui.path = id == cmd::OpenCollection ? existing : dir.File("new.col");
        // Resetting the idle event stands in for a running read, without starting one.
        ui.duringDialog = [&] { doc->Reader().IdleEvent().Reset(); };
        EXPECT_TRUE(doc->OnCommand(id));
        EXPECT_TRUE(log->hints.empty()) << id;
        // Idle again, so that the next command gets as far as the dialog.
        doc->Reader().IdleEvent().Set();
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(ui.waitCount, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.col")));

    // While reading, neither command even asks.
    ui.given.clear();
    doc->Reader().IdleEvent().Reset();
    doc->OnCommand(cmd::OpenCollection);
    doc->OnCommand(cmd::SaveCollection);
    EXPECT_TRUE(ui.given.empty());
    doc->Reader().IdleEvent().Set();
}

TEST_F(CollectionCommandTest, SaveWritesTheCutDescriptionPicSizeAndTotal)
{
    AddResult("/nothing/found.bin");  // a result without images can be saved
    doc->SetPicSize(2);
    std::string kana;
    // 22 characters of 3 bytes make 66 bytes. The limit of 63 falls after the 21st, so the cut
    // must leave whole characters.
    for (int i = 0; i < 22; ++i)
        kana += "\xE3\x81\x82";
    const struct {
        std::string typed;
        std::string stored;
    } cases[] = {{std::string(70, 'a'), std::string(63, 'a')}, {kana, kana.substr(0, 63)}, {"", ""}};
    for (const auto& c : cases) {
        ui.path = dir.File("d.col");
        ui.description = c.typed;
        ui.given.clear();
        EXPECT_TRUE(doc->OnCommand(cmd::SaveCollection));
        ASSERT_EQ(ui.given.size(), 1u);
        EXPECT_EQ(ui.given[0].imageCount, 0u);
        const auto bytes = test::ReadAll(dir.File("d.col"));
        // The fixed part is 84 bytes long; the reads below, up to offset 83, rely on this check.
        ASSERT_GE(bytes.size(), 84u);
        // Reads up to the first zero byte, so the stored text must be terminated: 70 letters come
        // back as 63.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 6)), c.stored);
        // From here the header holds the image total, the picture size and the number of results:
        // 0, 2 and 1.
        EXPECT_EQ(Get32(bytes.data() + 72), 0u);
        EXPECT_EQ(Get32(bytes.data() + 76), 2u);
        EXPECT_EQ(Get32(bytes.data() + 80), 1u);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CollectionCommandTest, ThumbnailsOfAnotherSizeAreFittedToTheCurrentBox)
{
    // Saved with 96-pixel thumbnails, opened with 64 (and the other way).
    for (int from : {2, 0}) {
        doc->ClearContents();
        // The size is set before the sample is filled, because the records take their thumbnails
        // from the box in force at that moment.
        doc->SetPicSize(from);
        FillSample();
        ASSERT_TRUE(doc->SaveCollection(dir.File("sized.col"), ""));
        // Swaps the two sizes: 2 becomes 0 and 0 becomes 2. The open must keep this one rather
        // than take the size stored in the file.
        doc->SetPicSize(2 - from);
        ASSERT_TRUE(doc->OpenCollection(dir.File("sized.col")));
        EXPECT_EQ(doc->m_set.picSize, static_cast<uint32_t>(2 - from));
        const int box = doc->m_nThumbWidth;
        for (size_t i = 0; i < doc->m_results.GetImageCount(); ++i) {
            const CTimImage& t = *doc->m_results.GetImage(i);
            CDibInfo info;
            ASSERT_TRUE(ParseDib(t.m_pBitmap.get(), t.m_nBitmapSize, info));
            EXPECT_LE(info.width, box) << from << " " << i;
            EXPECT_LE(info.height, box) << from << " " << i;
            EXPECT_GE(t.m_thumb.left, 0);
            EXPECT_GE(t.m_thumb.top, 0);
            EXPECT_LE(t.m_thumb.left + t.m_thumb.width, box) << from << " " << i;
            EXPECT_LE(t.m_thumb.top + t.m_thumb.height, box) << from << " " << i;
            // Centred in the new box: equal margins, give or take one pixel.
            EXPECT_LE(std::abs(box - t.m_thumb.width - 2 * t.m_thumb.left), 1) << from << " " << i;
            // The pixel of slack covers odd remainders: in a box of 64, a thumbnail 43 high leaves
            // 21 to share, and a top of 10 gives 64 - 43 - 20 = 1, while 11 gives -1.
            EXPECT_LE(std::abs(box - t.m_thumb.height - 2 * t.m_thumb.top), 1) << from << " " << i;
        }
    }
}

}  // namespace
}  // namespace quarn
