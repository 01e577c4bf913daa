// A load that found no backend, and the tries that follow it until the backend answers.

#include "globals/app_state.h"

#include "integrations/sync_coordinator.h"
#include "support/clock.h"

#include <QCoroTask>

#include <algorithm>

using namespace std::chrono_literals;

namespace kirt {

namespace {

constexpr std::chrono::milliseconds firstRetryWait {2s};
constexpr std::chrono::milliseconds longestRetryWait {60s};

} // namespace

std::chrono::milliseconds AppState::_loadRetryWait(int attempt)
{
    std::chrono::milliseconds wait = firstRetryWait;
    for (int i = 0; i < attempt && wait < longestRetryWait; ++i)
        wait *= 2;
    return std::min(wait, longestRetryWait);
}

void AppState::_onLoadUnanswered(qint64 generation)
{
    _boardLoadFailed = true;
    sync().markOffline();
    const std::chrono::milliseconds wait = _loadRetryWait(_loadRetryAttempt);
    ++_loadRetryAttempt;
    _retryLoadAfter(generation, ++_loadRetryTicket, wait);
}

void AppState::_onLoadAnswered()
{
    if (!_boardLoadFailed)
        return;
    _boardLoadFailed = false;
    _loadRetryAttempt = 0;
    sync().markOnline();
    _notify();
}

QCoro::Task<void> AppState::_retryLoadAfter(qint64 generation, qint64 ticket, std::chrono::milliseconds wait)
{
    // The state owns the timer: a try still waiting when the state goes leaves nothing behind.
    Clock::current().singleShot(wait, this, [this, generation, ticket] {
        // A sign-out, another user, a later try (after a resume) or a load that already went
        // through ends this one.
        if (_disposed || _loadGeneration != generation || _loadRetryTicket != ticket || !_boardLoadFailed
            || _loadingUserData)
            return;
        _loadUserData();
    });
    co_return;
}

} // namespace kirt
