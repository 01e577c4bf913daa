#pragma once

#include <QString>

namespace kirt {

// A series rule's due offset in the amount-and-unit form the rule dialog edits.
struct SeriesRuleOffset {
    qint64 amount = 0;                    // not negative
    QString unit = QStringLiteral("min"); // "d", "h" or "min"
    bool negative = false;                // the offset lies before the occurrence's start

    // The offset in the largest unit that holds it whole: 2880 is 2 "d", -90 is 90 "min"
    // before the start, 0 is 0 "min".
    static SeriesRuleOffset fromMinutes(qint64 minutes);
    // The signed minutes; a unit other than "d" and "h" counts as minutes.
    qint64 toMinutes() const;

    friend bool operator==(const SeriesRuleOffset &, const SeriesRuleOffset &) = default;
};

} // namespace kirt
