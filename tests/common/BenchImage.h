// The large image a display benchmark shows, filed as the scan files it.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "common/TimBuilder.h"
#include "image/ReadResult.h"
#include "platform/File.h"

namespace quarn::test {

// 1024 pixels across either way (24-bit pixels take 1.5 units each), 512 down.
inline TimShape LargeTim(int depth, uint16_t clutRows)
{
    TimShape shape;
    shape.depth = depth;
    shape.clutColors = 256;
    shape.clutRows = clutRows;
    shape.w = depth == 24 ? 1536 : 512;
    shape.h = 512;
    return shape;
}

// Writes the image to `dir` and adds one read result to `list` holding the
// record the scan would have made of it; aborts when it does not read back.
inline void AddBenchImage(const TempDir& dir, const TimShape& shape, CReadResultList& list)
{
    const std::string path = dir.Write("large.tim", BuildTim(shape));
    auto result = std::make_unique<CReadResult>();
    result->m_strPath = path;
    result->m_strDisplayName = DisplayNameOf(path);
    CTimImage work;
    CFile file;
    if (!file.Open(path, CFile::Mode::Read) || !work.ReadFrom(file))
        std::abort();
    auto record = std::make_unique<CTimImage>();
    record->CopyFrom(work);
    record->m_source.offset = 0;
    record->m_source.number = 1;
    record->m_source.result = result.get();
    CReadResult* raw = result.get();
    list.AddResult(std::move(result));
    list.AddImage(raw, std::move(record));
}

}  // namespace quarn::test
