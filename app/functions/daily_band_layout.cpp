/*
 * Lays the tasks of a day plan into the free gaps between busy blocks and collects what finds no
 * room. Entries are first assigned to gaps, then the gaps are filled from left to right, with
 * leftovers carried into the next one; released meetings are woven in last and take no time from
 * tasks. The blocks must come sorted and without overlaps, because each gap is read straight off
 * two neighbours. dailyBandFittingIds builds trial plans and leaves measuring them to the caller's
 * function.
 */
#include "functions/daily_band_layout.h"

#include "models/daily_band_entry.h"

#include <algorithm>

namespace kirt {

namespace {

// A piece is not begun in the last minutes of a gap unless it fits there whole.
constexpr qint64 kMinimumStartRoom = 10;
constexpr qint64 kMinTaskMinutes = 5;
constexpr qint64 kMaxTaskMinutes = 1440;

struct Gap {
    qint64 start;
    qint64 end;
};

// What is still to be placed of an entry: minutes shrinks and part goes up by one with each split,
// starting from 0.
struct Piece {
    QString id;
    qint64 minutes;
    qint64 part;
    qint64 notBefore;
};

DailyBandItem air(qint64 start, qint64 end, qint64 anchor)
{
    DailyBandItem item;
    item.kind = DailyBandItem::Kind::Air;
    item.startMin = start;
    item.endMin = end;
    item.anchorMin = anchor;
    return item;
}

DailyBandItem task(const Piece &piece, qint64 start, qint64 end, qint64 anchor)
{
    DailyBandItem item;
    item.kind = DailyBandItem::Kind::Task;
    item.startMin = start;
    item.endMin = end;
    item.id = piece.id;
    item.part = piece.part;
    item.anchorMin = anchor;
    return item;
}

DailyBandItem shown(DailyBandItem::Kind kind, const DailyBandBlock &block, qint64 start, qint64 anchor, qint64 now)
{
    DailyBandItem item;
    item.kind = kind;
    item.startMin = start;
    item.endMin = block.endMin;
    item.anchorMin = anchor;
    item.block = block;
    // Compares the block's own start, since the start shown may already be cut to now.
    item.started = block.startMin < now;
    return item;
}

// Puts each released meeting that is still ahead before the first item that starts at or
// after it, cutting a stretch of air that spans it in two; the air keeps its total length.
QList<DailyBandItem> withReleased(const QList<DailyBandItem> &items, const QList<DailyBandBlock> &released, qint64 now)
{
    QList<DailyBandBlock> pending;
    for (const DailyBandBlock &block : released) {
        if (block.endMin > now)
            pending.append(block);
    }
    if (pending.isEmpty())
        return items;
    std::stable_sort(pending.begin(), pending.end(),
        [](const DailyBandBlock &a, const DailyBandBlock &b) { return a.startMin < b.startMin; });

    QList<DailyBandItem> out;
    out.reserve(items.size() + 2 * pending.size());
    qsizetype next = 0;
    const auto releasedItem = [now](const DailyBandBlock &block, qint64 visible) {
        return shown(DailyBandItem::Kind::Released, block, visible, block.startMin, now);
    };
    for (DailyBandItem item : items) {
        // Loops because several meetings may belong before one item. After a cut, item is the
        // remaining air and is tested against the next meeting.
        while (next < pending.size()) {
            const DailyBandBlock &block = pending[next];
            const qint64 visible = std::max(block.startMin, now);
            if (item.startMin >= visible) {
                out.append(releasedItem(block, visible));
            } else if (item.kind == DailyBandItem::Kind::Air && visible < item.endMin) {
                // Air 540-720 with a meeting at 600 becomes air 540-600, the meeting, then air
                // 600-720.
                out.append(air(item.startMin, visible, item.anchorMin));
                out.append(releasedItem(block, visible));
                // The second half is anchored no earlier than the meeting it follows.
                item = air(visible, item.endMin, std::max(item.anchorMin, block.startMin));
            } else {
                // A meeting that starts inside a task or a busy block does not cut it; it waits
                // for a later item.
                break;
            }
            ++next;
        }
        out.append(std::move(item));
    }
    for (; next < pending.size(); ++next)
        out.append(releasedItem(pending[next], std::max(pending[next].startMin, now)));
    return out;
}

} // namespace

QString DailyBandItem::kindText() const
{
    switch (kind) {
    case Kind::Block:
        return QStringLiteral("block");
    case Kind::Air:
        return QStringLiteral("air");
    case Kind::Task:
        return QStringLiteral("task");
    case Kind::Released:
        return QStringLiteral("released");
    }
    return {};
}

qint64 DailyBandLayout::restMinutes() const
{
    qint64 total = 0;
    for (const DailyBandRest &r : rest)
        total += r.minutes;
    return total;
}

qint64 DailyBandLayout::airMinutes() const
{
    qint64 total = 0;
    for (const DailyBandItem &item : items) {
        if (item.kind == DailyBandItem::Kind::Air)
            total += item.minutes();
    }
    return total;
}

DailyBandLayout dailyBandLayout(const QList<DailyBandBlock> &blocks, const QList<DailyBandEntry> &entries,
    const DailyBandMinutesOf &minutesOf, qint64 now, const QList<DailyBandBlock> &released, qint64 workEnd,
    qint64 workStart)
{
    DailyBandLayout layout;

    // The free gaps around the blocks; a gap may be empty.
    QList<Gap> gaps;
    // With n blocks there are n + 1 gaps: gap i ends where block i starts and follows block i - 1,
    // which the loop below relies on.
    gaps.reserve(blocks.size() + 1);
    qint64 gapStart = workStart;
    for (const DailyBandBlock &block : blocks) {
        gaps.append({gapStart, block.startMin});
        gapStart = block.endMin;
    }
    gaps.append({gapStart, workEnd});

    // Each entry waits in the first gap that ends after its not-before minute (the last gap
    // when none does), ordered there by that minute and then by plan order.
    std::vector<std::vector<Piece>> buckets(size_t(gaps.size()));
    for (const DailyBandEntry &entry : entries) {
        size_t bucket = buckets.size() - 1;
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            // Strictly greater, because a gap that ends at the not-before minute has no room after
            // it: with a block 600-660, an entry not before 600 goes to the gap from 660 on.
            if (gaps[i].end > entry.notBeforeMin) {
                bucket = size_t(i);
                break;
            }
        }
        buckets[bucket].push_back({entry.id, minutesOf(entry.id), 0, entry.notBeforeMin});
    }
    for (auto &bucket : buckets) {
        std::stable_sort(
            bucket.begin(), bucket.end(), [](const Piece &a, const Piece &b) { return a.notBefore < b.notBefore; });
    }

    QList<DailyBandItem> items;
    items.reserve(2 * (entries.size() + blocks.size()) + 2);
    // Pieces a gap could not take, in order. They go ahead of the next gap's own entries.
    std::vector<Piece> carry;
    const qsizetype lastGap = gaps.size() - 1;
    for (qsizetype i = 0; i < gaps.size(); ++i) {
        const Gap gap = gaps[i];
        // The block before the gap is added first, which keeps the items in time order. A running
        // block is shown from now on; one that is over goes to past.
        if (i > 0) {
            const DailyBandBlock &block = blocks[i - 1];
            if (now < block.endMin)
                items.append(shown(DailyBandItem::Kind::Block, block, std::max(block.startMin, now), 0, now));
            else
                layout.past.append(block);
        }

        std::vector<Piece> queue = std::move(carry);
        // A moved-from vector has no guaranteed content, so it is emptied before reuse.
        carry.clear();
        queue.insert(queue.end(), buckets[size_t(i)].begin(), buckets[size_t(i)].end());

        qint64 cursor = std::max(now, gap.start);
        // An empty gap, or one already over, passes its whole queue on to the next.
        if (cursor >= gap.end) {
            carry = std::move(queue);
            continue;
        }

        // Once one piece has to wait, all pieces behind it wait too, so a short task never
        // overtakes a longer one planned before it.
        bool full = false;
        // Starts at the gap and rises to the latest not-before minute handled so far, so air
        // records what it follows even when tasks have moved the cursor.
        qint64 anchor = gap.start;
        for (Piece &piece : queue) {
            if (!full && cursor < piece.notBefore) {
                items.append(air(cursor, piece.notBefore, anchor));
                cursor = piece.notBefore;
            }
            const qint64 room = gap.end - cursor;
            // With 8 minutes of room a 30-minute piece waits, but a 5-minute one fits whole and is
            // placed. With 20 minutes of room the 30-minute piece is split into 20 now and 10
            // later.
            if (full || (room < kMinimumStartRoom && room < piece.minutes)) {
                carry.push_back(piece);
                full = true;
            } else {
                const qint64 take = std::min(room, piece.minutes);
                DailyBandItem item = task(piece, cursor, cursor + take, gap.start);
                item.split = take < piece.minutes;
                // A split in the last gap has no later gap to go on in.
                item.resumesToday = item.split && i != lastGap;
                items.append(std::move(item));
                cursor += take;
                if (take < piece.minutes) {
                    // The not-before minute falls to 0 because the task has begun and may go on as
                    // soon as there is room.
                    carry.push_back({piece.id, piece.minutes - take, piece.part + 1, 0});
                    full = true;
                }
            }
            anchor = std::max(anchor, piece.notBefore);
        }
        if (cursor < gap.end)
            items.append(air(cursor, gap.end, anchor));
    }

    // Entries without minutes that found no place stand as zero-length rows at the end.
    const qint64 end = std::max(workEnd, now);
    // The rows stand at now when work is already over, so they do not end up in the past.
    for (const Piece &piece : carry) {
        if (piece.minutes <= 0)
            items.append(task(piece, end, end, gaps[lastGap].start));
    }

    layout.items = withReleased(items, released, now);
    for (const Piece &piece : carry) {
        // A part above 0 tells that some of the task was placed and only the remainder is left
        // over.
        if (piece.minutes > 0)
            layout.rest.append({piece.id, piece.minutes, piece.part > 0});
    }
    return layout;
}

QSet<QString> dailyBandFittingIds(const QStringList &candidates, const QList<DailyBandEntry> &entries,
    const DailyBandMinutesOf &minutesOf, const std::function<qint64(const QList<DailyBandEntry> &)> &overflowOf)
{
    QSet<QString> fitting;
    QList<DailyBandEntry> working = entries;
    // Measured against the plan as it stands, so a plan that already overflows still accepts
    // candidates that add nothing to it.
    const qint64 base = overflowOf(working);
    for (const QString &id : candidates) {
        if (minutesOf(id) <= 0)
            continue;
        // Tried in place rather than on a copy: with thousands of candidates the copies of the
        // plan were most of the work.
        DailyBandEntry candidate;
        candidate.id = id;
        working.append(candidate);
        // A candidate that fits stays in the plan and takes room from those after it, so the order
        // of candidates matters: with 60 minutes free and two tasks of 40, only the first fits.
        if (overflowOf(working) <= base)
            fitting.insert(id);
        else
            working.removeLast();
    }
    return fitting;
}

qint64 dailyBandTaskMinutes(const QList<std::optional<qint64>> &parts, std::optional<qint64> estimate)
{
    // An estimate of at least 1 wins and the parts are ignored; otherwise they are summed, with
    // missing ones as 0.
    qint64 minutes = estimate.value_or(0);
    if (minutes < 1) {
        minutes = 0;
        for (const auto &part : parts)
            minutes += part.value_or(0);
    }
    // Zero is returned as it is and not raised to the minimum, so a task without minutes stays
    // recognisable. Other values are bounded: 3 becomes 5 and 2000 becomes 1440.
    if (minutes < 1)
        return 0;
    return std::clamp(minutes, kMinTaskMinutes, kMaxTaskMinutes);
}

} // namespace kirt
