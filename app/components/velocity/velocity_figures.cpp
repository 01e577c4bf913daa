/*
 * Turns a throughput summary and today's minutes into display-ready maps, lists and texts:
 * headline, today's bar, pace ring, week rows and chart series. The functions keep no state; open
 * weeks and days live in sets passed in by the caller, which seedOpenWeeks() fills and
 * velocityWeekRows() reads through the same day keys. velocityEligible() decides in both the
 * headline and today's figures whether they appear in full colour or as provisional. Missing
 * ratios travel as empty optionals and end as a dash, an empty chart value or a zero bar.
 */
#include "velocity_figures.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/throughput.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The weeks the headline's average reaches back.
constexpr int kChartNoteWeeks = 4;
// The bounds of the applied rate, in percent.
constexpr int kMinPercent = 25;
// Both bounds only fill the tooltip's text here; changing them does not move the applied rate,
// which comes from summary.appliedFactor().
constexpr int kMaxPercent = 125;

QString t(const QString &key, bool german, const TextParams &params = {})
{
    return AppTranslations::t(key, german, params);
}

QString dash()
{
    return u"–"_s;
}

QVariantMap legend(const QColor &color, const QString &label, const QString &value)
{
    return {{u"color"_s, color}, {u"label"_s, label}, {u"value"_s, value}};
}

QString tasksCount(qint64 count, bool german)
{
    // Only 1 takes the singular text, which gets no count parameter; 0 uses the plural one.
    if (count == 1)
        return t(u"velocity_tasks_count_one"_s, german);
    return t(u"velocity_tasks_count"_s, german, {{u"count"_s, count}});
}

QString dayMonth(const QDate &date, bool german)
{
    return QString::number(date.day()) + u". "_s + monthShort(date.month(), german);
}

} // namespace

// Replaces the colour's alpha rather than multiplying it, so a colour that is already translucent
// does not get fainter still.
QColor withAlpha(const QColor &color, double alpha)
{
    QColor out = color;
    out.setAlphaF(float(alpha));
    return out;
}

qint64 percentOf(double share)
{
    // Rounds halves away from zero: 0.125 becomes 13 and -0.125 becomes -13.
    return std::llround(share * 100);
}

QString percentText(const std::optional<double> &share, bool isGerman)
{
    // A missing share shows a dash, while a share of 0 is a real result and shows as 0 percent.
    if (!share)
        return dash();
    return t(u"velocity_percent"_s, isGerman, {{u"percent"_s, percentOf(*share)}});
}

QString trendDelta(double trend)
{
    const qint64 delta = percentOf(trend);
    // The sign is chosen after rounding, so -0.004 reads "+0". Negative numbers bring their own
    // minus.
    return delta >= 0 ? u"+"_s + QString::number(delta) : QString::number(delta);
}

bool velocityEligible(const ThroughputSummary &summary)
{
    // Both conditions are needed: enough days with data, and free minutes to measure the work
    // against.
    return summary.dataDays >= ThroughputSummary::minDataDays && summary.freeMinutes > 0;
}

QVariantMap velocityHeadline(const ThroughputSummary &summary, const VelocityPalette &palette, bool isGerman)
{
    const bool eligible = velocityEligible(summary);
    const std::optional<double> raw = summary.rawFactor();
    const qint64 applied = percentOf(summary.appliedFactor());
    QString tooltip = t(u"velocity_chart_note"_s, isGerman, {{u"count"_s, kChartNoteWeeks}});
    // Explains the difference between the raw and the applied rate, so it appears only when the
    // bounds changed the rate and a raw value exists.
    if (summary.isBounded() && raw)
        tooltip += u"\n\n"_s
            + t(u"velocity_bounded"_s, isGerman,
                {{u"raw"_s, percentOf(*raw)}, {u"applied"_s, applied}, {u"min"_s, kMinPercent},
                 {u"max"_s, kMaxPercent}});
    QString note;
    // Three stages: with enough data the trend, or a text that there is none; with a raw rate but
    // too few days the progress towards the minimum; otherwise the no-data text.
    if (eligible) {
        const std::optional<double> trend = summary.trend();
        note = trend ? t(u"velocity_trend"_s, isGerman, {{u"delta"_s, trendDelta(*trend)}})
                     : t(u"velocity_trend_none"_s, isGerman);
    } else if (raw) {
        note = t(u"velocity_not_enough"_s, isGerman,
            {{u"have"_s, summary.dataDays}, {u"need"_s, ThroughputSummary::minDataDays}});
    } else {
        note = t(u"velocity_no_data"_s, isGerman);
    }
    // The large figure is the raw rate, which may lie outside the bounds. The applied rate appears
    // beside it only when bounded and is an empty string otherwise.
    return {
        {u"figure"_s, percentText(raw, isGerman)},
        {u"figureColor"_s, eligible ? palette.accent : palette.muted},
        {u"note"_s, note},
        {u"applied"_s,
         summary.isBounded() ? t(u"velocity_applied_short"_s, isGerman, {{u"applied"_s, applied}}) : QString()},
        {u"tooltip"_s, tooltip},
    };
}

QVariantMap velocityToday(const VelocityTodayInputs &in, const ThroughputSummary &summary,
    const VelocityPalette &palette, bool isGerman)
{
    const bool eligible = velocityEligible(summary);
    const std::optional<double> preview = summary.previewFactor();
    const bool hasPreview = preview.has_value();
    // Without a preview the factor is 1, so the doable minutes equal the free ones; hasPreview
    // then keeps the doable part out of the bar and the legend.
    const double factor = preview.value_or(1.0);
    const qint64 free = in.free;
    // What the free time leaves of the work window counts as meetings, on work days only. A span
    // of 480 with 300 free gives 180; free time at or above the span gives 0 rather than a
    // negative value.
    const qint64 meetings = in.workDay && free < in.span ? in.span - free : 0;
    const qint64 doable = std::llround(factor * double(free));
    const qint64 percent = percentOf(factor);
    // A work window of no length leaves nothing to share out.
    const double freeShare = in.span > 0 ? double(free) / double(in.span) : 0;
    // Measured against the whole span, like freeShare, so both fit the same track: 300 free
    // minutes at a factor of 0.8 give 240 doable, which is 0.5 of 480, next to 0.625 free.
    const double doableShare = in.span > 0 && hasPreview ? double(doable) / double(in.span) : 0;
    // Half opacity marks a rate that is still a preview.
    const QColor doableColor = eligible ? palette.accent : withAlpha(palette.accent, 0.5);
    const QColor freeColor = withAlpha(palette.accent, 0.22);
    const QColor meetingColor = withAlpha(palette.onSurface, 0.5);

    QVariantList legendItems;
    if (hasPreview)
        legendItems << legend(doableColor,
            t(eligible ? u"velocity_bar_doable"_s : u"velocity_bar_preview"_s, isGerman), formatMinutes(doable));
    legendItems << legend(freeColor, t(u"velocity_bar_free"_s, isGerman), formatMinutes(free));
    if (meetings > 0)
        legendItems << legend(meetingColor, t(u"velocity_bar_meetings"_s, isGerman), formatMinutes(meetings));

    QString rest;
    // Stays empty until something has reduced the remaining time below the free time. A rest of
    // 150 at a factor of 0.8 is shown with 120 realistic minutes; at 0 or less the day counts as
    // over.
    if (in.rest < free)
        rest = in.rest <= 0 ? t(u"velocity_today_over"_s, isGerman)
                            : t(u"velocity_today_rest"_s, isGerman,
                                {{u"free"_s, formatMinutes(in.rest)},
                                 {u"realistic"_s, formatMinutes(std::llround(double(in.rest) * factor))}});
    QString switchNote;
    const TextParams noteParams {{u"free"_s, formatMinutes(free)}, {u"need"_s, ThroughputSummary::minDataDays}};
    // The switch is checked first, so when it is off and the data is also too thin, only the off
    // text shows. Switched on and eligible leaves the note empty.
    if (!in.switchOn)
        switchNote = t(u"velocity_today_off"_s, isGerman, noteParams);
    else if (!eligible)
        switchNote = t(u"velocity_today_waiting"_s, isGerman, noteParams);

    // Only the shares are clamped. A factor of 1.25 on 400 free minutes gives 500 doable, which
    // the texts show in full while the bar stops at 1 of a 480-minute span.
    return {
        {u"workDay"_s, in.workDay},
        {u"hasPreview"_s, hasPreview},
        {u"eligible"_s, eligible},
        {u"formula"_s,
         t(u"velocity_today_formula"_s, isGerman, {{u"free"_s, formatMinutes(free)}, {u"percent"_s, percent}})},
        {u"doable"_s, formatMinutes(doable)},
        {u"doableMinutes"_s, doable},
        {u"doableColor"_s, doableColor},
        {u"result"_s,
         eligible ? t(u"velocity_today_result"_s, isGerman)
                  : t(u"velocity_not_enough"_s, isGerman,
                      {{u"have"_s, summary.dataDays}, {u"need"_s, ThroughputSummary::minDataDays}})},
        {u"plain"_s, t(u"velocity_today_plain"_s, isGerman, {{u"free"_s, formatMinutes(free)}})},
        {u"meetings"_s, meetings},
        {u"trackColor"_s, meetings > 0 ? meetingColor : withAlpha(palette.muted, 0.18)},
        {u"freeColor"_s, freeColor},
        {u"freeShare"_s, std::clamp(freeShare, 0.0, 1.0)},
        {u"doableShare"_s, std::clamp(doableShare, 0.0, 1.0)},
        {u"legend"_s, legendItems},
        {u"rest"_s, rest},
        {u"switchNote"_s, switchNote},
    };
}

QVariantMap velocityPaceRing(double pace, qint64 deltaMinutes, const VelocityPalette &palette, bool isGerman)
{
    // Green starts at a pace of 1 and the warning colour at exactly 0.8; anything lower takes the
    // danger colour.
    const QColor color = pace >= 1 ? palette.success : pace >= 0.8 ? palette.warning : palette.danger;
    // The time is shown without a sign because the label's key carries the direction; a difference
    // of 0 uses the "more" text.
    const QString time = formatMinutes(deltaMinutes < 0 ? -deltaMinutes : deltaMinutes);
    return {
        {u"color"_s, color},
        {u"trackColor"_s, withAlpha(color, 0.25)},
        {u"fraction"_s, std::clamp(pace, 0.0, 1.0)},
        {u"label"_s,
         t(deltaMinutes < 0 ? u"daily_band_pace_less"_s : u"daily_band_pace_more"_s, isGerman, {{u"time"_s, time}})},
    };
}

QString velocityDayKey(const QDate &date)
{
    // Numbers are not padded with zeros, so the keys suit equality checks but do not sort by date
    // as text. Entries in the open sets must be built with this function to be found again.
    return QString::number(date.year()) + u'-' + QString::number(date.month()) + u'-' + QString::number(date.day());
}

void seedOpenWeeks(const ThroughputSummary &summary, QSet<QString> &openWeeks, QSet<QString> &openDays)
{
    // Opens the first week in list order that has days, together with its first day, and then
    // stops. The sets are added to, not cleared, and stay as they are when no week has days.
    for (const ThroughputWeek &week : summary.weeks) {
        if (week.days.isEmpty())
            continue;
        openWeeks.insert(velocityDayKey(week.weekStart));
        openDays.insert(velocityDayKey(week.days.first().date));
        return;
    }
}

QVariantList velocityWeekRows(const ThroughputSummary &summary, const QSet<QString> &openWeeks,
    const QSet<QString> &openDays, bool isGerman)
{
    QVariantList rows;
    for (qsizetype i = 0; i < summary.weeks.size(); ++i) {
        const ThroughputWeek &week = summary.weeks[i];
        const QString key = velocityDayKey(week.weekStart);
        const bool hasDays = !week.days.isEmpty();
        // A week without days stays closed even if its key is in the set.
        const bool open = hasDays && openWeeks.contains(key);
        QString subtitle;
        // The empty check comes before the check for index 0, so a current week without days says
        // that it is empty.
        if (!hasDays)
            subtitle = t(u"velocity_week_empty"_s, isGerman);
        else if (i == 0)
            subtitle = t(u"velocity_week_current"_s, isGerman);
        else
            subtitle = t(week.dataDays == 1 ? u"velocity_week_range_one"_s : u"velocity_week_range"_s, isGerman,
                {{u"from"_s, dayMonth(week.weekStart, isGerman)},
                 {u"to"_s, dayMonth(week.weekStart.addDays(6), isGerman)}, {u"days"_s, week.dataDays}});
        QVariantList days;
        // Day entries are built only for open weeks, and task entries only for expanded days; the
        // others get empty lists, so the rows must be built again when a set changes.
        if (open) {
            for (const ThroughputDay &day : week.days) {
                const QString dayKey = velocityDayKey(day.date);
                const bool expanded = openDays.contains(dayKey);
                QVariantList tasks;
                if (expanded) {
                    // An empty title is shown as a deleted task, and a task without positive
                    // minutes as uncounted.
                    for (const ThroughputTask &task : day.tasks)
                        tasks << QVariantMap {
                            {u"title"_s, task.title.isEmpty() ? t(u"velocity_task_deleted"_s, isGerman) : task.title},
                            {u"estimate"_s, task.minutes > 0 ? formatMinutes(task.minutes)
                                                             : t(u"velocity_task_uncounted"_s, isGerman)},
                        };
                }
                const std::optional<double> ratio = day.ratio();
                // The bar is clamped to 1, but the ratio text is not, so a day at 1.3 fills the
                // bar and reads 130 percent.
                days << QVariantMap {
                    {u"key"_s, dayKey},
                    {u"expanded"_s, expanded},
                    {u"label"_s,
                     QString(weekdayLong(day.date.dayOfWeek(), isGerman) + u", "_s
                         + formatDateLabel(localMidnight(day.date), isGerman))},
                    {u"barShare"_s, ratio ? std::clamp(*ratio, 0.0, 1.0) : 0.0},
                    {u"free"_s, day.freeMinutes <= 0 ? dash() : formatMinutes(day.freeMinutes)},
                    {u"done"_s, formatMinutes(day.doneMinutes)},
                    {u"doneNote"_s, tasksCount(day.tasks.size(), isGerman)},
                    {u"ratio"_s, percentText(ratio, isGerman)},
                    {u"tasks"_s, tasks},
                };
            }
        }
        // The free figure needs at least one data day and one free minute, whereas the done figure
        // needs only days, so a week can show finished work beside a dash.
        rows << QVariantMap {
            {u"key"_s, key},
            {u"hasDays"_s, hasDays},
            {u"open"_s, open},
            // "down", "right" or "none" for a week that cannot open.
            {u"chevron"_s, !hasDays ? u"none"_s : open ? u"down"_s : u"right"_s},
            // The icon font's chevron down, chevron right, or a dash for a week without days.
            {u"icon"_s, !hasDays ? u"\ue11c"_s : open ? u"\ue06d"_s : u"\ue06f"_s},
            {u"label"_s,
             t(u"velocity_week_label"_s, isGerman, {{u"week"_s, isoWeekNumber(localMidnight(week.weekStart))}})},
            {u"subtitle"_s, subtitle},
            {u"free"_s, week.dataDays < 1 || week.freeMinutes < 1 ? dash() : formatMinutes(week.freeMinutes)},
            {u"done"_s, hasDays ? formatMinutes(week.doneMinutes) : dash()},
            {u"doneNote"_s, hasDays ? tasksCount(week.taskCount, isGerman) : QString()},
            {u"ratio"_s, percentText(week.ratio(), isGerman)},
            {u"days"_s, days},
        };
    }
    return rows;
}

QVariantList velocityChartValues(const ThroughputSummary &summary)
{
    QVariantList values;
    // The summary holds the current week at index 0, so walking backwards puts the oldest week
    // first.
    for (qsizetype i = summary.weeks.size() - 1; i >= 0; --i) {
        const std::optional<double> ratio = summary.weeks[i].ratio();
        // A week without a ratio still adds an invalid QVariant. Skipping it would shift the later
        // values away from their labels.
        values << (ratio ? QVariant(*ratio) : QVariant());
    }
    return values;
}

QStringList velocityChartLabels(const ThroughputSummary &summary, bool isGerman)
{
    QStringList labels;
    // Must keep the same direction and one entry per week as velocityChartValues(), since values
    // and labels match by position alone.
    for (qsizetype i = summary.weeks.size() - 1; i >= 0; --i)
        labels << t(u"velocity_week_label"_s, isGerman,
            {{u"week"_s, isoWeekNumber(localMidnight(summary.weeks[i].weekStart))}});
    return labels;
}

} // namespace kirt
