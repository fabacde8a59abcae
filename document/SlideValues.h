// The slide show's settings as its settings dialog edits them, and the
// values the show runs with, worked out from the settings and the document.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "document/Settings.h"

namespace quarn {

class CTimImage;

// The nine Slide values and the chooser's custom colours, as the settings
// dialog takes and returns them.
struct CSlideValues : CSlideSettings {
    CSlideValues();  // the settings table's Slide defaults; custom colours 0
    explicit CSlideValues(const CSlideSettings& slide) : CSlideSettings(slide) {}
    std::array<uint32_t, 16> customColors{};
};

CSlideValues SlideValuesFrom(const CSettings& settings);
void StoreSlideValues(const CSlideValues& values, CSettings& settings);

// Seconds between timed advances, as the show and the dialog keep them.
inline constexpr uint32_t kMinSlideSeconds = 1;
inline constexpr uint32_t kMaxSlideSeconds = 60;

// What the show runs with.
struct CSlideShowParams {
    uint32_t backColor = kSystemWindowColour;  // colour setting; bit 24 follows the system colour
    bool transparency = false;
    double zoom = 1.0;
    bool useSpace = true;
    bool useLButton = true;
    bool useTime = false;
    int intervalMs = 3000;
    // Puts the palette chosen for an image in place after it is read.
    std::function<void(CTimImage&)> applyPalette;
};

// Background: Color when Kind Color is set, else Info Back Color.
// Transparency: Kind Mask 0 follows Mask, 1 is always, anything else never.
// Zoom: the Ratio step when Kind Ratio is set, else the document's zoom.
// Interval: Time seconds, held within 1 to 60 whatever the store gave.
CSlideShowParams MakeSlideShowParams(const CSettings& settings, double documentZoom);

}  // namespace quarn
