#include <unistd.h>

#include <csignal>
#include <iostream>

#include "tools/ScanTool.h"

int main(int argc, char** argv)
{
    // A closed pipe on standard output is reported and gives exit status 1
    // (EPIPE), instead of a silent death by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    quarn::RemoveTemporaryFilesOnSignals();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return quarn::RunScanTool(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
