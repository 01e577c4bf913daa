#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

struct GoogleConnectionChanges;

// One Google calendar connection ("google_connections"). The app writes single columns of it
// (calendars, availability, name and colour), never the whole row.
struct GoogleConnection {
    QString id;
    QString userId;
    QString googleSub;
    std::optional<QString> accountEmail;
    std::optional<QString> hostedDomain;
    std::optional<QString> scopeGranted;
    QStringList calendarIds {QStringLiteral("primary")};
    bool useForAvailability = true;
    std::optional<QDateTime> lastSyncAt; // local
    std::optional<QString> lastSyncError;
    std::optional<QDateTime> createdAt; // local
    std::optional<QString> color;
    std::optional<QString> name;

    // Reads a row. A row without a list of calendars shows the primary calendar; an empty list
    // shows none. Throws RowTypeError on a missing id or a value of the wrong kind.
    static GoogleConnection fromMap(const QJsonObject &row);

    // A copy with the given values; everything else unchanged.
    GoogleConnection copyWith(const GoogleConnectionChanges &changes) const;
    // A copy whose name and colour are exactly the given values; none clears them.
    GoogleConnection withDetails(const std::optional<QString> &name, const std::optional<QString> &color) const;

    // The account's address, else its organisation domain, else "Google".
    QString displayName() const;
    // The name the user chose, else displayName.
    QString calendarName() const;
    // The last sync failed because the user must grant access again.
    bool needsReauth() const;

    friend bool operator==(const GoogleConnection &, const GoogleConnection &) = default;
};

struct GoogleConnectionChanges {
    std::optional<QStringList> calendarIds;
    std::optional<bool> useForAvailability;
};

} // namespace kirt
