// The inbox cache: merging fetches, the stored form of a message and the body of a mail made
// into a task.

#include "globals/mail_state.h"
#include "models/email_attachment.h"
#include "models/email_link.h"
#include "models/inbox_fetch.h"
#include "testing/time_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Only the minute varies, on one morning in local time, so a higher minute means a newer mail.
EmailMessage message(const QString &id, const QString &account, int minute)
{
    EmailMessage mail;
    mail.id = id;
    mail.accountId = account;
    mail.accountName = u"Work"_s;
    mail.receivedAt = QDateTime(QDate(2025, 3, 3), QTime(9, minute));
    return mail;
}

QStringList idsOf(const QList<EmailMessage> &messages)
{
    QStringList ids;
    for (const EmailMessage &mail : messages)
        ids.append(mail.id);
    return ids;
}

class MailCache : public ::testing::Test {
protected:
    MailState state;
    void SetUp() override
    {
        // Listed newest first, as the cache keeps them: minutes 30, 20, 10 and 5. Then a2 alone
        // gets a star, a node and empty extras, so that a test can see whether a merge keeps them.
        state.messages = {message(u"a1"_s, u"acc-a"_s, 30), message(u"m1"_s, u"m365"_s, 20),
            message(u"a2"_s, u"acc-a"_s, 10), message(u"b1"_s, u"acc-b"_s, 5)};
        ASSERT_TRUE(state.toggleStarred(u"a2"_s));
        ASSERT_TRUE(state.linkToNode(u"a2"_s, u"node-1"_s));
        ASSERT_TRUE(state.setExtras(u"a2"_s, {}, {}));
    }
};

TEST_F(MailCache, AFetchListingEveryCachedIdAddsAndRemovesNothingButTakesTheNewName)
{
    // The fetch brings no messages, only the ids still present; that must not be taken for an
    // empty inbox.
    const MailSyncChange change = state.applyFetch(u"acc-a"_s, {{}, QStringList {u"a1"_s, u"a2"_s}, {}}, u"Office"_s);
    EXPECT_TRUE(change.added.isEmpty());
    EXPECT_TRUE(change.removedIds.isEmpty());
    EXPECT_EQ(idsOf(state.messages), (QStringList {u"a1"_s, u"m1"_s, u"a2"_s, u"b1"_s}));
    for (const EmailMessage &mail : state.messagesOf({u"acc-a"_s}))
        EXPECT_EQ(mail.accountName, u"Office"_s);
    // The first match is m1, a message of another account, which must keep its old name.
    EXPECT_EQ(state.messagesOf({u"acc-b"_s, u"m365"_s}).at(0).accountName, u"Work"_s);
}

TEST_F(MailCache, AFetchWithoutPresentIdsIsTheWholeInboxAndKeepsWhatWasCached)
{
    // The same id as a cached mail but another subject, which shows whose copy survives the merge.
    EmailMessage relisted = message(u"a2"_s, u"acc-a"_s, 10);
    relisted.subject = u"fetched copy"_s;
    const MailSyncChange change =
        state.applyFetch(u"acc-a"_s, {{message(u"a3"_s, u"acc-a"_s, 40), relisted}, std::nullopt, {}});
    // Only a3 is new, since a2 was cached, and a1 is gone because the fetch does not list it.
    EXPECT_EQ(idsOf(change.added), QStringList {u"a3"_s});
    EXPECT_EQ(change.removedIds, QStringList {u"a1"_s});
    EXPECT_EQ(idsOf(state.messages), (QStringList {u"a3"_s, u"m1"_s, u"a2"_s, u"b1"_s})); // newest first
    const EmailMessage kept = state.messagesOf({u"acc-a"_s}).at(1);
    EXPECT_TRUE(kept.isStarred);
    EXPECT_EQ(kept.relatedNodeId, u"node-1"_s);
    // The extras set in SetUp are empty lists, so this checks that they are present, not that they
    // hold something.
    EXPECT_TRUE(kept.attachments && kept.links);
    EXPECT_NE(kept.subject, u"fetched copy"_s); // the cached copy wins
}

TEST_F(MailCache, AccountsAndUnknownIds)
{
    EmailAccount account;
    account.id = u"acc-a"_s;
    state.addAccount(account);
    EmailAccount unknown;
    unknown.id = u"acc-x"_s;
    EXPECT_FALSE(state.replaceAccount(unknown));
    EXPECT_EQ(state.accounts.size(), 1);
    state.removeAccount(u"acc-x"_s);
    EXPECT_EQ(state.messages.size(), 4);
    state.removeAccount(u"acc-a"_s);
    EXPECT_TRUE(state.accounts.isEmpty());
    EXPECT_EQ(idsOf(state.messages), (QStringList {u"m1"_s, u"b1"_s}));
    // Its message left with the account, so there is nothing to star.
    EXPECT_FALSE(state.toggleStarred(u"a1"_s));
}

TEST(MailRows, MicrosoftMessagesAreStoredUnderTheUser)
{
    EXPECT_EQ(MailState::storedAccountId(u"m365"_s, u"user-7"_s), u"m365:user-7"_s);
    EXPECT_EQ(MailState::storedAccountId(u"acc-a"_s, u"user-7"_s), u"acc-a"_s);
    const QJsonObject row = MailState::toRow(message(u"m1"_s, u"m365"_s, 5), u"user-7"_s, u"ws-1"_s);
    EXPECT_EQ(row.value(u"account_id"_s), u"m365:user-7"_s);
    EXPECT_EQ(row.value(u"workspace_id"_s), u"ws-1"_s);
    // Stored in UTC: 09:05 local becomes 08:05, so the test needs a local zone one hour ahead of
    // UTC on that date.
    EXPECT_EQ(row.value(u"received_at"_s), u"2025-03-03T08:05:00.000Z"_s);
    QJsonObject other = row;
    // Reading looks at the prefix alone; whichever user id follows it, the account becomes m365.
    other.insert(u"account_id"_s, u"m365:someone-else"_s);
    const EmailMessage read = MailState::fromRow(other);
    EXPECT_EQ(read.accountId, u"m365"_s);
    EXPECT_EQ(read.receivedAt, QDateTime(QDate(2025, 3, 3), QTime(9, 5)));
    // Comparing two QDateTime values compares instants, so a UTC value would pass the check above;
    // the local form needs its own.
    EXPECT_EQ(read.receivedAt.timeSpec(), Qt::LocalTime);
}

TEST(MailRows, TheConvertedBodyHasItsHeaderRuleAndText)
{
    EmailMessage mail = message(u"a1"_s, u"acc-a"_s, 5);
    mail.senderName = u"Ada"_s;
    mail.senderEmail = u"ada@example.org"_s;
    mail.snippet = u"Short"_s;
    EXPECT_EQ(MailState::convertedBody(mail, true),
        u"**Absender:** Ada (ada@example.org)\n**Empfangen:** 3.3.2025 09:05\n**Konto:** Work\n\n---\n\nShort\n"_s);
    mail.bodyText = u"Long text"_s;
    EXPECT_TRUE(MailState::convertedBody(mail, false).endsWith(u"**Account:** Work\n\n---\n\nLong text\n"_s));
    mail.bodyText.reset();
    mail.snippet.clear();
    // Three line ends: one closes the rule, one is the blank line, and one ends the empty text.
    EXPECT_TRUE(MailState::convertedBody(mail, false).endsWith(u"---\n\n\n"_s));
    // The header shows local time in any zone.
    const testing::ScopedTimeZone newYork("America/New_York");
    // New York is five hours behind UTC on that day, before summer time starts, so 14:05 becomes
    // 09:05.
    EXPECT_EQ(MailState::headerDate(QDateTime(QDate(2025, 3, 3), QTime(14, 5), Qt::UTC)), u"3.3.2025 09:05"_s);
}

} // namespace
} // namespace kirt
