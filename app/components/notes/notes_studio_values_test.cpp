/*
 * Checks the studio rules with Google Test by passing in plain nodes and numbers and comparing
 * what comes back. Filters and column widths run as parameterised rows, while links, card texts,
 * folder names and new notes have tests of their own. The search is also held against its plain
 * definition, lowering both sides, for each pairing of awkward texts and searches. The moments are
 * fixed, so the expected dates do not hang on the day of the run.
 */
#include "notes_studio_values.h"

#include "models/edge.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Starts from the fixture's task and overrides both the kind and the facets, since the link test
// expects such a node to be passed over as a note. The fixed moment is what the card tests read
// back as 4.3.2026.
Node note(const QString &id, const QString &title, std::optional<QString> body, std::optional<QString> area)
{
    Node made = testing::openTask(id, testing::localAt(2026, 3, 4, 9));
    made.kind = u"note"_s;
    made.facets = {u"note"_s};
    made.title = title;
    made.body = std::move(body);
    made.area = std::move(area);
    return made;
}

QStringList idsOf(const QList<Node> &notes, const QList<qsizetype> &at)
{
    QStringList ids;
    for (const qsizetype i : at)
        ids << notes.at(i).id;
    return ids;
}

// The notes of every filter case: folders by value, a null folder and an empty one.
const QList<Node> &filterNotes()
{
    // Built once on first use. The indexes in `visible` point into this list, so idsOf has to be
    // given the same one, in the same order.
    static const QList<Node> notes {
        note(u"plan"_s, u"Quarterly PLAN"_s, u"Budget and hiring"_s, u"Work"_s),
        note(u"loose"_s, u"Shopping"_s, std::nullopt, std::nullopt),
        note(u"blank"_s, u"Empty folder text"_s, u"milk  and eggs"_s, u""_s),
        note(u"umlaut"_s, u"Übersicht"_s, u"ÄRGER im Büro"_s, u"Work"_s),
        note(u"named"_s, u"Named general"_s, u"plan b"_s, u"General Notes"_s),
    };
    return notes;
}

struct FilterCase {
    const char *name;
    QString folder;
    QString search;
    QStringList visible;
};

class StudioFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(StudioFilter, ShowsTheNotesOfTheFolderThatHoldTheSearch)
{
    const FilterCase &c = GetParam();
    const NotesStudioDerived derived = deriveNotesStudio(filterNotes(), c.folder, c.search);
    EXPECT_EQ(idsOf(filterNotes(), derived.visible), c.visible);
    // The search never changes a count: a null folder counts for "General Notes", an empty one
    // for no folder at all.
    EXPECT_EQ(derived.totalCount, 5);
    // "loose" and "named" make this 2, "plan" and "umlaut" the 2 below. The sum is 4 of the 5
    // notes, as "blank" has an empty folder.
    EXPECT_EQ(derived.counts.value(u"General Notes"_s), 2);
    EXPECT_EQ(derived.counts.value(u"Work"_s), 2);
    EXPECT_FALSE(derived.counts.contains(u""_s));
}

// "plan" hits "Quarterly PLAN" at position 10, the very last place where 4 characters fit in 14.
// "ärger" and "ü" are not ASCII and need the lowered copy of the text. "hiring " finds nothing
// because "Budget and hiring" ends before the space.
INSTANTIATE_TEST_SUITE_P(Notes, StudioFilter,
    ::testing::Values(FilterCase {"AllWithoutSearch", u"all"_s, u""_s, {u"plan"_s, u"loose"_s, u"blank"_s, u"umlaut"_s, u"named"_s}},
        FilterCase {"NullAndNamedFolderAreGeneral", u"General Notes"_s, u""_s, {u"loose"_s, u"named"_s}},
        FilterCase {"EmptyFolderOnlyUnderAll", u""_s, u""_s, {}},
        FilterCase {"CaseInsensitiveOverTitle", u"all"_s, u"plan"_s, {u"plan"_s, u"named"_s}},
        FilterCase {"CaseInsensitiveOverBody", u"all"_s, u"HIRING"_s, {u"plan"_s}},
        FilterCase {"UmlautsLowered", u"all"_s, u"ärger"_s, {u"umlaut"_s}},
        FilterCase {"NotTrimmed", u"all"_s, u"hiring "_s, {}},
        FilterCase {"InnerSpacesKept", u"all"_s, u"milk  and"_s, {u"blank"_s}},
        FilterCase {"FolderAndSearchTogether", u"Work"_s, u"ü"_s, {u"umlaut"_s}},
        FilterCase {"NothingMatches", u"all"_s, u"zebra"_s, {}},
        FilterCase {"FolderNamesAreExact", u"work"_s, u""_s, {}}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// The search reads as lowering the text and the search and looking for one in the other, also
// for the few characters that lower to plain letters or that only look like them, for the first
// letter of the search in either case, near misses and matches at the very end.
TEST(StudioSearch, MatchesWhatLoweringBothFinds)
{
    const QStringList texts {u"Quarterly PLAN"_s, u"\u0130stanbul trip"_s, u"0.5 \u212A drift"_s, u"Ma\u017Fs"_s,
        u"\u00C4RGER im B\u00FCro"_s, u"a\U0001F600b"_s, u"STRASSE"_s, u""_s, u"aaaab"_s, u"AaAaB"_s,
        u"ends with SEARC"_s, u"ends with SEARCH"_s, u"Mixed CaSe SeArCh here"_s, u"\u212Aelvin"_s, u"D\u0130SK"_s,
        u"line\nbreak"_s, u"x[y]z"_s};
    const QStringList searches {u"i"_s, u"k"_s, u"s"_s, u"ss"_s, u"plan"_s, u"PLAN "_s, u"\u00E4rger"_s, u"q"_s,
        u"\u0130"_s, u"ab"_s, u"\U0001F600"_s, u"stra"_s, u"aab"_s, u"search"_s, u"case search"_s, u"kelvin"_s,
        u"disk"_s, u"\n"_s, u"[y]"_s, u"e b"_s};
    for (const QString &text : texts) {
        for (const QString &search : searches) {
            const Node titled = note(u"n"_s, text, std::nullopt, u"Work"_s);
            const Node bodied = note(u"n"_s, u"-"_s, text, u"Work"_s);
            // Worked out by the slow definition itself instead of a table of results, so new texts
            // and searches can be added without stating what they should give.
            const bool expected = text.toLower().contains(search.toLower());
            EXPECT_EQ(notePassesStudioFilter(titled, u"all"_s, search), expected)
                << text.toStdString() << " / " << search.toStdString();
            // The title here is "-", so a search found in a hyphen would pass whatever the body
            // holds; the second term allows for that.
            EXPECT_EQ(notePassesStudioFilter(bodied, u"all"_s, search), expected || u"-"_s.contains(search.toLower()))
                << text.toStdString() << " / " << search.toStdString();
        }
    }
}

struct WidthCase {
    const char *name;
    double section;
    double storedFolder;
    double storedList;
    bool foldersShown;
    double folder;
    double list;
};

class StudioColumns : public ::testing::TestWithParam<WidthCase> {};

TEST_P(StudioColumns, ClampTheStoredWidthsToTheSection)
{
    const WidthCase &c = GetParam();
    const NotesColumnWidths widths = notesColumnWidths(c.section, c.storedFolder, c.storedList, c.foldersShown);
    EXPECT_DOUBLE_EQ(widths.folder, c.folder);
    EXPECT_DOUBLE_EQ(widths.list, c.list);
}

// With a section of 1400 and folders of 250 the list may take 1400 - 250 - 420 = 730, and with the
// folders collapsed 1400 - 40 - 420 = 940. At 3000 a third is 1000, above the folder ceiling of
// 800; the list asked to be 2000 would have room for 2540 but stops at 1200.
INSTANTIATE_TEST_SUITE_P(Notes, StudioColumns,
    ::testing::Values(
        // 900 - 250 - 420 = 230 is raised to the floor of 260.
        WidthCase {"NarrowSectionRaisesTheListToItsFloor", 900, 250, 380, true, 250, 260},
        WidthCase {"WideSectionKeepsTheStoredWidths", 1600, 250, 380, true, 250, 380},
        WidthCase {"FolderAtMostAThird", 600, 400, 380, true, 200, 260},
        WidthCase {"FolderNeverBelow180", 1600, 120, 380, true, 180, 380},
        WidthCase {"FolderCeilingIs800", 3000, 900, 380, true, 800, 380},
        WidthCase {"ListCeilingIsTheRowLessThePane", 1400, 250, 1000, true, 250, 730},
        WidthCase {"CollapsedFoldersTakeForty", 1400, 250, 1000, false, 250, 940},
        WidthCase {"ListCeilingIs1200", 3000, 250, 2000, false, 250, 1200}),
    [](const ::testing::TestParamInfo<WidthCase> &info) { return std::string(info.param.name); });

TEST(NoteLinkedTask, TheParentFirstThenTheFirstEdgeThatIsNoOtherNote)
{
    const QDateTime at = testing::localAt(2026, 3, 4, 9);
    Node task = testing::openTask(u"task"_s, at);
    Node other = note(u"other"_s, u"Other note"_s, std::nullopt, std::nullopt);
    Node file = testing::openTask(u"file"_s, at);
    file.kind = u"file"_s;
    file.facets = {u"file"_s};
    Node goal = testing::openTask(u"goal"_s, at);
    // Carries the note facet on purpose: it must be accepted for being a goal, although that facet
    // rules out other items.
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s, u"note"_s};
    const QList<Node> nodes {task, other, file, goal};
    // The return type is spelled out because the two returns, a pointer and nullptr, would
    // otherwise deduce different types.
    const auto find = [&](const QString &id) -> const Node * {
        for (const Node &node : nodes) {
            if (node.id == id)
                return &node;
        }
        return nullptr;
    };
    Node subject = note(u"n"_s, u"Subject"_s, std::nullopt, std::nullopt);
    const auto linked = [&](const Node &n, const QList<Edge> &edges) {
        const std::optional<Node> found = noteLinkedTask(n, find, edges);
        return found ? found->id : QString();
    };

    EXPECT_EQ(linked(subject, {}), QString());
    EXPECT_EQ(linked(subject, {Edge {u"n"_s, u"other"_s}}), QString()) << "a link to another note is no task";
    // The first edge leads to a note and is passed over. The second has the subject at its
    // `toNode`, so the other end is read from `fromNode`.
    EXPECT_EQ(linked(subject, {Edge {u"n"_s, u"other"_s}, Edge {u"file"_s, u"n"_s}}), u"file"_s)
        << "a file item counts, from either end";
    EXPECT_EQ(linked(subject, {Edge {u"n"_s, u"gone"_s}, Edge {u"goal"_s, u"n"_s}}), u"goal"_s)
        << "a goal counts even with the note facet; a missing end is skipped";
    subject.parentId = u"task"_s;
    EXPECT_EQ(linked(subject, {Edge {u"n"_s, u"file"_s}}), u"task"_s);
    subject.parentId = u"deleted"_s;
    EXPECT_EQ(linked(subject, {Edge {u"n"_s, u"file"_s}}), u"file"_s) << "a parent that is gone falls through";
}

TEST(NoteCardTexts, PreviewFallsBackAndWordsCountThePlainText)
{
    struct Case { std::optional<QString> body; QString preview; QString meta; };
    // A body that is only a code block leaves no plain text, so it gets the placeholder and 0
    // words like a missing body. Heading, list and bold marks are not counted: "Plan first step
    // second step" is 5 words. An image counts by its alternative text.
    for (const Case &c : {Case {std::nullopt, u"Empty note…"_s, u"4.3.2026 · 0 words"_s},
             Case {u"```\nint x = 1;\n```"_s, u"Empty note…"_s, u"4.3.2026 · 0 words"_s},
             Case {u"# Plan\n\n- first step\n- **second** step"_s, u"Plan first step second step"_s, u"4.3.2026 · 5 words"_s},
             Case {u"![Team photo](kirt-file://ws/n/photo.png)"_s, u"Team photo"_s, u"4.3.2026 · 2 words"_s}}) {
        Node n = note(u"n"_s, u"Title"_s, c.body, std::nullopt);
        const NoteCardTexts texts = noteCardTexts(n, false);
        EXPECT_EQ(texts.title, u"Title"_s);
        EXPECT_EQ(texts.preview, c.preview) << c.body.value_or(u"(none)"_s).toStdString();
        EXPECT_EQ(texts.meta, c.meta) << c.body.value_or(u"(none)"_s).toStdString();
    }
    EXPECT_EQ(noteCardTexts(note(u"n"_s, u"T"_s, std::nullopt, std::nullopt), true).meta, u"4.3.2026 · 0 Wörter"_s);
}

TEST(NoteCardTexts, OneWordIsSingularInBothLanguages)
{
    struct Case { QString body; bool german; QString meta; };
    for (const Case &c : {Case {u"Hello"_s, true, u"4.3.2026 · 1 Wort"_s}, Case {u"Hello"_s, false, u"4.3.2026 · 1 word"_s},
             Case {u"Hello **you**"_s, true, u"4.3.2026 · 2 Wörter"_s}, Case {u"Hello you"_s, false, u"4.3.2026 · 2 words"_s}}) {
        EXPECT_EQ(noteCardTexts(note(u"n"_s, u"T"_s, c.body, std::nullopt), c.german).meta, c.meta) << c.body.toStdString();
    }
}

TEST(StudioFolderNames, TrimmedNamesMustBeNewAndCompareExactly)
{
    const QStringList folders {u"General Notes"_s, u"Finance"_s};
    // `created` and `renamed` are the keys expected for the same typed text. They part for "
    // Finance": once trimmed it is taken for a new folder, yet allowed when renaming "Finance".
    // The empty strings match the null QString returned for no error, as Qt compares the two as
    // equal.
    struct Case { QString typed; QString created; QString renamed; };
    // Renaming "Finance": its own name is no error.
    for (const Case &c : {Case {u"  Research  "_s, u""_s, u""_s},
             Case {u"   "_s, u"notes_studio_name_cannot_empty"_s, u"notes_studio_name_cannot_empty"_s},
             Case {u"general notes"_s, u""_s, u""_s},
             Case {u"General Notes"_s, u"notes_studio_folder_already_exists"_s, u"notes_studio_folder_already_exists"_s},
             Case {u" Finance"_s, u"notes_studio_folder_already_exists"_s, u""_s}}) {
        EXPECT_EQ(newFolderNameError(c.typed, folders), c.created) << c.typed.toStdString();
        EXPECT_EQ(renamedFolderNameError(u"Finance"_s, c.typed, folders), c.renamed) << c.typed.toStdString();
    }
}

TEST(NewStudioNote, IsAPlainNoteInTheChosenFolder)
{
    const QDateTime now = testing::localAt(2026, 3, 4, 9, 30);
    // "all" has to come out as "General Notes" here; the last check covers a folder chosen by
    // name.
    const Node made = newStudioNote(now, u"New note"_s, u"all"_s);
    EXPECT_EQ(made.id, u"note-"_s + QString::number(now.toMSecsSinceEpoch()));
    EXPECT_EQ(made.title, u"New note"_s);
    EXPECT_EQ(made.kind, u"note"_s);
    EXPECT_EQ(made.facets, QStringList {u"note"_s});
    EXPECT_EQ(made.status, u"open"_s);
    EXPECT_EQ(made.area, u"General Notes"_s);
    EXPECT_EQ(made.body, std::nullopt);
    EXPECT_EQ(made.parentId, std::nullopt);
    EXPECT_TRUE(made.tagIds.isEmpty());
    EXPECT_EQ(made.recurrenceInterval, 1);
    EXPECT_EQ(made.recurrenceAnchor, u"due_date"_s);
    EXPECT_EQ(made.createdAt, now);
    EXPECT_EQ(made.updatedAt, now);
    EXPECT_EQ(made.touchedAt, now);
    EXPECT_EQ(newStudioNote(now, u"x"_s, u"Finance"_s).area, u"Finance"_s);
}

} // namespace
} // namespace kirt
