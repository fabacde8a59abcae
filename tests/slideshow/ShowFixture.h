// A results list whose records point into real files, as a scan leaves it,
// and TIM images whose colours a test chooses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TimBuilder.h"
#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "platform/File.h"

namespace quarn::test {

// A 4-bit image w × h pixels (w a multiple of 4) whose CLUT is `clut` and
// whose pixels all repeat the byte `pixels` (two pixels a byte, low nibble first).
inline std::vector<uint8_t> FourBitTim(uint16_t w, uint16_t h, const std::vector<uint16_t>& clut, uint8_t pixels)
{
    TimShape layout;
    layout.depth = 4;
    layout.w = static_cast<uint16_t>(w / 4);
    layout.h = h;
    std::vector<uint8_t> v = BuildTim(layout);
    for (size_t i = 0; i < 16; ++i) {
        const uint16_t c = i < clut.size() ? clut[i] : 0x7FFF;
        v[20 + 2 * i] = static_cast<uint8_t>(c);
        v[21 + 2 * i] = static_cast<uint8_t>(c >> 8);
    }
    for (size_t i = 20 + 32 + 12; i < v.size(); ++i)
        v[i] = pixels;
    return v;
}

// A 24-bit image w × h (w even) of one colour.
inline std::vector<uint8_t> TrueColourTim(uint16_t w, uint16_t h, uint8_t r, uint8_t g, uint8_t b)
{
    TimShape layout;
    layout.depth = 24;
    layout.w = static_cast<uint16_t>(w * 3 / 2);
    layout.h = h;
    std::vector<uint8_t> v = BuildTim(layout);
    const uint8_t rgb[3] = {r, g, b};
    for (size_t i = 20; i < v.size(); ++i)
        v[i] = rgb[(i - 20) % 3];
    return v;
}

class ShowFixture : public ::testing::Test {
protected:
    // A file holding the images one after another, with a result and a
    // record for each as the scan makes them.
    CReadResult* AddFile(const std::string& name, const std::vector<std::vector<uint8_t>>& tims)
    {
        std::vector<uint8_t> bytes;
        std::vector<size_t> offsets;
        for (const auto& t : tims) {
            offsets.push_back(bytes.size());
            bytes.insert(bytes.end(), t.begin(), t.end());
        }
        const std::string path = dir.Write(name, bytes);
        CReadResult* result = AddResult(path);
        for (size_t i = 0; i < offsets.size(); ++i)
            AddRecord(result, path, static_cast<int64_t>(offsets[i]), static_cast<int>(i + 1));
        return result;
    }

    CReadResult* AddResult(const std::string& path)
    {
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = path;
        CReadResult* raw = result.get();
        list.AddResult(std::move(result));
        return raw;
    }

    // A record read from `readPath` at `offset`, filed under `result`.
    void AddRecord(CReadResult* result, const std::string& readPath, int64_t offset, int number)
    {
        CTimImage work;
        CFile file;
        ASSERT_TRUE(file.Open(readPath, CFile::Mode::Read));
        file.Seek(static_cast<uint64_t>(offset));
        ASSERT_TRUE(work.ReadFrom(file));
        auto record = std::make_unique<CTimImage>();
        record->CopyFrom(work);
        record->m_source.offset = offset;
        record->m_source.number = number;
        record->m_source.result = result;
        list.AddImage(result, std::move(record));
    }

    TempDir dir;
    CReadResultList list;
};

}  // namespace quarn::test
