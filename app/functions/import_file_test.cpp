/*
 * Checks how the text or bytes of an exported file turn into an ImportBundle of items, projects,
 * tags, areas and links. Each whole-file test passes its content through parseImportFile with a
 * fixed moment and a fixed stamp, so new ids and filled-in times are known in advance and can be
 * compared exactly. The tests first cover how a format is recognised and how it fails, then the
 * shared CSV, date and number helpers, then each format in turn. Expected ids follow the order in
 * which records are kept, while the item list puts parents first, so an item's index and the
 * number in its id often differ.
 */
#include "functions/import_file.h"

#include "functions/import_rows.h"
#include "support/iso_date.h"
#include "testing/case_name.h"
#include "testing/qt_printers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;

namespace {

// Given in local time although the expected text below is UTC. 10:30 matches 08:30Z only where the
// local zone is two hours ahead of UTC on that day, so the tests comparing with kNowText need such
// a zone.
const QDateTime kNow(QDate(2024, 6, 1), QTime(10, 30), Qt::LocalTime);
// The same moment as milliseconds since 1970. It is passed separately from kNow and appears only
// inside new ids, so the two must be changed together to stay in step.
const QString kStamp = u"1717230600000"_s;
const QString kNowText = u"2024-06-01T08:30:00.000Z"_s;

// The file name matters only to tests that look at a project named after the file. The rest take
// the default.
ImportBundle importText(const QString &content, const QString &fileName = u"import.csv"_s)
{
    return parseImportFile(content, fileName, kNow, kStamp);
}

// The number counts kept items from 0 in the order of the file, not in the order of bundle.items.
// Skipped records use up no number: in the German table below the second kept row is id(1)
// although an untitled row stands before it.
QString id(int n)
{
    return u"node-imp-1717230600000-"_s + QString::number(n);
}
// Projects have their own count from 0, in the order in which they first occur in the file.
QString projectId(int n)
{
    return u"project-imp-1717230600000-"_s + QString::number(n);
}

// Keeps the order of the bundle, so comparing titles also checks the sorting. Tests assert this
// list first because the indexes they use afterwards rely on it.
QStringList titles(const ImportBundle &bundle)
{
    QStringList out;
    for (const Node &item : bundle.items)
        out.append(item.title);
    return out;
}

// A parent as the lists below show it: "-" for none.
QString parentOf(const Node &item)
{
    return item.parentId.value_or(u"-"_s);
}

// The UTC text of a moment, as a node row writes it; "" for none.
QString utc(const std::optional<QDateTime> &moment)
{
    return moment ? formatUtcIso(*moment) : QString();
}

// Local midnight of a day, as the readers date an item (Berlin: one or two hours before in UTC).
QDateTime midnight(int year, int month, int day)
{
    // Built from the day alone in local time, so a reader that kept the hour of a stamp, or took
    // midnight in UTC, would not match it.
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime);
}

// ---------------------------------------------------------------------------------------------
// Recognising the file and its failures

struct FailureCase {
    const char *name;
    QString content;
    QString source;
    QString errorKey;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

// The leading colons are needed: with the using directive for kirt in force, a plain "testing"
// could mean either the GoogleTest namespace or kirt::testing.
class ImportFailure : public ::testing::TestWithParam<FailureCase> { };

// The source is checked even on failure, because the format is settled before the content is found
// unusable. A failed import must also leave the lists empty and the skip count at 0, so blank rows
// in a file without data do not count as skipped.
TEST_P(ImportFailure, GivesTheErrorKeyAndNothingElse)
{
    const ImportBundle bundle = importText(GetParam().content);
    EXPECT_EQ(bundle.source, GetParam().source);
    EXPECT_EQ(bundle.errorKey, GetParam().errorKey);
    EXPECT_TRUE(bundle.items.isEmpty());
    EXPECT_TRUE(bundle.projects.isEmpty());
    EXPECT_EQ(bundle.skipped, 0);
}

// The opening brace decides between the two families. Text starting with "{" is taken as the own
// JSON export and fails with the format error, while the array in "array is no export" is read as
// a table whose single record is a header, so it fails as empty. A row of nothing but blanks and
// commas counts as no row. The missing title column is reported only for a table that does have
// data.
INSTANTIATE_TEST_SUITE_P(Import, ImportFailure,
    ::testing::Values(FailureCase {"empty text", QString(), u"csv"_s, u"import_error_empty"_s},
        FailureCase {"byte-order mark and blank lines", u"\uFEFF\n  \r\n\t\n"_s, u"csv"_s, u"import_error_empty"_s},
        FailureCase {"header without rows", u"title,notes\n"_s, u"csv"_s, u"import_error_empty"_s},
        FailureCase {"header and a blank row", u"title,notes\n , \n"_s, u"csv"_s, u"import_error_empty"_s},
        FailureCase {"array is no export", u"[\"a\", \"b\"]"_s, u"csv"_s, u"import_error_empty"_s},
        FailureCase {"empty object", u"{}"_s, u"kirt_json"_s, u"import_error_format"_s},
        FailureCase {"cut-off JSON", u"{\"workspaces\": [{\"items\": ["_s, u"kirt_json"_s, u"import_error_format"_s},
        FailureCase {"workspaces not an array", u"{\"workspaces\": {}}"_s, u"kirt_json"_s, u"import_error_format"_s},
        FailureCase {
            "table without a title column", u"when,where\n2024-01-01,home\n"_s, u"csv"_s, u"import_error_no_title"_s}),
    kirt::testing::CaseName());

// Some headers fit more than one format, so these cases also fix which one wins.
TEST(ImportDetection, ReadersAreChosenByTheHeader)
{
    // A byte-order mark and blanks before the brace must not hide the JSON. An empty workspace
    // list is still recognised as the own export.
    EXPECT_EQ(importText(u"\uFEFF  {\"workspaces\": []}"_s).source, u"kirt_json"_s);
    EXPECT_EQ(
        importText(u"priority_stars,work_on_date,title,type,content,indent\n1,,A,task,x,1\n"_s).source, u"kirt_csv"_s);
    // Upper-case column names are matched as well; the own export above writes its names in lower
    // case.
    EXPECT_EQ(importText(u"TYPE,CONTENT,INDENT\ntask,A,1\n"_s).source, u"todoist"_s);
    // Here Title with taskId wins over the two columns that otherwise mark the own CSV export.
    EXPECT_EQ(importText(u"Title,taskId,priority_stars,work_on_date\nA,1,,\n"_s).source, u"ticktick"_s);
    EXPECT_EQ(importText(u"Title\nA\n"_s).source, u"csv"_s);
}

// A file read from disk arrives as bytes; it reads exactly as its text would.
struct BytesCase {
    const char *name;
    QByteArray bytes;
    qsizetype items;
};

void PrintTo(const BytesCase &c, std::ostream *out)
{
    *out << c.name;
}

class ImportBytes : public ::testing::TestWithParam<BytesCase> { };

// The byte overload is compared with the text overload on the same input, so the two cannot drift
// apart. The item count is checked as well, because two equally empty bundles would also compare
// equal.
TEST_P(ImportBytes, ReadAsTheirText)
{
    const ImportBundle fromBytes = parseImportFile(GetParam().bytes, u"import.csv"_s, kNow, kStamp);
    EXPECT_EQ(fromBytes, importText(QString::fromUtf8(GetParam().bytes)));
    EXPECT_EQ(fromBytes.items.size(), GetParam().items);
}

// An export of one item with the given title, whose stamps are all given (a missing stamp reads
// as the time of reading, which differs between two readings).
QByteArray exportOf(const QByteArray &title)
{
    // The title goes into the JSON as raw bytes without escaping. That lets a case put broken
    // UTF-8 inside a string, but a title with a quote or a backslash would change the document
    // itself.
    return QByteArray("{\"workspaces\": [{\"items\": [{\"id\": \"a\", \"title\": \"") + title
        + QByteArray("\", \"created_at\": \"2024-01-02T03:04:05Z\", \"updated_at\": \"2024-01-02T03:04:05Z\", "
                     "\"touched_at\": \"2024-01-02T03:04:05Z\"}]}]}");
}

// Byte-order marks, blanks and invalid bytes are placed before, inside and after the parts that
// decide the format, since those are the spots where a byte reader could part from a text reader.
// The literal with "Stra" is split in two because a hex escape takes in every hex digit that
// follows, and the "e" would otherwise become part of it.
INSTANTIATE_TEST_SUITE_P(Import, ImportBytes,
    ::testing::Values(BytesCase {"own export", exportOf("Plain"), 1},
        BytesCase {"mark and blanks before it", "\xEF\xBB\xBF \r\n\t" + exportOf("Marked"), 1},
        BytesCase {"mark inside a title", " " + exportOf("Mark\xEF\xBB\xBFinside"), 1},
        BytesCase {"mark after a broken one", exportOf("\xEF\xBBx\xEF\xBB\xBF"), 1},
        BytesCase {"second mark before it", "\xEF\xBB\xBF \xEF\xBB\xBF" + exportOf("Twice marked"), 1},
        BytesCase {"no-break space before it", "\xC2\xA0" + exportOf("After a no-break space"), 1},
        BytesCase {"invalid UTF-8 in a title", exportOf("Caf\xE9"), 1},
        BytesCase {"cut-off export", "{\"workspaces\": [", 0},
        BytesCase {"table with a mark", "\xEF\xBB\xBFTitle;Notes\r\nStra\xC3\x9F" "e;x\r\n", 1},
        BytesCase {"table in Latin-1", "Title\nCaf\xE9\n", 1}),
    kirt::testing::CaseName());

TEST(ImportDetection, TickTickHeaderIsLookedForInTheFirstTwelveRecords)
{
    // Builds the given number of one-cell records, each followed by an empty line, and then the
    // header with one row. With 11 records the header stands on the 23rd line but is only the 12th
    // record.
    auto withPreamble = [](int records) -> QString {
        QString text;
        for (int i = 0; i < records; ++i)
            text += u"\"Note: line %1\"\n\n"_s.arg(i); // blank records do not count
        return text + u"Title,taskId\nA,1\n"_s;
    };
    EXPECT_EQ(importText(withPreamble(6)).source, u"ticktick"_s);
    // The last position that is still found: 11 notes, then the header as record 12.
    EXPECT_EQ(importText(withPreamble(11)).source, u"ticktick"_s);
    // One more note makes the header record 13, which is past the limit, so the table is no longer
    // taken for a TickTick file.
    EXPECT_NE(importText(withPreamble(12)).source, u"ticktick"_s);
    // A quoted cell with line ends is one record.
    EXPECT_EQ(importText(u"\"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\"\nTitle,taskId\nA,1\n"_s).source, u"ticktick"_s);
}

// ---------------------------------------------------------------------------------------------
// The CSV reader

struct CsvCase {
    const char *name;
    QString text;
    QList<QStringList> rows;
};

void PrintTo(const CsvCase &c, std::ostream *out)
{
    *out << c.name;
}

// Tests the row splitter on its own, without any header detection, so a wrong cell shows up here
// before it shows up as a wrong item.
class CsvReading : public ::testing::TestWithParam<CsvCase> { };

TEST_P(CsvReading, SplitsRecordsAndCells)
{
    EXPECT_EQ(parseCsvRows(GetParam().text), GetParam().rows);
}

// The separator is picked by counting outside quotes in the first record, and a semicolon needs a
// clear majority. "a;b,c;d" has two semicolons against one comma and splits at semicolons, while
// "a;b,c" is a tie and splits at the comma. A quote opens a quoted cell only at the start of the
// cell, text after the closing quote is appended, and line ends inside quotes are kept unchanged.
// Empty records vanish, as "a\r\rb" shows, and a final line end adds no row.
INSTANTIATE_TEST_SUITE_P(Import, CsvReading,
    ::testing::Values(CsvCase {"more semicolons", u"a;b,c;d"_s, {{u"a"_s, u"b,c"_s, u"d"_s}}},
        CsvCase {"tie is a comma", u"a;b,c"_s, {{u"a;b"_s, u"c"_s}}},
        CsvCase {"quoted semicolons do not count", u"\"x;y;z\",w"_s, {{u"x;y;z"_s, u"w"_s}}},
        CsvCase {"only the first record counts", u"a,b\nc;d;e"_s, {{u"a"_s, u"b"_s}, {u"c;d;e"_s}}},
        CsvCase {"doubled quote", u"\"say \"\"hi\"\"\",x"_s, {{u"say \"hi\""_s, u"x"_s}}},
        CsvCase {"quote inside an unquoted cell", u"ab\"c,d"_s, {{u"ab\"c"_s, u"d"_s}}},
        CsvCase {"line ends inside quotes", u"\"one\r\ntwo\",x\ny,z"_s, {{u"one\r\ntwo"_s, u"x"_s}, {u"y"_s, u"z"_s}}},
        CsvCase {"text after the closing quote", u"\"q\"tail,x"_s, {{u"qtail"_s, u"x"_s}}},
        CsvCase {"three line ends", u"a\r\nb\nc\rd"_s, {{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}}},
        CsvCase {"two carriage returns", u"a\r\rb"_s, {{u"a"_s}, {u"b"_s}}},
        CsvCase {"cells keep their blanks", u" a , b "_s, {{u" a "_s, u" b "_s}}},
        CsvCase {"rows of different lengths", u"a,b,c\nd\n"_s, {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s}}},
        CsvCase {"unclosed quote runs to the end", u"a,\"b\nc,d"_s, {{u"a"_s, u"b\nc,d"_s}}}),
    kirt::testing::CaseName());

// ---------------------------------------------------------------------------------------------
// Dates and the helpers every reader shares

struct DateCase {
    QString text;
    // No value means that the text must be refused, not that a default day is used.
    std::optional<QDate> date;
};

// These cases have no name of their own, so the text being read is what identifies a failing one.
// The quotes make blanks and the empty text visible.
void PrintTo(const DateCase &c, std::ostream *out)
{
    *out << '\'' << c.text.toStdString() << '\'';
}

class ImportDate : public ::testing::TestWithParam<DateCase> { };

TEST_P(ImportDate, ReadsCalendarDays)
{
    EXPECT_EQ(importDate(GetParam().text), GetParam().date);
}

// Dates with dots or slashes are read day first, so "5/3/2024" is the 5th of March. Blanks around
// the text and a time after the day are ignored. Refused are days missing from the calendar, such
// as 29 February 2023, the last day of 1969, two-digit years, and digits outside ASCII.
INSTANTIATE_TEST_SUITE_P(Import, ImportDate,
    ::testing::Values(DateCase {u"2024-3-5"_s, QDate(2024, 3, 5)},
        DateCase {u"2024-03-05T10:00:00Z"_s, QDate(2024, 3, 5)}, DateCase {u" 05.03.2024 "_s, QDate(2024, 3, 5)},
        DateCase {u"5/3/2024"_s, QDate(2024, 3, 5)}, DateCase {u"5.3/2024 09:00"_s, QDate(2024, 3, 5)},
        DateCase {u"29.02.2024"_s, QDate(2024, 2, 29)}, DateCase {u"31.04.2024"_s, std::nullopt},
        DateCase {u"29.02.2023"_s, std::nullopt}, DateCase {u"1969-12-31"_s, std::nullopt},
        DateCase {u"24-03-05"_s, std::nullopt}, DateCase {u"2024-13-01"_s, std::nullopt},
        DateCase {u"every monday"_s, std::nullopt}, DateCase {u"２０２４-03-05"_s, std::nullopt},
        DateCase {QString(), std::nullopt}));

TEST(ImportValues, WholeNumbers)
{
    using import::readWholeNumber;
    // Blanks around a number are accepted, whereas the "- 3" in the list below shows that a blank
    // after the sign is not.
    EXPECT_EQ(readWholeNumber(u" 12 "_s), 12);
    EXPECT_EQ(readWholeNumber(u"+7"_s), 7);
    // Hexadecimal with a sign in front is accepted: 0x1F is 31, so the result is -31. The bare
    // prefix "0x" is refused below.
    EXPECT_EQ(readWholeNumber(u"-0x1F"_s), -31);
    EXPECT_EQ(readWholeNumber(u"007"_s), 7);
    // The whole text has to be a number, so "12min" is refused instead of being cut to 12. The
    // last entry does not fit into 64 bits and gives no value instead of a wrapped or capped one.
    for (const QString &absent : {u""_s, u"1.5"_s, u"12min"_s, u"- 3"_s, u"0x"_s, u"99999999999999999999"_s})
        EXPECT_EQ(readWholeNumber(absent), std::nullopt) << absent.toStdString();
}

TEST(ImportValues, DateTimesAsTheExportWritesThem)
{
    using import::readImportDateTime;
    // Several spellings below name this one instant, so they test the handling of offsets and not
    // just of digits.
    const QDateTime utc(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(readImportDateTime(u"2024-03-05T10:00:00.000Z"_s), utc);
    // The compact form without separators is accepted, and so is a lower-case zone letter.
    EXPECT_EQ(readImportDateTime(u"20240305T100000z"_s), utc);
    // A comma may start the fraction, and ",5" is half a second, not 5 milliseconds. 11:00 at
    // +01:00 is 10:00 in UTC, so 500 milliseconds are left over.
    EXPECT_EQ(readImportDateTime(u"2024-03-05 11:00:00,5 +01:00"_s), utc.addMSecs(500));
    // Digits beyond milliseconds are cut off: .123456 becomes 123. The offset may be written
    // without a colon.
    EXPECT_EQ(readImportDateTime(u"2024-03-05T12:00:00.123456+0200"_s), utc.addMSecs(123));
    // Without a zone the time is local, and an hour alone is enough.
    EXPECT_EQ(readImportDateTime(u"2024-03-05T10"_s), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::LocalTime));
    // A day without a time is midnight in local time, not in UTC.
    EXPECT_EQ(readImportDateTime(u"2024-03-05"_s), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime));
    // The extended form with a sign and six digits is needed for years past 9999; here it gives
    // the year 12024.
    EXPECT_EQ(readImportDateTime(u"+012024-03-05T10:00:00Z"_s), QDateTime(QDate(12024, 3, 5), QTime(10, 0), Qt::UTC));
    // The day-first form in this list is one that importDate accepts, so the two helpers are not
    // interchangeable.
    for (const QString &absent : {u""_s, u"not a time"_s, u"2024-02-30"_s, u"2024-03-05T25:00"_s, u"05.03.2024"_s})
        EXPECT_EQ(readImportDateTime(absent), std::nullopt) << absent.toStdString();
}

TEST(ImportProjectName, IsTheFileNameWithoutFoldersAndExtension)
{
    EXPECT_EQ(importProjectNameFromFile(u"C:/Exports/Work Inbox.csv"_s), u"Work Inbox"_s);
    // Backslashes separate folders whatever platform the tests run on, as the name may come from a
    // Windows path.
    EXPECT_EQ(importProjectNameFromFile(u"C:\\Exports\\Work Inbox.csv"_s), u"Work Inbox"_s);
    // Removing the extension here would leave nothing, so the name stays whole.
    EXPECT_EQ(importProjectNameFromFile(u".csv"_s), u".csv"_s);
    // Only the last extension goes, and blanks around the name are trimmed first.
    EXPECT_EQ(importProjectNameFromFile(u" plans.v2.csv "_s), u"plans.v2"_s);
    // A path ending in a separator holds no file name, so the result is empty.
    EXPECT_EQ(importProjectNameFromFile(u"folder/"_s), QString());
}

// Items go out parents first; parents outside the file and parent cycles leave top-level items.
TEST(ImportParentsFirst, ParentsPrecedeChildrenAndCyclesBecomeTopLevel)
{
    // By order of the file, child is 0, grandchild 1, parent 2, a 3, b 4, "under a" 5, orphan 6
    // and self 7. Two entries refer to each other, one refers to itself, and one names a parent
    // that is not in the file.
    const ImportBundle bundle = importText(u"Title,taskId,parentId\n"
                                           u"child,c,p\n"
                                           u"grandchild,g,c\n"
                                           u"parent,p,\n"
                                           u"a,a,b\n"
                                           u"b,b,a\n"
                                           u"under a,ua,a\n"
                                           u"orphan,o,missing\n"
                                           u"self,s,s\n"_s);
    // Items whose parent is absent or unknown come first, then those whose parent has been placed.
    // Whatever is left can never be placed that way and follows in file order.
    EXPECT_EQ(titles(bundle),
        (QStringList {u"parent"_s, u"orphan"_s, u"child"_s, u"grandchild"_s, u"a"_s, u"b"_s, u"under a"_s, u"self"_s}));
    QStringList parents;
    for (const Node &item : bundle.items)
        parents.append(parentOf(item));
    // "under a" is not part of the cycle but hangs from it, so it loses its parent too. The orphan
    // loses its reference because nothing in the file answers to it.
    EXPECT_EQ(parents, (QStringList {u"-"_s, u"-"_s, id(2), id(0), u"-"_s, u"-"_s, u"-"_s, u"-"_s}));
}

// Each node of a chain written children first waits for the pass after its parent's.
TEST(ImportParentsFirst, ChainWrittenBackwardsIsTurnedAround)
{
    const ImportBundle bundle = importText(u"Title,taskId,parentId\n"
                                           u"e,e,d\n"
                                           u"d,d,c\n"
                                           u"loose,l,\n"
                                           u"c,c,b\n"
                                           u"b,b,a\n"
                                           u"a,a,\n"_s);
    // The first pass can place only "loose" and "a". After that each pass frees one more, since
    // every child stands before its parent: b, then c, d and e.
    EXPECT_EQ(titles(bundle), (QStringList {u"loose"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
    QStringList parents;
    for (const Node &item : bundle.items)
        parents.append(parentOf(item));
    // The ids still show the places in the file: b points to a as id(5), c to b as id(4), d to c
    // as id(3) and e to d as id(1).
    EXPECT_EQ(parents, (QStringList {u"-"_s, u"-"_s, id(5), id(4), id(3), id(1)}));
}

// ---------------------------------------------------------------------------------------------
// The own CSV export

TEST(ImportKirtCsv, ReadsTheExportedColumns)
{
    // The first row carries values out of range, the second has broken and empty ones, and the
    // last two must be skipped. The line break inside the notes cell also shows that a record may
    // span lines in this format.
    const ImportBundle bundle = importText(
        u"\uFEFF\"workspace\",\"id\",\"parent_id\",\"type\",\"title\",\"notes\",\"status\",\"project\",\"folder\","
        u"\"priority_stars\",\"work_on_date\",\"deadline\",\"deadline_time\",\"estimate_min\",\"paused\","
        u"\"hard_start\",\"postpone_count\",\"recurrence\",\"created_at\",\"completed_at\",\"tags\"\r\n"
        u"\"Home\",\"n1\",\"\",\"goal\",\"Goal\",\"line 1\nline 2\",\"open\",\"Home\",\"\",\"5\",\"2024-03-05\","
        u"\"2024-03-08\",\"17:00\",\"0\",\"true\",\"false\",\"12000\",\"weekly\",\"2024-01-02T03:04:05.678Z\",\"\",\"a,"
        u" b\"\r\n"
        u"\"Home\",\"n2\",\"n1\",\"File\",\"Sub\",\"\",\"done\",\"home\",\"Ideas\",\"-1\",\"\",\"\",\"\",\"\",\"\","
        u"\"\","
        u"\"\",\"\",\"not a time\",\"2024-02-01T00:00:00.000Z\",\"\"\r\n"
        u"\"Home\",\"n3\",\"\",\"file\",\"A "
        u"file\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
        u"\"Home\",\"n4\",\"\",\"note\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"_s);
    ASSERT_FALSE(bundle.errorKey);
    EXPECT_EQ(bundle.source, u"kirt_csv"_s);
    EXPECT_EQ(bundle.skipped, 2); // the file row and the row without a title
    ASSERT_EQ(bundle.items.size(), 2);

    const Node goal = bundle.items[0];
    EXPECT_EQ(goal.id, id(0));
    // The type sets both the kind and the single facet, so the two have to agree.
    EXPECT_EQ(goal.kind, u"goal"_s);
    EXPECT_EQ(goal.facets, QStringList {u"goal"_s});
    EXPECT_EQ(goal.body, u"line 1\nline 2"_s);
    // The file says 5, and the value is capped at 3. The second row has -1 and is raised to 0.
    EXPECT_EQ(goal.stars, 3);
    EXPECT_EQ(goal.dueDate, midnight(2024, 3, 5));
    EXPECT_EQ(goal.deadline, midnight(2024, 3, 8));
    EXPECT_EQ(goal.deadlineTime, u"17:00"_s);
    // An estimate of 0 in this format is a value of its own and is kept, unlike the empty cell of
    // the second row, which gives none.
    EXPECT_EQ(goal.estimateMin, 0);
    EXPECT_TRUE(goal.hold);
    EXPECT_FALSE(goal.hardStart);
    // The file says 12000; the count is held at 9999.
    EXPECT_EQ(goal.deferCount, 9999);
    EXPECT_EQ(utc(goal.createdAt), u"2024-01-02T03:04:05.678Z"_s);
    // This format has no column for it, so the moment is taken from the creation time.
    EXPECT_EQ(utc(goal.touchedAt), u"2024-01-02T03:04:05.678Z"_s);
    EXPECT_EQ(goal.projectId, projectId(0));

    const Node sub = bundle.items[1];
    EXPECT_EQ(sub.kind, u"task"_s); // "File" is no file item
    EXPECT_EQ(sub.parentId, id(0));
    EXPECT_EQ(sub.status, u"done"_s);
    EXPECT_EQ(sub.stars, 0);
    // "not a time" cannot be read, so the moment of the import takes its place instead of the row
    // being refused.
    EXPECT_EQ(utc(sub.createdAt), kNowText);
    EXPECT_EQ(utc(sub.completedAt), u"2024-02-01T00:00:00.000Z"_s);
    EXPECT_EQ(sub.estimateMin, std::nullopt);
    EXPECT_EQ(sub.projectId, projectId(1));
    EXPECT_EQ(sub.area, u"Ideas"_s);

    // "Home" and "home" are two projects, as names are compared with their case. Colours are
    // handed out in the order of creation.
    EXPECT_EQ(bundle.projects,
        (QList<QJsonObject> {{{u"id"_s, projectId(0)}, {u"name"_s, u"Home"_s}, {u"color"_s, u"#3B82F6"_s}},
            {{u"id"_s, projectId(1)}, {u"name"_s, u"home"_s}, {u"color"_s, u"#10B981"_s}}}));
    EXPECT_EQ(bundle.areas, QStringList {u"Ideas"_s});
}

// An item holds what its record gives and nothing else: every other field keeps the value of a
// new node.
TEST(ImportKirtCsv, ItemsHoldOnlyWhatTheRecordGives)
{
    // priority_stars and work_on_date are present but empty: they make the file count as the own
    // export without giving the item any value.
    const ImportBundle bundle = importText(u"title,priority_stars,work_on_date,type\nNote,,,note\n"_s);
    ASSERT_EQ(bundle.items.size(), 1);
    const Node item = bundle.items[0];
    // Comparing the whole node catches a reader that sets a field it was not given, which checks
    // on single fields would miss. The times are set by hand because the record has none and the
    // moment of the import is used.
    Node expected;
    expected.id = id(0);
    expected.title = u"Note"_s;
    expected.kind = u"note"_s;
    expected.facets = {u"note"_s};
    expected.sortOrder = 0;
    expected.createdAt = kNow;
    expected.updatedAt = kNow;
    expected.touchedAt = kNow;
    EXPECT_EQ(item, expected);
    EXPECT_TRUE(item.toJson().value(u"status"_s).isNull()); // notes carry no status
    EXPECT_EQ(utc(item.createdAt), kNowText);
}

// ---------------------------------------------------------------------------------------------
// Todoist

TEST(ImportTodoist, IndentsMakeATreeAndPrioritiesBecomeStars)
{
    // Each row is there for one rule: comments before and after a task, indents that go down, back
    // up or skip a level, priorities out of range or missing, and free text in the date column.
    const ImportBundle bundle = importText(u"TYPE,CONTENT,DESCRIPTION,PRIORITY,INDENT,DATE,DURATION,DURATION_UNIT\n"
                                           u"note,Before any task,,,,,,\n"
                                           u"task,A,,1,1,,2,day\n"
                                           u"task,B,desc,2,2,every monday,0,minute\n"
                                           u"note,first comment,,,,,,\n"
                                           u"note,second comment,,,,,,\n"
                                           u"task,C,,3,3,2024-03-05,45,minute\n"
                                           u"task,D,,4,2,,,\n"
                                           u"section,Later,,,,,,\n"
                                           u"meta,view_style=list,,,,,,\n"
                                           u"task,,,,,,,\n"
                                           u"task,E,,9,abc,05.03.2024,,\n"
                                           u"task,F,,,3,every friday,,\n"
                                           u"task,G,,0,25,,,\n"_s,
        u"C:/Exports/Work.csv"_s);
    EXPECT_EQ(bundle.source, u"todoist"_s);
    // The section row and the comment without a task before it give no item either, but they are
    // not counted.
    EXPECT_EQ(bundle.skipped, 2); // the meta record and the task without content
    ASSERT_EQ(titles(bundle), (QStringList {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s}));
    const QList<Node> &items = bundle.items;

    QList<qint64> stars;
    QStringList parents;
    for (const Node &item : items) {
        stars.append(item.stars);
        parents.append(parentOf(item));
        EXPECT_EQ(item.projectId, projectId(0));
    }
    // Priority 1 is the highest and gives 3 stars, 4 gives none. The values fit 4 minus the
    // priority, held between 0 and 3: 9 gives 0 and 0 gives 3. F has no priority and is treated
    // like 1.
    EXPECT_EQ(stars, (QList<qint64> {3, 2, 1, 0, 0, 3, 3}));
    // A task hangs from the latest one that is one level higher, so C on level 3 goes under B, and
    // D on level 2 goes back under A. The unreadable indent of E counts as the top level. F and G
    // skip levels: nothing stands directly above them after E, so they become top-level items too.
    EXPECT_EQ(parents, (QStringList {u"-"_s, id(0), id(1), id(0), u"-"_s, u"-"_s, u"-"_s}));

    // A day counts as 8 working hours, so 2 days are 2 * 480 = 960 minutes.
    EXPECT_EQ(items[0].estimateMin, 960);
    // A duration of 0 means no estimate here, unlike in the own CSV export.
    EXPECT_EQ(items[1].estimateMin, std::nullopt);
    EXPECT_EQ(items[2].estimateMin, 45);
    // A date that is no calendar day is not lost: its text goes to the top of the body, then the
    // description, then the comments in file order, each set off by an empty line.
    EXPECT_EQ(items[1].body, u"every monday\n\ndesc\n\nfirst comment\n\nsecond comment"_s);
    EXPECT_EQ(items[1].dueDate, std::nullopt);
    EXPECT_EQ(items[2].dueDate, midnight(2024, 3, 5));
    EXPECT_EQ(items[4].dueDate, midnight(2024, 3, 5));
    EXPECT_EQ(items[5].body, u"every friday"_s);

    EXPECT_EQ(bundle.projects,
        (QList<QJsonObject> {{{u"id"_s, projectId(0)}, {u"name"_s, u"Work"_s}, {u"color"_s, u"#3B82F6"_s}}}));
}

TEST(ImportTodoist, NoTasksMakeNoProject)
{
    // The project named after the file is created only when there is an item to put in it. The
    // section is passed over without being counted.
    const ImportBundle bundle = importText(u"TYPE,CONTENT,INDENT\nsection,Only a section,\n"_s, u"Work.csv"_s);
    EXPECT_EQ(bundle.source, u"todoist"_s);
    EXPECT_TRUE(bundle.items.isEmpty());
    EXPECT_TRUE(bundle.projects.isEmpty());
    EXPECT_EQ(bundle.skipped, 0);
}

// ---------------------------------------------------------------------------------------------
// TickTick

TEST(ImportTickTick, ListsPrioritiesAndStatus)
{
    // The rows cover the status values 0, 1 and 2 and the priorities 0, 1, 3 and 5. One row has no
    // title and is the one counted as skipped.
    const ImportBundle bundle = importText(u"Title,taskId,parentId,List Name,Status,Priority,Kind,Content,Start Date,"
                                           u"Due Date,Created Time,Completed Time\n"
                                           u"In inbox,1,,Inbox,0,0,TEXT,,,,,\n"
                                           u"Work one,2,,Work,2,1,TEXT,,2024-03-05T00:00:00+0000,,"
                                           u"2024-01-01T10:00:00+0000,2024-03-06T12:00:00+0000\n"
                                           u"Work two,3,2,work,1,3,NOTE,body,,2024-03-09,,\n"
                                           u",4,,Work,0,5,TEXT,,,,,\n"
                                           u"Urgent,5,,Work,0,5,CHECKLIST,,,,,\n"_s);
    EXPECT_EQ(bundle.source, u"ticktick"_s);
    EXPECT_EQ(bundle.skipped, 1);
    ASSERT_EQ(titles(bundle), (QStringList {u"In inbox"_s, u"Work one"_s, u"Work two"_s, u"Urgent"_s}));
    const Node inbox = bundle.items[0];
    const Node one = bundle.items[1];
    const Node two = bundle.items[2];
    const Node urgent = bundle.items[3];

    // The inbox is no list of its own, so it creates no project, and "Work" is therefore number 0.
    EXPECT_EQ(inbox.projectId, std::nullopt);
    EXPECT_EQ(one.projectId, projectId(0));
    EXPECT_EQ(urgent.projectId, projectId(0));
    EXPECT_EQ(two.projectId, projectId(1)); // "work" is another list than "Work"

    // The priorities are not evenly spaced: 0, 1, 3 and 5 become 0, 1, 2 and 3 stars.
    EXPECT_EQ(inbox.stars, 0);
    EXPECT_EQ(one.stars, 1);
    EXPECT_EQ(two.stars, 2);
    EXPECT_EQ(urgent.stars, 3);

    EXPECT_EQ(one.status, u"done"_s);
    EXPECT_EQ(utc(one.completedAt), u"2024-03-06T12:00:00.000Z"_s);
    EXPECT_EQ(utc(one.createdAt), u"2024-01-01T10:00:00.000Z"_s);
    // The start date becomes the day to work on the item. Its calendar day is taken as written and
    // set to local midnight; the hour and offset of the stamp are not converted.
    EXPECT_EQ(one.dueDate, midnight(2024, 3, 5));
    EXPECT_EQ(two.kind, u"note"_s);
    // The note is marked as done in the file and keeps a completion time, but a note writes no
    // status.
    EXPECT_TRUE(two.toJson().value(u"status"_s).isNull());
    EXPECT_EQ(utc(two.completedAt), kNowText); // done without a completion time
    EXPECT_EQ(two.parentId, id(1));
    // The due date goes into the deadline, apart from the start date, which fills dueDate.
    EXPECT_EQ(two.deadline, midnight(2024, 3, 9));
    EXPECT_EQ(urgent.status, u"open"_s);
    EXPECT_EQ(urgent.completedAt, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Any other table

TEST(ImportGeneric, HeaderWordsInBothLanguages)
{
    // Both Name and Title could serve as the title column. Title wins even though it stands
    // second.
    const ImportBundle english = importText(u"Name,Title,Estimate,Done\nname cell,Title cell,1.5,x\n"_s);
    ASSERT_EQ(titles(english), QStringList {u"Title cell"_s});
    // "1.5" is no whole number and is dropped instead of being rounded.
    EXPECT_EQ(english.items[0].estimateMin, std::nullopt);
    EXPECT_EQ(english.items[0].status, u"done"_s);
    EXPECT_EQ(utc(english.items[0].completedAt), kNowText);

    // The German words select the same fields as the English ones: Startdatum gives dueDate,
    // Fällig the deadline. The row with only a description has no title and is skipped.
    const ImportBundle german = importText(u"Aufgabe;Beschreibung;Startdatum;Fällig;Erledigt;Dauer\n"
                                           u"Steuer;Belege;1.3.2024;31.05.2024;ja;-5\n"
                                           u";leer;;;;\n"
                                           u"Garten;;;;nein;90\n"_s);
    EXPECT_EQ(german.skipped, 1);
    ASSERT_EQ(titles(german), (QStringList {u"Steuer"_s, u"Garten"_s}));
    EXPECT_EQ(german.items[0].body, u"Belege"_s);
    EXPECT_EQ(german.items[0].dueDate, midnight(2024, 3, 1));
    EXPECT_EQ(german.items[0].deadline, midnight(2024, 5, 31));
    EXPECT_EQ(german.items[0].status, u"done"_s);
    // A negative duration gives no estimate, while the item itself is kept.
    EXPECT_EQ(german.items[0].estimateMin, std::nullopt);
    EXPECT_EQ(german.items[1].status, u"open"_s);
    EXPECT_EQ(german.items[1].estimateMin, 90);
    // The skipped row between the two leaves no gap, neither in the ids nor in the sort order.
    EXPECT_EQ(german.items[1].id, id(1));
    EXPECT_EQ(german.items[1].sortOrder, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Files as the other apps write them

TEST(ImportRealFiles, TodoistExportWithByteOrderMarkAndCrLf)
{
    // The full set of columns with CRLF line ends. Columns the reader has no use for, such as the
    // author, stand between the ones it reads, so cells must be found by header name and not by
    // position.
    const ImportBundle bundle = importText(
        u"\uFEFFTYPE,CONTENT,DESCRIPTION,PRIORITY,INDENT,AUTHOR,RESPONSIBLE,DATE,DATE_LANG,TIMEZONE,DURATION,"
        u"DURATION_UNIT\r\n"
        u"section,Planning,,,,,,,,,,\r\n"
        u"task,Write the plan,\"Goals, budget and \"\"scope\"\"\",1,1,Alex (12345),,2024-03-05,en,Europe/Berlin,90,"
        u"minute\r\n"
        u"note,Check last year's numbers,,,,Alex (12345),,,,,,\r\n"
        u"task,Ask finance,,4,2,Alex (12345),,every monday,en,Europe/Berlin,,\r\n"
        u"\r\n"
        u"task,Book the room,,3,1,Alex (12345),,,en,Europe/Berlin,1,day\r\n"_s,
        u"/home/alex/Downloads/Q2 Planning.csv"_s);
    EXPECT_EQ(bundle.source, u"todoist"_s);
    // The empty line between the tasks is not a record, and the section and the comment do not
    // count as skipped.
    EXPECT_EQ(bundle.skipped, 0);
    ASSERT_EQ(titles(bundle), (QStringList {u"Write the plan"_s, u"Ask finance"_s, u"Book the room"_s}));
    // The comment joins the description of the task above it, and the doubled quotes are reduced
    // to single ones.
    EXPECT_EQ(bundle.items[0].body, u"Goals, budget and \"scope\"\n\nCheck last year's numbers"_s);
    EXPECT_EQ(bundle.items[0].estimateMin, 90);
    EXPECT_EQ(bundle.items[1].parentId, id(0));
    EXPECT_EQ(bundle.items[2].estimateMin, 480);
    EXPECT_EQ(bundle.projects[0].value(u"name"_s).toString(), u"Q2 Planning"_s);
}

TEST(ImportRealFiles, TickTickBackupWithPreamble)
{
    // Three records stand before the header, the third of them a quoted cell spanning four lines.
    // They must be passed over without becoming items.
    const ImportBundle bundle = importText(
        u"\uFEFF\"Date: 2024-03-05+0000\"\n"
        u"\"Version: 7.1\"\n"
        u"\"Status: \n0 Normal\n1 Completed\n2 Archived\"\n"
        u"\"Folder Name\",\"List Name\",\"Title\",\"Kind\",\"Tags\",\"Content\",\"Is Check list\",\"Start Date\","
        u"\"Due Date\",\"Reminder\",\"Repeat\",\"Priority\",\"Status\",\"Created Time\",\"Completed Time\",\"Order\","
        u"\"Timezone\",\"Is All Day\",\"Is Floating\",\"Column Name\",\"Column Order\",\"View Mode\",\"taskId\","
        u"\"parentId\"\n"
        u"\"\",\"Inbox\",\"Call the bank\",\"TEXT\",\"\",\"\",\"N\",\"\",\"2024-03-08T09:00:00+0000\",\"\",\"\",\"5\","
        u"\"0\",\"2024-03-01T08:15:00+0000\",\"\",\"-1099511627776\",\"Europe/Berlin\",\"false\",\"false\",\"\",\"\","
        u"\"list\",\"1\",\"\"\n"
        u"\"Work\",\"Projects\",\"Release notes\",\"TEXT\",\"\",\"Draft, review, \"\"ship\"\"\",\"N\","
        u"\"2024-03-04T00:00:00+0000\",\"\",\"\",\"\",\"3\",\"2\",\"2024-02-20T12:00:00+0000\","
        u"\"2024-03-02T16:30:00+0000\",\"0\",\"Europe/Berlin\",\"true\",\"false\",\"\",\"\",\"list\",\"2\",\"\"\n"
        u"\"Work\",\"Projects\",\"Proofread\",\"TEXT\",\"\",\"\",\"N\",\"\",\"\",\"\",\"\",\"0\",\"0\","
        u"\"2024-02-21T12:00:00+0000\",\"\",\"1\",\"Europe/Berlin\",\"false\",\"false\",\"\",\"\",\"list\",\"3\",\"2\"\n"_s);
    EXPECT_EQ(bundle.source, u"ticktick"_s);
    ASSERT_EQ(titles(bundle), (QStringList {u"Call the bank"_s, u"Release notes"_s, u"Proofread"_s}));
    EXPECT_EQ(bundle.items[0].stars, 3);
    EXPECT_EQ(bundle.items[0].projectId, std::nullopt);
    EXPECT_EQ(bundle.items[1].body, u"Draft, review, \"ship\""_s);
    EXPECT_EQ(bundle.items[1].status, u"done"_s);
    EXPECT_EQ(utc(bundle.items[1].completedAt), u"2024-03-02T16:30:00.000Z"_s);
    // parentId holds the taskId of the other row, "2", which is the second item and so became
    // id(1).
    EXPECT_EQ(bundle.items[2].parentId, id(1));
    // Only "Projects" counts, because the inbox creates no project. The folder name "Work" creates
    // none either.
    EXPECT_EQ(bundle.projects.size(), 1);
}

TEST(ImportRealFiles, SpreadsheetTablesWithSemicolonsOrCommas)
{
    // A German spreadsheet saved as CSV: semicolons, byte-order mark, CRLF.
    const ImportBundle german = importText(u"\uFEFFAufgabe;Notizen;Fällig am;Erledigt;Aufwand\r\n"
                                           u"Steuererklärung;\"Belege; Quittungen\";31.05.2024;nein;120\r\n"
                                           u"Reifen wechseln;;15.04.2024;x;45\r\n"_s);
    ASSERT_EQ(titles(german), (QStringList {u"Steuererklärung"_s, u"Reifen wechseln"_s}));
    // The semicolon inside the quotes belongs to the text even though it is also the separator of
    // this file.
    EXPECT_EQ(german.items[0].body, u"Belege; Quittungen"_s);
    EXPECT_EQ(german.items[0].deadline, midnight(2024, 5, 31));
    EXPECT_EQ(german.items[1].status, u"done"_s);

    // An English export with commas and LF only.
    const ImportBundle english = importText(u"Task Name,Description,Due Date,Status,Minutes\n"
                                            u"Plan sprint,\"Pick stories,\nset goal\",2024-03-11,Completed,60\n"
                                            u"Retro,,3/15/2024,open,30\n"_s);
    ASSERT_EQ(titles(english), (QStringList {u"Plan sprint"_s, u"Retro"_s}));
    EXPECT_EQ(english.items[0].body, u"Pick stories,\nset goal"_s);
    EXPECT_EQ(english.items[0].status, u"done"_s);
    EXPECT_EQ(english.items[1].deadline, std::nullopt); // month 15 is no date
}

// ---------------------------------------------------------------------------------------------
// The own JSON export

QString exportDocument(const QString &workspaces)
{
    // The argument is inserted as it stands and has to be a complete JSON array of workspaces.
    return u"{\"kirt_export\": {\"version\": 1}, \"workspaces\": "_s + workspaces + u"}"_s;
}

TEST(ImportKirtJson, GivesEveryRecordANewIdAndDropsReferencesOutsideTheFile)
{
    // Kept items are numbered across both workspaces: c is 0, a is 1, u is 2 and w2 is 3. The file
    // item, the one without an id and the second "a" are the three that are skipped. References to
    // anything outside these four have to disappear.
    const ImportBundle bundle = importText(exportDocument(uR"([
        {"projects": [{"id": "p1", "name": "Home", "color": "#111111", "icon": "house", "description": null},
                      {"id": "p2", "name": "Colourless"}, {"id": "", "name": "no id"}, 7],
         "tags": [{"id": "t1", "name": "Urgent", "icon": "bolt"}, {"id": "t2", "name": "Plain"}],
         "items": [
           {"id": "c", "title": "Child", "kind": "task", "parent_id": "a", "goal_id": "g", "project_id": "p1",
            "project": "Home", "tag_ids": ["t1", "t9", "t2"], "area": " Ideas ", "group_id": "grp", "series_id": "s",
            "meeting_id": "m", "area_id": "ar", "workspace_id": "ws1", "reminder_days": 3, "stars": 2},
           {"id": "a", "title": "Parent", "kind": "goal", "project_id": "gone", "project": "Gone", "tag_ids": "t1"},
           {"id": "f", "title": "A file", "kind": "file", "file_path": "ws1/f/x.pdf"},
           {"title": "No id"},
           {"id": "a", "title": "Duplicate"},
           {"id": "u", "title": "Under the file", "kind": "note", "parent_id": "f", "area": "Ideas"}
         ],
         "links": [{"from_node": "a", "to_node": "c", "type": "related"}, {"from_node": "c", "to_node": "u"},
                   {"from_node": "a", "to_node": "f", "type": "blocks"}]},
        {"projects": [{"id": "p1", "name": "Second home"}],
         "items": [{"id": "w2", "title": "Other workspace", "project_id": "p1"}]}
    ])"_s));
    ASSERT_FALSE(bundle.errorKey);
    EXPECT_EQ(bundle.source, u"kirt_json"_s);
    EXPECT_EQ(bundle.skipped, 3);
    // Child is the first record but comes out last, because its parent has to be placed before it.
    ASSERT_EQ(titles(bundle), (QStringList {u"Parent"_s, u"Under the file"_s, u"Other workspace"_s, u"Child"_s}));

    const Node parent = bundle.items[0];
    const Node note = bundle.items[1];
    const Node other = bundle.items[2];
    const Node child = bundle.items[3];
    EXPECT_EQ(child.id, id(0));
    EXPECT_EQ(parent.id, id(1));
    EXPECT_EQ(child.parentId, id(1));
    // The goal "g" is not in the file, so the reference is cleared while the item stays.
    EXPECT_EQ(child.goalId, std::nullopt);
    EXPECT_EQ(child.projectId, projectId(0));
    EXPECT_EQ(child.project, u"Home"_s);
    // "t9" is unknown and is dropped from the list; the other two keep their order and get new
    // ids.
    EXPECT_EQ(child.tagIds, (QStringList {u"tag-imp-1717230600000-0"_s, u"tag-imp-1717230600000-1"_s}));
    EXPECT_EQ(child.area, u" Ideas "_s);
    EXPECT_EQ(child.stars, 2);
    // These fields point to things that the bundle does not carry. Keeping the old values would
    // tie the item to records that belong to the exporting side.
    EXPECT_EQ(child.groupId, std::nullopt);
    EXPECT_EQ(child.seriesId, std::nullopt);
    EXPECT_EQ(child.meetingId, std::nullopt);
    EXPECT_EQ(child.areaId, std::nullopt);
    EXPECT_EQ(child.workspaceId, std::nullopt);
    EXPECT_EQ(child.reminderDays, std::nullopt);
    EXPECT_EQ(parent.projectId, std::nullopt);
    // The project name goes together with the reference, so no item shows a name whose project is
    // absent.
    EXPECT_EQ(parent.project, std::nullopt);
    // A single text where a list is expected gives an empty list, and the item is still accepted.
    EXPECT_EQ(parent.tagIds, QStringList());
    // The parent was a file item and was skipped, so the note moves to the top level.
    EXPECT_EQ(note.parentId, std::nullopt);
    EXPECT_EQ(other.projectId, projectId(0)); // the first project of an id wins

    // The entries with an empty id and with a plain number are left out. A project without a
    // colour gets one by its position: the second project takes the second colour. A missing icon
    // or description is written as null.
    EXPECT_EQ(bundle.projects,
        (QList<QJsonObject> {{{u"id"_s, projectId(0)}, {u"name"_s, u"Home"_s}, {u"color"_s, u"#111111"_s},
                                 {u"icon"_s, u"house"_s}, {u"description"_s, QJsonValue::Null}},
            {{u"id"_s, projectId(1)}, {u"name"_s, u"Colourless"_s}, {u"color"_s, u"#10B981"_s},
                {u"icon"_s, QJsonValue::Null}, {u"description"_s, QJsonValue::Null}}}));
    // A tag without an icon gets "hash".
    EXPECT_EQ(bundle.tags,
        (QList<QJsonObject> {
            {{u"id"_s, u"tag-imp-1717230600000-0"_s}, {u"name"_s, u"Urgent"_s}, {u"icon"_s, u"bolt"_s}},
            {{u"id"_s, u"tag-imp-1717230600000-1"_s}, {u"name"_s, u"Plain"_s}, {u"icon"_s, u"hash"_s}}}));
    // Both ends of a link are translated to new ids. The link without a type becomes "blocks", and
    // the one to the skipped file item is dropped.
    EXPECT_EQ(bundle.links,
        (QList<QJsonObject> {{{u"from_node"_s, id(1)}, {u"to_node"_s, id(0)}, {u"type"_s, u"related"_s}},
            {{u"from_node"_s, id(0)}, {u"to_node"_s, id(2)}, {u"type"_s, u"blocks"_s}}}));
    // The areas are trimmed before they are compared, so " Ideas " and "Ideas" give one entry,
    // although the item itself keeps its blanks.
    EXPECT_EQ(bundle.areas, QStringList {u"Ideas"_s});
}

// A project's icon and description go over as the file holds them, whatever their type.
TEST(ImportKirtJson, ProjectIconsAndDescriptionsAreTakenAsTheyAre)
{
    const ImportBundle bundle = importText(exportDocument(uR"([{"projects": [
        {"id": "p1", "name": "Listed", "icon": ["a", -7, 2.5, true, null, {"k": "v"}], "description": {"text": "d"}},
        {"id": "p2", "name": "Numbered", "icon": 12, "description": false}]}])"_s));
    ASSERT_EQ(bundle.projects.size(), 2);
    // Nested values, numbers and null inside the array have to survive unchanged, including -7 and
    // 2.5.
    EXPECT_EQ(bundle.projects[0].value(u"icon"_s),
        (QJsonArray {u"a"_s, -7, 2.5, true, QJsonValue::Null, QJsonObject {{u"k"_s, u"v"_s}}}));
    EXPECT_EQ(bundle.projects[0].value(u"description"_s), (QJsonObject {{u"text"_s, u"d"_s}}));
    EXPECT_EQ(bundle.projects[1].value(u"icon"_s), 12);
    EXPECT_EQ(bundle.projects[1].value(u"description"_s), false);
}

// Blanks around an id or a reference are no part of it.
TEST(ImportKirtJson, IdsAndReferencesAreReadWithoutBlanks)
{
    // The blanks are on different sides in the id and in the reference, so the two match only if
    // both are trimmed. The same holds for the kind " file " and for " b", which repeats "b".
    const ImportBundle bundle = importText(exportDocument(uR"([{"projects": [{"id": "p1 ", "name": "P"}],
        "items": [{"id": "b", "title": "In a project", "project_id": " p1"},
                  {"id": "f", "title": "Padded kind", "kind": " file "},
                  {"id": " b", "title": "Same id"}]}])"_s));
    EXPECT_EQ(bundle.skipped, 2); // a file item and an id taken before
    ASSERT_EQ(titles(bundle), QStringList {u"In a project"_s});
    EXPECT_EQ(bundle.items[0].projectId, projectId(0));

    // The string is raw, so the "\t" reaches the JSON parser as an escape and becomes a tab. Tabs
    // have to be trimmed like spaces.
    const ImportBundle kept = importText(exportDocument(uR"([{"items": [
        {"id": "b", "title": "Child", "parent_id": "a\t", "goal_id": " a"}, {"id": " a ", "title": "Padded"}],
        "links": [{"from_node": " b", "to_node": "a "}]}])"_s));
    ASSERT_EQ(titles(kept), (QStringList {u"Padded"_s, u"Child"_s}));
    // Child stands first in the file and is id(0), so the padded parent is id(1), although it now
    // leads the list.
    EXPECT_EQ(kept.items[1].parentId, id(1));
    EXPECT_EQ(kept.items[1].goalId, id(1));
    ASSERT_EQ(kept.links.size(), 1);
    EXPECT_EQ(kept.links[0].value(u"to_node"_s).toString(), id(1));
}

TEST(ImportKirtJson, FileFieldsOfAnItemAreNotCarriedOver)
{
    // The kind is task, so the item is kept, and only the leftover file fields are cleared. Their
    // values are valid, which shows that they are dropped on purpose and not for a wrong type.
    const ImportBundle bundle = importText(exportDocument(uR"([{"items": [
        {"id": "a", "title": "Task with leftovers", "kind": "task", "file_path": "ws1/a/x.pdf",
         "file_name": "x.pdf", "file_mime": "application/pdf", "file_size": 2048}]}])"_s));
    ASSERT_EQ(bundle.items.size(), 1);
    const Node item = bundle.items[0];
    EXPECT_EQ(item.filePath, std::nullopt);
    EXPECT_EQ(item.fileName, std::nullopt);
    EXPECT_EQ(item.fileMime, std::nullopt);
    EXPECT_EQ(item.fileSize, std::nullopt);
}

// A record with a value of the wrong type would only fail when it is saved: it is left out and
// counted, and references to it are dropped like those to any record outside the file.
TEST(ImportKirtJson, RecordsOfTheWrongShapeAreSkippedAndCounted)
{
    // One good record among entries that cannot become items: a text for the stars, a number as
    // id, no title, and a plain string in place of an object.
    const ImportBundle bundle = importText(exportDocument(uR"([{"items": [
        {"id": "bad", "title": "Stars in words", "stars": "many"},
        {"id": 7, "title": "Numeric id"},
        {"id": "untitled"},
        {"id": "ok", "title": "Kept", "parent_id": "bad", "goal_id": "bad", "due_date": "2024-03-05T10:00:00Z"},
        "not an object"
    ], "links": [{"from_node": "ok", "to_node": "bad"}]}])"_s));
    ASSERT_FALSE(bundle.errorKey);
    // Four entries give no item but the count is 3, so not everything in the list counts as a
    // skipped record.
    EXPECT_EQ(bundle.skipped, 3);
    ASSERT_EQ(titles(bundle), QStringList {u"Kept"_s});
    // The kept record stands fourth in the file and still gets number 0, since numbers are given
    // only to records that pass.
    EXPECT_EQ(bundle.items[0].id, id(0));
    EXPECT_EQ(bundle.items[0].parentId, std::nullopt);
    EXPECT_EQ(bundle.items[0].goalId, std::nullopt);
    // The time of day and the zone survive here, whereas the table readers reduce a date to local
    // midnight.
    EXPECT_EQ(bundle.items[0].dueDate, QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
    // A link needs both ends in the bundle, so losing one record also removes its links.
    EXPECT_TRUE(bundle.links.isEmpty());
}

} // namespace
