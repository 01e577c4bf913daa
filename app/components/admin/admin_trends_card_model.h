#pragma once

#include "admin_line_chart.h"

#include "models/admin_dashboard_metrics.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kirt {

class AdminDashboardModel;

// The console's time ranges, in the order the selector shows them.
const QStringList &adminRangeKeys();

// The colours the console's charts draw with, from the current theme.
struct AdminChartPalette {
    QColor accent;
    QColor muted;
    QColor text;
    QColor primary;
    QColor success;
    QColor warning;

    static AdminChartPalette fromTheme();
};

// The days of the daily series that a range shows, always ending with the last day: the last
// 30 or 90, or for "all" everything from the first day with sign-ups (the last day at least).
QList<AdminDailyPoint> adminTrendsVisible(const QList<AdminDailyPoint> &points, const QString &range);

// The two charts of the trends card over the shown days, and each one's line about the last day.
struct AdminTrendsCharts {
    AdminChartData users;
    AdminChartData items;
    QString todayUsers;
    QString todayItems;
};
AdminTrendsCharts adminTrendsCharts(const QList<AdminDailyPoint> &visible, bool isGerman,
                                    const AdminChartPalette &palette);

// A chart's legend as its views read it: one entry (label, color) per line.
QVariantList adminChartLegend(const AdminChartData &data);

// The trends card of the overview: the daily series of the loaded metrics as the users and
// the items chart over the chosen range, and the day hovered in either chart, shared by both.
class AdminTrendsCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("components/admin/admin_dashboard_model.h")
    Q_PROPERTY(kirt::AdminDashboardModel *dashboard READ dashboard WRITE setDashboard NOTIFY dashboardChanged)
    Q_PROPERTY(QString range READ range NOTIFY changed)
    Q_PROPERTY(QStringList rangeKeys READ rangeKeys CONSTANT)
    // The hovered day of both charts; -1 for none.
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY hoverChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QVariant usersChart READ usersChart NOTIFY changed)
    Q_PROPERTY(QVariant itemsChart READ itemsChart NOTIFY changed)
    Q_PROPERTY(QVariantList usersLegend READ usersLegend NOTIFY changed)
    Q_PROPERTY(QVariantList itemsLegend READ itemsLegend NOTIFY changed)
    Q_PROPERTY(QString todayUsers READ todayUsers NOTIFY changed)
    Q_PROPERTY(QString todayItems READ todayItems NOTIFY changed)
    // The faint fill of a chart's panel: white on the dark theme, black on the light one.
    Q_PROPERTY(QColor panelFill READ panelFill NOTIFY changed)

public:
    explicit AdminTrendsCardModel(QObject *parent = nullptr);

    AdminDashboardModel *dashboard() const { return _dashboard; }
    void setDashboard(AdminDashboardModel *dashboard);
    // The metrics shown, when no console hands them in.
    void setMetrics(const std::optional<AdminDashboardMetrics> &metrics);

    QString range() const { return _range; }
    static QStringList rangeKeys() { return adminRangeKeys(); }
    int hoverIndex() const { return _hoverIndex; }
    bool empty() const { return _charts.users.dates.isEmpty(); }
    QVariant usersChart() const { return _usersChart; }
    QVariant itemsChart() const { return _itemsChart; }
    QVariantList usersLegend() const { return adminChartLegend(_charts.users); }
    QVariantList itemsLegend() const { return adminChartLegend(_charts.items); }
    QString todayUsers() const { return _charts.todayUsers; }
    QString todayItems() const { return _charts.todayItems; }
    static QColor panelFill();
    const AdminTrendsCharts &charts() const { return _charts; }

    // Picking a range, the one already picked too, closes the read-outs.
    Q_INVOKABLE void chooseRange(const QString &range);
    // A chart reports the day under the pointer, -1 when it left.
    Q_INVOKABLE void hover(int index);

signals:
    void dashboardChanged();
    void changed();
    void hoverChanged();

private:
    void _rebuild();
    void _takeMetrics();

    QPointer<AdminDashboardModel> _dashboard;
    std::optional<AdminDashboardMetrics> _metrics;
    QString _range = QStringLiteral("30d");
    int _hoverIndex = -1;
    AdminTrendsCharts _charts;
    QVariant _usersChart;
    QVariant _itemsChart;
};

} // namespace kirt
