// The mail store against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_mail_store.h"
#include "testing/signed_in_backend.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

class MailStoreTest : public ::testing::Test {
protected:
    QString newAccount(const QString &name)
    {
        // The row has no "id", so the upsert creates an account and the backend's answer supplies
        // the new id.
        const QJsonObject row {{u"user_id"_s, backend.user.id}, {u"workspace_id"_s, backend.workspace},
            {u"name"_s, name}, {u"email_address"_s, u"me@example.com"_s}, {u"server_host"_s, u"imap.example.com"_s},
            {u"server_port"_s, 993}};
        return backend.run(store.upsertEmailAccount(row)).value(u"id"_s).toString();
    }
    // The caller picks the id, which lets a test send the same message twice. A larger minutesAgo
    // means an earlier "received_at" and a later place in the list: 5 gives a time 300 seconds
    // back.
    QJsonObject message(const QString &id, const QString &accountId, const QString &subject, int minutesAgo) const
    {
        return {{u"id"_s, id}, {u"account_id"_s, accountId}, {u"subject"_s, subject},
            {u"received_at"_s, QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs)},
            {u"workspace_id"_s, backend.workspace}};
    }
    // Keeps the order in which the store answers, so comparing the list checks both which messages
    // exist and how they are sorted.
    QStringList subjects(const QStringList &accounts)
    {
        QStringList list;
        for (const QJsonValue &row : backend.run(store.loadEmailMessagesForAccounts(accounts)))
            list.append(row.toObject().value(u"subject"_s).toString());
        return list;
    }

    SignedInBackend backend;
    SupabaseMailStore store {&backend.client};
};

TEST_F(MailStoreTest, AccountsAreCreatedReadBackAndKeepTheirSecretOnTheServer)
{
    const QString id = newAccount(u"Inbox"_s);
    ASSERT_FALSE(id.isEmpty());
    // Sends only the id and the port. The host checked below was set at creation and must survive
    // an update that does not mention it.
    const QJsonObject updated = backend.run(store.upsertEmailAccount({{u"id"_s, id}, {u"server_port"_s, 143}}));
    EXPECT_EQ(updated.value(u"server_port"_s), 143);
    EXPECT_EQ(updated.value(u"server_host"_s), u"imap.example.com"_s);
    newAccount(u"Second"_s);
    const QJsonArray accounts = backend.run(store.loadOwnEmailAccounts(backend.user.id));
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts.first().toObject().value(u"name"_s), u"Inbox"_s);

    // Drops the requests made so far, so that the loop below sees only those of setEmailSecret. It
    // compares both ways: the password must be in the RPC's body and in no other.
    backend.requests.clear();
    const QString secretId = backend.run(store.setEmailSecret(id, u"hunter22"_s));
    EXPECT_FALSE(secretId.isEmpty());
    // The password travels only in the RPC's parameters.
    for (const HttpRequest &request : std::as_const(backend.requests))
        EXPECT_EQ(request.body.value_or(QByteArray()).contains("hunter22"),
            request.path == u"/rest/v1/rpc/set_account_secret"_s);
    // For an id that is none of the user's accounts the RPC fails, and the store passes the error
    // on.
    EXPECT_THROW(backend.run(store.setEmailSecret(u"someone-elses"_s, u"hunter22"_s)), BackendError);

    // Both accounts are still stored at this point, so the empty answer to a second user comes
    // from the backend's access rules.
    const testing::BackendUser other = backend.server().createUser();
    EXPECT_TRUE(backend.server().get(u"/rest/v1/email_accounts?select=*"_s, other.accessToken).array().isEmpty());

    backend.run(store.deleteEmailAccount(id));
    EXPECT_EQ(backend.run(store.loadOwnEmailAccounts(backend.user.id)).size(), 1);
}

TEST_F(MailStoreTest, MessagesAreAddedOnceUpdatedAndDeleted)
{
    const QString inbox = newAccount(u"Inbox"_s);
    const QString other = newAccount(u"Other"_s);
    // Forgets the requests that created the accounts. The check for no requests then covers just
    // the three calls with empty lists.
    backend.requests.clear();
    backend.run(store.insertEmailMessages({}));
    backend.run(store.deleteEmailMessages({}));
    EXPECT_TRUE(backend.run(store.loadEmailMessagesForAccounts({})).isEmpty());
    EXPECT_TRUE(backend.requests.isEmpty());

    backend.run(store.insertEmailMessages({message(u"a"_s, inbox, u"Older"_s, 30),
        message(u"b"_s, inbox, u"Newer"_s, 5), message(u"c"_s, other, u"Elsewhere"_s, 10)}));
    // A second sync with the same ids never overwrites what is stored.
    backend.run(
        store.insertEmailMessages({message(u"a"_s, inbox, u"Changed"_s, 30), message(u"d"_s, inbox, u"New"_s, 1)}));
    // "a" keeps the subject "Older" although the second insert calls it "Changed", while "d" from
    // that same insert is added. A known id therefore does not hold back the new rows beside it.
    EXPECT_EQ(subjects({inbox}), (QStringList {u"New"_s, u"Newer"_s, u"Older"_s}));
    // Messages of several accounts are merged by time, not grouped by account: 1, 5, 10 and 30
    // minutes ago.
    EXPECT_EQ(subjects({inbox, other}), (QStringList {u"New"_s, u"Newer"_s, u"Elsewhere"_s, u"Older"_s}));

    backend.run(store.updateEmailMessage(u"a"_s, {{u"is_starred"_s, true}, {u"related_node_id"_s, u"task-1"_s}}));
    // The updated message "a" is the oldest in this inbox, so it comes last.
    const QJsonObject starred = backend.run(store.loadEmailMessagesForAccounts({inbox})).last().toObject();
    EXPECT_EQ(starred.value(u"is_starred"_s), true);
    EXPECT_EQ(starred.value(u"related_node_id"_s), u"task-1"_s);

    backend.run(store.deleteEmailMessages({u"a"_s, u"d"_s}));
    EXPECT_EQ(subjects({inbox, other}), (QStringList {u"Newer"_s, u"Elsewhere"_s}));
    // Only "c" remains, as it belongs to the other account. It also leaves one row stored for the
    // stranger's empty read below to be meaningful.
    backend.run(store.deleteEmailMessagesOfAccount(inbox));
    EXPECT_EQ(subjects({inbox, other}), QStringList {u"Elsewhere"_s});

    const testing::BackendUser stranger = backend.server().createUser();
    EXPECT_TRUE(backend.server().get(u"/rest/v1/email_messages?select=*"_s, stranger.accessToken).array().isEmpty());
}

} // namespace
} // namespace kirt
