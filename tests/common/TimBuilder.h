// Builds TIM bytes and temporary files for tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quarn::test {

// A plain description of an image is turned into TIM bytes: identifier, flags, an optional CLUT
// block, then the pixel block. The length fields can be overridden without changing the data that
// follows, which gives files whose headers disagree with their contents. The temporary folder puts
// such bytes on disk for code that reads from a path, and its files last only as long as the
// object.
struct TimShape {
    int depth = 4;
    uint16_t clutColors = 16;
    uint16_t clutRows = 1;
    uint16_t x = 0, y = 0;
    uint16_t w = 4;  // in 16-bit units, as stored
    uint16_t h = 16;
    uint32_t clutLength = 0xFFFFFFFF;   // block length fields as stored; default: the right value
    uint32_t pixelLength = 0xFFFFFFFF;
    uint8_t fill = 0;  // first pixel/CLUT byte; the rest count up from it
    bool noClut = false;  // 4- and 8-bit: no CLUT flag and no CLUT block
    uint16_t clutX = 0, clutY = 480;
};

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

// Widths count 16-bit units, so 4, 8 and 16-bit images all come to 2 * w * h bytes. A 24-bit row
// holds whole pixels only: w = 4 is 8 bytes, which fits 2 pixels, so 6 bytes are counted.
inline uint64_t PixelBytes(const TimShape& s)
{
    const uint64_t w = s.w, h = s.h;
    switch (s.depth) {
    case 4: return 4 * w * h / 2;
    case 8: return 2 * w * h;
    case 16: return 2 * w * h;
    default: return 3 * (2 * w / 3) * h;
    }
}

inline std::vector<uint8_t> BuildTim(const TimShape& s)
{
    std::vector<uint8_t> v;
    Put32(v, 0x10);
    const bool clut = s.depth <= 8 && !s.noClut;
    // The low bits give the depth and 8 says a CLUT block follows, so an 8-bit image with its CLUT
    // has flags 9.
    const uint32_t flags = (s.depth == 4 ? 0 : s.depth == 8 ? 1 : s.depth == 16 ? 2 : 3) | (clut ? 8 : 0);
    Put32(v, flags);
    uint8_t next = s.fill;
    if (clut) {
        const uint32_t clutBytes = uint32_t(s.clutColors) * s.clutRows * 2;
        // A block's length includes its own 12-byte header: 16 colors in one row give 32 + 12 =
        // 44.
        Put32(v, s.clutLength != 0xFFFFFFFF ? s.clutLength : clutBytes + 12);
        Put16(v, s.clutX);
        Put16(v, s.clutY);
        Put16(v, s.clutColors);
        Put16(v, s.clutRows);
        for (uint32_t i = 0; i < clutBytes; ++i)
            v.push_back(next++);
    }
    const uint64_t pixels = PixelBytes(s);
    Put32(v, s.pixelLength != 0xFFFFFFFF ? s.pixelLength : uint32_t(pixels + 12));
    Put16(v, s.x);
    Put16(v, s.y);
    Put16(v, s.w);
    Put16(v, s.h);
    // The count runs on from the CLUT bytes and wraps after 255. With the default shape the CLUT
    // takes 0 to 31 and the pixels start at 32.
    for (uint64_t i = 0; i < pixels; ++i)
        v.push_back(next++);
    return v;
}

// A folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quarn-test-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the real name is known only after the
        // call.
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = tmpl;
    }
    ~TempDir()
    {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::string p = File(name);
        // The stream is a temporary, closed at the end of this statement, so the file can be
        // opened as soon as the path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixtures folder beside the project, or empty when it is absent.
inline std::string FixturesDir()
{
    const std::filesystem::path p = std::filesystem::path(QUARN_SOURCE_DIR) / ".." / "shared" / "fixtures";
    return std::filesystem::is_directory(p) ? p.lexically_normal().string() : std::string();
}

}  // namespace quarn::test
