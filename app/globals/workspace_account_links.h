#pragma once

#include "models/workspace_account_link.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kirt {

// The plan of one visibility change: what to save, what to delete, and what to put back when
// the save fails.
struct AccountLinkChange {
    QList<WorkspaceAccountLink> previous;
    // Implicit links the change turned into stored ones.
    QList<WorkspaceAccountLink> materialized;
    WorkspaceAccountLink link;
    std::optional<WorkspaceAccountLink> existing;
    // The target workspace's link is deleted instead of saved.
    bool remove = false;
};

// In which of the user's workspaces each mail and calendar account shows, separately for the
// inbox and the calendar. IMAP and CalDAV accounts show in their home workspace unless links
// say more; Microsoft 365 and Google connections show everywhere unless links say less.
class WorkspaceAccountLinks {
public:
    struct Callbacks {
        // The home workspace of an IMAP or CalDAV account, or none.
        std::function<std::optional<QString>(const QString &kind, const QString &accountId)> homeWorkspaceOf;
        // The signed-in user's id, or "".
        std::function<QString()> currentUserId;
        // The user's workspaces in the workspace list's order.
        std::function<QStringList()> allWorkspaceIds;
    };

    explicit WorkspaceAccountLinks(Callbacks callbacks);

    const QList<WorkspaceAccountLink> &links() const { return _links; }
    bool loaded() const { return _loaded; }
    void setLoaded(bool loaded) { _loaded = loaded; }
    // A failed save puts the earlier list back.
    void restore(const QList<WorkspaceAccountLink> &links) { _links = links; }

    // The stored links, or none when their load failed (the list stays, the implicit rule holds).
    void replaceAll(const std::optional<QList<WorkspaceAccountLink>> &links);
    void clear();

    // The account's links that count: the stored ones once loaded, else the implicit ones.
    QList<WorkspaceAccountLink> linksOf(const QString &kind, const QString &accountId) const;
    QList<WorkspaceAccountLink> implicitLinks(const QString &kind, const QString &accountId) const;
    bool isShown(const QString &kind, const QString &accountId, bool forCalendar,
        const std::optional<QString> &workspaceId) const;
    // calendar: true or false for that channel, none for either.
    QStringList workspaceIdsShowing(
        const QString &kind, const QString &accountId, std::optional<bool> calendar = std::nullopt) const;
    // False when the workspace is the only one showing the account.
    bool canHideIn(const QString &kind, const QString &accountId, const QString &workspaceId,
        std::optional<bool> calendar = std::nullopt) const;
    // Plans the change and applies it to the list at once; none when it is refused (the last
    // workspace showing an account) or nobody is signed in.
    std::optional<AccountLinkChange> planVisibilityChange(const QString &kind, const QString &accountId,
        const QString &workspaceId, bool show, std::optional<bool> calendar = std::nullopt);
    // Stores the home link of a new account, unless the account has a link already.
    void addHomeLink(const QString &kind, const QString &accountId, const std::optional<QString> &workspaceId);
    // Drops the account's stored links and answers them, so that a refused removal can put them back.
    QList<WorkspaceAccountLink> removeAccount(const QString &kind, const QString &accountId);
    // Puts removed links back, each unless an equal one is there again.
    void putBack(const QList<WorkspaceAccountLink> &links);

    // Whether the link shows the account in that channel: mailboxes answer with their inbox
    // flag and CalDAV calendars with their calendar flag, whatever is asked.
    static bool showsIn(const WorkspaceAccountLink &link, bool forCalendar);

private:
    static bool hasNoHome(const QString &kind);

    Callbacks _callbacks;
    QList<WorkspaceAccountLink> _links;
    bool _loaded = false;
};

} // namespace kirt
