#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

// Where the weekly velocity chart puts its grid, points, lines and labels on a canvas of the
// given size; the scale runs from 0 at the plot's bottom to 125 % at its top.
struct VelocityChartGeometry {
    struct GridLine {
        double y = 0;
        QString label;
    };
    struct Point {
        double x = 0;
        // None for a week without a value.
        std::optional<double> y;
        // The value's percentage without a sign, empty without a value.
        QString valueLabel;
        // Empty where labels are thinned out.
        QString weekLabel;
    };
    // Nothing is painted: no room for the plot, or no values.
    bool empty = true;
    QList<GridLine> grid;
    QList<Point> points;
    // The pieces joining neighbouring points that both have a value.
    QList<QLineF> segments;
};

VelocityChartGeometry velocityChartGeometry(
    const QList<std::optional<double>> &values, const QStringList &labels, double width, double height);

// Paints the weekly velocity chart: ratios oldest first (a number, or undefined for a week
// without one) and their week labels.
class VelocityLinePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY inputsChanged)
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY inputsChanged)
    Q_PROPERTY(QColor lineColor MEMBER _lineColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor gridColor MEMBER _gridColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor labelColor MEMBER _labelColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor valueColor MEMBER _valueColor NOTIFY inputsChanged)
    // The item reaches this far beyond the chart on either side, so that the scale's labels
    // and the newest week's dot and value are painted whole.
    Q_PROPERTY(qreal overhang READ overhang CONSTANT)
public:
    static constexpr qreal kOverhang = 18;
    qreal overhang() const { return kOverhang; }
    explicit VelocityLinePainter(QQuickItem *parent = nullptr);

    QVariantList values() const { return _values; }
    void setValues(const QVariantList &values);
    QStringList labels() const { return _labels; }
    void setLabels(const QStringList &labels);

    void paint(QPainter *painter) override;

signals:
    void inputsChanged();

private:
    QVariantList _values;
    QStringList _labels;
    QColor _lineColor;
    QColor _gridColor;
    QColor _labelColor;
    QColor _valueColor;
};

} // namespace kirt
