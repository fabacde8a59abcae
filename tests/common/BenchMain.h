// The main of a GUI benchmark program: one QApplication with a private home,
// then every benchmark the command line asks for.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include "common/PrivateHome.h"

namespace quarn::test {

inline int RunGuiBenchmarks(int argc, char** argv)
{
    UsePrivateHome();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace quarn::test
