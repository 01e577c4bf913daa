/*
 * Derives what a goal's progress bar draws from the progress, an optional elapsed share and three
 * flags. Raw values are stored as they were set and are limited to 0 to 1 only when read, so the
 * getters agree on one range. One change signal covers all properties, and theme changes are
 * passed on through it.
 */
#include "goal_progress_bar_model.h"

#include "app_translations.h"
#include "goal_control_colors.h"
#include "globals/theme_tokens.h"

#include <algorithm>
#include <cmath>

namespace kirt {

namespace {

double unitShare(double value)
{
    // NaN is caught first, because a clamp would hand it through; 1.3 becomes 1 and -0.2 becomes
    // 0.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

int percentOf(double share)
{
    // Rounds to the nearest whole number, so 0.996 reads as 100 although the goal does not count
    // as complete yet.
    return int(std::lround(100 * share));
}

} // namespace

GoalProgressBarModel::GoalProgressBarModel(QObject *parent) : QObject(parent)
{
    // Some of the colours are read from the theme on each call, so bindings must be told when it
    // changes.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &GoalProgressBarModel::changed);
}

void GoalProgressBarModel::setProgress(double progress)
{
    if (progress == _progress)
        return;
    _progress = progress;
    emit changed();
}

void GoalProgressBarModel::setElapsed(const QVariant &elapsed)
{
    bool isNumber = false;
    const double value = elapsed.toDouble(&isNumber);
    // An invalid or null value, or one that does not convert to a number, removes the marker; 0 is
    // a value and keeps it.
    const std::optional<double> next
        = elapsed.isValid() && !elapsed.isNull() && isNumber ? std::optional<double>(value) : std::nullopt;
    if (next == _elapsed)
        return;
    _elapsed = next;
    emit changed();
}

void GoalProgressBarModel::setBehind(bool behind)
{
    if (behind == _behind)
        return;
    _behind = behind;
    emit changed();
}

void GoalProgressBarModel::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit changed();
}

void GoalProgressBarModel::setGerman(bool german)
{
    if (german == _german)
        return;
    _german = german;
    emit changed();
}

double GoalProgressBarModel::fraction() const
{
    return unitShare(_progress);
}

double GoalProgressBarModel::elapsedFraction() const
{
    return _elapsed ? unitShare(*_elapsed) : 0;
}

QColor GoalProgressBarModel::barColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    // Completion comes before being behind, so a full bar has the success colour even with the
    // flag set.
    if (complete())
        return theme->success();
    return _behind ? theme->warning() : theme->primaryAccent();
}

QColor GoalProgressBarModel::trackColor() const
{
    return goalControlColors(_dark).barTrack;
}

QColor GoalProgressBarModel::markerColor() const
{
    return goalControlColors(_dark).secondaryText;
}

QString GoalProgressBarModel::percentText() const
{
    return AppTranslations::t(QStringLiteral("goal_percent"), _german, {{QStringLiteral("count"), percentOf(fraction())}});
}

QColor GoalProgressBarModel::percentColor() const
{
    return _behind && !complete() ? ThemeTokens::instance()->warning() : goalControlColors(_dark).secondaryText;
}

QString GoalProgressBarModel::tooltip() const
{
    if (!_elapsed)
        return {};
    return AppTranslations::t(QStringLiteral("goal_pace_tooltip"), _german,
                              {{QStringLiteral("done"), percentOf(fraction())},
                               {QStringLiteral("elapsed"), percentOf(elapsedFraction())}});
}

} // namespace kirt
