/*
 * Computes the proportions bar and its figures from minute counts that are set from outside. The
 * minutes pass through shownUnusedMinutes and segmentMinutes into scale, which decides how many
 * minutes the full bar width stands for; widths and gaps then use the same pixels per minute.
 * Nothing derived is stored, so a getter always works from the current fields and theme. Any
 * changed input or theme emits the one shared signal, and readers fetch everything again.
 */
#include "daily_band_overview_model.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/app_theme.h"
#include "globals/theme_tokens.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kirt {

namespace {

// The hatching of unused time: muted lines at 45 % over the hover fill.
constexpr double kHatchAlpha = 0.45;
// Meetings: the text colour at 50 % over the card.
constexpr double kMeetingsAlpha = 0.5;

} // namespace

DailyBandOverviewModel::DailyBandOverviewModel(QObject *parent)
    : QObject(parent)
{
    // The colour getters read the theme on every call, so passing its signal on is enough to have
    // them read again.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &DailyBandOverviewModel::changed);
}

// Shared by the six minute setters, which pass their own field by reference; an equal value emits
// nothing.
void DailyBandOverviewModel::set(int &field, int value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void DailyBandOverviewModel::setWindowMinutes(int minutes) { set(_window, minutes); }
void DailyBandOverviewModel::setMeetingMinutes(int minutes) { set(_meetings, minutes); }
void DailyBandOverviewModel::setTaskMinutes(int minutes) { set(_tasks, minutes); }
void DailyBandOverviewModel::setAirMinutes(int minutes) { set(_air, minutes); }
void DailyBandOverviewModel::setOverMinutes(int minutes) { set(_over, minutes); }
void DailyBandOverviewModel::setUnusedMinutes(int minutes) { set(_unused, minutes); }

void DailyBandOverviewModel::setBarWidth(double width)
{
    if (width == _barWidth)
        return;
    _barWidth = width;
    emit changed();
}

void DailyBandOverviewModel::setAvailableWidth(double width)
{
    if (width == _availableWidth)
        return;
    _availableWidth = width;
    emit changed();
}

void DailyBandOverviewModel::setGerman(bool german)
{
    if (german == _german)
        return;
    _german = german;
    emit changed();
}

// With a window of 480, meetings 120, tasks 200 and 100 free, 60 minutes of room remain, so an
// unused time of 90 is shown as 60.
int DailyBandOverviewModel::shownUnusedMinutes() const
{
    // The unused time never claims what the other segments already fill.
    const int total = _window + _over;
    // The lower limit of 0 matters for overfull days: std::clamp must not get an upper bound below
    // its lower one.
    const int room = std::max(0, total - _meetings - _tasks - lastMinutes());
    return std::clamp(_unused, 0, room);
}

QList<int> DailyBandOverviewModel::segmentMinutes() const
{
    return {shownUnusedMinutes(), _meetings, _tasks, lastMinutes()};
}

// Normally the bar stands for the window plus the excess. If the segments need more, their sum
// takes over so that they still fit: a window of 60 with meetings 50 and tasks 40 is drawn on a
// scale of 90.
double DailyBandOverviewModel::scale() const
{
    const int total = _window + _over;
    int sum = 0;
    for (const int minutes : segmentMinutes())
        sum += minutes;
    if (sum > total)
        return sum;
    // The result is a divisor, so a day without any minutes uses 1 instead of 0.
    return total > 0 ? total : 1;
}

// A 300 px bar on a scale of 480 has 0.625 px per minute, so 120 minutes become 75 px. Negative
// minutes get no width.
QVariantList DailyBandOverviewModel::segmentWidths() const
{
    QVariantList widths;
    const double perMinute = _barWidth / scale();
    for (const int minutes : segmentMinutes())
        widths.append(std::max(0.0, minutes * perMinute));
    return widths;
}

// A segment no wider than the gap itself gets none. At 0.625 px per minute, 3 minutes (1.875 px)
// have no gap and 4 minutes (2.5 px) have one.
QVariantList DailyBandOverviewModel::segmentGaps() const
{
    QVariantList gaps;
    const double perMinute = _barWidth / scale();
    for (const int minutes : segmentMinutes())
        gaps.append(minutes > 0 && minutes * perMinute > kSegmentGap ? kSegmentGap : 0.0);
    return gaps;
}

QColor DailyBandOverviewModel::meetingsColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return blendOver(theme->textPrimary(), kMeetingsAlpha, theme->card());
}

QColor DailyBandOverviewModel::tasksColor() const
{
    return ThemeTokens::instance()->primaryAccent();
}

QColor DailyBandOverviewModel::lastColor() const
{
    // The same fits() test picks the minutes of this segment, so colour and length cannot
    // disagree.
    return fits() ? ThemeTokens::instance()->success() : ThemeTokens::instance()->danger();
}

QColor DailyBandOverviewModel::hatchLineColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return theme->alpha(theme->textMuted(), kHatchAlpha);
}

QColor DailyBandOverviewModel::trackColor() const
{
    return ThemeTokens::instance()->hoverFill();
}

QVariantList DailyBandOverviewModel::figures() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    const auto figure = [](const QColor &color, int minutes, const QString &label, const QColor &valueColor,
                            bool hatched) {
        return QVariantMap {{QStringLiteral("color"), color}, {QStringLiteral("value"), formatMinutes(minutes)},
            {QStringLiteral("label"), label}, {QStringLiteral("valueColor"), valueColor},
            {QStringLiteral("hatched"), hatched}};
    };
    QVariantList figures;
    // Meetings are left out at zero, while the tasks figure and the free or excess figure are
    // always there. The list therefore holds two to four maps.
    if (_meetings > 0)
        figures.append(figure(meetingsColor(), _meetings, meetingsLabel(), theme->textPrimary(), false));
    figures.append(figure(tasksColor(), _tasks, tasksLabel(), theme->textPrimary(), false));
    if (fits())
        figures.append(figure(lastColor(), _air, AppTranslations::t(QStringLiteral("daily_band_sum_air"), _german),
            theme->textPrimary(), false));
    else
        figures.append(figure(lastColor(), _over, AppTranslations::t(QStringLiteral("daily_band_sum_over"), _german),
            theme->danger(), false));
    // The limited value is used here, not _unused, so the figure agrees with the bar.
    const int unused = shownUnusedMinutes();
    if (unused > 0)
        figures.append(figure(trackColor(), unused, AppTranslations::t(QStringLiteral("daily_band_sum_past"), _german),
            theme->textMuted(), true));
    return figures;
}

int DailyBandOverviewModel::meetingsPercent() const
{
    // Without meetings and tasks there is nothing to divide by; the share is then 0.
    if (_meetings + _tasks <= 0)
        return 0;
    // Rounded to the nearest whole percent: 120 minutes of meetings and 240 of tasks give 33.
    return int(std::lround(_meetings * 100.0 / (_meetings + _tasks)));
}

QString DailyBandOverviewModel::meetingsLabel() const
{
    return AppTranslations::t(QStringLiteral("daily_band_sum_meetings"), _german);
}

QString DailyBandOverviewModel::tasksLabel() const
{
    return AppTranslations::t(QStringLiteral("daily_band_sum_tasks"), _german);
}

} // namespace kirt
