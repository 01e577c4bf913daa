#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace kirt {

// One day of an account's activity.
struct AdminUserDay {
    QDateTime day;
    qint64 created = 0;
    qint64 changed = 0;
    qint64 completed = 0;

    friend bool operator==(const AdminUserDay &, const AdminUserDay &) = default;
};

// One account's usage, as the admin console's detail dialog shows it.
struct AdminUserDetail {
    qint64 workspaces = 0;
    qint64 projects = 0;
    qint64 itemsTotal = 0;
    // Item kind to count, in the order the backend sent them.
    QList<std::pair<QString, qint64>> itemsByKind;
    qint64 tasksOpen = 0;
    qint64 tasksDone = 0;
    qint64 tasksDone7d = 0;
    qint64 tasksDone30d = 0;
    qint64 itemsCreated7d = 0;
    qint64 itemsCreated30d = 0;
    qint64 subtasks = 0;
    qint64 recurring = 0;
    qint64 withReminder = 0;
    qint64 withDeadline = 0;
    qint64 fileBytes = 0;
    qint64 comments = 0;
    qint64 calendarAccounts = 0;
    qint64 emailAccounts = 0;
    qint64 m365Connections = 0;
    qint64 googleConnections = 0;
    qint64 mailsSent = 0;
    QString language;
    bool isDark = false;
    QString timeZone;
    bool enableCalendar = false;
    bool enableEmail = false;
    bool enableNotesStudio = false;
    bool emailOverdueDigest = false;
    qint64 hintsSeen = 0;
    QStringList providers;
    QList<AdminUserDay> daily;

    // Never fails: every odd value gives its default; days that do not read are dropped.
    static AdminUserDetail fromJson(const QJsonObject &json);

    qint64 kindCount(const QString &kind) const;
    // Done tasks among all tasks, in whole per cent.
    qint64 completionPercent() const;

    friend bool operator==(const AdminUserDetail &, const AdminUserDetail &) = default;
};

} // namespace kirt
