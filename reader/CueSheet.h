// Cue sheets: the text file beside a disc image that names its track files
// and the mode of each track. A sheet is read only for the files it names;
// the files themselves are read like any other, through their own sectors.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarn {

inline constexpr size_t kMaxCueSheetBytes = 64 * 1024;

enum class CueTrackMode {
    mode1_2048,
    mode1_2352,
    mode2_2336,
    mode2_2352,
    audio,
    other,  // a mode this reader does not know (CDG, CDI, ...): no file data
};

struct CCueFile {
    std::string name;  // as the sheet writes it
    std::vector<CueTrackMode> tracks;
    // True when a track of the file holds data (a file of audio tracks only
    // is music, and a search of its bytes finds only noise).
    bool HasData() const;
};

struct CCueSheet {
    std::vector<CCueFile> files;
};

// True for a name that ends in ".cue" in any case.
bool IsCueName(const std::string& path);

// Parses the text of a sheet. False when it is no cue sheet: binary bytes,
// a FILE line without name and type, a TRACK line without number and mode
// or before any FILE, a FILE without a TRACK, or no FILE at all. Every other
// command (INDEX, PREGAP, REM, ...) only describes the disc and is ignored.
bool ParseCueSheet(const std::string& text, CCueSheet& out);

// Reads and parses the sheet at `path`: a regular file of at most 64 KiB.
bool ReadCueSheet(const std::string& path, CCueSheet& out);

// The path of a file a sheet names: relative to the sheet's folder (or
// absolute as written); where no file has the exact name but one in that
// folder differs from it only in the case of its letters, that one.
std::string CueFilePath(const std::string& sheetPath, const std::string& name);

}  // namespace quarn
