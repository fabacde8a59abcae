// Collection files of 100,000 images for the benchmarks, written once into
// the temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchFiles.h"
#include "image/ReadResult.h"
#include "platform/File.h"

namespace quarn::bench {

constexpr int kImages = 100000;
// FillList shares the images out by whole division, so a count should be a multiple of this: 250
// images would give 2 per result, 200 in all.
constexpr int kFiles = 100;

// A list as a scan leaves it: kFiles results sharing kImages records of one shape.
inline void FillList(CReadResultList& list, int depth, uint32_t size, int images = kImages)
{
    const std::filesystem::path tim = std::filesystem::temp_directory_path() / "quarn-bench-collection.tim";
    {
        const auto bytes = MakeTim(depth, size, size, 7);
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before CFile opens the same path.
        std::ofstream(tim, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    CFile file;
    file.Open(tim.string(), CFile::Mode::Read);
    CTimImage work;
    work.ReadFrom(file);
    work.MakeThumbnail(64, 64);
    for (int f = 0; f < kFiles; ++f) {
        auto result = std::make_unique<CReadResult>();
        result->m_strPath = "/media/disc/DATA" + std::to_string(f) + ".BIN";
        result->m_strDisplayName = "DATA" + std::to_string(f) + ".BIN";
        for (int i = 0; i < images / kFiles; ++i) {
            auto image = std::make_unique<CTimImage>();
            image->CopyFrom(work);
            // Offsets and numbers start again in each result: i = 3 gives offset 6144 and number
            // 4.
            image->m_source.offset = int64_t(i) * 2048;
            image->m_source.number = i + 1;
            // The pointer stays good after the list takes the result over, since moving a
            // unique_ptr doesn't move the object.
            image->m_source.result = result.get();
            result->m_images.push_back(std::move(image));
        }
        list.AddResult(std::move(result));
    }
}

inline std::string CollectionFile(const char* name, int depth, uint32_t size, int images = kImages)
{
    const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
    // Only the name decides whether a file is reused. Each name must therefore stay with one
    // depth, size and count, and a change to what is written needs a new name or the old file
    // deleted.
    if (!std::filesystem::exists(p)) {
        CReadResultList list;
        FillList(list, depth, size, images);
        list.SaveCollection(p.string(), "bench", 0);
    }
    return p.string();
}

}  // namespace quarn::bench
