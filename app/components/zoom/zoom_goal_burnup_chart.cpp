/*
 * Paints the burn-up in layers, from the grid up to the read-out of a hovered day, and turns mouse
 * positions into that day. Coordinates come from the shared geometry functions, so painting and
 * hovering use one mapping between days and pixels. The item keeps the hovered day and not its
 * read-out, which is worked out anew from the source's present record and language whenever it is
 * painted or read. Changes of source, theme, language, colours or hovered day schedule a repaint,
 * and without a valid source nothing is painted.
 */
#include "zoom_goal_burnup_chart.h"

#include "app_translations.h"
#include "components/zoom/zoom_goal_stats_model.h"
#include "functions/date_utils.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QFontMetricsF>
#include <QHoverEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double kValueLabelRight = 30;
constexpr double kDayLabelGap = 5;
constexpr double kTodayLabelTop = 6;
constexpr double kLabelPaddingY = 3;
constexpr double kLabelRadius = 4;
constexpr double kLineDotRadius = 3.5;
constexpr double kHoverDotRadius = 4;
constexpr double kHoverDotInnerRadius = 2;
// The axis labels are 10 px, a little smaller than the smallest text style.
constexpr double kAxisFontPixels = 10;

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

ZoomGoalBurnupPainter::ZoomGoalBurnupPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptHoverEvents(true);
    connect(this, &ZoomGoalBurnupPainter::inputsChanged, this, [this] { update(); });
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, [this] { update(); });
    // The read-out text is translated, so a change of language alters hoverText as well as the
    // painted labels.
    connect(TextLookup::instance(), &TextLookup::changed, this, [this] {
        emit hoverChanged();
        update();
    });
}

void ZoomGoalBurnupPainter::setSource(ZoomGoalStatsModel *source)
{
    if (_source == source)
        return;
    // Without this the former source would go on asking for repaints after it was replaced.
    if (_source)
        disconnect(_source, nullptr, this, nullptr);
    _source = source;
    if (_source)
        connect(_source, &ZoomGoalStatsModel::changed, this, [this] {
            emit hoverChanged();
            update();
        });
    emit sourceChanged();
    emit hoverChanged();
    update();
}

// Empty when no day is hovered, when the source has no goal, and also when the hovered day lies
// after today, because burnupHover then gives nothing.
std::optional<BurnupHover> ZoomGoalBurnupPainter::currentHover() const
{
    if (!_hoverDay || !_source || !_source->valid())
        return std::nullopt;
    return burnupHover(_source->burnup(), *_hoverDay, TextLookup::instance()->isGerman());
}

QString ZoomGoalBurnupPainter::hoverText() const
{
    const std::optional<BurnupHover> hover = currentHover();
    return hover ? hover->text : QString();
}

void ZoomGoalBurnupPainter::hoverAt(double x)
{
    if (!_source || !_source->valid())
        return;
    // The item starts kOverhang left of the chart, so both the position and the width are moved
    // into chart coordinates. Item x 52 is chart x 36, the plot's left edge, which is the first
    // day.
    const QDate day = burnupDayAt(_source->burnup(), x - kOverhang, width() - kOverhang);
    // Moves within one day end here, so a repaint is asked for once per day crossed and not once
    // per mouse event.
    if (_hoverDay == day)
        return;
    _hoverDay = day;
    emit hoverChanged();
    update();
}

void ZoomGoalBurnupPainter::clearHover()
{
    if (!_hoverDay)
        return;
    _hoverDay.reset();
    emit hoverChanged();
    update();
}

void ZoomGoalBurnupPainter::hoverEnterEvent(QHoverEvent *event)
{
    hoverAt(event->position().x());
}

void ZoomGoalBurnupPainter::hoverMoveEvent(QHoverEvent *event)
{
    hoverAt(event->position().x());
}

void ZoomGoalBurnupPainter::hoverLeaveEvent(QHoverEvent *)
{
    clearHover();
}

void ZoomGoalBurnupPainter::paint(QPainter *painter)
{
    if (!_source || !_source->valid())
        return;
    // The counterpart of the shift in hoverAt: chart x 0 lands at item x 16, and the width passed
    // on is smaller by the same amount.
    painter->translate(kOverhang, 0);
    paintBurnup(painter, _source->burnup(), _source->chartColor(), QSizeF(width() - kOverhang, height()), currentHover());
}

void ZoomGoalBurnupPainter::paintBurnup(
    QPainter *painter, const GoalBurnup &burnup, const QColor &statusColor, QSizeF size,
    const std::optional<BurnupHover> &hover) const
{
    const BurnupPlot plot = burnupPlot(burnup, size.width(), size.height());
    if (plot.empty())
        return;
    const bool german = TextLookup::instance()->isGerman();
    const ThemeTokens *theme = ThemeTokens::instance();
    const QFont smallest = theme->labelSmall();
    // The scale is the ratio that brings the smallest style to kAxisFontPixels. QFont::pixelSize
    // is -1 for a font sized in points, so the divisor is held at 1 or more.
    const QFont axisFont = theme->styled(smallest,
        {{u"weight"_s, 600}, {u"scale"_s, kAxisFontPixels / std::max(1, smallest.pixelSize()) * theme->textScale()}});
    const QFont hoverFont = theme->styled(smallest, {{u"weight"_s, 600}});
    const QFontMetricsF axisMetrics(axisFont);
    painter->setRenderHint(QPainter::Antialiasing);

    // Draws a text in the axis font; `left` is the text's left edge, `top` its top.
    const auto axisText = [&](const QString &text, double left, double top) {
        painter->setFont(axisFont);
        painter->setPen(_mutedColor);
        // The extra pixel of width leaves room for rounding in the measured advance.
        painter->drawText(QRectF(left, top, axisMetrics.horizontalAdvance(text) + 1, axisMetrics.height()),
            Qt::AlignLeft | Qt::AlignTop, text);
    };
    const auto dashed = [&](QPointF from, QPointF to, const QPen &pen) {
        painter->setPen(pen);
        for (const QLineF &dash : burnupDashes(from, to))
            painter->drawLine(dash);
    };

    painter->setPen(QPen(_gridColor, 1));
    for (const double value : {0.0, 0.25, 0.5, 0.75, 1.0})
        painter->drawLine(QPointF(BurnupPlot::kLeft, plot.yOf(value)), QPointF(plot.right(), plot.yOf(value)));
    for (const int count : {0, 50, 100}) {
        const QString label = AppTranslations::t(u"goal_percent"_s, german, {{u"count"_s, count}});
        // Right-aligned at x 30, 6 px before the plot. A label wider than 30 px gets a negative
        // left edge, which the item's overhang still covers.
        axisText(label, kValueLabelRight - axisMetrics.horizontalAdvance(label),
            plot.yOf(count / 100.0) - axisMetrics.height() / 2);
    }
    const QString startLabel = formatDateLabel(burnupLabelMoment(burnup.chartStart), german);
    const QString endLabel = formatDateLabel(burnupLabelMoment(burnup.chartEnd), german);
    axisText(startLabel, BurnupPlot::kLeft, plot.bottom() + kDayLabelGap);
    axisText(endLabel, plot.right() - axisMetrics.horizontalAdvance(endLabel), plot.bottom() + kDayLabelGap);

    // The even pace runs straight from nothing on the start day to everything on the end day, so
    // it needs both. The thin upright line marks the end day.
    if (burnup.startDay && burnup.endDay) {
        dashed(QPointF(plot.xOf(*burnup.startDay), plot.yOf(0)), QPointF(plot.xOf(*burnup.endDay), plot.yOf(1)),
            QPen(faded(_mutedColor, 0.7), 1.2));
        painter->setPen(QPen(faded(_mutedColor, 0.35), 1));
        const double x = plot.xOf(*burnup.endDay);
        painter->drawLine(QPointF(x, BurnupPlot::kTop), QPointF(x, plot.bottom()));
    }

    // xOf does not clamp, so a day outside the chart would put this line outside the plot.
    if (burnup.today >= burnup.chartStart && burnup.today <= burnup.chartEnd) {
        const double x = plot.xOf(burnup.today);
        painter->setPen(QPen(faded(_mutedColor, 0.5), 1));
        painter->drawLine(QPointF(x, BurnupPlot::kTop), QPointF(x, plot.bottom()));
        const QString label = AppTranslations::t(u"today"_s, german);
        axisText(label, burnupCenteredLabelLeft(x, axisMetrics.horizontalAdvance(label), plot), kTodayLabelTop);
    }

    const BurnupLine line = burnupLine(burnup, plot);
    if (!line.corners.isEmpty()) {
        QPainterPath path(line.corners.first());
        for (qsizetype i = 1; i < line.corners.size(); ++i)
            path.lineTo(line.corners[i]);
        // The fill works on a copy closed along the bottom edge. Closing the path itself would
        // make the stroke below draw the sides and the base too.
        QPainterPath area = path;
        area.lineTo(line.corners.last().x(), plot.bottom());
        area.lineTo(line.corners.first().x(), plot.bottom());
        area.closeSubpath();
        painter->fillPath(area, faded(statusColor, 0.14));
        QPen pen(faded(statusColor, line.opaque ? 1.0 : 0.6), 2);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        // drawPath fills with the current brush as well as stroking, so the brush has to be off
        // here.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->setPen(Qt::NoPen);
        painter->setBrush(statusColor);
        painter->drawEllipse(line.corners.last(), kLineDotRadius, kLineDotRadius);
    }

    if (const std::optional<QLineF> forecast = burnupForecast(burnup, plot))
        dashed(forecast->p1(), forecast->p2(), QPen(faded(statusColor, 0.55), 1.5));

    // Drawn last, so the marker and its box lie over the line, the forecast and the "today" label.
    // The smaller disc in the card colour turns the dot into a ring.
    if (hover) {
        const double x = plot.xOf(hover->day);
        const double y = plot.yOf(hover->value);
        painter->setPen(QPen(faded(statusColor, 0.5), 1));
        painter->drawLine(QPointF(x, BurnupPlot::kTop), QPointF(x, plot.bottom()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(statusColor);
        painter->drawEllipse(QPointF(x, y), kHoverDotRadius, kHoverDotRadius);
        painter->setBrush(_cardColor);
        painter->drawEllipse(QPointF(x, y), kHoverDotInnerRadius, kHoverDotInnerRadius);

        const QFontMetricsF metrics(hoverFont);
        const double textWidth = metrics.horizontalAdvance(hover->text);
        // The box is pinned to the top of the chart and moves sideways only. Its left edge already
        // includes the padding, which is why the text below starts one padding further in.
        const QRectF box(burnupHoverLabelLeft(x, textWidth, plot), 0, textWidth + 2 * kBurnupLabelPaddingX,
            metrics.height() + 2 * kLabelPaddingY);
        painter->setPen(QPen(_gridColor, 1));
        painter->setBrush(_cardColor);
        painter->drawRoundedRect(box, kLabelRadius, kLabelRadius);
        painter->setFont(hoverFont);
        painter->setPen(_onSurfaceColor);
        painter->drawText(QRectF(box.left() + kBurnupLabelPaddingX, kLabelPaddingY, textWidth + 1, metrics.height()),
            Qt::AlignLeft | Qt::AlignTop, hover->text);
    }
}

} // namespace kirt
