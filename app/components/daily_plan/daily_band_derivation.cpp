/*
 * Turns the snapshot of one day, with its plan entries, meetings and nodes, into what a day view
 * shows: band rows, time figures, a greeting, suggestions and the pool of open tasks. One
 * Derivation object does the work in a fixed order, where each step fills `_out` or shared members
 * that later steps read. The entries are sorted first, then busy time is computed, and the layout
 * built from both feeds the rows, figures and suggestions. Nodes are held as pointers into the
 * snapshot while it runs, and minutes and scores are remembered per node, so the snapshot must
 * stay unchanged until the result is returned.
 */
#include "daily_band_derivation.h"

#include "app_translations.h"
#include "functions/daily_band.h"
#include "functions/date_utils.h"
#include "functions/ranking.h"
#include "functions/throughput.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kirt {

namespace {

// Bounds for the length of a break: an entry of 2 minutes is treated as 5, one of 300 as 240.
constexpr qint64 kMinBreakMinutes = 5;
constexpr qint64 kMaxBreakMinutes = 240;
// A critical container stands above every other score.
constexpr double kCriticalBonus = 1000;

const QString kTask = QStringLiteral("task");
const QString kOpen = QStringLiteral("open");
const QString kDone = QStringLiteral("done");

using Row = DailyBandRowData;
using RowKind = DailyBandRowData::Kind;

// Converts to local time before taking the minute of the day, so 14:30 local gives 870. Seconds
// are dropped.
qint64 minuteOfLocal(const QDateTime &t)
{
    const QTime time = t.toLocalTime().time();
    return time.hour() * 60 + time.minute();
}

// Everything one build works out once and reads in several places.
class Derivation {
public:
    // Keeps references only, so both arguments must outlive the object.
    Derivation(const DailyBandSnapshot &snapshot, const DailyBandViewSettings &settings)
        : _s(snapshot)
        , _settings(settings)
    {
    }

    // The order matters. sortEntries fills the break lengths and the list that layoutOf needs, and
    // busyTime fills the blocks it lays them around. breakStarts must precede bandRows, soFarRows
    // must precede it too because the toggle counts its rows, and pool reads the finished layout.
    // The result is moved out at the end, so one object serves one run.
    DailyBandDerivation run()
    {
        _out.isToday = _s.offset == 0;
        // 09:15 gives 555. On another day this stays 0, so comparisons against it treat that whole
        // day as still ahead.
        _out.nowMin = _out.isToday ? _s.now.time().hour() * 60 + _s.now.time().minute() : 0;
        sortEntries();
        busyTime();
        _out.layout = layoutOf(_toLayOut);
        breakStarts();
        figures();
        header();
        soFarRows();
        bandRows();
        restRows();
        pool();
        return std::move(_out);
    }

private:
    QString tr(const QString &key, const TextParams &params = {}) const
    {
        return AppTranslations::t(key, _s.german, params);
    }

    // --- Minutes of a task

    bool isOpenTask(const Node &node) const { return node.kind == kTask && node.status == kOpen; }

    // Narrows the open descendants to tasks. Unlike isListedSubtask it does not look at hold.
    QList<const Node *> openSubtasksOf(const Node &node) const
    {
        QList<const Node *> subtasks;
        for (const Node *sub : _s.openDescendants(node.id)) {
            if (sub->kind == kTask)
                subtasks.append(sub);
        }
        return subtasks;
    }

    // Plain minutes before pace is applied. A subtask without an estimate is passed on as an empty
    // value, not as 0, so dailyBandTaskMinutes can tell the two apart. The result is remembered by
    // node id because sorting, trials and rows ask for it repeatedly.
    qint64 minutesOf(const Node &node) const
    {
        const auto memo = _minutes.constFind(node.id);
        if (memo != _minutes.constEnd())
            return *memo;
        QList<std::optional<qint64>> parts;
        for (const Node *sub : openSubtasksOf(node))
            parts.append(sub->estimateMin);
        const qint64 minutes = dailyBandTaskMinutes(parts, node.estimateMin);
        _minutes.insert(node.id, minutes);
        return minutes;
    }

    // Minutes as the band spends them. Use this wherever time is compared with free room, and
    // minutesOf where the estimate itself is meant.
    qint64 bandMinutesOf(const Node &node) const { return pacedMinutes(minutesOf(node), _s.pace); }

    // Stays empty when there is no estimate or when the pace leaves it unchanged, so no tooltip
    // claims a difference that is not there. A pace of 1.25 is shown as 125 percent.
    QString paceTooltip(qint64 minutes) const
    {
        const qint64 paced = pacedMinutes(minutes, _s.pace);
        if (minutes <= 0 || paced == minutes)
            return {};
        return tr(QStringLiteral("daily_band_paced"),
            {{QStringLiteral("estimate"), formatMinutes(minutes)},
                {QStringLiteral("percent"), qint64(std::llround(_s.pace * 100))},
                {QStringLiteral("paced"), formatMinutes(paced)}});
    }

    // Looks in the plan first and falls back to the snapshot, which is what lets a trial layout
    // contain tasks that are not planned yet. Null when neither knows the id.
    const Node *nodeOf(const QString &id) const
    {
        const auto planned = _planMap.constFind(id);
        return planned != _planMap.constEnd() ? *planned : _s.findNode(id);
    }

    // Breaks are looked up first, with their clamped length and without pace. An id that belongs
    // to neither a break nor a node counts as 0 minutes.
    qint64 entryMinutes(const QString &id) const
    {
        const auto length = _out.breakMinutes.constFind(id);
        if (length != _out.breakMinutes.constEnd())
            return *length;
        const Node *node = nodeOf(id);
        return node ? bandMinutesOf(*node) : 0;
    }

    // Takes the entries as a parameter because it serves both the real plan and the trial plans in
    // fitting(). Needs `_busyWithBreaks`, `_released` and nowMin to be set already.
    DailyBandLayout layoutOf(const QList<DailyBandEntry> &entries) const
    {
        return dailyBandLayout(_busyWithBreaks, entries, [this](const QString &id) { return entryMinutes(id); },
            _out.nowMin, _released, _s.workEndMin, _s.workStartMin);
    }

    // --- The band

    void sortEntries()
    {
        for (const DailyBandEntry &entry : _s.entries) {
            if (entry.isBreak()) {
                // Recorded for finished and pinned breaks as well. Later code also uses presence
                // in this map to tell a break from a task.
                _out.breakMinutes.insert(entry.id, std::clamp(entry.breakMinutes(), kMinBreakMinutes, kMaxBreakMinutes));
                // A pinned break that is not done joins neither list: busyTime hands the entries
                // to dailyBandWithPinnedBreaks, so its time is already blocked and laying it out
                // again would count it twice.
                if (entry.doneMin)
                    _doneBreaks.append(entry);
                else if (!entry.pinned)
                    _toLayOut.append(entry);
                continue;
            }
            const Node *node = _s.findNode(entry.id);
            // An entry whose node is not in the snapshot is left out of the plan altogether.
            if (!node)
                continue;
            // Done and worked tasks are entered too, so the pool still sees them as planned.
            _planMap.insert(entry.id, node);
            // Done wins over worked. A task last worked on the shown day counts as spent time and
            // is not laid out again for that day.
            if (node->status == kDone)
                _doneTasks.append(node);
            else if (node->lastWorkedAt && localDateOf(*node->lastWorkedAt) == _s.day)
                _workedTasks.append(node);
            else
                _toLayOut.append(entry);
        }
    }

    // Splits the meeting keys so that one both released and checked counts as ticked, not as
    // released. With released {a, b} and checked {b}, `_released` is built from {a}, `_ticked`
    // from {b}, and `_busy` is given both.
    void busyTime()
    {
        const QDateTime day = localMidnight(_s.day);
        const qint64 start = _s.workStartMin;
        const qint64 end = _s.workEndMin;
        _released = dailyBandBlocks(
            _s.countTentative, day, start, _s.meetings, _s.releasedKeys - _s.checkedKeys, end, true);
        _ticked = dailyBandBlocks(_s.countTentative, day, start, _s.meetings, _s.checkedKeys, end, true);
        _busy = dailyBandBlocks(_s.countTentative, day, start, _s.meetings, _s.releasedKeys | _s.checkedKeys, end);
        // The layout must use this list rather than `_busy`, or tasks could be placed over pinned
        // breaks.
        _busyWithBreaks = dailyBandWithPinnedBreaks(_busy, _s.entries, start, end);
    }

    // Collects where each break begins, whether it came as a pinned block or as a laid-out item.
    // breakRow reads the result.
    void breakStarts()
    {
        for (const DailyBandItem &item : std::as_const(_out.layout.items)) {
            std::optional<QString> id;
            if (item.kind == DailyBandItem::Kind::Block && item.block && item.block->breakId)
                id = item.block->breakId;
            else if (item.kind == DailyBandItem::Kind::Task && item.id && _out.breakMinutes.contains(*item.id))
                id = item.id;
            // The first item wins, so if a break appears in several parts, the later ones still
            // report the start of the first.
            if (id && !_breakStart.contains(*id))
                _breakStart.insert(*id, item.startMin);
        }
    }

    // Sums up the day in minutes. Needs the finished layout and the lists made by sortEntries and
    // busyTime.
    void figures()
    {
        DailyBandFigures &f = _out.figures;
        const qint64 start = _s.workStartMin;
        const qint64 end = _s.workEndMin;
        f.windowMinutes = end - start;

        QList<DailyBandBlock> meetings = _busy;
        // On the current day a ticked meeting counts only as far as it has passed. With now at
        // 600, one from 570 to 630 is cut to end at 600, and one starting at 600 or later is
        // skipped. On other days it counts in full.
        for (DailyBandBlock block : std::as_const(_ticked)) {
            if (_out.isToday && block.endMin > _out.nowMin) {
                if (block.startMin >= _out.nowMin)
                    continue;
                block.endMin = _out.nowMin;
            }
            meetings.append(block);
        }
        f.meetingMinutes = dailyBandCoveredMinutes(meetings, start, end);

        // Done and worked tasks are valued at their paced estimate, since no measured time is used
        // here.
        qint64 worked = 0;
        for (const Node *node : std::as_const(_doneTasks))
            worked += bandMinutesOf(*node);
        for (const Node *node : std::as_const(_workedTasks))
            worked += bandMinutesOf(*node);
        f.taskMinutes = worked;
        // Adds the tasks still laid out. Breaks arrive with the same item kind, so they have to be
        // excluded by id.
        for (const DailyBandItem &item : std::as_const(_out.layout.items)) {
            if (item.kind == DailyBandItem::Kind::Task && item.id && !_out.breakMinutes.contains(*item.id))
                f.taskMinutes += item.minutes();
        }
        f.airMinutes = _out.layout.airMinutes();
        f.overMinutes = _out.layout.restMinutes();

        // Time already gone that nothing accounts for. With a start of 540, now at 720, 60 covered
        // minutes, 90 worked and a done break of 15, 180 - 60 - 90 - 15 leaves 15. After work ends
        // the span stops growing.
        if (_out.isToday && _out.nowMin > start) {
            const qint64 until = std::min(_out.nowMin, end);
            QList<DailyBandBlock> covered = _busyWithBreaks;
            covered.append(_ticked);
            // Pinned breaks are already inside the covered blocks; finished breaks are taken off
            // separately below.
            qint64 unused = until - start - dailyBandCoveredMinutes(covered, start, until) - worked;
            for (const DailyBandEntry &entry : std::as_const(_doneBreaks))
                unused -= _out.breakMinutes.value(entry.id);
            // Worked minutes are estimates and can exceed the time that has passed, so the result
            // is held at 0 or above.
            f.unusedMinutes = std::max<qint64>(0, unused);
        }
    }

    void header()
    {
        // The end minute itself already counts as after hours. bandRows uses this flag to leave
        // out the end marker.
        _out.afterHours = _out.isToday && _out.nowMin >= _s.workEndMin;
        _out.notice = _out.afterHours ? tr(QStringLiteral("daily_band_after_hours")) : QString();
        // Other days keep an empty greeting.
        if (!_out.isToday)
            return;
        const int hour = _s.now.time().hour();
        // Hours 0 to 10 are morning, 11 to 16 day, and from 17 on evening. The word becomes part
        // of the translation key, so renaming it here means renaming the keys.
        const QString part = hour <= 10 ? QStringLiteral("morning")
            : hour <= 16                ? QStringLiteral("day")
                                        : QStringLiteral("evening");
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Greets with the first word of the name only. value(0) gives an empty string when the
        // name is blank, which selects the greeting without a name.
        const QString name = _s.userName.trimmed().split(blanks, Qt::SkipEmptyParts).value(0);
        if (name.isEmpty())
            _out.greeting = tr(QStringLiteral("daily_band_hello_") + part);
        else
            _out.greeting = tr(QStringLiteral("daily_band_hello_") + part + QStringLiteral("_name"),
                {{QStringLiteral("name"), name}});
    }

    // Builds the row for a block that lies in the past, either a break or a meeting. soFarRows
    // uses it for the layout's past blocks and for ticked meetings.
    Row pastBlockRow(const DailyBandBlock &block) const
    {
        Row row;
        if (block.breakId) {
            row.kind = RowKind::PastBreak;
            row.id = *block.breakId;
            row.startMin = block.startMin;
            row.minutes = _out.breakMinutes.value(row.id, DailyBandEntry::kDefaultBreakMinutes);
            row.breakMinutes = row.minutes;
            row.key = QStringLiteral("past-") + row.id + u'-' + QString::number(block.startMin);
        } else {
            row.kind = RowKind::PastMeeting;
            row.block = block;
            row.startMin = block.startMin;
            // The meeting keys are part of the row key so that two meetings starting at the same
            // minute stay distinct.
            row.key = QStringLiteral("past-meeting-") + QString::number(block.startMin) + u'-'
                + block.keys.join(u'+');
        }
        return row;
    }

    // Gathers rows from five sources, each paired with the minute it sorts by. The minute is only
    // a sorting aid and is dropped at the end.
    void soFarRows()
    {
        QList<std::pair<qint64, Row>> rows;
        for (const DailyBandBlock &block : std::as_const(_out.layout.past))
            rows.append({block.startMin, pastBlockRow(block)});
        for (const DailyBandBlock &block : std::as_const(_ticked))
            rows.append({block.startMin, pastBlockRow(block)});
        for (const DailyBandEntry &entry : std::as_const(_doneBreaks)) {
            Row row;
            row.kind = RowKind::PastBreak;
            row.id = entry.id;
            // A finished break is placed at the minute it was marked done, not at a planned start.
            row.startMin = *entry.doneMin;
            row.minutes = _out.breakMinutes.value(entry.id);
            row.breakMinutes = row.minutes;
            row.done = true;
            row.key = QStringLiteral("past-") + entry.id;
            rows.append({*entry.doneMin, row});
        }
        const QDate today = _s.now.date();
        for (const Node *node : std::as_const(_doneTasks)) {
            Row row;
            row.kind = RowKind::DoneTask;
            row.id = node->id;
            row.node = *node;
            row.text = node->title;
            row.key = QStringLiteral("done-") + node->id;
            // Only a completion on the current date has a useful minute. A task completed on
            // another date, or with no completion time, gets 0 and so moves to the top.
            const bool doneToday = node->completedAt && localDateOf(*node->completedAt) == today;
            rows.append({doneToday ? minuteOfLocal(*node->completedAt) : 0, row});
        }
        for (const Node *node : std::as_const(_workedTasks)) {
            Row row;
            row.kind = RowKind::WorkedTask;
            row.id = node->id;
            row.node = *node;
            row.text = tr(QStringLiteral("daily_band_session_row"), {{QStringLiteral("title"), node->title}});
            row.key = QStringLiteral("worked-") + node->id;
            const bool workedToday = node->lastWorkedAt && localDateOf(*node->lastWorkedAt) == today;
            rows.append({workedToday ? minuteOfLocal(*node->lastWorkedAt) : 0, row});
        }
        // The sort is stable, so rows with the same minute keep the order in which the sources
        // were added above.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &[minute, row] : rows)
            _out.soFarRows.append(std::move(row));
    }

    // `text` is a translation key here, not finished text; the row gets the translated string.
    Row markerRow(RowKind kind, const QString &key, const QString &text, qint64 minute) const
    {
        Row row;
        row.kind = kind;
        row.key = key;
        row.text = tr(text);
        row.time = dailyBandClock(minute);
        return row;
    }

    // Builds one row for one laid-out part of a task. `time` describes the whole task, while
    // `length` describes only this part.
    Row taskRow(const Node &node, const DailyBandItem &item, bool first) const
    {
        const qint64 estimate = minutesOf(node);
        const qint64 paced = pacedMinutes(estimate, _s.pace);
        const QString time = estimate > 0 ? formatMinutes(paced) : tr(QStringLiteral("daily_band_no_time"));
        const QString length = formatMinutes(item.minutes());
        Row row;
        row.kind = RowKind::Task;
        // The part number keeps the rows of a split task apart.
        row.key = QStringLiteral("band-") + node.id + u'-' + QString::number(item.part);
        row.item = item;
        row.id = node.id;
        row.node = node;
        row.minutes = item.minutes();
        row.pace = _s.pace;
        row.startMin = item.startMin;
        row.projectName = _s.projectName(node);
        const qsizetype subtasks = openSubtasksOf(node).size();
        const Node *parent = node.parentId ? _s.findNode(*node.parentId) : nullptr;
        // The first case that applies decides the detail text. Being split comes before being a
        // later part, so a middle part reads as one that continues. Subtasks come before the
        // parent's title, and a plain task shows just its time.
        if (item.split)
            row.detail = tr(item.resumesToday ? QStringLiteral("daily_band_split_first")
                                              : QStringLiteral("daily_band_split_first_end"),
                {{QStringLiteral("time"), length}});
        else if (item.part > 0)
            row.detail = tr(QStringLiteral("daily_band_split_rest"), {{QStringLiteral("time"), length}});
        else if (subtasks > 0)
            row.detail = tr(QStringLiteral("daily_band_with_subtasks"),
                {{QStringLiteral("time"), time}, {QStringLiteral("count"), qint64(subtasks)}});
        else if (parent)
            row.detail = tr(QStringLiteral("daily_band_from_parent"),
                {{QStringLiteral("time"), time}, {QStringLiteral("title"), parent->title}});
        else
            row.detail = time;
        // An estimate of 60 paced to 75 gives 15. Without an estimate there is nothing to compare,
        // so it is 0.
        row.paceDelta = estimate > 0 ? paced - estimate : 0;
        row.paceTooltip = paceTooltip(estimate);
        // Marks the first task row of the current day only. bandRows clears `first` once a task
        // row has been added, so breaks before it do not use it up.
        row.isNext = _out.isToday && first;
        row.isNow = item.startMin == _out.nowMin;
        row.continued = item.part >= 1;
        row.continues = item.split;
        return row;
    }

    // `minutes` is the length of this item, while breakMinutes is the full length of the break and
    // startMin its first start. They can differ when the break is laid out in parts.
    Row breakRow(const QString &id, const DailyBandItem &item, bool pinned, const QString &key) const
    {
        Row row;
        row.kind = RowKind::Break;
        row.key = key;
        row.item = item;
        row.id = id;
        row.minutes = item.minutes();
        row.breakMinutes = _out.breakMinutes.value(id, DailyBandEntry::kDefaultBreakMinutes);
        row.startMin = _breakStart.value(id, item.startMin);
        row.pinned = pinned;
        row.today = _out.isToday;
        return row;
    }

    // Assembles the band from top to bottom: the past section, the now and start markers, the
    // layout items in their given order, and the end marker.
    void bandRows()
    {
        QList<Row> &rows = _out.rows;
        // The toggle appears only if there is something to fold, and its count is the same whether
        // the rows below are shown or not.
        if (!_out.soFarRows.isEmpty()) {
            Row toggle;
            toggle.kind = RowKind::SoFarToggle;
            toggle.key = QStringLiteral("so-far");
            toggle.open = _settings.showPast;
            toggle.count = int(_out.soFarRows.size());
            toggle.text = tr(QStringLiteral("daily_band_so_far"), {{QStringLiteral("count"), qint64(toggle.count)}});
            rows.append(toggle);
            if (_settings.showPast)
                rows.append(_out.soFarRows);
        }
        if (_out.isToday)
            rows.append(markerRow(RowKind::Now, QStringLiteral("now"), QStringLiteral("daily_band_now"), _out.nowMin));
        // As nowMin is 0 on other days, the start marker appears there whenever work begins after
        // midnight. On the current day it disappears once work has begun.
        if (_out.nowMin < _s.workStartMin)
            rows.append(
                markerRow(RowKind::Start, QStringLiteral("start"), QStringLiteral("daily_band_start"), _s.workStartMin));

        bool firstTask = true;
        for (const DailyBandItem &item : std::as_const(_out.layout.items)) {
            const QString at = QString::number(item.startMin);
            switch (item.kind) {
            case DailyBandItem::Kind::Block: {
                // A pinned break comes back from the layout as a block with a breakId. Its key
                // uses the start minute, while a movable break below uses the part number.
                if (item.block && item.block->breakId) {
                    const QString &id = *item.block->breakId;
                    rows.append(breakRow(id, item, true, QStringLiteral("band-") + id + u'-' + at));
                } else {
                    Row row;
                    row.kind = RowKind::Block;
                    row.key = QStringLiteral("block-") + at;
                    row.item = item;
                    row.block = item.block;
                    rows.append(row);
                }
                break;
            }
            // Free time and released meetings share one row shape. Start and end both go into the
            // key.
            case DailyBandItem::Kind::Air:
            case DailyBandItem::Kind::Released: {
                Row row;
                row.kind = item.kind == DailyBandItem::Kind::Air ? RowKind::Air : RowKind::Released;
                row.key = (row.kind == RowKind::Air ? QStringLiteral("air-") : QStringLiteral("released-")) + at
                    + u'-' + QString::number(item.endMin);
                row.item = item;
                row.block = item.block;
                rows.append(row);
                break;
            }
            case DailyBandItem::Kind::Task: {
                if (!item.id)
                    break;
                const QString &id = *item.id;
                // Must be tested before the plan lookup, because breaks are not in `_planMap`. An
                // id found in neither place adds no row.
                if (_out.breakMinutes.contains(id)) {
                    rows.append(
                        breakRow(id, item, false, QStringLiteral("band-") + id + u'-' + QString::number(item.part)));
                } else if (const Node *node = _planMap.value(id)) {
                    rows.append(taskRow(*node, item, firstTask));
                    firstTask = false;
                }
                break;
            }
            }
        }
        if (!_out.afterHours)
            rows.append(markerRow(RowKind::End, QStringLiteral("end"), QStringLiteral("daily_band_end"), _s.workEndMin));
    }

    // Lists what the layout could not place within the day, in the layout's order.
    void restRows()
    {
        for (const DailyBandRest &rest : std::as_const(_out.layout.rest)) {
            Row row;
            row.key = QStringLiteral("rest-") + rest.id;
            row.id = rest.id;
            if (_out.breakMinutes.contains(rest.id)) {
                row.kind = RowKind::Break;
                row.breakMinutes = rest.minutes;
            } else if (const Node *node = _planMap.value(rest.id)) {
                row.kind = RowKind::Task;
                row.node = *node;
                row.detail = rest.partial ? tr(QStringLiteral("daily_band_rest_partial"),
                                                {{QStringLiteral("time"), formatMinutes(rest.minutes)},
                                                    {QStringLiteral("total"), formatMinutes(minutesOf(*node))}})
                                          : formatMinutes(rest.minutes);
            } else {
                // Skips the append below, so an id that is neither break nor planned task leaves
                // no empty row.
                continue;
            }
            _out.restRows.append(row);
        }
    }

    // --- The pool

    double scoreKey(const Node &node) const
    {
        // The score and the critical flag are stored apart because they are used apart: a critical
        // container with a score of 42 sorts as 1042, while its pool line shows 42.
        const auto memo = _scores.constFind(node.id);
        if (memo != _scores.constEnd())
            return memo->first + (memo->second ? kCriticalBonus : 0);
        const std::pair<double, bool> score = _s.containerScore(node);
        _scores.insert(node.id, score);
        return score.first + (score.second ? kCriticalBonus : 0);
    }

    // Sorts by a key worked out once per node, keeping the given order among equal keys.
    template<typename Key, typename Before>
    static QList<const Node *> sortedBy(const QList<const Node *> &nodes, Key key, Before before)
    {
        using Keyed = std::pair<decltype(key(*nodes.front())), const Node *>;
        // The key type above comes from decltype, which does not evaluate its operand, so an empty
        // list is not read there.
        std::vector<Keyed> keyed;
        keyed.reserve(size_t(nodes.size()));
        for (const Node *node : nodes)
            keyed.emplace_back(key(*node), node);
        std::stable_sort(
            keyed.begin(), keyed.end(), [&before](const Keyed &a, const Keyed &b) { return before(a.first, b.first); });
        QList<const Node *> sorted;
        sorted.reserve(nodes.size());
        for (const Keyed &entry : keyed)
            sorted.append(entry.second);
        return sorted;
    }

    // Highest score first, with critical containers ahead through their bonus. Ties keep the given
    // order.
    QList<const Node *> byScore(const QList<const Node *> &nodes) const
    {
        if (nodes.isEmpty())
            return nodes;
        return sortedBy(nodes, [this](const Node &node) { return scoreKey(node); },
            [](double a, double b) { return a > b; });
    }

    bool isListedSubtask(const Node &node) const { return isOpenTask(node) && !node.hold; }

    // An empty query matches everything. `_query` must already be trimmed and lower case, which
    // pool() sees to; title and body are lowered here.
    bool matches(const Node &node) const
    {
        return _query.isEmpty() || node.title.toLower().contains(_query)
            || node.body.value_or(QString()).toLower().contains(_query);
    }

    // Builds the suggestions and the lines of the pool. Candidates are narrowed step by step by
    // filters, room and search, then sorted, then unfolded into lines.
    void pool()
    {
        QList<const Node *> candidates;
        for (const Node &node : _s.nodes) {
            // Only top-level open tasks start a tree. Subtasks are reached through their parents
            // in appendLines.
            if (node.parentId || !isOpenTask(node) || node.isGoal() || node.hold)
                continue;
            if (_s.inProgressOnly && !_s.inProgressInTree(node))
                continue;
            candidates.append(&node);
        }

        // Runs before the filters and the search, so suggestions do not change with them.
        suggest(candidates);
        _out.fitsOnly = _settings.fitsOnly.value_or(true);
        // An unset fitsOnly means on, except when there are suggestions. The switch is then turned
        // off for this result and reported through switchFitsOff, so that settleFitsFilter can
        // store it. A value that is already set is left alone.
        if (!_out.suggestions.isEmpty() && !_settings.fitsOnly) {
            _out.switchFitsOff = true;
            _out.fitsOnly = false;
        }

        // A task passes the project filter itself or through one of its open descendants. Tags are
        // checked over the whole tree.
        if (!_s.projectFilters.isEmpty() || !_s.tagFilters.isEmpty()) {
            QList<const Node *> kept;
            for (const Node *node : std::as_const(candidates)) {
                bool project = nodeMatchesProjectFilters(*node, _s.projectFilters);
                if (!project) {
                    for (const Node *sub : _s.openDescendants(node->id)) {
                        if (nodeMatchesProjectFilters(*sub, _s.projectFilters)) {
                            project = true;
                            break;
                        }
                    }
                }
                if (project && tagIdsMatchFilters(_s.tagIdsInTree(*node), _s.tagFilters))
                    kept.append(node);
            }
            candidates = kept;
        }

        // Comes before the search, so which tasks fit does not depend on the text typed.
        if (_out.fitsOnly)
            candidates = fitting(candidates);

        // Set before searched() and appendLines(), which both read it through matches().
        _query = _settings.poolQuery.trimmed().toLower();
        if (!_query.isEmpty())
            candidates = searched(candidates);

        order(candidates);
        // Lines hold their node by value: growing the list step by step would copy them all again.
        _out.poolLines.reserve(candidates.size());
        for (const Node *node : std::as_const(candidates)) {
            // A fresh chain per top-level task, because it describes one path down and not
            // everything listed so far.
            QSet<QString> chain;
            appendLines(*node, 0, chain);
        }
    }

    void suggest(const QList<const Node *> &candidates)
    {
        // Suggestions are meant for a band with no task items. Movable breaks use the same item
        // kind and so end it too.
        for (const DailyBandItem &item : std::as_const(_out.layout.items)) {
            if (item.kind == DailyBandItem::Kind::Task)
                return;
        }
        qint64 free = _out.layout.airMinutes();
        if (free <= 0)
            return;
        QList<const Node *> open;
        for (const Node *node : candidates) {
            if (!_planMap.contains(node->id))
                open.append(node);
        }
        // Takes tasks greedily by score. With 90 minutes free and paced lengths of 60, 45 and 30,
        // it takes 60, passes over 45 because only 30 are left, and takes 30. Tasks without
        // minutes are skipped, and three is the limit.
        for (const Node *node : byScore(open)) {
            const qint64 paced = bandMinutesOf(*node);
            if (paced <= 0 || paced > free)
                continue;
            // Room is spent in paced minutes, but the suggestion carries the plain estimate.
            _out.suggestions.append({*node, minutesOf(*node)});
            free -= paced;
            if (_out.suggestions.size() == 3)
                break;
        }
    }

    // Keeps the candidates that still find room in the day, in their incoming order. The score
    // order is used only for the ids handed to the trials.
    QList<const Node *> fitting(const QList<const Node *> &candidates) const
    {
        // Every candidate's band minutes are read once here; the trials ask for them again and
        // again, and for the plan's own entries, which are looked up as before.
        QStringList ids;
        QHash<QString, qint64> candidateMinutes;
        for (const Node *node : byScore(candidates)) {
            if (!_planMap.contains(node->id)) {
                ids.append(node->id);
                candidateMinutes.insert(node->id, bandMinutesOf(*node));
            }
        }
        const auto pacedOf = [this, &candidateMinutes](const QString &id) -> qint64 {
            const auto known = candidateMinutes.constFind(id);
            if (known != candidateMinutes.constEnd())
                return *known;
            const Node *node = _s.findNode(id);
            return node ? bandMinutesOf(*node) : 0;
        };
        // Each trial appends one candidate to the plan accepted so far, which only grows, so
        // the plan's length and the candidate's minutes name a trial: equal trials are laid out
        // once.
        const qsizetype base = _toLayOut.size();
        QHash<std::pair<qsizetype, qint64>, qint64> trials;
        const auto overflowOf = [&](const QList<DailyBandEntry> &entries) -> qint64 {
            // Without an added candidate the last entry belongs to the plan itself and does not
            // name a trial, so this case bypasses the store.
            if (entries.size() <= base)
                return layoutOf(entries).restMinutes();
            // With 4 entries in the plan and 1 accepted, the next trial has 6. A 30-minute
            // candidate is stored under (6, 30), and another 30-minute one tried at that length
            // reuses the result.
            const std::pair<qsizetype, qint64> trial {entries.size(), pacedOf(entries.last().id)};
            const auto known = trials.constFind(trial);
            if (known != trials.constEnd())
                return *known;
            const qint64 rest = layoutOf(entries).restMinutes();
            trials.insert(trial, rest);
            return rest;
        };
        const QSet<QString> fits = dailyBandFittingIds(ids, _toLayOut, pacedOf, overflowOf);
        QList<const Node *> kept;
        for (const Node *node : candidates) {
            // Planned tasks stay regardless of room, since they may have unplanned subtasks to
            // offer. appendLines drops those with nothing to show.
            if (fits.contains(node->id) || _planMap.contains(node->id))
                kept.append(node);
        }
        return kept;
    }

    // Keeps a candidate if it or an eligible subtask matches. It also fills `_ancestors`, which
    // appendLines needs to open the path to each hit, so the loop does not stop at the first
    // match.
    QList<const Node *> searched(const QList<const Node *> &candidates)
    {
        QList<const Node *> kept;
        for (const Node *candidate : candidates) {
            bool found = matches(*candidate);
            for (const Node *sub : _s.openDescendants(candidate->id)) {
                if (sub->kind != kTask || sub->hold || !matches(*sub))
                    continue;
                found = true;
                // Stored parent links can loop, so the walk stops at an id it has met.
                QSet<QString> walked;
                std::optional<QString> up = sub->parentId;
                while (up && !walked.contains(*up)) {
                    walked.insert(*up);
                    // For a hit under b, which is under candidate a, both b and a are recorded.
                    // The candidate is added before the walk ends, so it is unfolded as well.
                    _ancestors.insert(*up);
                    if (*up == candidate->id)
                        break;
                    const Node *ancestor = _s.findNode(*up);
                    if (!ancestor)
                        break;
                    up = ancestor->parentId;
                }
            }
            if (found)
                kept.append(candidate);
        }
        return kept;
    }

    // Sorts only the top-level tasks; subtasks keep the order in which children() returns them.
    // Equal keys keep their earlier order.
    void order(QList<const Node *> &candidates) const
    {
        if (candidates.isEmpty())
            return;
        const int factor = _settings.sortDescending ? -1 : 1;
        if (_settings.sortKey == u"effort") {
            candidates = sortedBy(candidates, [this](const Node &node) { return minutesOf(node); },
                [factor](qint64 a, qint64 b) { return factor * (a - b) < 0; });
        } else if (_settings.sortKey == u"deadline") {
            // A task without a deadline stands after every task with one, in both directions.
            candidates = sortedBy(candidates,
                [](const Node &node) {
                    // An absent deadline stays an empty value, so it cannot be mistaken for a very
                    // early date.
                    return node.deadline ? std::optional<qint64>(node.deadline->toMSecsSinceEpoch()) : std::nullopt;
                },
                [factor](const std::optional<qint64> &a, const std::optional<qint64> &b) {
                    // Decided before the direction factor is applied. Two tasks without a deadline
                    // compare as equal.
                    if (!a || !b)
                        return a.has_value() && !b.has_value();
                    return factor * (*a - *b) < 0;
                });
        } else {
            // The direction is reversed compared with the other keys: without sortDescending the
            // highest score comes first. Any unrecognised sort key ends up here too.
            candidates = sortedBy(candidates, [this](const Node &node) { return scoreKey(node); },
                [factor](double a, double b) { return factor > 0 ? a > b : b > a; });
        }
    }

    // Adds the line for a node and, if it is unfolded, its shown children below it, depth first.
    void appendLines(const Node &node, int depth, QSet<QString> &chain)
    {
        // Stored parent links can loop; a node already on the way down is not listed again.
        if (chain.contains(node.id))
            return;
        const bool nodeMatches = matches(node);
        QList<const Node *> shown;
        for (const Node *child : _s.children(node.id)) {
            if (!isListedSubtask(*child))
                continue;
            // During a search a child is shown if its parent matches, if it matches itself, or if
            // it lies on the path to a hit.
            if (!_query.isEmpty() && !nodeMatches && !matches(*child) && !_ancestors.contains(child->id))
                continue;
            shown.append(child);
        }
        const bool planned = _planMap.contains(node.id);
        // A planned task is repeated in the pool only as the heading for subtasks that are shown.
        if (planned && shown.isEmpty())
            return;
        DailyBandPoolLine line;
        line.node = node;
        line.minutes = minutesOf(node);
        // Called for its effect: it makes sure the next line finds the score in `_scores`. The
        // shown score leaves out the critical bonus.
        scoreKey(node);
        line.score = std::llround(_scores.value(node.id).first);
        line.depth = depth;
        line.expanded = _ancestors.contains(node.id) || _settings.expandedIds.contains(node.id);
        line.planned = planned;
        // Looks at the direct shown children only, not further down.
        line.hasUnplannedChildren = std::any_of(
            shown.cbegin(), shown.cend(), [this](const Node *child) { return !_planMap.contains(child->id); });
        // Copied first because `line` is moved from on the next line.
        const bool expanded = line.expanded;
        _out.poolLines.append(std::move(line));
        if (!expanded)
            return;
        chain.insert(node.id);
        for (const Node *child : std::as_const(shown))
            appendLines(*child, depth + 1, chain);
        // Taken off again on the way back up, so only a loop on the current path is stopped and
        // not a node met in a separate branch.
        chain.remove(node.id);
    }

    const DailyBandSnapshot &_s;
    const DailyBandViewSettings &_settings;
    DailyBandDerivation _out;

    // Planned tasks by entry id, including done and worked ones but not breaks. The pointers refer
    // to nodes owned by the snapshot.
    QHash<QString, const Node *> _planMap;
    // The open part of the plan. fitting() also takes it as the base that each trial extends.
    QList<DailyBandEntry> _toLayOut;
    QList<const Node *> _doneTasks;
    QList<const Node *> _workedTasks;
    QList<DailyBandEntry> _doneBreaks;
    QList<DailyBandBlock> _released;
    QList<DailyBandBlock> _ticked;
    QList<DailyBandBlock> _busy;
    QList<DailyBandBlock> _busyWithBreaks;
    QHash<QString, qint64> _breakStart;
    QString _query;
    // Ids on the way to search hits. Empty without a query, so then only expandedIds unfolds a
    // line.
    QSet<QString> _ancestors;
    // Both stores are mutable so that const methods can fill them. Entries are never invalidated,
    // which relies on the snapshot not changing during a run.
    mutable QHash<QString, qint64> _minutes;
    mutable QHash<QString, std::pair<double, bool>> _scores;
};

} // namespace

// Keeps nothing between calls: each one works everything out again from its two arguments.
DailyBandDerivation deriveDailyBand(const DailyBandSnapshot &snapshot, const DailyBandViewSettings &settings)
{
    return Derivation(snapshot, settings).run();
}

// To be called with the settings that produced `derived`. It tests whether fitsOnly is unset, not
// whether it is false, so an explicit choice survives. Once stored, false also holds for later
// runs that have no suggestions.
void settleFitsFilter(DailyBandViewSettings &settings, const DailyBandDerivation &derived)
{
    if (derived.switchFitsOff && !settings.fitsOnly)
        settings.fitsOnly = false;
}

} // namespace kirt
