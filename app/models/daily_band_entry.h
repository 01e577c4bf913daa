#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

class QJsonValue;

namespace kirt {

struct DailyBandEntryChanges;

// One planned item of a day: a task, or a break that stands for itself. A day plan is a list
// of these in the user's order; entries with the same not-before minute are laid out in that
// order. Stored for the whole system (device and backend) in the compact form of
// dailyBandEncode.
struct DailyBandEntry {
    // A task node's id, or a break id: kBreakPrefix and the creation time in epoch microseconds.
    QString id;
    // Minute of the day before which the entry must not start; 0 means no constraint.
    qint64 notBeforeMin = 0;
    // Length of a break; none for a task, whose length comes from its estimates.
    std::optional<qint64> minutes;
    // The entry stays at notBeforeMin instead of moving with the plan (breaks).
    bool pinned = false;
    // Minute of the day at which a break was marked done.
    std::optional<qint64> doneMin;

    static inline const QString kBreakPrefix = QStringLiteral("break:");
    // The length of a break that names none.
    static constexpr qint64 kDefaultBreakMinutes = 15;

    bool isBreak() const { return id.startsWith(kBreakPrefix); }
    // The break's length, 15 minutes when it names none.
    qint64 breakMinutes() const { return minutes.value_or(kDefaultBreakMinutes); }

    // id and minutes always stay.
    DailyBandEntry copyWith(const DailyBandEntryChanges &changes) const;

    friend bool operator==(const DailyBandEntry &, const DailyBandEntry &) = default;
};

// The values of DailyBandEntry::copyWith; clearDone wins over a doneMin given in the same
// call.
struct DailyBandEntryChanges {
    std::optional<qint64> notBeforeMin;
    std::optional<bool> pinned;
    std::optional<qint64> doneMin;
    bool clearDone = false;
};

// The plan as a JSON array, one object per entry in plan order, with the keys "id", "nb"
// (always), "m" and "d" (when set) and "p" (only when pinned, as true). The backend row takes
// it as a JSON value.
QJsonArray dailyBandToJson(const QList<DailyBandEntry> &entries);
// The same array as compact JSON text with its keys in that order: the device's stored form.
QString dailyBandEncode(const QList<DailyBandEntry> &entries);
// Reads an array back, never failing: anything but an array is an empty plan, and elements
// that are not objects or have no id text are dropped one by one. Numbers are cut to whole
// numbers; "p" pins only as the literal true.
QList<DailyBandEntry> dailyBandFromJson(const QJsonValue &value);
// Reads the stored text; empty or broken text is an empty plan.
QList<DailyBandEntry> dailyBandDecode(const QString &text);

} // namespace kirt
