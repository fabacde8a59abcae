// A document with images in real files, a fake window side, and builders for
// TIM images whose colours a test chooses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TimBuilder.h"
#include "document/QuarnDoc.h"
#include "image/ReadResult.h"
#include "platform/File.h"
#include "views/ExportCommands.h"

namespace quarn::test {

class FakeUi : public IDocumentUi {
public:
    FakeUi() = default;
    bool ChooseOpenFile(std::string&) override { return false; }
    bool ChooseFolder(std::string&, CFolderPanelValues&) override { return false; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool OpenWithDesktop(const std::string&) override { return false; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }

    std::vector<std::string> messages;
    int waitDepth = 0;
};

// TIM bytes with the given CLUT colours and pixel bytes in place of the
// builder's counting fill (missing values stay as built).
inline std::vector<uint8_t> MakeTim(const TimShape& shape, const std::vector<uint16_t>& clut,
                                    const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> v = BuildTim(shape);
    size_t at = 20;
    if (shape.depth <= 8) {
        const size_t clutBytes = size_t(shape.clutColors) * shape.clutRows * 2;
        for (size_t i = 0; i < clut.size() && 2 * i + 1 < clutBytes; ++i) {
            v[at + 2 * i] = uint8_t(clut[i]);
            v[at + 2 * i + 1] = uint8_t(clut[i] >> 8);
        }
        at += clutBytes + 12;
    } else {
        at = 20;
    }
    for (size_t i = 0; i < pixels.size() && at + i < v.size(); ++i)
        v[at + i] = pixels[i];
    return v;
}

// Reads a TIM image from bytes through a file, as the views do.
inline bool ReadTim(const TempDir& dir, const std::vector<uint8_t>& tim, CTimImage& image)
{
    const std::string path = dir.Write("read.tim", tim);
    CFile file;
    return file.Open(path, CFile::Mode::Read) && image.ReadFrom(file);
}

class DetailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.m_set = CSettings();
        doc.SetUi(&ui);
        AddExportCommands(exports, doc, nullptr);
    }
    void TearDown() override { doc.SetUi(nullptr); }

    // Writes `name` holding `offset` filler bytes and then the TIM image, and
    // adds one read result with the grid record the scan would have made.
    // Returns the image's index in the sequence.
    int AddImage(const std::string& name, const std::vector<uint8_t>& tim, size_t offset = 0, int number = 1)
    {
        std::vector<uint8_t> bytes(offset, 0xEE);
        bytes.insert(bytes.end(), tim.begin(), tim.end());
        const std::string path = dir.Write(name, bytes);
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = path;
        result->m_strDisplayName = DisplayNameOf(path);
        CTimImage work;
        CFile file;
        EXPECT_TRUE(file.Open(path, CFile::Mode::Read));
        file.Seek(offset);
        // As a scan that also finds images without a CLUT.
        EXPECT_TRUE(work.ReadFrom(file, ClutRule::optional));
        auto record = std::make_unique<CTimImage>();
        record->CopyFrom(work);
        record->KeepClut(work.m_pClut.get(), work.m_pClut ? work.m_nClutSize : 0);
        record->m_source.offset = static_cast<int64_t>(offset);
        record->m_source.number = number;
        record->m_source.result = result.get();
        CReadResult* raw = result.get();
        doc.m_results.AddResult(std::move(result));
        doc.m_results.AddImage(raw, std::move(record));
        return static_cast<int>(doc.m_results.GetImageCount()) - 1;
    }

    // What the grid does on a click.
    void Select(int index) { doc.SelectImage(index); }

    TempDir dir;
    CQuarnDoc doc;
    FakeUi ui;
    // Save, Copy and Wallpaper as the window registers them, with no window.
    CCommandTable exports;
};

}  // namespace quarn::test
