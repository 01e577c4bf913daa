#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQmlIntegration/qqmlintegration.h>

class QPainter;

namespace kirt {

// Where the diagonal hatch lines of an area w wide and h high start along its bottom edge,
// `spacing` apart: from −h while left of w, so that the lower left corner is covered too. Each
// line rises at 45 degrees from (x, h) to (x + h, 0).
QList<double> hatchLineStarts(double width, double height, double spacing);
void paintHatchLines(QPainter &painter, double width, double height, double spacing);

// Fills its area with a background colour crossed by diagonal lines, for time that has no
// colour of its own.
class UiHatchPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY inputsChanged)
    // Greater than 0; any other value is not taken.
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY inputsChanged)
public:
    explicit UiHatchPainter(QQuickItem *parent = nullptr);

    QColor lineColor() const { return _lineColor; }
    void setLineColor(const QColor &color);
    QColor backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const QColor &color);
    double spacing() const { return _spacing; }
    void setSpacing(double spacing);

    void paint(QPainter *painter) override;
    int paintCount() const { return _paintCount; }

signals:
    void inputsChanged();

private:
    void changed();

    QColor _lineColor;
    QColor _backgroundColor;
    double _spacing = 4;
    int _paintCount = 0;
};

} // namespace kirt
