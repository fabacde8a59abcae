// An image's own bytes as they lie in its file, for a copy that keeps every
// field of the original (VRAM positions, flags, block lengths) as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/TimImage.h"
#include "reader/ByteSource.h"
#include "reader/ReRead.h"

namespace quarn {

// Passes reads on to another input and keeps a copy of every byte read.
class CRecordingInput : public IByteInput {
public:
    CRecordingInput(IByteInput& inner, std::vector<uint8_t>& bytes) : m_inner(inner), m_bytes(bytes) {}
    bool ReadExact(void* buffer, size_t count) override;

private:
    IByteInput& m_inner;
    std::vector<uint8_t>& m_bytes;
};

// How many bytes the TIM whose first bytes (up to and including its pixel
// block's 12-byte header) are `head` takes in its file: the header, the CLUT
// block and the pixel block as its width in 16-bit units and its height
// describe them. 0 when head is too short to tell.
uint64_t TimExtentFromHead(const uint8_t* head, size_t size);

// Reads the image whose header lies at `fileOffset` through `source`, as the
// scan read it, into `image` (cleared first), and its own bytes into
// `bytes`: every byte from its header to the end of its pixel block, the
// user data of a raw image's sectors without their sector headers. A 24-bit
// image whose width in 16-bit units is not a multiple of 3 keeps the part of
// its rows the record leaves out. With `shape` given, only an image of that
// shape counts. False (both emptied) when no whole image lies there; *cause,
// when given, receives the file exception's cause of a read error, or
// endOfFile when the file ends inside the image. Never throws.
bool ReadImageAsFound(CByteSource& source, uint64_t fileOffset, const CImageShape* shape, CTimImage& image,
                      std::vector<uint8_t>& bytes, int32_t* cause = nullptr);

// The same for the image at `offset` of the file at `path`, opened for this
// read alone (read through its sectors unless `mode` is off).
bool ReadImageAsFound(const std::string& path, int64_t offset, const CImageShape& shape, CTimImage& image,
                      std::vector<uint8_t>& bytes, SectorMode mode = SectorMode::automatic, int32_t* cause = nullptr);

}  // namespace quarn
