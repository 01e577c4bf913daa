/*
 * Sets up rows owned by one user on a local server and checks that a second user can neither read,
 * change nor refer to them. Set-up runs once for a suite and its tests share the server, so a test
 * must leave Alice's rows as they were. Write attempts are sent as Bob and then judged by reading
 * the rows back as Alice, not by the reply alone. The later tests turn to SQL text in requests, to
 * forged, expired and ended sessions, and to the request limit. Tests that use up a session or a
 * limit make their own user or server.
 */
#include "jwt.h"

#include "testing/backend_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Asks for an upsert: a row whose key exists is updated instead of refused as a duplicate. Set-up
// uses it, and so do the attempts that try to overwrite a row through a key conflict.
const Headers merge {{"Prefer", "resolution=merge-duplicates"}};

// Alice owns a board and rows of every right class; Bob tries to reach them.
class Isolation : public kirt::testing::BackendSuite {
protected:
    static void SetUpTestSuite()
    {
        BackendSuite::SetUpTestSuite();
        // A fatal failure in the base set-up only leaves that function, so without this check the
        // code below would go on with a server that may not be running.
        if (HasFatalFailure())
            return;
        alice = backend->createUser(u"alice@example.com"_s);
        bob = backend->createUser(u"bob@example.com"_s);
        aliceWs = backend->personalWorkspace(alice);
        bobWs = backend->personalWorkspace(bob);
        // Needs no capture, as the members it uses are static. A failed ASSERT leaves only this
        // lambda: the remaining rows are still written, but the suite is marked as failed.
        const auto write = [](const QString &path, const QJsonValue &rows) {
            const BackendReply reply = backend->post(path, rows, alice.accessToken, merge);
            ASSERT_EQ(reply.status, 201) << qPrintable(path) << reply.body.constData();
        };
        // The values written here are repeated word for word in ChangeNothing, so both places have
        // to be changed together.
        write(u"/rest/v1/nodes"_s,
            QJsonObject {{u"id"_s, u"secret-node"_s}, {u"title"_s, u"Alice's plan"_s}, {u"workspace_id"_s, aliceWs}});
        // Names no user: the server takes the owner from the access token.
        write(u"/rest/v1/user_preferences"_s, QJsonObject {{u"language"_s, u"de"_s}});
        write(u"/rest/v1/daily_band_plans?on_conflict=workspace_id,user_id,day"_s,
            QJsonObject {{u"workspace_id"_s, aliceWs}, {u"user_id"_s, alice.id}, {u"day"_s, u"2025-03-04"_s},
                {u"note"_s, u"mine"_s}});
        write(u"/rest/v1/mcp_client_grants?on_conflict=user_id,client_id"_s,
            QJsonObject {{u"client_id"_s, u"assistant"_s}, {u"client_name"_s, u"Helper"_s}, {u"can_write"_s, false}});
        write(u"/rest/v1/email_accounts"_s,
            QJsonObject {{u"id"_s, u"acc-1"_s}, {u"workspace_id"_s, aliceWs}, {u"name"_s, u"Mail"_s}});
        write(u"/rest/v1/calendar_accounts"_s,
            QJsonObject {{u"id"_s, u"cal-1"_s}, {u"workspace_id"_s, aliceWs}, {u"name"_s, u"Calendar"_s}});
        // Comes after the accounts because it names acc-1, and a link must refer to an account of
        // the user.
        write(u"/rest/v1/workspace_account_links?on_conflict=workspace_id,account_kind,account_id"_s,
            QJsonObject {{u"workspace_id"_s, aliceWs}, {u"account_kind"_s, u"email"_s}, {u"account_id"_s, u"acc-1"_s},
                {u"user_id"_s, alice.id}, {u"show_in_inbox"_s, true}});
    }
    // Reads as the owner, which shows what is really stored; a read as Bob would come back empty
    // whether or not his write had worked.
    static QJsonArray asAlice(const QString &query)
    {
        return backend->get(u"/rest/v1/"_s + query, alice.accessToken).array();
    }

    // Static because the suite's set-up fills these before any test object exists.
    static inline BackendUser alice;
    static inline BackendUser bob;
    static inline QString aliceWs;
    static inline QString bobWs;
};

TEST_F(Isolation, OthersRowsAreInvisible)
{
    // Reads without a filter can expect an empty list because Bob has no rows of his own in those
    // tables. He does have a workspace and a membership, so those two are asked for by Alice's id.
    const QStringList reads {
        u"nodes?select=*"_s,
        u"nodes?select=*&workspace_id=eq."_s + aliceWs,
        u"nodes?select=*&id=eq.secret-node"_s,
        u"user_preferences?select=*"_s,
        u"user_preferences?select=*&user_id=eq."_s + alice.id,
        u"daily_band_plans?select=*&workspace_id=eq."_s + aliceWs,
        u"mcp_client_grants?select=client_id,client_name,redirect_host,can_write"_s,
        u"workspace_account_links?select=*"_s,
        u"workspaces?select=*&id=eq."_s + aliceWs,
        u"workspace_members?select=*&workspace_id=eq."_s + aliceWs,
    };
    for (const QString &query : reads) {
        const BackendReply reply = backend->get(u"/rest/v1/"_s + query, bob.accessToken);
        // Hidden rows answer 200 with an empty list and not 403, so the reply does not reveal that
        // they exist.
        EXPECT_EQ(reply.status, 200) << qPrintable(query);
        EXPECT_EQ(reply.array(), QJsonArray()) << qPrintable(query) << reply.body.constData();
    }
}

// One request that Bob makes against Alice's rows. It is held as text with placeholders because
// gtest builds the parameters before the suite's set-up, when no user or workspace id is known.
struct WriteAttempt {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    QByteArray method;
    // Placeholders are filled in here as well as in the body.
    QString path;
    QString body; // "{alice}", "{aliceWs}", "{bobWs}" are replaced
    Headers headers;
};

// Takes over Alice's rows from Isolation and adds the parameter, so every attempt is a test of its
// own on the same server.
class IsolationWrites : public Isolation, public ::testing::WithParamInterface<WriteAttempt> { };

TEST_P(IsolationWrites, ChangeNothing)
{
    const WriteAttempt &attempt = GetParam();
    // Takes the text by value because replace() changes it in place. The closing brace is part of
    // each placeholder, so "{alice}" does not match inside "{aliceWs}".
    const auto fill = [](QString text) {
        return text.replace(u"{alice}"_s, alice.id).replace(u"{aliceWs}"_s, aliceWs).replace(u"{bobWs}"_s, bobWs);
    };
    Headers headers = attempt.headers;
    // send() is given raw bytes, so the content type is named here and added to the headers of the
    // attempt.
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const BackendReply reply
        = backend->send({attempt.method, fill(attempt.path), fill(attempt.body).toUtf8(), headers, bob.accessToken});
    // Either refused outright, or a filtered write that reached no row.
    EXPECT_TRUE(reply.status == 403 || reply.status == 204) << reply.status << reply.body.constData();

    // All these tables are compared after every attempt, whichever one it aimed at, so a side
    // effect on another table shows too. As the rows are shared, an attempt that gets through can
    // also make later ones fail.
    EXPECT_EQ(asAlice(u"nodes?select=id,title,workspace_id&id=eq.secret-node"_s),
        (QJsonArray {
            QJsonObject {{u"id"_s, u"secret-node"_s}, {u"title"_s, u"Alice's plan"_s}, {u"workspace_id"_s, aliceWs}}}));
    EXPECT_EQ(asAlice(u"user_preferences?select=language"_s), (QJsonArray {QJsonObject {{u"language"_s, u"de"_s}}}));
    // Has no filter on purpose: a second plan put into Alice's workspace would make the list
    // longer and fail the comparison.
    EXPECT_EQ(asAlice(u"daily_band_plans?select=note,user_id"_s),
        (QJsonArray {QJsonObject {{u"note"_s, u"mine"_s}, {u"user_id"_s, alice.id}}}));
    EXPECT_EQ(asAlice(u"mcp_client_grants?select=client_name"_s),
        (QJsonArray {QJsonObject {{u"client_name"_s, u"Helper"_s}}}));
    EXPECT_EQ(asAlice(u"workspace_account_links?select=user_id,show_in_inbox"_s),
        (QJsonArray {QJsonObject {{u"user_id"_s, alice.id}, {u"show_in_inbox"_s, true}}}));
    // One row with the name the server gave it shows that the workspace was neither renamed nor
    // deleted.
    EXPECT_EQ(asAlice(u"workspaces?select=name"_s), (QJsonArray {QJsonObject {{u"name"_s, u"Personal"_s}}}));
}

// The attempts with merge matter most, since an upsert can turn into an update.
// UpsertOverNodeFromOwnWorkspace names Bob's own workspace, so the new row alone looks allowed and
// only a check of the existing row can stop it. UpsertIntoForeignWorkspace is the reverse, where
// the new row already names Alice's workspace. The lambda at the end turns the name field into the
// test name, as in ChangeNothing/PatchNode.
INSTANTIATE_TEST_SUITE_P(Isolation, IsolationWrites,
    ::testing::Values(WriteAttempt {"PatchNode", "PATCH", u"/rest/v1/nodes?id=eq.secret-node"_s,
                          u"{\"title\":\"Bob was here\"}"_s, {}},
        WriteAttempt {"DeleteNode", "DELETE", u"/rest/v1/nodes?id=eq.secret-node"_s, {}, {}},
        WriteAttempt {"DeleteWholeWorkspace", "DELETE", u"/rest/v1/nodes?workspace_id=eq.{aliceWs}"_s, {}, {}},
        WriteAttempt {"UpsertOverNodeFromOwnWorkspace", "POST", u"/rest/v1/nodes"_s,
            u"{\"id\":\"secret-node\",\"title\":\"Hijack\",\"workspace_id\":\"{bobWs}\"}"_s, merge},
        WriteAttempt {"UpsertIntoForeignWorkspace", "POST", u"/rest/v1/nodes"_s,
            u"{\"id\":\"secret-node\",\"title\":\"Hijack\",\"workspace_id\":\"{aliceWs}\"}"_s, merge},
        WriteAttempt {"InsertIntoForeignWorkspace", "POST", u"/rest/v1/nodes"_s,
            u"{\"id\":\"bob-node\",\"title\":\"Planted\",\"workspace_id\":\"{aliceWs}\"}"_s, {}},
        WriteAttempt {"PreferencesOfAnother", "POST", u"/rest/v1/user_preferences"_s,
            u"{\"user_id\":\"{alice}\",\"language\":\"en\"}"_s, merge},
        WriteAttempt {"PatchPreferencesOfAnother", "PATCH", u"/rest/v1/user_preferences?user_id=eq.{alice}"_s,
            u"{\"language\":\"en\"}"_s, {}},
        WriteAttempt {"PlanInForeignWorkspace", "POST",
            u"/rest/v1/daily_band_plans?on_conflict=workspace_id,user_id,day"_s,
            u"{\"workspace_id\":\"{aliceWs}\",\"day\":\"2025-03-04\",\"note\":\"bob\"}"_s, merge},
        WriteAttempt {"LinkConflictHijack", "POST",
            u"/rest/v1/workspace_account_links?on_conflict=workspace_id,account_kind,account_id"_s,
            u"{\"workspace_id\":\"{aliceWs}\",\"account_kind\":\"email\",\"account_id\":\"acc-1\",\"show_in_inbox\":false}"_s,
            merge},
        WriteAttempt {"GrantOfAnother", "POST", u"/rest/v1/mcp_client_grants?on_conflict=user_id,client_id"_s,
            u"{\"user_id\":\"{alice}\",\"client_id\":\"assistant\",\"can_write\":true}"_s, merge},
        WriteAttempt {
            "DeleteGrantsUnfilteredByUser", "DELETE", u"/rest/v1/mcp_client_grants?client_id=eq.assistant"_s, {}, {}},
        WriteAttempt {"RenameForeignWorkspace", "PATCH", u"/rest/v1/workspaces?id=eq.{aliceWs}"_s,
            u"{\"name\":\"Bob's now\"}"_s, {}},
        WriteAttempt {"DeleteForeignWorkspaceRpc", "POST", u"/rest/v1/rpc/delete_workspace"_s,
            u"{\"p_id\":\"{aliceWs}\"}"_s, {}}),
    [](const ::testing::TestParamInfo<WriteAttempt> &info) { return std::string(info.param.name); });

// The rows go into Bob's own workspace, so the account they refer to is the one thing that can get
// them refused.
TEST_F(Isolation, ReferencesMustNameOwnAccounts)
{
    struct Case {
        const char *name;
        // May carry a query such as on_conflict, as it is put straight behind the REST path.
        QString table;
        QJsonObject row;
        int status;
    };
    // A Microsoft mailbox has its owner's id in the account id, as "m365:" and the user id. The
    // row with Bob's own id must answer 201: it shows that the same form is accepted and that the
    // 403 above it is due to the owner.
    const QList<Case> cases {
        {"meeting of another's calendar", u"meetings"_s,
            {{u"id"_s, u"cal-x-1"_s}, {u"title"_s, u"Sync"_s}, {u"start_time"_s, u"2025-03-04T09:00:00Z"_s},
                {u"end_time"_s, u"2025-03-04T10:00:00Z"_s}, {u"workspace_id"_s, bobWs},
                {u"calendar_account_id"_s, u"cal-1"_s}},
            403},
        {"message of another's mailbox", u"email_messages"_s,
            {{u"id"_s, u"imap-1"_s}, {u"account_id"_s, u"acc-1"_s}, {u"received_at"_s, u"2025-03-04T09:00:00Z"_s},
                {u"workspace_id"_s, bobWs}},
            403},
        {"message of another's Microsoft mailbox", u"email_messages"_s,
            {{u"id"_s, u"m365-1"_s}, {u"account_id"_s, QString(u"m365:"_s + alice.id)},
                {u"received_at"_s, u"2025-03-04T09:00:00Z"_s}, {u"workspace_id"_s, bobWs}},
            403},
        {"message of the own Microsoft mailbox", u"email_messages"_s,
            {{u"id"_s, u"m365-2"_s}, {u"account_id"_s, QString(u"m365:"_s + bob.id)},
                {u"received_at"_s, u"2025-03-04T09:00:00Z"_s}, {u"workspace_id"_s, bobWs}},
            201},
        {"link of another's account", u"workspace_account_links?on_conflict=workspace_id,account_kind,account_id"_s,
            {{u"workspace_id"_s, bobWs}, {u"account_kind"_s, u"calendar"_s}, {u"account_id"_s, u"cal-1"_s}}, 403},
    };
    for (const Case &c : cases) {
        const BackendReply reply = backend->post(u"/rest/v1/"_s + c.table, c.row, bob.accessToken, merge);
        EXPECT_EQ(reply.status, c.status) << c.name << " " << reply.body.constData();
    }
}

TEST_F(Isolation, SqlTextInFiltersOnlyChangesTheResult)
{
    // Text in the place of a value must be compared as a value. It then matches no row and answers
    // 200 with an empty list, just like any other id that does not exist.
    const QStringList attempts {
        u"nodes?select=id&id=eq.'%20OR%201=1%20--"_s,
        u"nodes?select=id&title=eq.x%27)%3B%20DELETE%20FROM%20nodes%3B--"_s,
        u"nodes?select=id&id=in.(\"x') OR ('1'='1\")"_s,
        u"nodes?select=id&workspace_id=eq."_s + aliceWs + u"%27%20OR%20%271%27=%271"_s,
    };
    for (const QString &query : attempts) {
        const BackendReply reply = backend->get(u"/rest/v1/"_s + query, bob.accessToken);
        EXPECT_EQ(reply.status, 200) << qPrintable(query);
        EXPECT_EQ(reply.array(), QJsonArray()) << qPrintable(query);
    }
    // Names of columns and tables and the sort order cannot be passed as bound values, so unknown
    // ones must be refused. The second attempt, for example, decodes to a column called id='x' OR
    // 1.
    const QStringList badNames {
        u"nodes?select=id,(SELECT%20email%20FROM%20users)"_s,
        u"nodes?select=*&id%3D%27x%27%20OR%201=eq.1"_s,
        u"nodes?select=*&order=id;DROP%20TABLE%20nodes"_s,
        u"nodes%3BDROP%20TABLE%20nodes?select=*"_s,
    };
    for (const QString &query : badNames) {
        const BackendReply reply = backend->get(u"/rest/v1/"_s + query, bob.accessToken);
        // The range 400 to 499 means the request was turned down; 500 or more would mean that the
        // server failed while handling it.
        EXPECT_GE(reply.status, 400) << qPrintable(query);
        EXPECT_LT(reply.status, 500) << qPrintable(query) << reply.body.constData();
    }
    // Alice's single node is still there, so none of the DELETE and DROP texts was carried out.
    EXPECT_EQ(asAlice(u"nodes?select=id"_s).size(), 1);
}

// Signs with the server's own code, so the token is well formed and nothing but the key is wrong.
QString forge(const QJsonObject &claims, const QByteArray &secret)
{
    return kirt::backend::jwt::sign(claims, secret);
}

TEST_F(Isolation, BadTokensAreRefused)
{
    // Alice's own token with its payload swapped for Bob's id: the signature no longer fits.
    const QStringList parts = alice.accessToken.split(u'.');
    // A token has three parts split by dots: header, claims and signature. The middle one is
    // base64url text of a JSON object.
    QJsonObject claims
        = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)).object();
    claims.insert(u"sub"_s, bob.id);
    // Encoded as a real token would be, without the trailing equals signs, so that the signature
    // and not the format is what fails. The header and signature are Alice's, unchanged.
    const QString tampered = parts[0] + u'.'
        + QString::fromLatin1(QJsonDocument(claims)
                                  .toJson(QJsonDocument::Compact)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + u'.' + parts[2];
    // Keeps Alice's true claims and ends in a dot, which leaves the signature part empty.
    const QString unsigned_ = u"eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0."_s + parts[1] + u'.';
    // Carries the claims with Bob's id and a signature that is right for its own secret, but that
    // secret is not the server's.
    const QString foreign = forge(claims, "a-secret-that-is-not-the-servers-one-at-all");

    struct Case {
        const char *name;
        QString token;
        QString code;
    };
    // The four cases share one code, so the reply does not tell which check failed. The last has
    // just two parts and is no token at all.
    for (const Case &c : {Case {"tampered", tampered, u"PGRST301"_s}, Case {"alg none", unsigned_, u"PGRST301"_s},
             Case {"foreign secret", foreign, u"PGRST301"_s}, Case {"garbage", u"abc.def"_s, u"PGRST301"_s}}) {
        const BackendReply reply = backend->get(u"/rest/v1/nodes?select=*"_s, c.token);
        EXPECT_EQ(reply.status, 401) << c.name;
        EXPECT_EQ(reply.object().value(u"code"_s), c.code) << c.name;
    }
    // Here the forged token stands in the apikey header, which has to be checked as strictly as
    // the access token.
    const BackendReply badKey
        = backend->send({"GET", u"/rest/v1/app_settings?select=*"_s, {}, {{"apikey", foreign.toLatin1()}}, {}, false});
    EXPECT_EQ(badKey.status, 401);
}

TEST_F(Isolation, ExpiredTokenIsRefused)
{
    const BackendUser carol = backend->createUser();
    // Shows that the token works first, so that the refusal below can only come from the clock.
    EXPECT_EQ(backend->get(u"/rest/v1/nodes?select=id"_s, carol.accessToken).status, 200);
    // One second more than an hour, by which time the token has run out.
    backend->setClockOffset(3601);
    const BackendReply expired = backend->get(u"/rest/v1/nodes?select=id"_s, carol.accessToken);
    // The clock belongs to the shared server, so it is set back before the checks; left ahead, it
    // would make the tokens of Alice and Bob expire for the tests that follow.
    backend->setClockOffset(0);
    EXPECT_EQ(expired.status, 401);
    // Differs from the code for a bad token, so a client can tell that it should renew its
    // session.
    EXPECT_EQ(expired.object().value(u"code"_s), u"PGRST303"_s);
}

TEST_F(Isolation, EndedSessionIsRefusedAtOnce)
{
    // A user of its own, because logging out Alice or Bob would break the tests that share them.
    const BackendUser dave = backend->createUser();
    ASSERT_EQ(backend->post(u"/auth/v1/logout?scope=local"_s, QJsonObject(), dave.accessToken).status, 204);
    // The token is still correctly signed and within its time, so the server must look up the
    // session and not rely on the token alone.
    const BackendReply after = backend->get(u"/rest/v1/nodes?select=id"_s, dave.accessToken);
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(
        backend->get(u"/auth/v1/user"_s, dave.accessToken).object().value(u"error_code"_s), u"session_not_found"_s);
}

TEST_F(Isolation, RequestLimitPerTokenAnswers429)
{
    // Runs on a second server, since a limit this low on the shared one would refuse requests of
    // other tests.
    LocalBackend limited(QJsonObject {{u"rate.rest_per_second"_s, 5}});
    ASSERT_TRUE(limited.start());
    const BackendUser erin = limited.createUser();
    int refused = 0;
    // Twelve quick requests against a limit of five a second: if they all fall within one second,
    // seven are refused. A slow machine may spread them out, so the test asks for just one
    // refusal.
    for (int i = 0; i < 12; ++i) {
        const BackendReply reply = limited.get(u"/rest/v1/nodes?select=id"_s, erin.accessToken);
        if (reply.status == 429) {
            ++refused;
            EXPECT_EQ(reply.object().value(u"code"_s), u"PGRST429"_s);
        }
    }
    EXPECT_GE(refused, 1);
}

} // namespace
