/*
 * Supplies the time and timers through a replaceable clock. The waiting helpers build on
 * createTimer alone, so another clock gets them by providing its own timers. Clock::current falls
 * back to a static SystemClock, whose timers wrap QTimer.
 */
#include "support/clock.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>
#include <QTimer>

namespace kirt {

namespace {

class SystemTimer final : public ClockTimer {
public:
    explicit SystemTimer(QObject *parent) : ClockTimer(parent)
    {
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            // The inner QTimer always repeats, so single-shot behaviour is made here. Stopping
            // before the signal lets a slot start the timer again.
            if (_singleShot)
                _timer.stop();
            emit timeout();
        });
    }
    void start(std::chrono::milliseconds interval) override { _timer.start(interval); }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

Clock *currentClock = nullptr;

} // namespace

Clock::~Clock() = default;
ClockTimer::~ClockTimer() = default;

Clock &Clock::current()
{
    static SystemClock system;
    return currentClock ? *currentClock : system;
}

void Clock::setCurrent(Clock *clock)
{
    // The clock is not owned and must outlive its installation; null brings the system clock back.
    currentClock = clock;
}

QCoro::Task<void> Clock::delay(std::chrono::milliseconds ms)
{
    // The timer has no parent; the suspended coroutine's frame keeps it alive until the timeout.
    std::unique_ptr<ClockTimer> timer(createTimer());
    timer->setSingleShot(true);
    timer->start(ms);
    co_await qCoro(timer.get(), &ClockTimer::timeout);
}

void Clock::singleShot(std::chrono::milliseconds ms, QObject *context, std::function<void()> fn)
{
    ClockTimer *timer = createTimer(context);
    timer->setSingleShot(true);
    // The context is both parent and receiver, so its destruction cancels the call. The timer is
    // still emitting here, hence deleteLater.
    QObject::connect(timer, &ClockTimer::timeout, context, [timer, fn = std::move(fn)] {
        fn();
        timer->deleteLater();
    });
    timer->start(ms);
}

ClockTimer *Clock::periodic(std::chrono::milliseconds interval, QObject *context, std::function<void()> fn)
{
    ClockTimer *timer = createTimer(context);
    QObject::connect(timer, &ClockTimer::timeout, context, std::move(fn));
    timer->start(interval);
    return timer;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::epochMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ClockTimer *SystemClock::createTimer(QObject *parent)
{
    return new SystemTimer(parent);
}

QDateTime clockNow()
{
    return Clock::current().now();
}

} // namespace kirt
