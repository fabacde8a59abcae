// Writing many images into a folder on worker threads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "common/Permissions.h"
#include "document/BatchExport.h"
#include "image/Png.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "image/Writers.h"
#include "platform/Event.h"
#include "reader/ReadProgress.h"
#include "reader/ScanEngine.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/IsoBuilder.h"
#include "tests/common/KeepingSink.h"
#include "tests/common/PngRead.h"
#include "tests/common/TimBuilder.h"

namespace quarn {
namespace {

using test::BuildTim;
using test::IsoBuilder;
using test::kIsoSector;
using test::TempDir;
using test::TimShape;

// Tests CBatchExport from source file to written file. Scan finds generated TIM images in plain
// files and in a raw disc image, All or CollectExportImages turns the result list into export
// entries, Export runs them on worker threads and waits, and FolderFiles reads the output back.
// The parameterized test compares each format and naming with what the single-image writers make
// of the same bytes. The remaining tests cover chosen palettes and colours, taken names,
// cancelling, unusable folders, a full disk and images that can no longer be read.
void Scan(CReadResultList& list, const std::vector<std::string>& files)
{
    CReadProgress progress;
    CManualResetEvent abort(false);
    test::CKeepingSink sink;
    CScanEngine(list, progress, abort).ScanFiles(files, CScanOptions{}, sink);
}

// Overwrites in place and grows the buffer only when the bytes reach past its end, with any gap
// filled with 0xEE.
void Put(std::vector<uint8_t>& data, size_t at, const std::vector<uint8_t>& bytes)
{
    if (data.size() < at + bytes.size())
        data.resize(at + bytes.size(), 0xEE);
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// Files in a folder by name, with their bytes.
std::map<std::string, std::vector<uint8_t>> FolderFiles(const std::filesystem::path& folder)
{
    // directory_iterator gives no fixed order; the map sorts by name, so two listings can be
    // compared directly.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = test::ReadAll(entry.path().string());
    return files;
}

CExportSummary Export(const std::vector<CExportImage>& images, CExportRequest request)
{
    CBatchExport batch;
    batch.Start(std::move(request), images);
    // The summary is read only after the wait, when no worker can still change it.
    batch.Wait();
    EXPECT_TRUE(batch.Finished());
    return batch.Summary();
}

std::vector<CExportImage> All(const CReadResultList& list, ExportNaming naming = ExportNaming::Save)
{
    return CollectExportImages(list, [](size_t) { return true; }, naming, nullptr);
}

// What each format makes of a TIM's own bytes in the given palette.
std::vector<uint8_t> Expected(ExportFormat format, const std::vector<uint8_t>& tim, int palette)
{
    // This format copies the image's bytes from its source, so the palette has no influence.
    if (format == ExportFormat::TimAsFound)
        return tim;
    CTimImage image;
    CMemoryInput input(tim.data(), tim.size());
    EXPECT_TRUE(image.ReadFrom(input));
    // Set before anything is built, as the bitmap and the pixels below are made with the current
    // palette.
    image.SetPalette(palette);
    if (format == ExportFormat::Tim)
        return BuildTimFile(image);
    if (format == ExportFormat::Bmp) {
        // Depths of 4 and 8 bits keep their depth in the file; a 16-bit image is written as a
        // 24-bit bitmap.
        std::vector<uint8_t> bmp = BuildBitmapFileHeader(image.m_nBitmapSize, image.m_layout.depth <= 8 ? image.m_layout.depth : 24);
        bmp.insert(bmp.end(), image.m_pBitmap.get(), image.m_pBitmap.get() + image.m_nBitmapSize);
        return bmp;
    }
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(DisplayBitmapPixels(image, false, w, h, rgb));
    std::vector<uint8_t> rgba;
    // Adds an opaque alpha to each pixel to match the decoder's four bytes. Writing the bound as i
    // + 2 < size avoids the unsigned wrap that size - 2 would give on an empty buffer.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return rgba;
}

// PNG files are compared by their decoded pixels, since different compressed bytes can hold the
// same picture. The other formats must match byte for byte.
std::vector<uint8_t> Comparable(ExportFormat format, const std::vector<uint8_t>& file)
{
    if (format != ExportFormat::Png)
        return file;
    test::DecodedPng png;
    EXPECT_TRUE(test::DecodePngBytes(file, png));
    return png.rgba;
}

// A raw CD image whose disc files hold three images (one runs across a
// sector's end), a fourth in the system area, and a plain file with one more.
struct Sources {
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> tims;  // in the order the scan finds them

    Sources()
    {
        const std::vector<uint8_t> system = BuildTim({16, 0, 0, 320, 240, 6, 5, 0xFFFFFFFF, 0xFFFFFFFF, 3});
        const std::vector<uint8_t> texture = BuildTim({4, 16, 2, 704, 256, 4, 16, 0xFFFFFFFF, 0xFFFFFFFF, 9});
        const std::vector<uint8_t> first = BuildTim({8, 256, 1, 512, 0, 8, 8, 0xFFFFFFFF, 0xFFFFFFFF, 21});
        const std::vector<uint8_t> crossing = BuildTim({16, 0, 0, 960, 500, 10, 7, 0xFFFFFFFF, 0xFFFFFFFF, 40});
        const std::vector<uint8_t> loose = BuildTim({16, 0, 0, 1, 2, 3, 3, 0xFFFFFFFF, 0xFFFFFFFF, 77});
        IsoBuilder b;
        std::vector<uint8_t> archive(6000, 0xEE);
        Put(archive, 0x10, first);
        // 0x7F0 is 2032, so only 16 bytes fit before the 2048-byte sector ends. In the raw image
        // other bytes lie between the two parts, and the export has to leave them out.
        Put(archive, 0x7F0, crossing);
        b.AddFile("/DATA/A.TIM", texture);
        b.AddFile("/DATA/B.BIN", archive);
        std::vector<uint8_t> iso = b.Build();
        // Sector 5 lies before the file system's first descriptor at sector 16, so no disc file
        // covers this image. It is placed before the conversion, while sectors still hold data
        // only.
        Put(iso, 5 * kIsoSector, system);
        paths.push_back(dir.Write("disc.bin", test::RawFromIso(iso, test::RawMode::Mode2Form1)));
        std::vector<uint8_t> plain(50, 0);
        Put(plain, 11, loose);
        paths.push_back(dir.Write("GAME.DAT", plain));
        // The system area comes first on the disc, then the disc files in order, then the second
        // source file. The indices in the name tables below rely on this.
        tims = {system, texture, first, crossing, loose};
    }
};

struct FormatCase {
    const char* name;
    ExportFormat format;
    ExportNaming naming;
    ExportPalettes palettes;
    // name -> (image, palette) in the scan's order
    std::map<std::string, std::pair<int, int>> files;
};

class BatchFormats : public ::testing::TestWithParam<FormatCase> {};

// Every format and both kinds of names, against the images' own bytes.
TEST_P(BatchFormats, WritesEachImageFromItsOwnBytes)
{
    const FormatCase& c = GetParam();
    Sources sources;
    CReadResultList list;
    Scan(list, sources.paths);
    // The counts must agree before indices from the case table are used on the source images.
    ASSERT_EQ(list.GetImageCount(), sources.tims.size());
    TempDir out;
    CExportRequest request;
    request.folder = out.Path().string();
    request.format = c.format;
    request.palettes = c.palettes;
    // Several workers on five images: neither names nor contents may depend on which one finishes
    // first.
    request.threads = 3;
    const CExportSummary summary = Export(All(list, c.naming), request);
    EXPECT_EQ(summary.written, sources.tims.size());
    // Files can outnumber images: with every palette row written, the image with two palettes
    // gives two files, so five images make six.
    EXPECT_EQ(summary.files, c.files.size());
    EXPECT_EQ(summary.failed + summary.skipped, 0u) << summary.firstError;
    EXPECT_EQ(summary.stop, ExportStop::None);

    const auto written = FolderFiles(out.Path());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : written)
        names.push_back(name);
    std::vector<std::string> expectedNames;
    for (const auto& [name, which] : c.files)
        expectedNames.push_back(name);
    // Both lists come from maps sorted by name. The assertion also makes sure that each at() below
    // finds its entry.
    ASSERT_EQ(names, expectedNames);
    for (const auto& [name, which] : c.files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Comparable(c.format, written.at(name)),
                  Expected(c.format, sources.tims[static_cast<size_t>(which.first)], which.second));
    }
}

// The name is the source file's stem and the image's number within that file. Only the image with
// two palettes gets a further number for the palette, also counted from 1, so {1, 0} becomes
// "disc_2_1".
const std::map<std::string, std::pair<int, int>> kSaveNames = {
    {"disc_1.tim", {0, 0}}, {"disc_2_1.tim", {1, 0}}, {"disc_3.tim", {2, 0}},
    {"disc_4.tim", {3, 0}}, {"GAME_1.tim", {4, 0}}};
// Images in a disc file are named after its path there, /DATA/A.TIM giving "DATA_A", and are
// numbered afresh in each disc file. The one in the system area has no such path and keeps the
// image file's stem, as does the plain file.
const std::map<std::string, std::pair<int, int>> kDiscNames = {
    {"disc_1.tim", {0, 0}}, {"DATA_A_1_1.tim", {1, 0}}, {"DATA_B_1.tim", {2, 0}},
    {"DATA_B_2.tim", {3, 0}}, {"GAME_1.tim", {4, 0}}};

// Cuts the last four characters, so each name passed in must end in an extension as long as
// ".tim".
std::map<std::string, std::pair<int, int>> WithExtension(std::map<std::string, std::pair<int, int>> files,
                                                         const std::string& ext)
{
    std::map<std::string, std::pair<int, int>> out;
    for (auto& [name, which] : files)
        out[name.substr(0, name.size() - 4) + ext] = which;
    return out;
}

// TimSave asks for every palette row and still expects one file per image, because a TIM holds all
// its palettes. Only BMP and PNG gain a second file.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchFormats,
    ::testing::Values(
        FormatCase{"TimAsFoundSave", ExportFormat::TimAsFound, ExportNaming::Save, ExportPalettes::Shown, kSaveNames},
        FormatCase{"TimAsFoundDisc", ExportFormat::TimAsFound, ExportNaming::Disc, ExportPalettes::Shown, kDiscNames},
        FormatCase{"TimSave", ExportFormat::Tim, ExportNaming::Save, ExportPalettes::EveryRow, kSaveNames},
        FormatCase{"TimDisc", ExportFormat::Tim, ExportNaming::Disc, ExportPalettes::Shown, kDiscNames},
        FormatCase{"BmpSave", ExportFormat::Bmp, ExportNaming::Save, ExportPalettes::Shown,
                   WithExtension(kSaveNames, ".bmp")},
        FormatCase{"BmpDiscEveryRow", ExportFormat::Bmp, ExportNaming::Disc, ExportPalettes::EveryRow,
                   [] {
                       // The second palette of image 1: number 2 in the name, index 1 in the pair.
                       auto files = WithExtension(kDiscNames, ".bmp");
                       files["DATA_A_1_2.bmp"] = {1, 1};
                       return files;
                   }()},
        FormatCase{"PngSaveEveryRow", ExportFormat::Png, ExportNaming::Save, ExportPalettes::EveryRow,
                   [] {
                       auto files = WithExtension(kSaveNames, ".png");
                       files["disc_2_2.png"] = {1, 1};
                       return files;
                   }()},
        FormatCase{"PngDisc", ExportFormat::Png, ExportNaming::Disc, ExportPalettes::Shown,
                   WithExtension(kDiscNames, ".png")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchExport, ShownPaletteNamesAndColoursTheFile)
{
    Sources sources;
    CReadResultList list;
    Scan(list, sources.paths);
    TempDir out;
    CExportRequest request;
    request.folder = out.Path().string();
    request.format = ExportFormat::Bmp;
    // Takes only image 1 and reports its second palette, index 1, as the one shown. The single
    // file must carry that palette in its name as 2 and use its colours.
    const auto images =
        CollectExportImages(list, [](size_t i) { return i == 1; }, ExportNaming::Save, [](size_t) { return 1; });
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(Export(images, request).files, 1u);
    const auto written = FolderFiles(out.Path());
    ASSERT_EQ(written.count("disc_2_2.bmp"), 1u);
    EXPECT_EQ(written.at("disc_2_2.bmp"), Expected(ExportFormat::Bmp, sources.tims[1], 1));
}

// A name the folder holds, or an earlier image of the batch took, moves on
// to the next free "~N"; what was there stays as it was.
TEST(BatchExport, TakenNamesGetTheNextFreeNumber)
{
    TempDir src;
    std::filesystem::create_directories(src.Path() / "a");
    std::filesystem::create_directories(src.Path() / "b");
    const std::vector<uint8_t> one = BuildTim({16, 0, 0, 5, 6, 2, 2, 0xFFFFFFFF, 0xFFFFFFFF, 1});
    const std::vector<uint8_t> two = BuildTim({16, 0, 0, 7, 8, 2, 2, 0xFFFFFFFF, 0xFFFFFFFF, 2});
    CReadResultList list;
    // Two sources with the same file name in different folders, so both images ask for GAME_1.tim.
    Scan(list, {src.Write("a/GAME.DAT", one), src.Write("b/GAME.DAT", two)});
    TempDir out;
    // Contents no export would write, so an overwritten file would be noticed.
    const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
    out.Write("GAME_1.tim", mine);
    out.Write("GAME_1~3.tim", mine);
    CExportRequest request;
    request.folder = out.Path().string();
    request.format = ExportFormat::TimAsFound;
    request.threads = 2;
    const CExportSummary summary = Export(All(list), request);
    EXPECT_EQ(summary.written, 2u);
    const auto written = FolderFiles(out.Path());
    EXPECT_EQ(written.size(), 4u);
    EXPECT_EQ(written.at("GAME_1.tim"), mine);
    EXPECT_EQ(written.at("GAME_1~3.tim"), mine);
    // The first image finds GAME_1 taken and gets ~2, where the numbers begin. The second finds
    // GAME_1, ~2 and ~3 taken and gets ~4. Two threads do not change this: the names follow the
    // order of the images.
    EXPECT_EQ(written.at("GAME_1~2.tim"), one);
    EXPECT_EQ(written.at("GAME_1~4.tim"), two);
}

// Many small images, so that the export is still running when Cancel comes.
std::string ManyImages(const TempDir& dir, int count)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> tim =
            BuildTim({16, 0, 0, 0, 0, 64, 64, 0xFFFFFFFF, 0xFFFFFFFF, static_cast<uint8_t>(i)});
        data.insert(data.end(), tim.begin(), tim.end());
    }
    return dir.Write("many.dat", data);
}

TEST(BatchExport, CancelStopsPartWayAndLeavesOnlyWholeFiles)
{
    TempDir src;
    CReadResultList list;
    Scan(list, {ManyImages(src, 3000)});
    ASSERT_EQ(list.GetImageCount(), 3000u);
    TempDir out;
    CExportRequest request;
    request.folder = out.Path().string();
    request.format = ExportFormat::Png;
    request.threads = 2;
    CBatchExport batch;
    batch.Start(request, All(list));
    // Waits for some finished images so that the folder has files to check. The second condition
    // ends the loop if the export is over before that.
    while (batch.Done() < 20 && !batch.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    batch.Cancel();
    batch.Wait();
    const CExportSummary summary = batch.Summary();
    EXPECT_EQ(summary.stop, ExportStop::Cancelled);
    EXPECT_GT(summary.skipped, 0u);
    EXPECT_EQ(summary.failed, 0u);
    // A cancel loses no image from the count: each one is either written or skipped, and none is
    // reported as failed.
    EXPECT_EQ(summary.written + summary.skipped, 3000u);
    // Every file there is a whole PNG of its image; no temporary file stays.
    const auto written = FolderFiles(out.Path());
    EXPECT_EQ(written.size(), summary.files);
    for (const auto& [name, bytes] : written) {
        test::DecodedPng png;
        EXPECT_TRUE(test::DecodePngBytes(bytes, png)) << name;
    }
}

// The folder is judged once: one message, no image tried.
TEST(BatchExport, AFolderThatCannotBeWrittenGivesOneMessage)
{
    TempDir src;
    CReadResultList list;
    Scan(list, {ManyImages(src, 5)});
    TempDir out;
    const std::string notFolder = out.Write("plain", {1});
    // A plain file in place of the folder, a folder that does not exist, and a path that leads
    // through a plain file.
    std::vector<std::string> folders = {notFolder, (out.Path() / "missing").string(), notFolder + "/below"};
    const std::filesystem::path locked = out.Path() / "locked";
    // A folder that can be listed and entered but takes no new files.
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    // Permissions do not hold back the superuser.
    if (test::PermissionBitsHold())
        folders.push_back(locked.string());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        CExportRequest request;
        request.folder = folder;
        const CExportSummary summary = Export(All(list), request);
        EXPECT_EQ(summary.stop, ExportStop::Folder);
        EXPECT_NE(summary.stopMessage.find(folder), std::string::npos) << summary.stopMessage;
        // All five images are skipped and none failed, and the reason stands in the stop message
        // alone; firstError is kept for single images.
        EXPECT_EQ(summary.skipped, 5u);
        EXPECT_EQ(summary.written + summary.failed, 0u);
        EXPECT_TRUE(summary.firstError.empty());
    }
    ::chmod(locked.c_str(), 0700);
    // The export refuses a missing folder and does not create it.
    EXPECT_FALSE(std::filesystem::exists(out.Path() / "missing"));
}

// A full disk (here a file size limit, which fails a write as a full disk
// does) stops the export with one message and leaves no partial file under
// any name, nor a temporary one.
TEST(BatchExport, AFullDiskStopsAndLeavesNoPartialFile)
{
    TempDir src;
    std::vector<uint8_t> data;
    std::vector<std::vector<uint8_t>> tims;
    // An image of 8 by 8 has 128 bytes of pixels, one of 200 by 200 has 80,000. Against the limit
    // of 16,384 bytes only the second image fails.
    for (uint16_t size : {8, 200, 8, 8}) {
        tims.push_back(BuildTim({16, 0, 0, 0, 0, size, size}));
        data.insert(data.end(), tims.back().begin(), tims.back().end());
    }
    CReadResultList list;
    Scan(list, {src.Write("GAME.DAT", data)});
    ASSERT_EQ(list.GetImageCount(), 4u);
    TempDir out;
    CExportRequest request;
    request.folder = out.Path().string();
    request.format = ExportFormat::TimAsFound;
    // One thread fixes the order, and with it the counts below: the first image is written, the
    // second fails, and the last two are not tried.
    request.threads = 1;
    CExportSummary summary;
    {
        // Held for this block only, around the export and nothing else.
        test::CFileSizeLimit limit(16 * 1024);
        summary = Export(All(list), request);
    }
    EXPECT_EQ(summary.stop, ExportStop::DiskFull);
    EXPECT_NE(summary.stopMessage.find("GAME_2.tim"), std::string::npos) << summary.stopMessage;
    EXPECT_EQ(summary.written, 1u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.skipped, 2u);
    const auto written = FolderFiles(out.Path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.at("GAME_1.tim"), tims[0]);
}

// Colours chosen for an image colour its bitmap; TIM as found stays as the
// file has it. An image taken without a CLUT is read again all the same.
TEST(BatchExport, ChosenColoursAndImagesWithoutAClut)
{
    TempDir src;
    TimShape plain{4, 16, 1, 0, 0, 4, 4};
    const std::vector<uint8_t> tim = BuildTim(plain);
    TimShape bare = plain;
    bare.noClut = true;
    const std::vector<uint8_t> clutless = BuildTim(bare);
    std::vector<uint8_t> data = tim;
    CReadResultList list;
    Scan(list, {src.Write("GAME.DAT", data)});
    ASSERT_EQ(list.GetImageCount(), 1u);
    std::vector<CExportImage> images = All(list);
    images[0].chosenColours.assign(16, 0x001F);  // all red
    TempDir out;
    CExportRequest request;
    request.folder = out.Path().string();
    request.format = ExportFormat::Bmp;
    ASSERT_EQ(Export(images, request).written, 1u);
    const std::vector<uint8_t> bmp = FolderFiles(out.Path()).at("GAME_1.bmp");
    // 14 bytes of file header, 40 of info header and one table entry of 4, so the indices below
    // are inside the file.
    ASSERT_GT(bmp.size(), 14u + 40u + 4u);
    // Table entries are stored blue, green, red, which puts red at offset 2. The five red bits,
    // all set, are 31, and 31 shifted left by 3 is 0xF8.
    EXPECT_EQ(bmp[14 + 40 + 2], 0xF8);  // the colour table's first entry: red
    EXPECT_EQ(bmp[14 + 40 + 1], 0);

    TempDir raw;
    request.folder = raw.Path().string();
    request.format = ExportFormat::TimAsFound;
    // The same entries, chosen colours included, now have to give back the source bytes unchanged.
    ASSERT_EQ(Export(images, request).written, 1u);
    EXPECT_EQ(FolderFiles(raw.Path()).at("GAME_1.tim"), tim);

    // A 4-bit image without a CLUT block, as the scan takes it when asked to.
    const std::string bareFile = src.Write("BARE.DAT", clutless);
    // Filled in by hand, without a scan. The stem loses its extension and gets the number, which
    // gives BARE_1.tim; the format is still TIM as found.
    CExportImage one;
    one.path = bareFile;
    one.stem = "BARE.DAT";
    one.number = 1;
    one.offset = 0;
    one.shape = {16, 4, 4, 0};
    TempDir third;
    request.folder = third.Path().string();
    ASSERT_EQ(Export({one}, request).written, 1u);
    EXPECT_EQ(FolderFiles(third.Path()).at("BARE_1.tim"), clutless);
}

// An image that is no longer where the scan found it fails alone; the rest go on.
TEST(BatchExport, AnImageThatIsGoneFailsAlone)
{
    TempDir src;
    CReadResultList list;
    const std::string many = ManyImages(src, 4);
    Scan(list, {many});
    std::vector<CExportImage> images = All(list);
    // The file's image is 64 wide, so what is read at that offset no longer agrees with the entry,
    // and the image has to be refused.
    images[1].shape.width = 3;
    images.push_back(images[0]);
    // A copy of a good entry that points to a file never created. With it there are five entries,
    // of which three can be written.
    images.back().path = src.File("gone.dat");
    TempDir out;
    CExportRequest request;
    request.folder = out.Path().string();
    const CExportSummary summary = Export(images, request);
    EXPECT_EQ(summary.written, 3u);
    EXPECT_EQ(summary.failed, 2u);
    EXPECT_EQ(summary.stop, ExportStop::None);
    // Two images fail, and the error kept is that of the earlier one in the list, which names the
    // existing file and not gone.dat.
    EXPECT_NE(summary.firstError.find(many), std::string::npos) << summary.firstError;
    EXPECT_EQ(FolderFiles(out.Path()).size(), 3u);
}

}  // namespace
}  // namespace quarn
