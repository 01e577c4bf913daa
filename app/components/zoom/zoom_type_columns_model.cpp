/*
 * Groups the children of one parent by kind and offers the groups to QML as a list of maps. A
 * change of theme, language, app state or parent id leads to recompute, which rebuilds the whole
 * list and signals only if it differs from the previous one.
 */
#include "zoom_type_columns_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {

QList<ZoomTypeColumnNodes> zoomTypeColumns(const QList<Node> &children)
{
    // The positions matter: the loop below matches the first four keys against facets, while index
    // 4 is filled by the file test instead.
    QList<ZoomTypeColumnNodes> columns {{u"task"_s, {}}, {u"note"_s, {}}, {u"link"_s, {}}, {u"goal"_s, {}},
        {u"file"_s, {}}};
    for (const Node &child : children) {
        for (qsizetype i = 0; i < 4; ++i) {
            if (child.facets.contains(columns[i].key))
                columns[i].nodeIds << child.id;
        }
        if (child.isFileItem())
            columns[4].nodeIds << child.id;
    }
    return columns;
}

ZoomTypeColumnsModel::ZoomTypeColumnsModel(QObject *parent) : QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &ZoomTypeColumnsModel::recompute);
    connect(TextLookup::instance(), &TextLookup::changed, this, &ZoomTypeColumnsModel::recompute);
    setState(AppState::of());
}

void ZoomTypeColumnsModel::setState(AppState *state)
{
    // Without this, the former state would go on triggering recompute.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &ZoomTypeColumnsModel::recompute);
    recompute();
}

void ZoomTypeColumnsModel::setParentId(const QString &id)
{
    if (id == _parentId)
        return;
    _parentId = id;
    recompute();
    // Two parents can yield equal columns, for instance both empty, and recompute then stays
    // silent although parentId has changed.
    emit changed();
}

void ZoomTypeColumnsModel::recompute()
{
    const bool german = TextLookup::instance()->isGerman();
    // No state or no parent id still yields all five columns, each with a count of 0.
    const QList<Node> children = _state && !_parentId.isEmpty() ? _state->getChildNodes(_parentId) : QList<Node>();
    // The view rebuilds its tiles when the columns change: a change elsewhere in the state
    // leaves them, and a drag that started on one, alone.
    const QVariantList before = _columns;
    _columns.clear();
    for (const ZoomTypeColumnNodes &column : zoomTypeColumns(children)) {
        // The links column keeps its English title in German too.
        const QString title = column.key == u"link" ? u"Links"_s : AppTranslations::t(u"filter_"_s + column.key, german);
        const QColor color = _state ? _state->getFacetColor(column.key) : ThemeTokens::instance()->primaryAccent();
        _columns << QVariantMap {{u"key"_s, column.key}, {u"title"_s, title},
            {u"count"_s, int(column.nodeIds.size())}, {u"color"_s, color}, {u"nodeIds"_s, column.nodeIds}};
    }
    // Title and colour are part of the comparison, so a new language or theme reaches the view
    // too.
    if (_columns != before)
        emit changed();
}

} // namespace kirt
