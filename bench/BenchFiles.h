// Test data for the benchmarks, written once into the temporary folder so
// that every run reads it from the page cache.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/TimBuilder.h"

namespace quarn::bench {

// A TIM image of the given depth (4, 8, 16) and size in pixels, noisy pixels.
inline std::vector<uint8_t> MakeTim(int depth, uint32_t width, uint32_t height, uint32_t seed)
{
    std::mt19937 rng(seed);
    test::TimShape shape;
    shape.depth = depth;
    shape.clutColors = depth == 4 ? 16 : depth == 8 ? 256 : 0;
    shape.clutRows = depth <= 8 ? 1 : 0;
    shape.w = static_cast<uint16_t>(depth == 4 ? width / 4 : depth == 8 ? width / 2 : width);
    shape.h = static_cast<uint16_t>(height);
    std::vector<uint8_t> v = test::BuildTim(shape);
    const size_t clutBytes = size_t(shape.clutColors) * shape.clutRows * 2;
    const size_t pixelsAt = v.size() - test::PixelBytes(shape);
    for (size_t i = 0; i < clutBytes; i += 2) {
        const uint32_t c = rng() & 0x7FFF;
        v[20 + i] = static_cast<uint8_t>(c);
        v[20 + i + 1] = static_cast<uint8_t>(c >> 8);
    }
    for (size_t i = pixelsAt; i < v.size(); ++i)
        v[i] = static_cast<uint8_t>(rng());
    return v;
}

inline std::string WriteOnce(const std::string& name, const std::vector<uint8_t>& (*make)())
{
    const std::filesystem::path p = std::filesystem::temp_directory_path() / ("quarn-bench-" + name);
    if (!std::filesystem::exists(p)) {
        const auto& bytes = make();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return p.string();
}

}  // namespace quarn::bench
