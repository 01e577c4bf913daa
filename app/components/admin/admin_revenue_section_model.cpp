/*
 * Builds everything the revenue tab shows from one revenue summary. Free functions do the work
 * without state: they cut the points to the range and make the cards, the chart and the month bars
 * from a summary, a language flag and a palette. The model keeps the summary, the range and the
 * hovered day, and runs those functions again in `_rebuild` whenever the summary, range, language
 * or theme changes. A summary arrives from the followed dashboard through `_takeSummary`, or
 * directly through `setSummary`. Its `actual` flag decides throughout between net figures and
 * gross ones.
 */
#include "admin_revenue_section_model.h"

#include "admin_dashboard_model.h"

#include "app_translations.h"
#include "functions/euro_cents.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Takes a single UTF-16 unit, so only code points up to 0xFFFF can be passed.
QString glyph(char16_t code)
{
    return QString(QChar(code));
}

// Whole euros of an amount of cents, halves away from zero.
qint64 wholeEuros(qint64 cents)
{
    // 1250 cents are 12.5 and become 13; -1250 cents become -13.
    return std::llround(double(cents) / 100.0);
}

QString monthLongName(const QDateTime &month, bool isGerman)
{
    // The month number goes into the key without a leading zero: March looks up
    // "date_month_long_3".
    return AppTranslations::t(u"date_month_long_"_s + QString::number(month.date().month()), isGerman) + u' '
        + QString::number(month.date().year());
}

} // namespace

QList<AdminRevenuePoint> adminRevenueVisible(const QList<AdminRevenuePoint> &points, const QString &range)
{
    if (range == u"all")
        return points;
    // Any key other than "all" and "90d" falls back to 30. The cut counts points, not calendar
    // days, so it matches the range's name only with one point per day. With 100 points, "30d"
    // keeps those from index 70 on.
    const qsizetype n = range == u"90d" ? 90 : 30;
    return points.size() <= n ? points : points.mid(points.size() - n);
}

QList<AdminRevenueCard> adminRevenueCards(const AdminRevenueSummary &s, bool isGerman,
                                          const AdminChartPalette &palette)
{
    const auto money = [isGerman](qint64 cents) { return formatEuroCents(cents, isGerman); };
    const auto t = [isGerman](const QString &key, const TextParams &params = {}) {
        return AppTranslations::t(key, isGerman, params);
    };
    const bool actual = s.actual;
    // Both the monthly and the yearly card start from this one figure, so they cannot disagree on
    // net or gross. The yearly one is twelve times it: 1250 cents a month give 15000.
    const qint64 mrr = actual ? s.netMrrCents : s.mrrCents;
    QList<AdminRevenueCard> cards;
    // The cards are filled by position: key, icon, colour, title, value, first line, second line.
    // Most of these are strings, so two swapped arguments would still compile.
    cards << AdminRevenueCard {u"monthly"_s, glyph(0xe145), palette.accent,
        t(actual ? u"admin_revenue_mrr_net"_s : u"admin_revenue_mrr"_s), money(mrr),
        t(u"admin_revenue_subs_split"_s,
            {{u"monthly"_s, s.monthlySubscriptions}, {u"yearly"_s, s.yearlySubscriptions}}),
        actual ? t(u"admin_revenue_gross_caption"_s, {{u"amount"_s, money(s.mrrCents)}})
               : t(u"admin_revenue_mrr_hint"_s)};
    cards << AdminRevenueCard {u"yearly"_s, glyph(0xe063), palette.primary,
        t(actual ? u"admin_revenue_arr_net"_s : u"admin_revenue_arr"_s), money(12 * mrr),
        t(u"admin_revenue_arr_formula"_s),
        actual ? t(u"admin_revenue_gross_caption"_s, {{u"amount"_s, money(12 * s.mrrCents)}})
               : t(u"admin_revenue_arr_hint"_s)};
    cards << AdminRevenueCard {u"total"_s, glyph(0xe204), palette.success,
        t(actual ? u"admin_revenue_net"_s : u"admin_revenue_total"_s),
        money(actual ? s.netTotalCents : s.totalGrossCents),
        actual ? t(u"admin_revenue_net_split"_s,
                     {{u"gross"_s, money(s.totalGrossCents)}, {u"tax"_s, money(s.taxTotalCents)},
                         {u"fee"_s, money(s.feeTotalCents)}})
               : t(u"admin_revenue_last_30d"_s, {{u"amount"_s, money(s.last30GrossCents)}}),
        actual ? t(u"admin_revenue_net_caption"_s,
                     {{u"amount"_s, money(s.last30NetCents)}, {u"refunds"_s, money(s.refundedCents)}})
               : t(u"admin_revenue_total_hint"_s)};
    // Only running subscriptions choose between the singular and plural wording. Lifetime passes
    // are merely inserted into the text, and the customer figure above it comes from
    // `payingCustomers` rather than from this sum.
    const qint64 subscriptions = s.monthlySubscriptions + s.yearlySubscriptions;
    cards << AdminRevenueCard {u"customers"_s, glyph(0xe04f), palette.warning, t(u"admin_revenue_customers"_s),
        QString::number(s.payingCustomers()),
        AppTranslations::plural(u"admin_revenue_customers_split"_s, subscriptions, isGerman,
            {{u"subs"_s, subscriptions}, {u"passes"_s, s.lifetimePasses}}),
        t(u"admin_revenue_ending"_s, {{u"count"_s, s.cancellingSubscriptions}})};
    return cards;
}

AdminChartData adminRevenueChart(const QList<AdminRevenuePoint> &visible, bool actual, bool isGerman,
                                 const AdminChartPalette &palette)
{
    const auto money = [isGerman](qint64 cents) { return formatEuroCents(cents, isGerman); };
    // A day without revenue gives an empty text instead of being left out, because the details
    // must stay in step with the dates by index.
    const auto thatDay = [&](qint64 cents) {
        return cents != 0 ? AppTranslations::t(u"admin_revenue_that_day"_s, isGerman, {{u"amount"_s, money(cents)}})
                          : QString();
    };
    AdminChartData chart;
    QColor fadedMuted = palette.muted;
    fadedMuted.setAlphaF(float(fadedMuted.alphaF() * 0.7));
    // Net takes the accent colour when it is shown, and gross then steps back to the faded tone.
    // Where gross stands alone it gets the accent itself.
    AdminChartSeries net {AppTranslations::t(u"admin_revenue_net"_s, isGerman), palette.accent, {}, {}, {}};
    AdminChartSeries gross {AppTranslations::t(u"admin_revenue_total"_s, isGerman),
        actual ? fadedMuted : palette.accent, {}, {}, {}};
    for (const AdminRevenuePoint &point : visible) {
        chart.dates << point.day;
        // The plotted value is rounded to whole euros while its label keeps the cents: 1250 cents
        // plot as 13 but are labelled with the exact amount.
        net.values << wholeEuros(point.cumulativeNetCents);
        net.valueLabels << money(point.cumulativeNetCents);
        net.details << thatDay(point.netCents);
        gross.values << wholeEuros(point.cumulativeGrossCents);
        gross.valueLabels << money(point.cumulativeGrossCents);
        gross.details << thatDay(point.grossCents);
    }
    // Net goes in first, and that order carries over to the legend, which lists the series as they
    // stand here.
    if (actual)
        chart.series << net;
    chart.series << gross;
    return chart;
}

QList<AdminMonthBar> adminMonthBars(const QList<AdminRevenueMonth> &months, int maxMonths, double barHeight,
                                    bool showNet, bool isGerman, const AdminChartPalette &palette)
{
    // The inner `max` makes a negative `maxMonths` behave like 0 and give no bars, instead of
    // asking for a start beyond the end of the list.
    const QList<AdminRevenueMonth> shown
        = months.size() > maxMonths ? months.mid(months.size() - std::max(0, maxMonths)) : months;
    const auto valueOf = [showNet](const AdminRevenueMonth &month) {
        return showNet ? month.netCents : month.grossCents;
    };
    // Starting at 1 keeps the division below valid when no month has a positive amount.
    qint64 top = 1;
    for (const AdminRevenueMonth &month : shown)
        top = std::max(top, valueOf(month));
    QColor faded = palette.accent;
    faded.setAlphaF(float(faded.alphaF() * 0.45));
    QList<AdminMonthBar> bars;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const AdminRevenueMonth &month = shown.at(i);
        const qint64 v = valueOf(month);
        AdminMonthBar bar;
        bar.amount = formatEuroCents(v, isGerman);
        bar.amountColor = v < 1 ? palette.muted : palette.text;
        // With a height of 130 and a largest month of 10000 cents, 2500 cents give 32.5, and 100
        // cents give 1.3, which is raised to 4. Zero and negative months skip the scaling.
        // `barHeight` must be at least 4, since `std::clamp` needs its bounds in order.
        bar.barHeight = v <= 0 ? 2 : std::clamp(double(v) * barHeight / double(top), 4.0, barHeight);
        // The last month in the list stands out in the full accent colour; the earlier ones are
        // faded.
        bar.barColor = i == shown.size() - 1 ? palette.accent : faded;
        bar.shortName = AppTranslations::t(u"date_month_short_"_s + QString::number(month.month.date().month()), isGerman);
        bar.tooltip = showNet ? AppTranslations::t(u"admin_revenue_month_tip"_s, isGerman,
                                    {{u"month"_s, monthLongName(month.month, isGerman)},
                                        {u"gross"_s, formatEuroCents(month.grossCents, isGerman)},
                                        {u"net"_s, formatEuroCents(month.netCents, isGerman)}})
                              : monthLongName(month.month, isGerman) + u": "_s + formatEuroCents(v, isGerman);
        bars << bar;
    }
    return bars;
}

// The texts and colours are stored ready-made, so a change of language or theme has to build them
// again. The first build here gives the getters consistent content before any summary arrives.
AdminRevenueSectionModel::AdminRevenueSectionModel(QObject *parent) : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &AdminRevenueSectionModel::_rebuild);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &AdminRevenueSectionModel::_rebuild);
    _rebuild();
}

void AdminRevenueSectionModel::setDashboard(AdminDashboardModel *dashboard)
{
    // A false result ends the call without a signal. Otherwise the new dashboard's summary is
    // taken right away, so the tab does not keep showing the earlier figures.
    if (!followDashboard(this, _dashboard, dashboard, &AdminRevenueSectionModel::_takeSummary))
        return;
    emit dashboardChanged();
    _takeSummary();
}

void AdminRevenueSectionModel::_takeSummary()
{
    // Without a dashboard the last summary stays on display.
    if (!_dashboard)
        return;
    // The syncing state is announced separately because `setSummary` returns early on an equal
    // summary, and a sync that merely starts would then never reach the button. If both change,
    // `changed` is emitted twice.
    if (_dashboard->syncing() != _syncing) {
        _syncing = _dashboard->syncing();
        emit changed();
    }
    setSummary(_dashboard->revenue());
}

void AdminRevenueSectionModel::setSummary(const AdminRevenueSummary &summary)
{
    if (summary == _summary)
        return;
    _summary = summary;
    _rebuild();
}

bool AdminRevenueSectionModel::syncing() const
{
    return _syncing;
}

// Worked out on every read and not stored. A new language still reaches the view because
// `_rebuild` emits `changed`, which this property notifies with.
QString AdminRevenueSectionModel::sourceText() const
{
    return AppTranslations::t(_summary.actual ? u"admin_revenue_source_actual"_s : u"admin_revenue_source_derived"_s,
        TextLookup::instance()->isGerman());
}

QString AdminRevenueSectionModel::sourceIcon() const
{
    return glyph(_summary.actual ? 0xe241 : 0xe1bc);
}

QColor AdminRevenueSectionModel::sourceColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return _summary.actual ? theme->success() : theme->warning();
}

QVariantList AdminRevenueSectionModel::legend() const
{
    return _summary.actual ? adminChartLegend(_chart) : QVariantList {};
}

QString AdminRevenueSectionModel::footnote() const
{
    return AppTranslations::t(_summary.actual ? u"admin_revenue_footnote_actual"_s : u"admin_revenue_footnote"_s,
        TextLookup::instance()->isGerman());
}

// Makes all stored view values afresh and emits `changed` once at the end, so a listener never
// reads a half-built set. Only the chart follows the chosen range; cards and month bars use the
// whole summary.
void AdminRevenueSectionModel::_rebuild()
{
    const bool german = TextLookup::instance()->isGerman();
    const AdminChartPalette palette = AdminChartPalette::fromTheme();
    _chart = adminRevenueChart(adminRevenueVisible(_summary.points, _range), _summary.actual, german, palette);
    // A copy for the `chart` property, so it has to be taken after `_chart` is complete.
    _chartVariant = QVariant::fromValue(_chart);
    _cards.clear();
    for (const AdminRevenueCard &card : adminRevenueCards(_summary, german, palette)) {
        _cards << QVariantMap {{u"key"_s, card.key}, {u"icon"_s, card.icon}, {u"color"_s, card.color},
            {u"title"_s, card.title}, {u"value"_s, card.value}, {u"firstLine"_s, card.firstLine},
            {u"secondLine"_s, card.secondLine}};
    }
    _monthBars.clear();
    for (const AdminMonthBar &bar :
        adminMonthBars(_summary.months, maxMonths, barHeight, _summary.actual, german, palette)) {
        _monthBars << QVariantMap {{u"amount"_s, bar.amount}, {u"amountColor"_s, bar.amountColor},
            {u"barHeight"_s, bar.barHeight}, {u"barColor"_s, bar.barColor}, {u"shortName"_s, bar.shortName},
            {u"tooltip"_s, bar.tooltip}};
    }
    emit changed();
}

void AdminRevenueSectionModel::chooseRange(const QString &range)
{
    if (!adminRangeKeys().contains(range))
        return;
    const bool newRange = range != _range;
    _range = range;
    // The hovered index counts into the visible points, so it loses its meaning with another
    // range. It is cleared before the rebuild, and also when the current range is chosen again.
    if (_hoverIndex != -1) {
        _hoverIndex = -1;
        emit hoverChanged();
    }
    if (newRange)
        _rebuild();
}

void AdminRevenueSectionModel::hover(int index)
{
    // Every negative index means no hovered day and is stored as -1, so -5 after -1 emits nothing.
    index = std::max(-1, index);
    if (index == _hoverIndex)
        return;
    _hoverIndex = index;
    emit hoverChanged();
}

// Leaves `_syncing` alone; the flag changes only when `_takeSummary` reads it back from the
// dashboard.
void AdminRevenueSectionModel::sync()
{
    if (_dashboard)
        _dashboard->syncPayments();
}

} // namespace kirt
