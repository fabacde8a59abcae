/*
 * Turns a TIM record or a packed bitmap into the bytes of a standalone file, writes them by
 * rename, and makes the file name an export offers. The format writers build their headers in
 * memory and pass one or two byte ranges to WriteFileParts, which chooses between creating and
 * replacing and copies the outcome into the caller's CWriteStatus. No state is kept between calls.
 */
#include "image/Writers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "image/ByteOrder.h"
#include "image/TimImage.h"
#include "platform/File.h"

namespace quarn {
namespace {

// Width in the 16-bit units a TIM pixel block stores: 320 pixels give 80 at 4 bits, 160 at 8, 320
// at 16 and 480 at 24.
uint32_t TimWidthUnits(int depth, uint32_t width)
{
    switch (depth) {
    case 4: return width / 4;
    case 8: return width / 2;
    case 16: return width;
    default: return width * 3 / 2;
    }
}

// Written beside and moved into place only while the name is free, so a
// failed or interrupted write leaves nothing under it.
bool WriteNew(const std::string& path, const uint8_t* a, size_t an, const uint8_t* b, size_t bn,
              CWriteStatus& status)
{
    bool taken = false;
    const FileWriteResult r = WriteNewFileByRename(
        path,
        [&](CFile& file) {
            // Runs only once the temporary file is open, so a name found taken beforehand leaves
            // created false.
            status.created = true;
            if (an)
                file.Write(a, an);
            if (bn)
                file.Write(b, bn);
        },
        &taken);
    status.exists = taken;
    status.cause = r.cause;
    status.osError = r.osError;
    return r.Ok();
}

}  // namespace

bool WriteFileParts(const std::string& path, WriteMode mode, const uint8_t* a, size_t an, const uint8_t* b,
                    size_t bn, CWriteStatus* status)
{
    CWriteStatus local;
    CWriteStatus& s = status ? *status : local;
    s = CWriteStatus{};
    if (mode == WriteMode::CreateNew)
        return WriteNew(path, a, an, b, bn, s);

    // Nothing there yet: made as a new file, which never replaces one. A name
    // taken meanwhile falls through to the replacement.
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as present and goes on to
    // WriteFileByRename, which refuses it.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        if (WriteNew(path, a, an, b, bn, s))
            return true;
        if (!s.exists)
            return false;
        // Clears what the first try reported, so that the status describes the replacement alone.
        s = CWriteStatus{};
    }
    const FileWriteResult r = WriteFileByRename(path, [&](CFile& file) {
        s.created = true;
        if (an)
            file.Write(a, an);
        if (bn)
            file.Write(b, bn);
    });
    s.cause = r.cause;
    s.osError = r.osError;
    if (r.Ok())
        return true;
    // The temporary file is gone again; the target was never touched.
    s.created = false;
    return false;
}

std::vector<uint8_t> BuildTimFile(const CTimImage& image)
{
    const int depth = image.m_layout.depth;
    // An image found without a CLUT is written as it was found.
    const bool clut = (depth == 4 || depth == 8) && image.m_layout.clutRows > 0;
    // A missing CLUT buffer still gets its 12-byte block header, because the flag word announces
    // the block.
    const size_t clutBytes = clut && image.m_pClut ? image.m_nClutSize : 0;
    const size_t pixelBytes = image.m_pPixel ? image.m_nPixelSize : 0;
    // Zero-filled, so the x and y fields that no Put call touches stay 0. A 32-byte CLUT and 2048
    // bytes of pixels make 8 + 44 + 12 + 2048 = 2112 bytes.
    std::vector<uint8_t> out(8 + (clut ? 12 + clutBytes : 0) + 12 + pixelBytes);
    uint8_t* p = out.data();
    Put32(p, 0x10);
    // The depth code, plus 8 when a CLUT block follows: 8 or 9 for a 4- or 8-bit image with a
    // CLUT, 2 for 16 bits.
    Put32(p + 4, (depth == 4 ? 0u : depth == 8 ? 1u : depth == 16 ? 2u : 3u) | (clut ? 8u : 0u));
    p += 8;
    if (clut) {
        Put32(p, static_cast<uint32_t>(clutBytes + 12));
        Put16(p + 8, image.m_layout.clutColors);
        Put16(p + 10, image.m_layout.clutRows);
        if (clutBytes)
            std::memcpy(p + 12, image.m_pClut.get(), clutBytes);
        p += 12 + clutBytes;
    }
    Put32(p, static_cast<uint32_t>(pixelBytes + 12));
    Put16(p + 8, TimWidthUnits(depth, image.m_layout.width));
    Put16(p + 10, image.m_layout.height);
    if (pixelBytes)
        std::memcpy(p + 12, image.m_pPixel.get(), pixelBytes);
    return out;
}

bool WriteTimFile(const std::string& path, const CTimImage& image, WriteMode mode, CWriteStatus* status)
{
    const std::vector<uint8_t> bytes = BuildTimFile(image);
    return WriteFileParts(path, mode, bytes.data(), bytes.size(), nullptr, 0, status);
}

std::vector<uint8_t> BuildBitmapFileHeader(uint32_t dibSize, int bits)
{
    std::vector<uint8_t> h(14, 0);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h.data() + 2, dibSize + 14);
    // Offset of the pixels: 14 + 40 header bytes and four per colour table entry, so 118 at 4 bits
    // and 1078 at 8.
    Put32(h.data() + 10, bits <= 8 ? 54u + 4u * (1u << bits) : 54u);
    return h;
}

bool WriteBitmapFile(const std::string& path, const uint8_t* dib, uint32_t dibSize, WriteMode mode,
                     CWriteStatus* status)
{
    // The bit count sits at byte 14 of the bitmap header and is read only when the whole header is
    // there. Here 24 stands for any depth without a colour table.
    const int bits = dib && dibSize >= kDibHeaderSize ? Get16(dib + 14) : 24;
    const std::vector<uint8_t> header = BuildBitmapFileHeader(dibSize, bits > 0 && bits <= 8 ? bits : 24);
    return WriteFileParts(path, mode, header.data(), header.size(), dib, dib ? dibSize : 0, status);
}

std::string ReplaceControlCharacters(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '_';
        } else if (c == 0xC2 && i + 1 < name.size() && static_cast<uint8_t>(name[i + 1]) >= 0x80 &&
                   static_cast<uint8_t>(name[i + 1]) < 0xA0) {
            out += '_';  // U+0080 to U+009F, the C1 controls
            // Skips the second byte too, so the pair C2 85 becomes a single '_', while C2 A0 is
            // kept.
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

size_t Utf8Prefix(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text.size();
    // text[end] is the first byte left out; while it is a continuation byte, the cut would split a
    // character. For the bytes C3 A9 and max 1, end goes from 1 to 0.
    size_t end = max;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

std::string DefaultImageName(const std::string& displayName, int32_t number, int clutRows, int paletteIndex,
                             size_t maxBytes)
{
    std::string name = ReplaceControlCharacters(displayName);
    // "a.b.tim" becomes "a.b", and ".tim" stays whole.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string suffix = "_" + std::to_string(number);
    if (clutRows > 1)
        suffix += "_" + std::to_string(paletteIndex + 1);
    // Only the name gives way, not the suffix: with maxBytes 10 and "_12_3" it keeps at most 5
    // bytes.
    name.resize(Utf8Prefix(name, maxBytes > suffix.size() ? maxBytes - suffix.size() : 0));
    return name + suffix;
}

}  // namespace quarn
