/*
 * Queues messages from the messenger and publishes one at a time to the view. Both request signals
 * end in push, which filters and queues; showNext moves the front message into _current and starts
 * its timer; dismiss, called by the timer or the view, clears it and advances. A message waits
 * only while another is shown.
 */
#include "snack_bar_model.h"

#include "globals/app_messenger.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <cmath>

namespace kirt {

namespace {

// Relative luminance as the contrast rules of WCAG define it.
double luminance(const QColor &color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 terms keep the divisor above zero; results run from 1 for equal luminance to 21 for
    // black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

SnackBarModel::SnackBarModel(QObject *parent) : SnackBarModel(&AppMessenger::instance(), parent) { }

SnackBarModel::SnackBarModel(AppMessenger *messenger, QObject *parent) : QObject(parent), _messenger(messenger)
{
    if (ThemeTokens *theme = ThemeTokens::instance())
        connect(theme, &ThemeTokens::changed, this, &SnackBarModel::changed);
    if (!_messenger)
        return;
    connect(_messenger, &AppMessenger::snackBarRequested, this, &SnackBarModel::enqueue);
    connect(_messenger, &AppMessenger::iconSnackBarRequested, this, &SnackBarModel::enqueueWithIcon);
    _messenger->mount(this);
}

SnackBarModel::~SnackBarModel()
{
    // _messenger is a QPointer, so it is null here if the messenger was destroyed first.
    if (_messenger)
        _messenger->unmount(this);
}

QColor SnackBarModel::foreground() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    if (!_current || !theme)
        return {};
    return readableOn(_current->background, theme->textPrimary(), theme->card());
}

QColor SnackBarModel::readableOn(const QColor &background, const QColor &first, const QColor &second)
{
    // On a tie the first colour wins.
    return contrast(background, first) >= contrast(background, second) ? first : second;
}

void SnackBarModel::enqueue(const QString &text, const QColor &background)
{
    push(Message {text, background, QString(), shownFor});
}

void SnackBarModel::enqueueWithIcon(const QString &text, const QColor &background, const QString &icon, int durationMs)
{
    // Zero or a negative duration falls back to shownFor.
    const auto duration = durationMs > 0 ? std::chrono::milliseconds(durationMs) : shownFor;
    push(Message {text, background, icon, duration});
}

void SnackBarModel::push(Message message)
{
    if (message.text.trimmed().isEmpty())
        return;
    // The message on screen is not in _waiting, so up to five are held: one shown and four
    // waiting.
    if (_waiting.size() >= maxWaiting)
        return;
    _waiting.push_back(std::move(message));
    if (!_current)
        showNext();
}

void SnackBarModel::dismiss()
{
    if (_timer) {
        _timer->stop();
        // dismiss may be running from this timer's own timeout signal, so deletion is left to the
        // event loop.
        _timer->deleteLater();
    }
    _current.reset();
    showNext();
    // showNext has already emitted changed if another message followed.
    if (!_current)
        emit changed();
}

void SnackBarModel::showNext()
{
    if (_waiting.empty())
        return;
    _current = _waiting.front();
    _waiting.pop_front();
    _timer = Clock::current().createTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &ClockTimer::timeout, this, &SnackBarModel::dismiss);
    _timer->start(_current->duration);
    emit changed();
}

} // namespace kirt
