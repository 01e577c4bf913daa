/*
 * Splits a signed minute count into flag, amount and unit, and multiplies them back. The
 * arithmetic runs on the absolute value.
 */
#include "models/series_rule_offset.h"

#include <cstdlib>

namespace kirt {

namespace {

constexpr qint64 kMinutesPerDay = 1440;
constexpr qint64 kMinutesPerHour = 60;

} // namespace

SeriesRuleOffset SeriesRuleOffset::fromMinutes(qint64 minutes)
{
    SeriesRuleOffset offset;
    offset.negative = minutes < 0;
    const qint64 size = std::llabs(minutes);
    // 2880 leaves no rest by 1440 and becomes 2 "d". 1500 leaves 60 here, divides by 60 and
    // becomes 25 "h".
    if (size != 0 && size % kMinutesPerDay == 0) {
        offset.amount = size / kMinutesPerDay;
        offset.unit = QStringLiteral("d");
    } else if (size == 0 || size % kMinutesPerHour != 0) {
        offset.amount = size;
        offset.unit = QStringLiteral("min");
    } else {
        offset.amount = size / kMinutesPerHour;
        offset.unit = QStringLiteral("h");
    }
    return offset;
}

qint64 SeriesRuleOffset::toMinutes() const
{
    qint64 unitSize = 1;
    if (unit == u"d")
        unitSize = kMinutesPerDay;
    else if (unit == u"h")
        unitSize = kMinutesPerHour;
    // The flag alone decides the sign, so an amount of -2 still counts as 2.
    const qint64 minutes = unitSize * std::llabs(amount);
    return negative ? -minutes : minutes;
}

} // namespace kirt
