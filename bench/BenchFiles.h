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

namespace quarn::bench {

inline void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A TIM image of the given depth (4, 8, 16) and size in pixels, noisy pixels.
inline std::vector<uint8_t> MakeTim(int depth, uint32_t width, uint32_t height, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    Put32(v, 0x10);
    Put32(v, depth == 4 ? 8 : depth == 8 ? 9 : 2);
    if (depth <= 8) {
        const uint32_t colours = depth == 4 ? 16 : 256;
        Put32(v, 12 + colours * 2);
        Put32(v, 0);
        Put16(v, colours);
        Put16(v, 1);
        for (uint32_t i = 0; i < colours; ++i)
            Put16(v, rng() & 0x7FFF);
    }
    const uint32_t units = depth == 4 ? width / 4 : depth == 8 ? width / 2 : width;
    const uint32_t bytes = units * 2 * height;
    Put32(v, 12 + bytes);
    Put32(v, 0);
    Put16(v, units);
    Put16(v, height);
    for (uint32_t i = 0; i < bytes; ++i)
        v.push_back(static_cast<uint8_t>(rng()));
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
