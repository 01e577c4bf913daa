/*
 * Tests the workspace calls and the backend fixture over HTTP against a running server. The
 * WorkspaceRpcs tests use the suite's shared backend and make their own users, whose access tokens
 * decide what each request may see or change. The LocalBackendFixture tests each start a backend
 * of their own, because they stop it, run the executable beside it or replace it with a process
 * started by hand.
 */
#include "testing/backend_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

class WorkspaceRpcs : public kirt::testing::BackendSuite {
protected:
    // Name and colour are JSON values rather than strings, so that a test can also send null. The
    // icon is null in every call made through here.
    static BackendReply create(const BackendUser &user, const QJsonValue &name, const QJsonValue &colour)
    {
        return backend->rpc(u"create_workspace"_s,
            {{u"p_name"_s, name}, {u"p_color"_s, colour}, {u"p_icon"_s, QJsonValue::Null}}, user.accessToken);
    }
};

TEST_F(WorkspaceRpcs, PersonalWorkspaceIsMadeOnceInTheUsersLanguage)
{
    // The language has to be in the metadata before the first call, since that call fixes the
    // workspace's name.
    const BackendUser user = backend->createUser({}, {{u"user_metadata"_s, QJsonObject {{u"language"_s, u"de"_s}}}});
    const BackendReply first = backend->rpc(u"ensure_personal_workspace"_s, {}, user.accessToken);
    ASSERT_EQ(first.status, 200);
    EXPECT_TRUE(first.json().isString());
    // A repeated call must find the existing membership and answer the same id instead of creating
    // a second workspace.
    EXPECT_EQ(backend->rpc(u"ensure_personal_workspace"_s, {}, user.accessToken).json(), first.json());
    // The blanks around the name test the trimming: the list below expects "Work". The lower-case
    // colour must come back as it was sent.
    ASSERT_EQ(create(user, u"  Work  "_s, u"#123abc"_s).status, 200);
    // The oldest membership stays the personal workspace.
    EXPECT_EQ(backend->rpc(u"ensure_personal_workspace"_s, {}, user.accessToken).json(), first.json());
    // Exactly two rows show that the three calls for the personal workspace created just one.
    // Sorting by creation time puts it before "Work".
    const QJsonArray workspaces
        = backend->get(u"/rest/v1/workspaces?select=name,color&order=created_at.asc"_s, user.accessToken).array();
    EXPECT_EQ(workspaces,
        (QJsonArray {QJsonObject {{u"name"_s, u"Persönlich"_s}, {u"color"_s, u"#0284C7"_s}},
            QJsonObject {{u"name"_s, u"Work"_s}, {u"color"_s, u"#123abc"_s}}}));
    // Reads the oldest membership straight from the table; it must name the same workspace as the
    // call did, or the two ways of finding the personal one would disagree.
    const QJsonArray memberships = backend
                                       ->get(u"/rest/v1/workspace_members?select=workspace_id&user_id=eq."_s + user.id
                                               + u"&order=created_at.asc&limit=1",
                                           user.accessToken)
                                       .array();
    EXPECT_EQ(memberships, (QJsonArray {QJsonObject {{u"workspace_id"_s, first.json()}}}));
}

TEST_F(WorkspaceRpcs, CreateAnswersTheRowAndChecksItsInput)
{
    const BackendUser user = backend->createUser();
    const BackendReply made = create(user, u"Side"_s, u"#00FF00"_s);
    ASSERT_EQ(made.status, 200);
    const QJsonObject row = made.object();
    // Checks for the keys rather than their values, because the icon is null here and must still
    // be present in the row.
    for (const QString &key : {u"id"_s, u"name"_s, u"color"_s, u"icon"_s, u"created_at"_s, u"work_start_hour"_s,
             u"work_end_hour"_s, u"rail_start_hour"_s, u"rail_end_hour"_s})
        EXPECT_TRUE(row.contains(key)) << qPrintable(key);
    // The caller sends no hours; 18 is the value that creation writes by itself.
    EXPECT_EQ(row.value(u"work_end_hour"_s), QJsonValue(18));

    struct Case {
        QJsonValue name;
        QJsonValue colour;
        QString reason;
    };
    // Each case spoils a single field, so the reason shows which check refused it. The 81 letters
    // are one more than the limit of 80, the blanks are empty once trimmed, null reads as an empty
    // name, and "#12345" is one digit short.
    for (const Case &c :
        {Case {u"   "_s, u"#000000"_s, u"invalid_name"_s}, Case {QString(81, u'n'), u"#000000"_s, u"invalid_name"_s},
            Case {QJsonValue::Null, u"#000000"_s, u"invalid_name"_s}, Case {u"Ok"_s, u"red"_s, u"invalid_color"_s},
            Case {u"Ok"_s, u"#12345"_s, u"invalid_color"_s}}) {
        const BackendReply reply = create(user, c.name, c.colour);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.object().value(u"code"_s), u"P0001"_s);
        EXPECT_EQ(reply.object().value(u"message"_s), c.reason);
    }
    // An argument that the function does not list makes the call answer like an unknown function:
    // 404 with the same code as the nonexistent name below, not a complaint about the value.
    const BackendReply unknownArgument
        = backend->rpc(u"create_workspace"_s, {{u"p_name"_s, u"x"_s}, {u"p_owner"_s, u"y"_s}}, user.accessToken);
    EXPECT_EQ(unknownArgument.status, 404);
    EXPECT_EQ(unknownArgument.object().value(u"code"_s), u"PGRST202"_s);
    EXPECT_EQ(backend->rpc(u"no_such_function"_s, {}, user.accessToken).object().value(u"code"_s), u"PGRST202"_s);
}

TEST_F(WorkspaceRpcs, DeleteRemovesEverythingOfTheWorkspaceButNeverThePersonalOne)
{
    const BackendUser user = backend->createUser();
    const QString personal = backend->personalWorkspace(user);
    const QString side = create(user, u"Side"_s, u"#00FF00"_s).object().value(u"id"_s).toString();
    // A failed ASSERT leaves just this lambda, not the test, so the remaining steps still run
    // after a write that was refused. The table and the reply's body are printed to tell which one
    // it was.
    const auto write = [&](const QString &table, const QJsonObject &row) {
        const BackendReply reply = backend->post(u"/rest/v1/"_s + table, row, user.accessToken);
        ASSERT_EQ(reply.status, 201) << qPrintable(table) << reply.body.constData();
    };
    // Both workspaces get the same kinds of rows, so that the checks after the deletion notice
    // rows left behind as well as rows wrongly taken from the other workspace. The workspace id
    // within each row id keeps the two sets apart.
    for (const QString &ws : {personal, side}) {
        write(u"nodes"_s, {{u"id"_s, QString(u"n-"_s + ws)}, {u"title"_s, u"t"_s}, {u"workspace_id"_s, ws}});
        write(u"projects"_s, {{u"id"_s, QString(u"p-"_s + ws)}, {u"name"_s, u"p"_s}, {u"workspace_id"_s, ws}});
        write(
            u"email_accounts"_s, {{u"id"_s, QString(u"acc-"_s + ws)}, {u"workspace_id"_s, ws}, {u"name"_s, u"Mail"_s}});
    }

    // Tried while the user still has two workspaces: the refusal must come from this being the
    // oldest membership, not from its being the last one left.
    const BackendReply personalRefused = backend->rpc(u"delete_workspace"_s, {{u"p_id"_s, personal}}, user.accessToken);
    EXPECT_EQ(personalRefused.status, 400);
    EXPECT_EQ(personalRefused.object().value(u"message"_s), u"personal_workspace"_s);

    ASSERT_EQ(backend->rpc(u"delete_workspace"_s, {{u"p_id"_s, side}}, user.accessToken).status, 204);
    // The three tables cover both ways of deletion: accounts are removed with their own data
    // first, nodes and projects by the plain list of tables. One row, that of the personal
    // workspace, must remain in each.
    for (const QString &table : {u"nodes"_s, u"projects"_s, u"email_accounts"_s}) {
        const QJsonArray rows
            = backend->get(u"/rest/v1/"_s + table + u"?select=workspace_id", user.accessToken).array();
        EXPECT_EQ(rows, (QJsonArray {QJsonObject {{u"workspace_id"_s, personal}}})) << qPrintable(table);
    }
    EXPECT_EQ(backend->get(u"/rest/v1/workspaces?select=id"_s, user.accessToken).array(),
        (QJsonArray {QJsonObject {{u"id"_s, personal}}}));
}

TEST_F(WorkspaceRpcs, AdminRightComesFromTheServerOnly)
{
    const BackendUser plain = backend->createUser();
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    EXPECT_EQ(backend->rpc(u"is_admin"_s, {}, plain.accessToken).json(), QJsonValue(false));
    EXPECT_EQ(backend->rpc(u"is_admin"_s, {}, admin.accessToken).json(), QJsonValue(true));
    // Without an access token the call is still answered, with false rather than a refusal.
    EXPECT_EQ(backend->rpc(u"is_admin"_s, {}, {}).json(), QJsonValue(false));
    // Admins write the text overrides; everyone reads them, even without signing in.
    const BackendReply written = backend->post(u"/rest/v1/translation_overrides"_s,
        QJsonObject {
            {u"key"_s, u"home_title"_s}, {u"lang"_s, u"en"_s}, {u"value"_s, u"Board"_s}, {u"base_value"_s, u"Home"_s}},
        admin.accessToken, {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    ASSERT_EQ(written.status, 201) << written.body.constData();
    // The request names no author; the server fills in the id of the signed-in admin.
    EXPECT_EQ(written.array()[0].toObject().value(u"updated_by"_s), admin.id);
    EXPECT_EQ(backend->get(u"/rest/v1/translation_overrides?select=key,lang,value,base_value"_s).array().size(), 1);
    // A signed-in user without the admin right gets an explicit 403, not a success that deleted
    // nothing.
    const BackendReply refused
        = backend->del(u"/rest/v1/translation_overrides?key=eq.home_title&lang=eq.en"_s, plain.accessToken);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.object().value(u"message"_s), u"admin_required"_s);
}

// Stops and restarts one backend object. Port, key and data must stay the same, or tokens and
// addresses that a test holds from before the restart would no longer work.
TEST(LocalBackendFixture, RestartKeepsPortAndData)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const quint16 port = backend.port();
    const BackendUser user = backend.createUser();
    const QString ws = backend.personalWorkspace(user);
    ASSERT_EQ(
        backend
            .post(u"/rest/v1/nodes"_s,
                QJsonObject {{u"id"_s, u"kept"_s}, {u"title"_s, u"t"_s}, {u"workspace_id"_s, ws}}, user.accessToken)
            .status,
        201);
    const QString key = backend.anonKey();

    backend.stop();
    EXPECT_FALSE(backend.isRunning());
    // Status 0 is what the fixture reports when no server answers, as opposed to an HTTP error
    // from a running one.
    EXPECT_EQ(backend.get(u"/rest/v1/nodes?select=id"_s, user.accessToken).status, 0);

    ASSERT_TRUE(backend.start());
    EXPECT_EQ(backend.port(), port);
    EXPECT_EQ(backend.anonKey(), key);
    // Sessions, secrets and rows survive: the same token still reads the same row.
    EXPECT_EQ(backend.get(u"/rest/v1/nodes?select=id"_s, user.accessToken).array(),
        (QJsonArray {QJsonObject {{u"id"_s, u"kept"_s}}}));
}

// Runs the executable as a second process on the data directory of a running server. The server
// must then accept the new account without a restart.
TEST(LocalBackendFixture, CommandLineMakesAnAdminAndPrintsTheKey)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    QProcess process;
    process.start(QStringLiteral(KIRT_BACKEND_EXECUTABLE),
        {u"create-admin"_s, u"--data"_s, backend.dataDir(), u"--config"_s, backend.configFile(), u"--email"_s,
            u"ops@example.com"_s});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    // The password is generated by the command, so the test has to read it from the output. The
    // label is ten characters long, hence the 10 below; everything after it, less the surrounding
    // blanks and line end, is taken as the password, which must therefore be printed last.
    const qsizetype at = output.indexOf(u"password: "_s);
    ASSERT_GE(at, 0);
    const QString password = output.mid(at + 10).trimmed();
    const BackendReply session = backend.post(u"/auth/v1/token?grant_type=password"_s,
        QJsonObject {{u"email"_s, u"ops@example.com"_s}, {u"password"_s, password}});
    ASSERT_EQ(session.status, 200);
    // Signing in proves the password; this call, made with the new session's token, proves the
    // admin right.
    EXPECT_EQ(
        backend.rpc(u"is_admin"_s, {}, session.object().value(u"access_token"_s).toString()).json(), QJsonValue(true));
}

TEST(LocalBackendFixture, TestHooksNeedTheTestMode)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    // The fixture is started once and stopped to obtain a port, a data directory and a
    // configuration, which the process below then takes over. Its command line leaves out
    // "--test-mode".
    backend.stop();
    QProcess process;
    process.start(QStringLiteral(KIRT_BACKEND_EXECUTABLE),
        {u"--port"_s, QString::number(backend.port()), u"--data"_s, backend.dataDir(), u"--config"_s,
            backend.configFile(), u"--quiet"_s});
    // The first output serves as the sign that the server is up; requests sent earlier could fail
    // for want of a listener.
    ASSERT_TRUE(process.waitForReadyRead(30000));
    const BackendReply health = backend.get(u"/_test/health"_s);
    const BackendReply users = backend.post(u"/_test/users"_s, QJsonObject {{u"email"_s, u"x@example.com"_s}});
    // Both replies are in hand, so the process is ended before they are compared. With status 404
    // the hooks look like paths that do not exist; a server that did not answer would give 0 and
    // fail the test.
    process.terminate();
    process.waitForFinished(10000);
    EXPECT_EQ(health.status, 404);
    EXPECT_EQ(users.status, 404);
}

} // namespace
