#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Every benchmark program runs under the zone the tests run under and with a Qt application
// object, so that local times and Qt's services behave as in the tests.
int main(int argc, char **argv)
{
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
