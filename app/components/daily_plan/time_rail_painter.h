#pragma once

#include "time_rail_model.h"
#include "time_rail_rules.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQmlIntegration/qqmlintegration.h>

class QPainter;

namespace kirt {

// The colours of the band, which change only with light or dark mode.
struct RailPalette {
    bool dark = false;
    QColor surface;
    QColor border;
    QColor shade;
    QColor tick;
    QColor primary;
    QColor danger;
    QColor label;
    QColor title;
    QColor shadow;
    QPointF shadowOffset;

    static RailPalette fromTheme();
};

// Paints the band (work hours, ticks, meeting blocks, now marker) and the hour labels under it,
// in a rail of the band's width and the given height.
void paintTimeRail(QPainter &painter, const RailBandLayout &layout, const QList<RailBlock> &blocks,
    const QStringList &hourLabels, int labelHeight, double railHeight, const RailPalette &palette);

// The time rail's band and hour labels, drawn from its model's layout. It repaints only when
// the model says the drawing changed, or the theme changed.
class TimeRailPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kirt::TimeRailModel *model READ model WRITE setModel NOTIFY modelChanged)
public:
    explicit TimeRailPainter(QQuickItem *parent = nullptr);

    TimeRailModel *model() const { return _model; }
    void setModel(TimeRailModel *model);

    void paint(QPainter *painter) override;
    int paintCount() const { return _paintCount; }

signals:
    void modelChanged();

private:
    QPointer<TimeRailModel> _model;
    QMetaObject::Connection _bandConnection;
    int _paintCount = 0;
};

} // namespace kirt
