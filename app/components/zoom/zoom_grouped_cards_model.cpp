/*
 * Turns the children of one parent into the titles, counts, id lists and colours that the grouped
 * cards bind to. A new state, parent or list of new groups leads to recompute(), as do change
 * signals from the state, the translations and the theme. It builds the result in locals and
 * replaces the kept fields, with one changed(), only when something differs. itemsNow() and
 * moveGroups() go past those fields to the state itself.
 */
#include "zoom_grouped_cards_model.h"

#include "app_translations.h"
#include "components/zoom/zoom_group_drops.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

QString zoomGroupCountText(qsizetype count, bool german)
{
    return AppTranslations::plural(u"zoom_group_items"_s, count, german, {{u"count"_s, qint64(count)}});
}

ZoomGroupedCardsModel::ZoomGroupedCardsModel(QObject *parent) : QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &ZoomGroupedCardsModel::recompute);
    connect(TextLookup::instance(), &TextLookup::changed, this, &ZoomGroupedCardsModel::recompute);
    setState(AppState::of());
}

void ZoomGroupedCardsModel::setState(AppState *state)
{
    // Without this the former state would go on triggering recompute() here. The QPointer reads
    // null if that state was already destroyed.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &ZoomGroupedCardsModel::recompute);
    // Runs for a null state too, so that no cards of the former state remain.
    recompute();
}

void ZoomGroupedCardsModel::setParentId(const QString &id)
{
    if (id == _parentId)
        return;
    _parentId = id;
    // Goes out before recompute(), so a handler connected directly still reads the old groups.
    emit inputsChanged();
    recompute();
}

void ZoomGroupedCardsModel::setNewGroupIds(const QStringList &ids)
{
    if (ids == _newGroupIds)
        return;
    _newGroupIds = ids;
    emit inputsChanged();
    recompute();
}

QColor ZoomGroupedCardsModel::cardColor() const
{
    return QColor(_dark ? u"#151B1C"_s : u"#FFFFFF"_s);
}

QColor ZoomGroupedCardsModel::borderColor() const
{
    return QColor(_dark ? u"#283133"_s : u"#E4E6E3"_s);
}

QColor ZoomGroupedCardsModel::titleColor() const
{
    return QColor(_dark ? u"#F7F7F4"_s : u"#1B2325"_s);
}

QColor ZoomGroupedCardsModel::mutedColor() const
{
    return QColor(_dark ? u"#93A0A1"_s : u"#5E696B"_s);
}

QStringList ZoomGroupedCardsModel::itemsNow(const QString &groupId) const
{
    // A child without a group id is read as having an empty one, so an empty groupId returns the
    // ungrouped children.
    QStringList ids;
    if (!_state || _parentId.isEmpty())
        return ids;
    for (const Node &child : _state->getChildNodes(_parentId)) {
        if (child.groupId.value_or(QString()) == groupId)
            ids << child.id;
    }
    return ids;
}

void ZoomGroupedCardsModel::moveGroups(const QStringList &left, const QStringList &right)
{
    if (!_state || _parentId.isEmpty() || !_editable)
        return;
    // The move is a coroutine task. With the state as context, the empty callback is dropped if
    // the state is gone by the time the task ends.
    QCoro::connect(_state->moveZoomGroup(_parentId, left, right), _state.data(), [] {});
}

void ZoomGroupedCardsModel::recompute()
{
    const bool german = TextLookup::instance()->isGerman();
    const bool dark = ThemeTokens::instance()->isDarkMode();
    // Stays null for an unknown id as well; the title is then blank and the level does not count
    // as a goal.
    const Node *parent = _state && !_parentId.isEmpty() ? _state->findNodeById(_parentId) : nullptr;
    const QList<Node> children = _state && !_parentId.isEmpty() ? _state->getChildNodes(_parentId) : QList<Node>();
    const bool goal = parent && parent->isGoal();

    // One new group without children is enough to show the board instead of the empty state.
    const bool empty = children.isEmpty() && _newGroupIds.isEmpty();
    const QString emptyTitle
        = AppTranslations::t(u"zoom_view_subnodes"_s, german, {{u"title"_s, parent ? parent->title : QString()}});
    const QString emptyHint = AppTranslations::t(goal ? u"zoom_goal_empty_hint"_s : u"zoom_empty_hint"_s, german);
    const QStringList groupIds = zoomGroupIds(children, _newGroupIds);
    QHash<QString, QStringList> items;
    QStringList ungrouped;
    for (const Node &child : children) {
        const QString group = child.groupId.value_or(QString());
        if (group.isEmpty())
            ungrouped << child.id;
        else
            items[group] << child.id;
    }
    QVariantMap groups;
    for (const QString &id : groupIds) {
        // Groups without children pass here too and get an empty itemIds list with a count of 0.
        const QString title = _state ? _state->getGroupTitle(id) : AppTranslations::t(u"app_state_group_card"_s, german);
        const QStringList ids = items.value(id);
        groups.insert(id, QVariantMap {{u"title"_s, title}, {u"itemIds"_s, ids},
            {u"countText"_s, zoomGroupCountText(ids.size(), german)},
            {u"dropLabel"_s, AppTranslations::t(u"file_drop_attach_to"_s, german, {{u"title"_s, title}})}});
    }
    const QString ungroupedCount = zoomGroupCountText(ungrouped.size(), german);

    // dark is compared because the colours derive from _dark and share this signal. A field added
    // to the result must join both this comparison and the assignments below, or its changes go
    // unnoticed.
    if (empty == _empty && emptyTitle == _emptyTitle && emptyHint == _emptyHint && groupIds == _groupIds
        && groups == _groups && ungrouped == _ungroupedIds && ungroupedCount == _ungroupedCountText
        && !goal == _editable && dark == _dark)
        return;
    _empty = empty;
    _emptyTitle = emptyTitle;
    _emptyHint = emptyHint;
    _groupIds = groupIds;
    _groups = groups;
    _ungroupedIds = ungrouped;
    _ungroupedCountText = ungroupedCount;
    _editable = !goal;
    _dark = dark;
    emit changed();
}

} // namespace kirt
