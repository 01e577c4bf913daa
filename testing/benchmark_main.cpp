#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

// A benchmark program that draws in windows defines this as true (with external linkage); the
// others run without a display.
extern const bool kirtBenchmarkDrawsWindows __attribute__((weak));

// Every benchmark program runs under the zone the tests run under and with a Qt application
// object, so that local times and Qt's services behave as in the tests.
int main(int argc, char **argv)
{
    qputenv("TZ", "Europe/Berlin");
    const bool drawsWindows = &kirtBenchmarkDrawsWindows != nullptr && kirtBenchmarkDrawsWindows;
    const std::unique_ptr<QCoreApplication> app = drawsWindows ? std::make_unique<QGuiApplication>(argc, argv)
                                                               : std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
