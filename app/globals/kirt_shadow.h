#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// One drop shadow: colour (with its opacity), offset, blur radius and spread.
struct Shadow {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double offsetX READ offsetX)
    Q_PROPERTY(double offsetY READ offsetY)
    Q_PROPERTY(double blur MEMBER blur)
    Q_PROPERTY(double spread MEMBER spread)

public:
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;

    double offsetX() const { return offset.x(); }
    double offsetY() const { return offset.y(); }
    bool operator==(const Shadow &) const = default;
};

// The shadow presets that menus, modal cards, raised tiles and selection rings share.
namespace KirtShadow {
Shadow overlay(bool dark);
Shadow modal(bool dark);
Shadow raised(bool dark);
Shadow ring(const QColor &color);
} // namespace KirtShadow

} // namespace kirt
