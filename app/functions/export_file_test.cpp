/*
 * Compares the export texts with literal expectations and then reads JSON and CSV back through the
 * import. One sample board feeds most of the tests, so a change to makeNode or sampleWorkspace
 * shifts expected texts in several of them. The JSON tests use a second way of writing as their
 * reference: the whole document, or one item, rendered from an ordered tree must equal the
 * directly written text. Tests that depend on calendar days repeat their checks under three time
 * zones. The round trips compare titles and names instead of ids, because imported records get new
 * ids.
 */
#include "functions/export_file.h"

#include "functions/import_file.h"
#include "support/iso_date.h"
#include "support/json_text_writer.h"
#include "support/ordered_json.h"
#include "testing/case_name.h"
#include "testing/qt_printers.h"
#include "testing/time_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using namespace kirt;
using kirt::testing::CaseName;

namespace {

// A local wall-clock time, so that the date in file names and the "09:05" in the Markdown heading
// read the same in whatever zone the tests run.
const QDateTime kNow(QDate(2025, 1, 31), QTime(9, 5, 7, 123), Qt::LocalTime);

// Day fields are exported as the local calendar day, so a day is set up as midnight in local time
// rather than in UTC.
QDateTime localMidnight(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime);
}

// The creation time is fixed in UTC with milliseconds, which lets the CSV tests expect
// "2024-01-02T03:04:05.678Z" regardless of the machine's zone. The kind also becomes the only
// facet; cases that need the two to differ change them afterwards.
Node makeNode(const QString &id, const QString &title, const QString &kind = u"task"_s)
{
    Node n;
    n.id = id;
    n.title = title;
    n.kind = kind;
    n.facets = {kind};
    n.createdAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    n.updatedAt = n.createdAt;
    n.touchedAt = n.createdAt;
    return n;
}

// A board with every kind of record and the values the formats treat specially.
ExportWorkspace sampleWorkspace()
{
    ExportWorkspace ws;
    ws.id = u"ws-1"_s;
    ws.name = u"Home"_s;
    ws.color = u"#0284C7"_s;
    ws.icon = u"house"_s;
    // The second project has neither icon nor description, which covers the empty optionals. Its
    // lower-case name matters in the Markdown test, where "alpha" is expected after "Garden" and
    // "Unnamed".
    ws.projects = {{u"p1"_s, u"Garden"_s, u"#10B981"_s, u"leaf"_s, u"Outside work"_s},
        {u"p2"_s, u"alpha"_s, u"#F59E0B"_s, std::nullopt, std::nullopt}};
    ws.tags = {{u"t1"_s, u"Urgent"_s, u"bolt"_s}, {u"t2"_s, u"Later"_s, u"hash"_s}};
    ws.folders = {u"General Notes"_s, u"Ideas"_s};

    Node goal = makeNode(u"g1"_s, u"Grow vegetables"_s, u"goal"_s);
    goal.projectId = u"p1"_s;
    goal.project = u"Garden"_s;
    goal.stars = 2;
    goal.goalTarget = 10;
    goal.goalCurrent = 2.5;

    Node task = makeNode(u"n1"_s, u"Call the bank"_s);
    // Goal, task and done subtask form a chain of three levels: g1 holds n1, and n1 holds n2. The
    // Markdown nesting and the parent checks after an import rest on it.
    task.parentId = u"g1"_s;
    task.projectId = u"p1"_s;
    task.project = u"Garden"_s;
    task.stars = 2;
    task.dueDate = localMidnight(2024, 3, 4);
    task.deadline = localMidnight(2024, 3, 8);
    task.deadlineTime = u"17:00"_s;
    task.estimateMin = 30;
    task.recurrenceFreq = u"weekly"_s;
    task.recurrenceInterval = 2;
    task.hold = true;
    // No tag has the id "missing". The CSV row is expected to list only "Urgent, Later", and
    // byNames drops the id before the boards are compared.
    task.tagIds = {u"t1"_s, u"missing"_s, u"t2"_s};
    // Quotes and a line feed in one text test the doubling of quotes, a cell that spans two lines,
    // and the indentation of a body in Markdown.
    task.body = u"Ask about \"fees\"\nand the card"_s;

    // The leading "-" gets an apostrophe in CSV. The round trip looks this node up by its plain
    // title, so the import has to take the apostrophe away again.
    Node done = makeNode(u"n2"_s, u"-5 minutes = quick"_s);
    done.parentId = u"n1"_s;
    done.status = u"done"_s;
    done.completedAt = QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC);
    done.hardStart = true;
    done.deferCount = 3;

    Node note = makeNode(u"m1"_s, u"Seed list"_s, u"note"_s);
    note.area = u"Ideas"_s;
    // A leading "*" is not marked in CSV, unlike "-" and "=": the row is expected to hold this
    // text unchanged.
    note.body = u"* beans\n* peas"_s;

    // A task whose parent is a note. Markdown is expected to list it as a top-level task of its
    // own project, while the imports must keep the parent.
    Node underNote = makeNode(u"n3"_s, u"=SUM(A1)"_s);
    underNote.parentId = u"m1"_s;
    underNote.projectId = u"p2"_s;

    Node link = makeNode(u"l1"_s, u"Shop"_s, u"link"_s);
    link.body = u"https://example.com"_s;

    // The CSV tests pick rows by position, with the header at 0: goal 1, task 2, done 3, note 4,
    // underNote 5, link 6. A new item belongs at the end, and the expected number of lines changes
    // with it.
    ws.items = {goal, task, done, note, underNote, link};
    // The first comment has an author id and a name, the second has neither and spans two lines,
    // the third has a name only and sits on a note. The expected Markdown shows the first two
    // under their task and leaves out the third.
    ws.comments = {{u"c1"_s, ws.id, u"n1"_s, u"u1"_s, u"Alex"_s, u"Bring the papers"_s, kNow, kNow},
        {u"c2"_s, ws.id, u"n1"_s, std::nullopt, std::nullopt, u"No author\nhere"_s, kNow, kNow},
        {u"c3"_s, ws.id, u"m1"_s, std::nullopt, u"Sam"_s, u"On a note"_s, kNow, kNow}};
    // The ends are of different kinds, task to task and goal to note, so the JSON round trip can
    // tell them apart by title.
    ws.links = {{u"n1"_s, u"n3"_s, u"related"_s}, {u"g1"_s, u"m1"_s, u"blocks"_s}};
    return ws;
}

// ---------------------------------------------------------------------------------------------
// File names

struct SlugCase {
    const char *name;
    QString label;
    QString slug;
};

// GoogleTest finds this overload through the namespace of the type and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const SlugCase &c, std::ostream *out)
{
    *out << c.name;
}

class ExportSlug : public ::testing::TestWithParam<SlugCase> { };

TEST_P(ExportSlug, KeepsLettersAndDigits)
{
    EXPECT_EQ(exportSlug(GetParam().label), GetParam().slug);
}

// " --My Work-- " is first lowered and trimmed to "--my work--"; its leading dashes are skipped,
// the blank gives one dash, and the dash from the end is chopped, which leaves "my-work".
INSTANTIATE_TEST_SUITE_P(Export, ExportSlug,
    ::testing::Values(SlugCase {"diacritics and punctuation", u"Team Büro 2025!"_s, u"team-b-ro-2025"_s},
        SlugCase {"blanks only", u"   "_s, QString()}, SlugCase {"punctuation only", u"!?-"_s, QString()},
        SlugCase {"leading and trailing others", u" --My Work-- "_s, u"my-work"_s},
        SlugCase {"surrogate pair is one character", u"a😀😀b"_s, u"a-b"_s},
        SlugCase {"account", u"account"_s, u"account"_s}),
    CaseName());

TEST(ExportFileName, SlugDateAndExtension)
{
    // The three names cover a plain slug, a label that leaves no slug and therefore no second
    // dash, and a year below 1000, which is padded to "0987" so that names keep their width.
    EXPECT_EQ(buildExportFileName(u"json"_s, kNow, u"account"_s), u"kirt-export-account-2025-01-31.json"_s);
    EXPECT_EQ(buildExportFileName(u"csv"_s, kNow, u"!!!"_s), u"kirt-export-2025-01-31.csv"_s);
    EXPECT_EQ(buildExportFileName(u"md"_s, QDateTime(QDate(987, 6, 5), QTime(1, 0)), u"Work"_s),
        u"kirt-export-work-0987-06-05.md"_s);
}

// ---------------------------------------------------------------------------------------------
// JSON

TEST(ExportJson, EmptyDataGivesTheHeaderAndNoWorkspaces)
{
    const QString note = u"Tasks and notes live in \"items\". kind is task | goal | note | link, parent_id nests "
                         u"subtasks, project_id points into \"projects\", area names the note folder. Dates are ISO "
                         u"8601 UTC."_s;
    // The literal is put together from three pieces; a blank lost or doubled at a seam would
    // change the length.
    EXPECT_EQ(note.size(), 180);
    // The time is spliced in through formatUtcIso because kNow is local, so its UTC text depends
    // on the machine's zone. With no workspaces the item loop does not run and the skeleton is the
    // whole text.
    EXPECT_EQ(buildKirtExportJson(kNow, u"account"_s, {}),
        u"{\n"
        u"  \"kirt_export\": {\n"
        u"    \"version\": 1,\n"
        u"    \"app\": \"Kirt\",\n"
        u"    \"app_version\": null,\n"
        u"    \"generated_at\": \""_s
            + formatUtcIso(kNow)
            + u"\",\n"
              u"    \"scope\": \"account\",\n"
              u"    \"note\": \"Tasks and notes live in \\\"items\\\". kind is task | goal | note | link, "
              u"parent_id nests subtasks, project_id points into \\\"projects\\\", area names the note folder. "
              u"Dates are ISO 8601 UTC.\"\n"
              u"  },\n"
              u"  \"workspaces\": []\n"
              u"}"_s);
}

// The items are written into their place one by one; the text must be what writing the whole
// document as one tree gives.
TEST(ExportJson, WritesEveryRecordInItsRowOrder)
{
    // Stands between two full workspaces, so the walk through the skeleton has to write a bare
    // "[]" and then still find the list of the workspace after it.
    ExportWorkspace empty;
    empty.id = u"ws-2"_s;
    empty.name = u"Empty \"items\": [] board"_s;
    // This folder name is exactly the text buildKirtExportJson searches for. In the rendered
    // skeleton its line feed and quotes are escaped, so it must not be taken for the place of the
    // items.
    empty.folders = {u"\n      \"items\": []"_s};
    const QList<ExportWorkspace> data = {sampleWorkspace(), empty, sampleWorkspace()};

    // The reference is built by hand from the same records, with the items inside the tree. A key
    // added to the export has to be added here too, in the same position.
    OrderedJson header = OrderedJson::object();
    header.insert(u"version"_s, 1);
    header.insert(u"app"_s, u"Kirt"_s);
    header.insert(u"app_version"_s, nullptr);
    header.insert(u"generated_at"_s, formatUtcIso(kNow));
    header.insert(u"scope"_s, u"workspace"_s);
    header.insert(u"note"_s,
        u"Tasks and notes live in \"items\". kind is task | goal | note | link, parent_id nests "
        u"subtasks, project_id points into \"projects\", area names the note folder. Dates are "
        u"ISO 8601 UTC."_s);
    OrderedJson workspaces = OrderedJson::array();
    for (const ExportWorkspace &ws : data) {
        OrderedJson w = OrderedJson::object();
        w.insert(u"id"_s, ws.id);
        w.insert(u"name"_s, ws.name);
        w.insert(u"color"_s, ws.color);
        w.insert(u"icon"_s, ws.icon ? OrderedJson(*ws.icon) : OrderedJson());
        auto list = [](const auto &records) {
            OrderedJson out = OrderedJson::array();
            for (const auto &record : records)
                out.append(record.toOrderedJson());
            return out;
        };
        w.insert(u"projects"_s, list(ws.projects));
        w.insert(u"tags"_s, list(ws.tags));
        w.insert(u"folders"_s, OrderedJson(ws.folders));
        w.insert(u"items"_s, list(ws.items));
        w.insert(u"comments"_s, list(ws.comments));
        w.insert(u"links"_s, list(ws.links));
        workspaces.append(std::move(w));
    }
    OrderedJson document = OrderedJson::object();
    document.insert(u"kirt_export"_s, std::move(header));
    document.insert(u"workspaces"_s, std::move(workspaces));

    const QString text = buildKirtExportJson(kNow, u"workspace"_s, data);
    EXPECT_EQ(text, document.toJsonText(2));
    // Ten blanks are depth 5 at indent 2: the item opens at depth 4 and its keys stand one deeper.
    // A whole-number real keeps its ".0".
    EXPECT_TRUE(text.contains(u"\n          \"sort_order\": 0.0,\n"_s));
    // An independent parser has to accept the result, since two equal texts could share the same
    // mistake.
    EXPECT_TRUE(QJsonDocument::fromJson(text.toUtf8()).isObject());
}

// Each item is written straight into the text; it must be exactly what its ordered object
// gives, for every kind of value, in every layout and zone.
struct ItemTextCase {
    const char *name;
    // Changes a fresh makeNode row in place, so a case states only what differs from a plain task.
    std::function<void(Node &)> change;
};

void PrintTo(const ItemTextCase &c, std::ostream *out)
{
    *out << c.name;
}

// Seconds stay at zero: utc(2024, 2, 29, 23, 59, 999) is 23:59:00.999.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 0, msec), Qt::UTC);
}

// Resolved in the zone in force at the time of the call, so the same arguments give a different
// instant under each of the tested zones.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// Sets every moment of the row, both those written as UTC text and those written as a day.
void allMoments(Node &n, const QDateTime &moment)
{
    // Chained assignment gives all seven optional moments the same value; the three below are set
    // on a line of their own.
    n.deferDate = n.dueDate = n.deadline = n.completedAt = n.recurrenceUntil = n.goalStart = n.goalEnd = moment;
    n.createdAt = n.updatedAt = n.touchedAt = moment;
}

class ExportItemText : public ::testing::TestWithParam<ItemTextCase> { };

TEST_P(ExportItemText, IsTheTextOfTheOrderedRow)
{
    // One zone lies a little east of UTC, one west and one far east, so that a moment near
    // midnight falls on different local days among them.
    for (const QByteArray zone : {QByteArrayLiteral("Europe/Berlin"), QByteArrayLiteral("America/New_York"),
             QByteArrayLiteral("Pacific/Auckland")}) {
        // Has to come before the case's change runs, because the cases build local times, and
        // before the texts are written, because days are taken in local time.
        kirt::testing::ScopedTimeZone scoped(zone);
        Node node = makeNode(u"n1"_s, u"Title"_s);
        GetParam().change(node);
        // Indent 2 at depth 4 is the layout buildKirtExportJson uses for items; the other two make
        // sure that neither number is fixed inside the item writer.
        for (const auto &[indent, depth] : {std::pair {2, 4}, std::pair {0, 0}, std::pair {4, 1}}) {
            QString expected = u"["_s;
            QString written = u"["_s;
            {
                // No finish() is called here; the inner blocks end each writer's life before its
                // text is compared.
                JsonTextWriter out(expected);
                node.toOrderedJson().appendJsonText(out, indent, depth);
            }
            {
                JsonTextWriter out(written);
                node.appendJsonText(out, indent, depth);
            }
            ASSERT_EQ(written, expected) << zone.toStdString() << " indent " << indent << " depth " << depth;
        }
    }
}

// Several cases aim at one zone: 2:30 on 31 March 2024 is skipped in Berlin, 2:30 on 27 October
// 2024 occurs there twice, and on 7 April 2024 Auckland sets its clocks back. In the other two
// zones these are ordinary times.
INSTANTIATE_TEST_SUITE_P(Export, ExportItemText,
    ::testing::Values(ItemTextCase {"plain task", [](Node &) {}},
        ItemTextCase {"escapes and control characters",
            [](Node &n) {
                n.title = u"\"q\" back\\slash /slash </script>"_s;
                // JSON demands escapes for characters below 0x20, so 0x1F is the last that needs
                // one, while 0x7F and U+2028 may stand as they are. Both writers have to make the
                // same choice for each.
                n.body = u"a\nb\r\nc\td\be\ff"_s + QChar(0x01) + QChar(0x1F) + QChar(0x7F) + QChar(0x2028) + u"end"_s;
                n.tagIds = {u"t\"1"_s, u"\n"_s, QString()};
            }},
        ItemTextCase {"non-ASCII and surrogates",
            [](Node &n) {
                n.title = u"Büro „Plan“ 計画 😀"_s;
                // A high surrogate without its low half and a low one without its high half: a
                // QString can hold them although they are not valid UTF-16.
                n.body = QString(QChar(0xD800)) + u"lone"_s + QChar(0xDE00);
                // The no-break space and the em space count as blanks for QString::trimmed, so
                // trimming by ASCII blanks alone would show here.
                n.area = u"\u00A0Ideen\u2003"_s;
                n.project = u"Ærø"_s;
            }},
        ItemTextCase {"empty and blank optionals",
            [](Node &n) {
                // Holds a value that is an empty string, which is not the same as an optional
                // without a value.
                n.body = QString();
                n.parentId = u"   "_s;
                n.groupId = QString();
                n.goalId = u" g1 "_s;
                n.deadlineTime = u"\u00A0"_s;
                n.laneOverride = u"\t"_s;
                n.projectId = u" p1"_s;
                n.workspaceId = u"  "_s;
                n.recurrenceAnchor = u"  "_s;
                n.status = u" "_s;
                n.fileName = u"\n"_s;
            }},
        ItemTextCase {"workspace and texts kept with their blanks",
            [](Node &n) {
                n.workspaceId = u" ws-1 "_s;
                n.title = u"  padded  "_s;
                n.body = u" body "_s;
                n.recurrenceAnchor = u" deadline "_s;
            }},
        ItemTextCase {"goal with reals and dates",
            [](Node &n) {
                // Case and blanks differ from the plain "goal" in the kind, the facet and the
                // mode, so both writers must normalize them alike.
                n.kind = u"Goal "_s;
                n.facets = {u" GOAL"_s, u"task"_s};
                n.goalMode = u" METRIC "_s;
                n.goalCurrent = 2.5;
                n.goalTarget = 1e21;
                n.goalUnit = u"\u2003kg "_s;
                n.goalStart = local(2024, 3, 31);
                // 22:30 UTC is 0:30 on 27 October in Berlin and 11:30 on that day in Auckland, but
                // still 26 October in New York, so the written day depends on the zone.
                n.goalEnd = utc(2024, 10, 26, 22, 30);
                // The sum is 0.30000000000000004, not 0.3; a writer that rounds to fewer digits
                // than a double needs would lose the difference.
                n.sortOrder = 0.1 + 0.2;
            }},
        ItemTextCase {"goal without values",
            [](Node &n) {
                n.kind = u"goal"_s;
                n.facets = {};
            }},
        ItemTextCase {"note, link and file have no status",
            [](Node &n) {
                // Only the facet says note; the kind is still "task" from makeNode, so the two
                // fields disagree in this row.
                n.facets = {u"Note"_s};
                n.status = u"done"_s;
                // A size of zero is a value and differs from a size that is not set.
                n.fileSize = 0;
            }},
        ItemTextCase {"unusual reals",
            [](Node &n) {
                n.kind = u"goal"_s;
                n.facets = {u"goal"_s};
                // Negative zero compares equal to zero, so only its text can show whether the sign
                // is treated alike.
                n.sortOrder = -0.0;
                n.goalCurrent = 1e-7;
                n.goalTarget = -1.5e20;
            }},
        ItemTextCase {"reals that JSON cannot hold",
            [](Node &n) {
                n.kind = u"goal"_s;
                n.facets = {u"goal"_s};
                // JSON has no notation for NaN or the infinities, so both ways of writing have to
                // agree on a replacement.
                n.sortOrder = std::numeric_limits<double>::quiet_NaN();
                n.goalCurrent = std::numeric_limits<double>::infinity();
                n.goalTarget = -std::numeric_limits<double>::infinity();
            }},
        ItemTextCase {"huge and negative integers",
            [](Node &n) {
                n.stars = std::numeric_limits<qint64>::max();
                // The smallest 64-bit value has no positive counterpart in the same type, which
                // breaks number writing that simply negates first.
                n.deferCount = std::numeric_limits<qint64>::min();
                n.estimateMin = -1;
                n.reminderDays = 0;
                // 2^53 + 1 is 9007199254740993, the first positive integer a double cannot hold; a
                // detour through double would end in 992.
                n.fileSize = (qint64(1) << 53) + 1;
                n.recurrenceInterval = 0;
            }},
        ItemTextCase {"UTC before 1970", [](Node &n) { allMoments(n, utc(1969, 12, 31, 23, 59, 999)); }},
        ItemTextCase {"UTC long ago", [](Node &n) { allMoments(n, utc(1900, 1, 1)); }},
        ItemTextCase {"UTC after 2100", [](Node &n) { allMoments(n, utc(2150, 6, 1, 12, 0, 1)); }},
        ItemTextCase {"last millisecond of year 9999", [](Node &n) { allMoments(n, utc(9999, 12, 31, 23, 59, 999)); }},
        ItemTextCase {"year 10000", [](Node &n) { allMoments(n, utc(10000, 1, 1)); }},
        ItemTextCase {"year 1", [](Node &n) { allMoments(n, utc(1, 1, 1)); }},
        ItemTextCase {"before the common era", [](Node &n) { allMoments(n, utc(-44, 3, 15, 12)); }},
        ItemTextCase {"invalid moment", [](Node &n) { allMoments(n, QDateTime()); }},
        ItemTextCase {"offset east of UTC on the day before",
            [](Node &n) {
                // 0:30 at five and a half hours east of UTC is 19:00 on 31 December 2023 in UTC,
                // so day, month and year all change.
                allMoments(n, QDateTime(QDate(2024, 1, 1), QTime(0, 30), Qt::OffsetFromUTC, 5 * 3600 + 1800));
            }},
        ItemTextCase {"offset west of UTC on the next year",
            [](Node &n) { allMoments(n, QDateTime(QDate(2024, 12, 31), QTime(22, 0), Qt::OffsetFromUTC, -5 * 3600)); }},
        ItemTextCase {"named time zone",
            [](Node &n) { allMoments(n, QDateTime(QDate(2024, 7, 1), QTime(9, 0), QTimeZone("Asia/Kolkata"))); }},
        ItemTextCase {"local time before 1970", [](Node &n) { allMoments(n, local(1960, 7, 1, 23, 30)); }},
        ItemTextCase {"local time after 2100", [](Node &n) { allMoments(n, local(2150, 1, 1, 0, 15)); }},
        ItemTextCase {
            "local time skipped by a clock change", [](Node &n) { allMoments(n, local(2024, 3, 31, 2, 30)); }},
        ItemTextCase {
            "local time repeated by a clock change", [](Node &n) { allMoments(n, local(2024, 10, 27, 2, 30)); }},
        ItemTextCase {"local midnight of a clock change", [](Node &n) { allMoments(n, local(2024, 4, 7)); }},
        ItemTextCase {
            "UTC near the local midnight of a clock change", [](Node &n) { allMoments(n, utc(2024, 3, 30, 23, 30)); }},
        ItemTextCase {"moments of every kind in one row",
            [](Node &n) {
                n.kind = u"goal"_s;
                n.facets = {u"goal"_s};
                // In Berlin this falls into the hour that occurs twice, one minute before its end.
                n.deferDate = local(2024, 10, 27, 2, 59);
                // Still the leap day in UTC and New York, but already 1 March in Berlin and
                // Auckland.
                n.dueDate = utc(2024, 2, 29, 23, 59, 999);
                n.deadline = QDateTime(QDate(2024, 3, 1), QTime(1, 0), Qt::OffsetFromUTC, 3600);
                // In Berlin this is 2:30 in the first pass of the repeated hour, since the clocks
                // go back at 1:00 UTC.
                n.recurrenceUntil = utc(2024, 10, 27, 0, 30);
                n.goalStart = local(1969, 12, 31, 23);
                // 23:00 in Tokyo is 14:00 UTC, which is 3:00 on 1 October in Auckland and still 30
                // September in the other two zones.
                n.goalEnd = QDateTime(QDate(2024, 9, 30), QTime(23, 0), QTimeZone("Asia/Tokyo"));
                // An empty optional among set moments, so that nothing carried over from a
                // neighbouring field goes unnoticed.
                n.completedAt = std::nullopt;
                n.updatedAt = local(2024, 6, 1, 12);
            }}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// CSV

const QString kCsvHeader = u"\"workspace\",\"id\",\"parent_id\",\"type\",\"title\",\"notes\",\"status\",\"project\","
                           u"\"folder\",\"priority_stars\",\"work_on_date\",\"deadline\",\"deadline_time\","
                           u"\"estimate_min\",\"paused\",\"hard_start\",\"postpone_count\",\"recurrence\","
                           u"\"created_at\",\"completed_at\",\"tags\"\r\n"_s;

TEST(ExportCsv, EmptyDataGivesTheByteOrderMarkAndTheHeader)
{
    EXPECT_EQ(buildKirtExportCsv({}), u"\uFEFF"_s + kCsvHeader);
}

TEST(ExportCsv, OneQuotedRowPerItem)
{
    const QString csv = buildKirtExportCsv({sampleWorkspace()});
    // Rows end in CRLF while the body holds a bare line feed, so splitting at CRLF keeps each row
    // in one piece.
    const QStringList lines = csv.split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 8); // header, six rows (one body spans two lines), and the end
    EXPECT_EQ(lines[0] + u"\r\n"_s, u"\uFEFF"_s + kCsvHeader);
    // The project id p1 appears as "Garden", the parent stays an id, and the interval of 2 is
    // folded into the recurrence text. The cell after the project is the empty folder.
    EXPECT_EQ(lines[2],
        u"\"Home\",\"n1\",\"g1\",\"task\",\"Call the bank\",\"Ask about \"\"fees\"\"\nand the card\",\"open\","
        u"\"Garden\",\"\",\"2\",\"2024-03-04\",\"2024-03-08\",\"17:00\",\"30\",\"true\",\"false\",\"0\","
        u"\"every 2 weekly\",\"2024-01-02T03:04:05.678Z\",\"\",\"Urgent, Later\""_s);
    // Cells a spreadsheet would run as formulas are made text.
    EXPECT_EQ(lines[3],
        u"\"Home\",\"n2\",\"n1\",\"task\",\"'-5 minutes = quick\",\"\",\"done\",\"\",\"\",\"0\",\"\",\"\",\"\","
        u"\"\",\"false\",\"true\",\"3\",\"\",\"2024-01-02T03:04:05.678Z\",\"2024-03-09T12:00:00.000Z\",\"\""_s);
    EXPECT_TRUE(lines[4].startsWith(u"\"Home\",\"m1\",\"\",\"note\",\"Seed list\",\"* beans\npeas"_s) == false);
    // After the body come an empty status, because a note has none, an empty project and the
    // folder.
    EXPECT_TRUE(lines[4].contains(u"\"note\",\"Seed list\",\"* beans\n* peas\",\"\",\"\",\"Ideas\""_s));
    EXPECT_TRUE(lines[5].contains(u"\"'=SUM(A1)\""_s));
    EXPECT_TRUE(lines[5].contains(u"\"task\",\"'=SUM(A1)\",\"\",\"open\",\"alpha\""_s));
    // The last row ends in CRLF too, so the split leaves an empty piece behind it.
    EXPECT_TRUE(lines[7].isEmpty());
}

// A work-on date is the local calendar day, not the day of its UTC form.
TEST(ExportCsv, DatesAreLocalCalendarDays)
{
    for (const QByteArray zone : {QByteArrayLiteral("Europe/Berlin"), QByteArrayLiteral("America/New_York"),
             QByteArrayLiteral("Pacific/Auckland")}) {
        kirt::testing::ScopedTimeZone scoped(zone);
        ExportWorkspace ws;
        Node n = makeNode(u"n"_s, u"t"_s);
        n.dueDate = localMidnight(2024, 3, 5);
        // Together the two dates catch a day taken from UTC: midnight on 5 March in Berlin is
        // 23:00 on 4 March in UTC, and 23:30 on 6 March in New York is 4:30 on 7 March.
        n.deadline = QDateTime(QDate(2024, 3, 6), QTime(23, 30), Qt::LocalTime);
        ws.items = {n};
        const QString row = buildKirtExportCsv({ws}).split(u"\r\n"_s)[1];
        EXPECT_TRUE(row.contains(u"\"2024-03-05\",\"2024-03-06\""_s)) << zone.toStdString() << row.toStdString();
    }
}

TEST(ExportCsv, QuotesAreDoubledWhereverTheyStand)
{
    ExportWorkspace ws;
    // Three quotes become six and the enclosing pair makes eight, which is what the expected row
    // starts with.
    ws.name = u"\"\"\""_s;
    ws.items = {makeNode(u"q\""_s, u"\"a\"\"b\""_s)};
    // A quote right before a line feed must not look like the end of the cell, so it is doubled
    // like any other.
    ws.items[0].body = u"x\"\ny"_s;
    const QString row = buildKirtExportCsv({ws}).split(u"\r\n"_s)[1];
    EXPECT_TRUE(row.startsWith(u"\"\"\"\"\"\"\"\",\"q\"\"\",\"\",\"task\",\"\"\"a\"\"\"\"b\"\"\",\"x\"\"\ny\","_s))
        << row.toStdString();
}

TEST(ExportCsv, RecurrenceText)
{
    ExportWorkspace ws;
    Node monthly = makeNode(u"a"_s, u"a"_s);
    monthly.recurrenceFreq = u"monthly"_s;
    // Copied before the interval is set, so the two rows differ in the interval alone.
    Node every3 = monthly;
    every3.recurrenceInterval = 3;
    Node none = makeNode(u"c"_s, u"c"_s);
    // An interval without a frequency describes no recurrence, so the cell is expected to stay
    // empty.
    none.recurrenceInterval = 5;
    ws.items = {monthly, every3, none};
    const QStringList lines = buildKirtExportCsv({ws}).split(u"\r\n"_s);
    // The "0" in front is the postpone_count cell, the column before recurrence; it ties the match
    // to the right place in the row.
    EXPECT_TRUE(lines[1].contains(u"\"0\",\"monthly\",\""_s));
    EXPECT_TRUE(lines[2].contains(u"\"0\",\"every 3 monthly\",\""_s));
    EXPECT_TRUE(lines[3].contains(u"\"0\",\"\",\""_s));
}

// ---------------------------------------------------------------------------------------------
// Markdown

TEST(ExportMarkdown, EmptyData)
{
    EXPECT_EQ(buildKirtExportMarkdown(kNow, false, {}), u"# Kirt export\n\nGenerated: 2025-01-31 09:05\n\n"_s);
    EXPECT_EQ(buildKirtExportMarkdown(kNow, true, {}), u"# Kirt Export\n\nErstellt: 2025-01-31 09:05\n\n"_s);
}

TEST(ExportMarkdown, TasksByProjectThenNotesByFolder)
{
    ExportWorkspace ws = sampleWorkspace();
    Node unnamed = makeNode(u"n4"_s, QString());
    // An empty title is expected as "Untitled", and a dropped task keeps the empty box "[ ]" like
    // an open one.
    unnamed.status = u"dropped"_s;
    unnamed.projectId = u"p3"_s;
    // A name of blanks is expected as the heading "Unnamed", sorted by that word between "Garden"
    // and "alpha" although the project comes last in the list.
    ws.projects.append({u"p3"_s, u"  "_s, u"#000000"_s, std::nullopt, std::nullopt});
    ws.items.append(unnamed);
    // The CRLF in the title has to become a single "⏎", not one for each character. Without a
    // folder of its own, the file is listed under "General Notes", as the link is.
    Node loose = makeNode(u"f1"_s, u"Scan\r\nof receipt"_s, u"file"_s);
    ws.items.append(loose);

    // Each level adds two blanks, and a task's body, comments and subtasks share one depth. The
    // done subtask has no project of its own and appears below its parent. Titles such as
    // "=SUM(A1)" carry no apostrophe here; that marker belongs to CSV.
    EXPECT_EQ(buildKirtExportMarkdown(kNow, false, {ws}),
        u"# Kirt export\n\n"
        u"Generated: 2025-01-31 09:05\n\n"
        u"---\n\n"
        u"## Home\n\n"
        u"### Garden\n\n"
        u"- [ ] Grow vegetables (★★)\n"
        u"  - [ ] Call the bank (★★ · plan 2024-03-04 · due 2024-03-08 17:00 · 30 min · every 2 weekly · paused)\n"
        u"    Ask about \"fees\"\n"
        u"    and the card\n"
        u"    - **Alex:** Bring the papers\n"
        u"    - No author ⏎ here\n"
        u"    - [x] -5 minutes = quick\n"
        u"\n"
        u"### Unnamed\n\n"
        u"- [ ] Untitled\n"
        u"\n"
        u"### alpha\n\n"
        u"- [ ] =SUM(A1)\n"
        u"\n"
        u"### Notes\n\n"
        u"#### General Notes\n\n"
        u"##### Shop\n\n"
        u"https://example.com\n\n"
        u"##### Scan ⏎ of receipt\n\n"
        u"#### Ideas\n\n"
        u"##### Seed list\n\n"
        u"* beans\n* peas\n\n"_s);
}

// A and B are each other's parent, so neither is a root, and a walk that starts only at roots
// would miss them, while one that follows parents without a stop would not end.
TEST(ExportMarkdown, TasksWhoseParentsFormACycleAreWrittenOnce)
{
    ExportWorkspace ws;
    ws.name = u"Loop"_s;
    Node a = makeNode(u"a"_s, u"A"_s);
    a.parentId = u"b"_s;
    Node b = makeNode(u"b"_s, u"B"_s);
    b.parentId = u"a"_s;
    Node c = makeNode(u"c"_s, u"C"_s);
    // C hangs below the cycle without being part of it, so it has to appear under B and not as a
    // task of its own.
    c.parentId = u"b"_s;
    Node self = makeNode(u"s"_s, u"S"_s);
    self.parentId = u"s"_s;
    // C stands first to check that the cycle is not entered through it. R, the only true root, is
    // expected before the others although A and B precede it in the list; S, its own parent, must
    // appear once.
    ws.items = {c, a, b, makeNode(u"r"_s, u"R"_s), self};

    EXPECT_EQ(buildKirtExportMarkdown(kNow, false, {ws}),
        u"# Kirt export\n\n"
        u"Generated: 2025-01-31 09:05\n\n"
        u"---\n\n"
        u"## Loop\n\n"
        u"### No project\n\n"
        u"- [ ] R\n"
        u"- [ ] A\n"
        u"  - [ ] B\n"
        u"    - [ ] C\n"
        u"- [ ] S\n"
        u"\n"_s);
}

TEST(ExportMarkdown, WorkspaceWithNotesOnlyAndGermanLabels)
{
    // Left without a name, so the German fallback "Arbeitsbereich" is expected as its heading;
    // having no tasks gives the line "_Keine Aufgaben._".
    ExportWorkspace ws;
    Node note = makeNode(u"m"_s, u"Idee"_s, u"note"_s);
    note.body = u"a\n\nb"_s;
    ws.items = {note};
    Node task = makeNode(u"t"_s, u"Zwei\nZeilen"_s);
    // The same text as the note's body, because the two are laid out differently: under a task
    // each line is indented by two blanks, the empty one included, while a note's body stays as it
    // is.
    task.body = u"a\n\nb"_s;
    task.dueDate = localMidnight(2024, 3, 5);
    ExportWorkspace tasks;
    tasks.name = u"Arbeit"_s;
    tasks.items = {task};
    EXPECT_EQ(buildKirtExportMarkdown(kNow, true, {ws, tasks}),
        u"# Kirt Export\n\n"
        u"Erstellt: 2025-01-31 09:05\n\n"
        u"---\n\n"
        u"## Arbeitsbereich\n\n"
        u"_Keine Aufgaben._\n\n"
        u"### Notizen\n\n"
        u"#### Allgemeine Notizen\n\n"
        u"##### Idee\n\n"
        u"a\n\nb\n\n"
        u"---\n\n"
        u"## Arbeit\n\n"
        u"### Ohne Projekt\n\n"
        u"- [ ] Zwei ⏎ Zeilen (Plan 2024-03-05)\n"
        u"  a\n"
        u"  \n"
        u"  b\n"
        u"\n"_s);
}

// ---------------------------------------------------------------------------------------------
// Exported and imported again

struct Reimported {
    QList<Node> nodes;
    ImportBundle bundle;

    // Returns a reference into nodes, valid only while this object lives. Titles must be unique in
    // the board, since the first match wins; a title that is not found throws and so fails the
    // test.
    const Node &byTitle(const QString &title) const
    {
        for (const Node &n : nodes) {
            if (n.title == title)
                return n;
        }
        throw std::out_of_range("no node titled " + title.toStdString());
    }
    // A missing id and an id that belongs to no node both give an empty title, so a comparison
    // with a real title fails instead of crashing.
    QString titleOf(const std::optional<QString> &id) const
    {
        for (const Node &n : nodes) {
            if (id && n.id == *id)
                return n.title;
        }
        return {};
    }
    QString nameOf(const QList<QJsonObject> &rows, const QString &id) const
    {
        for (const QJsonObject &row : rows) {
            if (row.value(u"id"_s).toString() == id)
                return row.value(u"name"_s).toString();
        }
        return {};
    }
};

Reimported reimport(const QString &text, const QString &fileName)
{
    Reimported out;
    // The last argument turns up in the new ids: the JSON round trip expects them to start with
    // "node-imp-77-".
    out.bundle = parseImportFile(text, fileName, kNow, u"77"_s);
    out.nodes = out.bundle.items;
    return out;
}

// A node with its references written as the titles and names they point at, so that a board and
// its imported copy (with new ids) can be compared.
Node byNames(Node n, const QList<Node> &nodes, const QList<std::pair<QString, QString>> &projects,
    const QList<std::pair<QString, QString>> &tags)
{
    // Searches the untouched list, while n is a copy. The list therefore keeps its real ids during
    // the comparison, and one node can be converted after another.
    auto titleOf = [&](const std::optional<QString> &id) -> std::optional<QString> {
        for (const Node &other : nodes) {
            if (id && other.id == *id)
                return other.title;
        }
        return std::nullopt;
    };
    auto nameOf = [](const QList<std::pair<QString, QString>> &list, const QString &id) -> QString {
        for (const auto &[key, name] : list) {
            if (key == id)
                return name;
        }
        return {};
    };
    // The ids differ between the board and its copy by design; putting the title in their place
    // lets the plain equality of nodes cover all remaining fields.
    n.id = n.title;
    n.parentId = titleOf(n.parentId);
    n.goalId = titleOf(n.goalId);
    // An id that matches no project turns into an empty string, which stays distinct from having
    // no project at all.
    if (n.projectId)
        n.projectId = nameOf(projects, *n.projectId);
    QStringList tagNames;
    for (const QString &id : n.tagIds) {
        // Unknown ids are dropped, so the original's "missing" does not count as a difference from
        // the imported copy.
        if (const QString name = nameOf(tags, id); !name.isEmpty())
            tagNames.append(name);
    }
    n.tagIds = tagNames;
    // The workspace is left out of the comparison.
    n.workspaceId.reset();
    // A goal's mode is written out in full.
    if (n.isGoal())
        n.goalMode = n.goalModeOrDefault();
    return n;
}

QList<std::pair<QString, QString>> namesOf(const QList<QJsonObject> &rows)
{
    QList<std::pair<QString, QString>> out;
    for (const QJsonObject &row : rows)
        out.append({row.value(u"id"_s).toString(), row.value(u"name"_s).toString()});
    return out;
}

TEST(ExportRoundTrip, JsonGivesTheSameBoardWithNewIds)
{
    const ExportWorkspace ws = sampleWorkspace();
    const Reimported back = reimport(buildKirtExportJson(kNow, u"workspace"_s, {ws}), u"kirt-export.json"_s);
    ASSERT_FALSE(back.bundle.errorKey);
    // Checked first and as an assertion: with equal numbers and every title found below, no item
    // can be lost or added unnoticed.
    ASSERT_EQ(back.nodes.size(), ws.items.size());

    QList<std::pair<QString, QString>> projects, tags;
    for (const Project &p : ws.projects)
        projects.append({p.id, p.name});
    for (const Tag &t : ws.tags)
        tags.append({t.id, t.name});
    // The old and the new ids need separate tables, because each board's references can only be
    // resolved with its own.
    const QList<std::pair<QString, QString>> newProjects = namesOf(back.bundle.projects);
    const QList<std::pair<QString, QString>> newTags = namesOf(back.bundle.tags);
    for (const Node &original : ws.items) {
        const Node &copy = back.byTitle(original.title);
        EXPECT_TRUE(copy.id.startsWith(u"node-imp-77-"_s));
        EXPECT_EQ(byNames(copy, back.nodes, newProjects, newTags), byNames(original, ws.items, projects, tags))
            << original.title.toStdString();
    }
    // Position 0 relies on the import keeping the order of the projects; the same holds for the
    // tags and links below.
    EXPECT_EQ(back.bundle.projects[0].value(u"description"_s).toString(), u"Outside work"_s);
    EXPECT_EQ(back.bundle.projects[0].value(u"color"_s).toString(), u"#10B981"_s);
    EXPECT_EQ(back.bundle.tags[0].value(u"icon"_s).toString(), u"bolt"_s);
    // An assertion, since the lines below index into this list.
    ASSERT_EQ(back.bundle.links.size(), 2);
    EXPECT_EQ(back.titleOf(back.bundle.links[0].value(u"from_node"_s).toString()), u"Call the bank"_s);
    EXPECT_EQ(back.titleOf(back.bundle.links[0].value(u"to_node"_s).toString()), u"=SUM(A1)"_s);
    EXPECT_EQ(back.bundle.links[0].value(u"type"_s).toString(), u"related"_s);
    EXPECT_EQ(back.titleOf(back.bundle.links[1].value(u"to_node"_s).toString()), u"Seed list"_s);
    // Both "General Notes" and "Ideas" were exported as folders; only "Ideas" is expected back as
    // an area.
    EXPECT_EQ(back.bundle.areas, QStringList {u"Ideas"_s});
}

TEST(ExportRoundTrip, CsvKeepsWhatTheTableCarries)
{
    const ExportWorkspace ws = sampleWorkspace();
    const Reimported back = reimport(buildKirtExportCsv({ws}), u"kirt-export.csv"_s);
    ASSERT_FALSE(back.bundle.errorKey);
    // The import is expected to recognize the application's own table, which has the columns that
    // a general CSV would lack.
    EXPECT_EQ(back.bundle.source, u"kirt_csv"_s);
    ASSERT_EQ(back.nodes.size(), ws.items.size());
    // Compared field by field, because the table has no columns for goal values, links or comments
    // and a whole node could not be equal.
    for (const Node &original : ws.items) {
        const Node &copy = back.byTitle(original.title);
        EXPECT_EQ(copy.kind, original.kind);
        EXPECT_EQ(copy.body, original.body);
        EXPECT_EQ(copy.status, original.status);
        EXPECT_EQ(copy.stars, original.stars);
        // Holds because the sample's days are local midnights: the cell carries only the date, so
        // a time of day would not come back.
        EXPECT_EQ(copy.dueDate, original.dueDate);
        EXPECT_EQ(copy.deadline, original.deadline);
        EXPECT_EQ(copy.deadlineTime, original.deadlineTime);
        EXPECT_EQ(copy.estimateMin, original.estimateMin);
        EXPECT_EQ(copy.hold, original.hold);
        EXPECT_EQ(copy.hardStart, original.hardStart);
        EXPECT_EQ(copy.deferCount, original.deferCount);
        EXPECT_EQ(copy.area, original.area);
        EXPECT_EQ(copy.createdAt, original.createdAt);
        EXPECT_EQ(copy.completedAt, original.completedAt);
        // The table names the project instead of giving its id, so the check goes through the
        // name: p1 is "Garden", the other id in use is p2, "alpha", and a node without a project
        // must give an empty name.
        EXPECT_EQ(back.nameOf(back.bundle.projects, copy.projectId.value_or(QString())),
            original.projectId ? (original.projectId == u"p1"_s ? u"Garden"_s : u"alpha"_s) : QString());
    }
    // The three parents cover a task under a task, a task under a goal and a task under a note,
    // each found through the new ids.
    EXPECT_EQ(back.titleOf(back.byTitle(u"-5 minutes = quick"_s).parentId), u"Call the bank"_s);
    EXPECT_EQ(back.titleOf(back.byTitle(u"Call the bank"_s).parentId), u"Grow vegetables"_s);
    EXPECT_EQ(back.titleOf(back.byTitle(u"=SUM(A1)"_s).parentId), u"Seed list"_s);
}

} // namespace
