/*
 * Keeps one on-screen box for the whole application, shared by C++ and QML. A capture replaces it
 * and taking it empties it, so one box starts at most one growth.
 */
#include "components/board/zoom_origin.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace kirt {

ZoomOrigin::ZoomOrigin(QObject *parent)
    : QObject(parent)
{
}

ZoomOrigin *ZoomOrigin::instance()
{
    static ZoomOrigin *origin = new ZoomOrigin(QCoreApplication::instance());
    return origin;
}

ZoomOrigin *ZoomOrigin::create(QQmlEngine *, QJSEngine *)
{
    ZoomOrigin *origin = instance();
    // Keeps the QML engine from deleting the object, which C++ callers still reach through
    // instance().
    QJSEngine::setObjectOwnership(origin, QJSEngine::CppOwnership);
    return origin;
}

void ZoomOrigin::capture(QQuickItem *item)
{
    _rect.reset();
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0)
        return;
    const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
    _rect = QRectF(topLeft, item->size());
}

std::optional<QRectF> ZoomOrigin::take()
{
    std::optional<QRectF> rect = _rect;
    _rect.reset();
    return rect;
}

} // namespace kirt
