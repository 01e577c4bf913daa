/*
 * Turns a day's meetings and pinned breaks into busy stretches, counted in minutes from local
 * midnight. Meetings are filtered, cut to the window, sorted and merged first; pinned breaks then
 * go into the room that result leaves, and the covered minutes can be summed from any such list.
 * The text key from meetingKeyOf decides both which meetings are duplicates and which ones the
 * caller's set names, so both sides must build it the same way.
 */
#include "functions/daily_band_blocks.h"

#include "functions/date_utils.h"
#include "models/daily_band_entry.h"
#include "models/meeting.h"
#include "support/iso_date.h"

#include <algorithm>

namespace kirt {

namespace {

// Converting to local time costs a time-zone lookup; a local time is taken as it is.
QDateTime asLocal(const QDateTime &moment)
{
    return moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
}

// Times carry no digits finer than a millisecond, so the microseconds the key form allows
// never appear.
QString meetingKeyOf(const QDateTime &start, const QDateTime &end, const QString &title)
{
    return formatLocalIso(start) + u'|' + formatLocalIso(end) + u'|' + title.trimmed().toLower();
}

bool startsBefore(const DailyBandBlock &a, const DailyBandBlock &b)
{
    return a.startMin < b.startMin;
}

void sortByStart(QList<DailyBandBlock> &blocks)
{
    // Stable, so blocks with the same start keep the order of the meetings and merged titles come
    // out the same each time.
    std::stable_sort(blocks.begin(), blocks.end(), startsBefore);
}

DailyBandBlock merged(const DailyBandBlock &last, const DailyBandBlock &next)
{
    // Expects last to start no later than next. The larger end is taken because next may lie
    // inside last: 540-600 with 550-560 still ends at 600.
    DailyBandBlock out;
    out.startMin = last.startMin;
    out.endMin = std::max(last.endMin, next.endMin);
    out.titles = last.titles + next.titles;
    out.keys = last.keys + next.keys;
    // A block without parts hands over itself, so parts stays a flat list of single meetings
    // however many merges follow.
    out.parts = last.meetings() + next.meetings();
    return out;
}

DailyBandBlock breakBlock(const QString &breakId, qint64 start, qint64 end)
{
    DailyBandBlock block;
    block.startMin = start;
    block.endMin = end;
    block.breakId = breakId;
    return block;
}

} // namespace

QList<DailyBandBlock> DailyBandBlock::meetings() const
{
    return parts.isEmpty() ? QList<DailyBandBlock> {*this} : parts;
}

bool operator==(const DailyBandBlock &a, const DailyBandBlock &b)
{
    return a.startMin == b.startMin && a.endMin == b.endMin && a.titles == b.titles && a.keys == b.keys
        && a.breakId == b.breakId && std::equal(a.parts.begin(), a.parts.end(), b.parts.begin(), b.parts.end());
}

QString dailyBandMeetingKey(const Meeting &meeting)
{
    return meetingKeyOf(meeting.startTime, meeting.endTime, meeting.title);
}

QList<DailyBandBlock> dailyBandBlocks(bool countTentative, const QDateTime &day, qint64 workStart,
    const QList<Meeting> &meetings, const QSet<QString> &keys, qint64 workEnd, bool onlyReleased)
{
    QList<DailyBandBlock> blocks;
    // Also keeps the bounds of std::clamp below in order.
    if (workStart >= workEnd)
        return blocks;

    const QDateTime dayStart = localMidnight(day.date());
    // Taken from the calendar and not as 24 hours, since a day with a clock change is shorter or
    // longer.
    const QDateTime dayEnd = addCalendarDays(dayStart, 1);
    const qint64 dayStartMs = dayStart.toMSecsSinceEpoch();
    const qint64 dayEndMs = dayEnd.toMSecsSinceEpoch();
    const auto minuteOf = [&](const QDateTime &t) { return std::clamp(minuteOnDay(dayStart, t), workStart, workEnd); };

    QSet<QString> seen;
    for (const Meeting &meeting : meetings) {
        if (meeting.isTentative && !countTentative)
            continue;
        const QDateTime start = asLocal(meeting.startTime);
        const QDateTime end = asLocal(meeting.endTime);
        const qint64 startMs = start.toMSecsSinceEpoch();
        const qint64 endMs = end.toMSecsSinceEpoch();
        // Compares instants, with the end exclusive: a meeting that ends at this midnight belongs
        // to the day before.
        if (startMs >= endMs || endMs <= dayStartMs || startMs >= dayEndMs)
            continue;
        const QString key = meetingKeyOf(start, end, meeting.title);
        if (seen.contains(key))
            continue;
        // Recorded before the check against keys, so the first copy decides for all later ones.
        // Tentative meetings skipped above leave no key, so a firm copy of the same meeting still
        // counts.
        seen.insert(key);
        if (keys.contains(key) != onlyReleased)
            continue;
        const qint64 startMin = meeting.isAllDay ? workStart : minuteOf(start);
        const qint64 endMin = meeting.isAllDay ? workEnd : minuteOf(end);
        // A meeting outside the window has both ends clamped to the same edge and drops out here.
        if (startMin >= endMin)
            continue;
        DailyBandBlock block;
        block.startMin = startMin;
        block.endMin = endMin;
        block.titles = QStringList {meeting.title.trimmed()};
        block.keys = QStringList {key};
        blocks.append(std::move(block));
    }
    sortByStart(blocks);
    if (onlyReleased)
        return blocks;

    QList<DailyBandBlock> out;
    out.reserve(blocks.size());
    for (const DailyBandBlock &block : blocks) {
        // The last end is the largest so far, so a chain of overlaps grows into one block.
        if (!out.isEmpty() && block.startMin < out.last().endMin)
            out.last() = merged(out.last(), block);
        else
            out.append(block);
    }
    return out;
}

QList<DailyBandBlock> dailyBandWithPinnedBreaks(
    const QList<DailyBandBlock> &blocks, const QList<DailyBandEntry> &entries, qint64 workStart, qint64 workEnd)
{
    QList<DailyBandBlock> out = blocks;

    QList<const DailyBandEntry *> breaks;
    for (const DailyBandEntry &entry : entries) {
        if (entry.isBreak() && entry.pinned && !entry.doneMin)
            breaks.append(&entry);
    }
    // The earlier break gets its minutes first; breaks with the same minute go by plan order.
    std::stable_sort(breaks.begin(), breaks.end(),
        [](const DailyBandEntry *a, const DailyBandEntry *b) { return a->notBeforeMin < b->notBeforeMin; });

    for (const DailyBandEntry *pinned : breaks) {
        // The end counts from the break's own start, not from workStart: 15 minutes from 470 with
        // work starting at 480 leave 480 to 485.
        const qint64 spanEnd = std::min(pinned->notBeforeMin + pinned->breakMinutes(), workEnd);
        qint64 cursor = std::max(pinned->notBeforeMin, workStart);

        // A fresh sorted copy for each break makes the pieces of earlier breaks count as taken,
        // and lets out grow during the loop.
        QList<DailyBandBlock> gathered = out;
        sortByStart(gathered);
        for (const DailyBandBlock &block : gathered) {
            if (cursor >= spanEnd)
                break;
            if (block.endMin <= cursor || block.startMin >= spanEnd)
                continue;
            // A break 720-750 around a meeting 730-740 gives 720-730 here; the cursor moves to 740
            // and the rest, 740-750, is added after the loop.
            if (cursor < block.startMin)
                out.append(breakBlock(pinned->id, cursor, block.startMin));
            cursor = std::max(cursor, block.endMin);
        }
        if (cursor < spanEnd)
            out.append(breakBlock(pinned->id, cursor, spanEnd));
    }
    sortByStart(out);
    return out;
}

qint64 dailyBandCoveredMinutes(const QList<DailyBandBlock> &blocks, qint64 from, qint64 to)
{
    QList<DailyBandBlock> sorted = blocks;
    sortByStart(sorted);
    qint64 cursor = from;
    qint64 total = 0;
    for (const DailyBandBlock &block : sorted) {
        // Minutes before the cursor are already counted: after 540-600, a block 570-660 adds only
        // 600 to 660.
        const qint64 start = std::max(cursor, block.startMin);
        const qint64 end = std::min(block.endMin, to);
        if (start < end) {
            total += end - start;
            cursor = end;
        }
    }
    return total;
}

} // namespace kirt
