// Which workspace shows which mail and calendar account, and how a visibility change is planned.

#include "globals/workspace_account_links.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class AccountLinks : public ::testing::Test {
protected:
    // The callback below reads this when it is called, so a test can sign the user out by clearing
    // it.
    QString user = u"user-1"_s;
    WorkspaceAccountLinks links {{
        [](const QString &kind, const QString &id) -> std::optional<QString> {
            if ((kind == u"email"_s || kind == u"calendar"_s) && id == u"acc-1"_s)
                return u"ws-home"_s;
            return std::nullopt;
        },
        [this] { return user; },
        [] { return QStringList {u"ws-home"_s, u"ws-2"_s, u"ws-3"_s}; },
    }};

    // Builds the link a test stores or expects: kind m365 goes with m365-1, any other kind with
    // acc-1. The braces fill the fields by position, so the two flags must stay in the order
    // inbox, calendar.
    WorkspaceAccountLink link(const QString &workspace, const QString &kind, bool inbox, bool calendar)
    {
        return {workspace, kind, kind == u"m365"_s ? u"m365-1"_s : u"acc-1"_s, user, inbox, calendar};
    }
};

TEST_F(AccountLinks, WithoutStoredLinksHomedAccountsShowAtHomeAndConnectionsEverywhere)
{
    EXPECT_EQ(links.workspaceIdsShowing(u"email"_s, u"acc-1"_s, false), QStringList {u"ws-home"_s});
    EXPECT_TRUE(links.isShown(u"calendar"_s, u"acc-1"_s, true, u"ws-home"_s));
    EXPECT_FALSE(links.isShown(u"calendar"_s, u"acc-1"_s, true, u"ws-2"_s));
    // Without a workspace to ask about, a homed account counts as hidden.
    EXPECT_FALSE(links.isShown(u"calendar"_s, u"acc-1"_s, true, std::nullopt));
    // An account the home callback does not know gets no implicit link.
    EXPECT_TRUE(links.implicitLinks(u"email"_s, u"acc-unknown"_s).isEmpty());
    for (bool calendar : {false, true})
        EXPECT_EQ(links.workspaceIdsShowing(u"google"_s, u"g-1"_s, calendar),
            (QStringList {u"ws-home"_s, u"ws-2"_s, u"ws-3"_s}));

    // Until the stored links were read, they are ignored.
    links.replaceAll(QList<WorkspaceAccountLink> {link(u"ws-2"_s, u"email"_s, true, true)});
    // A list passed to replaceAll counts as loaded, so the stored ws-2 link displaces the implicit
    // home and ws-home no longer shows the mailbox.
    EXPECT_EQ(links.workspaceIdsShowing(u"email"_s, u"acc-1"_s), QStringList {u"ws-2"_s});
    // None stands for a failed load and brings the implicit home back.
    links.replaceAll(std::nullopt);
    EXPECT_EQ(links.workspaceIdsShowing(u"email"_s, u"acc-1"_s), QStringList {u"ws-home"_s});
}

TEST_F(AccountLinks, TheChannelRuleReadsTheKindsOwnFlag)
{
    // The two flags of each link differ, so reading the wrong one would turn an expectation
    // around.
    links.replaceAll(QList<WorkspaceAccountLink> {link(u"ws-home"_s, u"email"_s, true, false),
        link(u"ws-home"_s, u"calendar"_s, false, true), link(u"ws-home"_s, u"m365"_s, false, true)});
    EXPECT_TRUE(links.isShown(u"email"_s, u"acc-1"_s, true, u"ws-home"_s)); // a mailbox answers with its inbox
    // Asked about the inbox, the calendar still answers with its calendar flag, though its inbox
    // flag is off.
    EXPECT_TRUE(links.isShown(u"calendar"_s, u"acc-1"_s, false, u"ws-home"_s));
    EXPECT_TRUE(links.isShown(u"m365"_s, u"m365-1"_s, true, u"ws-home"_s));
    EXPECT_FALSE(links.isShown(u"m365"_s, u"m365-1"_s, false, u"ws-home"_s));
}

TEST_F(AccountLinks, TheOnlyWorkspaceShowingAnAccountCannotHideIt)
{
    // An empty list is a successful load too: with no stored link for the account, its implicit
    // home link is the one that counts.
    links.replaceAll(QList<WorkspaceAccountLink> {});
    EXPECT_FALSE(links.canHideIn(u"email"_s, u"acc-1"_s, u"ws-home"_s));
    // A refused plan answers none and must leave the list untouched.
    EXPECT_FALSE(links.planVisibilityChange(u"email"_s, u"acc-1"_s, u"ws-home"_s, false));
    EXPECT_TRUE(links.links().isEmpty());
    EXPECT_TRUE(links.canHideIn(u"email"_s, u"acc-1"_s, u"ws-2"_s)); // not shown there anyway
}

TEST_F(AccountLinks, ShowingACaldavAccountElsewhereStoresItsHomeLinkToo)
{
    links.replaceAll(QList<WorkspaceAccountLink> {});
    const std::optional<AccountLinkChange> change =
        links.planVisibilityChange(u"calendar"_s, u"acc-1"_s, u"ws-2"_s, true);
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->previous.isEmpty());
    // Stored links replace the implicit rule, so saving ws-2 alone would make the calendar vanish
    // from ws-home. The plan therefore stores the home link along with the new one.
    EXPECT_EQ(change->materialized, (QList<WorkspaceAccountLink> {link(u"ws-home"_s, u"calendar"_s, true, true)}));
    EXPECT_FALSE(change->existing);
    EXPECT_FALSE(change->remove);
    EXPECT_EQ(change->link, link(u"ws-2"_s, u"calendar"_s, true, true));
    EXPECT_EQ(links.workspaceIdsShowing(u"calendar"_s, u"acc-1"_s), (QStringList {u"ws-home"_s, u"ws-2"_s}));

    // Now the home workspace may hide it: its link is deleted.
    const std::optional<AccountLinkChange> hide =
        links.planVisibilityChange(u"calendar"_s, u"acc-1"_s, u"ws-home"_s, false);
    ASSERT_TRUE(hide);
    EXPECT_TRUE(hide->remove);
    EXPECT_EQ(links.workspaceIdsShowing(u"calendar"_s, u"acc-1"_s), QStringList {u"ws-2"_s});
}

TEST_F(AccountLinks, HidingAMicrosoftCalendarKeepsTheLinkUntilItShowsNothing)
{
    links.replaceAll(QList<WorkspaceAccountLink> {});
    const std::optional<AccountLinkChange> calendarOff =
        links.planVisibilityChange(u"m365"_s, u"m365-1"_s, u"ws-2"_s, false, true);
    ASSERT_TRUE(calendarOff);
    // A connection shows implicitly in the three workspaces, so hiding one channel in ws-2 first
    // turns three implicit links into stored ones. Then ws-2 alone loses its calendar flag and
    // stays for the inbox.
    EXPECT_EQ(calendarOff->materialized.size(), 3);
    EXPECT_FALSE(calendarOff->remove);
    EXPECT_EQ(calendarOff->link, link(u"ws-2"_s, u"m365"_s, true, false));
    EXPECT_FALSE(links.isShown(u"m365"_s, u"m365-1"_s, true, u"ws-2"_s));
    EXPECT_TRUE(links.isShown(u"m365"_s, u"m365-1"_s, false, u"ws-2"_s));

    const std::optional<AccountLinkChange> inboxOff =
        links.planVisibilityChange(u"m365"_s, u"m365-1"_s, u"ws-2"_s, false, false);
    ASSERT_TRUE(inboxOff);
    EXPECT_TRUE(inboxOff->materialized.isEmpty());
    // The second plan starts from the stored link with inbox on and calendar off. Switching the
    // inbox off leaves both flags false, so the link is deleted rather than saved.
    EXPECT_EQ(inboxOff->existing, link(u"ws-2"_s, u"m365"_s, true, false));
    EXPECT_TRUE(inboxOff->remove);
    EXPECT_EQ(links.workspaceIdsShowing(u"m365"_s, u"m365-1"_s), (QStringList {u"ws-home"_s, u"ws-3"_s}));
}

TEST_F(AccountLinks, NothingIsPlannedWithoutAUserAndHomeLinksAreAddedOnce)
{
    user.clear();
    EXPECT_FALSE(links.planVisibilityChange(u"calendar"_s, u"acc-1"_s, u"ws-2"_s, true));
    EXPECT_TRUE(links.links().isEmpty());
    user = u"user-1"_s;

    // Without a home workspace there is nothing to store.
    links.addHomeLink(u"email"_s, u"acc-1"_s, std::nullopt);
    EXPECT_TRUE(links.links().isEmpty());
    links.addHomeLink(u"email"_s, u"acc-1"_s, u"ws-2"_s);
    // Ignored, although the workspace differs, because the mailbox has a link by now. The calendar
    // below is added despite the same id, since the kind is part of an account's identity.
    links.addHomeLink(u"email"_s, u"acc-1"_s, u"ws-3"_s);
    links.addHomeLink(u"calendar"_s, u"acc-1"_s, u"ws-3"_s);
    EXPECT_EQ(links.links(), (QList<WorkspaceAccountLink> {link(u"ws-2"_s, u"email"_s, true, true),
                                 link(u"ws-3"_s, u"calendar"_s, true, true)}));
    links.removeAccount(u"email"_s, u"acc-1"_s);
    EXPECT_EQ(links.links(), QList<WorkspaceAccountLink> {link(u"ws-3"_s, u"calendar"_s, true, true)});
}

} // namespace
} // namespace kirt
