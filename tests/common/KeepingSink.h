// A scan sink that keeps every record in the list and nothing else: what
// the tests and benchmarks of a scan look at afterwards.
#pragma once

#include <memory>

#include "reader/ScanEngine.h"

namespace quarn::test {

class CKeepingSink : public IScanSink {
public:
    void AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record) override
    {
        list.AddImage(result, std::move(record));
    }
    void PostProgress(int) override {}
};

}  // namespace quarn::test
