/*
 * Turns a day's derivation into maps that are ready to draw, and passes the rows' actions on to
 * the application state. A change of state, selection, theme or language runs refresh(), which
 * calls the installed deriver or else takes a snapshot and derives by itself. The result comes in
 * through show(), which stores the language, ticked keys and selected id, rebuilds the lists with
 * rowMap() and emits changed(). The actions on tasks, meetings and breaks leave the lists alone:
 * they call AppState, and the rows follow with its next change signal.
 */
#include "daily_band_rows_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_prompts.h"
#include "daily_band_derivation.h"
#include "daily_band_drops.h"
#include "functions/daily_band.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/app_theme.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QCoroTask>

#include <algorithm>

namespace kirt {

namespace {

// The band's scale and the floors of its rows.
constexpr double kPxPerMinute = 1.5;
// At 1.5 px a minute, tasks and breaks shorter than about 27 minutes all stand at this height.
constexpr double kRowFloor = 40;
constexpr double kBlockFloor = 64;
constexpr double kGapFloor = 34;
// Pill corners: round, and square-ish where a split task's pieces meet.
constexpr int kPillRadius = 16;
constexpr int kSplitRadius = 4;

using RowKind = DailyBandRowData::Kind;

// The length sets the height until it would fall below the floor: 60 minutes give 90 px, while 20
// minutes give 30 and are lifted to a floor of 40. Passing 0 minutes therefore asks for the floor
// itself, which the rest rows make use of.
double heightOf(qint64 minutes, double floor)
{
    return std::max(floor, double(minutes) * kPxPerMinute);
}

// Tests whether a minute is there, not its value, so minute 0 stays a real minute. A missing one
// becomes an invalid QVariant, which targetOf() reads back as "no start".
QVariant minuteOrNull(const std::optional<qint64> &minute)
{
    return minute ? QVariant(qint64(*minute)) : QVariant();
}

// The words "air", "task" and "break" are also the ones targetOf() matches for drops, so keep the
// two in step. The switch has no default, which lets the compiler warn when a new kind lacks a
// name.
QString kindName(RowKind kind)
{
    switch (kind) {
    case RowKind::SoFarToggle: return QStringLiteral("toggle");
    case RowKind::PastMeeting: return QStringLiteral("pastMeeting");
    case RowKind::PastBreak: return QStringLiteral("pastBreak");
    case RowKind::DoneTask: return QStringLiteral("doneTask");
    case RowKind::WorkedTask: return QStringLiteral("workedTask");
    case RowKind::Now: return QStringLiteral("now");
    case RowKind::Start: return QStringLiteral("start");
    case RowKind::Block: return QStringLiteral("block");
    case RowKind::Break: return QStringLiteral("break");
    case RowKind::Air: return QStringLiteral("air");
    case RowKind::Released: return QStringLiteral("released");
    case RowKind::Task: return QStringLiteral("task");
    case RowKind::End: return QStringLiteral("end");
    }
    return {};
}

} // namespace

// The app's state is dereferenced at once, so it has to exist before a view creates this model.
DailyBandRowsModel::DailyBandRowsModel(QObject *parent) : DailyBandRowsModel(*AppState::of(), parent) { }

// The state is kept as a plain pointer and not owned, so it must outlive the model. Selection,
// theme and language each need a connection of their own because the maps hold finished selection
// marks, colours and texts, which would otherwise go stale.
DailyBandRowsModel::DailyBandRowsModel(AppState &appState, QObject *parent) : QObject(parent), _state(&appState)
{
    AppState *state = _state;
    connect(state, &AppState::changed, this, &DailyBandRowsModel::refresh);
    connect(state, &AppState::selectedNodeChanged, this, &DailyBandRowsModel::refresh);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &DailyBandRowsModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &DailyBandRowsModel::refresh);
    // Fills the rows before anyone reads them. No deriver can be installed yet, so this first pass
    // is the model's own derivation.
    refresh();
}

DailyBandRowsModel::~DailyBandRowsModel() = default;

// Uses the language of the snapshot last shown rather than asking for the current one, so labels
// read through the getters agree with the texts in the rows. Until show() has run, the default of
// _german applies.
QString DailyBandRowsModel::text(const QString &key) const
{
    return AppTranslations::t(key, _german);
}

// What is past is decided in the derivation, so the rows have to be derived anew. changed() is not
// emitted here but by show(); an installed deriver must therefore lead there for the views to
// notice.
void DailyBandRowsModel::setShowPast(bool show)
{
    if (show == _showPast)
        return;
    _showPast = show;
    refresh();
}

void DailyBandRowsModel::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    // No row map depends on the compact flag, so a signal is enough and nothing is derived again.
    _compact = compact;
    emit changed();
}

// Zero and negative lengths are ignored and the old length stays. A length outside the offered
// ones is accepted. The one signal also renews the text, the payload and the "current" mark, which
// are all worked out from this field when read.
void DailyBandRowsModel::setBreakMinutes(int minutes)
{
    if (minutes == _breakMinutes || minutes <= 0)
        return;
    _breakMinutes = minutes;
    emit changed();
}

QString DailyBandRowsModel::breakMinutesText() const
{
    return formatMinutes(_breakMinutes);
}

QString DailyBandRowsModel::breakPayload() const
{
    return dailyBandNewBreakPayload(_breakMinutes);
}

// The entry equal to the present length is marked current; if the length was set to one that is
// not offered, no entry is marked.
QVariantList DailyBandRowsModel::breakLengths() const
{
    QVariantList lengths;
    for (const qint64 minutes : dailyBandBreakLengths()) {
        lengths.append(QVariantMap {{QStringLiteral("minutes"), minutes},
            {QStringLiteral("label"), formatMinutes(minutes)},
            {QStringLiteral("current"), minutes == _breakMinutes}});
    }
    return lengths;
}

QString DailyBandRowsModel::breakText() const
{
    return text(QStringLiteral("daily_band_break"));
}

QString DailyBandRowsModel::planAddLabel() const
{
    return text(QStringLiteral("daily_band_plan_add"));
}

QString DailyBandRowsModel::suggestAddLabel() const
{
    return text(QStringLiteral("daily_band_suggest_add"));
}

// Only stores the function; nothing is derived until the next refresh(). An empty function gives
// the derivation back to the model.
void DailyBandRowsModel::setDeriver(std::function<void()> deriver)
{
    _deriver = std::move(deriver);
}

void DailyBandRowsModel::refresh()
{
    // The deriver replaces the whole pass below, including show(), so that the day is not derived
    // a second time here.
    if (_deriver) {
        _deriver();
        return;
    }
    // The same snapshot goes to the derivation and to show(), so the rows and the stored ticks and
    // language describe one moment.
    DailyBandSnapshot snapshot = dailyBandSnapshotOf(*_state, Clock::current().now());
    snapshot.german = TextLookup::instance()->isGerman();
    DailyBandViewSettings settings;
    settings.showPast = _showPast;
    // Apart from showPast, the settings keep their defaults on this path.
    show(snapshot, deriveDailyBand(snapshot, settings));
}

void DailyBandRowsModel::show(const DailyBandSnapshot &snapshot, const DailyBandDerivation &derived)
{
    AppState &state = *_state;
    // These fields come before the loops because rowMap() and its helpers read them: set
    // afterwards, the rows would carry the language, ticks and selection of the previous pass.
    _german = snapshot.german;
    _isToday = derived.isToday;
    _checked = snapshot.checkedKeys;
    _selectedId = state._selectedNode() ? state._selectedNode()->id : QString();

    _rows.clear();
    for (const DailyBandRowData &row : derived.rows)
        _rows.append(rowMap(row, false));
    // The rest rows are built by the same function; the flag makes tasks and breaks drop their
    // start or length there.
    _restRows.clear();
    for (const DailyBandRowData &row : derived.restRows)
        _restRows.append(rowMap(row, true));
    _restTitle = text(_isToday ? QStringLiteral("daily_band_rest_title") : QStringLiteral("daily_band_rest_title_day"));
    _restHint = text(QStringLiteral("daily_band_rest_hint"));

    const ThemeTokens &theme = *ThemeTokens::instance();
    _suggestions.clear();
    for (const DailyBandSuggestion &suggestion : derived.suggestions) {
        const std::optional<QString> key = state.projectKeyOf(suggestion.node);
        // A node without a project key, or with an empty one, takes the muted colour instead of
        // asking for a project's colour; taskMap() does the same.
        const QColor color = key && !key->isEmpty() ? state.getProjectColor(*key) : theme.textMuted();
        _suggestions.append(QVariantMap {{QStringLiteral("nodeId"), suggestion.node.id},
            {QStringLiteral("title"), suggestion.node.title},
            {QStringLiteral("minutesText"), formatMinutes(suggestion.minutes)},
            {QStringLiteral("color"), color}});
    }
    _suggestTitle = text(_isToday ? QStringLiteral("daily_band_suggest_title")
                                  : QStringLiteral("daily_band_suggest_title_other_day"));
    emit changed();
}

// Builds the map for one row: the larger kinds have helpers, the others are filled in here.
// Released and Air rows dereference row.item without a check, so the derivation has to supply it
// for them. What all kinds share is added after the switch.
QVariantMap DailyBandRowsModel::rowMap(const DailyBandRowData &row, bool rest) const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    QVariantMap map;
    switch (row.kind) {
    case RowKind::Task:
        map = taskMap(row, rest);
        break;
    case RowKind::Break:
        map = breakMap(row, rest);
        break;
    case RowKind::Block:
    case RowKind::PastMeeting:
        map = blockMap(row, row.kind == RowKind::PastMeeting);
        break;
    case RowKind::Released: {
        const DailyBandItem &item = *row.item;
        // An item that has already started shows no clock time at its side; its end still stands
        // in the subline.
        map.insert(QStringLiteral("time"), item.started ? QString() : dailyBandClock(item.startMin));
        map.insert(QStringLiteral("title"), item.block ? item.block->titles.join(QStringLiteral(", ")) : QString());
        map.insert(QStringLiteral("subline"),
            AppTranslations::t(QStringLiteral("daily_band_released_until"), _german,
                {{QStringLiteral("time"), dailyBandClock(item.endMin)}}));
        // These are the keys relock() needs to undo the release.
        map.insert(QStringLiteral("keys"), item.block ? item.block->keys : QStringList());
        map.insert(QStringLiteral("label"), text(QStringLiteral("daily_band_lock_again")));
        map.insert(QStringLiteral("height"), kRowFloor);
        break;
    }
    case RowKind::Air: {
        const DailyBandItem &item = *row.item;
        // A gap keeps to the same scale with a lower floor: 20 minutes give 30 px and become 34,
        // 40 minutes give 60.
        map.insert(QStringLiteral("height"), heightOf(item.minutes(), kGapFloor));
        map.insert(QStringLiteral("text"),
            AppTranslations::t(
                QStringLiteral("daily_band_air"), _german, {{QStringLiteral("time"), formatMinutes(item.minutes())}}));
        map.insert(QStringLiteral("dropText"), text(QStringLiteral("daily_band_drop_here")));
        // The start and the earliest allowed minute travel with the gap because drop() expects
        // both back.
        map.insert(QStringLiteral("startMin"), item.startMin);
        map.insert(QStringLiteral("notBeforeMin"), item.anchorMin);
        break;
    }
    case RowKind::PastBreak:
        map.insert(QStringLiteral("time"), row.startMin ? dailyBandClock(*row.startMin) : QString());
        map.insert(QStringLiteral("id"), row.id);
        map.insert(QStringLiteral("done"), row.done);
        map.insert(QStringLiteral("text"),
            QString(text(QStringLiteral("daily_band_break")) + QStringLiteral(" · ") + formatMinutes(row.minutes)));
        // The label names what a tap would do, so a finished break offers to uncheck.
        map.insert(QStringLiteral("label"),
            text(row.done ? QStringLiteral("daily_band_uncheck") : QStringLiteral("daily_band_check")));
        map.insert(QStringLiteral("ring"), blendOver(theme.textPrimary(), 0.7, theme.page()));
        break;
    case RowKind::DoneTask:
    case RowKind::WorkedTask:
        map.insert(QStringLiteral("nodeId"), row.id);
        map.insert(QStringLiteral("text"), row.text);
        break;
    case RowKind::SoFarToggle:
        map.insert(QStringLiteral("text"), row.text);
        map.insert(QStringLiteral("open"), row.open);
        break;
    case RowKind::Now:
        map.insert(QStringLiteral("text"), row.text);
        map.insert(QStringLiteral("time"), row.time);
        map.insert(QStringLiteral("emphasised"), true);
        map.insert(QStringLiteral("dotColor"), theme.primaryAccent());
        map.insert(QStringLiteral("dotSize"), 14);
        map.insert(QStringLiteral("dotFilled"), true);
        map.insert(QStringLiteral("dotRinged"), true);
        map.insert(QStringLiteral("textColor"), theme.primaryAccent());
        break;
    case RowKind::Start:
    case RowKind::End:
        map.insert(QStringLiteral("text"), row.text);
        map.insert(QStringLiteral("time"), row.time);
        map.insert(QStringLiteral("dotColor"), theme.textMuted());
        map.insert(QStringLiteral("dotSize"), 10);
        map.insert(QStringLiteral("dotFilled"), false);
        map.insert(QStringLiteral("dotRinged"), false);
        map.insert(QStringLiteral("textColor"), theme.textMuted());
        break;
    }
    // Added only now because the helpers' results replace the whole map; set before the switch,
    // these entries would be lost for tasks, breaks and blocks.
    map.insert(QStringLiteral("kind"), kindName(row.kind));
    map.insert(QStringLiteral("key"), row.key);
    // Gives every map both entries, whatever its kind. Testing for presence rather than content
    // keeps a time left blank on purpose and an emphasis already chosen.
    if (!map.contains(QStringLiteral("time")))
        map.insert(QStringLiteral("time"), QString());
    if (!map.contains(QStringLiteral("emphasised")))
        map.insert(QStringLiteral("emphasised"), false);
    return map;
}

// Needs row.node to be set. The map has no time or emphasis of its own, so rowMap() adds the blank
// defaults.
QVariantMap DailyBandRowsModel::taskMap(const DailyBandRowData &row, bool rest) const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    AppState &state = *_state;
    const Node &node = *row.node;
    const std::optional<QString> key = state.projectKeyOf(node);
    const QColor project = key && !key->isEmpty() ? state.getProjectColor(*key) : theme.textMuted();
    // Only the next task gets a prefix; isNow merely chooses between the two wordings and does
    // nothing by itself.
    QString prefix;
    if (row.isNext)
        prefix = text(row.isNow ? QStringLiteral("daily_band_now_up") : QStringLiteral("daily_band_next_up"))
            + QStringLiteral(" · ");
    // A piece is squared only on the side where it joins another: with a task in two pieces, the
    // first has radii 16 above and 4 below, the second 4 above and 16 below. Rest rows pass 0
    // minutes and so all have the floor height of 40. The pace is shown only if it has a tooltip,
    // and an empty selected id never matches a node.
    return QVariantMap {
        {QStringLiteral("nodeId"), node.id},
        {QStringLiteral("title"), node.title},
        {QStringLiteral("prefix"), prefix},
        {QStringLiteral("detail"), row.detail},
        {QStringLiteral("isNext"), row.isNext},
        {QStringLiteral("selected"), !_selectedId.isEmpty() && _selectedId == node.id},
        {QStringLiteral("projectColor"), project},
        {QStringLiteral("pillFill"), row.isNext ? project : blendOver(project, 0.5, theme.page())},
        {QStringLiteral("projectName"), row.projectName},
        {QStringLiteral("showPace"), !row.paceTooltip.isEmpty()},
        {QStringLiteral("pace"), row.pace},
        {QStringLiteral("paceDelta"), row.paceDelta},
        {QStringLiteral("paceTooltip"), row.paceTooltip},
        {QStringLiteral("topRadius"), row.continued ? kSplitRadius : kPillRadius},
        {QStringLiteral("bottomRadius"), row.continues ? kSplitRadius : kPillRadius},
        {QStringLiteral("height"), heightOf(rest ? 0 : row.minutes, kRowFloor)},
        {QStringLiteral("startMin"), minuteOrNull(row.startMin)},
        {QStringLiteral("rest"), rest},
    };
}

// Serves a block still ahead or running as well as a past meeting. Both share keys, ticks and
// meeting lines; the past form then returns early with its own time and subline.
QVariantMap DailyBandRowsModel::blockMap(const DailyBandRowData &row, bool past) const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    // A row without a block falls back to an empty one, so the lines below need no further checks.
    const DailyBandBlock block = row.block ? *row.block : DailyBandBlock {};
    // Every key must be ticked. The test for an empty list is needed because all_of is true for no
    // elements, which would show a block without keys as done.
    const auto tickedOff = [this](const QStringList &keys) {
        return !keys.isEmpty()
            && std::all_of(keys.cbegin(), keys.cend(), [this](const QString &key) { return _checked.contains(key); });
    };
    const bool ticked = tickedOff(block.keys);
    const QList<DailyBandBlock> meetings = block.meetings();
    QVariantList lines;
    // Each meeting is judged by its own keys, so the lines can be ticked or released one by one.
    // In a block with keys a and b where only a is ticked, the line of a is ticked while b and the
    // block as a whole are not.
    for (const DailyBandBlock &meeting : meetings) {
        const bool one = tickedOff(meeting.keys);
        lines.append(QVariantMap {
            {QStringLiteral("text"),
                QString(dailyBandClock(meeting.startMin) + QStringLiteral("–") + dailyBandClock(meeting.endMin)
                    + QStringLiteral("  ") + meeting.titles.join(QStringLiteral(", ")))},
            {QStringLiteral("ticked"), one},
            {QStringLiteral("keys"), meeting.keys},
            {QStringLiteral("checkLabel"),
                text(one ? QStringLiteral("daily_band_uncheck_one") : QStringLiteral("daily_band_check_one"))},
            {QStringLiteral("releaseLabel"), text(QStringLiteral("daily_band_block_lock_one"))},
        });
    }
    QVariantMap map;
    map.insert(QStringLiteral("keys"), block.keys);
    map.insert(QStringLiteral("ticked"), ticked);
    map.insert(QStringLiteral("merged"), meetings.size() >= 2);
    map.insert(QStringLiteral("meetings"), lines);
    // A past row has all titles in its heading; otherwise the heading is the first title, or empty
    // if there is none.
    map.insert(QStringLiteral("title"), past ? block.titles.join(QStringLiteral(", ")) : block.titles.value(0));
    map.insert(QStringLiteral("checkLabel"),
        text(ticked ? QStringLiteral("daily_band_uncheck") : QStringLiteral("daily_band_check")));
    if (past) {
        map.insert(QStringLiteral("time"), dailyBandClock(block.startMin));
        map.insert(QStringLiteral("subline"),
            AppTranslations::t(QStringLiteral("daily_band_past_meeting"), _german,
                {{QStringLiteral("from"), dailyBandClock(block.startMin)},
                    {QStringLiteral("to"), dailyBandClock(block.endMin)}}));
        map.insert(QStringLiteral("ring"), blendOver(theme.textPrimary(), 0.7, theme.page()));
        // Leaves before row.item is touched, so a past meeting does not need one.
        return map;
    }
    const DailyBandItem &item = *row.item;
    const bool running = item.started;
    // As with a released row, a running block has no start time beside it.
    map.insert(QStringLiteral("time"), running ? QString() : dailyBandClock(item.startMin));
    map.insert(QStringLiteral("emphasised"), true);
    // Blocks have the highest floor: 30 minutes give 45 px and become 64, 60 minutes give 90.
    map.insert(QStringLiteral("height"), heightOf(item.minutes(), kBlockFloor));
    // A tick outranks running: once all keys are ticked, a running block reads "until" again, and
    // its fill below turns fainter.
    map.insert(QStringLiteral("subline"),
        AppTranslations::t(running && !ticked ? QStringLiteral("daily_band_block_running")
                                              : QStringLiteral("daily_band_block_until"),
            _german, {{QStringLiteral("time"), dailyBandClock(item.endMin)}}));
    map.insert(QStringLiteral("pillFill"), blendOver(theme.textPrimary(), ticked ? 0.08 : 0.18, theme.page()));
    map.insert(QStringLiteral("releaseLabel"), text(QStringLiteral("daily_band_release")));
    return map;
}

QVariantMap DailyBandRowsModel::breakMap(const DailyBandRowData &row, bool rest) const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    // A start counts only in the band itself. Without one the pin is not offered, since
    // setBreakPinned() takes a definite minute.
    const bool known = row.startMin.has_value() && !rest;
    // The clock time appears for pinned breaks only, while an unpinned one keeps its start in the
    // map without showing it. The height follows row.minutes but the length text row.breakMinutes,
    // so the two need not agree.
    return QVariantMap {
        {QStringLiteral("id"), row.id},
        {QStringLiteral("time"), row.pinned && known ? dailyBandClock(*row.startMin) : QString()},
        {QStringLiteral("emphasised"), row.pinned},
        {QStringLiteral("height"), heightOf(rest ? 0 : row.minutes, kRowFloor)},
        {QStringLiteral("title"), text(QStringLiteral("daily_band_break"))},
        {QStringLiteral("lengthText"), formatMinutes(row.breakMinutes)},
        {QStringLiteral("pinned"), row.pinned},
        {QStringLiteral("showPin"), known},
        {QStringLiteral("pinLabel"),
            text(row.pinned ? QStringLiteral("daily_band_break_unpin") : QStringLiteral("daily_band_break_pin"))},
        {QStringLiteral("today"), row.today && !rest},
        {QStringLiteral("tickLabel"), text(QStringLiteral("daily_band_check"))},
        {QStringLiteral("startMin"), known ? minuteOrNull(row.startMin) : QVariant()},
        {QStringLiteral("pillFill"), blendOver(theme.textMuted(), 0.14, theme.page())},
        {QStringLiteral("pillBorder"), theme.alpha(theme.textMuted(), 0.45)},
        {QStringLiteral("rest"), rest},
    };
}

// --- Actions

void DailyBandRowsModel::tick(const QString &nodeId)
{
    // Tied to this model, which lives with the section: the row itself is gone once the task is
    // done, and the parent question must still be asked.
    QCoro::connect(toggleDoneWithPrompt(*_state, nodeId, nullptr, CallerView(this)), this, [] {});
}

void DailyBandRowsModel::partialDone(const QString &nodeId)
{
    // The callback is empty because nothing is left to do here: the rows are renewed through the
    // state's change signal.
    QCoro::connect(showPartialDoneDialog(*_state, nodeId), this, [] {});
}

// Works as a toggle: choosing the selected task again clears the selection. An id that the state
// no longer knows leaves the selection as it is.
void DailyBandRowsModel::select(const QString &nodeId)
{
    AppState &state = *_state;
    const std::optional<Node> &selected = state._selectedNode();
    if (selected && selected->id == nodeId) {
        state.selectNode(std::nullopt);
        return;
    }
    const Node *node = state.findNodeById(nodeId);
    if (node)
        state.selectNode(*node);
}

void DailyBandRowsModel::remove(const QString &id)
{
    _state->removeFromDailyBand(id);
}

namespace {

// Translates a row's plain values into a drop target. Any other kind, such as "block" or "now",
// gives no target, and both callers then refuse the drop.
std::optional<DailyBandDropTarget> targetOf(const QString &kind, const QString &id, const QVariant &startMin,
    int notBeforeMin)
{
    DailyBandDropTarget target;
    if (kind == u"air")
        target.kind = DailyBandDropTarget::Kind::Air;
    else if (kind == u"task")
        target.kind = DailyBandDropTarget::Kind::Task;
    else if (kind == u"break")
        target.kind = DailyBandDropTarget::Kind::Break;
    else
        return std::nullopt;
    target.id = id;
    // A start can be missing in two ways, as an invalid variant or as one holding null. Both must
    // be caught, since toLongLong() would turn them into minute 0.
    if (startMin.isValid() && !startMin.isNull())
        target.startMin = startMin.toLongLong();
    target.notBeforeMin = notBeforeMin;
    return target;
}

} // namespace

// Asks without a start and with 0 as the earliest minute, so the answer rests on kind, id and
// payload alone. The actual minutes count only in drop().
bool DailyBandRowsModel::accepts(const QString &kind, const QString &id, const QString &payload) const
{
    const std::optional<DailyBandDropTarget> target = targetOf(kind, id, QVariant(), 0);
    return target && dailyBandAcceptsDrop(*target, payload);
}

bool DailyBandRowsModel::drop(
    const QString &kind, const QString &id, const QVariant &startMin, int notBeforeMin, const QString &payload)
{
    const std::optional<DailyBandDropTarget> target = targetOf(kind, id, startMin, notBeforeMin);
    // An unknown kind ends here with false, before the state is touched.
    return target && dailyBandDrop(*_state, *target, payload);
}

void DailyBandRowsModel::setChecked(const QStringList &keys, bool ticked)
{
    _state->setDailyBandChecked(keys, !ticked);
}

void DailyBandRowsModel::release(const QStringList &keys)
{
    _state->setDailyBandReleased(keys, true);
}

// The counterpart of release(): the same call with the flag turned round, so it needs the same
// keys to undo it.
void DailyBandRowsModel::relock(const QStringList &keys)
{
    _state->setDailyBandReleased(keys, false);
}

void DailyBandRowsModel::setBreakDone(const QString &id, bool done)
{
    _state->setDailyBandBreakDone(id, done);
}

void DailyBandRowsModel::setBreakPinned(const QString &id, bool pinned, int startMin)
{
    _state->setDailyBandBreakPinned(id, pinned, startMin);
}

// planOnDailyBand() is given a node id here and a break payload in addBreak(), so one call serves
// both kinds of entry.
void DailyBandRowsModel::planSuggestion(const QString &nodeId)
{
    _state->planOnDailyBand(nodeId);
}

void DailyBandRowsModel::addBreak()
{
    // Takes the payload that the breakPayload property exposes, so the button adds a break of the
    // length currently chosen.
    _state->planOnDailyBand(breakPayload());
}

} // namespace kirt
