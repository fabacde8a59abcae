// Frame-buffer places and CLUT data for grid records that lack them: records
// loaded from a collection carry neither, so they are read from the source
// files (only the headers and the CLUT, never the pixels).
#pragma once

#include <cstddef>

namespace quarn {

class CReadResultList;

// Fills every record of the list whose VRAM values are unknown, file by
// file, through the sectors of a raw CD image as the scan read it. A record
// whose source cannot be read, or holds another image there now, stays
// unknown. Returns how many records were filled. Takes the list's lock for
// each file; records are otherwise only read by the grid.
size_t FillVramInfo(CReadResultList& list);

}  // namespace quarn
