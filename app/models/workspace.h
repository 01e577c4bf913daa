#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

struct WorkspaceChanges;

// A workspace the user belongs to, with the hours and days the day plan and the time rail
// work in. The hours are the user's own once the per-user settings are laid over it.
struct Workspace {
    QString id;
    QString name = QStringLiteral("Workspace");
    QString color = QStringLiteral("#0284C7");
    std::optional<QString> icon;
    std::optional<QDateTime> createdAt;
    qint64 workStartHour = 8;
    qint64 workEndHour = 18;
    qint64 railStartHour = 0;
    qint64 railEndHour = 24;
    // Weekday numbers, Monday 1 to Sunday 7, ascending.
    QList<int> workDays = {1, 2, 3, 4, 5, 6, 7};

    // Reads a row of "workspaces". A blank name or colour reads as the default; hours that are
    // not whole numbers read as their defaults and are clamped into their ranges (start hours
    // 0..23, end hours 1..24). The work days are always all seven: the row carries none.
    // Throws RowTypeError when "name", "color" or "icon" holds something other than text.
    static Workspace fromJson(const QJsonObject &row);
    // {"id", "name", "color", "icon"}: the hours and work days live in the per-user settings.
    QJsonObject toJson() const;
    // A copy; id, icon and creation time always stay.
    Workspace copyWith(const WorkspaceChanges &changes) const;

    friend bool operator==(const Workspace &, const Workspace &) = default;
};

// The values of Workspace::copyWith; a value not given stays as it was. Nothing is clamped.
struct WorkspaceChanges {
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<qint64> workStartHour;
    std::optional<qint64> workEndHour;
    std::optional<qint64> railStartHour;
    std::optional<qint64> railEndHour;
    std::optional<QList<int>> workDays;
};

} // namespace kirt
