/*
 * Decides in which workspaces an account's mail or calendar shows. Queries go through linksOf,
 * which takes the stored links of an account or, when it has none, links derived through the
 * callbacks. Changes act on the stored list in memory at once and hand back what they altered:
 * planVisibilityChange returns the list as it was along with the new link, and removeAccount
 * returns the links that putBack can add again.
 */
#include "globals/workspace_account_links.h"

using namespace Qt::StringLiterals;

namespace kirt {

// A callback may be left unset: each use tests it first and falls back to an empty user id or to
// no links.
WorkspaceAccountLinks::WorkspaceAccountLinks(Callbacks callbacks) : _callbacks(std::move(callbacks)) {}

// Accounts of these kinds are linked to every workspace by default and keep separate inbox and
// calendar flags; other kinds get at most one derived link, to their home workspace.
bool WorkspaceAccountLinks::hasNoHome(const QString &kind)
{
    return kind == u"m365"_s || kind == u"google"_s;
}

// For "email" and "calendar" accounts the kind alone picks the flag and `forCalendar` is ignored;
// only the other kinds answer differently for inbox and calendar.
bool WorkspaceAccountLinks::showsIn(const WorkspaceAccountLink &link, bool forCalendar)
{
    if (link.accountKind == u"email"_s)
        return link.showInInbox;
    if (link.accountKind == u"calendar"_s)
        return link.showInCalendar;
    return forCalendar ? link.showInCalendar : link.showInInbox;
}

void WorkspaceAccountLinks::replaceAll(const std::optional<QList<WorkspaceAccountLink>> &links)
{
    if (links) {
        _links = *links;
        _loaded = true;
    } else {
        // The old links stay in the list, but linksOf passes over them until a list is loaded
        // again.
        _loaded = false;
    }
}

void WorkspaceAccountLinks::clear()
{
    _links.clear();
    _loaded = false;
}

QList<WorkspaceAccountLink> WorkspaceAccountLinks::implicitLinks(const QString &kind, const QString &accountId) const
{
    const QString userId = _callbacks.currentUserId ? _callbacks.currentUserId() : QString();
    const auto linkIn = [&](const QString &workspaceId) {
        return WorkspaceAccountLink {workspaceId, kind, accountId, userId, true, true};
    };
    QList<WorkspaceAccountLink> implicit;
    if (hasNoHome(kind)) {
        const QStringList workspaces = _callbacks.allWorkspaceIds ? _callbacks.allWorkspaceIds() : QStringList();
        for (const QString &workspaceId : workspaces)
            implicit.append(linkIn(workspaceId));
    } else if (_callbacks.homeWorkspaceOf) {
        const std::optional<QString> home = _callbacks.homeWorkspaceOf(kind, accountId);
        // Without a known home the result stays empty, so the account shows in no workspace.
        if (home && !home->isEmpty())
            implicit.append(linkIn(*home));
    }
    return implicit;
}

QList<WorkspaceAccountLink> WorkspaceAccountLinks::linksOf(const QString &kind, const QString &accountId) const
{
    if (_loaded) {
        QList<WorkspaceAccountLink> stored;
        for (const WorkspaceAccountLink &link : _links) {
            if (link.matches(kind, accountId))
                stored.append(link);
        }
        // A loaded list without a link for this account still leads to the derived links, so
        // having none stored does not mean hidden.
        if (!stored.isEmpty())
            return stored;
    }
    return implicitLinks(kind, accountId);
}

bool WorkspaceAccountLinks::isShown(
    const QString &kind, const QString &accountId, bool forCalendar, const std::optional<QString> &workspaceId) const
{
    if (!workspaceId)
        return false;
    for (const WorkspaceAccountLink &link : linksOf(kind, accountId)) {
        if (link.workspaceId == *workspaceId)
            return showsIn(link, forCalendar);
    }
    return false;
}

QStringList WorkspaceAccountLinks::workspaceIdsShowing(
    const QString &kind, const QString &accountId, std::optional<bool> calendar) const
{
    QStringList showing;
    for (const WorkspaceAccountLink &link : linksOf(kind, accountId)) {
        // With no side named, a link counts as soon as it shows in the inbox or the calendar.
        const bool shows = calendar ? showsIn(link, *calendar) : showsIn(link, false) || showsIn(link, true);
        if (shows)
            showing.append(link.workspaceId);
    }
    return showing;
}

// Refuses only the last place: if just A shows the account, hiding in A is denied, while hiding in
// B, or in A when B shows it too, is allowed.
bool WorkspaceAccountLinks::canHideIn(
    const QString &kind, const QString &accountId, const QString &workspaceId, std::optional<bool> calendar) const
{
    const QStringList showing = workspaceIdsShowing(kind, accountId, calendar);
    return !(showing.size() == 1 && showing.constFirst() == workspaceId);
}

std::optional<AccountLinkChange> WorkspaceAccountLinks::planVisibilityChange(const QString &kind,
    const QString &accountId, const QString &workspaceId, bool show, std::optional<bool> calendar)
{
    // Both refusals come before the first change to the list, so an empty result means that
    // nothing was touched.
    if (!show && !canHideIn(kind, accountId, workspaceId, calendar))
        return std::nullopt;
    const QString userId = _callbacks.currentUserId ? _callbacks.currentUserId() : QString();
    if (userId.isEmpty())
        return std::nullopt;

    AccountLinkChange change;
    // Copied before the derived links are added, so that it holds the list exactly as it was
    // before the call.
    change.previous = _links;
    const bool anyStored = std::any_of(_links.cbegin(), _links.cend(),
        [&](const WorkspaceAccountLink &link) { return link.matches(kind, accountId); });
    // Once one link is stored, linksOf stops deriving the rest, so the derived links are stored
    // first. A "google" account shown by default in A, B and C and then hidden in B keeps stored
    // links for A and C.
    if (!anyStored) {
        change.materialized = implicitLinks(kind, accountId);
        _links.append(change.materialized);
    }
    for (auto link = _links.crbegin(); link != _links.crend(); ++link) {
        if (link->matches(kind, accountId) && link->workspaceId == workspaceId) {
            change.existing = *link;
            break;
        }
    }

    // A new link starts with both flags off, so showing only the calendar does not turn on the
    // inbox as well.
    WorkspaceAccountLink link =
        change.existing.value_or(WorkspaceAccountLink {workspaceId, kind, accountId, userId, false, false});
    if (hasNoHome(kind)) {
        if (!calendar || *calendar)
            link.showInCalendar = show;
        if (!calendar || !*calendar)
            link.showInInbox = show;
        // A link with both flags off is dropped only if the account has another one. Dropping the
        // last would make linksOf derive links again and show the account in every workspace.
        const bool elsewhere = std::any_of(_links.cbegin(), _links.cend(), [&](const WorkspaceAccountLink &other) {
            return other.matches(kind, accountId) && other.workspaceId != workspaceId;
        });
        change.remove = !link.showInInbox && !link.showInCalendar && elsewhere;
    } else {
        // A stored link of a mailbox or CalDAV calendar means "shown here"; hiding deletes it.
        link.showInInbox = true;
        link.showInCalendar = true;
        change.remove = !show;
    }
    // Set for a removal too, where it names the link that goes.
    change.link = link;

    // Taking out every link of this account and workspace before appending leaves exactly one, or
    // none on removal; the changed link moves to the end of the list.
    _links.removeIf([&](const WorkspaceAccountLink &other) {
        return other.matches(kind, accountId) && other.workspaceId == workspaceId;
    });
    if (!change.remove)
        _links.append(link);
    return change;
}

// Does nothing without a workspace or when the account already has a stored link, so existing
// choices are not overridden.
void WorkspaceAccountLinks::addHomeLink(
    const QString &kind, const QString &accountId, const std::optional<QString> &workspaceId)
{
    if (!workspaceId)
        return;
    for (const WorkspaceAccountLink &link : std::as_const(_links)) {
        if (link.matches(kind, accountId))
            return;
    }
    const QString userId = _callbacks.currentUserId ? _callbacks.currentUserId() : QString();
    _links.append(WorkspaceAccountLink {*workspaceId, kind, accountId, userId, true, true});
}

QList<WorkspaceAccountLink> WorkspaceAccountLinks::removeAccount(const QString &kind, const QString &accountId)
{
    QList<WorkspaceAccountLink> removed;
    for (const WorkspaceAccountLink &link : std::as_const(_links)) {
        if (link.matches(kind, accountId))
            removed.append(link);
    }
    _links.removeIf([&](const WorkspaceAccountLink &link) { return link.matches(kind, accountId); });
    return removed;
}

void WorkspaceAccountLinks::putBack(const QList<WorkspaceAccountLink> &links)
{
    for (const WorkspaceAccountLink &link : links) {
        // Links still present are skipped, so repeating the call adds no duplicates; restored
        // links go to the end, not to their old positions.
        if (!_links.contains(link))
            _links.append(link);
    }
}

} // namespace kirt
