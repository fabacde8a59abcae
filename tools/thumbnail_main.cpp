// The thumbnailer runs unattended on whatever file a file manager shows, so
// it limits its own time and memory; the scan limit bounds the work anyway.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/Thumbnailer.h"

namespace {

extern "C" void OnTimeout(int)
{
    _exit(quarn::kThumbnailFailed);
}

void LimitResources()
{
    const rlimit cpu{10, 10};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers reserve far more address space than this.
    const rlimit memory{512ull << 20, 512ull << 20};
    setrlimit(RLIMIT_AS, &memory);
#endif
    struct sigaction action = {};
    action.sa_handler = OnTimeout;
    sigaction(SIGALRM, &action, nullptr);
    sigaction(SIGXCPU, &action, nullptr);
    alarm(30);
}

}  // namespace

int main(int argc, char** argv)
{
    LimitResources();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const int status = quarn::RunThumbnailer(args, error);
    if (status != quarn::kThumbnailOk)
        std::fprintf(stderr, "quarn-thumbnail: %s\n", error.c_str());
    return status;
}
