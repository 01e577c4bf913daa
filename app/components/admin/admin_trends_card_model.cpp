/*
 * Draws the trends card's two charts, users and items, from the daily points of the dashboard
 * metrics. The points pass through `adminTrendsVisible`, which cuts them to the range, and then
 * `adminTrendsCharts`, which makes the series and the today texts. The model stores the result and
 * repeats both steps when metrics, range, language or theme change. The range keys, the palette
 * and the legend helper are shared with the revenue section.
 */
#include "admin_trends_card_model.h"

#include "admin_dashboard_model.h"

#include "app_translations.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

using namespace Qt::StringLiterals;

namespace kirt {

const QStringList &adminRangeKeys()
{
    static const QStringList keys {u"30d"_s, u"90d"_s, u"all"_s};
    return keys;
}

// A snapshot of the current colours. Whatever is built from it keeps them, so the models listen to
// the theme and build again.
AdminChartPalette AdminChartPalette::fromTheme()
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return {.accent = theme->primaryAccent(),
        .muted = theme->textMuted(),
        .text = theme->textPrimary(),
        .primary = theme->primary(),
        .success = theme->success(),
        .warning = theme->warning()};
}

QList<AdminDailyPoint> adminTrendsVisible(const QList<AdminDailyPoint> &points, const QString &range)
{
    if (points.isEmpty())
        return {};
    if (range == u"all") {
        // Skips the leading days before the first registered account: counts of 0, 0, 3, 5 start
        // at index 2. The loop leaves out the last point and `first` starts there, so even a list
        // of zeros still shows one day.
        qsizetype first = points.size() - 1;
        for (qsizetype i = 0; i < points.size() - 1; ++i) {
            if (points.at(i).registered != 0) {
                first = i;
                break;
            }
        }
        return points.mid(first);
    }
    const qsizetype n = range == u"90d" ? 90 : 30;
    return points.size() <= n ? points : points.mid(points.size() - n);
}

AdminTrendsCharts adminTrendsCharts(const QList<AdminDailyPoint> &visible, bool isGerman,
                                    const AdminChartPalette &palette)
{
    AdminTrendsCharts out;
    QColor faded = palette.muted;
    faded.setAlphaF(float(faded.alphaF() * 0.7));
    AdminChartSeries registered {AppTranslations::t(u"admin_series_registered"_s, isGerman), faded, {}, {}, {}};
    AdminChartSeries active {AppTranslations::t(u"admin_series_active"_s, isGerman), palette.accent, {}, {}, {}};
    AdminChartSeries items {AppTranslations::t(u"admin_series_item_activity"_s, isGerman), palette.accent, {}, {}, {}};
    for (const AdminDailyPoint &point : visible) {
        out.users.dates << point.day;
        registered.values << point.registered;
        active.values << point.activeUsers;
        // The line plots the sum and the detail text keeps its parts: 3 created and 4 changed plot
        // as 7.
        items.values << point.itemsCreated + point.itemsChanged;
        items.details << AppTranslations::t(u"admin_series_item_split"_s, isGerman,
            {{u"created"_s, point.itemsCreated}, {u"changed"_s, point.itemsChanged}});
    }
    // Both charts run over the same days, so they can share one hovered index.
    out.items.dates = out.users.dates;
    out.users.series = {registered, active};
    out.items.series = {items};
    // Every range keeps the end of the list, so these texts stay the same whichever range is
    // chosen. Without points they are not set.
    if (!visible.isEmpty()) {
        const AdminDailyPoint &last = visible.last();
        out.todayUsers = AppTranslations::t(u"admin_series_today_users"_s, isGerman,
            {{u"active"_s, last.activeUsers}, {u"registered"_s, last.registered}});
        out.todayItems = AppTranslations::t(u"admin_series_today_items"_s, isGerman,
            {{u"count"_s, last.itemsCreated + last.itemsChanged}});
    }
    return out;
}

QVariantList adminChartLegend(const AdminChartData &data)
{
    QVariantList entries;
    for (const AdminChartSeries &series : data.series)
        entries << QVariantMap {{u"label"_s, series.label}, {u"color"_s, series.color}};
    return entries;
}

AdminTrendsCardModel::AdminTrendsCardModel(QObject *parent) : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &AdminTrendsCardModel::_rebuild);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &AdminTrendsCardModel::_rebuild);
    _rebuild();
}

void AdminTrendsCardModel::setDashboard(AdminDashboardModel *dashboard)
{
    if (!followDashboard(this, _dashboard, dashboard, &AdminTrendsCardModel::_takeMetrics))
        return;
    emit dashboardChanged();
    _takeMetrics();
}

void AdminTrendsCardModel::_takeMetrics()
{
    // Without a dashboard nothing is taken over, and the charts keep the last metrics.
    if (_dashboard)
        setMetrics(_dashboard->metrics());
}

void AdminTrendsCardModel::setMetrics(const std::optional<AdminDashboardMetrics> &metrics)
{
    // The console reports every change of its own; only new metrics draw the charts again.
    if (metrics == _metrics)
        return;
    _metrics = metrics;
    _rebuild();
}

void AdminTrendsCardModel::_rebuild()
{
    // Absent metrics count as an empty series, which gives charts without days rather than a
    // special state.
    const QList<AdminDailyPoint> series = _metrics ? _metrics->series : QList<AdminDailyPoint> {};
    _charts = adminTrendsCharts(adminTrendsVisible(series, _range), TextLookup::instance()->isGerman(),
        AdminChartPalette::fromTheme());
    // The properties hand out these copies, so they are renewed before `changed` tells the view to
    // read them.
    _usersChart = QVariant::fromValue(_charts.users);
    _itemsChart = QVariant::fromValue(_charts.items);
    emit changed();
}

QColor AdminTrendsCardModel::panelFill()
{
    // A 2% veil, white on a dark theme and black on a light one, so the panel sets itself off
    // slightly from either background.
    QColor fill = ThemeTokens::instance()->isDarkMode() ? QColor(Qt::white) : QColor(Qt::black);
    fill.setAlphaF(0.02f);
    return fill;
}

void AdminTrendsCardModel::chooseRange(const QString &range)
{
    if (!adminRangeKeys().contains(range))
        return;
    const bool newRange = range != _range;
    _range = range;
    // The index belongs to the old selection of days and is dropped before the charts are rebuilt,
    // so it never points into a shorter list.
    if (_hoverIndex != -1) {
        _hoverIndex = -1;
        emit hoverChanged();
    }
    if (newRange)
        _rebuild();
}

void AdminTrendsCardModel::hover(int index)
{
    // All negative values collapse to -1, the mark for no hovered day, so repeated leaving emits
    // one signal.
    index = std::max(-1, index);
    if (index == _hoverIndex)
        return;
    _hoverIndex = index;
    emit hoverChanged();
}

} // namespace kirt
