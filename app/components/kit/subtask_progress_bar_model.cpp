/*
 * Turns two subtask counts and a dark flag into the values a progress bar binds to. Nothing
 * derived is stored: each getter computes from the current fields and theme, and one shared
 * changed signal makes bindings read them again.
 */
#include "subtask_progress_bar_model.h"

#include "goal_control_colors.h"
#include "globals/theme_tokens.h"

#include <algorithm>

namespace kirt {

SubtaskProgressBarModel::SubtaskProgressBarModel(QObject *parent) : QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SubtaskProgressBarModel::changed);
}

void SubtaskProgressBarModel::setDone(int done)
{
    if (done == _done)
        return;
    _done = done;
    emit changed();
}

void SubtaskProgressBarModel::setTotal(int total)
{
    if (total == _total)
        return;
    _total = total;
    emit changed();
}

void SubtaskProgressBarModel::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit changed();
}

double SubtaskProgressBarModel::fraction() const
{
    // The cast avoids integer division: 3 of 4 gives 0.75. A total below 1 gives 0, and the clamp
    // holds 5 of 4 at 1.
    return _total >= 1 ? std::clamp(double(_done) / _total, 0.0, 1.0) : 0.0;
}

QColor SubtaskProgressBarModel::fillColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    // The total is tested first so that 0 of 0 keeps the accent colour.
    return _total > 0 && _done == _total ? theme->success() : theme->primaryAccent();
}

QColor SubtaskProgressBarModel::trackColor() const
{
    return goalControlColors(_dark).barTrack;
}

QString SubtaskProgressBarModel::countText() const
{
    return QString::number(_done) + u'/' + QString::number(_total);
}

QColor SubtaskProgressBarModel::countColor() const
{
    return goalControlColors(_dark).secondaryText;
}

} // namespace kirt
