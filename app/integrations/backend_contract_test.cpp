// The backend client against the real local backend on a loopback port: every request form
// the stores use, and the session's life (sign-in, links, renewal, revocation, restart).

#include "integrations/auth_session.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/edge_function.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "testing/auth_mail.h"
#include "testing/backend_fixture.h"
#include "testing/case_name.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;
using kirt::testing::mailedLink;
using kirt::testing::redirectOf;
using kirt::testing::runTask;
using kirt::testing::TestClock;
using kirt::testing::totpCode;

using kirt::testing::CaseName;

namespace kirt {
namespace {

// Builds a node row from the three columns the tests need. Extra values are inserted last and
// replace a default of the same key, so a title passed in extra wins over "Task <id>".
QJsonObject node(const QString &id, const QString &workspace, const QJsonObject &extra = {})
{
    QJsonObject row {{u"id"_s, id}, {u"title"_s, QString(u"Task "_s + id)}, {u"workspace_id"_s, workspace}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// Keeps the order of the answer, so a comparison with the result also checks sorting. A row
// without an id adds an empty string instead of being dropped.
QStringList idsOf(const QJsonArray &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(u"id"_s).toString());
    return ids;
}

// Shares one running backend among the tests of a suite, while each test gets its own user,
// workspace, secret store and client. State set on the backend itself, such as a clock offset or a
// stop, therefore reaches later tests and has to be undone by the test that set it.
class ContractTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        backend = new LocalBackend();
        // The result is not checked here; SetUp asserts isRunning, so a backend that failed to
        // start shows up as a failure of each test.
        backend->start();
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    // The order matters: the session must be in the store before restoreSession reads it, and the
    // RPC needs that session to find the user's workspace. A failed assertion here keeps the test
    // body from running.
    void SetUp() override
    {
        ASSERT_TRUE(backend->isRunning());
        user = backend->createUser({}, {{u"personal_workspace"_s, true}});
        client = newClient(secrets);
        // The session the backend opened for the user, taken up as a restart would.
        storeSession(secrets, user);
        runTask(client->restoreSession());
        ASSERT_TRUE(client->hasSession());
        workspace = runTask(client->rpc(u"ensure_personal_workspace"_s)).toString();
        ASSERT_FALSE(workspace.isEmpty());
    }

    // The client gets a bare pointer to the store and does not own it, so the store has to outlive
    // the client that is returned.
    std::unique_ptr<BackendClient> newClient(SecretStore &store) const
    {
        return std::make_unique<BackendClient>(
            BackendClient::Options {{QUrl(backend->baseUrl()), backend->anonKey()}, &store});
    }

    // Writes the session under the key "session", the one the client reads at restore. A failed
    // assertion only leaves this helper, not its caller; the hasSession check after a restore is
    // what then stops a test.
    static void storeSession(SecretStore &store, const BackendUser &owner)
    {
        const auto session = AuthSession::fromAnswer(owner.session, clockNow());
        ASSERT_TRUE(session);
        ASSERT_TRUE(runTask(store.write(u"session"_s, QString::fromUtf8(QJsonDocument(session->toStored()).toJson()))));
    }

    RestQuery nodes() { return client->from(u"nodes"_s); }

    static LocalBackend *backend;
    // The declaration order of these members is needed: secrets takes its path from dir, and
    // client points to secrets. Destruction runs in reverse, so the client goes first and the
    // directory last.
    QTemporaryDir dir;
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    BackendUser user;
    std::unique_ptr<BackendClient> client;
    QString workspace;
};

LocalBackend *ContractTest::backend = nullptr;

// --- Tables

struct FilterCase {
    const char *name;
    // Receives a query already limited to the test's workspace. The prefix is passed because a
    // filter on ids must name the full stored id.
    std::function<void(RestQuery &, const QString &prefix)> filter;
    QStringList ids; // in answer order, without the prefix
};

class FilterContract : public ContractTest, public ::testing::WithParamInterface<FilterCase> { };

// Stores four rows, applies the case's filter and compares the ids with the prefix cut off again.
// The comparison is by position, so a case that expects more than one row should ask for an order.
TEST_P(FilterContract, SelectsExactlyTheRowsTheFilterNames)
{
    // One key set for all rows, as the node store sends its batches.
    // Node ids are unique across workspaces: each test gives its own a prefix.
    const QString prefix = workspace + u':';
    const auto row = [&](const QString &id, const QString &title, const QJsonValue &estimate, int stars,
                         const QJsonValue &due, bool hold) {
        return node(prefix + id, workspace,
            {{u"title"_s, title}, {u"estimate_min"_s, estimate}, {u"stars"_s, stars}, {u"due_date"_s, due},
                {u"hold"_s, hold}});
    };
    // The rows differ so that each filter has something to leave out: estimates 35, 10, 20 and
    // null, stars 1, 3, 2 and 0, two rows without a due date and one on hold. Comma, quote and
    // backslash in the ids and the reserved characters in a title test the encoding of the query.
    const QJsonArray rows {
        row(u"n1"_s, u"one"_s, 35, 1, u"2025-03-04T08:00:00.000Z"_s, false),
        row(u"n,2"_s, u"two"_s, 10, 3, u"2025-03-05T08:00:00.000Z"_s, false),
        row(u"n\"3"_s, u"a&b=c+d"_s, 20, 2, QJsonValue::Null, false),
        row(u"n\\4"_s, u"four"_s, QJsonValue::Null, 0, QJsonValue::Null, true),
    };
    runTask(nodes().upsert(rows));
    // Reading starts from a new query, and the workspace filter keeps out rows that other tests
    // left in the shared backend.
    RestQuery query = nodes();
    query.select(u"id, title"_s).eq(u"workspace_id"_s, workspace);
    GetParam().filter(query, prefix);
    QStringList ids = idsOf(runTask(query.fetch()));
    for (QString &id : ids)
        id.remove(0, prefix.size());
    EXPECT_EQ(ids, GetParam().ids) << GetParam().name;
}

// The estimates sort as 10, 20, 35 and null, which gives n,2, n"3, n1 and n\4; range(1, 2) takes
// the middle two of these. In the instant case 10:00+01:00 is 09:00 UTC, so n1, due at 08:00 UTC,
// falls out and n,2, due a day later, stays.
INSTANTIATE_TEST_SUITE_P(Reads, FilterContract,
    ::testing::Values(
        FilterCase {"OrderAscendingEmptyValuesLast", [](RestQuery &q, const QString &) { q.order(u"estimate_min"_s); },
            {u"n,2"_s, u"n\"3"_s, u"n1"_s, u"n\\4"_s}},
        FilterCase {"OrderDescendingEmptyValuesFirst",
            [](RestQuery &q, const QString &) { q.order(u"estimate_min"_s, false, RestQuery::Nulls::First); },
            {u"n\\4"_s, u"n1"_s, u"n\"3"_s, u"n,2"_s}},
        FilterCase {"EqualTextWithReservedCharacters",
            [](RestQuery &q, const QString &) { q.eq(u"title"_s, u"a&b=c+d"_s); }, {u"n\"3"_s}},
        FilterCase {"EqualBoolean", [](RestQuery &q, const QString &) { q.eq(u"hold"_s, true); }, {u"n\\4"_s}},
        FilterCase {"InAListOfIdsWithCommasQuotesAndBackslashes",
            [](RestQuery &q, const QString &p) {
                // The last entry is a single id that contains a quote, a comma and a quote between
                // two copies of n1's id. If the quoting broke, it would split into two real ids
                // and n1 would wrongly appear in the answer.
                q.in(u"id"_s, {p + u"n,2"_s, p + u"n\"3"_s, p + u"n\\4"_s, p + u"n1\",\""_s + p + u"n1"_s})
                    .order(u"estimate_min"_s);
            },
            {u"n,2"_s, u"n\"3"_s, u"n\\4"_s}},
        FilterCase {"InstantsCompareAsInstantsWithAnEncodedOffset",
            [](RestQuery &q, const QString &) { q.gte(u"due_date"_s, u"2025-03-04T10:00:00+01:00"_s); }, {u"n,2"_s}},
        FilterCase {"AtOrBeforeAndBefore",
            [](RestQuery &q, const QString &) {
                // Both dated rows pass the first filter, n,2 exactly on its bound, and the rows
                // with a null date never match. n,2 then fails because its 3 stars are not below
                // 3, which leaves n1.
                q.lte(u"due_date"_s, u"2025-03-05T08:00:00Z"_s).lt(u"stars"_s, 3).order(u"stars"_s);
            },
            {u"n1"_s}},
        FilterCase {"NullAndNotNull",
            [](RestQuery &q, const QString &) { q.notNull(u"due_date"_s).isNull(u"body"_s).order(u"stars"_s); },
            {u"n1"_s, u"n,2"_s}},
        FilterCase {"OffsetAndLimit", [](RestQuery &q, const QString &) { q.order(u"estimate_min"_s).range(1, 2); },
            {u"n\"3"_s, u"n1"_s}}),
    CaseName());

// Covers the edge where the row count equals a page of a thousand: a full page cannot tell that it
// was the last, so the reader must cope with nothing after it. With one row deleted, the first
// page is already short.
TEST_F(ContractTest, PagesOfAThousandEndAtTheFirstShortPage)
{
    QJsonArray rows;
    // The number is padded to four digits, so 7 becomes p0007. These ids carry no workspace
    // prefix, so no other test of the suite may use them.
    for (int i = 0; i < 1000; ++i)
        rows.append(node(u"p"_s + QString::number(i).rightJustified(4, u'0'), workspace, {{u"sort_order"_s, i}}));
    runTask(nodes().upsert(rows));
    RestQuery query = nodes();
    // A fixed order is what makes pages fit together without gaps or repeats, and what gives the
    // first and last row a meaning below.
    query.select(u"id,sort_order,stars"_s).eq(u"workspace_id"_s, workspace).order(u"sort_order"_s);
    const QJsonArray all = runTask(query.fetchAllPages());
    ASSERT_EQ(all.size(), 1000);
    EXPECT_EQ(all.first().toObject().value(u"id"_s).toString(), u"p0000"_s);
    EXPECT_EQ(all.last().toObject().value(u"id"_s).toString(), u"p0999"_s);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and does not
    // depend on the order in the select.
    EXPECT_EQ(all.first().toObject().keys(), (QStringList {u"id"_s, u"sort_order"_s, u"stars"_s}));
    runTask(nodes().eq(u"id"_s, u"p0999"_s).remove());
    // The same query object is run a second time, so fetchAllPages must not leave its own offset
    // or limit behind in it.
    EXPECT_EQ(runTask(query.fetchAllPages()).size(), 999);
}

TEST_F(ContractTest, AtMostOneAndExactlyOneRow)
{
    runTask(nodes().upsert(QJsonArray {node(u"a"_s, workspace), node(u"b"_s, workspace)}));
    // No match is an ordinary result here and comes back as an empty optional, not as an
    // exception.
    EXPECT_EQ(runTask(nodes().eq(u"id"_s, u"none"_s).fetchMaybeSingle()), std::nullopt);
    EXPECT_EQ(
        runTask(nodes().select(u"id"_s).eq(u"id"_s, u"a"_s).fetchMaybeSingle())->value(u"id"_s).toString(), u"a"_s);
    EXPECT_EQ(runTask(nodes().select(u"title"_s).eq(u"id"_s, u"b"_s).fetchSingle()).value(u"title"_s).toString(),
        u"Task b"_s);
    // Two matching rows are an error for both calls: the lenient one allows for zero rows, not for
    // several. A fresh query is built in each round so that the rounds share nothing.
    for (const bool maybe : {true, false}) {
        RestQuery both = nodes();
        both.eq(u"workspace_id"_s, workspace);
        try {
            if (maybe)
                runTask(both.fetchMaybeSingle());
            else
                runTask(both.fetchSingle());
            FAIL() << "two rows must fail";
        } catch (const BackendError &error) {
            EXPECT_EQ(error.status(), 406);
            EXPECT_EQ(error.code(), u"PGRST116"_s);
        }
    }
}

// The second upsert hits the stored id and sends neither body nor stars. Had the row been replaced
// instead of merged, both would have fallen back to their defaults and the text "kept" would be
// lost.
TEST_F(ContractTest, AMergeUpsertKeepsTheColumnsItDoesNotSend)
{
    runTask(nodes().upsert(node(u"m"_s, workspace, {{u"body"_s, u"kept"_s}, {u"stars"_s, 2}})));
    runTask(
        nodes().upsert(QJsonObject {{u"id"_s, u"m"_s}, {u"title"_s, u"renamed"_s}, {u"workspace_id"_s, workspace}}));
    const QJsonObject row = runTask(nodes().eq(u"id"_s, u"m"_s).fetchSingle());
    EXPECT_EQ(row.value(u"title"_s).toString(), u"renamed"_s);
    EXPECT_EQ(row.value(u"body"_s).toString(), u"kept"_s);
    EXPECT_EQ(row.value(u"stars"_s).toInteger(), 2);
}

TEST_F(ContractTest, IgnoringDuplicatesKeepsTheStoredRow)
{
    // The first field names the columns that decide whether a row already exists. The rows below
    // send workspace and day but leave user_id out.
    const UpsertOptions ignore {u"workspace_id,user_id,day"_s, true, false};
    RestQuery capacity = client->from(u"workday_capacity"_s);
    runTask(capacity.upsert(QJsonArray {QJsonObject {
                                {u"workspace_id"_s, workspace}, {u"day"_s, u"2025-03-04"_s}, {u"free_minutes"_s, 100}}},
        ignore));
    // This batch mixes a duplicate with a new row. 4 March is already stored and keeps 100 instead
    // of taking 200, while 5 March is still inserted with 300; one conflict must not drop the rest
    // of the batch.
    runTask(capacity.upsert(
        QJsonArray {QJsonObject {{u"workspace_id"_s, workspace}, {u"day"_s, u"2025-03-04"_s}, {u"free_minutes"_s, 200}},
            QJsonObject {{u"workspace_id"_s, workspace}, {u"day"_s, u"2025-03-05"_s}, {u"free_minutes"_s, 300}}},
        ignore));
    RestQuery read = client->from(u"workday_capacity"_s);
    read.select(u"day,free_minutes"_s).eq(u"workspace_id"_s, workspace).gte(u"day"_s, u"2025-03-04"_s).order(u"day"_s);
    const QJsonArray rows = runTask(read.fetch());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value(u"free_minutes"_s).toInteger(), 100);
    EXPECT_EQ(rows[1].toObject().value(u"free_minutes"_s).toInteger(), 300);
}

TEST_F(ContractTest, WritesThatAnswerTheStoredRow)
{
    const QJsonObject project = runTask(client->from(u"projects"_s)
                                            .upsertSingle(QJsonObject {{u"id"_s, u"proj-1"_s}, {u"name"_s, u"Alpha"_s},
                                                {u"workspace_id"_s, workspace}}));
    EXPECT_EQ(project.value(u"name"_s).toString(), u"Alpha"_s);
    // The client never sent created_at, so a value here shows that the row comes from the backend
    // and is not an echo of the request.
    EXPECT_FALSE(project.value(u"created_at"_s).toString().isEmpty()) << "server fills come back";

    const QJsonArray edges = runTask(client->from(u"edges"_s)
                                         .insertReturning(QJsonObject {{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"b"_s},
                                             {u"type"_s, u"related"_s}, {u"workspace_id"_s, workspace}}));
    ASSERT_EQ(edges.size(), 1);
    // The edge was sent without an id, so the number is assigned by the backend. isDouble is the
    // test for any JSON number, whole ones included.
    EXPECT_TRUE(edges[0].toObject().value(u"id"_s).isDouble());
    // A plain insert hands back no row, so the read below is what proves that it was stored. The
    // type differs from the first edge between the same two nodes.
    runTask(client->from(u"edges"_s)
                .insert(QJsonObject {{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"b"_s}, {u"type"_s, u"blocks"_s},
                    {u"workspace_id"_s, workspace}}));
    RestQuery edgeRead = client->from(u"edges"_s);
    edgeRead.eq(u"workspace_id"_s, workspace).order(u"id"_s);
    EXPECT_EQ(runTask(edgeRead.fetch()).size(), 2);
}

// Uses two rows in one workspace, so that an update or delete that ignored the name filter would
// be seen in the row that should stay as it was.
TEST_F(ContractTest, UpdatesAndDeletesReachOnlyTheFilteredRows)
{
    RestQuery areas = client->from(u"areas"_s);
    runTask(areas.insert(QJsonArray {QJsonObject {{u"workspace_id"_s, workspace}, {u"name"_s, u"Old"_s}},
        QJsonObject {{u"workspace_id"_s, workspace}, {u"name"_s, u"Other"_s}}}));
    RestQuery rename = client->from(u"areas"_s);
    // Filters have to be on the query before update or remove is called, since that call sends it.
    // A delete without a filter is refused with 400, as the error cases show.
    rename.eq(u"workspace_id"_s, workspace).eq(u"name"_s, u"Old"_s);
    runTask(rename.update(QJsonObject {{u"name"_s, u"New"_s}}));
    RestQuery names = client->from(u"areas"_s);
    names.select(u"name"_s).eq(u"workspace_id"_s, workspace);
    QStringList stored;
    for (const QJsonValue &row : runTask(names.fetch()))
        stored.append(row.toObject().value(u"name"_s).toString());
    // The query asks for no order, so the names are sorted here before they are compared.
    stored.sort();
    EXPECT_EQ(stored, (QStringList {u"New"_s, u"Other"_s}));

    RestQuery remove = client->from(u"areas"_s);
    remove.eq(u"workspace_id"_s, workspace).eq(u"name"_s, u"Other"_s);
    runTask(remove.remove());
    EXPECT_EQ(runTask(names.fetch()).size(), 1);
}

struct ErrorCase {
    const char *name;
    // Returns a task without a value, so that calls with different answers fit one signature.
    // discard adapts those that answer something.
    std::function<QCoro::Task<void>(BackendClient &, const QString &)> call;
    int status;
    const char *code;
};

// Takes the task by value, which keeps it alive in this coroutine until it is done. The answer is
// dropped, but an exception still passes through co_await to the caller.
QCoro::Task<void> discard(QCoro::Task<QJsonArray> task)
{
    co_await task;
}
QCoro::Task<void> discard(QCoro::Task<QJsonValue> task)
{
    co_await task;
}

class ErrorContract : public ContractTest, public ::testing::WithParamInterface<ErrorCase> { };

// runTask throws again what the task threw, so the error reaches this catch block. A call that
// succeeds runs into FAIL, and an exception of another type fails the test as well.
TEST_P(ErrorContract, CarriesTheBackendsStatusAndCode)
{
    try {
        runTask(GetParam().call(*client, workspace));
        FAIL() << GetParam().name;
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), GetParam().status) << GetParam().name;
        EXPECT_EQ(error.code(), QString::fromUtf8(GetParam().code)) << GetParam().name;
        EXPECT_FALSE(error.message().isEmpty());
    }
}

// Codes with the PGRST prefix are PostgREST's own, while the five-character ones are SQLSTATE
// values from the database. An unknown column gives either, depending on the way it is sent: 42703
// in a select, PGRST204 in a payload.
INSTANTIATE_TEST_SUITE_P(Errors, ErrorContract,
    ::testing::Values(ErrorCase {"UnknownTable",
                          [](BackendClient &c, const QString &) { return discard(c.from(u"no_such_table"_s).fetch()); },
                          404, "PGRST205"},
        ErrorCase {"UnknownColumnInSelect",
            [](BackendClient &c, const QString &) {
                return discard(c.from(u"nodes"_s).select(u"id,no_such_column"_s).fetch());
            },
            400, "42703"},
        ErrorCase {"UnknownColumnInAPayload",
            [](BackendClient &c, const QString &ws) {
                return discard(c.from(u"nodes"_s).upsert(node(u"x"_s, ws, {{u"score"_s, 1}})));
            },
            400, "PGRST204"},
        ErrorCase {"DeleteWithoutAFilter",
            [](BackendClient &c, const QString &) { return c.from(u"areas"_s).remove(); }, 400, "21000"},
        ErrorCase {"UnknownRPC",
            [](BackendClient &c, const QString &) { return discard(c.rpc(u"no_such_function"_s)); }, 404, "PGRST202"},
        ErrorCase {"AnRPCThatRefuses",
            [](BackendClient &c, const QString &ws) {
                // The id is that of the user's personal workspace, which the function refuses to
                // delete. The RPC test below deletes a newly created workspace through the same
                // function without an error.
                return discard(c.rpc(u"delete_workspace"_s, {{u"p_id"_s, ws}}));
            },
            400, "P0001"}),
    CaseName());

TEST_F(ContractTest, RpcAnswersAreHandedOnAsTheyCome)
{
    const QJsonValue created
        = runTask(client->rpc(u"create_workspace"_s, {{u"p_name"_s, u"Work"_s}, {u"p_color"_s, u"#0284C7"_s}}));
    // Accepts a function that answers one row as an object as well as one that answers a set of
    // rows, because rpc passes the JSON on without unwrapping it.
    const QJsonObject row = created.isArray() ? created.toArray().first().toObject() : created.toObject();
    EXPECT_EQ(row.value(u"name"_s).toString(), u"Work"_s);
    const QString id = row.value(u"id"_s).toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(runTask(client->rpc(u"delete_workspace"_s, {{u"p_id"_s, id}})).isNull()) << "204 reads as null";
    // Comparing with a JSON false is stricter than toBool, which would also turn null or a missing
    // answer into false.
    EXPECT_EQ(runTask(client->rpc(u"is_admin"_s)), QJsonValue(false));
    // A second call must find the workspace from SetUp and not create another one.
    EXPECT_EQ(runTask(client->rpc(u"ensure_personal_workspace"_s)).toString(), workspace);
}

// --- Edge functions

class FunctionContract : public ContractTest {
protected:
    // invokeEdgeFunction takes no client and goes through the SupabaseService singleton, so the
    // service needs a session of its own. The base SetUp runs first because it creates the user,
    // and the shutdown clears an instance that may already be there before initialize is called.
    void SetUp() override
    {
        ContractTest::SetUp();
        SupabaseService::shutdown();
        storeSession(serviceSecrets, user);
        runTask(
            SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &serviceSecrets));
    }
    // Runs before the members are destroyed, so the service is shut down while the secret store it
    // was given a pointer to still exists.
    void TearDown() override { SupabaseService::shutdown(); }

    QTemporaryDir serviceDir;
    SecretStore serviceSecrets {u"kirt-test"_s, serviceDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
};

TEST_F(FunctionContract, FailuresCarryStatusDecodedBodyAndReason)
{
    // The backend answers an unknown function with 404 and a JSON body; a bodiless call
    // reaches it the same way.
    for (const std::optional<QJsonObject> &body :
        {std::optional<QJsonObject>(), std::optional<QJsonObject>(QJsonObject {{u"action"_s, u"identify"_s}})}) {
        try {
            runTask(invokeEdgeFunction(u"no-such-function"_s, body));
            FAIL();
        } catch (const EdgeFunctionError &error) {
            EXPECT_EQ(error.status(), 404);
            EXPECT_EQ(error.details().toObject().value(u"error"_s).toString(), u"not_found"_s);
            EXPECT_EQ(error.reasonPhrase(), u"Not Found"_s);
            EXPECT_FALSE(error.isUnreachable());
        }
    }
}

// Stops the backend that the whole suite shares, so it has to be started again before the test
// ends.
TEST_F(FunctionContract, AnUnreachableBackendIsStatusZero)
{
    backend->stop();
    try {
        runTask(invokeEdgeFunction(u"userjot"_s, QJsonObject {{u"action"_s, u"identify"_s}}));
        // ADD_FAILURE lets the test go on, where FAIL would return at once and leave the backend
        // stopped for the tests that follow.
        ADD_FAILURE();
    } catch (const EdgeFunctionError &error) {
        EXPECT_EQ(error.status(), 0);
        EXPECT_TRUE(error.isUnreachable());
    }
    ASSERT_TRUE(backend->start());
}

// --- Storage

TEST_F(ContractTest, StorageUploadSignFetchListCopyAndRemove)
{
    // Walks one object through its whole life, and each step builds on the one before. The path
    // starts with the workspace id.
    const QString path = workspace + u"/node-1/notes-abc.txt"_s;
    const QByteArray bytes = "Grüße aus der Ablage\n";
    EXPECT_EQ(runTask(client->uploadObject(u"node-files"_s, path, bytes, {u"text/plain"_s, 3600, false})),
        u"node-files/"_s + path);
    try {
        // Sends other bytes to the same path with upsert off. The download below compares with the
        // first bytes, so it also shows that the refused upload changed nothing.
        runTask(client->uploadObject(u"node-files"_s, path, "other", {u"text/plain"_s, 3600, false}));
        FAIL() << "an existing object is never overwritten without upsert";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.code(), u"Duplicate"_s);
    }

    const QUrl signedUrl = runTask(client->createSignedUrl(u"node-files"_s, path, 3600));
    // The signed address must lie on the backend's own host, since downloadSigned refuses others.
    EXPECT_EQ(signedUrl.host(), QUrl(backend->baseUrl()).host());
    EXPECT_EQ(runTask(client->downloadSigned(signedUrl)), bytes);

    const QString copy = workspace + u"/node-2/notes-abc.txt"_s;
    runTask(client->copyObject(u"node-files"_s, path, copy));
    // The prefix is given without a trailing slash, and the listing names the object relative to
    // it: "notes-abc.txt", not the full path.
    const QJsonArray listed = runTask(client->listObjects(u"node-files"_s, workspace + u"/node-2"_s));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject().value(u"name"_s).toString(), u"notes-abc.txt"_s);

    const QJsonArray removed
        = runTask(client->removeObjects(u"node-files"_s, {path, copy, workspace + u"/none.txt"_s}));
    EXPECT_EQ(removed.size(), 2) << "missing paths are skipped";
    // The address was signed for an hour and has not run out, so the failure comes from the
    // removed object and not from the signature's age.
    EXPECT_THROW(runTask(client->downloadSigned(signedUrl)), BackendError);
}

TEST_F(ContractTest, AvatarsMayBeOverwritten)
{
    const QString path = user.id + u"/avatar_1.png"_s;
    const QByteArray png
        = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d"
                              "4944415478da63f8ffff3f0005fe02fe0def46b80000000049454e44ae426082");
    // The same upload is made twice with upsert on. The second must not fail as a duplicate, and
    // the listing must still show one object.
    runTask(client->uploadObject(u"avatars"_s, path, png, {u"image/png"_s, 3600, true}));
    runTask(client->uploadObject(u"avatars"_s, path, png, {u"image/png"_s, 3600, true}));
    EXPECT_EQ(runTask(client->listObjects(u"avatars"_s, user.id)).size(), 1);
}

TEST_F(ContractTest, SignedAddressesOfOtherHostsAreNotFetched)
{
    // The path looks like a signed storage path, so the foreign host is what gets it refused. The
    // refusal has the same type as a failed download, so callers need one catch for both.
    EXPECT_THROW(runTask(client->downloadSigned(QUrl(u"https://elsewhere.example.org/storage/v1/object/sign/x"_s))),
        BackendError);
}

// --- Auth and the session

TEST_F(ContractTest, PasswordSignInOpensASessionThatOutlivesARestart)
{
    // A store of its own keeps this sign-in apart from the session that SetUp already restored
    // into the fixture's client.
    QTemporaryDir otherDir;
    SecretStore store(u"kirt-test"_s, otherDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    {
        // The block ends the first client's life before the second one is made, so what the second
        // knows can only come from the store.
        auto first = newClient(store);
        QSignalSpy events(first.get(), &BackendClient::authStateChanged);
        try {
            runTask(first->signInWithPassword(user.email, u"wrong password"_s));
            FAIL();
        } catch (const AuthError &error) {
            EXPECT_EQ(error.code(), u"invalid_credentials"_s);
            EXPECT_EQ(error.status(), 400);
        }
        EXPECT_FALSE(first->hasSession());
        const AuthResponse response = runTask(first->signInWithPassword(user.email, user.password));
        ASSERT_TRUE(response.session);
        EXPECT_EQ(first->userId(), user.id);
        EXPECT_EQ(first->currentAal(), u"aal1"_s);
        // The spy was already listening during the wrong password, so a count of one also shows
        // that a failed sign-in raises no event.
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::SignedIn);
    }
    // The stored secret holds the session, the device store never sees it.
    const std::optional<QString> stored = runTask(store.read(u"session"_s));
    ASSERT_TRUE(stored);
    auto second = newClient(store);
    runTask(second->restoreSession());
    ASSERT_TRUE(second->hasSession());
    EXPECT_EQ(second->userId(), user.id);
    // A call that needs the user shows that the restored tokens still work, not just that some
    // session was read back.
    EXPECT_EQ(runTask(second->rpc(u"ensure_personal_workspace"_s)).toString(), workspace);
}

TEST_F(ContractTest, AnExpiredAccessTokenIsRenewedAndTheRequestSentAgain)
{
    QSignalSpy events(client.get(), &BackendClient::authStateChanged);
    const QString oldRefresh = client->session()->refreshToken;
    // Only the backend's clock moves, by two hours. The client still takes its access token for
    // valid and sends it, so this goes through the 401 answer, a renewal and a second send, not
    // through the renewal timer.
    backend->setClockOffset(2 * 3600);
    const QJsonValue answer = runTask(client->rpc(u"ensure_personal_workspace"_s));
    // Put back before the checks, because the backend is shared and a failed ASSERT would leave
    // the test with the offset still set.
    backend->setClockOffset(0);
    EXPECT_EQ(answer.toString(), workspace);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::TokenRefreshed);
    EXPECT_NE(client->session()->refreshToken, oldRefresh) << "refresh tokens rotate";
}

TEST_F(ContractTest, TheSessionIsRenewedBeforeItExpires)
{
    // A session opened on the test clock's "now", which starts at the real time.
    TestClock clock(QDateTime::currentDateTime());
    QTemporaryDir otherDir;
    SecretStore store(u"kirt-test"_s, otherDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    storeSession(store, user);
    auto renewing = newClient(store);
    runTask(renewing->restoreSession());
    // These are copies on purpose: the renewal replaces the session, and the old values are needed
    // for the comparison afterwards.
    const QString firstRefresh = renewing->session()->refreshToken;
    const QDateTime expiresAt = renewing->session()->expiresAt;

    QSignalSpy renewed(renewing.get(), &BackendClient::refreshDone);
    // Steps to 61 seconds before the expiry, where nothing may happen yet, and then to 59 seconds
    // before it, where the renewal must have started. With a token that expires in 3600 seconds
    // the steps end at 3539 and 3541.
    clock.advance(std::chrono::seconds(clock.now().secsTo(expiresAt) - 61));
    EXPECT_EQ(renewed.size(), 0);
    clock.advance(2s);
    // The test clock fires the timer, but the renewal itself is a real request that needs the
    // event loop, so this waits up to ten seconds of real time.
    ASSERT_TRUE(renewed.wait(10000));
    ASSERT_TRUE(renewing->hasSession());
    EXPECT_NE(renewing->session()->refreshToken, firstRefresh);
    EXPECT_GT(renewing->session()->expiresAt, expiresAt);
    const auto stored
        = AuthSession::fromStored(QJsonDocument::fromJson(runTask(store.read(u"session"_s))->toUtf8()).object());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->refreshToken, renewing->session()->refreshToken) << "the renewed session is kept";
}

TEST_F(ContractTest, ARevokedSessionEndsAtItsNextRenewal)
{
    QTemporaryDir otherDir;
    SecretStore store(u"kirt-test"_s, otherDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    // Both clients hold the very same session of the same user, which is why the sign-out of one
    // makes the other's tokens useless.
    storeSession(store, user);
    auto elsewhere = newClient(store);
    runTask(elsewhere->restoreSession());
    QSignalSpy events(elsewhere.get(), &BackendClient::authStateChanged);
    QSignalSpy users(elsewhere.get(), &BackendClient::userChanged);

    // The same session signs out on another device: the backend revokes it.
    runTask(client->signOut());
    EXPECT_FALSE(client->hasSession());

    // The call gets a 401, the renewal it triggers is refused too, and the session ends. The
    // caller still receives the 401 as a BackendError, the usual type for a failed RPC.
    try {
        runTask(elsewhere->rpc(u"ensure_personal_workspace"_s));
        FAIL();
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 401);
    }
    EXPECT_FALSE(elsewhere->hasSession());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::SignedOut);
    // Losing the user is reported apart from the sign-out event, through userChanged with an empty
    // id.
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(users[0][0].toString().isEmpty());
    EXPECT_EQ(runTask(store.read(u"session"_s)), std::nullopt) << "a dead session is not kept";
}

TEST_F(ContractTest, ASignUpLinkSignsInOnlyTheAppThatAskedForIt)
{
    // A random address keeps runs apart, so neither an existing account nor an older mail can be
    // picked up by mistake.
    const QString email = u"new-"_s + QUuid::createUuid().toString(QUuid::Id128) + u"@example.org"_s;
    QTemporaryDir otherDir;
    SecretStore store(u"kirt-test"_s, otherDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    auto asking = newClient(store);
    const AuthResponse response = runTask(asking->signUp(email, u"long enough password"_s,
        {{u"language"_s, u"de"_s}, {u"update_mails"_s, false}}, u"kirt://login-callback"_s));
    EXPECT_FALSE(response.session) << "the address is not confirmed yet";
    EXPECT_EQ(response.user.value(u"email"_s).toString(), email);
    // The pending flow holds the verifier without which the code in the mailed link cannot be
    // exchanged.
    EXPECT_EQ(asking->pendingFlows().size(), 1);

    const QUrl link = mailedLink(*backend, email);
    ASSERT_TRUE(link.isValid());
    // The mailed link leads to the backend, which redirects to the app's own scheme. The tests
    // hand that redirect target straight to the client, as the system would when the link is
    // opened.
    const QUrl deepLink = redirectOf(link);
    ASSERT_EQ(deepLink.scheme(), u"kirt"_s) << deepLink.toString().toStdString();

    // Another app (or a page that fires the link at us) has no verifier for this code.
    QTemporaryDir strangerDir;
    SecretStore strangerStore(u"kirt-test"_s, strangerDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    auto stranger = newClient(strangerStore);
    QSignalSpy strangerFailures(stranger.get(), &BackendClient::authCallbackFailed);
    // True means that the link was recognised as an auth link, not that it worked; the failure is
    // reported through authCallbackFailed.
    EXPECT_TRUE(runTask(stranger->handleIncomingLink(deepLink)));
    EXPECT_FALSE(stranger->hasSession());
    EXPECT_EQ(strangerFailures.size(), 1);

    QSignalSpy events(asking.get(), &BackendClient::authStateChanged);
    // The same link is used again after the stranger's attempt, so that attempt must not have used
    // up the code.
    EXPECT_TRUE(runTask(asking->handleIncomingLink(deepLink)));
    ASSERT_TRUE(asking->hasSession());
    EXPECT_EQ(asking->session()->email(), email);
    EXPECT_TRUE(asking->pendingFlows().isEmpty());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::SignedIn);

    // A code is good for one use.
    QSignalSpy failures(asking.get(), &BackendClient::authCallbackFailed);
    // By now the flow is gone as well as the code. The call still does not throw and reports the
    // second use through the signal.
    runTask(asking->handleIncomingLink(deepLink));
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(ContractTest, APasswordResetLinkRaisesTheRecoveryEvent)
{
    QTemporaryDir otherDir;
    SecretStore store(u"kirt-test"_s, otherDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    auto resetting = newClient(store);
    runTask(resetting->resetPasswordForEmail(user.email, u"kirt://login-callback"_s));
    const QUrl deepLink = redirectOf(mailedLink(*backend, user.email));
    ASSERT_EQ(deepLink.host(), u"login-callback"_s);

    QSignalSpy events(resetting.get(), &BackendClient::authStateChanged);
    EXPECT_TRUE(runTask(resetting->handleIncomingLink(deepLink)));
    EXPECT_EQ(resetting->userId(), user.id);
    // The order is part of the contract: the session is announced first and the recovery after it,
    // so a listener that reacts to the recovery already has a signed-in user.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::SignedIn);
    EXPECT_EQ(events[1][0].value<AuthChangeEvent>(), AuthChangeEvent::PasswordRecovery);
    // Shows that the recovery session may set a password without the old one. A refusal would
    // throw and fail the test.
    runTask(resetting->updateUser({{u"password"_s, u"a brand new password"_s}}));
}

TEST_F(ContractTest, AGuestSessionIsAnonymous)
{
    QTemporaryDir otherDir;
    SecretStore store(u"kirt-test"_s, otherDir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    auto guest = newClient(store);
    const AuthResponse response = runTask(guest->signInAnonymously());
    ASSERT_TRUE(response.session);
    EXPECT_TRUE(guest->isAnonymousSession());
    // The counterpart with an ordinary user makes sure that the answer is not simply true for all
    // sessions.
    EXPECT_FALSE(client->isAnonymousSession());
}

TEST_F(ContractTest, UserUpdatesAndTheUserObject)
{
    QSignalSpy events(client.get(), &BackendClient::authStateChanged);
    const QJsonObject updated = runTask(client->updateUser(
        {{u"data"_s, QJsonObject {{u"display_name"_s, u"Ada"_s}, {u"avatar_path"_s, QJsonValue::Null}}}}));
    EXPECT_EQ(updated.value(u"user_metadata"_s).toObject().value(u"display_name"_s).toString(), u"Ada"_s);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::UserUpdated);
    // The session's own copy of the user must change together with the answer, or readers of
    // session() would go on showing the old name.
    EXPECT_EQ(
        client->session()->user.value(u"user_metadata"_s).toObject().value(u"display_name"_s).toString(), u"Ada"_s);
    const QJsonObject fetched = runTask(client->getUser());
    EXPECT_EQ(fetched.value(u"id"_s).toString(), user.id);
    // A missing key would give an undefined value, for which isNull is false. The check therefore
    // proves that the key was stored with a null.
    EXPECT_TRUE(fetched.value(u"user_metadata"_s).toObject().value(u"avatar_path"_s).isNull());
}

TEST_F(ContractTest, ASecondFactorLiftsTheSessionToAal2)
{
    const QJsonObject factor = runTask(client->enrollTotp(u"Kirt"_s));
    const QString factorId = factor.value(u"id"_s).toString();
    const QString secret = factor.value(u"totp"_s).toObject().value(u"secret"_s).toString();
    ASSERT_FALSE(factorId.isEmpty());
    const QJsonObject challenge = runTask(client->challengeFactor(factorId));
    const QString code = totpCode(secret, QDateTime::currentSecsSinceEpoch());
    // Half the range is added modulo a million, so the result always differs from the right code:
    // 123456 becomes 623456 and 700000 becomes 200000. Padding keeps six digits, as when 500042
    // becomes 000042.
    const QString wrong = QString::number((code.toInt() + 500000) % 1000000).rightJustified(6, u'0');
    try {
        runTask(client->verifyFactor(factorId, challenge.value(u"id"_s).toString(), wrong));
        FAIL();
    } catch (const AuthError &error) {
        EXPECT_EQ(error.code(), u"mfa_verification_failed"_s);
    }
    // The spy starts after the failed attempt, so it counts just the events of the successful one.
    QSignalSpy events(client.get(), &BackendClient::authStateChanged);
    // The right code is sent against a new challenge, not the one that has already seen a wrong
    // code.
    const QJsonObject second = runTask(client->challengeFactor(factorId));
    runTask(client->verifyFactor(
        factorId, second.value(u"id"_s).toString(), totpCode(secret, QDateTime::currentSecsSinceEpoch())));
    EXPECT_EQ(client->currentAal(), u"aal2"_s);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0][0].value<AuthChangeEvent>(), AuthChangeEvent::MfaChallengeVerified);
    runTask(client->unenrollFactor(factorId));
    const QJsonArray factors = runTask(client->getUser()).value(u"factors"_s).toArray();
    EXPECT_TRUE(factors.isEmpty());
}


// A read the backend throttles waits the pause the answer names and goes out again; a write
// is not repeated, and its failure carries that pause.
TEST(ThrottledRequests, ReadsWaitThePauseTheAnswerNamesWritesAreNotRepeated)
{
    // Uses a backend of its own, limited to three REST requests a second, so that the limit does
    // not disturb tests on the shared one.
    LocalBackend throttling(QJsonObject {{u"rate.rest_per_second"_s, 3}});
    ASSERT_TRUE(throttling.start());
    const BackendUser owner = throttling.createUser({}, {{u"personal_workspace"_s, true}});
    QTemporaryDir dir;
    SecretStore store(u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    const auto session = AuthSession::fromAnswer(owner.session, clockNow());
    ASSERT_TRUE(session);
    ASSERT_TRUE(runTask(store.write(u"session"_s, QString::fromUtf8(QJsonDocument(session->toStored()).toJson()))));
    BackendClient reader(BackendClient::Options {{QUrl(throttling.baseUrl()), throttling.anonKey()}, &store});
    runTask(reader.restoreSession());
    ASSERT_TRUE(reader.hasSession());
    // Set up after the restore, so that the pauses armed from here on run on the test clock and
    // end when the test says so. The counters are connected after the restore too and leave its
    // requests out.
    TestClock clock(QDateTime::currentDateTime());
    int sent = 0;
    QObject::connect(&reader, &BackendClient::requestSent, [&sent] { ++sent; });

    int throttled = 0;
    QObject::connect(&reader, &BackendClient::answered, [&throttled](const HttpRequest &, int status) {
        if (status == 429)
            ++throttled;
    });

    // Five reads at once against three a second: those beyond the limit are throttled and wait.
    constexpr int reads = 5;
    int answered = 0;
    // The five reads are started without waiting in between, so they reach the backend together.
    // The callback runs when a read has its rows, which for a throttled one is after its repeat.
    for (int i = 0; i < reads; ++i) {
        QCoro::connect(reader.from(u"nodes"_s).select(u"id"_s).fetch(), &reader, [&answered](const QJsonArray &) {
            ++answered;
        });
    }
    QElapsedTimer waited;
    waited.start();
    // Waits until each first try has been answered or throttled and the next timer stands at
    // exactly one second. Moving the clock before a pause is armed would leave that pause waiting
    // for an advance that never comes. The real-time bound of ten seconds ends the loop if this
    // state is not reached.
    while ((answered + throttled < reads || clock.timeToNextTimer() != std::optional(std::chrono::milliseconds(1000)))
        && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_GE(throttled, 1);
    EXPECT_EQ(answered, reads - throttled) << "the throttled reads wait for the named pause";
    // No repeat has gone out yet. If two reads were throttled, three are answered here and five
    // requests were sent.
    EXPECT_EQ(sent, reads);

    // The backend's second has passed when the pause ends.
    const int firstThrottled = throttled;
    // Two clocks have to move: the backend's, so that its limit has room again, and the client's,
    // so that the pauses end. With the second alone, the repeats could be throttled once more.
    throttling.setClockOffset(2);
    clock.advance(1s);
    while (answered < reads && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(answered, reads);
    EXPECT_EQ(throttled, firstThrottled);
    // Each throttled read costs exactly one more request: with two of them, seven were sent for
    // five answers.
    EXPECT_EQ(sent, reads + firstThrottled);

    // Writes meet the limit as they are.
    sent = 0;
    int refusedWrites = 0;
    // An RPC is a POST and so counts as a write, even where calling it twice would do no harm. The
    // five calls run one after another against the same limit of three a second.
    for (int i = 0; i < 5; ++i) {
        try {
            runTask(reader.rpc(u"ensure_personal_workspace"_s));
        } catch (const BackendError &error) {
            ++refusedWrites;
            EXPECT_EQ(error.status(), 429);
            EXPECT_EQ(error.code(), u"PGRST429"_s);
            // The pause is handed to the caller in the error, who can then decide whether and when
            // to try again.
            EXPECT_EQ(error.retryAfter(), std::optional(std::chrono::milliseconds(1000)));
        }
    }
    // How many are refused depends on how the calls fall into the backend's seconds, so at least
    // one is asked for. The count of five requests below is exact, since a refused write must not
    // go out again.
    EXPECT_GE(refusedWrites, 1);
    EXPECT_EQ(sent, 5);
}

} // namespace
} // namespace kirt
