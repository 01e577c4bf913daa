#pragma once

#include "globals/app_state.h"
#include "integrations/sync_coordinator.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace kirt::testing {

// Lets the node writes started so far reach the backend (on the real network, so the event loop
// has to run), moving the test clock only over the short pause before a second try.
inline void waitForWrites(AppState &state, TestClock *clock)
{
    QElapsedTimer waited;
    waited.start();
    while (state.nodeStore().hasInFlight() && waited.elapsed() < 10000) {
        // A failed write is tried again after a short pause of the test clock.
        if (clock) {
            const auto due = clock->timeToNextTimer();
            if (due && *due <= SyncCoordinator::retryDelay) {
                clock->advance(*due);
                continue;
            }
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents();
}

inline void waitForWrites(AppState &state, TestClock &clock)
{
    waitForWrites(state, &clock);
}

} // namespace kirt::testing
