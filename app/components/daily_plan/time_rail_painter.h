#pragma once

#include "time_rail_model.h"
#include "time_rail_rules.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <unordered_map>

class QPainter;
class QTextLayout;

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

// The texts of the rail laid out once: a block's title cut to its width, an hour label. Shaping
// text is the dearest part of a paint, and a repaint (the now marker moving on) mostly draws the
// same texts again. Only the texts of the latest paint are kept.
class RailTextCache {
public:
    RailTextCache();
    ~RailTextCache();
    RailTextCache(const RailTextCache &) = delete;
    RailTextCache &operator=(const RailTextCache &) = delete;

    struct Line {
        std::unique_ptr<QTextLayout> layout;
        // The advance of the uncut text as the font's metrics give it.
        double advance = 0;
        bool used = false;
    };
    // The text as one line in the font, for drawing on the painter's device; with a width, first
    // cut to it with an ellipsis.
    const Line &line(QPainter &painter, const QString &text, const QFont &font,
        std::optional<double> cutWidth = std::nullopt);
    // Forgets the texts that the paint since the last call did not use.
    void dropUnused();
    qsizetype size() const { return _lines.size(); }

    struct Key {
        QString text;
        QFont font;
        // Negative: not cut.
        double cutWidth = -1;
        friend bool operator==(const Key &, const Key &) = default;
    };

private:
    struct KeyHash {
        size_t operator()(const Key &key) const;
    };
    std::unordered_map<Key, Line, KeyHash> _lines;
};

// Paints the band (work hours, ticks, meeting blocks, now marker) and the hour labels under it,
// in a rail of the band's width and the given height. The texts come from the cache when it has
// them.
void paintTimeRail(QPainter &painter, const RailBandLayout &layout, const QList<RailBlock> &blocks,
    const QStringList &hourLabels, int labelHeight, double railHeight, const RailPalette &palette,
    RailTextCache &texts);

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
    RailTextCache _texts;
};

} // namespace kirt
