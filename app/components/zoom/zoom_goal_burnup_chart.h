#pragma once

#include "components/zoom/zoom_goal_burnup_geometry.h"
#include "components/zoom/zoom_goal_stats_model.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

// Paints a goal's burn-up from its statistics model, in the model's status colour: grid, labels, the goal window's even pace,
// today, the progress line with its fill, the forecast, and the read-out of a hovered day.
class ZoomGoalBurnupPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kirt::ZoomGoalStatsModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor mutedColor MEMBER _mutedColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor gridColor MEMBER _gridColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor cardColor MEMBER _cardColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor onSurfaceColor MEMBER _onSurfaceColor NOTIFY inputsChanged)
    // The read-out of the hovered day, empty while none is shown.
    Q_PROPERTY(QString hoverText READ hoverText NOTIFY hoverChanged)
    // The item reaches this far left of the chart, so that a value label wider than the chart's
    // left margin (German "100 %") is painted whole.
    Q_PROPERTY(qreal overhang READ overhang CONSTANT)
public:
    static constexpr qreal kOverhang = 16;
    qreal overhang() const { return kOverhang; }
    explicit ZoomGoalBurnupPainter(QQuickItem *parent = nullptr);

    ZoomGoalStatsModel *source() const { return _source; }
    void setSource(ZoomGoalStatsModel *source);
    QString hoverText() const;

    // Paints the record into a box of the given size; the item's own paint and the benchmark.
    void paintBurnup(QPainter *painter, const GoalBurnup &burnup, const QColor &statusColor, QSizeF size,
        const std::optional<BurnupHover> &hover) const;
    // The hover as a mouse at x of the item gives it.
    void hoverAt(double x);
    void clearHover();

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void inputsChanged();
    void hoverChanged();

protected:
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    std::optional<BurnupHover> currentHover() const;

    QPointer<ZoomGoalStatsModel> _source;
    std::optional<QDate> _hoverDay;
    QColor _mutedColor;
    QColor _gridColor;
    QColor _cardColor;
    QColor _onSurfaceColor;
};

} // namespace kirt
