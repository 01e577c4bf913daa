/*
 * Keeps the path of levels from the node first opened down to the current one, and works out the
 * rims drawn for the levels above it. Ids and titles live in two parallel lists that are reset,
 * extended and cut together, so one index serves both. Rims are not stored: each read builds them
 * from the lists, the window width and the state.
 */
#include "zoom_stack_model.h"

#include "globals/app_state.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

QList<ZoomRimPlace> zoomRimPlaces(int stackLength, double windowWidth)
{
    QList<ZoomRimPlace> places;
    const int rims = std::max(0, stackLength - 1);
    // Counts down so that the outermost level comes first. With length 3 and width 400, index 0
    // gets width 332 and top 0, index 1 gets 366 and 17. A length of 0 or 1 gives no rims.
    for (int k = rims; k >= 1; --k) {
        const int index = rims - k;
        places << ZoomRimPlace {index, windowWidth - kZoomRimInset * k, index * kZoomRimBand};
    }
    return places;
}

ZoomStackModel::ZoomStackModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
}

void ZoomStackModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    // An ancestor whose title changes shows the new title.
    if (_state)
        connect(_state, &AppState::changed, this, &ZoomStackModel::changed);
    emit changed();
}

void ZoomStackModel::setRootId(const QString &id)
{
    // Setting the same root again does nothing only while the stack has one level; from a deeper
    // level it drops back to that root.
    if (_ids.size() == 1 && _ids.first() == id)
        return;
    _ids = {id};
    const Node *node = _state ? _state->findNodeById(id) : nullptr;
    _titles = {node ? node->title : QString()};
    emit changed();
    emit levelChanged();
}

void ZoomStackModel::setWindowWidth(double width)
{
    if (width == _windowWidth)
        return;
    _windowWidth = width;
    emit changed();
}

QVariantList ZoomStackModel::rims() const
{
    QVariantList out;
    for (const ZoomRimPlace &place : zoomRimPlaces(int(_ids.size()), _windowWidth)) {
        const QString &id = _ids[place.stackIndex];
        const Node *node = _state ? _state->findNodeById(id) : nullptr;
        out << QVariantMap {{u"stackIndex"_s, place.stackIndex}, {u"nodeId"_s, id},
            {u"title"_s, node ? node->title : _titles[place.stackIndex]}, {u"width"_s, place.width},
            {u"top"_s, place.top}};
    }
    return out;
}

void ZoomStackModel::push(const QString &id, const QString &title)
{
    if (id.isEmpty() || id == currentId())
        return;
    _ids << id;
    _titles << title;
    emit changed();
    emit levelChanged();
}

void ZoomStackModel::popTo(int index)
{
    // The current level is no valid target either, so the last entry cannot be popped to. On an
    // empty stack the bound is -1 and every index is turned away.
    if (index < 0 || index >= _ids.size() - 1)
        return;
    _ids.resize(index + 1);
    _titles.resize(index + 1);
    emit changed();
    emit levelChanged();
}

} // namespace kirt
