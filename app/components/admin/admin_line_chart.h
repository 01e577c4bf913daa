#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kirt {

// One line of an admin chart: a whole number per day, in the order of the chart's days. A
// line shorter than the days ends early; values past the last day are not drawn but still
// count for the scale.
struct AdminChartSeries {
    QString label;
    QColor color;
    QList<qint64> values;
    // Per day, an optional second line of the read-out ("" for none); may be shorter.
    QStringList details;
    // Per day, the read-out's text for the value instead of the plain number; may be shorter.
    QStringList valueLabels;

    friend bool operator==(const AdminChartSeries &, const AdminChartSeries &) = default;
};

// What one chart shows: its days, oldest first, and its lines in drawing order.
struct AdminChartData {
    QList<QDateTime> dates;
    QList<AdminChartSeries> series;

    friend bool operator==(const AdminChartData &, const AdminChartData &) = default;
};

// The top of the value axis: four times the smallest step of 1, 2 or 5 times a power of ten
// that covers a quarter of the largest value, and never below 4.
double adminChartNiceMax(double largest);

// The largest value of every line, including values past the last day; never below 0.
qint64 adminChartLargestValue(const AdminChartData &data);

// The day under a horizontal position of a chart this wide: none without days, the nearest
// day otherwise (halves away from zero).
std::optional<int> adminChartIndexAt(double x, double chartWidth, qsizetype dayCount);

// Where day `index` of `dayCount` stands horizontally in a chart this wide.
double adminChartPointX(int index, qsizetype dayCount, double chartWidth);

// The read-out's left edge beside the hover line at `pointX`: to its right, unless it would
// reach past the chart's right edge, then to its left.
double adminChartReadoutLeft(double pointX, double chartWidth);

inline constexpr double adminChartLeftGutter = 36;
inline constexpr double adminChartTopMargin = 6;
inline constexpr double adminChartBottomBand = 22;
inline constexpr double adminChartReadoutWidth = 190;

// Everything the chart paints, placed on a canvas of the chart's size.
struct AdminChartGeometry {
    struct Label {
        QPointF anchor;
        QString text;
        // Which point of the text sits on the anchor horizontally; vertically its middle does.
        Qt::Alignment align = Qt::AlignLeft;

        friend bool operator==(const Label &, const Label &) = default;
    };
    struct Line {
        QColor color;
        QPolygonF points;
        // The hovered day's dot, when the line reaches that day.
        std::optional<QPointF> dot;
    };
    double top = 4;
    double plotWidth = 1;
    double plotHeight = 1;
    double plotBottom = 0;
    // Five grid lines from the bottom up, each with its value label.
    QList<double> gridY;
    QList<Label> valueLabels;
    QList<Label> dayLabels;
    std::optional<double> hoverX;
    QList<Line> lines;
};

AdminChartGeometry adminChartGeometry(const AdminChartData &data, std::optional<int> hoverIndex, QSizeF size,
                                      const QString &valueSuffix, bool isGerman);

// The hover read-out of a day: its date as a title and a row for every line that reaches it.
struct AdminChartReadout {
    struct Row {
        QString label;
        QColor color;
        QString value;
        QString detail;

        friend bool operator==(const Row &, const Row &) = default;
    };
    QString title;
    QList<Row> rows;
};
std::optional<AdminChartReadout> adminChartReadout(const AdminChartData &data, std::optional<int> hoverIndex,
                                                   bool isGerman);

// The painted part of an admin line chart: axes, grid, labels, lines and the hovered day's
// dots, and the chart's hit testing and read-out for its view. It paints again only when one
// of its inputs or its size changes.
class AdminLineChartPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // An AdminChartData, as the console's models hand it over.
    Q_PROPERTY(QVariant chart READ chart WRITE setChart NOTIFY inputsChanged)
    // The day whose read-out is open; -1 for none.
    Q_PROPERTY(int hoverIndex READ hoverIndex WRITE setHoverIndex NOTIFY inputsChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor dotRingColor READ dotRingColor WRITE setDotRingColor NOTIFY inputsChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY inputsChanged)
    Q_PROPERTY(bool isGerman READ isGerman WRITE setIsGerman NOTIFY inputsChanged)
    Q_PROPERTY(QString valueSuffix READ valueSuffix WRITE setValueSuffix NOTIFY inputsChanged)
    // The open read-out: "shown", "title", "rows" (label, color, value, detail), "left" and
    // "pointX"; "shown" false when none is open.
    Q_PROPERTY(QVariantMap readout READ readout NOTIFY readoutChanged)

public:
    // The item reaches this far left of the chart, so that long value labels are painted whole;
    // its view places it so.
    static constexpr qreal kOverhang = 20;
    // The chart's own width, without the overhang.
    double chartWidth() const { return std::max(0.0, width() - kOverhang); }

    explicit AdminLineChartPainter(QQuickItem *parent = nullptr);

    QVariant chart() const { return QVariant::fromValue(_data); }
    void setChart(const QVariant &chart);
    void setData(const AdminChartData &data);
    const AdminChartData &data() const { return _data; }
    int hoverIndex() const { return _hoverIndex; }
    void setHoverIndex(int index);
    QColor gridColor() const { return _gridColor; }
    void setGridColor(const QColor &color);
    QColor labelColor() const { return _labelColor; }
    void setLabelColor(const QColor &color);
    QColor dotRingColor() const { return _dotRingColor; }
    void setDotRingColor(const QColor &color);
    QString fontFamily() const { return _fontFamily; }
    void setFontFamily(const QString &family);
    bool isGerman() const { return _isGerman; }
    void setIsGerman(bool german);
    QString valueSuffix() const { return _valueSuffix; }
    void setValueSuffix(const QString &suffix);
    QVariantMap readout() const;

    // The day under a horizontal position inside the chart, -1 for none.
    Q_INVOKABLE int indexAt(double x) const;

    void paint(QPainter *painter) override;
    // Paints the chart as it stands on any painter, at the item's size.
    void paintOn(QPainter *painter) const;

    // How many times the chart was painted; tests read that it paints only on change.
    int paintCount() const { return _paintCount; }

signals:
    void inputsChanged();
    void readoutChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void _changed(bool readoutToo);
    std::optional<int> _hover() const;

    // What does not move with the hover (grid and labels; the lines), painted once for the
    // inputs they were painted from: a hover frame only puts them down and draws its line and
    // dots, instead of stroking years of points again.
    struct Layers;
    mutable std::shared_ptr<Layers> _layers;

    AdminChartData _data;
    int _hoverIndex = -1;
    QColor _gridColor;
    QColor _labelColor;
    QColor _dotRingColor;
    QString _fontFamily;
    bool _isGerman = false;
    QString _valueSuffix;
    int _paintCount = 0;
};

} // namespace kirt

Q_DECLARE_METATYPE(kirt::AdminChartData)
