// Reads again, from its source file, an image the scan found. Every reader
// of a whole image after the scan (the detail pane, the slide show, the
// extraction of quarn-scan) goes through here, so that each reads through
// the same sectors the scan read and takes only the image the scan saw.
#pragma once

#include <cstdint>
#include <string>

#include "reader/ByteSource.h"

namespace quarn {

class CReadResult;
class CTimImage;
struct CTimLayout;

// What the scan recorded of an image, to tell it from another image that a
// file rewritten since the scan may now hold at the same place.
struct CImageShape {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint16_t clutRows = 0;
    bool operator==(const CImageShape&) const = default;
};
// The shape of the image a record's layout describes.
CImageShape ShapeOf(const CTimLayout& layout);

// Everything a re-read takes from a grid record, copied while the list's lock
// is held so that the reader may go on appending while the file is read.
struct CReReadRequest {
    CReadResult* result = nullptr;  // not owned; null: nothing to read
    std::string path;
    int64_t offset = -1;
    int32_t number = -1;
    CImageShape shape;
};

// The request for a record; call it with the record's list locked.
CReReadRequest ReReadRequestOf(const CTimImage& record);

// Reads the image whose header lies at `offset` of an open byte source into
// `out` (cleared first), through the sectors the source was opened with. True
// only when an image of exactly `shape` was read there; a read error gives
// false and an empty `out`. Never throws a file exception.
bool ReReadImage(CByteSource& source, int64_t offset, const CImageShape& shape, CTimImage& out);

// The same from a path, opened with `sectors` for this one read.
bool ReReadImage(const std::string& path, int64_t offset, const CImageShape& shape, CTimImage& out,
                 SectorMode sectors = SectorMode::automatic);

// Reads the requested image and stamps it as the record it came from: its
// read result, offset and number. False (and `out` empty) when there is no
// record, the file cannot be read or holds another image there now.
bool ReReadImage(const CReReadRequest& request, CTimImage& out, SectorMode sectors = SectorMode::automatic);

}  // namespace quarn
