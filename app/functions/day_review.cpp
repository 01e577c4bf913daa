/*
 * Turns plan changes into log lines, one task per line, and sorts a day's tasks into done, open
 * and dropped from those lines, the plan and the nodes. The functions keep no state: each takes
 * the current log or lists and returns a new value, so a caller has to keep the returned log and
 * pass it to the next change. Minutes count from local midnight, and completion times are
 * converted to local time before they are compared with them. The review merges log and plan ids
 * first, judges each task by its completion and removal, then adds finished tasks that neither
 * knew, and takes its timeline from the log alone.
 */
#include "functions/day_review.h"

#include "functions/date_utils.h"
#include "models/daily_band_entry.h"

#include <QHash>
#include <QSet>

#include <map>

namespace kirt {

namespace {

constexpr qint64 kStepMinutes = 15;

// Start of the quarter hour that holds the minute: 548 gives 540. The second modulo keeps the
// remainder positive below zero, so -5 gives -15 and not 0.
qint64 stepOf(qint64 minute)
{
    return minute - ((minute % kStepMinutes) + kStepMinutes) % kStepMinutes;
}

// Both parts are required, since the callers read completedAt without a further check once this
// holds.
bool isDone(const Node &node)
{
    return node.status == u"done" && node.completedAt.has_value();
}

bool doneOn(const Node &node, const QDate &day)
{
    return isDone(node) && node.completedAt->toLocalTime().date() == day;
}

// Compares the starts of days, so a completion at any hour of the day itself is not before it.
// This needs day to be the value localMidnight gives for its date, also where the clock skips
// midnight.
bool doneBefore(const Node &node, const QDateTime &day)
{
    if (!isDone(node))
        return false;
    return localMidnight(node.completedAt->toLocalTime().date()) < day;
}

DayLogEntry freshEntry(const QString &id)
{
    DayLogEntry entry;
    entry.id = id;
    return entry;
}

} // namespace

// Existing lines keep their order and addedMin; only removedMin changes, so carried, moved and
// parked survive. A line whose task is in neither list, or in both, stays as it was.
QList<DayLogEntry> dayLogRecord(
    const QList<DayLogEntry> &log, const QStringList &before, const QStringList &after, qint64 now)
{
    const QSet<QString> beforeSet(before.cbegin(), before.cend());
    const QSet<QString> afterSet(after.cbegin(), after.cend());
    QSet<QString> logged;
    QList<DayLogEntry> out;
    out.reserve(log.size() + after.size());
    for (DayLogEntry entry : log) {
        logged.insert(entry.id);
        // The removal is cleared only on a real return to the plan, and set only when none is
        // stored. A repeated call with an outdated before list therefore cannot move the first
        // removal minute.
        const bool wasPlanned = beforeSet.contains(entry.id);
        const bool isPlanned = afterSet.contains(entry.id);
        if (isPlanned && !wasPlanned)
            entry.removedMin.reset();
        else if (wasPlanned && !isPlanned && !entry.removedMin)
            entry.removedMin = now;
        out.append(std::move(entry));
    }
    for (const QString &id : after) {
        if (logged.contains(id))
            continue;
        // Also guards against an id that appears twice in after.
        logged.insert(id);
        DayLogEntry entry = freshEntry(id);
        entry.addedMin = now;
        out.append(std::move(entry));
    }
    // Tasks that were planned but never logged still get a line when they leave; their addedMin
    // keeps its default because the time of adding is unknown.
    for (const QString &id : before) {
        if (logged.contains(id) || afterSet.contains(id))
            continue;
        logged.insert(id);
        DayLogEntry entry = freshEntry(id);
        entry.removedMin = now;
        out.append(std::move(entry));
    }
    return out;
}

std::optional<DayLogEntry> dayLogEntryOf(const QList<DayLogEntry> &log, const QString &id)
{
    for (const DayLogEntry &entry : log) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

// When an id has several lines, change runs on each of them.
QList<DayLogEntry> dayLogUpdate(
    const QList<DayLogEntry> &log, const QString &id, const std::function<DayLogEntry(const DayLogEntry &)> &change)
{
    QList<DayLogEntry> out;
    out.reserve(log.size() + 1);
    bool found = false;
    for (const DayLogEntry &entry : log) {
        if (entry.id == id) {
            out.append(change(entry));
            found = true;
        } else {
            out.append(entry);
        }
    }
    if (!found)
        out.append(change(freshEntry(id)));
    return out;
}

QStringList dayLogTaskIds(const QList<DailyBandEntry> &entries)
{
    QStringList ids;
    QSet<QString> seen;
    for (const DailyBandEntry &entry : entries) {
        if (!entry.isBreak() && !seen.contains(entry.id)) {
            seen.insert(entry.id);
            ids.append(entry.id);
        }
    }
    return ids;
}

std::optional<int> dayReviewDueOffset(bool enabled, const QDateTime &now, qint64 reviewMinute, bool todayEmpty,
    bool todayReviewed, bool yesterdayEmpty, bool yesterdayReviewed)
{
    if (!enabled)
        return std::nullopt;
    // Seconds are dropped, so with reviewMinute 1080 the review is due from 18:00:00 and not at
    // 17:59:59.
    const QTime clock = now.toLocalTime().time();
    if (clock.hour() * 60 + clock.minute() >= reviewMinute && !todayEmpty && !todayReviewed)
        return 0;
    // Reached before the review minute, but also after it when today is empty or closed, so
    // yesterday's open review can still come up in the evening.
    if (!yesterdayEmpty && !yesterdayReviewed)
        return -1;
    return std::nullopt;
}

DayReview dayReview(const QDateTime &day, const QList<DailyBandEntry> &entries, const QList<DayLogEntry> &log,
    const std::function<qint64(const Node &)> &minutesOf, const QList<Node> &nodes)
{
    // The pointers lead into nodes, which must stay unchanged while this map is in use.
    QHash<QString, const Node *> nodeById;
    nodeById.reserve(nodes.size());
    for (const Node &node : nodes)
        nodeById.insert(node.id, &node);
    // A later line replaces an earlier one with the same id, so the last one decides here, whereas
    // dayLogEntryOf returns the first.
    QHash<QString, DayLogEntry> lineById;
    for (const DayLogEntry &entry : log)
        lineById.insert(entry.id, entry);

    // Each id once: the log's order first, then planned tasks the log has not met.
    QStringList reviewIds;
    QSet<QString> reviewed;
    for (const DayLogEntry &entry : log) {
        if (!reviewed.contains(entry.id)) {
            reviewed.insert(entry.id);
            reviewIds.append(entry.id);
        }
    }
    for (const QString &id : dayLogTaskIds(entries)) {
        if (!reviewed.contains(id)) {
            reviewed.insert(id);
            reviewIds.append(id);
        }
    }

    // Taken without conversion and compared with local completion dates, so day has to be in local
    // time.
    const QDate date = day.date();
    DayReview review;
    for (const QString &id : reviewIds) {
        // An id without a node yields a null pointer and is skipped, as are nodes of other kinds.
        const Node *node = nodeById.value(id);
        if (!node || node->kind != u"task")
            continue;
        const DayLogEntry line = lineById.value(id, freshEntry(id));
        const std::optional<qint64> removed = line.removedMin;
        const qint64 minutes = minutesOf(*node);
        if (doneOn(*node, date)) {
            const QTime completed = node->completedAt->toLocalTime().time();
            // Minute of completion on the wall clock, the same scale as removedMin. For a
            // completion at 870 a removal at 869 still counts as planned, one at 868 does not.
            const qint64 completionMinute = completed.hour() * 60 + completed.minute();
            // Still on the plan when completed, or taken off at most a minute before.
            if (!removed || *removed >= completionMinute - 1) {
                review.donePlanned.append(*node);
                review.plannedMinutes += minutes;
            } else {
                review.doneUnplanned.append(*node);
            }
            // Done tasks add their minutes here whether planned or not; plannedMinutes grew only
            // in the planned branch.
            review.doneMinutes += minutes;
        } else if (!doneBefore(*node, day)) {
            // A removal that carried or parked the task leaves it open and within the planned
            // minutes. Any other removal drops it, and its minutes count nowhere.
            if (!removed || line.moved || line.parked) {
                review.open.append({*node, line});
                review.plannedMinutes += minutes;
            } else {
                review.dropped.append(*node);
            }
        }
    }

    // Second pass for work outside plan and log. Subtasks and untitled tasks are left out, and the
    // reviewed set keeps a task judged above from being counted twice.
    for (const Node &node : nodes) {
        if (node.kind == u"task" && !node.parentId && !node.title.isEmpty() && !reviewed.contains(node.id)
            && doneOn(node, date)) {
            review.doneUnplanned.append(node);
            review.doneMinutes += minutesOf(node);
        }
    }
    // Built from the whole log, so it also counts lines whose task was skipped above or appears in
    // no list.
    review.timeline = dayReviewTimeline(log);
    return review;
}

QList<DayReviewStep> dayReviewTimeline(const QList<DayLogEntry> &log)
{
    // The ordered map gives the steps ascending by minute and creates a missing one with zero
    // counts.
    std::map<qint64, DayReviewStep> steps;
    const auto stepAt = [&steps](qint64 minute) -> DayReviewStep & {
        DayReviewStep &step = steps[minute];
        step.minute = minute;
        return step;
    };
    for (const DayLogEntry &entry : log) {
        // Zero and negative minutes share the first step; without the clamp, -5 would open a step
        // at -15.
        stepAt(entry.addedMin <= 0 ? 0 : stepOf(entry.addedMin)).added += 1;
        if (entry.removedMin && !entry.moved && !entry.parked)
            stepAt(stepOf(*entry.removedMin)).removed += 1;
    }
    QList<DayReviewStep> out;
    out.reserve(qsizetype(steps.size()));
    for (const auto &[minute, step] : steps)
        out.append(step);
    return out;
}

} // namespace kirt
