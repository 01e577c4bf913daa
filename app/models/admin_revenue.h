#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

// One transaction of the payment provider. Amounts are integer cents.
struct AdminBillingTransaction {
    QDateTime billedAt;
    qint64 grossCents = 0;
    qint64 taxCents = 0;
    qint64 feeCents = 0;
    qint64 netCents = 0;
    QString kind = QStringLiteral("payment");
    QString subscriptionId;
    // False when "billed_at" did not read (billedAt then holds the stand-in date).
    bool hasValidDate = true;

    // Amounts must be numbers (RowTypeError otherwise).
    static AdminBillingTransaction fromJson(const QJsonObject &json);

    friend bool operator==(const AdminBillingTransaction &, const AdminBillingTransaction &) = default;
};

// One subscription or one-time purchase.
struct AdminBillingFact {
    QString kind;
    qint64 amountCents = 0;
    QDateTime startedAt;
    QString cycle;
    qint64 cycleFrequency = 1;
    std::optional<QDateTime> endedAt;
    QString refId;
    // False when "started_at" did not read (startedAt then holds the stand-in date).
    bool hasValidDate = true;

    static AdminBillingFact fromJson(const QJsonObject &json);
    bool isSubscription() const { return kind == QLatin1String("subscription"); }

    friend bool operator==(const AdminBillingFact &, const AdminBillingFact &) = default;
};

struct AdminRevenuePoint {
    QDateTime day;
    qint64 grossCents = 0;
    qint64 cumulativeGrossCents = 0;
    qint64 netCents = 0;
    qint64 cumulativeNetCents = 0;

    friend bool operator==(const AdminRevenuePoint &, const AdminRevenuePoint &) = default;
};

struct AdminRevenueMonth {
    QDateTime month;
    qint64 grossCents = 0;
    qint64 netCents = 0;

    friend bool operator==(const AdminRevenueMonth &, const AdminRevenueMonth &) = default;
};

// What the product earns, computed on the device from the raw billing data. With provider
// transactions the figures are actual; without, every subscription is taken to have paid its
// price once per period and every one-time purchase once.
struct AdminRevenueSummary {
    qint64 mrrCents = 0;
    qint64 netMrrCents = 0;
    qint64 last30NetCents = 0;
    qint64 totalGrossCents = 0;
    qint64 last30GrossCents = 0;
    qint64 monthlySubscriptions = 0;
    qint64 yearlySubscriptions = 0;
    qint64 cancellingSubscriptions = 0;
    qint64 lifetimePasses = 0;
    bool actual = false;
    qint64 taxTotalCents = 0;
    qint64 feeTotalCents = 0;
    qint64 netTotalCents = 0;
    qint64 refundedCents = 0;
    QList<AdminRevenuePoint> points;
    QList<AdminRevenueMonth> months;

    qint64 payingCustomers() const { return monthlySubscriptions + yearlySubscriptions + lifetimePasses; }

    // Facts and transactions whose date does not read are left out: a stand-in date in 2000
    // would invent decades of payments.
    static AdminRevenueSummary fromJson(const QJsonObject &reply, const QDateTime &now);
    static AdminRevenueSummary compute(const QList<AdminBillingFact> &facts, const QDateTime &now,
        const QList<AdminBillingTransaction> &transactions = {});
    static QList<QDateTime> paymentDates(const AdminBillingFact &fact, const QDateTime &now);
    static QDateTime addMonths(const QDateTime &date, int months);

    friend bool operator==(const AdminRevenueSummary &, const AdminRevenueSummary &) = default;
};

} // namespace kirt
