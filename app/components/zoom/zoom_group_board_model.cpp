/*
 * Splits the group ids into two columns by their saved places and follows one card from the start
 * of its drag to its end. recompute() rebuilds the columns when the ids or the state change.
 * startDrag() opens a drag, track() and leave() set or clear its target, and drop() or endDrag()
 * closes it. The preview is not stored but worked out from the columns, the dragged id and the
 * target on each call. drop() leaves the columns as they are and emits moveRequested; they follow
 * once the state reports new saved columns.
 */
#include "zoom_group_board_model.h"

#include "components/zoom/zoom_group_drops.h"
#include "globals/app_state.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The gap of a card whose box is not laid out.
constexpr double kFallbackGapHeight = 120;

QList<ZoomCardBox> boxesOf(const QVariantList &boxes)
{
    QList<ZoomCardBox> cards;
    for (const QVariant &box : boxes) {
        const QVariantList pair = box.toList();
        if (pair.size() == 2)
            cards << ZoomCardBox {pair[0].toDouble(), pair[1].toDouble()};
    }
    return cards;
}

} // namespace

ZoomGroupBoardModel::ZoomGroupBoardModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
}

void ZoomGroupBoardModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &ZoomGroupBoardModel::recompute);
    recompute();
}

void ZoomGroupBoardModel::setGroupIds(const QStringList &ids)
{
    if (ids == _groupIds)
        return;
    _groupIds = ids;
    emit groupIdsChanged();
    recompute();
}

void ZoomGroupBoardModel::recompute()
{
    QJsonObject saved;
    if (_state) {
        const QHash<QString, int> &columns = _state->groupColumns();
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
            saved.insert(it.key(), it.value());
    }
    const GroupColumns next = splitGroupColumns(_groupIds, saved);
    // A state change that leaves the columns alone ends here, so no binding is evaluated again for
    // it.
    if (next == _columns)
        return;
    _columns = next;
    emit columnsChanged();
    emit dragChanged();
}

std::optional<GroupColumns> ZoomGroupBoardModel::preview() const
{
    if (!_draggedId || !_targetColumn)
        return std::nullopt;
    const GroupColumns moved = moveGroupInColumns(_columns, *_draggedId, *_targetColumn, _targetIndex);
    // With columns [a, c] and [b], a dragged to column 0 at index 0 goes back where it was, so
    // there is no preview.
    if (sameGroupColumns(moved, _columns))
        return std::nullopt;
    return moved;
}

QString ZoomGroupBoardModel::gapBeforeId() const
{
    if (!previewShown())
        return {};
    const QStringList placed = placedIds(*_targetColumn);
    return _targetIndex < placed.size() ? placed[_targetIndex] : QString();
}

QList<int> ZoomGroupBoardModel::trailingColumns(int count) const
{
    return zoomTrailingColumns(_columns[0].size(), _columns[1].size(), count);
}

QStringList ZoomGroupBoardModel::placedIds(int column) const
{
    if (column < 0 || column > 1)
        return {};
    QStringList ids = _columns[column];
    if (_draggedId)
        ids.removeAll(*_draggedId);
    return ids;
}

void ZoomGroupBoardModel::startDrag(const QString &groupId, double cardHeight)
{
    _draggedId = groupId;
    _gapHeight = cardHeight >= 0 ? cardHeight : kFallbackGapHeight;
    _targetColumn.reset();
    _targetIndex = 0;
    emit dragChanged();
}

void ZoomGroupBoardModel::track(double boardX, double boardWidth, double y, const QVariantList &leftBoxes,
    const QVariantList &rightBoxes)
{
    if (!_draggedId || boardWidth <= 0)
        return;
    const int column = zoomBoardColumnAt(boardX, boardWidth);
    // Read before the target changes, because the boxes were measured while the old gap was on
    // screen.
    const bool gapHere = _targetColumn == column && previewShown();
    const qsizetype index
        = zoomBoardIndexAt(y, boxesOf(column == 0 ? leftBoxes : rightBoxes), gapHere, _targetIndex, _gapHeight);
    // Most pointer moves keep the same place; without this return each would emit dragChanged.
    if (_targetColumn == column && _targetIndex == index)
        return;
    _targetColumn = column;
    _targetIndex = index;
    emit dragChanged();
}

void ZoomGroupBoardModel::leave()
{
    if (!_targetColumn)
        return;
    _targetColumn.reset();
    emit dragChanged();
}

bool ZoomGroupBoardModel::drop()
{
    // Taken before the resets, since preview() needs both the dragged id and the target column.
    const std::optional<GroupColumns> moved = preview();
    _draggedId.reset();
    _targetColumn.reset();
    emit dragChanged();
    if (!moved)
        return false;
    emit moveRequested((*moved)[0], (*moved)[1]);
    return true;
}

void ZoomGroupBoardModel::endDrag()
{
    // After drop() both are already empty, so an endDrag() that follows it emits nothing.
    if (!_draggedId && !_targetColumn)
        return;
    _draggedId.reset();
    _targetColumn.reset();
    emit dragChanged();
}

} // namespace kirt
