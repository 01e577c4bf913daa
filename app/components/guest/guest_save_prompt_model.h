#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace kirt {

class AppState;
class Clock;
class ClockTimer;

// Once per run of the app, a minute after the home page is first shown, offers a guest the
// account that keeps the board. The offer stays until it is closed or taken; an account never
// sees it, and a page that is gone before the minute is up offers nothing.
class GuestSavePromptModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    static constexpr std::chrono::seconds promptAfter {60};

    // On the process's state and clock.
    explicit GuestSavePromptModel(QObject *parent = nullptr);
    GuestSavePromptModel(AppState *state, Clock &clock, QObject *parent = nullptr);
    ~GuestSavePromptModel() override;

    bool shown() const { return _shown; }
    bool waiting() const;

    // Closes the offer.
    Q_INVOKABLE void dismiss();
    // Takes the offer: it closes and the account dialog is asked for.
    Q_INVOKABLE void createAccount();

    // Whether this run has offered the account already.
    static bool offered();
    // Starts a fresh run's count; the rules' tests call it between cases.
    static void forgetOffer();

signals:
    void changed();
    void accountRequested();

private:
    void fire();

    QPointer<AppState> _state;
    QPointer<ClockTimer> _timer;
    bool _shown = false;
};

} // namespace kirt
