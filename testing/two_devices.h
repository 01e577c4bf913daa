#pragma once

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "support/device_store.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace kirt::testing {

// One user on two devices against the local backend, each through a full session load: the
// first device's state is there from the start, the second one's is made when a test asks.
class TwoDevices : public ::testing::Test {
protected:
    TwoDevices() { messenger.mount(&host); }
    ~TwoDevices() override
    {
        // The funnel events a load sends on its own are answered before the backend goes.
        QElapsedTimer waited;
        waited.start();
        while ((first.onboardingBusy() || (second && second->onboardingBusy())) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        second.reset();
        setSharedPrefs(&backend.prefs);
    }

    // The second device, signed in as the same user with a device store of its own; its
    // session is not started yet.
    AppState &makeSecond()
    {
        setSharedPrefs(&otherPrefs);
        second.emplace(AppState::Services {.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger});
        return *second;
    }

    SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState first {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    QTemporaryDir otherDir;
    DeviceStore otherPrefs {otherDir.filePath(QStringLiteral("prefs.json"))};
    std::optional<AppState> second;
};

} // namespace kirt::testing
