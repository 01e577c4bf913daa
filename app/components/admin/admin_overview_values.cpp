/*
 * Turns the admin dashboard's figures into texts and flags a view can show as they are. The card
 * builders take optional metrics and a language flag, read absent metrics as a default-constructed
 * set, and return plain value structs whose `toVariant` makes the map form. The funnel runs in two
 * stages: `adminFunnelRows` does the arithmetic without any language, and `adminFunnelRowVariant`
 * adds the translated label and value to one row. Nothing here keeps state between calls apart
 * from the two constant key lists.
 */
#include "admin_overview_values.h"

#include "app_translations.h"
#include "models/admin_dashboard_metrics.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace kirt {

using namespace Qt::StringLiterals;

bool adminCardsSideBySide(double width)
{
    return width >= adminSideBySideWidth;
}

const QStringList &adminPeriodKeys()
{
    static const QStringList keys {u"24h"_s, u"7d"_s, u"30d"_s};
    return keys;
}

namespace {

// The key is put together at run time, so "7d" looks up "admin_period_7d". A new entry in
// `adminPeriodKeys` therefore needs a translation of that name as well.
QString periodName(const QString &period, bool isGerman)
{
    return AppTranslations::get(u"admin_period_"_s + period, isGerman ? u"de"_s : u"en"_s);
}

} // namespace

QVariantMap AdminMetricCardValues::toVariant() const
{
    QVariantList strip;
    // The cells become maps of their own inside the list. The keys are plain strings, so renaming
    // one here breaks its readers without a compile error.
    for (const AdminPeriodCell &cell : cells)
        strip.append(QVariantMap {{u"label"_s, cell.label}, {u"value"_s, cell.value}, {u"note"_s, cell.note}});
    return {{u"title"_s, title}, {u"value"_s, value}, {u"stripTitle"_s, stripTitle}, {u"cells"_s, strip}};
}

AdminMetricCardValues adminAccountsCard(const std::optional<AdminDashboardMetrics> &metrics, bool isGerman)
{
    const AdminDashboardMetrics figures = metrics.value_or(AdminDashboardMetrics {});
    AdminMetricCardValues card;
    card.title = AppTranslations::t(u"admin_total_users"_s, isGerman);
    card.value = QString::number(figures.totalUsers);
    card.stripTitle = AppTranslations::t(u"admin_active_users"_s, isGerman);
    for (const QString &period : adminPeriodKeys())
        card.cells.append({periodName(period, isGerman), QString::number(figures.activeUsersFor(period)),
            QString::number(figures.activeUsersPercent(period)) + u'%'});
    return card;
}

AdminMetricCardValues adminItemsCard(const std::optional<AdminDashboardMetrics> &metrics, bool isGerman)
{
    const AdminDashboardMetrics figures = metrics.value_or(AdminDashboardMetrics {});
    AdminMetricCardValues card;
    card.title = AppTranslations::t(u"admin_total_items"_s, isGerman);
    card.value = QString::number(figures.totalNodes);
    card.stripTitle = AppTranslations::t(u"admin_items_added_changed"_s, isGerman);
    // The plus sign is put in front unconditionally, so a window without additions reads "+0".
    for (const QString &period : adminPeriodKeys())
        card.cells.append({periodName(period, isGerman), u"+"_s + QString::number(figures.nodesAddedFor(period)),
            AppTranslations::t(u"admin_items_changed_short"_s, isGerman,
                {{u"count"_s, figures.nodesChangedFor(period)}})});
    return card;
}

QVariantMap AdminSecurityCardValues::toVariant() const
{
    return {{u"title"_s, title}, {u"value"_s, value}, {u"warning"_s, warning}, {u"rows"_s, rows},
        {u"hint"_s, hint}};
}

AdminSecurityCardValues adminSecurityCard(const std::optional<AdminDashboardMetrics> &metrics, bool isGerman)
{
    const AdminDashboardMetrics figures = metrics.value_or(AdminDashboardMetrics {});
    AdminSecurityCardValues card;
    card.title = AppTranslations::t(u"admin_security_events_title"_s, isGerman);
    // The headline and the warning come from the 24-hour figure alone; the rows below are not
    // summed. A figure of 1 over rows counting 1 and 3 still shows "1".
    card.value = QString::number(figures.securityEvents24h);
    card.warning = figures.securityEvents24h >= 1;
    for (const AdminSecurityEvent &event : figures.securityEvents)
        card.rows.append(AppTranslations::t(u"admin_security_event_row"_s, isGerman,
            {{u"source"_s, event.source}, {u"kind"_s, event.kind}, {u"count"_s, event.count}}));
    card.hint = AppTranslations::t(u"admin_security_events_hint"_s, isGerman);
    return card;
}

const QStringList &adminFunnelSteps()
{
    static const QStringList steps {u"accounts"_s, u"onboarding_done"_s, u"calendar_connected"_s, u"first_task"_s,
        u"import_done"_s, u"active_week_2"_s};
    return steps;
}

QList<AdminFunnelRow> adminFunnelRows(const AdminFunnel &funnel)
{
    // Takes the first entry with that name, so a later duplicate is ignored. A missing step counts
    // 0.
    const auto countOf = [&funnel](const QString &step) -> qint64 {
        const auto found = std::find_if(funnel.begin(), funnel.end(),
            [&step](const std::pair<QString, qint64> &entry) { return entry.first == step; });
        return found == funnel.end() ? 0 : found->second;
    };
    const qint64 base = countOf(u"accounts"_s);
    QList<AdminFunnelRow> rows;
    for (const QString &step : adminFunnelSteps()) {
        AdminFunnelRow row;
        row.step = step;
        row.count = countOf(step);
        // The test on `base` avoids a division by zero, and the clamp keeps a step larger than the
        // base at a full bar: 9 of 5 would be 1.8 and becomes 1. `count` stays at 9.
        row.ratio = base > 0 ? std::clamp(double(row.count) / double(base), 0.0, 1.0) : 0.0;
        // std::round rounds halves away from zero.
        row.percent = qint64(std::round(row.ratio * 100.0));
        rows.append(row);
    }
    return rows;
}

// `step` stays untranslated next to its label, so a row can still be told apart by a key that does
// not depend on the language.
QVariantMap adminFunnelRowVariant(const AdminFunnelRow &row, bool isGerman)
{
    return {{u"step"_s, row.step},
        {u"label"_s, AppTranslations::get(u"admin_funnel_"_s + row.step, isGerman ? u"de"_s : u"en"_s)},
        {u"ratio"_s, row.ratio},
        {u"value"_s, AppTranslations::t(u"admin_funnel_value"_s, isGerman,
             {{u"count"_s, row.count}, {u"percent"_s, row.percent}})}};
}

QString adminVersionChipText(const QString &version, bool isGerman)
{
    if (version.isEmpty())
        return AppTranslations::t(u"admin_version_unset"_s, isGerman);
    return AppTranslations::t(u"app_version_label"_s, isGerman, {{u"version"_s, version}});
}

} // namespace kirt
