// quarn-scan --extract: every image found written into a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "reader/ByteSource.h"
#include "tools/ScanOptions.h"
#include "tools/ScanOutput.h"

namespace quarn::scantool {

// The system's limit on one file name, in bytes.
constexpr size_t kMaxNameBytes = 255;
// Room kept for "_N" palette suffixes, a collision suffix and the extension.
constexpr size_t kNameReserve = 40;
// How many "~N" names an extraction tries before it gives the image up.
constexpr int kMaxNameTries = 100000;

// Writes every image found into the extract folder under the Save
// command's name, never over a file written earlier in the same run.
class CExtractor {
public:
    CExtractor(const CToolOptions& options, COutput& output)
        : m_dir(*options.extractDir), m_format(options.format.value_or(Format::Tim)),
          m_palette(options.palette.value_or(1)), m_transparent(options.transparent), m_sectors(options.sectors),
          m_output(output)
    {
        if (!m_dir.empty() && m_dir.back() != '/')
            m_dir += '/';
    }

    // False when some file could not be written. Files are named after
    // `stem` (whose extension is dropped) and `number`.
    bool Extract(const CReadResult& result, const CTimImage& record, const std::string& stem, int32_t number);

    size_t MissingPalette() const { return m_missingPalette; }

private:
    // Every file is made new: a name that is taken, by the user's file, by a
    // link planted there or by an earlier image of this run, moves on to the
    // next free "~N" name.
    bool Write(CTimImage& image, const std::string& base, int palette);

    std::string m_dir;
    Format m_format;
    int m_palette;
    bool m_transparent;
    SectorMode m_sectors;
    COutput& m_output;
    std::string m_sourcePath;
    CByteSource m_source;
    std::vector<uint8_t> m_found;  // the image's own bytes, for tim-raw
    size_t m_missingPalette = 0;
    bool m_stopped = false;  // the folder takes no more files
};

}  // namespace quarn::scantool
