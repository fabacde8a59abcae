// Every persistent value of the document, and the one table that loads and saves them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

inline constexpr uint32_t kSystemWindowColour = 0x01000000;  // bit 24: follow the system colour

// The browse options panel's four check values.
struct CFolderPanelValues {
    bool subFolder = false;
    bool ext = false;
    bool mov = false;
    bool str = false;
};

struct CSettings {
    // Config
    uint32_t readMB = 1;
    uint32_t scrollDraw = 1;
    uint32_t subFolder = 0;
    uint32_t ext = 0;
    uint32_t mov = 0;
    uint32_t str = 0;
    uint32_t picAdd = 0;
    uint32_t mask = 1;
    uint32_t lastFilter = 1;
    uint32_t infoBackColor = kSystemWindowColour;
    uint32_t picSize = 0;
    uint32_t customColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    std::vector<uint8_t> folder;  // item list of the folder last chosen; empty: none
    std::string dumpFolder;       // where the scan also writes each image; default ~/pstim
    // Slide
    uint32_t useSpace = 1;
    uint32_t useLButton = 1;
    uint32_t useTime = 0;
    uint32_t time = 3;
    uint32_t kindColor = 0;
    uint32_t color = kSystemWindowColour;
    uint32_t kindMask = 0;
    uint32_t kindRatio = 0;
    uint32_t ratio = 3;
};

}  // namespace quarn
