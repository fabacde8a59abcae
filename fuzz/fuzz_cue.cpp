// Parsing damaged cue sheets, and expanding a list that holds one: the sheet
// is written beside a track file it may name, and what the list becomes must
// name only files of the sheet's folder (or as the sheet writes them).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFile.h"
#include "reader/CueSheet.h"
#include "reader/FileList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    quarn::CCueSheet sheet;
    if (quarn::ParseCueSheet(text, sheet)) {
        if (sheet.files.empty())
            abort();
        for (const auto& f : sheet.files)
            if (f.name.empty() || f.tracks.empty())
                abort();
    }
    // The input under a name that ends in .cue.
    static const std::string path = quarn::fuzz::InputPath("cue") + ".cue";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size && std::fwrite(data, 1, size, f) != size)
            abort();
        std::fclose(f);
    } else {
        abort();
    }
    const bool read = size > 0 && size <= quarn::kMaxCueSheetBytes && quarn::ParseCueSheet(text, sheet);
    const std::vector<std::string> files = quarn::ExpandCueSheets({path});
    for (const std::string& f : files)
        if (read && (f == path || quarn::IsCueName(f)))
            abort();  // a sheet is never read through a sheet
    return 0;
}
