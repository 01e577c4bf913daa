#pragma once

#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// The rectangle, in global logical pixels, from which the zoom view grows: the view that opens
// the zoom view captures its own box, and the zoom opener takes it.
class ZoomOrigin : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ZoomOrigin *instance();
    static ZoomOrigin *create(QQmlEngine *, QJSEngine *);

    // Replaces the stored rectangle by the item's box; a missing item, or one without a size
    // yet, leaves none, so the zoom view opens without a growth origin.
    Q_INVOKABLE void capture(QQuickItem *item);
    const std::optional<QRectF> &rect() const { return _rect; }
    // The stored rectangle, emptied.
    std::optional<QRectF> take();

private:
    explicit ZoomOrigin(QObject *parent = nullptr);

    std::optional<QRectF> _rect;
};

} // namespace kirt
