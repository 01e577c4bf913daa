/*
 * Runs the start's steps in turn and suspends only at the backend client, whose exception would
 * skip the rest.
 */
#include "app_start.h"

#include <QCoroTask>

namespace kirt {

QCoro::Task<void> runStartUp(StartUpSteps steps)
{
    steps.openDeviceStore();
    steps.trustRootCertificates();
    co_await steps.startBackendClient();
    steps.startTextOverrides();
    steps.startMaintenance();
    steps.startPendingConsent();
    steps.showRoot();
}

} // namespace kirt
