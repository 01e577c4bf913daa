/*
 * Works out the admin console's revenue summary from billing facts and, where there are any,
 * actual transactions. The summary's fromJson parses both lists, drops entries without a valid
 * date and hands the rest to compute. Without transactions, income is projected from the payment
 * dates derived from each fact; with them, the money totals come from the transactions, and the
 * facts still supply subscription counts and recurring revenue. Both routes fill one map of
 * amounts by day, from which the daily points and monthly sums are built last.
 */
#include "models/admin_revenue.h"

#include "models/admin_values.h"
#include "models/row_codec.h"
#include "support/iso_date.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>
#include <map>

namespace kirt {

namespace {

// A yearly plan is bounded by this many payments, so a bad start date cannot loop for long.
constexpr int maxPaymentDates = 600;
// A rolling window counted back from now, not a calendar month.
constexpr qint64 last30Seconds = 30 * 24 * 3600;

// Fills the date of an entry whose own date does not read. Its hasValidDate is then false and the
// summary's fromJson drops it, so no money is booked on this day.
QDateTime standInDate()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
}

QDateTime localMidnight(const QDate &date)
{
    return localDateTime(date, QTime(0, 0));
}

// The net part stays 0 for projected payments, because facts carry only one amount.
struct DayAmounts {
    qint64 gross = 0;
    qint64 net = 0;
};

} // namespace

AdminBillingTransaction AdminBillingTransaction::fromJson(const QJsonObject &json)
{
    using namespace adminvalue;
    AdminBillingTransaction t;
    const auto billed = parseIsoDateTime(text(json, QStringLiteral("billed_at")));
    t.hasValidDate = billed.has_value();
    // Local time matters because compute books each transaction under the calendar day of
    // billedAt.
    t.billedAt = billed ? billed->toLocalTime() : standInDate();
    t.grossCents = strictCount(json, QStringLiteral("gross_cents"));
    t.taxCents = strictCount(json, QStringLiteral("tax_cents"));
    t.feeCents = strictCount(json, QStringLiteral("fee_cents"));
    t.netCents = strictCount(json, QStringLiteral("net_cents"));
    const QJsonValue kind = json.value(QStringLiteral("kind"));
    if (!kind.isNull() && !kind.isUndefined())
        t.kind = row::valueText(kind);
    t.subscriptionId = text(json, QStringLiteral("subscription_id"));
    return t;
}

AdminBillingFact AdminBillingFact::fromJson(const QJsonObject &json)
{
    using namespace adminvalue;
    AdminBillingFact f;
    f.kind = text(json, QStringLiteral("kind"));
    f.amountCents = strictCount(json, QStringLiteral("amount_cents"));
    const auto started = textDate(json, QStringLiteral("started_at"));
    f.hasValidDate = started.has_value();
    f.startedAt = started.value_or(standInDate());
    f.cycle = text(json, QStringLiteral("cycle"));
    const QJsonValue frequency = json.value(QStringLiteral("cycle_frequency"));
    // The frequency is a divisor in compute and the step in paymentDates, so 0 or less is raised
    // to 1. A step of 0 would repeat the start date up to the payment limit.
    if (!frequency.isNull() && !frequency.isUndefined())
        f.cycleFrequency = std::max<qint64>(1, strictCount(json, QStringLiteral("cycle_frequency")));
    f.endedAt = textDate(json, QStringLiteral("ended_at"));
    f.refId = text(json, QStringLiteral("ref_id"));
    return f;
}

// Counts months from zero, so months must not be negative. 31 January 2025 plus 13 gives m = 13,
// hence year 2026, month 2, and the day is cut to 28. Milliseconds are dropped.
QDateTime AdminRevenueSummary::addMonths(const QDateTime &date, int months)
{
    const QDate start = date.date();
    const int m = (start.month() - 1) + months;
    const int year = start.year() + m / 12;
    const int month = m % 12 + 1;
    const int day = std::min(start.day(), QDate(year, month, 1).daysInMonth());
    const QTime time = date.time();
    return localDateTime(QDate(year, month, day), QTime(time.hour(), time.minute(), time.second()));
}

QList<QDateTime> AdminRevenueSummary::paymentDates(const AdminBillingFact &fact, const QDateTime &now)
{
    if (fact.startedAt > now)
        return {};
    if (!fact.isSubscription())
        return {fact.startedAt};
    // The step in months: every 2 years is 24, and a cycle other than "year" counts as monthly.
    const qint64 period = fact.cycleFrequency * (fact.cycle == QLatin1String("year") ? 12 : 1);
    QList<QDateTime> dates;
    for (int i = 0; i < maxPaymentDates; ++i) {
        // Each date is counted from the start and not from the previous date, so a plan begun on
        // 31 January returns to 31 March after 28 February.
        const QDateTime date = addMonths(fact.startedAt, int(period * i));
        // The end is exclusive: a payment due exactly at endedAt is not counted.
        if (date > now || (fact.endedAt && date >= *fact.endedAt))
            break;
        dates.append(date);
    }
    return dates;
}

AdminRevenueSummary AdminRevenueSummary::fromJson(const QJsonObject &reply, const QDateTime &now)
{
    QList<AdminBillingFact> facts;
    for (const QJsonValue &entry : reply.value(QStringLiteral("facts")).toArray()) {
        if (!entry.isObject())
            continue;
        AdminBillingFact fact = AdminBillingFact::fromJson(entry.toObject());
        if (fact.hasValidDate)
            facts.append(std::move(fact));
    }
    QList<AdminBillingTransaction> transactions;
    for (const QJsonValue &entry : reply.value(QStringLiteral("transactions")).toArray()) {
        if (!entry.isObject())
            continue;
        AdminBillingTransaction transaction = AdminBillingTransaction::fromJson(entry.toObject());
        if (transaction.hasValidDate)
            transactions.append(std::move(transaction));
    }
    return compute(facts, now, transactions);
}

AdminRevenueSummary AdminRevenueSummary::compute(
    const QList<AdminBillingFact> &facts, const QDateTime &now, const QList<AdminBillingTransaction> &transactions)
{
    AdminRevenueSummary s;
    // Even a list holding only adjustments or future transactions turns the projection off.
    s.actual = !transactions.isEmpty();

    qint64 shareNet = 0;
    qint64 shareGross = 0;
    // Points into the caller's list, which stays unchanged for the whole call. Holds the newest
    // charge of each subscription.
    QHash<QString, const AdminBillingTransaction *> latest;
    for (const AdminBillingTransaction &t : transactions) {
        // Adjustments and charges without a positive gross would distort the net share and must
        // not stand for a subscription's price.
        if (t.kind == QLatin1String("adjustment") || t.grossCents < 1)
            continue;
        shareNet += t.netCents;
        shareGross += t.grossCents;
        if (t.subscriptionId.isEmpty())
            continue;
        const auto it = latest.constFind(t.subscriptionId);
        if (it == latest.constEnd() || t.billedAt > (*it)->billedAt)
            latest.insert(t.subscriptionId, &t);
    }
    // With 1000 gross and 900 net the share is 0.9, so a fact of 500 without its own transaction
    // counts as 450 net.
    const double netShare = shareGross > 0 ? double(shareNet) / double(shareGross) : 1.0;

    const QDateTime cut = now.addSecs(-last30Seconds);
    std::map<QDate, DayAmounts> days;
    double grossMrr = 0;
    double netMrr = 0;
    for (const AdminBillingFact &fact : facts) {
        if (fact.amountCents <= 0)
            continue;
        // Projecting beside actual transactions would count the same income twice.
        if (!s.actual) {
            for (const QDateTime &date : paymentDates(fact, now)) {
                days[date.date()].gross += fact.amountCents;
                s.totalGrossCents += fact.amountCents;
                if (date > cut)
                    s.last30GrossCents += fact.amountCents;
            }
        }
        if (!fact.isSubscription()) {
            if (fact.startedAt <= now)
                ++s.lifetimePasses;
            continue;
        }
        // A subscription with an end still ahead is active, and is also counted as cancelling
        // below.
        const bool active = fact.startedAt <= now && (!fact.endedAt || *fact.endedAt > now);
        if (!active)
            continue;
        const bool yearly = fact.cycle == QLatin1String("year");
        // Spreads the price over its cycle: 12000 a year adds 1000 to the monthly figure.
        const double months = double(fact.cycleFrequency * (yearly ? 12 : 1));
        grossMrr += double(fact.amountCents) / months;
        // Prefers the net of the subscription's own latest charge and falls back to the average
        // share.
        const auto paid = fact.refId.isEmpty() ? latest.constEnd() : latest.constFind(fact.refId);
        const double netValue
            = paid != latest.constEnd() ? double((*paid)->netCents) : double(fact.amountCents) * netShare;
        netMrr += netValue / months;
        ++(yearly ? s.yearlySubscriptions : s.monthlySubscriptions);
        if (fact.endedAt)
            ++s.cancellingSubscriptions;
    }

    // Adjustments take part here, so a negative one lowers the totals and its day's amounts.
    for (const AdminBillingTransaction &t : transactions) {
        if (t.billedAt > now)
            continue;
        DayAmounts &day = days[t.billedAt.date()];
        day.gross += t.grossCents;
        day.net += t.netCents;
        s.netTotalCents += t.netCents;
        s.feeTotalCents += t.feeCents;
        s.taxTotalCents += t.taxCents;
        s.totalGrossCents += t.grossCents;
        if (t.billedAt > cut) {
            s.last30GrossCents += t.grossCents;
            s.last30NetCents += t.netCents;
        }
        // An adjustment of -500 adds 500 here, so refunds are reported as a positive sum.
        if (t.kind == QLatin1String("adjustment") && t.grossCents < 0)
            s.refundedCents += -t.grossCents;
    }

    if (!days.empty()) {
        // The map is ordered by date, so its first key is the earliest day with money.
        const QDate first = days.begin()->first;
        const QDate today = now.date();
        QDate monthStart(first.year(), first.month(), 1);
        AdminRevenueMonth month {localMidnight(monthStart), 0, 0};
        qint64 runningGross = 0;
        qint64 runningNet = 0;
        // Walks every calendar day up to today, so days without payments still get a point and the
        // running totals have no gaps.
        for (QDate date = first; date <= today; date = date.addDays(1)) {
            // On reaching 1 February, the finished January is stored and a new month starts at
            // zero.
            if (date.year() != monthStart.year() || date.month() != monthStart.month()) {
                s.months.append(month);
                monthStart = QDate(date.year(), date.month(), 1);
                month = {localMidnight(monthStart), 0, 0};
            }
            const auto it = days.find(date);
            const DayAmounts amounts = it == days.end() ? DayAmounts {} : it->second;
            runningGross += amounts.gross;
            runningNet += amounts.net;
            s.points.append({localMidnight(date), amounts.gross, runningGross, amounts.net, runningNet});
            month.grossCents += amounts.gross;
            month.netCents += amounts.net;
        }
        // The loop stores a month only when the next one begins, so the last one is added here.
        s.months.append(month);
    }

    // llround rounds halves away from zero.
    s.mrrCents = std::llround(grossMrr);
    // Without transactions no net amounts are known, so 0 is reported and not the gross-based
    // estimate.
    s.netMrrCents = s.actual ? std::llround(netMrr) : 0;
    return s;
}

} // namespace kirt
