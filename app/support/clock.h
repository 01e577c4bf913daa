#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class ClockTimer;

// Every reading of the time and every timer goes through a Clock, so that tests can fix
// the time and fire timers by hand instead of sleeping.
class Clock {
public:
    virtual ~Clock();

    // The current moment in local time.
    virtual QDateTime now() const = 0;
    // The current moment in microseconds since the epoch, for ids that need that precision.
    virtual qint64 epochMicros() const = 0;
    // A stopped timer owned by parent; start it to arm it.
    virtual ClockTimer *createTimer(QObject *parent = nullptr) = 0;

    // Completes after ms milliseconds of this clock's time.
    QCoro::Task<void> delay(std::chrono::milliseconds ms);
    // Calls fn once after ms, unless context is destroyed first.
    void singleShot(std::chrono::milliseconds ms, QObject *context, std::function<void()> fn);
    // Calls fn every interval until the returned timer is stopped or context is destroyed.
    ClockTimer *periodic(std::chrono::milliseconds interval, QObject *context, std::function<void()> fn);

    // The clock the application uses; the system clock unless a test installed its own.
    static Clock &current();
    static void setCurrent(Clock *clock);
};

// A timer driven by its clock. The real clock wraps a QTimer; the test clock fires it when
// advanced past its due time.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClockTimer() override;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    void setSingleShot(bool singleShot) { _singleShot = singleShot; }
    bool isSingleShot() const { return _singleShot; }

signals:
    void timeout();

protected:
    bool _singleShot = false;
};

// The wall clock and Qt's timers.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 epochMicros() const override;
    ClockTimer *createTimer(QObject *parent = nullptr) override;
};

// Shorthand for Clock::current().now().
QDateTime clockNow();

} // namespace kirt
