/*
 * Drives the table interface over HTTP requests against a running backend and checks status, error
 * code, headers and rows. SetUp gives a test its own user and workspace, node() builds a valid
 * row, upsert() and read() send requests as that user, and ids() reduces a reply to what most
 * comparisons need. Steps that later checks depend on use ASSERT, the checks themselves mainly
 * EXPECT. The server keeps the rows of earlier tests, so ids must not clash between tests and
 * reads have to be narrowed by filter or by user.
 */
#include "testing/backend_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

const Headers mergeRepresentation {{"Prefer", "resolution=merge-duplicates,return=representation"}};
// Asks for one bare object in place of an array. Tests that also need a Prefer header take the
// pair out with first(), because headers are passed as one list.
const Headers singleObject {{"Accept", "application/vnd.pgrst.object+json"}};

// One server for the whole suite; each test works in a workspace of its own.
class RestTable : public kirt::testing::BackendSuite {
protected:
    // A fatal failure here keeps googletest from running the test body. With an empty workspace
    // the filters and payloads built from it would fail in misleading ways.
    void SetUp() override
    {
        user = backend->createUser();
        workspace = backend->personalWorkspace(user);
        ASSERT_FALSE(workspace.isEmpty());
    }

    // Holds what a node needs to be accepted, so a test names just the columns it is about.
    QJsonObject node(const QString &id, const QJsonObject &extra = {}) const
    {
        QJsonObject row {{u"id"_s, id}, {u"title"_s, QString(u"Task "_s + id)}, {u"kind"_s, u"task"_s},
            {u"status"_s, u"open"_s}, {u"workspace_id"_s, workspace}};
        // insert() replaces an existing key, so extra can override the base values as well:
        // {status: done} wins over "open".
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }
    // The table argument may carry a query, as in "workday_capacity?on_conflict=...".
    BackendReply upsert(const QString &table, const QJsonValue &rows, const Headers &headers = {})
    {
        Headers all = headers;
        // The merge preference is added just when no headers are given. A caller passing its own
        // list has to include the resolution, or the request becomes a plain insert.
        if (all.isEmpty())
            all.append(qMakePair(QByteArray("Prefer"), QByteArray("resolution=merge-duplicates")));
        return backend->post(u"/rest/v1/"_s + table, rows, user.accessToken, all);
    }
    BackendReply read(const QString &pathAndQuery, const Headers &headers = {})
    {
        return backend->get(u"/rest/v1/"_s + pathAndQuery, user.accessToken, headers);
    }
    // Keeps the order of the reply, so comparing with a list checks the sorting too.
    QStringList ids(const BackendReply &reply)
    {
        QStringList out;
        for (const QJsonValue &row : reply.array())
            out.append(row.toObject().value(u"id"_s).toString());
        return out;
    }

    BackendUser user;
    QString workspace;
};

TEST_F(RestTable, FiltersOrderAndPagesRows)
{
    // The rows differ so that the cases can tell them apart: n4 has a null estimate, n3 alone has
    // a goal, n1 and n2 alone have a due date, and n4 alone is done.
    QJsonArray rows;
    rows.append(
        node(u"n1"_s, {{u"estimate_min"_s, 20}, {u"due_date"_s, u"2025-03-01T08:00:00.000Z"_s}, {u"stars"_s, 3}}));
    rows.append(
        node(u"n2"_s, {{u"estimate_min"_s, 10}, {u"due_date"_s, u"2025-03-05T08:00:00.000Z"_s}, {u"stars"_s, 0}}));
    rows.append(node(u"n3"_s, {{u"estimate_min"_s, 30}, {u"goal_id"_s, u"g1"_s}, {u"stars"_s, 1}}));
    rows.append(node(u"n4"_s, {{u"estimate_min"_s, QJsonValue::Null}, {u"status"_s, u"done"_s}}));
    // All four rows go in one request. The body is printed on failure because it holds the
    // server's error.
    const BackendReply stored = upsert(u"nodes"_s, rows);
    ASSERT_EQ(stored.status, 201) << stored.body.constData();

    const QString base = u"nodes?select=id&workspace_id=eq."_s + workspace;
    struct Case {
        QString query;
        QStringList expected;
    };
    // A few traces: 09:00 at +01:00 is 08:00 UTC, exactly the due date of n1, so gte keeps it. The
    // lt case stands on the due date of n2 and leaves n2 out, while lte on the same instant keeps
    // it. "hold=eq.false" finds n4 although it was stored without that column, so the default is
    // what is compared. Offset 1 with limit 2 skips n1 and takes n2 and n3.
    const QList<Case> cases {
        {u"&order=estimate_min.asc.nullslast"_s, {u"n2"_s, u"n1"_s, u"n3"_s, u"n4"_s}},
        {u"&order=estimate_min.asc.nullsfirst"_s, {u"n4"_s, u"n2"_s, u"n1"_s, u"n3"_s}},
        {u"&order=estimate_min.desc.nullslast"_s, {u"n3"_s, u"n1"_s, u"n2"_s, u"n4"_s}},
        // Without a nulls modifier, nulls sort as the largest value.
        {u"&order=estimate_min.desc"_s, {u"n4"_s, u"n3"_s, u"n1"_s, u"n2"_s}},
        {u"&id=in.(\"n1\",\"n3\",\"missing\")&order=id.asc"_s, {u"n1"_s, u"n3"_s}},
        {u"&id=in.()"_s, {}},
        {u"&goal_id=not.is.null"_s, {u"n3"_s}},
        {u"&due_date=is.null&order=id.asc"_s, {u"n3"_s, u"n4"_s}},
        // Instants compare as instants, whatever offset the filter is written in.
        {u"&due_date=gte.2025-03-01T09:00:00%2B01:00&order=id.asc"_s, {u"n1"_s, u"n2"_s}},
        {u"&due_date=lt.2025-03-05T08:00:00Z"_s, {u"n1"_s}},
        {u"&due_date=lte.2025-03-05T08:00:00.000000Z&order=id.desc"_s, {u"n2"_s, u"n1"_s}},
        {u"&stars=gte.1&order=stars.desc"_s, {u"n1"_s, u"n3"_s}},
        {u"&hold=eq.false&status=eq.done"_s, {u"n4"_s}},
        {u"&order=id.asc&offset=1&limit=2"_s, {u"n2"_s, u"n3"_s}},
        {u"&order=id.asc&offset=4&limit=1000"_s, {}},
    };
    // EXPECT lets the remaining cases run after a failure, and the query printed with it tells
    // which one failed.
    for (const Case &c : cases) {
        const BackendReply reply = read(base + c.query);
        EXPECT_EQ(reply.status, 200) << qPrintable(c.query) << reply.body.constData();
        EXPECT_EQ(ids(reply), c.expected) << qPrintable(c.query);
    }
    // A page says where its rows stand in the whole result.
    EXPECT_EQ(read(base + u"&order=id.asc&offset=1&limit=2"_s).header("content-range"), "1-2/*");
    // Positions count from zero and include the last row, so four rows are 0-3. The star after the
    // slash stands for a total that was not asked for.
    EXPECT_EQ(read(base + u"&order=id.asc"_s).header("content-range"), "0-3/*");
    // Offset 4 lies just past the last position, 3. An empty page has no first or last row to
    // name, and the status stays a success as the cases above show.
    EXPECT_EQ(read(base + u"&order=id.asc&offset=4&limit=1000"_s).header("content-range"), "*/*");
}

TEST_F(RestTable, AnswersStoredTypesAndDefaults)
{
    // The values are chosen for their types: a whole number written as a real, a true fraction, an
    // array and a plain date.
    ASSERT_EQ(upsert(u"nodes"_s,
                  node(u"typed"_s,
                      {{u"stars"_s, 7.0}, {u"sort_order"_s, 1.5}, {u"tag_ids"_s, QJsonArray {u"t1"_s}},
                          {u"recurrence_until"_s, u"2025-12-31"_s}}))
                  .status,
        201);
    // With singleObject the reply is the row itself, so object() can be used without unpacking an
    // array.
    const QJsonObject row = read(u"nodes?select=*&id=eq.typed"_s, singleObject).object();
    // A whole real comes back as an integer; reals and arrays keep their kind.
    EXPECT_EQ(row.value(u"stars"_s), QJsonValue(7));
    EXPECT_EQ(row.value(u"sort_order"_s).toDouble(), 1.5);
    EXPECT_EQ(row.value(u"tag_ids"_s).toArray(), QJsonArray {u"t1"_s});
    // A date column gives back the same ten characters and is not widened to an instant at
    // midnight.
    EXPECT_EQ(row.value(u"recurrence_until"_s), u"2025-12-31"_s);
    // None of the next columns was sent, so their values come from the server's defaults.
    EXPECT_EQ(row.value(u"defer_count"_s), QJsonValue(0));
    EXPECT_EQ(row.value(u"hold"_s), QJsonValue(false));
    EXPECT_EQ(row.value(u"recurrence_anchor"_s), u"due_date"_s);
    EXPECT_TRUE(row.value(u"created_at"_s).toString().endsWith(u'Z'));
    // The star stands for the visible columns, and own_stars is not among them.
    EXPECT_FALSE(row.contains(u"own_stars"_s));
}

TEST_F(RestTable, SingleObjectNeedsExactlyOneRow)
{
    // Two rows are stored so that the workspace filter below matches more than one.
    ASSERT_EQ(upsert(u"nodes"_s, QJsonArray {node(u"a"_s), node(u"b"_s)}).status, 201);
    const BackendReply one = read(u"nodes?select=id,title&id=eq.a"_s, singleObject);
    EXPECT_EQ(one.status, 200);
    // Comparing whole objects also proves that no column beyond the two selected is sent.
    EXPECT_EQ(one.object(), (QJsonObject {{u"id"_s, u"a"_s}, {u"title"_s, u"Task a"_s}}));
    // The first filter matches no row and the second matches both a and b. Too few and too many
    // get the same answer, 406 with PGRST116.
    for (const QString &filter : QStringList {u"id=eq.none"_s, u"workspace_id=eq."_s + workspace}) {
        const BackendReply reply = read(u"nodes?select=id&"_s + filter, singleObject);
        EXPECT_EQ(reply.status, 406);
        EXPECT_EQ(reply.object().value(u"code"_s), u"PGRST116"_s);
    }
}

TEST_F(RestTable, MergeUpsertKeepsAbsentColumns)
{
    // body and stars are the values that the second request leaves out and must not reset.
    ASSERT_EQ(upsert(u"nodes"_s, node(u"m"_s, {{u"body"_s, u"keep me"_s}, {u"stars"_s, 2}})).status, 201);
    // The second payload has no body, stars, kind or status. Its own header list switches off the
    // helper's default, so it names the merge resolution itself and adds the single-object form.
    const BackendReply reply = upsert(u"nodes"_s,
        QJsonObject {{u"id"_s, u"m"_s}, {u"title"_s, u"Renamed"_s}, {u"workspace_id"_s, workspace}},
        {{"Prefer", "resolution=merge-duplicates,return=representation"}, singleObject.first()});
    // An upsert answers 201 even when it changed an existing row instead of creating one.
    ASSERT_EQ(reply.status, 201) << reply.body.constData();
    EXPECT_EQ(reply.object().value(u"title"_s), u"Renamed"_s);
    EXPECT_EQ(reply.object().value(u"body"_s), u"keep me"_s);
    EXPECT_EQ(reply.object().value(u"stars"_s), QJsonValue(2));
}

TEST_F(RestTable, IgnoreDuplicatesKeepsTheStoredRow)
{
    // Passed to upsert() in place of its default, so a conflict leaves the stored row alone rather
    // than merging into it.
    const Headers ignore {{"Prefer", "resolution=ignore-duplicates"}};
    // user_id is part of the conflict key although no row below sends it. The duplicate can be
    // recognised because the server fills that column from the token.
    const QString path = u"workday_capacity?on_conflict=workspace_id,user_id,day"_s;
    ASSERT_EQ(upsert(path,
                  QJsonArray {QJsonObject {
                      {u"workspace_id"_s, workspace}, {u"day"_s, u"2025-03-04"_s}, {u"free_minutes"_s, 120}}},
                  ignore)
                  .status,
        201);
    // The first row repeats the stored day with 30 minutes, the second is new. Sending them
    // together checks that a skipped duplicate does not take the rest of the batch with it.
    ASSERT_EQ(
        upsert(path,
            QJsonArray {
                QJsonObject {{u"workspace_id"_s, workspace}, {u"day"_s, u"2025-03-04"_s}, {u"free_minutes"_s, 30}},
                QJsonObject {{u"workspace_id"_s, workspace}, {u"day"_s, u"2025-03-05"_s}, {u"free_minutes"_s, 60}}},
            ignore)
            .status,
        201);
    const QJsonArray rows
        = read(u"workday_capacity?select=day,free_minutes&workspace_id=eq."_s + workspace + u"&order=day.asc").array();
    // Day 04 still has its 120 minutes, not 30, and day 05 was added with 60.
    EXPECT_EQ(rows,
        (QJsonArray {QJsonObject {{u"day"_s, u"2025-03-04"_s}, {u"free_minutes"_s, 120}},
            QJsonObject {{u"day"_s, u"2025-03-05"_s}, {u"free_minutes"_s, 60}}}));
}

TEST_F(RestTable, OwnerColumnComesFromTheToken)
{
    // The payload has no user_id. The reply must show the id of the signed-in user in that column.
    const BackendReply made = upsert(u"daily_band_plans?on_conflict=workspace_id,user_id,day"_s,
        QJsonObject {{u"workspace_id"_s, workspace}, {u"day"_s, u"2025-03-04"_s}, {u"note"_s, u"review"_s}},
        {{"Prefer", "resolution=merge-duplicates,return=representation"}, singleObject.first()});
    ASSERT_EQ(made.status, 201) << made.body.constData();
    EXPECT_EQ(made.object().value(u"user_id"_s), user.id);
    // A review-only row reads as an empty plan.
    EXPECT_EQ(made.object().value(u"entries"_s), QJsonArray());
    // A foreign user_id is refused with 403 rather than silently replaced by the caller's own id.
    const BackendReply other = upsert(u"daily_band_plans?on_conflict=workspace_id,user_id,day"_s,
        QJsonObject {{u"workspace_id"_s, workspace}, {u"user_id"_s, u"someone-else"_s}, {u"day"_s, u"2025-03-05"_s}});
    EXPECT_EQ(other.status, 403);
    EXPECT_EQ(other.object().value(u"code"_s), u"42501"_s);
}

TEST_F(RestTable, PlainInsertRefusesDuplicatesAndAnswersRows)
{
    // Sent with post() and no resolution, since upsert() would add the merge preference. The first
    // edge leaves out its type to show the default.
    const BackendReply first = backend->post(u"/rest/v1/edges"_s,
        QJsonArray {QJsonObject {{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"b"_s}, {u"workspace_id"_s, workspace}},
            QJsonObject {{u"from_node"_s, u"b"_s}, {u"to_node"_s, u"c"_s}, {u"type"_s, u"related"_s},
                {u"workspace_id"_s, workspace}}},
        user.accessToken, {{"Prefer", "return=representation"}});
    ASSERT_EQ(first.status, 201);
    // Must hold before the lines below index into the array.
    ASSERT_EQ(first.array().size(), 2);
    EXPECT_EQ(first.array()[0].toObject().value(u"type"_s), u"blocks"_s);
    // Edge ids are numbers made by the server, and they grow in the order of the payload.
    EXPECT_LT(
        first.array()[0].toObject().value(u"id"_s).toInteger(), first.array()[1].toObject().value(u"id"_s).toInteger());

    ASSERT_EQ(
        backend
            ->post(u"/rest/v1/projects"_s,
                QJsonObject {{u"id"_s, u"p1"_s}, {u"name"_s, u"P"_s}, {u"workspace_id"_s, workspace}}, user.accessToken)
            .status,
        201);
    // The same id a second time, with another name and no resolution preference, is a conflict.
    // 23505 is PostgreSQL's code for a unique violation.
    const BackendReply again = backend->post(u"/rest/v1/projects"_s,
        QJsonObject {{u"id"_s, u"p1"_s}, {u"name"_s, u"Q"_s}, {u"workspace_id"_s, workspace}}, user.accessToken);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.object().value(u"code"_s), u"23505"_s);
}

TEST_F(RestTable, UpdateAndDeleteReachOnlyFilteredRows)
{
    // Three rows, so that a write reaching too far would show on the ones it should not touch.
    ASSERT_EQ(upsert(u"nodes"_s, QJsonArray {node(u"u1"_s), node(u"u2"_s), node(u"u3"_s)}).status, 201);
    // Asking for the representation turns the answer from 204 into 200 with the changed rows.
    const BackendReply patched = backend->patch(u"/rest/v1/nodes?id=eq.u1"_s, QJsonObject {{u"title"_s, u"Changed"_s}},
        user.accessToken, {{"Prefer", "return=representation"}});
    ASSERT_EQ(patched.status, 200);
    EXPECT_EQ(patched.array().size(), 1);
    EXPECT_EQ(patched.array()[0].toObject().value(u"title"_s), u"Changed"_s);
    // A filter that matches nothing is not an error: the update answers 204 just as if it had
    // changed rows.
    EXPECT_EQ(
        backend->patch(u"/rest/v1/nodes?id=eq.nothing"_s, QJsonObject {{u"title"_s, u"x"_s}}, user.accessToken).status,
        204);

    // The element is unquoted here, which the in-list form allows as long as it holds no comma or
    // quote.
    EXPECT_EQ(backend->del(u"/rest/v1/nodes?id=in.(u2)"_s, user.accessToken).status, 204);
    EXPECT_EQ(ids(read(u"nodes?select=id&workspace_id=eq."_s + workspace + u"&order=id.asc")),
        (QStringList {u"u1"_s, u"u3"_s}));

    // A write without any filter would reach the whole table, so both methods must refuse it. The
    // body is valid for an update, which leaves the missing filter as the cause of the 400.
    for (const QByteArray &method : {QByteArray("PATCH"), QByteArray("DELETE")}) {
        const BackendReply reply = backend->send({method, u"/rest/v1/nodes"_s, "{\"title\":\"all\"}",
            {{"Content-Type", "application/json"}}, user.accessToken});
        EXPECT_EQ(reply.status, 400) << method.constData();
        EXPECT_EQ(reply.object().value(u"code"_s), u"21000"_s);
    }
    // The same two rows as before the loop: neither refused request deleted anything.
    EXPECT_EQ(ids(read(u"nodes?select=id&workspace_id=eq."_s + workspace + u"&order=id.asc")),
        (QStringList {u"u1"_s, u"u3"_s}));
}

TEST_F(RestTable, DeletingANodeTakesItsSubtreeCommentsAndEdges)
{
    // root holds child, and child holds grandchild. The rows detached and other have no parent and
    // must survive.
    const QJsonArray rows {node(u"root"_s), node(u"child"_s, {{u"parent_id"_s, u"root"_s}}),
        node(u"grandchild"_s, {{u"parent_id"_s, u"child"_s}}), node(u"detached"_s), node(u"other"_s)};
    ASSERT_EQ(upsert(u"nodes"_s, rows).status, 201);
    // A stored cycle through the root must not loop.
    ASSERT_EQ(
        backend->patch(
                   u"/rest/v1/nodes?id=eq.root"_s, QJsonObject {{u"parent_id"_s, u"grandchild"_s}}, user.accessToken)
            .status,
        204);
    // The first edge leaves the subtree, the second enters it, and the third lies wholly outside.
    // Both directions are needed, since an edge must go when either of its ends is deleted.
    for (const auto &[from, to] : std::initializer_list<std::pair<QString, QString>> {
             {u"grandchild"_s, u"other"_s}, {u"other"_s, u"child"_s}, {u"other"_s, u"detached"_s}})
        ASSERT_EQ(backend
                      ->post(u"/rest/v1/edges"_s,
                          QJsonObject {{u"from_node"_s, from}, {u"to_node"_s, to}, {u"workspace_id"_s, workspace}},
                          user.accessToken)
                      .status,
            201);
    // One comment hangs on a node that will go and one on a node that will stay.
    for (const QString &target : {u"child"_s, u"other"_s})
        ASSERT_EQ(upsert(u"node_comments"_s,
                      QJsonObject {{u"id"_s, QString(u"c-"_s + target)}, {u"workspace_id"_s, workspace},
                          {u"node_id"_s, target}, {u"content"_s, u"note"_s}})
                      .status,
            201);

    // The filter names just the root. With its parent now set to grandchild, a walk down the
    // children comes back to root, so the delete has to end despite the cycle and still take the
    // three rows.
    ASSERT_EQ(backend->del(u"/rest/v1/nodes?id=eq.root"_s, user.accessToken).status, 204);
    // root, child and grandchild are gone, although the request named one of them.
    EXPECT_EQ(ids(read(u"nodes?select=id&workspace_id=eq."_s + workspace + u"&order=id.asc")),
        (QStringList {u"detached"_s, u"other"_s}));
    EXPECT_EQ(ids(read(u"node_comments?select=id&workspace_id=eq."_s + workspace)), (QStringList {u"c-other"_s}));
    const QJsonArray edges = read(u"edges?select=from_node,to_node&workspace_id=eq."_s + workspace).array();
    // Of the three edges, the one between the two surviving nodes is left.
    EXPECT_EQ(edges, (QJsonArray {QJsonObject {{u"from_node"_s, u"other"_s}, {u"to_node"_s, u"detached"_s}}}));
}

TEST_F(RestTable, WorkspaceOfARowCannotChange)
{
    // The second workspace belongs to the same user. The refusals below therefore come from moving
    // the row, not from lacking access to the target.
    const QString second
        = backend
              ->rpc(u"create_workspace"_s,
                  {{u"p_name"_s, u"Work"_s}, {u"p_color"_s, u"#112233"_s}, {u"p_icon"_s, QJsonValue::Null}},
                  user.accessToken)
              .object()
              .value(u"id"_s)
              .toString();
    ASSERT_FALSE(second.isEmpty());
    ASSERT_EQ(upsert(u"nodes"_s, node(u"w"_s)).status, 201);
    // A complete, valid row that differs from the stored one in its workspace alone.
    QJsonObject moved = node(u"w"_s);
    moved.insert(u"workspace_id"_s, second);
    // The merge path and the update path below can each change a stored row, so both are tested
    // for the same rule.
    EXPECT_EQ(upsert(u"nodes"_s, moved).status, 403);
    EXPECT_EQ(
        backend->patch(u"/rest/v1/nodes?id=eq.w"_s, QJsonObject {{u"workspace_id"_s, second}}, user.accessToken).status,
        403);
    // Read back to show that neither refused request moved the row.
    EXPECT_EQ(read(u"nodes?select=workspace_id&id=eq.w"_s, singleObject).object().value(u"workspace_id"_s), workspace);
}

TEST_F(RestTable, CountedReadsAnswerTheTotalOfTheCallersRows)
{
    // Five rows make the totals below. The user is new in this test, so rows left by other tests
    // do not count for it.
    QJsonArray rows;
    for (const QString &id : {u"cnt-1"_s, u"cnt-2"_s, u"cnt-3"_s, u"cnt-4"_s, u"cnt-5"_s})
        rows.append(node(id));
    ASSERT_EQ(upsert(u"nodes"_s, rows).status, 201);
    // A second user stores a row of their own. A total that ignored the caller's scope would be at
    // least 6 instead of 5.
    const BackendUser other = backend->createUser();
    const QString otherWs = backend->personalWorkspace(other);
    ASSERT_EQ(backend
                  ->post(u"/rest/v1/nodes"_s,
                      QJsonObject {{u"id"_s, u"cnt-other"_s}, {u"title"_s, u"Other's"_s}, {u"workspace_id"_s, otherWs}},
                      other.accessToken)
                  .status,
        201);
    struct Case {
        QByteArray prefer;
        QString query;
        QByteArray range;
    };
    const QList<Case> cases {
        {"count=exact", u"&order=id.asc&limit=2"_s, "0-1/5"},
        {"count=planned", u"&order=id.asc&offset=4&limit=2"_s, "4-4/5"},
        {"count=estimated", u"&order=id.asc&offset=10"_s, "*/5"},
        {"count=exact", u"&id=in.(\"cnt-1\",\"cnt-other\")"_s, "0-0/1"},
        {"return=representation, count=exact", u"&title=eq.none"_s, "*/0"},
        {{}, u"&order=id.asc&limit=2"_s, "0-1/*"},
    };
    for (const Case &c : cases) {
        // Attaches the query and the preference to any failure in this round, since the checks
        // themselves do not name the case.
        SCOPED_TRACE(c.query.toStdString() + " " + c.prefer.toStdString());
        Headers headers;
        // An empty preference stands for sending no Prefer header, which is not the same as
        // sending one with an empty value.
        if (!c.prefer.isEmpty())
            headers.append({"Prefer", c.prefer});
        const BackendReply reply = read(u"nodes?select=id"_s + c.query, headers);
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        EXPECT_EQ(reply.header("content-range"), c.range);
    }
    // A HEAD reply has no body, so the header is where the client learns the total. Without a
    // limit the five rows stand at positions 0 to 4.
    const BackendReply head
        = backend->send({"HEAD", u"/rest/v1/nodes?select=id"_s, {}, {{"Prefer", "count=exact"}}, user.accessToken});
    EXPECT_EQ(head.header("content-range"), "0-4/5");
    // The other user's count holds only that user's row.
    EXPECT_EQ(backend->get(u"/rest/v1/nodes?select=id"_s, other.accessToken, {{"Prefer", "count=exact"}})
                  .header("content-range"),
        "0-0/1");
}

TEST_F(RestTable, KeyOfARowCannotChange)
{
    ASSERT_EQ(upsert(u"nodes"_s, node(u"key-1"_s)).status, 201);
    // Giving the row another key is refused with 403, even though key-2 is free and the row
    // belongs to the caller.
    EXPECT_EQ(
        backend->patch(u"/rest/v1/nodes?id=eq.key-1"_s, QJsonObject {{u"id"_s, u"key-2"_s}}, user.accessToken).status,
        403);
    // Sending the key with its present value is allowed, so a client may send a whole row back
    // with one changed field. The rule looks at the value, not at the presence of the column.
    EXPECT_EQ(backend
                  ->patch(u"/rest/v1/nodes?id=eq.key-1"_s,
                      QJsonObject {{u"id"_s, u"key-1"_s}, {u"title"_s, u"Same key"_s}}, user.accessToken)
                  .status,
        204);
    EXPECT_EQ(read(u"nodes?select=title&id=eq.key-1"_s, singleObject).object().value(u"title"_s), u"Same key"_s);
    // No row turned up under the refused key either.
    EXPECT_TRUE(read(u"nodes?select=id&id=eq.key-2"_s).array().isEmpty());
    // The same rule on a second table, so that it is not tied to nodes. The id contains the user's
    // id, which keeps it distinct on the shared server.
    ASSERT_EQ(backend
                  ->post(u"/rest/v1/calendar_accounts"_s,
                      QJsonObject {{u"id"_s, QString(u"cal-key-"_s + user.id)}, {u"workspace_id"_s, workspace},
                          {u"name"_s, u"Work"_s}},
                      user.accessToken)
                  .status,
        201);
    // As with key-2, the new id is not in use here, so the 403 comes from the change of key and
    // not from a conflict.
    EXPECT_EQ(backend
                  ->patch(u"/rest/v1/calendar_accounts?id=eq.cal-key-"_s + user.id,
                      QJsonObject {{u"id"_s, u"cal-key-free"_s}}, user.accessToken)
                  .status,
        403);
}

// One refused request with the status and code it must get. The name becomes part of the test
// name.
struct RefusalCase {
    const char *name;
    QByteArray method;
    QString path;
    QByteArray body;
    int status;
    QString code;
};

// RestTable is already a googletest fixture, so the parameter comes from WithParamInterface.
// Deriving from TestWithParam too would bring in the Test base a second time.
class RestRefusals : public RestTable, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(RestRefusals, AnswerTheProtocolError)
{
    const RefusalCase &c = GetParam();
    QString path = c.path;
    // The cases are built before any workspace exists, so they write {ws} and the id of this
    // test's workspace is put in here. Copies are changed because the parameter is const.
    path.replace(u"{ws}"_s, workspace);
    QByteArray body = c.body;
    body.replace("{ws}", workspace.toUtf8());
    // The merge preference goes with every case, including the reads, so the expected codes hold
    // with it present.
    const BackendReply reply = backend->send({c.method, path, body,
        {{"Content-Type", "application/json"}, {"Prefer", "resolution=merge-duplicates"}}, user.accessToken});
    EXPECT_EQ(reply.status, c.status) << reply.body.constData();
    EXPECT_EQ(reply.object().value(u"code"_s).toString(), c.code) << reply.body.constData();
    // Every REST failure carries the four keys.
    for (const QString &key : {u"message"_s, u"details"_s, u"hint"_s})
        EXPECT_TRUE(reply.object().contains(key)) << qPrintable(key);
}

// An unknown column is 42703 in a select, filter or order but PGRST204 in a payload, and a column
// that clients may not write gets PGRST204 too. The two year cases have a valid local time but
// leave the range in UTC: 23:30 at -05:00 on the last day of 9999 is 04:30 in the year 10000, and
// 00:30 at +01:00 on the first day of year 1 falls in the year before. The last argument names the
// tests. googletest needs those names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RestTable, RestRefusals,
    ::testing::Values(RefusalCase {"UnknownTable", "GET", u"/rest/v1/secrets?select=*"_s, {}, 404, u"PGRST205"_s},
        RefusalCase {"InternalTable", "GET", u"/rest/v1/users?select=*"_s, {}, 404, u"PGRST205"_s},
        RefusalCase {"UnknownSelectColumn", "GET", u"/rest/v1/nodes?select=id,password"_s, {}, 400, u"42703"_s},
        RefusalCase {"HiddenColumn", "GET", u"/rest/v1/inbound_tokens?select=token_hash"_s, {}, 400, u"42703"_s},
        RefusalCase {"UnknownFilterColumn", "GET", u"/rest/v1/nodes?nope=eq.1"_s, {}, 400, u"42703"_s},
        RefusalCase {"UnknownOrderColumn", "GET", u"/rest/v1/nodes?order=nope.asc"_s, {}, 400, u"42703"_s},
        RefusalCase {"BadOperator", "GET", u"/rest/v1/nodes?id=like.x"_s, {}, 400, u"PGRST100"_s},
        RefusalCase {"BadLimit", "GET", u"/rest/v1/nodes?limit=-5"_s, {}, 400, u"PGRST100"_s},
        RefusalCase {"WrongFilterType", "GET", u"/rest/v1/nodes?stars=eq.many"_s, {}, 400, u"22P02"_s},
        RefusalCase {"BadInstantFilter", "GET", u"/rest/v1/nodes?due_date=gte.tomorrow"_s, {}, 400, u"22P02"_s},
        RefusalCase {"MalformedJson", "POST", u"/rest/v1/nodes"_s, "{\"id\":", 400, u"PGRST102"_s},
        RefusalCase {"ScalarBody", "POST", u"/rest/v1/nodes"_s, "[1,2]", 400, u"PGRST102"_s},
        RefusalCase {"UnknownPayloadColumn", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"score\":1}", 400, u"PGRST204"_s},
        RefusalCase {"ServerOnlyColumn", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"worked_min\":5}", 400, u"PGRST204"_s},
        RefusalCase {"WrongIntegerType", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"stars\":\"three\"}", 400, u"22P02"_s},
        RefusalCase {"FractionForInteger", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"stars\":1.5}", 400, u"22P02"_s},
        RefusalCase {"WrongBooleanType", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"hold\":\"yes\"}", 400, u"22P02"_s},
        RefusalCase {"BadInstant", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"deadline\":\"soon\"}", 400, u"22P02"_s},
        RefusalCase {"InstantPastYear9999", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"deadline\":\"9999-12-31T23:30:00-05:00\"}", 400,
            u"22P02"_s},
        RefusalCase {"InstantBeforeYear1", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"due_date\":\"0001-01-01T00:30:00+01:00\"}", 400,
            u"22P02"_s},
        RefusalCase {"RecurrenceIntervalBeyondAnyPlan", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"recurrence_interval\":1001}", 400, u"23514"_s},
        RefusalCase {"MissingRequired", "POST", u"/rest/v1/nodes"_s, "{\"id\":\"x\",\"workspace_id\":\"{ws}\"}", 400,
            u"23502"_s},
        RefusalCase {"NullForRequired", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":null,\"workspace_id\":\"{ws}\"}", 400, u"23502"_s},
        RefusalCase {"CheckFails", "POST", u"/rest/v1/nodes"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\",\"status\":\"maybe\"}", 400, u"23514"_s},
        RefusalCase {"NotAUniqueKey", "POST", u"/rest/v1/nodes?on_conflict=title"_s,
            "{\"id\":\"x\",\"title\":\"t\",\"workspace_id\":\"{ws}\"}", 400, u"42P10"_s},
        RefusalCase {"TooLongText", "POST", u"/rest/v1/mcp_client_grants?on_conflict=user_id,client_id"_s,
            QByteArray("{\"client_id\":\"c\",\"client_name\":\"") + QByteArray(201, 'n') + "\"}", 400, u"22001"_s},
        RefusalCase {"ServerOnlyTable", "POST", u"/rest/v1/task_completions"_s, "{\"node_id\":\"x\"}", 403, u"42501"_s},
        RefusalCase {"AdminOnlyTable", "POST", u"/rest/v1/translation_overrides"_s,
            "{\"key\":\"k\",\"lang\":\"de\",\"value\":\"v\"}", 403, u"42501"_s},
        RefusalCase {"WorkspaceColumnsBeyondTheEditable", "PATCH", u"/rest/v1/workspaces?id=eq.{ws}"_s,
            "{\"work_start_hour\":7}", 400, u"PGRST204"_s}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST_F(RestTable, HugeBodyIsRefusedAndTheServerStaysUp)
{
    // Three MiB in one string value. The JSON is well formed, so the size is what gets it refused.
    const QByteArray body = "[{\"id\":\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"}]";
    const BackendReply reply
        = backend->send({"POST", u"/rest/v1/nodes"_s, body, {{"Content-Type", "application/json"}}, user.accessToken});
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(reply.object().value(u"code"_s), u"PGRST413"_s);
    // Far beyond any route's limit the connection is cut early.
    const QByteArray enormous(12 * 1024 * 1024, 'y');
    // The body is not JSON at all, which does not matter because it is not expected to be read to
    // its end.
    const BackendReply cut = backend->send(
        {"POST", u"/rest/v1/nodes"_s, enormous, {{"Content-Type", "application/json"}}, user.accessToken});
    // Both outcomes pass, since it depends on timing whether the client still receives the 413 or
    // finds the connection closed with no status.
    EXPECT_TRUE(cut.status == 413 || cut.status == 0) << cut.status;
    // An ordinary read afterwards shows that the server still answers after both oversized
    // requests.
    EXPECT_EQ(read(u"workspaces?select=id"_s).status, 200);
}

TEST_F(RestTable, AnonymousKeyReadsOnlyPublicTables)
{
    // No access token is passed, so these requests run without a signed-in user.
    for (const QString &table : {u"app_settings"_s, u"app_maintenance"_s, u"translation_overrides"_s})
        EXPECT_EQ(backend->get(u"/rest/v1/"_s + table + u"?select=*").status, 200) << qPrintable(table);
    EXPECT_EQ(backend->get(u"/rest/v1/app_settings?select=*"_s).array().size(), 1);
    // Also fixes the starting state: maintenance has a single row and is switched off.
    EXPECT_EQ(backend->get(u"/rest/v1/app_maintenance?select=enabled"_s).array(),
        (QJsonArray {QJsonObject {{u"enabled"_s, false}}}));
    // A table that is not public answers 401 rather than an empty list, so a client can tell a
    // missing sign-in from a lack of rows.
    EXPECT_EQ(backend->get(u"/rest/v1/nodes?select=*"_s).status, 401);
    // The same holds for an RPC that needs a user: the empty token is refused.
    EXPECT_EQ(backend->rpc(u"ensure_personal_workspace"_s, {}, {}).status, 401);
    // The same read that answered 200 above. The final false sends it without the key, and then
    // even a public table is refused.
    const BackendReply noKey = backend->send({"GET", u"/rest/v1/app_settings?select=*"_s, {}, {}, {}, false});
    EXPECT_EQ(noKey.status, 401);
}

TEST_F(RestTable, BulkInsertWithColumnsParameter)
{
    // The listed columns match the keys of both rows. Neither row sends an id, so the insert must
    // do without one.
    const BackendReply reply = backend->post(u"/rest/v1/areas?columns=workspace_id,name"_s,
        QJsonArray {QJsonObject {{u"workspace_id"_s, workspace}, {u"name"_s, u"Inbox"_s}},
            QJsonObject {{u"workspace_id"_s, workspace}, {u"name"_s, u"Archive"_s}}},
        user.accessToken);
    EXPECT_EQ(reply.status, 201);
    // No order asked: insertion order.
    EXPECT_EQ(read(u"areas?select=name&workspace_id=eq."_s + workspace).array(),
        (QJsonArray {QJsonObject {{u"name"_s, u"Inbox"_s}}, QJsonObject {{u"name"_s, u"Archive"_s}}}));
}

TEST_F(RestTable, ColumnsParameterFixesTheWrittenColumns)
{
    // Quoted names, as the hosted client sends them; a row that lacks a listed key takes its
    // default, a key outside the list is left out.
    const BackendReply reply = backend->post(
        u"/rest/v1/tags?columns=%22id%22,%22name%22,%22workspace_id%22,%22icon%22&select=id,name,icon"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"tag-cols-1"_s}, {u"name"_s, u"Home"_s}, {u"workspace_id"_s, workspace},
                        {u"icon"_s, u"house"_s}},
            QJsonObject {{u"id"_s, u"tag-cols-2"_s}, {u"name"_s, u"Work"_s}, {u"workspace_id"_s, workspace}}},
        user.accessToken, {{"Prefer", "return=representation"}});
    ASSERT_EQ(reply.status, 201) << reply.body.constData();
    // The second row had no icon and comes back with null. The rows stand in payload order and
    // hold just the three selected columns.
    EXPECT_EQ(reply.array(),
        (QJsonArray {QJsonObject {{u"id"_s, u"tag-cols-1"_s}, {u"name"_s, u"Home"_s}, {u"icon"_s, u"house"_s}},
            QJsonObject {{u"id"_s, u"tag-cols-2"_s}, {u"name"_s, u"Work"_s}, {u"icon"_s, QJsonValue::Null}}}));
    // Here the row does send an icon, but the list does not name it. Selecting the icon back shows
    // null, the default, so the value was dropped without an error.
    const BackendReply narrower = backend->post(u"/rest/v1/tags?columns=id,name,workspace_id&select=icon"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"tag-cols-3"_s}, {u"name"_s, u"Gym"_s}, {u"workspace_id"_s, workspace},
            {u"icon"_s, u"dumbbell"_s}}},
        user.accessToken, {{"Prefer", "return=representation"}});
    EXPECT_EQ(narrower.array(), (QJsonArray {QJsonObject {{u"icon"_s, QJsonValue::Null}}}));
    // The row itself has no "colour" key. The refusal therefore comes from checking the list, not
    // from the keys of the payload.
    const BackendReply unknown = backend->post(u"/rest/v1/tags?columns=%22id%22,%22colour%22"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"tag-cols-4"_s}}}, user.accessToken);
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.object().value(u"code"_s), u"PGRST204"_s);
}

} // namespace
