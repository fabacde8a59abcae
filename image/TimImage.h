// The TIM image record, the header test and the display bitmap it decodes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarn {

class CEntryReader;
class CEntryWriter;
class CFile;
class CReadResult;

// Whether a 4- or 8-bit header must carry the CLUT flag. Games often keep
// such images without a CLUT of their own (the palette lies elsewhere in
// VRAM); `optional` also accepts them, with the pixel block at offset 8.
enum class ClutRule { required, optional };

// Bit depth 4, 8, 16 or 24 when the 8 bytes can start a TIM image, otherwise 0.
int TestTimHeader(const uint8_t* bytes, ClutRule rule = ClutRule::required);

// The bytes of one candidate, read in order from wherever they lie: a file, a
// chunk in memory, the data sectors of a disc image.
class IByteInput {
public:
    virtual ~IByteInput() = default;
    // Reads exactly count bytes; false at a short read. A read error throws
    // the file exception.
    virtual bool ReadExact(void* buffer, size_t count) = 0;
};

// Reads the bytes of a buffer in order.
class CMemoryInput : public IByteInput {
public:
    CMemoryInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool ReadExact(void* buffer, size_t count) override;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Where the blocks of an image lie, counted from its header's first byte, and
// the header values a record keeps.
struct CTimLayout {
    uint8_t depth = 0;  // 4, 8, 16 or 24
    uint16_t clutColors = 0;
    uint16_t clutRows = 0;
    uint16_t x = 0;  // converted to pixels, as kept
    uint16_t y = 0;
    uint16_t width = 0;  // in pixels
    uint16_t height = 0;
    uint32_t clutSize = 0;  // CLUT data bytes, from offset 20
    uint32_t pixelOffset = 0;
    uint32_t pixelSize = 0;
    uint32_t size = 0;  // through the last pixel byte

    bool operator==(const CTimLayout&) const = default;
};

// Where the headers place an image and its CLUT in the frame buffer: the
// pixel block's x in 16-bit units (the layout's x is converted to pixels) and
// the CLUT block's x and y. Not in a collection entry: a record loaded from
// one learns them from its source.
struct CVramPlace {
    uint16_t x = 0;
    uint16_t clutX = 0;
    uint16_t clutY = 0;
    bool known = false;

    bool operator==(const CVramPlace&) const = default;
};

// The places of an image that lies in memory at `tim`, laid out as given.
CVramPlace VramPlaceOf(const uint8_t* tim, const CTimLayout& layout);

// The block positions and sizes of a layout whose header values (depth, CLUT
// colours and rows, width and height) are set, as a scan would have found
// them; false, with the sizes 0, when those values break the rules a scan
// applies.
bool CompleteTimLayout(CTimLayout& layout);

// Where a record's thumbnail lies in its grid cell's thumbnail box.
// Within a cell's box of at most 96 pixels: 16 bits hold every placement a
// scan makes or a collection may bring (loading refuses any other), and keep
// the grid record small.
struct CThumbPlacement {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;

    bool operator==(const CThumbPlacement&) const = default;
};

// Where a record's image came from: its read result (not owned, it owns the
// record), the byte offset of its TIM header in that file and its number
// within the file.
struct CImageSource {
    CReadResult* result = nullptr;
    int64_t offset = -1;
    int32_t number = -1;

    bool operator==(const CImageSource&) const = default;
};

enum class TimLayoutResult {
    image,     // the whole image lies in the bytes given
    notImage,  // the blocks refuse it, whatever follows
    needMore,  // the bytes end before the image does (or before that can be told)
};

// Tests a candidate that lies in memory with the rules of CTimImage::ReadFrom,
// without reading anything else. On `image` the layout is complete.
TimLayoutResult ParseTimLayout(const uint8_t* data, size_t size, CTimLayout& layout,
                               ClutRule rule = ClutRule::required);

// Reads a candidate's header, CLUT block and pixel block header from the
// input, without the pixel data, with the rules of CTimImage::ReadFrom; the
// CLUT data goes into `clut` (emptied for an image without one). False when
// refused or short. A file exception passes through.
bool ReadTimHeaders(IByteInput& input, ClutRule rule, CTimLayout& layout, std::vector<uint8_t>& clut,
                    CVramPlace& place);

// Length of one bitmap row in bytes, rounded up to a multiple of 4.
uint32_t DibRowBytes(int bits, uint32_t width);

// Colour value of the PlayStation (5:5:5 plus the semi-transparency bit).
struct CRgb { uint8_t r, g, b; };
inline CRgb PsColour(uint16_t v)
{
    return { static_cast<uint8_t>((v & 0x1F) * 8), static_cast<uint8_t>(((v >> 5) & 0x1F) * 8),
             static_cast<uint8_t>(((v >> 10) & 0x1F) * 8) };
}

// Size limits a candidate can never exceed; every allocation is checked against them.
inline constexpr uint32_t kMaxTimWidth = 1024;
inline constexpr uint32_t kMaxTimHeight = 512;
inline constexpr uint32_t kMaxClutColors = 256;
inline constexpr uint32_t kMaxClutRows = 256;
inline constexpr uint32_t kDibHeaderSize = 40;

// The bytes of a display bitmap: either owned (allocated with new[], as a
// record read in full or made alone holds them) or lent by the arena of the
// read result that holds the record (a grid record's thumbnail). It reads like
// the owning pointer it replaces; giving it new bytes frees owned ones only.
// Eight bytes: the lent state is the pointer's low bit, which no bitmap start
// uses (new[] and the arena both give even addresses).
class CDibBytes {
public:
    CDibBytes() = default;
    CDibBytes(std::unique_ptr<uint8_t[]> owned) : m_bits(reinterpret_cast<uintptr_t>(owned.release())) {}
    ~CDibBytes() { reset(); }
    CDibBytes(CDibBytes&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    CDibBytes& operator=(CDibBytes&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_bits = other.m_bits;
            other.m_bits = 0;
        }
        return *this;
    }
    CDibBytes& operator=(std::unique_ptr<uint8_t[]> owned)
    {
        reset(owned.release());
        return *this;
    }
    CDibBytes(const CDibBytes&) = delete;
    CDibBytes& operator=(const CDibBytes&) = delete;

    uint8_t* get() const { return reinterpret_cast<uint8_t*>(m_bits & ~uintptr_t{1}); }
    explicit operator bool() const { return m_bits != 0; }
    uint8_t& operator[](size_t i) const { return get()[i]; }
    friend bool operator==(const CDibBytes& a, std::nullptr_t) { return !a; }
    // Takes ownership of bytes allocated with new[] (none when null).
    void reset(uint8_t* owned = nullptr)
    {
        if (m_bits && !IsLent())
            delete[] get();
        m_bits = reinterpret_cast<uintptr_t>(owned);
    }
    // Refers to bytes that someone else keeps alive for longer.
    void Lend(uint8_t* bytes)
    {
        reset();
        m_bits = reinterpret_cast<uintptr_t>(bytes) | (bytes ? 1 : 0);
    }
    bool IsLent() const { return (m_bits & 1) != 0; }

private:
    uintptr_t m_bits = 0;
};

class CTimImage {
public:
    CTimImage() = default;
    ~CTimImage();
    CTimImage(CTimImage&&) noexcept = default;
    CTimImage& operator=(CTimImage&&) noexcept = default;
    CTimImage(const CTimImage&) = delete;
    CTimImage& operator=(const CTimImage&) = delete;

    // Reads one image from the file's current position. A file exception from
    // the read passes through to the caller.
    bool ReadFrom(CFile& file, ClutRule rule = ClutRule::required);
    bool ReadFrom(IByteInput& input, ClutRule rule = ClutRule::required);
    void Clear();
    // Into an empty record: header values, source, thumbnail bitmap and placement.
    void CopyFrom(const CTimImage& other);

    void MakeBitmap();
    // A 4- or 8-bit image that came without a CLUT of its own.
    bool HasNoClut() const { return (m_layout.depth == 4 || m_layout.depth == 8) && m_layout.clutRows == 0; }
    // The rule that reads this record's image again: a record without a CLUT
    // was found with the CLUT optional, whatever the setting is now.
    ClutRule ReReadRule() const { return HasNoClut() ? ClutRule::optional : ClutRule::required; }
    // Keeps a copy of the CLUT data in a grid record (the palette list and the
    // VRAM map read it); size 0 drops it.
    void KeepClut(const uint8_t* clut, uint32_t size);
    void SetPalette(int row);
    void MakeMask(int row);
    void MakeThumbnail(int boxWidth, int boxHeight);
    // Into an empty record: the header values of an image that lies whole in
    // memory (`tim` at its header, laid out as ParseTimLayout found) and its
    // thumbnail, reduced straight from the pixels without the full bitmap.
    // The result is what ReadFrom followed by MakeThumbnail gives, without the
    // pixel and CLUT data.
    void MakeThumbnailFrom(const uint8_t* tim, const CTimLayout& layout, int boxWidth, int boxHeight);
    // The same record without its bitmap: the header values and where the
    // thumbnail would lie in its box. Enough for a line of text about it.
    void DescribeFrom(const uint8_t* tim, const CTimLayout& layout, int boxWidth, int boxHeight);

    // Collection file entry: the 44-byte block and the thumbnail bitmap.
    void SaveEntry(CEntryWriter& file) const;  // throws CFileException
    bool LoadEntry(CEntryReader& file);        // false on a short read or a damaged thumbnail

    // Header values as kept (image x already converted to pixels) and where
    // the blocks lie.
    // A grid record keeps these and its thumbnail; the buffers below are
    // null in it, and the sizes are kept together so that no padding comes
    // between them (a million records are held at once).
    CTimLayout m_layout;
    CThumbPlacement m_thumb;
    CImageSource m_source;
    CVramPlace m_vram;
    uint32_t m_nPixelSize = 0;
    uint32_t m_nClutSize = 0;
    uint32_t m_nMaskSize = 0;
    uint32_t m_nBitmapSize = 0;
    std::unique_ptr<uint8_t[]> m_pPixel;
    std::unique_ptr<uint8_t[]> m_pClut;
    std::unique_ptr<uint8_t[]> m_pMask;
    CDibBytes m_pBitmap;  // packed DIB: header, colour table, rows
};

// Reading the header fields of a packed bitmap (as held by a record).
struct CDibInfo {
    int32_t width = 0;
    int32_t height = 0;
    int bits = 0;
    uint32_t colours = 0;    // colour table entries
    uint32_t rowBytes = 0;
    uint32_t pixelOffset = 0;  // from the start of the packed bitmap
};
// Validates a packed bitmap as this program makes them (40-byte header, 4, 8
// or 24 bits, positive sizes) and that its size matches; false otherwise.
bool ParseDib(const uint8_t* dib, size_t size, CDibInfo& info);
// The rows of a bitmap ParseDib accepted, top row first, `stride` bytes apart
// in `out`: one colour table index per pixel for 4 and 8 bits, red, green,
// blue for 24 bits. Every other reader of a bitmap's pixels builds on this.
void DibRowsUpright(const uint8_t* dib, const CDibInfo& info, uint8_t* out, size_t stride);

}  // namespace quarn
