/*
 * Tests the link, goal-link, series-rule and workspace-accounts dialogs at two levels. The first
 * part checks plain functions and the rule dialog's model directly, with no view or backend. The
 * second part uses a fixture that joins a signed-in test backend, an application state and a view
 * harness: a test seeds rows or fills the state, opens a dialog, clicks or types, and then
 * compares the views, the state and the stored rows. Writes and dialog closings finish later than
 * the click that causes them, so those checks poll through settles or waitForWrites. The text
 * language and theme are shared by the whole process, so the fixtures set them back at the end.
 */
#include "goal_task_link_model.h"
#include "markdown_link_dialog.h"
#include "series_rule_dialog_model.h"
#include "series_rule_row_model.h"
#include "workspace_accounts_dialog.h"
#include "components/settings/workspace_accounts_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "models/email_account.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "globals/workspace_controller.h"
#include "models/calendar_event_item.h"
#include "models/google_connection.h"
#include "models/workspace.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// --- The Markdown link

struct LinkCase {
    const char *text;
    const char *address;
    const char *link; // "" for no link
};

// Runs the one test body below once for each row of the table that follows it.
class MarkdownLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MarkdownLinks, StayOneLinkToTheTypedTarget)
{
    const LinkCase c = GetParam();
    // A missing link and an empty one both compare equal to "" here, so a row with an empty third
    // field only says that no usable link came out.
    const std::optional<QString> link = markdownLinkFor(QString::fromUtf8(c.text), QString::fromUtf8(c.address));
    EXPECT_EQ(link.value_or(QString()), QString::fromUtf8(c.link));
}

INSTANTIATE_TEST_SUITE_P(LinkDialog, MarkdownLinks, ::testing::Values(
    LinkCase {"docs", "example.org", "[docs](https://example.org)"},
    LinkCase {"", "a@b.c", "[mailto:a@b.c](mailto:a@b.c)"},
    LinkCase {"docs", "https://", ""},
    LinkCase {"docs", "  https://  ", ""},
    LinkCase {"docs", "   ", ""},
    LinkCase {"x", "http://x", "[x](http://x)"},
    LinkCase {"a]b", "example.org/x y", "[ab](https://example.org/x%20y)"},
    LinkCase {"  Wiki  ", "https://en.example.org/Page_(film)", "[Wiki](https://en.example.org/Page_(film%29)"},
    LinkCase {"two\nlines", "example.org", "[two lines](https://example.org)"},
    LinkCase {"]", "example.org", "[https://example.org](https://example.org)"}));

// --- The series-rule dialog's state

CalendarSeriesRule storedRule(qint64 offset = 0)
{
    CalendarSeriesRule rule;
    rule.id = u"rule-1"_s;
    rule.source = u"google"_s;
    rule.sourceUid = u"series-9"_s;
    rule.workspaceId = u"ws-1"_s;
    rule.title = u"Prepare"_s;
    rule.projectId = u"p-1"_s;
    rule.dueOffsetMin = offset;
    rule.seriesLabel = u"Weekly sync"_s;
    return rule;
}

Project project(const QString &id, const QString &name)
{
    Project p;
    p.id = id;
    p.name = name;
    return p;
}

// The expected labels are English, while the language setting is one instance for all tests;
// TearDown returns it to German so that later tests don't inherit English.
class SeriesRuleDialogState : public ::testing::Test {
protected:
    void SetUp() override { TextLookup::instance()->setGerman(false); }
    void TearDown() override { TextLookup::instance()->setGerman(true); }
};

TEST_F(SeriesRuleDialogState, OpensTheOffsetInItsLargestWholeUnit)
{
    struct Case { qint64 offset; QString amount; QString unit; bool before; };
    // 90 minutes are no whole number of hours and stay minutes, 120 are 2 hours, and 2880 are 2
    // days of 1440. The sign moves into the before flag, and zero opens as 0 minutes after.
    for (const Case &c : {Case {-90, u"90"_s, u"min"_s, true}, Case {-120, u"2"_s, u"h"_s, true},
             Case {2880, u"2"_s, u"d"_s, false}, Case {0, u"0"_s, u"min"_s, false}}) {
        CalendarSeriesRuleDialogModel model(storedRule(c.offset), u"Weekly sync"_s, {}, {});
        EXPECT_EQ(model.amountText(), c.amount) << c.offset;
        EXPECT_EQ(model.unit(), c.unit) << c.offset;
        EXPECT_EQ(model.before(), c.before) << c.offset;
    }
}

TEST_F(SeriesRuleDialogState, CollectsTheTypedOffsetClampedAndUnsigned)
{
    struct Case { QString typed; QString unit; bool before; qint64 saved; };
    // The size is limited to 43200 minutes, which is 30 days: 45 days would be 64800 and are saved
    // as 43200, with the minus coming from the before flag. A typed sign is dropped, so "-5" hours
    // after gives 300. Text that is no number counts as 0, and so does one too long for 64 bits,
    // whereas 100000 minutes can be read and is cut to 43200.
    for (const Case &c : {Case {u"45"_s, u"d"_s, true, -43200}, Case {u"abc"_s, u"h"_s, true, 0},
             Case {u""_s, u"d"_s, false, 0}, Case {u"-5"_s, u"h"_s, false, 300}, Case {u" 15 "_s, u"min"_s, true, -15},
             Case {u"99999999999999999999"_s, u"d"_s, false, 0}, Case {u"100000"_s, u"min"_s, false, 43200}}) {
        CalendarSeriesRuleDialogModel model(storedRule(), u"Weekly sync"_s, {}, {});
        model.setAmountText(c.typed);
        model.chooseUnit(c.unit);
        model.chooseBefore(c.before);
        EXPECT_EQ(model.collect().dueOffsetMin, c.saved) << c.typed.toStdString() << " " << c.unit.toStdString();
    }
}

TEST_F(SeriesRuleDialogState, ChoiceListsHoldTheRulesOwnValueInOrder)
{
    // A value outside the fixed steps is inserted at its sorted place, as 50 between 45 and 60;
    // one that is already a step, such as 30, must not appear twice.
    EXPECT_EQ(seriesRuleEstimateSteps(50), (QList<qint64> {15, 30, 45, 50, 60, 90, 120, 180, 240}));
    EXPECT_EQ(seriesRuleEstimateSteps(30), (QList<qint64> {15, 30, 45, 60, 90, 120, 180, 240}));
    EXPECT_EQ(seriesRuleLeadDaySteps(10), (QList<qint64> {0, 1, 2, 3, 5, 7, 10, 14, 30}));

    CalendarSeriesRule rule = storedRule();
    rule.estimateMin = 50;
    rule.leadDays = 10;
    CalendarSeriesRuleDialogModel model(rule, u"Weekly sync"_s, {}, {});
    const QVariantList estimates = model.estimateChoices();
    ASSERT_EQ(estimates.size(), 9);
    // Index 3 is where 50 lands after 15, 30 and 45. The label check makes sure that an inserted
    // value is worded like the fixed ones.
    EXPECT_EQ(estimates[3].toMap()[u"value"_s].toLongLong(), 50);
    EXPECT_EQ(estimates[3].toMap()[u"label"_s].toString(), u"50 min"_s);
    const QVariantList leads = model.leadChoices();
    ASSERT_EQ(leads.size(), 9);
    // The day labels have three forms: zero, one and many.
    EXPECT_EQ(leads[0].toMap()[u"label"_s].toString(), u"On the day"_s);
    EXPECT_EQ(leads[1].toMap()[u"label"_s].toString(), u"1 day ahead"_s);
    EXPECT_EQ(leads[6].toMap()[u"label"_s].toString(), u"10 days ahead"_s);

    // Empty choices fall back to the defaults.
    model.chooseEstimate(QVariant());
    // An invalid QVariant and one that holds a null pointer are both treated as no choice.
    model.chooseLeadDays(QVariant::fromValue(nullptr));
    model.chooseUnit(QVariant());
    model.chooseBefore(QVariant());
    // The rule held 50 minutes and 10 days, so 30 and 3 show that an empty choice resets the value
    // instead of leaving the old one.
    EXPECT_EQ(model.estimate(), 30);
    EXPECT_EQ(model.leadDays(), 3);
    EXPECT_EQ(model.unit(), u"min"_s);
    EXPECT_FALSE(model.before());
}

TEST_F(SeriesRuleDialogState, ProjectsBodyAndTitleAsSaved)
{
    // Without projects on offer (a rule of another workspace) the project id stays.
    CalendarSeriesRuleDialogModel elsewhere(storedRule(), u"Weekly sync"_s, {}, {});
    EXPECT_FALSE(elsewhere.showProjects());
    EXPECT_EQ(elsewhere.collect().projectId, u"p-1"_s);

    // A project that is not offered shows "No project" and is kept unless another is picked.
    const QList<Project> offered {project(u"p-2"_s, u"Garden"_s), project(u"p-3"_s, u"House"_s)};
    CalendarSeriesRuleDialogModel unlisted(storedRule(), u"Weekly sync"_s, offered, {});
    EXPECT_TRUE(unlisted.showProjects());
    EXPECT_EQ(unlisted.shownProjectId(), QString());
    const QVariantList choices = unlisted.projectChoices();
    // The "No project" entry comes first with an empty value, ahead of the two offered projects.
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[0].toMap()[u"label"_s].toString(), u"No project"_s);
    EXPECT_EQ(choices[0].toMap()[u"value"_s].toString(), QString());
    EXPECT_EQ(choices[2].toMap()[u"label"_s].toString(), u"House"_s);
    // Showing "No project" is not the same as choosing it. Until the user picks something, the
    // hidden p-1 is saved again; picking the empty entry further down clears it to nullopt.
    EXPECT_EQ(unlisted.collect().projectId, u"p-1"_s);
    unlisted.chooseProject(u"p-3"_s);
    EXPECT_EQ(unlisted.shownProjectId(), u"p-3"_s);
    EXPECT_EQ(unlisted.collect().projectId, u"p-3"_s);
    unlisted.chooseProject(QString());
    EXPECT_EQ(unlisted.collect().projectId, std::nullopt);

    CalendarSeriesRule withBody = storedRule();
    withBody.body = u"Agenda"_s;
    CalendarSeriesRuleDialogModel blanks(withBody, u"Weekly sync"_s, {}, {});
    // A body of nothing but white space is saved as no body, and a blank title is written to JSON
    // as null. The identifying fields must come through the edit unchanged.
    blanks.setBody(u"  \n "_s);
    blanks.setTitle(u"   "_s);
    const CalendarSeriesRule saved = blanks.collect();
    EXPECT_EQ(saved.body, std::nullopt);
    EXPECT_EQ(saved.toJson()[u"title"_s], QJsonValue(QJsonValue::Null));
    EXPECT_EQ(saved.id, u"rule-1"_s);
    EXPECT_EQ(saved.sourceUid, u"series-9"_s);
    EXPECT_EQ(saved.seriesLabel, u"Weekly sync"_s);
    // A body with content keeps its outer spaces, unlike the title, which the next test shows
    // trimmed from " Agenda " to "Agenda".
    blanks.setBody(u" Bring notes "_s);
    EXPECT_EQ(blanks.collect().body, u" Bring notes "_s);
}

TEST_F(SeriesRuleDialogState, SaveAndDeleteRunAfterTheDialogAskedToClose)
{
    // The callbacks and the close signal write into one list, so the final comparison checks their
    // order as well as that each ran: the dialog is asked to close before the work starts.
    QStringList steps;
    CalendarSeriesRuleDialogModel model(
        storedRule(), u"Weekly sync"_s, {},
        [&](const CalendarSeriesRule &rule) { steps << u"save "_s + rule.title.value_or(QString()); },
        [&] { steps << u"delete"_s; });
    QObject::connect(&model, &CalendarSeriesRuleDialogModel::closeRequested, [&] { steps << u"close"_s; });
    EXPECT_TRUE(model.showDelete());
    model.setTitle(u" Agenda "_s);
    // Both actions run on the same model here, which is possible because nothing is connected that
    // would destroy it on closeRequested.
    model.save();
    model.remove();
    EXPECT_EQ(steps, (QStringList {u"close"_s, u"save Agenda"_s, u"close"_s, u"delete"_s}));

    // The rule has an id here too, so the delete action depends on whether a delete callback was
    // passed, not on the id.
    CalendarSeriesRuleDialogModel fresh(storedRule(), u"Weekly sync"_s, {}, [](const CalendarSeriesRule &) {});
    EXPECT_FALSE(fresh.showDelete());
}

// --- Views and the state, against the local backend

class DialogsOnBackend : public ::testing::Test {
protected:
    DialogsOnBackend()
    {
        // The host gives the messenger an object to live on, and the state must know the active
        // workspace before a test seeds nodes or opens a dialog.
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        TextLookup::instance()->setGerman(false);
    }
    ~DialogsOnBackend() override
    {
        // The check sits in the destructor body because the harness is still alive there; members
        // are destroyed only afterwards.
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    QQuickItem *load(const QByteArray &qml = "import QtQuick\nItem {}", QSize size = QSize(720, 640))
    {
        QQuickItem *root = harness.load(qml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    // Grabs the view before the lookup. A name that isn't found is reported, but null is still
    // returned and the test goes on, so this is for items that must exist; tests that expect an
    // absence call harness.find directly.
    QQuickItem *item(const QString &name)
    {
        harness.grab();
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool settles(const std::function<bool()> &condition) { return backend.waitUntil(condition); }
    // Until every edit has reached the backend: an edit's write first waits out its short
    // delay, then travels; the delay is moved past on the test clock.
    void waitForWrites()
    {
        settles([&] {
            // A write is first pending per node and then in flight in the node store. Both have to
            // be clear, since checking only one would let the wait end while an edit sits in the
            // other stage.
            const bool waiting = std::any_of(state.nodes().cbegin(), state.nodes().cend(),
                [&](const Node &node) { return state.hasPendingNodeWrite(node.id); });
            return !waiting && !state.nodeStore().hasInFlight();
        });
        QCoreApplication::processEvents();
    }
    // The picture in both themes and both languages.
    void pictures(const QString &name) { harness.screenshotEveryLook(name); }
    void seed(const QList<Node> &nodes)
    {
        QJsonArray rows;
        // Each node is taken by copy because its workspace is replaced with the backend's own, so
        // tests needn't set it.
        for (Node node : nodes) {
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        // The rows go to the backend first and reach the state through its normal reload, which
        // leaves both sides equal before the test begins.
        backend.run(state._reloadNodesFromServer());
    }

    // Declaration order matters. The state is built with pointers to the client, the sync object
    // and the messenger, so these must be created before it and outlive it; members are destroyed
    // in reverse, with the harness and its views going first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

// Starts from an open task and replaces its kind and facets, so a goal differs from a task only in
// those and its title.
Node goalNode(const QString &id, const QDateTime &now)
{
    Node node = testing::openTask(id, now);
    node.kind = u"goal"_s;
    node.facets = {u"goal"_s};
    node.title = u"Goal "_s + id;
    return node;
}

Node titled(Node node, const QString &title)
{
    node.title = title;
    return node;
}

// Covers which tasks are offered for a goal, what the rows say about their subtasks, and how
// linking or creating a task changes the state and the stored rows while the dialog stays open.
TEST_F(DialogsOnBackend, TheGoalLinkDialogOffersUnlinkedTasksAndLinksThemWhileOpen)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    // Each node stands for one case. Offered as open are a, b, f, h, x and the subtask b1; e goes
    // to the done group. Left out are a1, c and x1, which have a goal already, d, whose parent c
    // has one, the note n despite its task facet, and the goals themselves.
    Node linkedChild = testing::childTask(u"a1"_s, u"a"_s, now);
    linkedChild.goalId = u"g2"_s;
    Node linkedElsewhere = titled(testing::openTask(u"c"_s, now), u"Linked elsewhere"_s);
    linkedElsewhere.goalId = u"g2"_s;
    Node done = titled(testing::openTask(u"e"_s, now), u"Filed taxes"_s);
    done.status = u"done"_s;
    Node dropped = titled(testing::openTask(u"f"_s, now), u"Dropped idea"_s);
    dropped.status = u"dropped"_s;
    Node bodyOnly = titled(testing::openTask(u"h"_s, now), u"Plain"_s);
    bodyOnly.body = u"needle"_s;
    Node note = titled(testing::openTask(u"n"_s, now), u"A note with the task facet"_s);
    note.kind = u"note"_s;
    note.facets = {u"note"_s, u"task"_s};
    Node sameGoalChild = testing::childTask(u"x1"_s, u"x"_s, now);
    sameGoalChild.goalId = u"g"_s;
    seed({goalNode(u"g"_s, now), goalNode(u"g2"_s, now), titled(testing::openTask(u"a"_s, now), u"Alpha"_s),
        titled(linkedChild, u"Alpha child"_s), titled(testing::childTask(u"b1"_s, u"b"_s, now), u"Beta child"_s),
        titled(testing::openTask(u"b"_s, now), u"Beta"_s), linkedElsewhere,
        titled(testing::childTask(u"d"_s, u"c"_s, now), u"Below a linked task"_s), done, dropped, bodyOnly, note,
        titled(testing::openTask(u"x"_s, now), u"Xylophone"_s), titled(sameGoalChild, u"Xylophone part"_s)});

    const GoalLinkCandidates all = goalLinkCandidates(state, u"g"_s, QString());
    QStringList open;
    // The dropped task f counts as open here: only the status done moves a task to the second
    // group.
    for (const GoalLinkCandidate &c : all.open)
        open << c.task.id;
    // Top-level tasks before subtasks; within a level the order carries no meaning.
    ASSERT_EQ(open.size(), 6) << open.join(u","_s).toStdString();
    // The first five are compared as a set since their order isn't promised; only the subtask's
    // last place is.
    EXPECT_EQ(QSet<QString>(open.begin(), open.begin() + 5), (QSet<QString> {u"a"_s, u"b"_s, u"f"_s, u"h"_s, u"x"_s}));
    EXPECT_EQ(open.last(), u"b1"_s);
    ASSERT_EQ(all.done.size(), 1);
    EXPECT_EQ(all.done.first().task.id, u"e"_s);
    // "needle" stands only in the body of h, so the search covers titles alone. "  BETA " finds
    // Beta and Beta child, which shows that outer spaces and case are ignored.
    EXPECT_TRUE(goalLinkCandidates(state, u"g"_s, u"needle"_s).open.isEmpty());
    EXPECT_EQ(goalLinkCandidates(state, u"g"_s, u"  BETA "_s).open.size(), 2);

    QQuickItem *root = load("import QtQuick\nItem {}", QSize(720, 860));
    ASSERT_NE(root, nullptr);
    const Node goal = *state.findNodeById(u"g"_s);
    showGoalTaskLinkDialog(root, goal);
    EXPECT_EQ(item(u"goalLinkRow_b1"_s)->findChild<QQuickItem *>(u"goalLinkRowDetails"_s)->property("text").toString(),
        u"Subtask of Beta"_s);
    // a1 is linked to g2 and x1 to g, yet both parents show the same hint: a linked subtask counts
    // whichever goal it belongs to.
    EXPECT_EQ(item(u"goalLinkRow_a"_s)->findChild<QQuickItem *>(u"goalLinkRowDetails"_s)->property("text").toString(),
        u"contains 1 subtasks that are already linked"_s);
    EXPECT_EQ(item(u"goalLinkRow_x"_s)->findChild<QQuickItem *>(u"goalLinkRowDetails"_s)->property("text").toString(),
        u"contains 1 subtasks that are already linked"_s);
    EXPECT_EQ(item(u"goalLinkDoneHeader"_s)->property("text").toString(), u"ALREADY DONE (1)"_s);
    pictures(u"goal-link-dialog"_s);

    // Linking a task clears the link of its descendants to the same goal; the dialog stays.
    harness.click(item(u"goalLinkRow_x"_s));
    // The state is checked without waiting, because the link is made there at once; the backend
    // follows later and is checked further down.
    EXPECT_EQ(state.findNodeById(u"x"_s)->goalId, u"g"_s);
    EXPECT_EQ(state.findNodeById(u"x1"_s)->goalId.value_or(QString()), QString());
    harness.settle();
    EXPECT_EQ(harness.find(u"goalLinkRow_x"_s), nullptr);
    EXPECT_TRUE(item(u"goalLinkList"_s)->isVisible());

    // Blanks make nothing and stay; a title makes a linked task and the field empties.
    const qsizetype count = state.nodes().size();
    QQuickItem *field = item(u"goalLinkCreateField"_s);
    field->setProperty("text", u"   "_s);
    harness.click(item(u"goalLinkCreate"_s));
    EXPECT_EQ(state.nodes().size(), count);
    EXPECT_EQ(field->property("text").toString(), u"   "_s);
    field->setProperty("text", u"  Book the venue "_s);
    // The first attempt used the button; this one uses the Return key, which needs the field to
    // have focus.
    field->forceActiveFocus();
    harness.press(Qt::Key_Return);
    EXPECT_TRUE(settles([&] { return state.nodes().size() == count + 1; }));
    EXPECT_EQ(field->property("text").toString(), QString());
    const auto made = std::find_if(state.nodes().begin(), state.nodes().end(),
        [](const Node &node) { return node.title == u"Book the venue"_s; });
    ASSERT_NE(made, state.nodes().end());
    // Copied out of the state's list, because the waiting below runs events and an iterator into
    // the list shouldn't be relied on across them.
    const Node created = *made;
    EXPECT_TRUE(created.id.startsWith(u"task-"_s));
    EXPECT_EQ(created.title, u"Book the venue"_s);
    EXPECT_EQ(created.goalId, u"g"_s);
    EXPECT_EQ(created.facets, QStringList {u"task"_s});
    // Creating a task from the dialog must not select it, which would move the user away from the
    // goal.
    EXPECT_FALSE(state._selectedNode().has_value());
    waitForWrites();
    // Read only after waitForWrites, since before that the row may still be missing or hold old
    // values.
    const QJsonArray stored = backend.rows(u"nodes?select=id,goal_id&id=eq."_s + created.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()[u"goal_id"_s].toString(), u"g"_s);
    const QJsonArray x1 = backend.rows(u"nodes?select=goal_id&id=eq.x1"_s);
    ASSERT_EQ(x1.size(), 1);
    // A cleared goal may be stored as null or as an empty string; toString gives an empty string
    // for both.
    EXPECT_EQ(x1.first()[u"goal_id"_s].toString(), QString());

    // Escape closes it.
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_TRUE(settles([&] { return harness.find(u"goalLinkList"_s) == nullptr; }));
}

// A done task alone still counts as something to offer, so the empty notice stays hidden. The
// header then has nothing above it and drops its top padding.
TEST_F(DialogsOnBackend, WithOnlyDoneCandidatesTheListStartsWithItsHeader)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    Node done = titled(testing::openTask(u"e"_s, now), u"Filed taxes"_s);
    done.status = u"done"_s;
    seed({goalNode(u"g"_s, now), done});
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    showGoalTaskLinkDialog(root, *state.findNodeById(u"g"_s));
    EXPECT_EQ(item(u"goalLinkDoneHeader"_s)->property("topPadding").toReal(), 0);
    EXPECT_FALSE(item(u"goalLinkEmpty"_s)->isVisible());
    harness.press(Qt::Key_Escape);
    harness.settle();
}

// Source and series id match those given to the row in the test below, so looking up this event's
// rule finds what that row saved.
CalendarEventItem recurringEvent()
{
    CalendarEventItem event;
    event.id = u"ev-1"_s;
    event.source = u"google"_s;
    event.sourceUid = u"series-7"_s;
    event.subject = u"  Team sync  "_s;
    event.isRecurring = true;
    return event;
}

// Takes one rule through its whole life from the row: set up, refused delete, successful delete.
// The row's label and text are checked along the way, as they must follow the state without a
// reload.
TEST_F(DialogsOnBackend, TheRuleRowSetsUpEditsAndDeletesTheSeriesRule)
{
    // The subject is padded with spaces on purpose; the intro and the stored series label are both
    // expected as "Team sync".
    QQuickItem *root = load("import QtQuick\nimport Kirt\nItem { CalendarSeriesRuleRow { objectName: \"row\"; x: 20; y: 20; "
                            "width: 520; source: \"google\"; sourceUid: \"series-7\"; subject: \"  Team sync  \" } }");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(item(u"ruleRowText"_s)->property("text").toString(), u"Create a task for every event of this series automatically"_s);
    EXPECT_EQ(item(u"ruleRowButton"_s)->property("label").toString(), u"Set up"_s);

    // A new rule: no delete action, the series name in the intro, lead days picked from the list.
    harness.click(item(u"ruleRowButton"_s)->findChild<QQuickItem *>(u"main"_s));
    EXPECT_FALSE(item(u"ruleDelete"_s)->isVisible());
    // The active workspace has no projects: none are on offer.
    EXPECT_FALSE(item(u"ruleProjectSection"_s)->isVisible());
    EXPECT_EQ(item(u"ruleIntro"_s)->property("text").toString(),
        u"Kirt creates a task for every event of \"Team sync\" on its own."_s);
    EXPECT_EQ(item(u"ruleLead"_s)->property("currentLabel").toString(), u"3 days ahead"_s);
    pictures(u"series-rule-dialog-new"_s);
    harness.click(item(u"ruleLead"_s));
    // The number in the option's name is its value in days, so this picks 1 day ahead in place of
    // the preselected 3.
    harness.click(item(u"ruleLead_1"_s));
    EXPECT_EQ(item(u"ruleLead"_s)->property("currentLabel").toString(), u"1 day ahead"_s);
    harness.click(item(u"ruleSave"_s));
    // The label changes to "Edit" only once the row sees a rule, which makes it the signal that
    // the rest can be checked.
    EXPECT_TRUE(settles([&] { return item(u"ruleRowButton"_s)->property("label").toString() == u"Edit"_s; }));
    EXPECT_EQ(item(u"ruleRowText"_s)->property("text").toString(), u"Automation on: tasks appear 1 day ahead."_s);
    const QJsonArray stored = backend.rows(u"calendar_series_rules?select=*"_s);
    ASSERT_EQ(stored.size(), 1);
    const std::optional<CalendarSeriesRule> rule = state.seriesRuleFor(recurringEvent());
    ASSERT_TRUE(rule && rule->id);
    // The state must hold the same id as the stored row, because the later delete is made to fail
    // by that id.
    EXPECT_EQ(*rule->id, stored.first()[u"id"_s].toString());
    EXPECT_EQ(stored.first()[u"lead_days"_s].toInteger(), 1);
    EXPECT_EQ(stored.first()[u"series_label"_s].toString(), u"Team sync"_s);
    EXPECT_EQ(stored.first()[u"workspace_id"_s].toString(), backend.workspace);
    EXPECT_TRUE(settles([&] { return harness.find(u"ruleSave"_s) == nullptr; }));

    // The stored rule opens with its delete action; a refused delete puts it back and says so.
    harness.click(item(u"ruleRowButton"_s)->findChild<QQuickItem *>(u"main"_s));
    EXPECT_TRUE(item(u"ruleDelete"_s)->isVisible());
    pictures(u"series-rule-dialog-existing"_s);
    // Makes requests that contain this rule's id fail, which hits the delete and leaves others
    // alone.
    backend.server().failRequestsContaining({*rule->id});
    harness.click(item(u"ruleDelete"_s));
    EXPECT_TRUE(settles([&] { return state.lastError() == u"calendar_series_rule_error_delete"_s; }));
    EXPECT_TRUE(state.seriesRuleFor(recurringEvent()).has_value());
    EXPECT_EQ(backend.rows(u"calendar_series_rules?select=id"_s).size(), 1);
    // Lifted before the second attempt, which would be refused as well otherwise.
    backend.server().failRequestsContaining({});
    // The dialog closes although the delete was refused, so the row's button has to be used to
    // open it again.
    EXPECT_TRUE(settles([&] { return harness.find(u"ruleSave"_s) == nullptr; }));

    harness.click(item(u"ruleRowButton"_s)->findChild<QQuickItem *>(u"main"_s));
    harness.click(item(u"ruleDelete"_s));
    // Both sides are awaited together: the state may drop the rule before the backend has done so.
    EXPECT_TRUE(settles([&] { return !state.seriesRuleFor(recurringEvent()).has_value()
                                      && backend.rows(u"calendar_series_rules?select=id"_s).isEmpty(); }));
    EXPECT_TRUE(settles([&] { return item(u"ruleRowButton"_s)->property("label").toString() == u"Set up"_s; }));
    harness.screenshot(u"series-rule-row"_s);
}

TEST_F(DialogsOnBackend, ARuleOfAnotherWorkspaceOffersNoProjectAndAFailedSaveIsReported)
{
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    CalendarSeriesRule rule = storedRule();
    // With no id the rule counts as new, which hides the delete action; the foreign workspace is
    // what hides the projects.
    rule.id.reset();
    rule.workspaceId = u"another-workspace"_s;
    QCoro::connect(openCalendarSeriesRuleDialog(root, rule, u"Weekly sync"_s), &state, [] {});
    EXPECT_FALSE(item(u"ruleProjectSection"_s)->isVisible());
    EXPECT_FALSE(item(u"ruleDelete"_s)->isVisible());
    // A new rule has no id to match yet, so the failing request is picked out by its series id.
    backend.server().failRequestsContaining({u"series-9"_s});
    harness.click(item(u"ruleSave"_s));
    EXPECT_TRUE(settles([&] { return state.lastError() == u"calendar_series_rule_error_save"_s; }));
    backend.server().failRequestsContaining({});
    EXPECT_TRUE(backend.rows(u"calendar_series_rules?select=id"_s).isEmpty());
}

TEST_F(DialogsOnBackend, TheLinkDialogAnswersTheLinkOrNothing)
{
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    // The link alone can't tell "not answered yet" from "answered with nothing", as both are
    // nullopt; the done flag separates them.
    struct Outcome { bool done = false; std::optional<QString> link; };
    // Starts the dialog and returns at once. The answer is written through the pointer later, so
    // each Outcome has to live until its dialog has answered.
    const auto ask = [&](Outcome *outcome) {
        QCoro::connect(showMarkdownLinkDialog(root, u"docs"_s), root, [outcome](std::optional<QString> link) {
            outcome->done = true;
            outcome->link = link;
        });
    };

    Outcome inserted;
    ask(&inserted);
    EXPECT_EQ(item(u"linkTextField"_s)->property("text").toString(), u"docs"_s);
    EXPECT_TRUE(item(u"linkTextField"_s)->hasActiveFocus());
    EXPECT_EQ(item(u"linkUrlField"_s)->property("text").toString(), u"https://"_s);
    pictures(u"markdown-link-dialog"_s);
    item(u"linkUrlField"_s)->setProperty("text", u"example.org"_s);
    harness.click(item(u"linkFooter"_s)->findChild<QQuickItem *>(u"primary"_s));
    EXPECT_TRUE(settles([&] { return inserted.done; }));
    EXPECT_EQ(inserted.link, u"[docs](https://example.org)"_s);

    Outcome untouched;
    ask(&untouched);
    harness.click(item(u"linkFooter"_s)->findChild<QQuickItem *>(u"primary"_s));
    EXPECT_TRUE(settles([&] { return untouched.done; }));
    EXPECT_EQ(untouched.link, std::nullopt);

    Outcome cancelled;
    ask(&cancelled);
    // A usable address is typed first, so that the empty answer can only come from Escape.
    item(u"linkUrlField"_s)->setProperty("text", u"example.org"_s);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(settles([&] { return cancelled.done; }));
    EXPECT_EQ(cancelled.link, std::nullopt);
}

GoogleConnection googleConnection()
{
    GoogleConnection connection;
    connection.id = u"g-conn"_s;
    connection.accountEmail = u"me@example.org"_s;
    return connection;
}

// Goes from a user without accounts, who sees no dialog, to one with a single Google connection,
// whose switch is on and locked.
TEST_F(DialogsOnBackend, TheAccountsDialogAsksOnlyAUserWithAccounts)
{
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    backend.run(state.workspaceController().loadWorkspaces());
    Workspace workspace;
    workspace.id = backend.workspace;
    workspace.name = u"Studio"_s;

    // Nothing to ask: completes at once and shows nothing.
    bool finished = false;
    QCoro::connect(showWorkspaceAccountsDialog(root, state, workspace), root, [&] { finished = true; });
    // Checked with no settling in between, which proves that the call completed before it
    // returned.
    EXPECT_TRUE(finished);
    harness.settle();
    EXPECT_EQ(harness.find(u"accountsDialogTitle"_s), nullptr);

    // Put straight into the state without a request, as only the dialog's reaction matters here.
    state.googleCalendars().connections = {googleConnection()};
    finished = false;
    QCoro::connect(showWorkspaceAccountsDialog(root, state, workspace), root, [&] { finished = true; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(item(u"accountsDialogTitle"_s)->property("text").toString(), u"Which accounts should \"Studio\" show?"_s);
    QQuickItem *row = item(u"accountRow_0"_s);
    EXPECT_EQ(row->findChild<QQuickItem *>(u"accountTitle"_s)->property("text").toString(), u"me@example.org"_s);
    EXPECT_FALSE(row->findChild<QQuickItem *>(u"accountSubtitle"_s)->isVisible());
    // A Google connection shows in every workspace until links are stored; with one workspace
    // it cannot be hidden.
    QQuickItem *toggle = item(u"accountSwitch_0_0"_s);
    EXPECT_TRUE(toggle->property("ticked").toBool());
    EXPECT_FALSE(toggle->property("switchEnabled").toBool());
    EXPECT_EQ(toggle->property("label").toString(), u"Calendar"_s);
    pictures(u"workspace-accounts-dialog"_s);
    // The rows were rebuilt for each language: the switch is found anew.
    harness.click(item(u"accountSwitch_0_0"_s));
    // Clicking the locked switch must leave it on.
    EXPECT_TRUE(item(u"accountSwitch_0_0"_s)->property("ticked").toBool());
    harness.click(item(u"accountsDialogDone"_s));
    EXPECT_TRUE(settles([&] { return finished; }));
}

TEST_F(DialogsOnBackend, TheAccountsListNamesEachAccountAndItsChannels)
{
    // Calls the entry builder directly with one account of each kind, so no view is loaded.
    TextLookup::instance()->setGerman(false);
    EXPECT_TRUE(workspaceAccountEntries(state, backend.workspace).isEmpty());
    M365Connection m365;
    m365.id = u"m365-1"_s;
    m365.userId = backend.user.id;
    state.calendarState().m365Connection = m365;
    EmailAccount mail;
    mail.id = u"mail-1"_s;
    mail.name = u"box@example.org"_s;
    mail.emailAddress = u"box@example.org"_s;
    mail.workspaceId = backend.workspace;
    // This account has no id and must be skipped: five accounts go in and four entries come out,
    // in the order m365, google, email, calendar.
    EmailAccount unsaved;
    state.mailState().accounts = {mail, unsaved};
    CalendarAccount caldav;
    caldav.id = u"cal-1"_s;
    caldav.name = u"Home calendar"_s;
    caldav.username = u"anna"_s;
    // Text that is no colour is replaced by the default the last entry is checked against, not
    // passed on to the view.
    caldav.color = u"not a colour"_s;
    caldav.workspaceId = backend.workspace;
    state.calendarState().accounts = {caldav};
    state.googleCalendars().connections = {googleConnection()};

    const QList<WorkspaceAccountEntry> entries = workspaceAccountEntries(state, backend.workspace);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].kind, u"m365"_s);
    EXPECT_EQ(entries[0].title, u"Microsoft 365"_s);
    // Without the mail scope only the calendar switch.
    ASSERT_EQ(entries[0].switches.size(), 1);
    EXPECT_EQ(entries[0].switches[0].calendar, true);
    EXPECT_EQ(entries[0].color, u"#0078D4"_s);
    EXPECT_EQ(entries[1].kind, u"google"_s);
    EXPECT_EQ(entries[1].color, u"#4285F4"_s);
    EXPECT_EQ(entries[2].kind, u"email"_s);
    EXPECT_EQ(entries[2].subtitle, QString()) << "an address equal to the name is not repeated";
    // The mail account's switch has no calendar value at all, unlike the true and false of the two
    // m365 switches.
    EXPECT_EQ(entries[2].switches[0].calendar, std::nullopt);
    EXPECT_EQ(entries[3].subtitle, u"anna"_s);
    EXPECT_EQ(entries[3].color, u"#0284C7"_s);

    m365.scopeGranted = u"Calendars.Read Mail.Read offline_access"_s;
    // Assigned again after the scope changed, so that the state sees the added mail permission.
    state.calendarState().m365Connection = m365;
    ASSERT_TRUE(m365.hasMailScope());
    const QList<WorkspaceAccountEntry> withMail = workspaceAccountEntries(state, backend.workspace);
    ASSERT_EQ(withMail[0].switches.size(), 2);
    // With the mail scope the inbox switch comes first, so index 0 is no longer the calendar
    // switch.
    EXPECT_EQ(withMail[0].switches[0].labelKey, u"workspace_accounts_inbox"_s);
    EXPECT_EQ(withMail[0].switches[0].calendar, false);
}

} // namespace
} // namespace kirt
