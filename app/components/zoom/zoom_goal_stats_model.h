#pragma once

#include "components/zoom/zoom_goal_burnup_geometry.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// A number in the goal's own unit: one decimal at most, none for a whole number, and a
// decimal comma in German.
QString goalStatNumber(bool isGerman, double value);

// Everything the goal statistics sidebar says of one goal, before colours are chosen.
struct ZoomGoalStats {
    enum class Tone { Default, Muted, Success, Warning };
    struct Tile {
        QString key;
        QString label;
        QString value;
        QString subLabel;
        Tone tone = Tone::Default;
    };
    struct Recent {
        QString id;
        QString title;
        QString date;
    };

    QString percent;
    QString status;
    Tone statusTone = Tone::Muted;
    BurnupStatus chart = BurnupStatus::Normal;
    bool idealLegend = false;
    bool forecastLegend = false;
    bool noHistory = false;
    QList<Tile> tiles;
    QList<Recent> recent;
};

// The sidebar's figures from the goal, its progress record, its burn-up and the number of its
// counted subtasks (the subtasks mode's unit).
ZoomGoalStats zoomGoalStats(const Node &goal, const GoalProgress &progress, const GoalBurnup &burnup,
    qint64 countedSubtasks, bool isGerman);

// The goal statistics sidebar's view model: the figures of one goal, worked out afresh whenever
// the state changes, so that the sidebar follows every completion at once.
class ZoomGoalStatsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString goalId READ goalId WRITE setGoalId NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    // The colour of the progress line and of its legend entry.
    Q_PROPERTY(QColor chartColor READ chartColor NOTIFY changed)
    Q_PROPERTY(QColor forecastColor READ forecastColor NOTIFY changed)
    Q_PROPERTY(bool idealLegend READ idealLegend NOTIFY changed)
    Q_PROPERTY(bool forecastLegend READ forecastLegend NOTIFY changed)
    Q_PROPERTY(bool noHistory READ noHistory NOTIFY changed)
    // Maps of key, label, value, subLabel and valueColor, in the grid's order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // Maps of id, title and date, latest first.
    Q_PROPERTY(QVariantList recent READ recent NOTIFY changed)
public:
    explicit ZoomGoalStatsModel(QObject *parent = nullptr);

    // The state the sidebar reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString goalId() const { return _goalId; }
    void setGoalId(const QString &id);
    bool valid() const { return _valid; }
    QString percent() const { return _stats.percent; }
    QString status() const { return _stats.status; }
    QColor statusColor() const { return colorOf(_stats.statusTone); }
    QColor chartColor() const;
    QColor forecastColor() const;
    bool idealLegend() const { return _stats.idealLegend; }
    bool forecastLegend() const { return _stats.forecastLegend; }
    bool noHistory() const { return _stats.noHistory; }
    QVariantList tiles() const;
    QVariantList recent() const;

    const GoalBurnup &burnup() const { return _burnup; }
    const ZoomGoalStats &stats() const { return _stats; }

signals:
    void changed();

private:
    void recompute();
    QColor colorOf(ZoomGoalStats::Tone tone) const;

    QPointer<AppState> _state;
    QString _goalId;
    bool _valid = false;
    bool _behind = false;
    GoalBurnup _burnup;
    ZoomGoalStats _stats;
};

} // namespace kirt
