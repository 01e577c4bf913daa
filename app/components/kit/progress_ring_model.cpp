/*
 * Works out the ring's fraction and colours on each read from two stored inputs and the current
 * theme, with one changed signal for both inputs and the theme, so that bindings read every
 * derived value again.
 */
#include "progress_ring_model.h"

#include "globals/theme_tokens.h"

#include <algorithm>
#include <cmath>

namespace kirt {

ProgressRingModel::ProgressRingModel(QObject *parent) : QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &ProgressRingModel::changed);
}

void ProgressRingModel::setProgress(double progress)
{
    if (progress == _progress)
        return;
    _progress = progress;
    emit changed();
}

void ProgressRingModel::setBehind(bool behind)
{
    if (behind == _behind)
        return;
    _behind = behind;
    emit changed();
}

double ProgressRingModel::fraction() const
{
    // std::clamp would let NaN through, so NaN becomes 0 first. A progress of 1.3 gives 1 and so
    // counts as complete, and -0.2 gives 0.
    return std::isnan(_progress) ? 0 : std::clamp(_progress, 0.0, 1.0);
}

QColor ProgressRingModel::ringColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    if (complete())
        return theme->success();
    return _behind ? theme->warning() : theme->primaryAccent();
}

QColor ProgressRingModel::trackColor() const
{
    return ThemeTokens::instance()->alpha(ringColor(), 0.25);
}

QColor ProgressRingModel::tickColor() const
{
    return ThemeTokens::instance()->textMuted();
}

QColor ProgressRingModel::labelColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return _behind && !complete() ? theme->warning() : theme->textMuted();
}

} // namespace kirt
