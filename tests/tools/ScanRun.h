// quarn-scan run inside the test, with its status and what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/ScanTool.h"

namespace quarn::test {

struct CRun {
    int status;
    std::string out, err;
};

inline CRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = RunScanTool(args, out, err, false);
    return {status, out.str(), err.str()};
}

}  // namespace quarn::test
