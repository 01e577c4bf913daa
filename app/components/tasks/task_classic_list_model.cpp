/*
 * Flattens the task layout computed from the application state into list entries, with a map of
 * header data per group beside them. State and search changes run a full rebuild, while a
 * selection change takes a shorter path that only marks rows. User actions go to the state and
 * come back through its signals; only collapsed groups and the dismissed hint are kept here.
 * Entries hold copied ids and figures, so data never reaches into the nodes.
 */
#include "components/tasks/task_classic_list_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_prompts.h"
#include "functions/date_utils.h"
#include "functions/node_tree.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

TaskClassicListModel::TaskClassicListModel(QObject *parent) : QAbstractListModel(parent)
{
    setState(AppState::of());
    // The colour of the empty state is computed from the theme on each read, so a theme change
    // needs the notification but no rebuild.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &TaskClassicListModel::layoutChanged);
}

// Moves the model to another state and builds the list from it at once, so the state must not be
// null.
void TaskClassicListModel::setState(AppState *state)
{
    // Without this the former state would go on triggering rebuilds.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    connect(_state, &AppState::changed, this, &TaskClassicListModel::rebuild);
    // Neither the settled search text nor the selection notifies the state's listeners.
    connect(_state, &AppState::searchQueryChanged, this, &TaskClassicListModel::rebuild);
    connect(_state, &AppState::selectedNodeChanged, this, &TaskClassicListModel::takeSelection);
    rebuild();
}

AppState &TaskClassicListModel::state() const
{
    return *_state;
}

int TaskClassicListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant TaskClassicListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _entries.size())
        return {};
    const Entry &entry = _entries[index.row()];
    switch (role) {
    case NodeIdRole:
        return entry.nodeId;
    case GroupRole:
        return entry.group;
    case KindRole:
        return entry.collapsed ? u"collapsed"_s : u"row"_s;
    case IsFirstRole:
        return entry.isFirst;
    case IsLastRole:
        return entry.isLast;
    case SelectedRole:
        // The entry of a collapsed group has an empty node id, and so has _selectedId when nothing
        // is selected. Without the first test the two would match and the header's entry would
        // count as selected.
        return !entry.collapsed && entry.nodeId == _selectedId;
    case ChildCountRole:
        return entry.childCount;
    case DoneChildCountRole:
        return entry.doneChildCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskClassicListModel::roleNames() const
{
    return {
        {NodeIdRole, "nodeId"},
        {GroupRole, "group"},
        {KindRole, "kind"},
        {IsFirstRole, "isFirst"},
        {IsLastRole, "isLast"},
        {SelectedRole, "selected"},
        {ChildCountRole, "childCount"},
        {DoneChildCountRole, "doneChildCount"},
    };
}

// Computes layout, group map and entries afresh, then compares the new entries with the old ones
// to choose between a light update and a model reset.
void TaskClassicListModel::rebuild()
{
    const AppState &appState = state();
    const QDateTime now = Clock::current().now();
    _settings = TaskListSettings {appState.listStatusFilter(), appState.listSort(), appState.listSortAscending(),
                                  appState.listReviewAging()};
    const TaskListSources sources {
        [&appState](const Node &node) { return appState.getContainerScoreInfo(node); },
        [&appState](const Node &node) { return appState.totalEstimateMinutes(node); },
    };
    // The rows of the layout are dereferenced only within this build. Afterwards just their number
    // is used, and the entries carry what the delegates need.
    _layout = buildTaskListLayout(appState.nodes(), appState.boardFilters(), _settings, sources, now);
    const std::optional<Node> &selected = appState._selectedNode();
    _selectedId = selected ? selected->id : QString();

    const NodeTree &tree = appState._nodeTree();
    auto entryFor = [&](const Node &node, const QString &group) {
        Entry entry;
        entry.nodeId = node.id;
        entry.group = group;
        // A goal's children are the nodes linked to it; every other node's come from the tree,
        // read in place rather than copied, since each build counts them for every row.
        if (node.isGoal()) {
            const QList<Node> children = appState.getChildNodes(node.id);
            entry.childCount = int(children.size());
            // Only direct children are counted: three linked nodes, one of them done, give 3 and
            // 1.
            for (const Node &child : children)
                entry.doneChildCount += child.status == u"done" ? 1 : 0;
            return entry;
        }
        const QList<const Node *> children = tree.childrenOf(node.id);
        entry.childCount = int(children.size());
        for (const Node *child : children)
            entry.doneChildCount += child->status == u"done" ? 1 : 0;
        return entry;
    };
    QList<Entry> entries;
    entries.reserve(_layout.rows.size());
    _groups.clear();
    const bool german = appState.isGerman();
    if (_layout.grouped) {
        for (const TaskListGroup &group : _layout.groups) {
            // Collapsing does not change the layout. With groups of 3 and 2 rows and the first
            // collapsed, the model has 1 + 2 = 3 entries while visibleRowCount stays 5.
            const bool collapsed = _collapsedGroups.contains(group.key);
            _groups.insert(group.key, QVariantMap {
                {u"label"_s, AppTranslations::t(u"list_view_group_"_s + group.key, german)},
                {u"count"_s, group.count},
                {u"minutesText"_s, group.totalMinutes > 0 ? formatMinutes(group.totalMinutes) : QString()},
                {u"collapsed"_s, collapsed},
                {u"overdue"_s, group.key == u"overdue"},
            });
            if (collapsed) {
                // A section shows its header only with an entry in it.
                Entry holder;
                // The node id stays empty; rowIds and the selected role tell this entry from a
                // real row by its collapsed flag.
                holder.group = group.key;
                holder.collapsed = true;
                entries.append(holder);
                continue;
            }
            for (int i = 0; i < group.count; ++i) {
                // A group is a run of neighbouring rows: first 3 and count 2 take rows 3 and 4.
                // The first and last flags start anew in each group, and a single row has both.
                Entry entry = entryFor(*_layout.rows[group.first + i], group.key);
                entry.isFirst = i == 0;
                entry.isLast = i == group.count - 1;
                entries.append(entry);
            }
        }
    } else {
        for (qsizetype i = 0; i < _layout.rows.size(); ++i) {
            Entry entry = entryFor(*_layout.rows[i], QString());
            entry.isFirst = i == 0;
            entry.isLast = i == _layout.rows.size() - 1;
            entries.append(entry);
        }
    }

    // The same rows in the same places keep their delegates and the scroll position; only
    // their figures are refreshed.
    bool sameShape = entries.size() == _entries.size();
    // The size comparison above comes first and ends the loop before it starts, so the old list is
    // not read past its end.
    for (qsizetype i = 0; sameShape && i < entries.size(); ++i)
        sameShape = entries[i].sameShape(_entries[i]);
    if (sameShape) {
        _entries = std::move(entries);
        // An empty list has no last index to report. The roles named are the ones sameShape does
        // not compare; the others are equal by then.
        if (!_entries.isEmpty())
            emit dataChanged(index(0), index(int(_entries.size()) - 1), {SelectedRole, ChildCountRole, DoneChildCountRole});
    } else {
        // Views must hear of the reset before the row count changes, so the entries are swapped
        // between the two calls.
        beginResetModel();
        _entries = std::move(entries);
        endResetModel();
    }
    // Sent in both cases, since group figures, aging count or review mode may differ even when the
    // rows are the same. This is the model's own signal without arguments, separate from the one
    // of the same name in QAbstractItemModel, so it notifies the properties only.
    emit layoutChanged();
}

// Follows the selection without building the layout again.
void TaskClassicListModel::takeSelection()
{
    const std::optional<Node> &selected = state()._selectedNode();
    const QString id = selected ? selected->id : QString();
    // A rebuild also stores the selection, so the id may already be known here.
    if (id == _selectedId)
        return;
    _selectedId = id;
    // The whole range is reported, which covers both the row losing the mark and the one gaining
    // it without searching for them.
    if (!_entries.isEmpty())
        emit dataChanged(index(0), index(int(_entries.size()) - 1), {SelectedRole});
    emit layoutChanged();
}

bool TaskClassicListModel::hintShown() const
{
    // Review mode hides the hint even when aging tasks exist.
    return _layout.agingCount >= 1 && !_agingHintDismissed && !_settings.reviewAging;
}

bool TaskClassicListModel::inProgressOnly() const
{
    // Read from the state on each call, unlike the settings kept by rebuild; bindings look again
    // on layoutChanged.
    return state().inProgressOnly();
}

QString TaskClassicListModel::emptyIcon() const
{
    // circle_play, else list_checks
    return inProgressOnly() ? u"\ue080"_s : u"\ue1d0"_s;
}

QString TaskClassicListModel::emptyTitle() const
{
    return AppTranslations::t(inProgressOnly() ? u"in_progress_filter_empty_title"_s : u"list_view_empty_title"_s,
                              state().isGerman());
}

QString TaskClassicListModel::emptyHint() const
{
    return AppTranslations::t(inProgressOnly() ? u"in_progress_filter_empty_hint"_s : u"list_view_empty_subtitle"_s,
                              state().isGerman());
}

QColor TaskClassicListModel::emptyCircleColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    QColor color = theme->primaryAccent();
    color.setAlphaF(theme->isDarkMode() ? 0.15f : 0.08f);
    return color;
}

QStringList TaskClassicListModel::rowIds() const
{
    QStringList ids;
    for (const Entry &entry : _entries)
        if (!entry.collapsed)
            ids.append(entry.nodeId);
    return ids;
}

// Taken from the layout, so collapsed groups are included, whereas rowIds leaves out their rows.
QStringList TaskClassicListModel::groupKeys() const
{
    QStringList keys;
    for (const TaskListGroup &group : _layout.groups)
        keys.append(group.key);
    return keys;
}

void TaskClassicListModel::toggleGroup(const QString &key)
{
    // The removal returns false when the key was not in the set, which means the group was open
    // and is now collapsed. Keys are not dropped when a group disappears, so it comes back
    // collapsed.
    if (!_collapsedGroups.remove(key))
        _collapsedGroups.insert(key);
    rebuild();
}

void TaskClassicListModel::dismissHint()
{
    _agingHintDismissed = true;
    emit layoutChanged();
}

void TaskClassicListModel::setReviewAging(bool on)
{
    // The copy in _settings is left alone; reviewMode changes once a rebuild has read the setting
    // back.
    state().setListReviewAging(on);
}

void TaskClassicListModel::select(const QString &nodeId)
{
    // An id the state does not know is ignored. The mark in the list moves when the state reports
    // the selection.
    if (const Node *node = state().findNodeById(nodeId))
        state().selectNode(*node);
}

void TaskClassicListModel::toggleDone(const QString &nodeId)
{
    // Does not wait for the prompt to finish. Nothing is done on completion, as the list is
    // updated through the state's signals; the model is the context, so the callback is not run
    // once it is destroyed.
    QCoro::connect(toggleDoneWithPrompt(state(), nodeId), this, [] {});
}

void TaskClassicListModel::partialDone(const QString &nodeId)
{
    QCoro::connect(showPartialDoneDialog(state(), nodeId), this, [] {});
}

void TaskClassicListModel::clearInProgressFilter()
{
    state().setInProgressOnly(false);
}

} // namespace kirt
