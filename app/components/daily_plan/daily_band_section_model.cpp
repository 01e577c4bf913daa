/*
 * Drives the daily plan section: the backlog list with its sorting and filters, the layout mode,
 * and the detail panel's values. Every build goes through rebuild(), which snapshots the AppState,
 * derives band and backlog from it with the section's settings, and hands the results on. The list
 * model then compares old and new keys, so that views see only the rows that came, went or
 * changed. When a rows model is attached, state changes reach the section through that model's
 * refresh, and one derivation serves both. Most getters compute their text on demand from what the
 * last build left behind, so changed() is their cue to be read again.
 */
#include "daily_band_section_model.h"

#include "app_translations.h"
#include "daily_band_pool_rules.h"
#include "daily_band_rows_model.h"
#include "functions/layout_utils.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/project.h"
#include "support/clock.h"

#include <algorithm>
#include <chrono>

namespace kirt {

namespace {

// A subtask is indented by this much per level, after the item's own padding.
constexpr int kIndentPerLevel = 16;
// A line at depth 2 is indented by 2 + 16 * 2 = 34.
constexpr int kItemPadding = 2;
constexpr double kPlannedOpacity = 0.55;

const QString kSortDescendingIcon = QStringLiteral("\ue047"); // arrow-down-wide-narrow
const QString kSortAscendingIcon = QStringLiteral("\ue04c"); // arrow-up-narrow-wide

} // namespace

// --- The backlog's lines

QVariantMap DailyBandPoolItemValues::toMap() const
{
    // The key must be built exactly as rebuild() builds its key list, or a line's own key would
    // not find it through line(). "draggable" is no field of its own: it is the opposite of
    // planned, so a task already on the band cannot be dragged out of the backlog a second time.
    return QVariantMap {
        {QStringLiteral("key"), QString(QStringLiteral("pool-") + nodeId)},
        {QStringLiteral("nodeId"), nodeId},
        {QStringLiteral("title"), title},
        {QStringLiteral("color"), color},
        {QStringLiteral("projectName"), projectName},
        {QStringLiteral("stars"), stars},
        {QStringLiteral("effortText"), effortText},
        {QStringLiteral("deadlineText"), deadlineText},
        {QStringLiteral("deadlineColor"), deadlineColor},
        {QStringLiteral("deadlineWeight"), deadlineWeight},
        {QStringLiteral("hasFacts"), hasFacts},
        {QStringLiteral("metricText"), metricText},
        {QStringLiteral("metricColor"), metricColor},
        {QStringLiteral("metricWeight"), metricWeight},
        {QStringLiteral("metricTooltip"), metricTooltip},
        {QStringLiteral("indent"), indent},
        {QStringLiteral("depth"), depth},
        {QStringLiteral("hasChevron"), hasChevron},
        {QStringLiteral("expanded"), expanded},
        {QStringLiteral("planned"), planned},
        {QStringLiteral("opacity"), opacity},
        {QStringLiteral("draggable"), !planned},
        {QStringLiteral("showPlus"), showPlus},
        {QStringLiteral("selected"), selected},
        {QStringLiteral("fill"), fill},
    };
}

int DailyBandPoolListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows. Subtasks are ordinary rows that carry a
    // depth.
    return parent.isValid() ? 0 : int(_keys.size());
}

QVariant DailyBandPoolListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _keys.size())
        return {};
    switch (role) {
    case KeyRole: return _keys.at(index.row());
    // The whole line travels as one map under one role, so a change to any value is announced as
    // LineRole.
    case LineRole: return _lines.at(index.row()).toMap();
    default: return {};
    }
}

QHash<int, QByteArray> DailyBandPoolListModel::roleNames() const
{
    return {{KeyRole, QByteArrayLiteral("key")}, {LineRole, QByteArrayLiteral("line")}};
}

// Gives an empty map for a key that is not listed. The search is linear over the keys.
QVariantMap DailyBandPoolListModel::line(const QString &key) const
{
    const qsizetype row = _keys.indexOf(key);
    return row < 0 ? QVariantMap() : _lines.at(row).toMap();
}

// Brings the list to the new content with at most one removal and one insertion. Going from A B C
// D to A X C D keeps a head of 1 and a tail of 2, removes row 1 and inserts row 1, so views keep
// the delegates of A, C and D. Keys decide whether a row stays; changed values of a kept row are
// announced separately.
void DailyBandPoolListModel::show(const QStringList &keys, const QList<DailyBandPoolItemValues> &lines)
{
    // Rows are read from both lists by the same index. The check vanishes in builds without
    // assertions, so callers have to keep the lists parallel.
    Q_ASSERT(keys.size() == lines.size());
    const qsizetype oldCount = _keys.size();
    const qsizetype newCount = keys.size();
    // The lines that stay at the start and at the end; what lies between came, went or moved.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && _keys.at(head) == keys.at(head))
        ++head;
    // Limited to what the head left over, so that no row counts twice: from A A to A the head
    // takes 1, the tail stays 0 and one row is removed.
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
        && _keys.at(oldCount - 1 - tail) == keys.at(newCount - 1 - tail))
        ++tail;
    const qsizetype oldMiddle = oldCount - head - tail;
    const qsizetype newMiddle = newCount - head - tail;
    // Needs rows on both sides. Filling an empty list or emptying a full one also has no head or
    // tail, but goes through a plain insertion or removal below.
    if (oldMiddle > 0 && newMiddle > 0 && head == 0 && tail == 0) {
        // A new order of everything (another sort key): nothing to keep.
        beginResetModel();
        _keys = keys;
        _lines = lines;
        endResetModel();
        return;
    }
    // The values of the kept lines at the start, before the rows behind them shift.
    announceChanges(lines, 0, int(head));
    if (oldMiddle > 0) {
        // Qt expects the begin call before the data changes and takes an inclusive last row, hence
        // the -1.
        beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
        _keys.remove(head, oldMiddle);
        _lines.remove(head, oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, int(head), int(head + newMiddle - 1));
        // Makes room with blanks in one step and fills them before endInsertRows(), so no view
        // gets to read a blank line.
        _keys.insert(head, newMiddle, QString());
        _lines.insert(head, newMiddle, DailyBandPoolItemValues());
        for (qsizetype row = head; row < head + newMiddle; ++row) {
            _keys[row] = keys.at(row);
            _lines[row] = lines.at(row);
        }
        endInsertRows();
    }
    // Only now do the kept rows at the end have the same numbers in the old and new lists. With 4
    // new rows and a tail of 2 these are rows 2 and 3.
    announceChanges(lines, int(newCount - tail), int(newCount));
}

// Takes the new values of the kept rows [from, to), numbered alike in both lists, and tells the
// views of each run of rows whose values changed (a new selection: two rows).
void DailyBandPoolListModel::announceChanges(const QList<DailyBandPoolItemValues> &lines, int from, int to)
{
    // -1 means that no run of changed rows is open.
    int runStart = -1;
    // Goes one step past the last row so that a run reaching the end is closed too; the row < to
    // test keeps that step from reading the lists. With changes at rows 1, 2 and 4 the views hear
    // of 1–2 and 4–4.
    for (int row = from; row <= to; ++row) {
        if (row < to && _lines.at(row) != lines.at(row)) {
            // Stored before the signal goes out, since views read the new value while handling
            // dataChanged.
            _lines[row] = lines.at(row);
            if (runStart < 0)
                runStart = row;
            continue;
        }
        if (runStart >= 0) {
            emit dataChanged(index(runStart), index(row - 1), {LineRole});
            runStart = -1;
        }
    }
}

// --- The section

DailyBandSectionModel::DailyBandSectionModel(QObject *parent)
    : QObject(parent)
    , _poolModel(new DailyBandPoolListModel(this))
{
    AppState *state = AppState::of();
    // With rows given, these reach the section through the rows' own refresh.
    const auto unlessRows = [this] {
        // Tested when the signal arrives, not when it is connected, so attaching or detaching rows
        // later needs no reconnecting. Without the test, the section would build twice for one
        // change.
        if (!_rows)
            rebuild();
    };
    connect(state, &AppState::changed, this, unlessRows);
    connect(state, &AppState::selectedNodeChanged, this, unlessRows);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, unlessRows);
    connect(TextLookup::instance(), &TextLookup::changed, this, unlessRows);
    // The board's search text is not used here, but the section follows it as it follows the
    // rest of the state.
    connect(state, &AppState::searchQueryChanged, this, &DailyBandSectionModel::refresh);
    // Runs on the current Clock. The periodic refresh is needed because some results depend on the
    // time and change without any signal from the state.
    _refreshTimer = Clock::current().periodic(std::chrono::milliseconds(refreshMs), this, [this] { refresh(); });
    // Fills the derived data, the language flag and the list before anyone can read them.
    rebuild();
}

// The deriver given to the rows captures this object, so it has to be withdrawn before the object
// is gone.
DailyBandSectionModel::~DailyBandSectionModel()
{
    // The rows may outlive the section by a moment; they derive by themselves again.
    if (_rows)
        _rows->setDeriver(nullptr);
}

// Attaches the rows model that shares the section's derivation. Null is allowed and returns the
// section to rebuilding on the state's signals by itself.
void DailyBandSectionModel::setRows(DailyBandRowsModel *rows)
{
    if (rows == _rows)
        return;
    // The previous rows must let go of this section first, or two models would go on calling its
    // rebuild().
    if (_rows)
        _rows->setDeriver(nullptr);
    _rows = rows;
    if (_rows)
        _rows->setDeriver([this] { rebuild(); });
    emit rowsChanged();
    rebuild();
}

QString DailyBandSectionModel::text(const QString &key) const
{
    // Uses the language noted by the last rebuild() rather than asking afresh, so the texts stay
    // in step with the lines built then. A language switch shows up once the section has been
    // rebuilt.
    return AppTranslations::t(key, _german);
}

// --- Layout

void DailyBandSectionModel::setSectionWidth(double width)
{
    if (width == _sectionWidth)
        return;
    _sectionWidth = width;
    emit layoutChanged();
}

void DailyBandSectionModel::setWindowWidth(double width)
{
    if (width == _windowWidth)
        return;
    // Has to be read before the width is stored, because compact() is computed from it.
    const bool wasCompact = compact();
    _windowWidth = width;
    emit layoutChanged();
    // Most resizing stops here: the derivation is repeated only when the width crosses the compact
    // limit, not for every pixel.
    if (compact() == wasCompact)
        return;
    emit compactChanged();
    // The items' plus buttons and the hint follow the compact layout.
    rebuild();
}

QString DailyBandSectionModel::layoutMode() const
{
    switch (dailyBandSectionLayout(_sectionWidth, _windowWidth)) {
    case DailyBandSectionLayout::Wide: return QStringLiteral("wide");
    case DailyBandSectionLayout::Stacked: return QStringLiteral("stacked");
    case DailyBandSectionLayout::Compact: return QStringLiteral("compact");
    }
    return {};
}

bool DailyBandSectionModel::compact() const
{
    // Depends on the window alone, whereas layoutMode() also weighs the section's own width.
    return isCompactLayout(_windowWidth);
}

void DailyBandSectionModel::setCompactTab(const QString &tab)
{
    // Unknown names are ignored, so the stored tab stays one of compactTabValues().
    if (tab == _compactTab || !compactTabValues().contains(tab))
        return;
    _compactTab = tab;
    emit changed();
}

QStringList DailyBandSectionModel::compactTabValues() const
{
    return {QStringLiteral("band"), QStringLiteral("pool")};
}

QStringList DailyBandSectionModel::compactTabLabels() const
{
    // Must keep the order of compactTabValues(), as the two lists are matched by position.
    return {text(QStringLiteral("daily_band_title")), text(QStringLiteral("daily_band_pool_title"))};
}

// --- The backlog's texts

QStringList DailyBandSectionModel::sortValues() const
{
    // These are also the only keys that sort() accepts; sortLabels() has to follow the same order.
    return {QStringLiteral("score"), QStringLiteral("effort"), QStringLiteral("deadline")};
}

QStringList DailyBandSectionModel::sortLabels() const
{
    return {text(QStringLiteral("daily_band_sort_score")), text(QStringLiteral("daily_band_sort_effort")),
        text(QStringLiteral("daily_band_sort_deadline"))};
}

QString DailyBandSectionModel::sortIcon() const
{
    return _settings.sortDescending ? kSortAscendingIcon : kSortDescendingIcon;
}

bool DailyBandSectionModel::inProgressOnly() const
{
    // Read from the AppState on each call and not kept in the settings, because the board shares
    // this filter.
    return AppState::of()->inProgressOnly();
}

QString DailyBandSectionModel::inProgressTooltip() const
{
    return text(inProgressOnly() ? QStringLiteral("home_in_progress_filter_on")
                                 : QStringLiteral("home_in_progress_filter_off"));
}

int DailyBandSectionModel::topLevelCount() const
{
    // Subtasks shown under an expanded task have a greater depth and are left out of the count.
    return int(std::count_if(_derived.poolLines.cbegin(), _derived.poolLines.cend(),
        [](const DailyBandPoolLine &line) { return line.depth == 0; }));
}

QString DailyBandSectionModel::emptyText() const
{
    if (!_derived.poolLines.isEmpty())
        return {};
    // Picks the message from the filters that may have emptied the list. The project and tag flags
    // date from the last build, and the fits filter is taken from the derivation because the
    // setting itself may be unset.
    return text(dailyBandPoolEmptyKey({.query = _settings.poolQuery,
        .projectFilter = _projectFilter,
        .tagFilter = _tagFilter,
        .inProgressOnly = inProgressOnly(),
        .fitsOnly = _derived.fitsOnly}));
}

void DailyBandSectionModel::setPoolHovered(bool hovered)
{
    // Signals only a real change. No build is needed, since hintText() and hintColor() read the
    // flag directly.
    if (hovered == _poolHovered)
        return;
    _poolHovered = hovered;
    emit changed();
}

QString DailyBandSectionModel::hintText() const
{
    // While a drag hovers over the backlog, the hint about removal takes precedence over the usual
    // ones, in either layout.
    if (_poolHovered)
        return text(QStringLiteral("daily_band_remove"));
    return text(compact() ? QStringLiteral("daily_band_pool_hint_touch") : QStringLiteral("daily_band_pool_hint"));
}

QColor DailyBandSectionModel::hintColor() const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    return _poolHovered ? theme.primaryAccent() : theme.textMuted();
}

QString DailyBandSectionModel::poolTitle() const
{
    return text(QStringLiteral("daily_band_pool_title"));
}

QString DailyBandSectionModel::searchHint() const
{
    return text(QStringLiteral("daily_band_pool_search_hint"));
}

QString DailyBandSectionModel::fitsLabel() const
{
    return text(QStringLiteral("daily_band_filter_fits"));
}

QString DailyBandSectionModel::inProgressLabel() const
{
    return text(QStringLiteral("progress_in_progress"));
}

QString DailyBandSectionModel::planAddLabel() const
{
    return text(QStringLiteral("daily_band_plan_add"));
}

// --- The detail panel

QString DailyBandSectionModel::selectedNodeId() const
{
    const std::optional<Node> &selected = AppState::of()->_selectedNode();
    // An empty string stands for no selection; itemValues() and panelKey() both rely on that.
    return selected ? selected->id : QString();
}

QString DailyBandSectionModel::panelKey() const
{
    const QString id = selectedNodeId();
    // Differs for each selected task, so a view keyed by it gets a new panel when the selection
    // moves.
    return id.isEmpty() ? QStringLiteral("band-sidebar-none") : QStringLiteral("band-sidebar-") + id;
}

int DailyBandSectionModel::panelWidth() const
{
    return int(sidePanelWidth(_windowWidth, detailPanelWidth));
}

void DailyBandSectionModel::selectNode(const QString &nodeId)
{
    AppState &state = *AppState::of();
    // An id the state no longer knows leaves the selection as it is.
    if (const Node *node = state.findNodeById(nodeId))
        state.selectNode(*node);
}

void DailyBandSectionModel::closeDetail()
{
    AppState *state = AppState::of();
    // The disposed check comes first so that the selection of a disposed state is never read.
    if (state->isDisposed() || !state->_selectedNode())
        return;
    state->selectNode(std::nullopt);
}

// --- Builds

void DailyBandSectionModel::refresh()
{
    // Attached rows are refreshed instead of building here, because their refresh calls back into
    // rebuild() through the deriver; doing both would derive twice.
    if (_rows)
        _rows->refresh();
    else
        rebuild();
}

// Builds everything anew in a fixed order: language and snapshot, derivation, attached rows,
// backlog lines, and the signal last. Call refresh() instead when attached rows should start the
// update themselves.
void DailyBandSectionModel::rebuild()
{
    AppState &state = *AppState::of();
    // Taken once and passed along, so the snapshot and the figures of every line refer to the same
    // moment.
    const QDateTime now = Clock::current().now();
    _german = TextLookup::instance()->isGerman();
    DailyBandSnapshot snapshot = dailyBandSnapshotOf(state, now);
    snapshot.german = _german;
    // Whether past entries show is the rows' setting, so it has to be copied before the derivation
    // uses it.
    if (_rows)
        _settings.showPast = _rows->showPast();
    _derived = deriveDailyBand(snapshot, _settings);
    settleFitsFilter(_settings, _derived);
    _projectFilter = !snapshot.projectFilters.isEmpty();
    _tagFilter = !snapshot.tagFilters.isEmpty();
    if (_rows) {
        // Set before show(), so the rows are built for the layout now in force.
        _rows->setCompact(compact());
        _rows->show(snapshot, _derived);
    }

    const QString selectedId = selectedNodeId();
    QList<DailyBandPoolItemValues> lines;
    lines.reserve(_derived.poolLines.size());
    QStringList keys;
    keys.reserve(_derived.poolLines.size());
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const DailyBandPoolLine &line : std::as_const(_derived.poolLines)) {
        lines.append(itemValues(line, selectedId, now));
        // Appended in step with the line above; show() depends on both lists having the same
        // length and order.
        keys.append(QStringLiteral("pool-") + line.node.id);
    }
    ++_builds;
    // The list is brought up to date before changed() goes out, so a listener that reads it then
    // finds the new lines.
    _poolModel->show(keys, lines);
    emit changed();
}

// Turns one derived line into display values without changing any state, so equal input gives
// equal values and show() can leave unchanged rows alone.
DailyBandPoolItemValues DailyBandSectionModel::itemValues(
    const DailyBandPoolLine &line, const QString &selectedId, const QDateTime &now) const
{
    AppState &state = *AppState::of();
    const ThemeTokens &theme = *ThemeTokens::instance();
    const Node &node = line.node;
    const std::optional<QString> key = state.projectKeyOf(node);
    // A key that is present but empty counts as no project, and the line falls back to the muted
    // colour.
    const bool hasProject = key && !key->isEmpty();
    const QColor project = hasProject ? state.getProjectColor(*key) : theme.textMuted();
    // May be missing even with a key; the line then keeps the project's colour but has no project
    // name.
    const std::optional<Project> record = hasProject ? state.getProjectById(*key) : std::nullopt;
    const DailyBandPoolMetric metric = dailyBandPoolMetric(line, _settings.sortKey, now, _german);
    const DailyBandPoolFacts facts = dailyBandPoolFacts(line, _settings.sortKey, now, _german);
    // The first test keeps a missing selection, which is an empty id, from ever matching.
    const bool selected = !selectedId.isEmpty() && selectedId == node.id;
    // Critical wins over score: a critical figure is in the danger colour even if it is a score,
    // other scores are muted, and the rest use the primary text at 80 percent.
    QColor metricColor = theme.alpha(theme.textPrimary(), 0.8);
    if (metric.critical)
        metricColor = theme.danger();
    else if (metric.score)
        metricColor = theme.textMuted();
    // hasFacts is true as soon as one of project name, stars, effort or deadline has something to
    // show; a task with no project, 0 stars and two empty texts has none. Negative stars are shown
    // as 0. The plus button appears only in the compact layout and only for tasks not yet planned.
    return DailyBandPoolItemValues {
        .nodeId = node.id,
        .title = node.title,
        .color = project,
        .projectName = record ? record->name : QString(),
        .stars = qint64(std::max<qint64>(0, node.stars)),
        .effortText = facts.effort,
        .deadlineText = facts.deadline,
        .deadlineColor = facts.deadlineCritical ? theme.danger() : theme.textMuted(),
        .deadlineWeight = facts.deadlineCritical ? 600 : 400,
        .hasFacts = (record && !record->name.isEmpty()) || node.stars > 0 || !facts.effort.isEmpty()
            || !facts.deadline.isEmpty(),
        .metricText = metric.text,
        .metricColor = metricColor,
        .metricWeight = metric.score ? 500 : 600,
        .metricTooltip = metric.tooltip,
        .indent = kItemPadding + kIndentPerLevel * line.depth,
        .depth = line.depth,
        .hasChevron = line.hasUnplannedChildren,
        .expanded = line.expanded,
        .planned = line.planned,
        .opacity = line.planned ? kPlannedOpacity : 1.0,
        .showPlus = compact() && !line.planned,
        .selected = selected,
        .fill = selected ? state.selectedFillColor() : QColor(Qt::transparent),
    };
}

// --- Actions

void DailyBandSectionModel::sort(const QString &key)
{
    // Keeps unknown keys out of the settings, where the derivation and the metric texts would read
    // them.
    if (!sortValues().contains(key))
        return;
    dailyBandChooseSort(_settings, key);
    rebuild();
}

void DailyBandSectionModel::toggleFits()
{
    // An unset filter counts as on, so the first toggle turns it off and from then on the choice
    // is explicit.
    _settings.fitsOnly = !_settings.fitsOnly.value_or(true);
    rebuild();
}

void DailyBandSectionModel::toggleInProgress()
{
    // The board's own filter: switching it here filters the board too. The state's notification
    // rebuilds the section.
    AppState &state = *AppState::of();
    state.setInProgressOnly(!state.inProgressOnly());
}

void DailyBandSectionModel::setQuery(const QString &text)
{
    // Setting the same text again costs no build, which also makes clearQuery() free when the
    // field is already empty.
    if (text == _settings.poolQuery)
        return;
    _settings.poolQuery = text;
    rebuild();
}

void DailyBandSectionModel::clearQuery()
{
    setQuery(QString());
}

void DailyBandSectionModel::toggleExpand(const QString &nodeId)
{
    // remove() returns false when the id was not in the set, so this one test both collapses an
    // open task and tells that a closed one has to be added.
    if (!_settings.expandedIds.remove(nodeId))
        _settings.expandedIds.insert(nodeId);
    rebuild();
}

void DailyBandSectionModel::selectPoolNode(const QString &nodeId)
{
    AppState &state = *AppState::of();
    const std::optional<Node> &selected = state._selectedNode();
    // A second tap on the selected task clears the selection, unlike selectNode() above, which
    // only ever selects.
    if (selected && selected->id == nodeId) {
        state.selectNode(std::nullopt);
        return;
    }
    if (const Node *node = state.findNodeById(nodeId))
        state.selectNode(*node);
}

void DailyBandSectionModel::planAtEnd(const QString &nodeId)
{
    // No build is started here; the section follows through the state's own notification.
    AppState::of()->planOnDailyBand(nodeId);
}

// Accepts only what is on the band now, because dropping on the backlog means taking an entry off.
// A payload that matches no entry, such as a backlog task that is not planned, is refused.
bool DailyBandSectionModel::poolAccepts(const QString &payload) const
{
    if (payload.isEmpty())
        return false;
    const QList<DailyBandEntry> entries = AppState::of()->dailyBandEntries();
    return std::any_of(
        entries.cbegin(), entries.cend(), [&payload](const DailyBandEntry &entry) { return entry.id == payload; });
}

bool DailyBandSectionModel::dropOnPool(const QString &payload)
{
    // Comes first so that the removal hint disappears after a refused drop as well.
    setPoolHovered(false);
    if (!poolAccepts(payload))
        return false;
    AppState::of()->removeFromDailyBand(payload);
    return true;
}

} // namespace kirt
