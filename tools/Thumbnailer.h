// quarn-thumbnail: a PNG of the first TIM image of a file, for the desktop's
// thumbnail service (which runs it as "quarn-thumbnail INPUT OUTPUT SIZE").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

class CTimImage;

// Exit status: thumbnail written; no image found or the input or output
// failed; a usage error.
enum : int { kThumbnailOk = 0, kThumbnailFailed = 1, kThumbnailUsage = 2 };

// How much of a file is searched for its first image: a TIM file holds it at
// its start, and a large file of another kind must not keep the service busy.
inline constexpr uint64_t kThumbnailScanLimit = 32ull << 20;
inline constexpr int kMaxThumbnailSize = 1024;

// The first image whose header lies in the first scanLimit bytes of path,
// found by the scan the window runs (through a disc image's sectors, a cue
// sheet's first data track) and read in full with its display bitmap
// (palette 0). False when there is none or the file cannot be read.
bool FindFirstImage(const std::string& path, uint64_t scanLimit, CTimImage& out);

// RGB pixels (top-down, no padding) reduced by area averaging to fit a
// size × size square with the aspect kept; smaller images keep their size.
std::vector<uint8_t> FitPixels(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height, uint32_t size,
                               uint32_t& outWidth, uint32_t& outHeight);

// The whole tool over its arguments (without the program name).
// The PNG is written beside OUTPUT and renamed over it, so nothing
// half-written is ever found under the name.
int RunThumbnailer(const std::vector<std::string>& args, std::string& error);

}  // namespace quarn
