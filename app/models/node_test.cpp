/*
 * Pins down the rules of the node codec, of copyWith and of the kind predicates. Rows go through
 * two readers, one over Qt's JSON values and one over the text of a page, and the tests hold both
 * to the same results and the same error keys. Nodes built by baseNode, fullTask and fullGoal feed
 * the writing and copying tests. Expected times are written out for Berlin local time, so the
 * tests need that zone; where a row lacks a stamp, a test clock supplies it.
 */
#include "models/node.h"

#include "models/json_row_view.h"
#include "models/row_codec.h"
#include "support/ordered_json.h"
#include "testing/test_clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace kirt;

namespace {

QString s(const char *text)
{
    // Decodes UTF-8, so that expected texts beyond ASCII, such as "é", match what the readers
    // return.
    return QString::fromUtf8(text);
}

QJsonObject parse(const char *json)
{
    // Text that is not a JSON object gives an empty object here, so a mistyped row shows up as a
    // missing "id" rather than as a syntax error.
    return QJsonDocument::fromJson(json).object();
}

// The one node of a page that holds only this row, read from the page's text as a board load
// reads it.
Node readFromText(const QByteArray &row)
{
    // Errors of the reader pass through to the caller; the failure tests rely on that to see the
    // RowTypeError.
    const QList<Node> nodes = Node::listFromJsonText(QByteArray("[" + row + "]"));
    // A fatal GoogleTest assertion cannot be used in a function that returns a value, so a wrong
    // count is reported by throwing, before first() could touch an empty list.
    if (nodes.size() != 1)
        throw std::logic_error("a page of one row did not read as one node");
    return nodes.first();
}

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int sec = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms), Qt::LocalTime);
}

Node baseNode()
{
    Node n;
    n.id = s("n1");
    n.title = s("Write report");
    n.kind = s("task");
    n.facets = {s("task")};
    // The three stamps differ, so a codec that mixed them up would fail, and the 123 ms show that
    // fractions of a second survive.
    n.createdAt = local(2025, 1, 2, 8, 0, 0, 123);
    n.updatedAt = local(2025, 1, 3, 9, 30);
    n.touchedAt = local(2025, 1, 4, 10, 45);
    return n;
}

// A task with every field the row carries set to a non-default value.
Node fullTask()
{
    Node n = baseNode();
    // The body is written with its outer blanks, unlike optional texts such as the project or the
    // parent id, which the writer trims.
    n.body = s("  keep my blanks  ");
    n.filePath = s("ws/n1/a.pdf");
    n.fileName = s("a.pdf");
    n.fileMime = s("application/pdf");
    n.fileSize = 2048;
    n.stars = 3;
    n.status = s("done");
    n.deferDate = local(2025, 2, 1, 9);
    n.deferCount = 2;
    n.dueDate = local(2025, 3, 30, 8); // the day summer time starts in Berlin
    // The day summer time ends in Berlin: 23:59 comes after the change and is one hour ahead of
    // UTC, not two.
    n.deadline = local(2025, 10, 26, 23, 59);
    n.deadlineTime = s("09:30");
    n.estimateMin = 45;
    n.laneOverride = s("m");
    n.hold = true;
    n.hardStart = true;
    n.parentId = s("p1");
    n.groupId = s("g1");
    n.goalId = s("goal1");
    // Zero is a set value and must come back as zero, not as none.
    n.reminderDays = 0;
    n.projectId = s("proj1");
    n.project = s("Work");
    n.tagIds = {s("t1"), s("t2")};
    n.area = s("General Notes");
    n.areaId = s("a1");
    n.meetingId = s("m1");
    n.workspaceId = s("ws");
    n.sortOrder = 2.5;
    n.recurrenceFreq = s("weekly");
    n.recurrenceInterval = 2;
    n.recurrenceAnchor = s("completion");
    // Has to be a local midnight, since the row keeps only the date and any time of day would be
    // lost on the way back.
    n.recurrenceUntil = local(2025, 5, 31);
    n.seriesId = s("series1");
    n.completedAt = local(2025, 1, 5, 17);
    return n;
}

Node fullGoal()
{
    Node n = fullTask();
    // The kind disagrees with the first facet on purpose: the row's kind comes from the first
    // facet, so this node is written as a goal.
    n.kind = s("task");
    n.facets = {s("goal"), s("task")};
    n.status = s("open");
    n.goalStart = local(2025, 1, 1);
    n.goalEnd = local(2025, 12, 31);
    // The blanks and the capital are there to be normalised; the row reads back as "metric", and
    // the unit below as "km".
    n.goalMode = s(" Metric ");
    n.goalCurrent = 3;
    n.goalTarget = 10.5;
    n.goalUnit = s(" km ");
    return n;
}

} // namespace

// ---- Round trip -------------------------------------------------------------------------

struct RoundTripCase {
    // Printed with a failed expectation, to tell which case of the table broke.
    const char *name;
    Node written;
    Node expected; // what fromJson gives back for the written row
};

class NodeRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

// The node read back may differ from the one written, because writing normalises, but it must
// write the identical row again. The text reader gets the same row in compact form and must give
// the same node.
TEST_P(NodeRoundTrip, ReadsBackWhatItWrites)
{
    const RoundTripCase &c = GetParam();
    const QJsonObject row = c.written.toJson();
    // The row survives the wire as JSON text.
    const QJsonObject wire = QJsonDocument::fromJson(QJsonDocument(row).toJson()).object();
    const Node read = Node::fromJson(wire);
    EXPECT_EQ(read, c.expected) << c.name;
    EXPECT_EQ(read.toJson(), row) << c.name;
    EXPECT_EQ(readFromText(QJsonDocument(row).toJson(QJsonDocument::Compact)), c.expected) << c.name;
}

static std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    cases.push_back({"minimal task", baseNode(), baseNode()});
    {
        Node expected = fullTask();
        expected.facets = {s("task")};
        cases.push_back({"task with every written field", fullTask(), expected});
    }
    {
        Node expected = fullGoal();
        // The row carries the kind but not the facet list, so the extra "task" facet is lost and
        // the list is rebuilt from the kind alone.
        expected.kind = s("goal");
        expected.facets = {s("goal")};
        expected.goalMode = s("metric");
        expected.goalUnit = s("km");
        cases.push_back({"goal with its goal keys", fullGoal(), expected});
    }
    {
        // Sets fields that a task's row leaves out: the goal fields, the score and lane, the
        // summed estimates and the work tracking. The node that comes back must equal a plain
        // fullTask, as if they had never been set.
        Node written = fullTask();
        written.goalStart = local(2025, 1, 1);
        written.goalTarget = 4;
        written.nextStepEstimate = 10;
        written.totalEstimate = 20;
        written.path = s("a/b");
        written.dbScore = 12.5;
        written.dbLane = s("s");
        written.startedAt = local(2025, 1, 6);
        written.workedMin = 30;
        written.lastWorkedAt = local(2025, 1, 6, 11);
        written.estimateOriginalMin = 60;
        written.percentile = 0.5;
        Node expected = fullTask();
        cases.push_back({"read-only and goal fields of a task are not written", written, expected});
    }
    {
        Node written = baseNode();
        // The facet "Note " is trimmed and put in lower case to give the row kind "note".
        written.kind = s("Note");
        written.facets = {s("Note ")};
        // A note's row has no status, so "done" is dropped and the default "open" is read back.
        written.status = s("done");
        written.title = s("  Title stays as is  ");
        written.project = s("   ");
        written.parentId = s(" p1 ");
        written.workspaceId = s(" ws ");
        // A blank anchor is not kept either; the node reads back with the default "due_date".
        written.recurrenceAnchor = s("  ");
        Node expected = baseNode();
        expected.kind = s("note");
        expected.facets = {s("note")};
        expected.status = s("open");
        expected.title = written.title;
        expected.parentId = s("p1");
        expected.workspaceId = s("ws");
        cases.push_back({"note: trimmed texts, blank to none, no status", written, expected});
    }
    {
        Node written = baseNode();
        written.facets = {s("someday")};
        // The blanks around a status that has text are kept, whereas a status of blanks alone is
        // written as "open".
        written.status = s(" done ");
        written.dueDate = local(2025, 6, 1, 14, 0, 0, 7);
        Node expected = written;
        expected.facets = {s("task")};
        cases.push_back({"unknown facet writes a task and keeps status blanks", written, expected});
    }
    return cases;
}

// GoogleTest builds these cases while registering the tests, before a test body can set a clock.
// That does no harm, as baseNode gives each node its three stamps and no case reads the current
// time.
INSTANTIATE_TEST_SUITE_P(Codec, NodeRoundTrip, ::testing::ValuesIn(roundTripCases()));

TEST(NodeCodec, RowKeysFollowTheWriteOrder)
{
    auto keysOf = [](const Node &n) {
        QStringList out;
        // The ordered object has a name so that it lives through the loop over its members.
        const OrderedJson json = n.toOrderedJson();
        for (const auto &member : json.members())
            out << member.key;
        return out;
    };
    // A goal with its fields set writes the full key list, so a key added to toJson but not to
    // rowKeys, or in another place, fails here.
    EXPECT_EQ(keysOf(fullGoal()), Node::rowKeys());
    Node task = fullTask();
    task.workspaceId = s("  ");
    // "workspace_id" and the goal keys come after the first 39. A task with a blank workspace
    // writes none of them, so its keys are exactly that prefix; a new common key changes the
    // number.
    EXPECT_EQ(keysOf(task), Node::rowKeys().mid(0, 39));
    EXPECT_TRUE(task.toOrderedJson().toJsonText().contains(s("\"sort_order\":2.5")));
    // A real number keeps its decimal point in the ordered text even when it is whole: 0 is
    // written as 0.0.
    EXPECT_TRUE(baseNode().toOrderedJson().toJsonText().contains(s("\"sort_order\":0.0")));
}

// ---- Reading ------------------------------------------------------------------------------

struct ReadCase {
    const char *name;
    const char *row;
    // Called once for each reader, so it must depend on nothing but the node it is given.
    std::function<void(const Node &)> check;
};

class NodeRead : public ::testing::TestWithParam<ReadCase> { };

// Both readers, over Qt's values and over a page's text, follow every rule alike.
TEST_P(NodeRead, AppliesDefaultsAndPrecedence)
{
    // Without a fixed clock the two reads would fill missing stamps with different moments, and
    // the final comparison would fail.
    kirt::testing::TestClock clock(local(2025, 4, 1, 12));
    const Node fromValues = Node::fromJson(parse(GetParam().row));
    GetParam().check(fromValues);
    const Node fromText = readFromText(GetParam().row);
    GetParam().check(fromText);
    // Covers the fields that the check of the case does not look at.
    EXPECT_EQ(fromText, fromValues);
}

// An "own_" value wins over the plain one whenever it is not null, even when it is 0, false or
// blank: "own_stars" 0 beside "stars" 2 reads as 0, but null beside 2 reads as 2. The score works
// the other way round: "score" first, then "container_score", and "own_score" last.
INSTANTIATE_TEST_SUITE_P(Codec, NodeRead,
    ::testing::Values(ReadCase {"no kind, no facets", R"({"id":"a","title":"t"})",
                          [](const Node &n) {
                              EXPECT_EQ(n.kind, s("task"));
                              // With no "facets" key the list is made from the kind, here the
                              // default one.
                              EXPECT_EQ(n.facets, QStringList {s("task")});
                              EXPECT_EQ(n.status, s("open"));
                              EXPECT_EQ(n.recurrenceInterval, 1);
                              EXPECT_EQ(n.recurrenceAnchor, s("due_date"));
                              EXPECT_EQ(n.createdAt, local(2025, 4, 1, 12));
                              EXPECT_EQ(n.touchedAt, local(2025, 4, 1, 12));
                          }},
        ReadCase {"note kind gives note facet", R"({"id":"a","title":"t","kind":"note"})",
            [](const Node &n) { EXPECT_EQ(n.facets, QStringList {s("note")}); }},
        ReadCase {"empty facets stay empty", R"({"id":"a","title":"t","kind":"goal","facets":[]})",
            [](const Node &n) {
                // An empty list that is given is kept, unlike a missing one, and primaryFacet then
                // falls back to the kind.
                EXPECT_TRUE(n.facets.isEmpty());
                EXPECT_EQ(n.primaryFacet(), s("goal"));
            }},
        ReadCase {"own stars zero wins", R"({"id":"a","title":"t","own_stars":0,"stars":2})",
            [](const Node &n) { EXPECT_EQ(n.stars, 0); }},
        ReadCase {"null own stars falls back", R"({"id":"a","title":"t","own_stars":null,"stars":2})",
            [](const Node &n) { EXPECT_EQ(n.stars, 2); }},
        ReadCase {"own hold false wins", R"({"id":"a","title":"t","own_hold":false,"hold":true})",
            [](const Node &n) { EXPECT_FALSE(n.hold); }},
        ReadCase {"blank own work-on date wins",
            R"({"id":"a","title":"t","own_due_date":"","due_date":"2025-03-01T10:00:00Z"})",
            [](const Node &n) { EXPECT_FALSE(n.dueDate.has_value()); }},
        ReadCase {"own deadline wins", R"({"id":"a","title":"t","own_deadline":"2025-03-02","deadline":"2025-03-01"})",
            [](const Node &n) { EXPECT_EQ(n.deadline, local(2025, 3, 2)); }},
        ReadCase {"score falls back to container score",
            R"({"id":"a","title":"t","score":null,"container_score":12.5,"own_score":3})",
            [](const Node &n) { EXPECT_EQ(n.dbScore, 12.5); }},
        ReadCase {"plain score wins", R"({"id":"a","title":"t","score":1,"container_score":12.5})",
            [](const Node &n) { EXPECT_EQ(n.dbScore, 1.0); }},
        ReadCase {"own score last", R"({"id":"a","title":"t","own_score":3})",
            [](const Node &n) { EXPECT_EQ(n.dbScore, 3.0); }},
        ReadCase {"percentile and project id fallbacks", R"({"id":"a","title":"t","percentile":0.25,"projectId":"p"})",
            [](const Node &n) {
                EXPECT_EQ(n.percentile, 0.25);
                EXPECT_EQ(n.projectId, s("p"));
            }},
        ReadCase {"numbers are cut or widened",
            R"({"id":"a","title":"t","estimate_min":12.7,"sort_order":3,"file_size":-4.9,"goal_target":7})",
            [](const Node &n) {
                // Fractions are cut towards zero, so 12.7 gives 12 and -4.9 gives -4, not -5.
                // Stars and the defer count are stricter and refuse a fraction, as the failure
                // table shows.
                EXPECT_EQ(n.estimateMin, 12);
                EXPECT_EQ(n.sortOrder, 3.0);
                EXPECT_EQ(n.fileSize, -4);
                EXPECT_EQ(n.goalTarget, 7.0);
            }},
        ReadCase {"whole real stars read as an integer", R"({"id":"a","title":"t","stars":2.0})",
            [](const Node &n) { EXPECT_EQ(n.stars, 2); }},
        ReadCase {"tag ids that are not a list read empty", R"({"id":"a","title":"t","tag_ids":"t1"})",
            [](const Node &n) { EXPECT_TRUE(n.tagIds.isEmpty()); }},
        ReadCase {"unparseable created at is now",
            R"({"id":"a","title":"t","created_at":"soon","updated_at":"2025-01-01T00:00:00Z"})",
            [](const Node &n) {
                EXPECT_EQ(n.createdAt, local(2025, 4, 1, 12));
                // Midnight UTC is 01:00 local in January. The zone is checked separately, because
                // equal moments compare equal in different zones.
                EXPECT_EQ(n.updatedAt, local(2025, 1, 1, 1));
                EXPECT_EQ(n.updatedAt.timeSpec(), Qt::LocalTime);
            }},
        ReadCase {"non-text dates read as none", R"({"id":"a","title":"t","defer_date":5,"goal_start":true})",
            [](const Node &n) {
                // These two dates treat a number or a boolean as none, while "due_date" and
                // "own_deadline" throw for the same kinds of value.
                EXPECT_FALSE(n.deferDate.has_value());
                EXPECT_FALSE(n.goalStart.has_value());
            }},
        ReadCase {"recurrence until is local midnight", R"({"id":"a","title":"t","recurrence_until":"2025-05-31"})",
            [](const Node &n) {
                EXPECT_EQ(n.recurrenceUntil, local(2025, 5, 31));
                // Written as a bare date. Local midnight as a UTC time would be 22:00 on 30 May,
                // the day before.
                EXPECT_EQ(n.toJson().value(s("recurrence_until")).toString(), s("2025-05-31"));
            }},
        ReadCase {"blank texts are kept as read", R"({"id":"a","title":"  ","body":"","project":" "})",
            [](const Node &n) {
                // Reading does not trim; blanks are removed by the writer, and an empty body
                // counts as set.
                EXPECT_EQ(n.title, s("  "));
                EXPECT_EQ(n.body, s(""));
                EXPECT_EQ(n.project, s(" "));
            }},
        ReadCase {"escapes and characters beyond ASCII",
            R"({"id":"\u00e9","title":"Caf\u00e9 \ud83d\ude00 \"q\"\n","body":"Über – 日本","tag_ids":["ä"]})",
            [](const Node &n) {
                // The raw literal passes the backslashes on to the JSON parser, so escapes, a
                // surrogate pair and plain UTF-8 are all decoded by the readers themselves.
                EXPECT_EQ(n.id, s("é"));
                EXPECT_EQ(n.title, s("Café 😀 \"q\"\n"));
                EXPECT_EQ(n.body, s("Über – 日本"));
                EXPECT_EQ(n.tagIds, QStringList {s("ä")});
            }},
        ReadCase {"list entries that are not texts keep their JSON form",
            R"({"id":"a","title":"t","tag_ids":[null,3,2.5,true,[1,"x"],{"k":1}],"facets":["goal",7]})",
            [](const Node &n) {
                // Entries of other kinds become their compact JSON text instead of being dropped
                // or refused, so null turns into the four letters "null".
                EXPECT_EQ(n.tagIds,
                    (QStringList {s("null"), s("3"), s("2.5"), s("true"), s("[1,\"x\"]"), s("{\"k\":1}")}));
                EXPECT_EQ(n.facets, (QStringList {s("goal"), s("7")}));
            }},
        ReadCase {"numbers at the edges of the 64-bit range",
            R"({"id":"a","title":"t","estimate_min":9007199254740993,"file_size":-9223372036854775808,"goal_current":18446744073709551615,"reminder_days":1e3})",
            [](const Node &n) {
                // This is 2^53 + 1, which a double cannot hold; a reader going through doubles
                // would give a neighbouring number.
                EXPECT_EQ(n.estimateMin, 9007199254740993LL);
                EXPECT_EQ(n.fileSize, std::numeric_limits<qint64>::min());
                // 2^64 - 1 is too large for qint64, but this field is real and takes the nearest
                // double. In an integer field such a value throws.
                EXPECT_EQ(n.goalCurrent, 18446744073709551615.0);
                EXPECT_EQ(n.reminderDays, 1000);
            }},
        ReadCase {"dates with offsets, fractions and blanks",
            R"({"id":"a","title":"t","due_date":" 2025-03-30T01:30:00+01:00 ","deadline":"2025-10-25T22:59:59.999Z","completed_at":"20250301T0800"})",
            [](const Node &n) {
                // 01:30 at +01:00 is 00:30 UTC, half an hour before the clocks go forward, so the
                // local time is still 01:30.
                EXPECT_EQ(n.dueDate, local(2025, 3, 30, 1, 30));
                // Summer time still holds, two hours ahead, which moves 22:59:59.999 UTC on the
                // 25th into the 26th.
                EXPECT_EQ(n.deadline, local(2025, 10, 26, 0, 59, 59, 999));
                // The short form without separators is accepted, and without an offset it is taken
                // as local time.
                EXPECT_EQ(n.completedAt, local(2025, 3, 1, 8));
            }}),
    [](const auto &info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "no kind, no
        // facets" becomes "no_kind__no_facets". Two names that differ only in punctuation would
        // collide.
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

struct FailureCase {
    const char *row;
    const char *key;
};

class NodeReadFailure : public ::testing::TestWithParam<FailureCase> { };

// Catches the error by hand because its key has to be compared, once for each reader. FAIL ends
// the test, so the text reader is tried only after the first one has thrown.
TEST_P(NodeReadFailure, NamesTheOffendingKey)
{
    try {
        Node::fromJson(parse(GetParam().row));
        FAIL() << "read should fail: " << GetParam().row;
    } catch (const RowTypeError &error) {
        EXPECT_EQ(error.key(), QString::fromLatin1(GetParam().key));
    }
    try {
        readFromText(GetParam().row);
        FAIL() << "read from text should fail: " << GetParam().row;
    } catch (const RowTypeError &error) {
        EXPECT_EQ(error.key(), QString::fromLatin1(GetParam().key));
    }
}

// Only the named key of each row is faulty. A bad "own_stars" is reported even though a good
// "stars" stands beside it, so the fallback is for missing or null values, not for wrong ones. The
// value 9223372036854775808 is one more than a qint64 can hold.
INSTANTIATE_TEST_SUITE_P(Codec, NodeReadFailure,
    ::testing::Values(FailureCase {R"({"title":"t"})", "id"}, FailureCase {R"({"id":1,"title":"t"})", "id"},
        FailureCase {R"({"id":"a"})", "title"}, FailureCase {R"({"id":"a","title":"t","body":5})", "body"},
        FailureCase {R"({"id":"a","title":"t","estimate_min":"5"})", "estimate_min"},
        FailureCase {R"({"id":"a","title":"t","stars":2.5})", "stars"},
        FailureCase {R"({"id":"a","title":"t","own_stars":"1","stars":1})", "own_stars"},
        FailureCase {R"({"id":"a","title":"t","defer_count":1.5})", "defer_count"},
        FailureCase {R"({"id":"a","title":"t","hold":1})", "hold"},
        FailureCase {R"({"id":"a","title":"t","hard_start":"true"})", "hard_start"},
        FailureCase {R"({"id":"a","title":"t","facets":"task"})", "facets"},
        FailureCase {R"({"id":"a","title":"t","due_date":20250301})", "due_date"},
        FailureCase {R"({"id":"a","title":"t","own_deadline":true})", "own_deadline"},
        FailureCase {R"({"id":"a","title":"t","sort_order":"1"})", "sort_order"},
        FailureCase {R"({"id":"a","title":"t","estimate_min":1e300})", "estimate_min"},
        FailureCase {R"({"id":"a","title":"t","stars":9223372036854775808})", "stars"},
        FailureCase {R"({"id":"a","title":"t","tag_ids":["x"],"workspace_id":["ws"]})", "workspace_id"}));

// ---- Reading pages of text ----------------------------------------------------------------

TEST(NodePage, ReadsEveryRowInOrderAndRefusesWhatIsNoListOfRows)
{
    // A page without rows is valid and gives an empty list.
    EXPECT_TRUE(Node::listFromJsonText("[]").isEmpty());
    const QList<Node> nodes =
        Node::listFromJsonText(R"([{"id":"a","title":"A"}, {"id":"b","title":"B","kind":"goal"}])");
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].id, s("a"));
    EXPECT_EQ(nodes[1].kind, s("goal"));
    // Covers empty text, text that is no JSON, a lone object, entries that are not objects, a
    // missing closing bracket and text after the list. Good rows before the fault do not help: the
    // whole page is refused.
    for (const char *text : {"", "not json", R"({"id":"a","title":"t"})", "[1]", R"([{"id":"a","title":"t"},[]])",
             R"([{"id":"a","title":"t"})", R"([{"id":"a","title":"t"}] x)"})
        EXPECT_THROW(Node::listFromJsonText(text), JsonShapeError) << text;
}

TEST(NodePage, OfAKeyGivenTwiceTheLaterValueCounts)
{
    // The row has no stamps: both readers take the clock's time for them.
    kirt::testing::TestClock clock(local(2025, 4, 1, 12));
    const QByteArray row = R"({"id":"a","title":"first","stars":1,"title":"second","stars":null})";
    const Node fromText = readFromText(row);
    EXPECT_EQ(fromText.title, s("second"));
    // The later null replaces the earlier 1 and then reads as the default, 0.
    EXPECT_EQ(fromText.stars, 0);
    EXPECT_EQ(fromText, Node::fromJson(QJsonDocument::fromJson(row).object()));
}

// What one row of a page shares with the rows before it (texts, a stamp read just before)
// never changes what it reads as.
TEST(NodePage, EachRowOfAPageReadsAsItWouldAlone)
{
    kirt::testing::TestClock clock(local(2025, 4, 1, 12));
    // The stamps lie around both changes of summer time. On 30 March, 00:30 and 01:30 UTC are
    // 01:30 and 03:30 local; on 26 October they are both 02:30 local, so reusing a stamp by its
    // local clock time would mix up two moments. Other rows repeat a date-only value, lack stamps
    // or hold an unreadable one.
    const QList<QByteArray> rows = {
        R"({"id":"a","title":"A","created_at":"2025-03-30T00:30:00Z","updated_at":"2025-03-30T00:30:00Z","touched_at":"2025-03-30T00:30:00Z"})",
        R"({"id":"b","title":"B","created_at":"2025-03-30T00:30:00Z","updated_at":"2025-03-30T01:30:00Z","touched_at":"2025-03-30T00:30:00Z","due_date":"2025-03-30T01:30:00Z"})",
        R"({"id":"c","title":"C","due_date":"2025-03-30T01:30:00Z","deadline":"2025-03-30","goal_start":"2025-03-30","created_at":"soon"})",
        R"({"id":"d","title":"D","kind":"goal","workspace_id":"ws","created_at":"2025-10-26T00:30:00Z","updated_at":"2025-10-26T01:30:00Z","touched_at":"2025-10-26T01:30:00Z"})",
        R"({"id":"e","title":"E","kind":"task","workspace_id":"ws","created_at":"2025-10-26T01:30:00Z","updated_at":"2025-10-26T00:30:00Z"})"};
    QByteArray page = "[";
    // The page holds only its opening bracket before the first row, so that row gets no comma.
    for (const QByteArray &row : rows)
        page += (page.size() > 1 ? "," : "") + row;
    page += "]";
    const QList<Node> nodes = Node::listFromJsonText(page);
    ASSERT_EQ(nodes.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The other reader sees each row by itself, so anything carried over from an earlier row
        // of the page shows up as a difference.
        EXPECT_EQ(nodes[i], Node::fromJson(QJsonDocument::fromJson(rows[i]).object())) << rows[i].constData();
        EXPECT_EQ(nodes[i].createdAt.timeSpec(), Qt::LocalTime) << rows[i].constData();
    }
}

TEST(NodePage, RowsOfOnePageShareTheTextsTheyRepeat)
{
    const QList<Node> nodes = Node::listFromJsonText(
        R"([{"id":"a","title":"x","workspace_id":"ws-1","kind":"task","tag_ids":["t1"]},
            {"id":"b","title":"x","workspace_id":"ws-1","kind":"task","tag_ids":["t1"]}])");
    ASSERT_EQ(nodes.size(), 2);
    // Equal addresses prove that both nodes share one buffer, which comparing the texts could not.
    // The list is const and constData does not detach, so looking does not make a copy.
    EXPECT_EQ(nodes[0].workspaceId->constData(), nodes[1].workspaceId->constData());
    EXPECT_EQ(nodes[0].kind.constData(), nodes[1].kind.constData());
    EXPECT_EQ(nodes[0].tagIds[0].constData(), nodes[1].tagIds[0].constData());
    // Titles are texts of their own.
    EXPECT_NE(nodes[0].title.constData(), nodes[1].title.constData());
}

// ---- Writing ------------------------------------------------------------------------------

TEST(NodeCodec, WritesKindStatusAndTrimmedOptionalTexts)
{
    Node n = baseNode();
    n.deadlineTime = s(" 09:30 ");
    QJsonObject row = n.toJson();
    EXPECT_EQ(row.value(s("deadline_time")), s("09:30"));
    EXPECT_EQ(row.value(s("status")), s("open"));
    // Without a workspace the key is left out altogether, and "goal_mode" is left out for a node
    // that is no goal.
    EXPECT_FALSE(row.contains(s("workspace_id")));
    EXPECT_FALSE(row.contains(s("goal_mode")));
    EXPECT_EQ(row.value(s("tag_ids")), QJsonArray());

    n.deadlineTime = s("  ");
    n.status = s(" ");
    row = n.toJson();
    // The key is present and holds null; a missing key would give an undefined value, for which
    // isNull is false.
    EXPECT_TRUE(row.value(s("deadline_time")).isNull());
    EXPECT_EQ(row.value(s("status")), s("open"));

    // copyWith moves the facets along with the kind. If the "task" facet stayed, the row would
    // still be written as a task.
    Node goal = baseNode().copyWith({.kind = s("goal")});
    EXPECT_EQ(goal.toJson().value(s("goal_mode")), s("subtasks"));
    EXPECT_EQ(goal.toJson().value(s("kind")), s("goal"));
}

TEST(NodeCodec, WritesUtcTimesWithMilliseconds)
{
    Node n = baseNode();
    n.dueDate = local(2025, 7, 1, 9, 30, 15, 250);
    // July is two hours ahead of UTC, so 09:30 becomes 07:30; the January stamp below moves by one
    // hour only.
    EXPECT_EQ(n.toJson().value(s("due_date")), s("2025-07-01T07:30:15.250Z"));
    EXPECT_EQ(n.toJson().value(s("created_at")), s("2025-01-02T07:00:00.123Z"));
    EXPECT_EQ(formatDateOnly(local(2025, 3, 7, 23, 30)), s("2025-03-07"));
    // The day is that of the local calendar: 23:30 UTC on the 7th is already 00:30 on the 8th.
    EXPECT_EQ(formatDateOnly(QDateTime(QDate(2025, 3, 7), QTime(23, 30), Qt::UTC)), s("2025-03-08"));
    EXPECT_FALSE(formatDateOnly(std::nullopt).has_value());
}

// ---- Copying ------------------------------------------------------------------------------

TEST(NodeCopy, ClearFlagWinsOverAValue)
{
    Node n = fullTask();
    // Designated initialisers must follow the order in which NodeChanges declares its members,
    // values before flags.
    const Node copy = n.copyWith({.dueDate = local(2026, 1, 1), .unsetDueDate = true});
    EXPECT_FALSE(copy.dueDate.has_value());
    EXPECT_EQ(copy.deadline, n.deadline);
}

// A kind given alone replaces the facets with that one kind, and facets given alone set the kind
// to their first entry. When both are given, each is taken as it is, even if they disagree.
TEST(NodeCopy, KindAndFacetsStayInStep)
{
    const Node n = baseNode();
    const Node goal = n.copyWith({.kind = s("goal")});
    EXPECT_EQ(goal.kind, s("goal"));
    EXPECT_EQ(goal.facets, QStringList {s("goal")});
    const Node note = n.copyWith({.facets = QStringList {s("note"), s("task")}});
    EXPECT_EQ(note.kind, s("note"));
    EXPECT_EQ(note.facets, (QStringList {s("note"), s("task")}));
    const Node both = n.copyWith({.kind = s("link"), .facets = QStringList {s("task")}});
    EXPECT_EQ(both.kind, s("link"));
    EXPECT_EQ(both.facets, QStringList {s("task")});
}

TEST(NodeCopy, EditClearsDerivedValuesAndKeepsFixedFields)
{
    Node n = fullTask();
    n.dbScore = 50;
    n.dbLane = s("m");
    n.nextStepEstimate = 10;
    n.totalEstimate = 30;
    // The next-step and total estimates have only a clear flag in NodeChanges, so a copy can drop
    // them but not set them.
    const Node edited = n.copyWith({.title = s("New"),
        .updatedAt = local(2025, 6, 1),
        .unsetDbLane = true,
        .unsetDbScore = true,
        .unsetNextStepEstimate = true,
        .unsetTotalEstimate = true});
    EXPECT_EQ(edited.title, s("New"));
    // Tests whether the values are present, not what they are.
    EXPECT_FALSE(edited.dbScore || edited.dbLane || edited.nextStepEstimate || edited.totalEstimate);
    EXPECT_EQ(edited.createdAt, n.createdAt);
    // The meeting id has no entry in NodeChanges, so it is carried over by the copy.
    EXPECT_EQ(edited.meetingId, n.meetingId);
    EXPECT_EQ(edited.updatedAt, local(2025, 6, 1));
    // Empty changes must give an equal node; even the update time stays as it was unless the
    // caller gives one.
    EXPECT_EQ(n.copyWith({}), n);
}

// ---- Predicates ---------------------------------------------------------------------------

struct KindCase {
    const char *kind;
    QStringList facets;
    bool taskOrGoal;
    bool note;
    bool goal;
    bool file;
};

class NodeKinds : public ::testing::TestWithParam<KindCase> { };

TEST_P(NodeKinds, FollowThePrimaryFacet)
{
    Node n = baseNode();
    n.kind = QString::fromLatin1(GetParam().kind);
    n.facets = GetParam().facets;
    EXPECT_EQ(n.isTaskOrGoal(), GetParam().taskOrGoal);
    EXPECT_EQ(n.isNote(), GetParam().note);
    EXPECT_EQ(n.isGoal(), GetParam().goal);
    EXPECT_EQ(n.isFileItem(), GetParam().file);
}

// The first facet outranks the kind: kind "file" with facet "odd" is no file item, and the kind
// counts when there are no facets. Case and outer blanks are ignored, as " File " shows. A "Goal"
// in second place makes a node a task or goal but not a goal. An unknown facet is written to the
// row as a task, yet here "odd" is neither.
INSTANTIATE_TEST_SUITE_P(Predicates, NodeKinds,
    ::testing::Values(KindCase {"task", {s("note")}, false, true, false, false},
        KindCase {"x", {s("x"), s("Goal")}, true, false, false, false},
        KindCase {"note", {}, false, true, false, false}, KindCase {"task", {s(" File ")}, true, false, false, true},
        KindCase {"file", {s("odd")}, false, false, false, false},
        KindCase {"odd", {s("odd")}, false, false, false, false},
        KindCase {"goal", {s("GOAL")}, true, false, true, false}));

TEST(NodePredicates, RecurringAndInProgress)
{
    Node n = baseNode();
    EXPECT_FALSE(n.isRecurring());
    n.recurrenceFreq = s("");
    EXPECT_FALSE(n.isRecurring());
    // Only an empty frequency counts as none; a single blank already makes the node recurring.
    n.recurrenceFreq = s(" ");
    EXPECT_TRUE(n.isRecurring());
    n.startedAt = local(2025, 1, 1);
    EXPECT_TRUE(n.isInProgress());
    n.status = s("done");
    // The start time is still set, so the status alone ends the progress.
    EXPECT_FALSE(n.isInProgress());
    // The mode is trimmed and put in lower case before it is compared, and an unknown mode falls
    // back to "subtasks".
    n.goalMode = s(" MANUAL ");
    EXPECT_EQ(n.goalModeOrDefault(), s("manual"));
    n.goalMode = s("weird");
    EXPECT_EQ(n.goalModeOrDefault(), s("subtasks"));
}
