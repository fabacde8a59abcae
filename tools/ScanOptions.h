// quarn-scan's options: the usage text and the parse of the arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reader/ByteSource.h"

namespace quarn::scantool {

extern const char* const kUsage;

// TimRaw: the image's own bytes as they lie in the file, every field kept;
// Tim: the TIM writer's file, with its positions written as 0.
enum class Format { Tim, TimRaw, Bmp, Png };

struct CToolOptions {
    bool recurse = false, skipStr = false, skipMov = false, json = false, transparent = false, noClut = false;
    std::optional<bool> discNames;
    int bufferMB = 1;
    int picSize = 0;
    SectorMode sectors = SectorMode::automatic;
    std::optional<std::string> extractDir;
    std::optional<Format> format;
    std::optional<int> palette;  // from 1; 0 means all
    std::optional<std::string> collection;
    std::optional<std::string> description;
    std::vector<std::string> paths;
};

// -h or --help: the usage text is the answer, not an error.
struct CHelpAsked {};

class CUsageError {
public:
    explicit CUsageError(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// The options of the arguments; throws CHelpAsked or CUsageError.
CToolOptions ParseOptions(const std::vector<std::string>& args);

// The file name extension of a format, with its dot.
const char* Extension(Format f);

}  // namespace quarn::scantool
