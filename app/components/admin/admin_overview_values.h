#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace kirt {

struct AdminDashboardMetrics;

// The console's cards stand side by side from this width of room on, and one above the other
// below it.
inline constexpr double adminSideBySideWidth = 900;
bool adminCardsSideBySide(double width);

// The look-back windows of the overview, in the order they are shown.
const QStringList &adminPeriodKeys();

// One window of a period strip: its name, its value and a note after it ("" for none).
struct AdminPeriodCell {
    QString label;
    QString value;
    QString note;

    friend bool operator==(const AdminPeriodCell &, const AdminPeriodCell &) = default;
};

// What a metric card with a period strip shows; colours are the card's own.
struct AdminMetricCardValues {
    QString title;
    QString value;
    QString stripTitle;
    QList<AdminPeriodCell> cells;

    QVariantMap toVariant() const;
};

// The accounts and the items card of the overview. Metrics not loaded read as all counts 0.
AdminMetricCardValues adminAccountsCard(const std::optional<AdminDashboardMetrics> &metrics, bool isGerman);
AdminMetricCardValues adminItemsCard(const std::optional<AdminDashboardMetrics> &metrics, bool isGerman);

// The refused requests of the last 24 hours: a single one is worth a look, so any count
// above zero turns the card to the warning colour.
struct AdminSecurityCardValues {
    QString title;
    QString value;
    bool warning = false;
    QStringList rows;
    QString hint;

    QVariantMap toVariant() const;
};
AdminSecurityCardValues adminSecurityCard(const std::optional<AdminDashboardMetrics> &metrics, bool isGerman);

// Accounts per step of the product funnel, in the backend's order.
using AdminFunnel = QList<std::pair<QString, qint64>>;

// One milestone of the product funnel against the new accounts of the window ("accounts").
struct AdminFunnelRow {
    QString step;
    qint64 count = 0;
    // Of the new accounts, 0 to 1; 0 without new accounts.
    double ratio = 0;
    qint64 percent = 0;

    friend bool operator==(const AdminFunnelRow &, const AdminFunnelRow &) = default;
};

// The funnel's steps in the order the card shows them.
const QStringList &adminFunnelSteps();
// A row for each shown step, whatever further steps the backend delivers; a step it left out
// counts 0.
QList<AdminFunnelRow> adminFunnelRows(const AdminFunnel &funnel);
QVariantMap adminFunnelRowVariant(const AdminFunnelRow &row, bool isGerman);

// The header's version chip: "v1.4.2", or the invitation to set one when none is set.
QString adminVersionChipText(const QString &version, bool isGerman);

} // namespace kirt
