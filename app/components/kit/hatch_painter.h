#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQmlIntegration/qqmlintegration.h>

class QImage;

namespace kirt {

// Diagonal lines over a rounded area with nothing behind them, so that the block below shows
// through (tentative meetings). Spacing 5, line width 1.2 and corner radius 4 are fixed.
class HatchPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
public:
    static constexpr double spacing = 5;
    static constexpr double lineWidth = 1.2;
    static constexpr double radius = 4;

    explicit HatchPainter(QQuickItem *parent = nullptr);

    QColor lineColor() const { return _lineColor; }
    void setLineColor(const QColor &color);

    void paint(QPainter *painter) override;
    int paintCount() const { return _paintCount; }

    // The pattern of an area of that size; a null image when it has no area.
    static QImage render(const QSize &size, const QColor &lineColor);

signals:
    void lineColorChanged();

private:
    QColor _lineColor;
    int _paintCount = 0;
};

} // namespace kirt
