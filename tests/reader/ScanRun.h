// What the scan's tests share: a sink that records what it gets, one run
// of the engine, the ways a file's search is shared out, and a file of many
// small images.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "reader/ScanEngine.h"
#include "tests/common/TimBuilder.h"

namespace quarn::scan_test {

inline constexpr size_t kMiB = 1024 * 1024;

class CRecordingSink : public IScanSink {
public:
    void AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record) override
    {
        list.AddImage(result, std::move(record));
        if (onImage)
            onImage(*result);
    }
    // As the window takes them: a run's records moved at once.
    bool TakesRecords() const override { return moves; }
    void AddImages(CReadResultList& list, CReadResult* result, CImageRecords& records, size_t count) override
    {
        list.AddImages(result, records, count);
        if (onImage)
            onImage(*result);
    }
    void PostProgress(int code) override { codes.push_back(code); }
    void ReadFailed(const CReadResult&, int32_t cause) override { failures.push_back(cause); }

    bool moves = false;
    std::vector<int> codes;
    std::vector<int32_t> failures;
    std::function<void(CReadResult&)> onImage;
};

struct CScanRun {
    CReadResultList list;
    CReadProgress progress;
    CManualResetEvent abort{false};
    CRecordingSink sink;

    bool Scan(const std::vector<std::string>& files, CScanOptions options = {}, CScanTuning tuning = {})
    {
        CScanEngine engine(list, progress, abort);
        engine.SetTuning(tuning);
        return engine.ScanFiles(files, options, sink);
    }
};

// The ways a file's search is shared out: the defaults, one thread, and a
// pool with runs so small that images lie across many run ends (and a run
// of a few steps, whose step ends are crossed too).
struct CSplit {
    int readMB;
    CScanTuning tuning;
};
inline const CSplit kSplits[] = {
    {1, {}}, {2, {}}, {1, {1, 4099}}, {1, {2, 300007}}, {1, {8, 4099}}, {1, {8, 65536}},
};
inline std::string Describe(const CSplit& split)
{
    return "ReadMB " + std::to_string(split.readMB) + ", workers " + std::to_string(split.tuning.workers) +
           ", run " + std::to_string(split.tuning.chunkBytes);
}

inline CScanOptions Options(int readMB, const std::string& dumpFolder = {})
{
    CScanOptions options;
    options.readMB = readMB;
    options.dumpFolder = dumpFolder;
    return options;
}

inline void Place(std::vector<uint8_t>& data, size_t at, const std::vector<uint8_t>& tim)
{
    if (data.size() < at + tim.size())
        data.resize(at + tim.size());
    std::copy(tim.begin(), tim.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

struct CPlaced {
    size_t at;
    size_t size;
};
inline std::vector<uint8_t> ManyImages(size_t length, std::vector<CPlaced>& placed)
{
    std::vector<uint8_t> data(length, 0);
    std::mt19937 rng(11);
    for (size_t at = 33; at + 4000 < length; at += 1000 + rng() % 6000) {
        const auto tim = test::BuildTim({.depth = 16, .w = static_cast<uint16_t>(1 + rng() % 40), .h = 3});
        Place(data, at, tim);
        placed.push_back({at, tim.size()});
    }
    return data;
}

}  // namespace quarn::scan_test
