/*
 * Builds edited copies of a node for its dates, reminder, effort, recurrence and goal fields, and
 * prepares the values and texts that display them. Each edit fills a NodeChanges with just the
 * fields it concerns and hands it to one shared helper, which adds the update time and makes the
 * copy; the node passed in is const and stays as it was. The caller supplies the current time or
 * day, so results don't depend on a clock read here. Parsers turn typed text into optionals that
 * the matching edits accept, with an empty optional leading to a cleared field. The goal texts are
 * chosen from an already computed GoalProgress.
 */
#include "detail_property_rules.h"

#include "app_translations.h"
#include "components/dialogs/completion_asker.h"
#include "functions/attention.h"
#include "functions/date_utils.h"
#include "functions/goal_progress.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Offsets in days from today that bound the date pickers; the last one is the preselected
// recurrence end when none is set.
constexpr qint64 deadlineDaysBack = 365;
constexpr qint64 deadlineDaysAhead = 730;
constexpr qint64 recurrenceEndDaysAhead = 3650;
constexpr qint64 recurrenceEndDefaultDays = 365;

// Every edit below ends here, so none can return a copy without a fresh updatedAt. The changes are
// taken by value because the timestamp is written into them.
Node stamped(const Node &node, NodeChanges changes, const QDateTime &now)
{
    changes.updatedAt = now;
    return node.copyWith(changes);
}

WorkOnPickRange pickRange(const QDate &first, const QDate &last, const QDate &wanted)
{
    WorkOnPickRange range;
    range.first = first;
    range.last = last;
    // std::clamp needs first <= last, which holds because both callers derive the bounds from the
    // same day. A wanted date outside the range moves to the nearest bound: a deadline 800 days
    // ahead opens the picker at day 730.
    range.start = std::clamp(wanted, first, last);
    return range;
}

} // namespace

Node withWorkOnDate(const Node &node, const QDateTime &date, const QDateTime &now)
{
    NodeChanges changes;
    changes.dueDate = date;
    return stamped(node, changes, now);
}

Node withoutWorkOnDate(const Node &node, const QDateTime &now)
{
    NodeChanges changes;
    changes.unsetDueDate = true;
    // Hard start is switched off in the same change, so it can't stay on for a node that has just
    // lost its date.
    changes.hardStart = false;
    return stamped(node, changes, now);
}

Node withHardStart(const Node &node, bool on, const QDateTime &now)
{
    NodeChanges changes;
    changes.hardStart = on;
    return stamped(node, changes, now);
}

Node withDeadline(const Node &node, const std::optional<QDateTime> &deadline, const QDateTime &now)
{
    NodeChanges changes;
    // An absent value needs its own unset flag; the other edits that take an optional follow the
    // same pattern.
    if (deadline)
        changes.deadline = *deadline;
    else
        changes.unsetDeadline = true;
    return stamped(node, changes, now);
}

WorkOnPickRange deadlinePickRange(const std::optional<QDateTime> &deadline, const QDate &today)
{
    return pickRange(today.addDays(-deadlineDaysBack), today.addDays(deadlineDaysAhead),
        deadline ? localDateOf(*deadline) : today);
}

bool deadlineOverdue(const Node &node, const QDateTime &now)
{
    if (!node.deadline)
        return false;
    // Two independent tests: the critical check uses the exact moment, while the second compares
    // local calendar days. By the second alone, a deadline earlier today is not yet overdue, but
    // one from yesterday is.
    return isCriticalDeadline(node, AttentionMoment(now)) || localDateOf(*node.deadline) < localDateOf(now);
}

QList<std::optional<qint64>> reminderChoices()
{
    // The empty entry means no reminder and differs from 0, which withReminder stores as a real
    // value.
    return {std::nullopt, 0, 1, 2, 7};
}

Node withReminder(const Node &node, std::optional<qint64> days, const QDateTime &now)
{
    NodeChanges changes;
    if (days)
        changes.reminderDays = *days;
    else
        changes.unsetReminderDays = true;
    return stamped(node, changes, now);
}

QList<qint64> effortPresets()
{
    return {15, 30, 45, 60, 90, 120, 180, 240};
}

// Accepts whole positive minutes with surrounding blanks: " 25 " gives 25, while "0", "-5", "1.5"
// and empty text give no value.
std::optional<qint64> parseCustomEffort(const QString &text)
{
    bool ok = false;
    const qint64 minutes = text.trimmed().toLongLong(&ok);
    if (!ok || minutes <= 0)
        return std::nullopt;
    return minutes;
}

Node withEstimate(const Node &node, std::optional<qint64> minutes, const QDateTime &now)
{
    NodeChanges changes;
    // Zero and negative estimates clear the field, matching what parseCustomEffort refuses.
    if (minutes && *minutes > 0)
        changes.estimateMin = *minutes;
    else
        changes.unsetEstimateMin = true;
    return stamped(node, changes, now);
}

qint64 shownRecurrenceInterval(const Node &node)
{
    // A stored interval below 1 is shown as 1.
    return std::max<qint64>(1, node.recurrenceInterval);
}

Node withRecurrenceFreq(const Node &node, const QString &freq, const QDateTime &now)
{
    NodeChanges changes;
    if (freq.isEmpty()) {
        // Without a frequency an end date has no meaning, so both are cleared together. Choosing
        // another frequency leaves the end date out of the change.
        changes.unsetRecurrenceFreq = true;
        changes.unsetRecurrenceUntil = true;
    } else {
        changes.recurrenceFreq = freq;
    }
    return stamped(node, changes, now);
}

Node withRecurrenceStep(const Node &node, int step, const QDateTime &now)
{
    NodeChanges changes;
    // Steps from the shown interval, not the raw one, so the result follows what the user sees: a
    // stored 0 is shown as 1, and a step of +1 gives 2. Stepping down stops at 1.
    changes.recurrenceInterval = std::clamp<qint64>(shownRecurrenceInterval(node) + step, 1, maxRecurrenceInterval);
    return stamped(node, changes, now);
}

Node withRecurrenceAnchor(const Node &node, const QString &anchor, const QDateTime &now)
{
    NodeChanges changes;
    changes.recurrenceAnchor = anchor;
    return stamped(node, changes, now);
}

Node withRecurrenceUntil(const Node &node, const std::optional<QDateTime> &until, const QDateTime &now)
{
    NodeChanges changes;
    if (until)
        changes.recurrenceUntil = *until;
    else
        changes.unsetRecurrenceUntil = true;
    return stamped(node, changes, now);
}

WorkOnPickRange recurrenceEndPickRange(const std::optional<QDateTime> &until, const QDate &today)
{
    return pickRange(today, today.addDays(recurrenceEndDaysAhead),
        until ? localDateOf(*until) : today.addDays(recurrenceEndDefaultDays));
}

QString propertyDateText(const QDateTime &date)
{
    const QDate day = localDateOf(date);
    // Day and month carry no leading zeros, as in 5.3.2025, and the format is the same for every
    // language.
    return u"%1.%2.%3"_s.arg(day.day()).arg(day.month()).arg(day.year());
}

QString formatGoalNumber(std::optional<double> value, bool isGerman)
{
    if (!value || !std::isfinite(*value))
        return {};
    QString text;
    // Whole numbers print without exponent or decimals, so 3.0 becomes "3". The 1e15 limit keeps
    // the cast within qint64 and within the range where doubles hold integers exactly; larger
    // values use the shortest form that reads back to the same double.
    if (*value == std::trunc(*value) && std::abs(*value) < 1e15)
        text = QString::number(qint64(*value));
    else
        text = QString::number(*value, 'g', QLocale::FloatingPointShortest);
    if (isGerman)
        text.replace(u'.', u',');
    return text;
}

std::optional<double> parseGoalNumber(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Node withGoalStart(const Node &node, const std::optional<QDateTime> &start, const QDateTime &now)
{
    NodeChanges changes;
    if (start)
        changes.goalStart = *start;
    else
        changes.unsetGoalStart = true;
    return stamped(node, changes, now);
}

Node withGoalEnd(const Node &node, const std::optional<QDateTime> &end, const QDateTime &now)
{
    NodeChanges changes;
    if (end)
        changes.goalEnd = *end;
    else
        changes.unsetGoalEnd = true;
    return stamped(node, changes, now);
}

Node withGoalMode(const Node &node, const QString &mode, const QDateTime &now)
{
    NodeChanges changes;
    changes.goalMode = mode;
    return stamped(node, changes, now);
}

Node withGoalCurrent(const Node &node, std::optional<double> value, const QDateTime &now)
{
    NodeChanges changes;
    // The finite check is repeated here because a caller may pass a number that never went through
    // parseGoalNumber.
    if (value && std::isfinite(*value))
        changes.goalCurrent = *value;
    else
        changes.unsetGoalCurrent = true;
    return stamped(node, changes, now);
}

Node withGoalTarget(const Node &node, std::optional<double> value, const QDateTime &now)
{
    NodeChanges changes;
    if (value && std::isfinite(*value))
        changes.goalTarget = *value;
    else
        changes.unsetGoalTarget = true;
    return stamped(node, changes, now);
}

Node withGoalUnit(const Node &node, const QString &text, const QDateTime &now)
{
    NodeChanges changes;
    const QString unit = text.trimmed();
    // A unit of nothing but blanks counts as none.
    if (unit.isEmpty())
        changes.unsetGoalUnit = true;
    else
        changes.goalUnit = unit;
    return stamped(node, changes, now);
}

QString goalStatusText(const GoalProgress &progress, bool isGerman)
{
    if (!progress.hasWindow)
        return AppTranslations::t(u"goal_no_window"_s, isGerman);
    return AppTranslations::t(progress.behind ? u"goal_behind"_s : u"goal_on_track"_s, isGerman);
}

QString goalDaysText(const GoalProgress &progress, bool isGerman)
{
    if (!progress.daysLeft)
        return {};
    // Overdue is tested before the day count, so it wins whatever the number of days is.
    if (progress.overdue)
        return AppTranslations::t(u"goal_overdue"_s, isGerman);
    const qint64 days = *progress.daysLeft;
    // A goal met after its window closed has nothing left to count down.
    if (days < 0)
        return {};
    if (days == 0)
        return AppTranslations::t(u"goal_last_day"_s, isGerman);
    if (days == 1)
        return AppTranslations::t(u"goal_days_left_one"_s, isGerman);
    return AppTranslations::t(u"goal_days_left"_s, isGerman, {{u"count"_s, days}});
}

QString goalSubtasksText(const GoalProgress &progress, bool isGerman)
{
    // The order matters: an empty goal gets its own text, and deleted subtasks are mentioned only
    // when there are some.
    if (progress.totalSubtasks == 0)
        return AppTranslations::t(u"goal_subtasks_empty"_s, isGerman);
    if (progress.deletedSubtasks == 0)
        return AppTranslations::t(u"goal_subtasks_hint"_s, isGerman,
            {{u"done"_s, progress.doneSubtasks}, {u"total"_s, progress.totalSubtasks}});
    return AppTranslations::t(u"goal_subtasks_hint_deleted"_s, isGerman,
        {{u"done"_s, progress.doneSubtasks}, {u"total"_s, progress.totalSubtasks},
            {u"deleted"_s, progress.deletedSubtasks}});
}

QString goalWindowText(const Node &goal, bool isGerman)
{
    if (!goal.goalStart && !goal.goalEnd)
        return {};
    const auto part = [isGerman](const std::optional<QDateTime> &date) {
        // A window open on one side shows an ellipsis for the missing date; with both missing, the
        // function has already returned empty text.
        return date ? formatDateLabel(*date, isGerman) : u"…"_s;
    };
    return AppTranslations::t(u"goal_window_value"_s, isGerman,
        {{u"start"_s, part(goal.goalStart)}, {u"end"_s, part(goal.goalEnd)}});
}

QString goalValueText(const Node &goal, const GoalProgress &progress, bool isGerman)
{
    const QString mode = goal.goalModeOrDefault();
    // Progress is a fraction scaled to a rounded percentage, so 0.456 is passed on as 46.
    if (mode == u"manual")
        return AppTranslations::t(u"goal_percent"_s, isGerman, {{u"count"_s, qRound64(progress.progress * 100)}});
    // Metric goals need at least one of the two numbers; a missing one is formatted as empty text.
    // Other modes have no value text.
    if (mode != u"metric" || (!goal.goalCurrent && !goal.goalTarget))
        return {};
    return AppTranslations::t(u"goal_metric_value"_s, isGerman,
        {{u"current"_s, formatGoalNumber(goal.goalCurrent, isGerman)},
            {u"target"_s, formatGoalNumber(goal.goalTarget, isGerman)}, {u"unit"_s, goal.goalUnit.value_or(QString())}})
        .trimmed();
}

} // namespace kirt
