#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

struct WorkspaceAccountLinkChanges;

// In which workspace a mail or calendar account shows ("workspace_account_links").
struct WorkspaceAccountLink {
    QString workspaceId;
    QString accountKind; // "email", "calendar", "google" or "m365"
    QString accountId;
    QString userId;
    bool showInInbox = true;
    bool showInCalendar = true;

    // Reads a row; the account id may arrive as a number and is kept as its text. Throws
    // RowTypeError on a value of the wrong kind.
    static WorkspaceAccountLink fromJson(const QJsonObject &row);
    // All six columns, always.
    QJsonObject toJson() const;
    // Workspace, kind, account and user always stay.
    WorkspaceAccountLink copyWith(const WorkspaceAccountLinkChanges &changes) const;

    bool matches(const QString &kind, const QString &id) const { return accountKind == kind && accountId == id; }

    friend bool operator==(const WorkspaceAccountLink &, const WorkspaceAccountLink &) = default;
};

struct WorkspaceAccountLinkChanges {
    std::optional<bool> showInInbox;
    std::optional<bool> showInCalendar;
};

} // namespace kirt
