#pragma once

#include "admin_line_chart.h"
#include "admin_trends_card_model.h"

#include "models/admin_revenue.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AdminDashboardModel;

// The revenue points a range shows: the last 30 or 90 days when there are more, else all.
// The points begin on the first day with revenue, so "all" drops nothing.
QList<AdminRevenuePoint> adminRevenueVisible(const QList<AdminRevenuePoint> &points, const QString &range);

// One of the four figure cards of the revenue tab.
struct AdminRevenueCard {
    QString key;
    QString icon;
    QColor color;
    QString title;
    QString value;
    QString firstLine;
    QString secondLine;

    friend bool operator==(const AdminRevenueCard &, const AdminRevenueCard &) = default;
};
// Monthly, yearly, total and customers: net figures with their gross counterparts in the
// actual source, gross figures derived from the subscriptions otherwise.
QList<AdminRevenueCard> adminRevenueCards(const AdminRevenueSummary &summary, bool isGerman,
                                          const AdminChartPalette &palette);

// The running totals in whole euros over the shown days: net and gross in the actual source,
// gross alone in the derived one.
AdminChartData adminRevenueChart(const QList<AdminRevenuePoint> &visible, bool actual, bool isGerman,
                                 const AdminChartPalette &palette);

// One column of the months card.
struct AdminMonthBar {
    QString amount;
    QColor amountColor;
    double barHeight = 0;
    QColor barColor;
    QString shortName;
    QString tooltip;

    friend bool operator==(const AdminMonthBar &, const AdminMonthBar &) = default;
};
// The last `maxMonths` months as bars against the largest of them: net with `showNet`, else
// gross. A month without revenue keeps a sliver of 2 so its column still reads as a month; a
// small one is raised to 4 so it does not look empty.
QList<AdminMonthBar> adminMonthBars(const QList<AdminRevenueMonth> &months, int maxMonths, double barHeight,
                                    bool showNet, bool isGerman, const AdminChartPalette &palette);

// The revenue tab: the source of its figures, the four cards, the chart of the running totals
// over the chosen range with its hovered day, the months and the payment sync's button.
class AdminRevenueSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("components/admin/admin_dashboard_model.h")
    Q_PROPERTY(kirt::AdminDashboardModel *dashboard READ dashboard WRITE setDashboard NOTIFY dashboardChanged)
    Q_PROPERTY(bool actual READ actual NOTIFY changed)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
    Q_PROPERTY(QString sourceIcon READ sourceIcon NOTIFY changed)
    Q_PROPERTY(QColor sourceColor READ sourceColor NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString range READ range NOTIFY changed)
    Q_PROPERTY(QStringList rangeKeys READ rangeKeys CONSTANT)
    Q_PROPERTY(int hoverIndex READ hoverIndex NOTIFY hoverChanged)
    Q_PROPERTY(bool chartEmpty READ chartEmpty NOTIFY changed)
    Q_PROPERTY(QVariant chart READ chart NOTIFY changed)
    // The chart's legend, shown in the actual source only (empty otherwise).
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    Q_PROPERTY(bool monthsEmpty READ monthsEmpty NOTIFY changed)
    Q_PROPERTY(QVariantList monthBars READ monthBars NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)

public:
    static constexpr int maxMonths = 12;
    static constexpr double barHeight = 130;

    explicit AdminRevenueSectionModel(QObject *parent = nullptr);

    AdminDashboardModel *dashboard() const { return _dashboard; }
    void setDashboard(AdminDashboardModel *dashboard);
    // The summary shown, when no console hands it in.
    void setSummary(const AdminRevenueSummary &summary);

    bool actual() const { return _summary.actual; }
    QString sourceText() const;
    QString sourceIcon() const;
    QColor sourceColor() const;
    bool syncing() const;
    QVariantList cards() const { return _cards; }
    QString range() const { return _range; }
    static QStringList rangeKeys() { return adminRangeKeys(); }
    int hoverIndex() const { return _hoverIndex; }
    bool chartEmpty() const { return _chart.dates.isEmpty(); }
    QVariant chart() const { return _chartVariant; }
    const AdminChartData &chartData() const { return _chart; }
    QVariantList legend() const;
    bool monthsEmpty() const { return _summary.months.isEmpty(); }
    QVariantList monthBars() const { return _monthBars; }
    QString footnote() const;

    Q_INVOKABLE void chooseRange(const QString &range);
    Q_INVOKABLE void hover(int index);
    // The sync button: asks the console to sync the payment data.
    Q_INVOKABLE void sync();

signals:
    void dashboardChanged();
    void changed();
    void hoverChanged();

private:
    void _rebuild();
    void _takeSummary();

    QPointer<AdminDashboardModel> _dashboard;
    AdminRevenueSummary _summary;
    bool _syncing = false;
    QString _range = QStringLiteral("all");
    int _hoverIndex = -1;
    AdminChartData _chart;
    QVariant _chartVariant;
    QVariantList _cards;
    QVariantList _monthBars;
};

} // namespace kirt
