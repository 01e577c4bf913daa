#include "app_start.h"

#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QCoroTask>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The tests compile as the release build does: Qt's debug code off and the optimiser on, so a
// fault that only a release build shows (GCC's coroutine frames among them) shows here too.
TEST(BuildSettings, TestsCompileAsTheReleaseBuild)
{
#ifndef QT_NO_DEBUG
    ADD_FAILURE() << "QT_NO_DEBUG is not defined: build the tests as scripts/test.sh does";
#endif
#ifndef __OPTIMIZE__
    ADD_FAILURE() << "the tests are not optimised: build them as scripts/test.sh does";
#endif
}

TEST(StartUp, StoreBeforeClientAndTheRootOnlyOnceTheClientIsReady)
{
    testing::TestClock clock {QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    QStringList log;
    StartUpSteps steps;
    steps.openDeviceStore = [&] { log << u"store"_s; };
    steps.trustRootCertificates = [&] { log << u"roots"_s; };
    steps.startBackendClient = [&]() -> QCoro::Task<void> {
        log << u"client started"_s;
        co_await Clock::current().delay(std::chrono::milliseconds(300));
        log << u"client ready"_s;
    };
    steps.startTextOverrides = [&] { log << u"texts"_s; };
    steps.startMaintenance = [&] { log << u"maintenance"_s; };
    steps.startPendingConsent = [&] { log << u"consent"_s; };
    steps.showRoot = [&] { log << u"root"_s; };

    QCoro::Task<void> start = runStartUp(steps);
    EXPECT_EQ(log, (QStringList {u"store"_s, u"roots"_s, u"client started"_s}))
        << "nothing after the client runs before it is ready";
    clock.advance(std::chrono::milliseconds(300));
    testing::runTask(std::move(start));
    EXPECT_EQ(log, (QStringList {u"store"_s, u"roots"_s, u"client started"_s, u"client ready"_s, u"texts"_s,
                                 u"maintenance"_s, u"consent"_s, u"root"_s}));
}

} // namespace
} // namespace kirt
