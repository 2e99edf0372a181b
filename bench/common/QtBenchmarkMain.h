#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace vellix::bench {

// The whole main of a benchmark program that needs an application object without a screen: the engine finds
// PDFium beside the program, and the workers' replies arrive through the event loop.
inline int RunWithCoreApplication(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vellix::bench
