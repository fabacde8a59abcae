// The scan sink of the fuzz targets: every thumbnail the scan makes must be
// well formed; the records are kept in the list, in the order found.
#pragma once

#include <cstdlib>
#include <memory>

#include "image/ReadResult.h"
#include "image/TimImage.h"
#include "reader/ScanEngine.h"

namespace quarn::fuzz {

class CCheckingSink : public IScanSink {
public:
    void AddImage(CReadResultList& list, CReadResult* result, std::unique_ptr<CTimImage> record) override
    {
        CDibInfo info;
        if (!ParseDib(record->m_pBitmap.get(), record->m_nBitmapSize, info))
            abort();
        list.AddImage(result, std::move(record));
    }
    void PostProgress(int) override {}
};

}  // namespace quarn::fuzz
