#pragma once

#include <functional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The entry point's steps. The device store is open before the backend client starts, the
// client is set up before the first frame, and the three services that refresh from the
// backend are started without waiting, so the first frame shows their cached state.
struct StartUpSteps {
    std::function<void()> openDeviceStore;
    // Only starts the read of the roots; it must not hold up the first frame.
    std::function<void()> trustRootCertificates;
    // A failure is the step's own to report; the start goes on signed out.
    std::function<QCoro::Task<void>()> startBackendClient;
    std::function<void()> startTextOverrides;
    std::function<void()> startMaintenance;
    std::function<void()> startPendingConsent;
    std::function<void()> showRoot;
};

// Runs the steps in that order.
QCoro::Task<void> runStartUp(StartUpSteps steps);

} // namespace kirt
