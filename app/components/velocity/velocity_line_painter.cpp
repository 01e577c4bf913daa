/*
 * Turns weekly ratios into chart coordinates and paints them. The geometry is a plain function of
 * values, labels and size, so it can be checked without a painter; the item converts its QML
 * inputs, calls that function on each paint and draws the grid, week labels, lines, dots and
 * values from the result. Changed inputs or theme tokens only request a repaint, and no geometry
 * is kept between paints.
 */
#include "velocity_line_painter.h"

#include "globals/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double kLeft = 34;
constexpr double kBottom = 20;
constexpr double kTop = 14;
// Higher ratios are drawn on the top edge, while their label keeps the real value.
constexpr double kScaleTop = 1.25;
constexpr double kDotRadius = 3.5;
// Labels are thinned to every other week once there are more than this many.
constexpr int kAllLabelsUpTo = 6;

} // namespace

VelocityChartGeometry velocityChartGeometry(
    const QList<std::optional<double>> &values, const QStringList &labels, double width, double height)
{
    VelocityChartGeometry out;
    const double plotWidth = width - kLeft;
    // At height 160 the plot is 126 high, which puts the value 0 at 140, 20 pixels above the lower
    // edge.
    const double plotHeight = height - kLeft;
    if (plotWidth <= 0 || plotHeight <= 0 || values.isEmpty())
        return out;
    out.empty = false;
    const auto yOf = [&](double v) { return kTop + plotHeight - (v / kScaleTop) * plotHeight; };
    for (const double v : {0.0, 0.5, 1.0})
        out.grid << VelocityChartGeometry::GridLine {yOf(v), QString::number(std::llround(v * 100)) + u" %"_s};
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i) {
        VelocityChartGeometry::Point point;
        // A single value is centred, as n - 1 would make the division one by zero.
        point.x = n >= 2 ? kLeft + double(i) * plotWidth / double(n - 1) : kLeft + plotWidth / 2;
        // Counting starts at the oldest week, so with twelve values the newest, index 11, has no
        // label.
        if (n <= kAllLabelsUpTo || i % 2 == 0)
            point.weekLabel = labels.value(i);
        if (values[i]) {
            point.y = yOf(std::min(*values[i], kScaleTop));
            point.valueLabel = QString::number(std::llround(*values[i] * 100));
            // The current point is appended only after this step, so last() is still the previous
            // one; appending earlier would join a point to itself.
            if (i > 0 && out.points.last().y)
                out.segments << QLineF(out.points.last().x, *out.points.last().y, point.x, *point.y);
        }
        out.points << point;
    }
    return out;
}

VelocityLinePainter::VelocityLinePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The colour properties have no setters of their own; their notify signal brings them here
    // too.
    connect(this, &VelocityLinePainter::inputsChanged, this, [this] { update(); });
    // Needed because paint reads its font from the theme, which can change without any input
    // changing.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, [this] { update(); });
}

void VelocityLinePainter::setValues(const QVariantList &values)
{
    // Notifies even for an equal list.
    _values = values;
    emit inputsChanged();
}

void VelocityLinePainter::setLabels(const QStringList &labels)
{
    _labels = labels;
    emit inputsChanged();
}

void VelocityLinePainter::paint(QPainter *painter)
{
    QList<std::optional<double>> values;
    for (const QVariant &value : std::as_const(_values))
        values << (value.isValid() && !value.isNull() ? std::optional<double>(value.toDouble()) : std::nullopt);
    // The overhang comes off both sides and the painter is shifted by it: an item 370 wide draws a
    // chart of 334 starting at 18.
    const double w = width() - 2 * kOverhang;
    const double h = height();
    const VelocityChartGeometry geometry = velocityChartGeometry(values, _labels, w, h);
    if (geometry.empty)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(kOverhang, 0);
    const ThemeTokens *theme = ThemeTokens::instance();
    const QFont labelFont = theme->labelSmall();
    QFont valueFont = labelFont;
    // The heavier font runs wider, so it needs its own metrics to centre the values.
    valueFont.setWeight(QFont::DemiBold);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF valueMetrics(valueFont);

    painter->setFont(labelFont);
    for (const VelocityChartGeometry::GridLine &line : geometry.grid) {
        painter->setPen(QPen(_gridColor, 1));
        painter->drawLine(QPointF(kLeft, line.y), QPointF(w, line.y));
        painter->setPen(_labelColor);
        const double textWidth = labelMetrics.horizontalAdvance(line.label);
        // Ends 6 pixels left of the plot, centred on its line; a label wider than 28 reaches into
        // the overhang.
        painter->drawText(QRectF(kLeft - 6 - textWidth, line.y - labelMetrics.height() / 2, textWidth,
                              labelMetrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, line.label);
    }
    for (const VelocityChartGeometry::Point &point : geometry.points) {
        if (point.weekLabel.isEmpty())
            continue;
        const double textWidth = labelMetrics.horizontalAdvance(point.weekLabel);
        painter->setPen(_labelColor);
        // Starts 5 pixels below the line for 0.
        painter->drawText(QRectF(point.x - textWidth / 2, h - 15, textWidth, labelMetrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, point.weekLabel);
    }
    QPen linePen(_lineColor, 2);
    linePen.setCapStyle(Qt::RoundCap);
    painter->setPen(linePen);
    // Drawn before the dots so that these cover the joints.
    for (const QLineF &segment : geometry.segments)
        painter->drawLine(segment);
    painter->setFont(valueFont);
    for (const VelocityChartGeometry::Point &point : geometry.points) {
        if (!point.y)
            continue;
        painter->setPen(Qt::NoPen);
        painter->setBrush(_lineColor);
        painter->drawEllipse(QPointF(point.x, *point.y), kDotRadius, kDotRadius);
        // Text is drawn with the pen, which was switched off for the dot's outline.
        painter->setPen(_valueColor);
        const double textWidth = valueMetrics.horizontalAdvance(point.valueLabel);
        painter->drawText(QRectF(point.x - textWidth / 2, *point.y - 5 - valueMetrics.height(), textWidth,
                              valueMetrics.height()),
            Qt::AlignHCenter | Qt::AlignBottom, point.valueLabel);
    }
}

} // namespace kirt
