/*
 * Keeps the offered nodes in one sorted list and, apart from it, the positions of those that match
 * the search text. Opening sorts once and fills both; a keystroke replaces only the positions, and
 * a row is read by going through its position to the entry. Both lists change between the begin
 * and end of a model reset, so views drop their old rows. Picks go out through callbacks, followed
 * by a request to close.
 */
#include "searchable_node_picker_model.h"

#include "dialog_launch.h"

#include "app_translations.h"
#include "functions/facets.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QQmlComponent>
#include <QQuickItem>

#include <algorithm>

namespace kirt {

using namespace Qt::StringLiterals;

QList<NodePickerEntry> nodePickerEntries(const QList<Node> &nodes)
{
    QList<NodePickerEntry> entries;
    entries.reserve(nodes.size());
    for (const Node &node : nodes) {
        NodePickerEntry entry;
        entry.id = node.id;
        entry.title = node.title;
        // Lower-casing title and body here leaves only substring searches for each keystroke.
        entry.lowerTitle = node.title.toLower();
        entry.lowerBody = node.body.value_or(QString()).toLower();
        entry.facet = node.facets.isEmpty() ? node.kind : node.facets.first();
        entry.priority = facetSortPriority(entry.facet);
        entries.append(std::move(entry));
    }
    // The order does not depend on the query, so it is made once and every keystroke filters.
    std::stable_sort(entries.begin(), entries.end(), [](const NodePickerEntry &a, const NodePickerEntry &b) {
        // Priority decides before the title, so "zeta" with priority 1 precedes "alpha" with
        // priority 2; equal entries must compare false both ways for the sort to be valid.
        if (a.priority != b.priority)
            return a.priority < b.priority;
        return a.lowerTitle < b.lowerTitle;
    });
    return entries;
}

QList<int> nodePickerMatches(const QList<NodePickerEntry> &entries, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    QList<int> shown;
    // Room for every entry, as a blank query lists them all.
    shown.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const NodePickerEntry &entry = entries[i];
        if (needle.isEmpty() || entry.lowerTitle.contains(needle) || entry.lowerBody.contains(needle))
            shown.append(int(i));
    }
    return shown;
}

SearchableNodePickerModel::SearchableNodePickerModel(QObject *parent)
    : QAbstractListModel(parent)
{
    const auto repaint = [this] {
        // With no rows the last index would be -1, so the row signal is skipped; without a role
        // list it marks every role as stale, which covers the theme-dependent fill.
        if (!_shown.isEmpty())
            emit dataChanged(index(0), index(int(_shown.size()) - 1));
        emit changed();
    };
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, repaint);
    // No row role holds translated text, so a language change needs only the property signal for
    // the none label.
    connect(TextLookup::instance(), &TextLookup::changed, this, &SearchableNodePickerModel::changed);
}

void SearchableNodePickerModel::start(const QList<Node> &nodes, std::function<void(const QString &)> onSelect,
                                      const QString &title, Options options)
{
    beginResetModel();
    _entries = nodePickerEntries(nodes);
    _onSelect = std::move(onSelect);
    _title = title;
    _options = std::move(options);
    // The query is not cleared by start, so text set earlier already filters the new nodes.
    _shown = nodePickerMatches(_entries, _query);
    endResetModel();
    emit changed();
}

int SearchableNodePickerModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, hence 0 for a valid parent.
    return parent.isValid() ? 0 : int(_shown.size());
}

QVariant SearchableNodePickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _shown.size())
        return {};
    // The row counts within _shown, not _entries: if _shown is {4, 9}, row 1 reads entry 9.
    const NodePickerEntry &entry = _entries[_shown[index.row()]];
    switch (role) {
    case IdRole:
        return entry.id;
    case TitleRole:
        return entry.title;
    case GlyphRole:
        return QString(QChar(facetIcon(entry.facet)));
    case ColorRole:
        return AppState::of()->getFacetColor(entry.facet);
    case MarkedRole:
        // An empty selectedId means the none entry is marked, so it must not match a node whose id
        // is empty.
        return !_options.selectedId.isEmpty() && entry.id == _options.selectedId;
    case MarkFillRole:
        return ThemeTokens::instance()->alpha(AppState::of()->getFacetColor(entry.facet),
            ThemeTokens::instance()->isDarkMode() ? 0.2 : 0.1);
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchableNodePickerModel::roleNames() const
{
    return {{IdRole, "nodeId"}, {TitleRole, "title"}, {GlyphRole, "glyph"}, {ColorRole, "facetColor"},
        {MarkedRole, "marked"}, {MarkFillRole, "markFill"}};
}

void SearchableNodePickerModel::setQuery(const QString &query)
{
    if (query == _query)
        return;
    _query = query;
    QList<int> shown = nodePickerMatches(_entries, _query);
    // Going from "review" to "review " changes the query but not the matches; skipping the reset
    // then spares the view from rebuilding its rows.
    if (shown != _shown) {
        beginResetModel();
        _shown = std::move(shown);
        endResetModel();
    }
    emit changed();
}

QString SearchableNodePickerModel::noneLabel() const
{
    if (!_options.noneLabel.isEmpty())
        return _options.noneLabel;
    return AppTranslations::t(u"node_picker_none"_s, TextLookup::instance()->isGerman());
}

QStringList SearchableNodePickerModel::shownIds() const
{
    QStringList ids;
    for (const int at : _shown)
        ids << _entries[at].id;
    return ids;
}

void SearchableNodePickerModel::pick(const QString &id)
{
    if (_onSelect)
        _onSelect(id);
    emit closeRequested();
}

void SearchableNodePickerModel::pickNone()
{
    // The clear callback takes precedence; without one, the select callback receives an empty id
    // and must take that as no node.
    if (_options.onClear)
        _options.onClear();
    else if (_onSelect)
        _onSelect(QString());
    emit closeRequested();
}

QObject *showSearchableNodePicker(QQuickItem *context, const QList<Node> &nodes,
                                  std::function<void(const QString &)> onSelect, const QString &title,
                                  SearchableNodePickerModel::Options options)
{
    QObject *dialog = openDialogView(context, u"SearchableNodePickerDialog"_s);
    if (!dialog)
        return nullptr;
    // The dialog already exists when its model gets the nodes, which is why start works as a full
    // model reset.
    if (auto *model = dialog->property("model").value<SearchableNodePickerModel *>())
        model->start(nodes, std::move(onSelect), title, std::move(options));
    return dialog;
}

} // namespace kirt
