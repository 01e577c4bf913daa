#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

struct DailyBandEntry;
struct Meeting;

// The fixed busy time of a plan day: its meetings, without duplicates and without the ones the
// user released or ticked off, merged where they overlap, plus the pinned breaks in the free
// parts of their spans. All minutes count from local midnight of the plan day; a range
// [start, end) includes its start and excludes its end.

// A busy stretch of the day: one meeting, several merged meetings, or a piece of a pinned
// break.
struct DailyBandBlock {
    qint64 startMin = 0;
    qint64 endMin = 0; // exclusive
    // The trimmed titles of the block's meetings, in merge order; empty for a break.
    QStringList titles;
    // The meeting keys (dailyBandMeetingKey) of the block's meetings; empty for a break.
    QStringList keys;
    // The single-meeting blocks merged into this one; empty when it stands for one meeting.
    QList<DailyBandBlock> parts;
    // The pinned break this block is a piece of; none for meetings.
    std::optional<QString> breakId;

    // The single-meeting blocks of this block: its parts, or the block itself.
    QList<DailyBandBlock> meetings() const;

    // Written out: a defaulted comparison cannot see through the list of its own type.
    friend bool operator==(const DailyBandBlock &a, const DailyBandBlock &b);
};

// The key that names one meeting occurrence across calendars and syncs: the local start and
// end as "2025-03-05T09:00:00.000" (no zone), "|" between the parts, and the trimmed title in
// lower case. The released and ticked-off sets of a day store these texts, so the form must
// never change.
QString dailyBandMeetingKey(const Meeting &meeting);

// The day's meetings as blocks inside the work window [workStart, workEnd], sorted by start.
// Tentative meetings count only with countTentative; a meeting whose key came before is a
// duplicate and is dropped. Normally the meetings named in keys are left out and overlapping
// blocks merge (touching ones stay apart); with onlyReleased only the meetings named in keys
// are taken, one block each. An all-day meeting fills the window, and a meeting reaching over
// midnight is cut at the window's edge.
QList<DailyBandBlock> dailyBandBlocks(bool countTentative, const QDateTime &day, qint64 workStart,
    const QList<Meeting> &meetings, const QSet<QString> &keys, qint64 workEnd, bool onlyReleased = false);

// The blocks plus a block for each free piece of every pinned break that is not done, sorted by
// start. Meetings keep precedence: a break fills only the free parts of its span (cut at
// workEnd), so one break may become several blocks with its id.
QList<DailyBandBlock> dailyBandWithPinnedBreaks(
    const QList<DailyBandBlock> &blocks, const QList<DailyBandEntry> &entries, qint64 workStart, qint64 workEnd);

// The minutes of [from, to) that the blocks cover, overlaps counted once.
qint64 dailyBandCoveredMinutes(const QList<DailyBandBlock> &blocks, qint64 from, qint64 to);

} // namespace kirt
