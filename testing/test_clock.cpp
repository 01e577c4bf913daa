/*
 * Keeps a simulated time and a list of armed timers that fire only from advance(). Starting a
 * timer computes its due time from the clock and arms it; advance() then repeatedly picks the
 * earliest due timer, moves the time to it and fires it. Clock and timers can be destroyed in
 * either order, since a timer checks the clock's weak token before calling it.
 */
#include "testing/test_clock.h"

#include <QCoreApplication>

namespace kirt::testing {

class TestTimer final : public ClockTimer {
public:
    TestTimer(TestClock *clock, QObject *parent) : ClockTimer(parent), _clock(clock), _alive(clock->_alive) { }
    ~TestTimer() override
    {
        if (!_alive.expired())
            _clock->disarm(this);
    }

    void start(std::chrono::milliseconds interval) override
    {
        if (_alive.expired())
            return;
        _interval = interval;
        _due = _clock->now().addMSecs(interval.count());
        _clock->arm(this);
    }
    void stop() override
    {
        if (!_alive.expired())
            _clock->disarm(this);
    }
    bool isActive() const override { return _active; }

    void fire()
    {
        if (_singleShot) {
            // Disarmed before the signal, so a handler that starts the timer again leaves it
            // armed.
            _clock->disarm(this);
        } else {
            // Counts from the last due time, so the rhythm does not drift. The 1 ms minimum lets
            // advance() end: a repeating 0 ms timer fires four times in advance(3 ms), at 0, 1, 2
            // and 3.
            _due = _due.addMSecs(std::max<qint64>(1, _interval.count()));
        }
        emit timeout();
    }

    TestClock *_clock;
    std::weak_ptr<bool> _alive;
    std::chrono::milliseconds _interval {0};
    QDateTime _due;
    qint64 _order = 0;
    bool _active = false;
};

TestClock::TestClock(const QDateTime &start) : _now(start)
{
    _previous = &Clock::current();
    Clock::setCurrent(this);
}

TestClock::~TestClock()
{
    for (const auto &timer : std::as_const(_timers)) {
        if (timer)
            timer->_active = false;
    }
    _timers.clear();
    _alive.reset();
    Clock::setCurrent(_previous == this ? nullptr : _previous);
}

qint64 TestClock::epochMicros() const
{
    return _now.toMSecsSinceEpoch() * 1000;
}

ClockTimer *TestClock::createTimer(QObject *parent)
{
    return new TestTimer(this, parent);
}

void TestClock::arm(TestTimer *timer)
{
    // A restart takes a new number, so the timer goes behind others due at the same moment, yet
    // stays listed once.
    timer->_order = _sequence++;
    if (!timer->_active) {
        timer->_active = true;
        _timers.append(timer);
    }
}

void TestClock::disarm(TestTimer *timer)
{
    if (!timer->_active)
        return;
    timer->_active = false;
    _timers.removeIf([timer](const QPointer<TestTimer> &t) { return t.isNull() || t == timer; });
}

int TestClock::pendingTimers() const
{
    return int(std::count_if(_timers.begin(), _timers.end(), [](const auto &t) { return !t.isNull(); }));
}

std::optional<std::chrono::milliseconds> TestClock::timeToNextTimer() const
{
    std::optional<std::chrono::milliseconds> next;
    for (const auto &timer : _timers) {
        if (timer.isNull())
            continue;
        const std::chrono::milliseconds wait {std::max<qint64>(0, _now.msecsTo(timer->_due))};
        if (!next || wait < *next)
            next = wait;
    }
    return next;
}

void TestClock::advance(std::chrono::milliseconds ms)
{
    const QDateTime target = _now.addMSecs(ms.count());
    QCoreApplication::processEvents();
    for (;;) {
        TestTimer *next = nullptr;
        // Searched afresh each round, as handlers may start, stop or delete timers.
        for (const auto &timer : std::as_const(_timers)) {
            if (!timer || timer->_due > target)
                continue;
            if (!next || timer->_due < next->_due || (timer->_due == next->_due && timer->_order < next->_order))
                next = timer;
        }
        if (!next)
            break;
        // An overdue timer, as after setNow() jumps ahead, fires without turning the time back.
        if (next->_due > _now)
            _now = next->_due;
        next->fire();
        QCoreApplication::processEvents();
    }
    _now = target;
}

} // namespace kirt::testing
