/*
 * Checks the rules behind the home chrome as plain functions: top bar, filters, navigation,
 * workspace and user menus, and board header. No view or app state is set up; each test passes
 * values in and compares the returned structs, ids or translation keys. Rules with many variants
 * run as parameterised suites, where a case struct holds the input beside the expected result.
 * Small helpers build the models or reduce entry lists to plain texts, so that order and marks can
 * be compared in one step.
 */
#include "account_menu_rules.h"
#include "board_filter_rules.h"
#include "section_header_rules.h"
#include "section_nav_rules.h"
#include "top_bar_rules.h"

#include "functions/node_tree.h"
#include "testing/case_name.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::CaseName;

// --- Top bar

struct LayoutCase {
    // Says in words what the case shows. CaseName() supplies the names of the generated tests, and
    // GoogleTest needs these to be unique within a suite.
    const char *name;
    double width;
    TopBarLayout layout;
};

class TopBarLayoutByWidth : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TopBarLayoutByWidth, ThresholdsBelongToTheWiderForm)
{
    EXPECT_EQ(topBarLayoutFor(GetParam().width), GetParam().layout);
}

// The pairs 719 and 720, and 1099 and 1100, stand on both sides of each limit, so a comparison
// changed from "at least" to "more than" fails here.
INSTANTIATE_TEST_SUITE_P(Chrome, TopBarLayoutByWidth,
    ::testing::Values(LayoutCase {"phone", 390, TopBarLayout::Compact},
                      LayoutCase {"just below medium", 719, TopBarLayout::Compact},
                      LayoutCase {"exactly medium", 720, TopBarLayout::Medium},
                      LayoutCase {"just below wide", 1099, TopBarLayout::Medium},
                      LayoutCase {"exactly wide", 1100, TopBarLayout::Wide}),
    CaseName());

// The section and board mode are the input and the other fields the expected answer. A section
// without search has an empty hint key.
struct SectionCase {
    const char *name;
    QString section;
    QString boardMode;
    QString titleKey;
    CreateKind create;
    SearchKind search;
    QString hintKey;
};

class TopBarSections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(TopBarSections, TitleCreateButtonAndSearch)
{
    const SectionCase &c = GetParam();
    const TopBarSection section = topBarSectionOf(c.section, c.boardMode);
    EXPECT_EQ(section.titleKey, c.titleKey);
    EXPECT_EQ(section.create, c.create);
    EXPECT_EQ(section.search, c.search);
    EXPECT_EQ(section.searchHintKey, c.hintKey);
}

// The last two cases differ in the board mode alone, which changes the title and the search hint
// but neither the create button nor the kind of search.
INSTANTIATE_TEST_SUITE_P(Chrome, TopBarSections,
    ::testing::Values(
        SectionCase {"settings", u"settings"_s, u"canvas"_s, u"home_user_menu_settings"_s, CreateKind::None, SearchKind::None, {}},
        SectionCase {"help", u"help"_s, u"canvas"_s, u"help_section_title"_s, CreateKind::None, SearchKind::None, {}},
        SectionCase {"insights", u"velocity"_s, u"canvas"_s, u"insights_title"_s, CreateKind::None, SearchKind::None, {}},
        SectionCase {"day plan has create but no search", u"band"_s, u"list"_s, u"daily_band_title"_s,
                     CreateKind::QuickOrForm, SearchKind::None, {}},
        SectionCase {"notes", u"notes"_s, u"canvas"_s, u"notes_studio_notes_document_studio"_s, CreateKind::NewNote,
                     SearchKind::Notes, u"notes_search_hint"_s},
        SectionCase {"board as list", u"canvas"_s, u"list"_s, u"view_mode_list"_s, CreateKind::QuickOrForm,
                     SearchKind::Board, u"search_hint_list"_s},
        SectionCase {"board as grid", u"canvas"_s, u"canvas"_s, u"board"_s, CreateKind::QuickOrForm, SearchKind::Board,
                     u"search_hint"_s}),
    CaseName());

TEST(TopBarWidths, WideKeepsTheSlotAndSharesTheRestEqually)
{
    // 1280 - 40 insets - 32 gaps - 340 slot = 868, halved.
    EXPECT_EQ(topBarWidths(TopBarLayout::Wide, 1280, 200, true), (TopBarWidths {434, 340, 340, 434}));
    // Without search the third number, the field, drops to 0 while the slot stays at 340, so both
    // sides keep their 434 and do not move.
    EXPECT_EQ(topBarWidths(TopBarLayout::Wide, 1280, 200, false), (TopBarWidths {434, 340, 0, 434}));
}

// The wider bar gives 1060 - 40 - 32 - 200 = 788, so 394 each. Without search one gap of 16
// remains, and 900 - 40 - 16 - 200 = 644 goes to the left side undivided.
TEST(TopBarWidths, MediumGivesTheActionsTheirWidthAndSharesTheRest)
{
    // With search: 900 - 40 - 32 - 200 = 628, so 314 each; the field fills its share.
    EXPECT_EQ(topBarWidths(TopBarLayout::Medium, 900, 200, true), (TopBarWidths {314, 314, 314, 200}));
    // A wider medium bar caps the field at 340 within a larger share.
    EXPECT_EQ(topBarWidths(TopBarLayout::Medium, 1060, 200, true), (TopBarWidths {394, 394, 340, 200}));
    // Without search there is no slot and one gap.
    EXPECT_EQ(topBarWidths(TopBarLayout::Medium, 900, 200, false), (TopBarWidths {644, 0, 0, 200}));
    // The compact form gets no computed widths; the expected result is the struct's default.
    EXPECT_EQ(topBarWidths(TopBarLayout::Compact, 600, 200, true), TopBarWidths {});
}

// The offline flag and the number of pending writes are the input, the badge is the expected
// result.
struct BadgeCase {
    const char *name;
    bool offline;
    int pending;
    SyncBadge badge;
};

class SyncBadgeCases : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(SyncBadgeCases, SpaceCountAndTooltip)
{
    EXPECT_EQ(syncBadgeOf(GetParam().offline, GetParam().pending), GetParam().badge);
}

// Pending writes outrank the offline state in the tooltip: offline with five pending shows the
// count text, not the offline one. The cases 99 and 100 mark the step from the exact number to
// "99+".
INSTANTIATE_TEST_SUITE_P(Chrome, SyncBadgeCases,
    ::testing::Values(
        BadgeCase {"online with nothing pending takes no space", false, 0, {}},
        BadgeCase {"offline with nothing pending", true, 0, {true, false, {}, u"sync_offline_tooltip"_s}},
        BadgeCase {"online with three pending", false, 3, {true, true, u"3"_s, u"sync_pending_count"_s}},
        BadgeCase {"offline with pending names the writes", true, 5, {true, true, u"5"_s, u"sync_pending_count"_s}},
        BadgeCase {"ninety nine", false, 99, {true, true, u"99"_s, u"sync_pending_count"_s}},
        BadgeCase {"one hundred", false, 100, {true, true, u"99+"_s, u"sync_pending_count"_s}}),
    CaseName());

// The comparison is exact, so "FORM" in capitals gives quick just as an empty or unknown value
// does. The stored text is added to the message because the loop would otherwise not tell which
// value failed.
TEST(CreateMode, OnlyFormGivesFormAndEverythingElseQuick)
{
    EXPECT_EQ(effectiveCreateMode(u"form"_s), u"form"_s);
    for (const QString &stored : {u""_s, u"quick"_s, u"FORM"_s, u"dialog"_s})
        EXPECT_EQ(effectiveCreateMode(stored), u"quick"_s) << stored.toStdString();
}

// The dark page colour differs clearly from white, so the two answers cannot be confused. The two
// greys enclose the limit between about 0.50 and 0.58; a limit moved outside that span makes one
// of them fail.
TEST(CreateButtonColour, LightFillsCarryThePageColourDarkFillsWhite)
{
    const QColor page(0x0F, 0x11, 0x17);
    EXPECT_EQ(foregroundOnFill(QColor(0xF5, 0xE0, 0x8A), page), page);
    EXPECT_EQ(foregroundOnFill(QColor(Qt::white), page), page);
    EXPECT_EQ(foregroundOnFill(QColor(0x02, 0x84, 0xC7), page), QColor(Qt::white));
    // Mid grey #BBBBBB has a luminance of about 0.50, still under the limit.
    EXPECT_EQ(foregroundOnFill(QColor(0xBB, 0xBB, 0xBB), page), QColor(Qt::white));
    // #C8C8C8 is about 0.58.
    EXPECT_EQ(foregroundOnFill(QColor(0xC8, 0xC8, 0xC8), page), page);
}

TEST(CreateButtonShortcuts, DefaultKeyAndTheFixedFallbackInBothLanguages)
{
    // The default quick-capture key is the plain N.
    EXPECT_EQ(quickCaptureLabels(u"110"_s, u"Ctrl+"_s).key, u"N"_s);
    // The fallback is expected to be K with the language's own modifier text, whatever
    // quick-capture key is stored.
    EXPECT_EQ(quickCaptureLabels(u"110"_s, u"Ctrl+"_s).fallback, u"Ctrl+K"_s);
    // A stored key has its modifiers first and a number last. The second argument replaces "ctrl"
    // and brings its own plus sign, so "ctrl+shift+107" with "Strg+" becomes "Strg+Shift+K".
    EXPECT_EQ(quickCaptureLabels(u"ctrl+shift+107"_s, u"Strg+"_s).key, u"Strg+Shift+K"_s);
    EXPECT_EQ(quickCaptureLabels(u"110"_s, u"Strg+"_s).fallback, u"Strg+K"_s);
    // Modifiers without a key give an empty label rather than a lone "Ctrl+".
    EXPECT_EQ(quickCaptureLabels(u"ctrl"_s, u"Ctrl+"_s).key, QString());
}

// --- Filters

Project project(const QString &id, const QString &name)
{
    // The filter rules tested with this helper read only the id; the name makes the data readable,
    // and the other fields keep their defaults.
    Project p;
    p.id = id;
    p.name = name;
    return p;
}

Tag tag(const QString &id, const QString &name)
{
    Tag t;
    t.id = id;
    t.name = name;
    return t;
}

// The expected text lists the key, the count, the item's own name and the tooltip key, in that
// order.
struct LabelCase {
    const char *name;
    FilterKind kind;
    int listSize;
    QStringList chosen;
    FilterButtonText text;
};

class FilterLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FilterLabels, LabelAndTooltipByChoice)
{
    const LabelCase &c = GetParam();
    EXPECT_EQ(filterButtonText(c.kind, c.listSize, c.chosen), c.text);
}

// The tooltip changes only with the list size: it is the same for none, one or two chosen projects
// out of three. With one chosen, the name is filled and the key stays empty; otherwise it is the
// other way round.
INSTANTIATE_TEST_SUITE_P(Chrome, FilterLabels,
    ::testing::Values(
        LabelCase {"projects none chosen", FilterKind::Project, 3, {},
                   {u"home_project_filter_switcher_all_projects"_s, 0, {}, u"project_filter_tooltip"_s}},
        LabelCase {"no projects at all", FilterKind::Project, 0, {},
                   {u"project_filter_label_empty"_s, 0, {}, u"project_none_yet"_s}},
        LabelCase {"one project", FilterKind::Project, 3, {u"Garden"_s}, {{}, 0, u"Garden"_s, u"project_filter_tooltip"_s}},
        LabelCase {"two projects", FilterKind::Project, 3, {u"A"_s, u"B"_s},
                   {u"project_filter_n_projects"_s, 2, {}, u"project_filter_tooltip"_s}},
        LabelCase {"tags none chosen", FilterKind::Tag, 2, {}, {u"tag_filter_all"_s, 0, {}, u"tag_filter_tooltip"_s}},
        LabelCase {"no tags at all", FilterKind::Tag, 0, {}, {u"tag_filter_label_empty"_s, 0, {}, u"tag_none_yet"_s}},
        LabelCase {"two tags", FilterKind::Tag, 4, {u"x"_s, u"y"_s}, {u"tag_filter_n_tags"_s, 2, {}, u"tag_filter_tooltip"_s}}),
    CaseName());

// The filter may still hold the id of a project that no longer exists. Such an id must not make
// the button look active, so it is dropped before the label is chosen.
TEST(FilterChoice, ADeletedProjectsIdAloneCountsAsNoChoice)
{
    const QList<Project> projects {project(u"p1"_s, u"Home"_s), project(u"p2"_s, u"Work"_s)};
    EXPECT_EQ(chosenInList(FilterKind::Project, projects, {}, {u"gone"_s}), QStringList());
    EXPECT_EQ(filterButtonText(FilterKind::Project, 2, {}).key, u"home_project_filter_switcher_all_projects"_s);
    // Chosen ids come back in list order, whatever order they were chosen in.
    EXPECT_EQ(chosenInList(FilterKind::Project, projects, {}, {u"p2"_s, u"gone"_s, u"p1"_s}), QStringList({u"p1"_s, u"p2"_s}));
    const QList<Tag> tags {tag(u"t1"_s, u"Urgent"_s)};
    // The same holds for tags: t9 is not in the list and disappears, while t1 stays.
    EXPECT_EQ(chosenInList(FilterKind::Tag, {}, tags, {u"t1"_s, u"t9"_s}), QStringList({u"t1"_s}));
}

// Of the six nodes three count for p1: the task, the note and the link. The done node fails on its
// status, the child on its parent, and the last one belongs to p2.
TEST(FilterCounts, ProjectsCountOpenRootItemsOfEveryKind)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    Node task = testing::openTask(u"task"_s, now);
    task.projectId = u"p1"_s;
    Node note = testing::openTask(u"note"_s, now);
    // Kind and facets are changed together, so the node is a note by either field.
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    note.projectId = u"p1"_s;
    Node link = testing::openTask(u"link"_s, now);
    link.kind = u"link"_s;
    link.facets = {u"link"_s};
    // The older field names the project by its id as well.
    link.project = u"p1"_s;
    Node done = testing::openTask(u"done"_s, now);
    done.status = u"done"_s;
    done.projectId = u"p1"_s;
    // The child carries the project's id itself, so only its parent can keep it out of the count.
    Node child = testing::childTask(u"child"_s, u"task"_s, now);
    child.projectId = u"p1"_s;
    Node other = testing::openTask(u"other"_s, now);
    other.projectId = u"p2"_s;
    const QList<Node> nodes {task, note, link, done, child, other};
    EXPECT_EQ(projectRootCount(nodes, u"p1"_s), 3);
    EXPECT_EQ(projectRootCount(nodes, u"p2"_s), 1);
    EXPECT_EQ(projectRootCount(nodes, u"p3"_s), 0);
}

// Two roots count for t1: the task, through its child's tag, and the goal, through its own. The
// note is neither task nor goal and the done task is not open, although both carry t1.
TEST(FilterCounts, TagsCountOpenRootTasksAndGoalsWhoseTreeCarriesTheTag)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    Node root = testing::openTask(u"root"_s, now);
    Node child = testing::childTask(u"child"_s, u"root"_s, now);
    // Only the child gets the tag, so the root can count only if the whole tree is searched.
    child.tagIds = {u"t1"_s};
    Node goal = testing::openTask(u"goal"_s, now);
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.tagIds = {u"t1"_s, u"t2"_s};
    Node note = testing::openTask(u"note"_s, now);
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    note.tagIds = {u"t1"_s};
    Node done = testing::openTask(u"done"_s, now);
    done.status = u"done"_s;
    done.tagIds = {u"t1"_s};
    const QHash<QString, int> counts = tagRootCounts(NodeTree({root, child, goal, note, done}));
    EXPECT_EQ(counts.value(u"t1"_s), 2);
    EXPECT_EQ(counts.value(u"t2"_s), 1);
    // No root carries t3, so it has no entry in the hash, and value() answers 0.
    EXPECT_EQ(counts.value(u"t3"_s), 0);
}

// With an empty list neither "all" nor a divider appears. Two ids give six entries, with the rows
// in the order of the ids and a divider on each side of them.
TEST(FilterMenu, AnEmptyListHasOnlyTheInertEntryAndManage)
{
    EXPECT_EQ(filterMenuEntries({}),
              (QList<FilterMenuEntry> {{u"empty"_s, {}}, {u"manage"_s, {}}}));
    EXPECT_EQ(filterMenuEntries({u"a"_s, u"b"_s}),
              (QList<FilterMenuEntry> {{u"all"_s, {}}, {u"divider"_s, {}}, {u"row"_s, u"a"_s}, {u"row"_s, u"b"_s},
                                       {u"divider"_s, {}}, {u"manage"_s, {}}}));
    EXPECT_EQ(filterSettingsKey(FilterKind::Project), u"projects"_s);
    EXPECT_EQ(filterSettingsKey(FilterKind::Tag), u"tags"_s);
}

// --- Rail and bottom bar

QStringList ids(const QList<NavEntry> &entries)
{
    // Reduces the entries to their ids, so one comparison checks both their presence and their
    // order.
    QStringList list;
    for (const NavEntry &entry : entries)
        list << entry.id;
    return list;
}

QString marked(const QList<NavEntry> &entries)
{
    // Joins the ids of all selected entries instead of returning the first. No mark gives an empty
    // text, and a second mark by mistake gives something like "board,list", which fails the
    // comparison.
    QStringList list;
    for (const NavEntry &entry : entries)
        if (entry.selected)
            list << entry.id;
    return list.join(u',');
}

// Stored sections come first in their stored order, and the missing ones follow in the default
// order. In the second list the unknown "mail" and the repeated "insights" are dropped, and band,
// list and notes are added at the end.
TEST(SectionRail, StoredOrderIsNormalised)
{
    EXPECT_EQ(ids(railSectionEntries({u"notes"_s, u"board"_s}, u"canvas"_s, u"canvas"_s, {})),
              QStringList({u"notes"_s, u"board"_s, u"band"_s, u"list"_s, u"insights"_s}));
    EXPECT_EQ(ids(railSectionEntries({u"insights"_s, u"mail"_s, u"insights"_s, u"board"_s}, u"canvas"_s, u"canvas"_s, {})),
              QStringList({u"insights"_s, u"board"_s, u"band"_s, u"list"_s, u"notes"_s}));
}

// Switching the list off removes it from the rail only. The bottom bar still shows it, since there
// it also stands for the board.
TEST(SectionRail, SwitchedOffSectionsLeaveTheRailButTheBottomBarKeepsTheList)
{
    SectionSwitches noList;
    noList.list = false;
    EXPECT_FALSE(ids(railSectionEntries({}, u"canvas"_s, u"canvas"_s, noList)).contains(u"list"_s));
    EXPECT_EQ(ids(bottomNavEntries({}, u"canvas"_s, noList)),
              QStringList({u"band"_s, u"list"_s, u"notes"_s, u"insights"_s, u"more"_s}));

    // With everything switched off, the rail still has the board and the bottom bar still has the
    // list and "more", so neither bar is ever left empty.
    const SectionSwitches none {false, false, false, false, false};
    EXPECT_EQ(ids(railSectionEntries({}, u"canvas"_s, u"canvas"_s, none)), QStringList({u"board"_s}));
    EXPECT_EQ(ids(bottomNavEntries({}, u"canvas"_s, none)), QStringList({u"list"_s, u"more"_s}));
}

// The board mode goes to the rail's rule only. The bottom bar's rule does not take it, so the grid
// and the list both mark "list" there.
struct MarkCase {
    const char *name;
    QString section;
    QString boardMode;
    SectionSwitches switches;
    QString rail;
    QString bottom;
};

class SectionMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SectionMarks, RailAndBottomBarMarkTheSection)
{
    const MarkCase &c = GetParam();
    EXPECT_EQ(railSelection(c.section, c.boardMode, c.switches), c.rail);
    EXPECT_EQ(bottomNavSelection(c.section, c.switches), c.bottom);
}

// These values are set by position: the first switches the list, the third the notes and the last
// the admin section. A field inserted into the struct anywhere but at the end would shift their
// meaning without an error here.
const SectionSwitches admin {true, true, true, true, true};
const SectionSwitches listOff {false, true, true, true, false};
const SectionSwitches notesOff {true, true, false, true, false};

// A section that is switched off falls back to the board instead of leaving the bar without a
// mark. Settings and help have no place of their own in the bottom bar and mark "more", while the
// admin section marks "list" there even for an admin.
INSTANTIATE_TEST_SUITE_P(Chrome, SectionMarks,
    ::testing::Values(MarkCase {"board grid", u"canvas"_s, u"canvas"_s, {}, u"board"_s, u"list"_s},
                      MarkCase {"board list", u"canvas"_s, u"list"_s, {}, u"list"_s, u"list"_s},
                      MarkCase {"list mode with the list off marks the board", u"canvas"_s, u"list"_s, listOff,
                                u"board"_s, u"list"_s},
                      MarkCase {"notes", u"notes"_s, u"canvas"_s, {}, u"notes"_s, u"notes"_s},
                      MarkCase {"notes switched off fall back to the board", u"notes"_s, u"canvas"_s, notesOff,
                                u"board"_s, u"list"_s},
                      MarkCase {"insights", u"velocity"_s, u"canvas"_s, {}, u"insights"_s, u"insights"_s},
                      MarkCase {"day plan", u"band"_s, u"canvas"_s, {}, u"band"_s, u"band"_s},
                      MarkCase {"settings", u"settings"_s, u"canvas"_s, {}, u"settings"_s, u"more"_s},
                      MarkCase {"help", u"help"_s, u"canvas"_s, {}, u"help"_s, u"more"_s},
                      MarkCase {"admin for an admin", u"admin"_s, u"canvas"_s, admin, u"admin"_s, u"list"_s},
                      MarkCase {"admin key of a non admin", u"admin"_s, u"canvas"_s, {}, u"board"_s, u"list"_s}),
    CaseName());

// The admin entry comes after the ordinary sections and exists only with its switch on. The
// settings section marks nothing among these entries, because its entry belongs to the foot of the
// rail.
TEST(SectionRail, AdminEntryFollowsTheSectionsForAdminsOnly)
{
    EXPECT_EQ(ids(railSectionEntries({}, u"canvas"_s, u"canvas"_s, admin)).last(), u"admin"_s);
    EXPECT_EQ(marked(railSectionEntries({}, u"admin"_s, u"canvas"_s, admin)), u"admin"_s);
    EXPECT_FALSE(ids(railSectionEntries({}, u"canvas"_s, u"canvas"_s, {})).contains(u"admin"_s));
    EXPECT_EQ(marked(railSectionEntries({}, u"settings"_s, u"canvas"_s, {})), QString());
}

// The labels name what a click will do, not the present state: a collapsed rail offers "expand",
// and light mode offers dark mode. The two flags are the expanded state and the dark mode, in that
// order.
TEST(SectionRail, FootLabelsFollowTheWidthAndTheMode)
{
    const QList<NavEntry> collapsedLight = railFootEntries(u"help"_s, false, false);
    EXPECT_EQ(ids(collapsedLight), QStringList({u"expand"_s, u"help"_s, u"mode"_s, u"settings"_s}));
    EXPECT_EQ(collapsedLight[0].labelKey, u"nav_expand"_s);
    EXPECT_EQ(collapsedLight[2].labelKey, u"menu_dark_mode"_s);
    EXPECT_EQ(marked(collapsedLight), u"help"_s);
    const QList<NavEntry> expandedDark = railFootEntries(u"settings"_s, true, true);
    EXPECT_EQ(expandedDark[0].labelKey, u"nav_collapse"_s);
    EXPECT_EQ(expandedDark[2].labelKey, u"menu_light_mode"_s);
    // Only the difference between the two icons is checked, so either may be replaced without
    // changing this test.
    EXPECT_NE(expandedDark[2].icon, collapsedLight[2].icon);
    EXPECT_EQ(marked(expandedDark), u"settings"_s);
    // The third entry of the "more" menu is the same mode switch and must follow the same rule as
    // the rail's.
    EXPECT_EQ(bottomNavMoreEntries(true)[2].labelKey, u"menu_light_mode"_s);
    EXPECT_EQ(bottomNavMoreEntries(false)[2].labelKey, u"menu_dark_mode"_s);
}

// --- Workspace switcher and user menu

Workspace workspace(const QString &id, const QString &name, const QString &color)
{
    // The colour stays a text here, as in the model, so a workspace can also carry one that is no
    // colour.
    Workspace w;
    w.id = id;
    w.name = name;
    w.color = color;
    return w;
}

// No personal id is given at first, so the first workspace, w1, counts as personal. The text
// "teal-ish" is no colour, and that entry gets the accent instead.
TEST(WorkspaceMenu, MarksPersonalAndCurrentAndFallsBackForUnreadableColours)
{
    const QColor accent(0x02, 0x84, 0xC7);
    const QList<Workspace> workspaces {workspace(u"w1"_s, u"Mine"_s, u"#22AA55"_s), workspace(u"w2"_s, u"Team"_s, u"teal-ish"_s)};
    const QList<WorkspaceMenuEntry> entries = workspaceMenuEntries(workspaces, u"w2"_s, std::nullopt, accent);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (WorkspaceMenuEntry {u"w1"_s, u"Mine"_s, QColor(0x22, 0xAA, 0x55), true, false}));
    EXPECT_EQ(entries[1], (WorkspaceMenuEntry {u"w2"_s, u"Team"_s, accent, false, true}));
    // A given personal id wins over the position: w2 is personal although it comes second.
    EXPECT_TRUE(workspaceMenuEntries(workspaces, u"w1"_s, u"w2"_s, accent)[1].personal);
    // A single workspace is still listed, personal and current.
    EXPECT_EQ(workspaceMenuEntries({workspaces[0]}, u"w1"_s, std::nullopt, accent)[0],
              (WorkspaceMenuEntry {u"w1"_s, u"Mine"_s, QColor(0x22, 0xAA, 0x55), true, true}));
}

// The current workspace is not part of the case; the test always passes w1.
struct ChoiceCase {
    const char *name;
    QString value;
    bool switching;
    WorkspaceChoice choice;
};

class WorkspaceChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WorkspaceChoices, WhatAChoiceDoes)
{
    EXPECT_EQ(workspaceChoiceOf(GetParam().value, u"w1"_s, GetParam().switching), GetParam().choice);
}

// Opening the settings is allowed even during a switch, so that value must be tested before the
// running switch. For other values a running switch or the current id means that nothing happens.
INSTANTIATE_TEST_SUITE_P(Chrome, WorkspaceChoices,
    ::testing::Values(ChoiceCase {"manage", u"__manage__"_s, false, WorkspaceChoice::OpenSettings},
                      ChoiceCase {"manage during a switch", u"__manage__"_s, true, WorkspaceChoice::OpenSettings},
                      ChoiceCase {"another workspace", u"w2"_s, false, WorkspaceChoice::Switch},
                      ChoiceCase {"the current workspace reloads nothing", u"w1"_s, false, WorkspaceChoice::Nothing},
                      ChoiceCase {"a choice during a running switch is ignored", u"w2"_s, true, WorkspaceChoice::Nothing}),
    CaseName());

// The expected texts are the shown name, the second line, whether that line is shown, and the
// initial.
struct UserCase {
    const char *name;
    bool guest;
    QString userName;
    QString email;
    UserMenuTexts texts;
};

class UserMenuFallbacks : public ::testing::TestWithParam<UserCase> {};

TEST_P(UserMenuFallbacks, NameSecondLineAndInitial)
{
    // The placeholder address, the guest texts and the word for a nameless user are the same in
    // each case, so a result shows which fallback was taken.
    const UserCase &c = GetParam();
    EXPECT_EQ(userMenuTexts(c.guest, c.userName, c.email, u"name@example.com"_s, u"Guest"_s, u"Demo without an account"_s,
                            u"User"_s),
              c.texts);
}

// Without a name the address takes its place, and the second line is hidden because it would
// repeat it. The initial comes from the shown name in upper case, also beyond ASCII: "élodie"
// gives "É". A guest's own name and address are ignored.
INSTANTIATE_TEST_SUITE_P(Chrome, UserMenuFallbacks,
    ::testing::Values(
        UserCase {"name and address", false, u"ada lovelace"_s, u"ada@example.org"_s,
                  {u"ada lovelace"_s, u"ada@example.org"_s, true, u"A"_s}},
        UserCase {"no name shows the address once", false, {}, u"ada@example.org"_s,
                  {u"ada@example.org"_s, u"ada@example.org"_s, false, u"A"_s}},
        UserCase {"neither name nor address", false, {}, {}, {u"User"_s, u"name@example.com"_s, true, u"U"_s}},
        UserCase {"name without address", false, u"élodie"_s, {}, {u"élodie"_s, u"name@example.com"_s, true, u"É"_s}},
        UserCase {"guest", true, u"ignored"_s, u"anon@example.org"_s,
                  {u"Guest"_s, u"Demo without an account"_s, true, u"G"_s}}),
    CaseName());

QStringList types(const QList<UserMenuEntry> &entries)
{
    QStringList list;
    for (const UserMenuEntry &entry : entries)
        list << entry.type;
    return list;
}

// A version of blanks only counts as none, and the divider before it goes too, so the menu does
// not end in a line.
TEST(UserMenu, GuestsGetCreateAccountAndTheVersionLineNeedsAVersion)
{
    EXPECT_EQ(types(userMenuEntries(false, u"2.4.1"_s)),
              QStringList({u"header"_s, u"divider"_s, u"account"_s, u"logout"_s, u"divider"_s, u"version"_s}));
    EXPECT_EQ(types(userMenuEntries(true, u"  "_s)),
              QStringList({u"header"_s, u"divider"_s, u"create_account"_s, u"logout"_s}));
}

// --- Board header

BoardHeaderFacts gridFacts()
{
    // The starting point for the header tests, with the feature on and each toggle off. The
    // fitting nodes and tasks differ, 4 and 3, so a test can tell which of the two a toggle shows.
    BoardHeaderFacts facts;
    facts.capacityFeature = true;
    facts.todayFittingNodes = 4;
    facts.todayFittingTasks = 3;
    facts.freeMinutesToday = 130;
    facts.completedCount = 7;
    return facts;
}

// The toggles on both sides disappear in list mode, while the one for work in progress remains.
TEST(BoardHeader, ListModeHasNoGridToggles)
{
    BoardHeaderFacts facts = gridFacts();
    facts.listMode = true;
    EXPECT_TRUE(leftExtraToggles(facts).isEmpty());
    EXPECT_TRUE(rightToggles(facts).isEmpty());
    EXPECT_EQ(inProgressToggle(facts).id, u"progress"_s);
}

// While the outline is hidden the button's count is 0, but the tooltip still tells what would fit:
// 3 tasks in 130 minutes, split into 2 hours and 10 minutes. Once it is shown, the button counts
// the 4 nodes instead.
TEST(BoardHeader, TodayToggleNeedsTheFeatureAndCountsOnlyWhileShown)
{
    BoardHeaderFacts facts = gridFacts();
    facts.capacityFeature = false;
    EXPECT_TRUE(leftExtraToggles(facts).isEmpty());

    facts.capacityFeature = true;
    // value(0) gives a default toggle when the list is empty, so a missing toggle shows up as
    // failed expectations and not as an access out of range.
    const HeaderToggle off = leftExtraToggles(facts).value(0);
    EXPECT_EQ(off.count, 0);
    EXPECT_EQ(off.tooltipKey, u"home_capacity_outline_off"_s);
    const QList<std::pair<QString, int>> params {{u"count"_s, 3}, {u"hours"_s, 2}, {u"minutes"_s, 10}};
    EXPECT_EQ(off.tooltipParams, params);

    facts.capacityOutlineShown = true;
    const HeaderToggle on = leftExtraToggles(facts).value(0);
    EXPECT_TRUE(on.active);
    EXPECT_EQ(on.count, 4);
    EXPECT_EQ(on.tooltipKey, u"home_capacity_outline_on"_s);
}

// The compact toggle comes first and the one for completed items second. Their tooltips follow the
// two flags, and only the compact one has a switch.
TEST(BoardHeader, RightTogglesFollowCompactAndCompleted)
{
    BoardHeaderFacts facts = gridFacts();
    QList<HeaderToggle> toggles = rightToggles(facts);
    // ASSERT ends the test at a wrong size, which keeps the indexing below within the list.
    ASSERT_EQ(toggles.size(), 2);
    EXPECT_EQ(toggles[0].tooltipKey, u"home_board_compact_off"_s);
    EXPECT_TRUE(toggles[0].showSwitch);
    EXPECT_EQ(toggles[1].count, 7);
    EXPECT_EQ(toggles[1].tooltipKey, u"home_show_completed"_s);
    facts.boardCompact = true;
    facts.showCompleted = true;
    toggles = rightToggles(facts);
    EXPECT_EQ(toggles[0].tooltipKey, u"home_board_compact_on"_s);
    EXPECT_EQ(toggles[1].tooltipKey, u"home_hide_completed"_s);
    EXPECT_FALSE(toggles[1].showSwitch);
}

} // namespace
} // namespace kirt
