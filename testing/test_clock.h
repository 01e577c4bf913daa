#pragma once

#include "support/clock.h"

#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace kirt::testing {

class TestTimer;

// A clock that stands still until a test advances it. Advancing fires every timer that falls
// due on the way, in order of due time, with now() set to each due time as it fires.
// Installs itself as Clock::current() for its lifetime.
class TestClock final : public Clock {
public:
    explicit TestClock(const QDateTime &start);
    ~TestClock() override;

    QDateTime now() const override { return _now; }
    qint64 epochMicros() const override;
    ClockTimer *createTimer(QObject *parent = nullptr) override;

    // Moves the time forward, firing due timers; posted events are processed after each firing
    // so that coroutines resumed by a timer run before the next one fires.
    void advance(std::chrono::milliseconds ms);
    void setNow(const QDateTime &now) { _now = now; }
    // Number of armed timers.
    int pendingTimers() const;
    // How long until the earliest armed timer falls due; none when no timer is armed.
    std::optional<std::chrono::milliseconds> timeToNextTimer() const;

private:
    friend class TestTimer;
    void arm(TestTimer *timer);
    void disarm(TestTimer *timer);

    QDateTime _now;
    Clock *_previous = nullptr;
    QList<QPointer<TestTimer>> _timers;
    qint64 _sequence = 0;
    // Timers may outlive the clock (owned by objects destroyed later); they check this first.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kirt::testing
