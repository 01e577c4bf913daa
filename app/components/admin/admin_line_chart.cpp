/*
 * Places and paints a line chart in two stages: free functions turn data, size and hovered day
 * into coordinates and texts, and the painter item draws them. Setters store an input, then
 * _changed announces it and asks for a repaint. paintOn computes the geometry and puts down two
 * cached images, with the hover line between them and the dots on top. Hit testing, read-out and
 * drawing share one day spacing, so pointer, line and box agree. The item is wider than the chart
 * by kOverhang on the left, so painting is shifted by that much.
 */
#include "admin_line_chart.h"

#include "functions/date_utils.h"
#include "globals/theme_tokens.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double kValueLabelRight = 28;
constexpr double kDayLabelRise = 9;
constexpr double kReadoutGap = 12;
constexpr double kDotRing = 6;
constexpr double kDot = 4;

struct Plot {
    double width = 1;
    double height = 1;
    double bottom = 0;
};

// Takes gutter and margins off the chart's size: 760 by 220 leaves a plot 724 wide and 192 high
// with its bottom at 198. Both sides stay at least 1, so a tiny or unsized item still gives usable
// divisors.
Plot plotOf(QSizeF size)
{
    Plot plot;
    plot.width = std::max(1.0, size.width() - adminChartLeftGutter);
    plot.height = std::max(1.0, size.height() - adminChartBottomBand - adminChartTopMargin);
    plot.bottom = plot.height + adminChartTopMargin;
    return plot;
}

// Scales the alpha the colour already has instead of replacing it: a half-transparent colour with
// factor 0.6 ends at 0.3.
QColor withAlpha(QColor color, double factor)
{
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

} // namespace

// Works on a quarter of the largest value, since the axis has four steps. For 37 the quarter is
// 9.25, the step 10 and the top 40; for 50 it is 12.5, the step 20 and the top 80.
double adminChartNiceMax(double largest)
{
    if (largest <= 4)
        return 4;
    const double exponent = std::floor(std::log(largest / 4) / 2.302585092994046);
    const double magnitude = std::pow(10.0, exponent);
    const double ratio = largest / 4 / magnitude;
    // The quarter is above 1 here, so steps are whole numbers. If rounding in the logarithm leaves
    // the exponent one too low, the ratio comes out near 10 and the last case still gives the
    // right step.
    const double step = ratio <= 1 ? 1 : ratio <= 2 ? 2 : ratio <= 5 ? 5 : 10;
    return step * magnitude * 4;
}

qint64 adminChartLargestValue(const AdminChartData &data)
{
    // Starting at 0 means that empty or all-negative lines give 0, which adminChartNiceMax turns
    // into an axis up to 4.
    qint64 largest = 0;
    for (const AdminChartSeries &series : data.series) {
        for (const qint64 value : series.values)
            largest = std::max(largest, value);
    }
    return largest;
}

std::optional<int> adminChartIndexAt(double x, double chartWidth, qsizetype dayCount)
{
    if (dayCount <= 0)
        return std::nullopt;
    if (dayCount == 1)
        return 0;
    const double plotWidth = std::max(1.0, chartWidth - adminChartLeftGutter);
    // Positions in the gutter or past the right edge clamp to the first or last day. With a chart
    // 136 wide and 5 days, x = 96 is a share of 0.6, or 2.4 day steps, so day 2.
    const double share = std::clamp((x - adminChartLeftGutter) / plotWidth, 0.0, 1.0);
    return int(std::round(share * double(dayCount - 1)));
}

double adminChartPointX(int index, qsizetype dayCount, double chartWidth)
{
    const double plotWidth = std::max(1.0, chartWidth - adminChartLeftGutter);
    // A single day stands in the middle of the plot; the formula below would divide by zero for
    // it. Callers here ask only when there is at least one day.
    if (dayCount == 1)
        return adminChartLeftGutter + plotWidth / 2;
    return adminChartLeftGutter + double(index) * plotWidth / double(dayCount - 1);
}

double adminChartReadoutLeft(double pointX, double chartWidth)
{
    // In a chart 760 wide, a line at 600 would need room up to 802, so the box flips to the left
    // and starts at 398.
    if (pointX + kReadoutGap + adminChartReadoutWidth > chartWidth)
        return pointX - kReadoutGap - adminChartReadoutWidth;
    return pointX + kReadoutGap;
}

AdminChartGeometry adminChartGeometry(const AdminChartData &data, std::optional<int> hoverIndex, QSizeF size,
                                      const QString &valueSuffix, bool isGerman)
{
    AdminChartGeometry out;
    const Plot plot = plotOf(size);
    out.plotWidth = plot.width;
    out.plotHeight = plot.height;
    out.plotBottom = plot.bottom;
    out.top = adminChartNiceMax(double(adminChartLargestValue(data)));
    for (int k = 0; k <= 4; ++k) {
        const double y = plot.bottom - plot.height * k / 4;
        out.gridY << y;
        // The top is four whole steps, so rounding loses nothing and the labels are exact.
        out.valueLabels << AdminChartGeometry::Label {QPointF(kValueLabelRight, y),
            QString::number(std::llround(k * out.top / 4)) + valueSuffix, Qt::AlignRight};
    }
    const qsizetype n = data.dates.size();
    // Without days only the axis is returned: grid and value labels, but no day labels, hover line
    // or lines.
    if (n == 0)
        return out;

    const auto xOf = [&](qsizetype i) { return adminChartPointX(int(i), n, size.width()); };
    // The top is at least 4, so this never divides by zero. With top 40, bottom 198 and height
    // 192, a value of 10 lands at 150.
    const auto yOf = [&](qint64 v) { return plot.bottom - double(v) / out.top * plot.height; };
    QList<qsizetype> labelled {0};
    // First, middle and last day get a label: 0, 3 and 6 for seven days. With one day the last is
    // also the first, and the check below keeps it from being labelled twice.
    for (const qsizetype i : n > 2 ? QList<qsizetype> {n / 2, n - 1} : QList<qsizetype> {n - 1}) {
        if (!labelled.contains(i))
            labelled << i;
    }
    for (const qsizetype i : std::as_const(labelled)) {
        const QDate day = data.dates.at(i).date();
        // The outer labels grow inwards from their day so that they stay within the plot's ends; a
        // lone day keeps its label centred.
        Qt::Alignment align = Qt::AlignHCenter;
        if (n >= 2 && i == 0)
            align = Qt::AlignLeft;
        else if (n >= 2 && i == n - 1)
            align = Qt::AlignRight;
        out.dayLabels << AdminChartGeometry::Label {QPointF(xOf(i), size.height() - kDayLabelRise),
            QString::number(day.day()) + u". "_s + monthShort(day.month(), isGerman), align};
    }
    if (hoverIndex && *hoverIndex >= 0 && *hoverIndex < n)
        out.hoverX = xOf(*hoverIndex);
    for (const AdminChartSeries &series : data.series) {
        // Cuts off values past the last day, which have no place on the axis, and lets a shorter
        // line end early. The dot below needs the hovered day to be within this count, not just
        // within the days.
        const qsizetype count = std::min(n, series.values.size());
        if (count == 0)
            continue;
        AdminChartGeometry::Line line;
        line.color = series.color;
        line.points.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            line.points << QPointF(xOf(i), yOf(series.values.at(i)));
        if (hoverIndex && *hoverIndex >= 0 && *hoverIndex < count)
            line.dot = line.points.at(*hoverIndex);
        out.lines << line;
    }
    return out;
}

std::optional<AdminChartReadout> adminChartReadout(const AdminChartData &data, std::optional<int> hoverIndex,
                                                   bool isGerman)
{
    // The hover index may be out of date after shorter data came in, so it is checked against the
    // current days.
    if (!hoverIndex || *hoverIndex < 0 || *hoverIndex >= data.dates.size())
        return std::nullopt;
    const int d = *hoverIndex;
    const QDateTime &date = data.dates.at(d);
    AdminChartReadout out;
    out.title = weekdayLong(date.date().dayOfWeek(), isGerman) + u", "_s + formatDayMonthYear(date);
    for (const AdminChartSeries &series : data.series) {
        if (d >= series.values.size())
            continue;
        AdminChartReadout::Row row;
        row.label = series.label;
        row.color = series.color;
        row.value = d < series.valueLabels.size() ? series.valueLabels.at(d) : QString::number(series.values.at(d));
        // value() gives an empty string past the list's end, so details may be shorter than the
        // values without a check.
        row.detail = series.details.value(d);
        out.rows << row;
    }
    return out;
}

AdminLineChartPainter::AdminLineChartPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The labels follow the theme's text style and UI scale.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, [this] { update(); });
}

// The read-out depends on data, hovered day and language, so only their setters pass true;
// colours, font and suffix just need a repaint.
void AdminLineChartPainter::_changed(bool readoutToo)
{
    emit inputsChanged();
    if (readoutToo)
        emit readoutChanged();
    update();
}

std::optional<int> AdminLineChartPainter::_hover() const
{
    if (_hoverIndex < 0)
        return std::nullopt;
    return _hoverIndex;
}

void AdminLineChartPainter::setChart(const QVariant &chart)
{
    // A variant that holds something else yields an empty AdminChartData, which clears the chart.
    setData(chart.value<AdminChartData>());
}

void AdminLineChartPainter::setData(const AdminChartData &data)
{
    // The same lists handed in again (a binding evaluated anew) change nothing.
    if (_data.dates.isSharedWith(data.dates) && _data.series.isSharedWith(data.series))
        return;
    // Equal content in new lists sends no signal, but the new lists are kept so that the cheap
    // sharing test above succeeds next time. The cached layers still hold the old ones, so the
    // next paint builds them anew.
    if (data == _data) {
        _data = data;
        return;
    }
    _data = data;
    _changed(true);
}

void AdminLineChartPainter::setHoverIndex(int index)
{
    // Anything below -1 becomes -1, the one value for no hover. There is no upper limit here;
    // geometry and read-out treat an index past the days as none.
    index = std::max(-1, index);
    if (index == _hoverIndex)
        return;
    _hoverIndex = index;
    _changed(true);
}

void AdminLineChartPainter::setGridColor(const QColor &color)
{
    if (color == _gridColor)
        return;
    _gridColor = color;
    _changed(false);
}

void AdminLineChartPainter::setLabelColor(const QColor &color)
{
    if (color == _labelColor)
        return;
    _labelColor = color;
    _changed(false);
}

void AdminLineChartPainter::setDotRingColor(const QColor &color)
{
    if (color == _dotRingColor)
        return;
    _dotRingColor = color;
    _changed(false);
}

void AdminLineChartPainter::setFontFamily(const QString &family)
{
    if (family == _fontFamily)
        return;
    _fontFamily = family;
    _changed(false);
}

void AdminLineChartPainter::setIsGerman(bool german)
{
    if (german == _isGerman)
        return;
    _isGerman = german;
    _changed(true);
}

void AdminLineChartPainter::setValueSuffix(const QString &suffix)
{
    if (suffix == _valueSuffix)
        return;
    _valueSuffix = suffix;
    _changed(false);
}

void AdminLineChartPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The read-out's left edge and pointX come from the width, so a resize moves them even though
    // no input changed.
    if (newGeometry.size() != oldGeometry.size()) {
        emit readoutChanged();
        update();
    }
}

QVariantMap AdminLineChartPainter::readout() const
{
    const std::optional<AdminChartReadout> open = adminChartReadout(_data, _hover(), _isGerman);
    // The closed read-out has the same keys as an open one, so bindings find a value of the
    // expected type either way.
    if (!open)
        return {{u"shown"_s, false}, {u"title"_s, QString()}, {u"rows"_s, QVariantList()}, {u"left"_s, 0.0},
            {u"pointX"_s, 0.0}};
    QVariantList rows;
    for (const AdminChartReadout::Row &row : open->rows) {
        rows << QVariantMap {{u"label"_s, row.label}, {u"color"_s, row.color}, {u"value"_s, row.value},
            {u"detail"_s, row.detail}};
    }
    const double pointX = adminChartPointX(_hoverIndex, _data.dates.size(), chartWidth());
    return {{u"shown"_s, true}, {u"title"_s, open->title}, {u"rows"_s, rows},
        {u"left"_s, adminChartReadoutLeft(pointX, chartWidth())}, {u"pointX"_s, pointX}};
}

int AdminLineChartPainter::indexAt(double x) const
{
    return adminChartIndexAt(x, chartWidth(), _data.dates.size()).value_or(-1);
}

void AdminLineChartPainter::paint(QPainter *painter)
{
    ++_paintCount;
    paintOn(painter);
}

// The two cached images with the inputs they were painted from. Keeping the data here holds its
// lists alive, so the sharing test in paintOn can't mistake a new list for the old one.
struct AdminLineChartPainter::Layers {
    AdminChartData data;
    QSizeF size;
    qreal pixelRatio = 1;
    QColor gridColor;
    QColor labelColor;
    QFont font;
    bool isGerman = false;
    QString valueSuffix;
    QImage under;
    QImage lines;
};

void AdminLineChartPainter::paintOn(QPainter *painter) const
{
    const QSizeF size(chartWidth(), height());
    const AdminChartGeometry geometry = adminChartGeometry(_data, _hover(), size, _valueSuffix, _isGerman);
    QFont font = ThemeTokens::instance()->labelSmall();
    font.setWeight(QFont::Normal);
    if (!_fontFamily.isEmpty())
        font.setFamily(_fontFamily);
    const QSizeF itemSize(width(), height());
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    // Lists are compared by sharing, which costs the same however many days there are. Hovered day
    // and ring colour are left out because they are drawn fresh each time; an input that affects
    // the images must be added both here and in the copy below.
    const bool current = _layers && _layers->data.dates.isSharedWith(_data.dates)
        && _layers->data.series.isSharedWith(_data.series) && _layers->size == itemSize
        && _layers->pixelRatio == pixelRatio && _layers->gridColor == _gridColor
        && _layers->labelColor == _labelColor && _layers->font == font && _layers->isGerman == _isGerman
        && _layers->valueSuffix == _valueSuffix;
    if (!current) {
        auto layers = std::make_shared<Layers>();
        layers->data = _data;
        layers->size = itemSize;
        layers->pixelRatio = pixelRatio;
        layers->gridColor = _gridColor;
        layers->labelColor = _labelColor;
        layers->font = font;
        layers->isGerman = _isGerman;
        layers->valueSuffix = _valueSuffix;
        // Images are sized in device pixels, so 780 by 220 at a ratio of 1.5 becomes 1170 by 330
        // and stays sharp. At least one pixel each way is kept because QPainter can't paint on an
        // empty image.
        const QSize pixels = (itemSize * pixelRatio).toSize().expandedTo(QSize(1, 1));
        const auto blank = [&] {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(pixelRatio);
            image.fill(Qt::transparent);
            return image;
        };
        layers->under = blank();
        layers->lines = blank();

        QPainter under(&layers->under);
        under.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the chart's left edge. Value labels end at 28, so one wider than
        // that runs into the overhang instead of being cut off.
        under.translate(kOverhang, 0);
        under.setFont(font);
        const QFontMetricsF metrics(font);
        const auto label = [&](const AdminChartGeometry::Label &text) {
            const double textWidth = metrics.horizontalAdvance(text.text);
            double left = text.anchor.x();
            if (text.align & Qt::AlignRight)
                left -= textWidth;
            else if (text.align & Qt::AlignHCenter)
                left -= textWidth / 2;
            under.drawText(QRectF(left, text.anchor.y() - metrics.height() / 2, textWidth + 1, metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, text.text);
        };
        const QPen gridPen(withAlpha(_gridColor, 0.6), 1);
        for (const double y : geometry.gridY) {
            under.setPen(gridPen);
            under.drawLine(QPointF(adminChartLeftGutter, y), QPointF(adminChartLeftGutter + geometry.plotWidth, y));
        }
        under.setPen(_labelColor);
        for (const AdminChartGeometry::Label &text : geometry.valueLabels)
            label(text);
        for (const AdminChartGeometry::Label &text : geometry.dayLabels)
            label(text);
        under.end();

        QPainter lines(&layers->lines);
        lines.setRenderHint(QPainter::Antialiasing);
        lines.translate(kOverhang, 0);
        lines.setBrush(Qt::NoBrush);
        for (const AdminChartGeometry::Line &line : geometry.lines) {
            QPen pen(line.color, 2);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            lines.setPen(pen);
            // A single point makes no stroke; such a line shows only its dot while its day is
            // hovered.
            if (line.points.size() > 1)
                lines.drawPolyline(line.points);
        }
        lines.end();
        _layers = std::move(layers);
    }

    const QRectF whole(QPointF(0, 0), itemSize);
    painter->drawImage(whole, _layers->under);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(kOverhang, 0);
    // Drawn between the two images, so the hover line covers the grid but passes beneath the data
    // lines.
    if (geometry.hoverX) {
        painter->setPen(QPen(withAlpha(_labelColor, 0.5), 1));
        painter->drawLine(QPointF(*geometry.hoverX, adminChartTopMargin), QPointF(*geometry.hoverX, geometry.plotBottom));
    }
    painter->restore();
    painter->drawImage(whole, _layers->lines);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(kOverhang, 0);
    painter->setPen(Qt::NoPen);
    for (const AdminChartGeometry::Line &line : geometry.lines) {
        if (!line.dot)
            continue;
        // The larger disc goes first, and the smaller one on top leaves a ring 2 wide that sets
        // the dot off from the lines.
        painter->setBrush(_dotRingColor);
        painter->drawEllipse(*line.dot, kDotRing, kDotRing);
        painter->setBrush(line.color);
        painter->drawEllipse(*line.dot, kDot, kDot);
    }
    painter->restore();
}

} // namespace kirt
