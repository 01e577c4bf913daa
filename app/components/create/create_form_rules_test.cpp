/*
 * Checks the create form's rules as plain functions, with no window or app state. Tables of cases
 * cover the starting kinds, target texts, goal modes and window sizes; single tests cover submit
 * and hand-over. Those start from fullDraft, which fills far more fields than a submit may copy,
 * so a field that slips through shows up as a failure. A fixed time serves as the clock, which
 * makes ids and stamps predictable.
 */
#include "create_form_rules.h"

#include "models/project.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Passed wherever the rules ask for the current time, so no result depends on when the tests run.
const QDateTime now(QDate(2026, 5, 4), QTime(10, 30));

struct StartCase {
    QString fixedFacet;
    QString kind;
    // No value means that the draft must have no effort at all, which is different from an effort
    // of 0.
    std::optional<qint64> effort;
};
class NewDraft : public ::testing::TestWithParam<StartCase> {};

TEST_P(NewDraft, StartsOnTheKindWithEffortOnlyForTasksAndGoals)
{
    const StartCase c = GetParam();
    const Node draft = newCreateDraft(c.fixedFacet, std::nullopt, now);
    EXPECT_EQ(draft.id, u"draft"_s);
    EXPECT_EQ(draft.kind, c.kind);
    EXPECT_EQ(draft.facets, QStringList {c.kind});
    // Both sides are optionals, so a missing effort equals only a missing effort; a note that
    // started with 30 would fail here.
    EXPECT_EQ(draft.estimateMin, c.effort);
    EXPECT_EQ(draft.status, u"open"_s);
    EXPECT_EQ(draft.recurrenceInterval, 1);
    EXPECT_EQ(draft.recurrenceAnchor, u"due_date"_s);
    EXPECT_EQ(draft.createdAt, now);
    EXPECT_EQ(draft.touchedAt, now);
}

INSTANTIATE_TEST_SUITE_P(CreateForm, NewDraft, ::testing::Values(
    StartCase {u""_s, u"task"_s, 30}, StartCase {u"task"_s, u"task"_s, 30}, StartCase {u"goal"_s, u"goal"_s, 30},
    StartCase {u"note"_s, u"note"_s, std::nullopt}, StartCase {u"link"_s, u"link"_s, std::nullopt}));

TEST(CreateFormDraft, ASubnodeDraftTakesTheParentsProjectAndAHandedDraftOnlyChangesItsId)
{
    // The parent gets an id and a project, so the checks can tell the project, which is taken over
    // at once, from the parent link, which is not.
    Node parent = testing::openTask(u"p1"_s, now);
    parent.projectId = u"proj"_s;
    parent.project = u"Garden"_s;
    const Node draft = newCreateDraft(u"task"_s, parent, now);
    EXPECT_EQ(draft.projectId, u"proj"_s);
    EXPECT_EQ(draft.project, u"Garden"_s);
    EXPECT_FALSE(draft.parentId) << "the parent is set on submit";

    Node handed = testing::openTask(u"node-17"_s, now);
    handed.goalId = u"g1"_s;
    handed.stars = 2;
    // The expected node is a copy with only the id replaced. Comparing whole nodes then covers the
    // other compared fields too, without naming each one.
    Node expected = handed;
    expected.id = u"draft"_s;
    EXPECT_EQ(takeInDraft(handed), expected);
}

struct TargetCase {
    QString text;
    // No value stands for a text that must be refused.
    std::optional<double> value;
};
class GoalTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(GoalTarget, ReadsDecimalCommaAndPointAndNothingElse)
{
    EXPECT_EQ(readGoalTarget(GetParam().text), GetParam().value) << GetParam().text.toStdString();
}

// The accepted rows show a decimal comma, surrounding spaces and a whole number. Among the
// refused, "1,000.5" fails because its comma becomes a second point, and "inf" and "nan" because a
// target has to be finite.
INSTANTIATE_TEST_SUITE_P(CreateForm, GoalTarget, ::testing::Values(
    TargetCase {u"2,5"_s, 2.5}, TargetCase {u" 12.75 "_s, 12.75}, TargetCase {u"10"_s, 10.0},
    TargetCase {u""_s, std::nullopt}, TargetCase {u"  "_s, std::nullopt}, TargetCase {u"abc"_s, std::nullopt},
    TargetCase {u"1,000.5"_s, std::nullopt}, TargetCase {u"inf"_s, std::nullopt}, TargetCase {u"nan"_s, std::nullopt}));

TEST(CreateFormDraft, TargetsAreShownWithAFraction)
{
    // A whole number gains ".0", also for zero, while 2.5 has its fraction already and must not
    // get a second one.
    EXPECT_EQ(goalTargetText(10), u"10.0"_s);
    EXPECT_EQ(goalTargetText(2.5), u"2.5"_s);
    EXPECT_EQ(goalTargetText(0), u"0.0"_s);
}

// A draft with every field the form and quick capture can set.
Node fullDraft(const QString &kind)
{
    // Only the kind differs between callers; the schedule and goal fields are filled for notes and
    // links too, so the tests can see them being left out.
    Node draft = newCreateDraft(kind, std::nullopt, now);
    draft.title = u"ignored, the field's title counts"_s;
    // The outer spaces are there on purpose: a submit has to trim them to "Some words".
    draft.body = u"  Some words  "_s;
    draft.stars = 2;
    draft.dueDate = QDateTime(QDate(2026, 5, 8), QTime(9, 0));
    draft.hardStart = true;
    draft.deadline = QDateTime(QDate(2026, 5, 10), QTime(0, 0));
    draft.reminderDays = 1;
    draft.estimateMin = 45;
    draft.recurrenceFreq = u"weekly"_s;
    draft.recurrenceInterval = 2;
    draft.recurrenceAnchor = u"completion"_s;
    draft.recurrenceUntil = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    draft.goalStart = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
    draft.goalEnd = QDateTime(QDate(2026, 6, 30), QTime(0, 0));
    // Progress is not part of a submit, so a built node must not show this 3.
    draft.goalCurrent = 3;
    draft.goalId = u"g9"_s;
    // From here to deferDate the fields are ones a submit does not copy. They are filled so that
    // the task test can prove that they are dropped.
    draft.groupId = u"group-1"_s;
    draft.area = u"General Notes"_s;
    draft.workspaceId = u"ws"_s;
    draft.laneOverride = u"now"_s;
    draft.deferDate = QDateTime(QDate(2026, 5, 5), QTime(0, 0));
    draft.projectId = u"proj"_s;
    // Differs from the project's real name "Garden", so a submit that copied the draft's name
    // would be noticed.
    draft.project = u"Stale name"_s;
    draft.tagIds = {u"t1"_s, u"t2"_s};
    return draft;
}

TEST(CreateFormSubmit, ATaskTakesWhatTheFormSetsAndNothingElse)
{
    Project project;
    project.id = u"proj"_s;
    project.name = u"Garden"_s;
    Node parent = testing::openTask(u"p1"_s, now);
    // The fields left out keep their defaults, among them the goal mode "subtasks". The node of a
    // task must still come out with no goal mode.
    const Node node = buildCreatedNode(fullDraft(u"task"_s), {.title = u"  Dig beds  "_s}, parent, project, now);

    EXPECT_EQ(node.id, u"node-"_s + QString::number(now.toMSecsSinceEpoch()));
    EXPECT_EQ(node.title, u"Dig beds"_s);
    EXPECT_EQ(node.body, u"Some words"_s);
    EXPECT_EQ(node.kind, u"task"_s);
    EXPECT_EQ(node.facets, QStringList {u"task"_s});
    EXPECT_EQ(node.stars, 2);
    EXPECT_EQ(node.dueDate, QDateTime(QDate(2026, 5, 8), QTime(9, 0)));
    EXPECT_TRUE(node.hardStart);
    EXPECT_EQ(node.deadline, QDateTime(QDate(2026, 5, 10), QTime(0, 0)));
    EXPECT_EQ(node.reminderDays, 1);
    EXPECT_EQ(node.estimateMin, 45);
    EXPECT_EQ(node.recurrenceFreq, u"weekly"_s);
    EXPECT_EQ(node.recurrenceInterval, 2);
    EXPECT_EQ(node.recurrenceAnchor, u"completion"_s);
    EXPECT_EQ(node.recurrenceUntil, QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    EXPECT_EQ(node.parentId, u"p1"_s);
    EXPECT_EQ(node.projectId, u"proj"_s);
    EXPECT_EQ(node.project, u"Garden"_s) << "the project's own name, not the draft's";
    EXPECT_EQ(node.tagIds, (QStringList {u"t1"_s, u"t2"_s}));
    EXPECT_EQ(node.goalId, u"g9"_s) << "a goal link from quick capture stays";
    // The draft had a value for the goal start, the progress and the fields from groupId on, so
    // their absence shows that the node is built up field by field and not copied whole.
    EXPECT_FALSE(node.goalStart);
    EXPECT_FALSE(node.goalMode);
    EXPECT_FALSE(node.goalCurrent);
    EXPECT_FALSE(node.groupId);
    EXPECT_FALSE(node.area);
    EXPECT_FALSE(node.workspaceId);
    EXPECT_FALSE(node.laneOverride);
    EXPECT_FALSE(node.deferDate);
    EXPECT_EQ(node.createdAt, now);
    EXPECT_EQ(node.updatedAt, now);
}

TEST(CreateFormSubmit, NotesAndLinksCarryNoScheduleEffortOrStarsEvenFromADraft)
{
    // One full draft per kind, with 2 stars, an effort of 45 and both dates set, so each check
    // below is about a value that was really there to be lost.
    for (const QString kind : {u"note"_s, u"link"_s}) {
        const Node node = buildCreatedNode(fullDraft(kind), {.title = u"Read"_s}, std::nullopt, std::nullopt, now);
        EXPECT_EQ(node.kind, kind);
        EXPECT_FALSE(node.estimateMin) << kind.toStdString();
        EXPECT_EQ(node.stars, 0);
        EXPECT_FALSE(node.dueDate);
        EXPECT_FALSE(node.hardStart);
        EXPECT_FALSE(node.deadline);
        EXPECT_FALSE(node.reminderDays);
        EXPECT_FALSE(node.recurrenceFreq);
        EXPECT_FALSE(node.recurrenceUntil);
        EXPECT_EQ(node.recurrenceInterval, 2) << "interval and anchor go with every kind";
        EXPECT_EQ(node.body, u"Some words"_s);
        // The draft does name a project, but none is passed in, and the name is taken only from
        // there.
        EXPECT_FALSE(node.project) << "no such project";
    }
}

TEST(CreateFormSubmit, HardStartNeedsAWorkOnDateAndTheReminderADeadline)
{
    Node draft = fullDraft(u"task"_s);
    // The draft still has its hard start flag and a reminder of 1. With both dates gone, neither
    // may survive on its own.
    draft.dueDate.reset();
    draft.deadline.reset();
    const Node node = buildCreatedNode(draft, {.title = u"T"_s}, std::nullopt, std::nullopt, now);
    EXPECT_FALSE(node.hardStart);
    EXPECT_FALSE(node.reminderDays);
    EXPECT_FALSE(node.parentId);
}

struct GoalCase {
    QString mode;
    QString target;
    QString unit;
    // What the node must hold after the submit, as opposed to the texts typed above; no value
    // means that the field stays unset.
    std::optional<double> wantedTarget;
    std::optional<QString> wantedUnit;
};
class GoalSubmit : public ::testing::TestWithParam<GoalCase> {};

TEST_P(GoalSubmit, TargetAndUnitOnlyInMetricMode)
{
    const GoalCase c = GetParam();
    // Target and unit are passed in whatever the mode, as a form may still hold text from an
    // earlier choice.
    const CreateFormFields fields {.title = u"Run"_s, .goalMode = c.mode, .targetText = c.target, .unitText = c.unit};
    const Node node = buildCreatedNode(fullDraft(u"goal"_s), fields, std::nullopt, std::nullopt, now);
    EXPECT_EQ(node.goalMode, c.mode);
    EXPECT_EQ(node.goalTarget, c.wantedTarget);
    EXPECT_EQ(node.goalUnit, c.wantedUnit);
    EXPECT_EQ(node.goalStart, QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    EXPECT_EQ(node.goalEnd, QDateTime(QDate(2026, 6, 30), QTime(0, 0)));
    EXPECT_EQ(node.estimateMin, 45) << "a goal keeps its effort";
    EXPECT_FALSE(node.goalCurrent);
}

// The metric rows show a target and a trimmed unit that are read, and a text that is no number and
// leaves the target unset without stopping the submit. The manual and subtasks rows type perfectly
// readable values, so only the mode can be the reason for their absence.
INSTANTIATE_TEST_SUITE_P(CreateForm, GoalSubmit, ::testing::Values(
    GoalCase {u"metric"_s, u"2,5"_s, u" km "_s, 2.5, u"km"_s},
    GoalCase {u"metric"_s, u"lots"_s, u""_s, std::nullopt, std::nullopt},
    GoalCase {u"manual"_s, u"2,5"_s, u"km"_s, std::nullopt, std::nullopt},
    GoalCase {u"subtasks"_s, u"10"_s, u"kg"_s, std::nullopt, std::nullopt}));

TEST(CreateFormHandOver, QuickCaptureGetsTheTypedFieldsOverTheDraft)
{
    Node draft = fullDraft(u"goal"_s);
    // Target and unit start with values of their own, which makes a field that is kept
    // distinguishable from one that is overwritten.
    draft.goalTarget = 7;
    draft.goalUnit = u"kg"_s;
    // Target and unit text are not given and stay blank, so 7 and "kg" have to come through from
    // the draft.
    const Node kept = draftForQuickCapture(draft, {.title = u"  Lose  "_s, .goalMode = u"metric"_s});
    EXPECT_EQ(kept.title, u"Lose"_s);
    EXPECT_EQ(kept.goalMode, u"metric"_s);
    EXPECT_EQ(kept.goalTarget, 7) << "an empty field leaves the draft's value";
    EXPECT_EQ(kept.goalUnit, u"kg"_s);
    EXPECT_EQ(kept.id, u"draft"_s);

    // Now both are typed and replace the draft's values: "4,5" is read as 4.5 and " lb " loses its
    // spaces.
    const Node typed = draftForQuickCapture(draft, {.title = u"Lose"_s, .goalMode = u"manual"_s,
        .targetText = u"4,5"_s, .unitText = u" lb "_s});
    EXPECT_EQ(typed.goalTarget, 4.5);
    EXPECT_EQ(typed.goalUnit, u"lb"_s);
}

TEST(CreateFormRows, TheGoalWindowShowsBothSidesOrAnEllipsis)
{
    const QDateTime start(QDate(2026, 5, 1), QTime(0, 0));
    const QDateTime end(QDate(2026, 6, 30), QTime(0, 0));
    EXPECT_EQ(goalWindowText(std::nullopt, std::nullopt, false), QString());
    // The checks look at the dash and the ellipsis only, since the wording of the day labels
    // belongs to formatDateLabel and may differ by language.
    const QString both = goalWindowText(start, end, false);
    EXPECT_TRUE(both.contains(u" – "_s)) << both.toStdString();
    EXPECT_TRUE(goalWindowText(start, std::nullopt, false).endsWith(u" – …"_s));
    EXPECT_TRUE(goalWindowText(std::nullopt, end, true).startsWith(u"… – "_s));
}

struct LayoutCase {
    double width;
    double height;
    bool switchMode;
    // The fields from here on are expected results; the three above are the inputs.
    double roomAcross;
    double topInset;
    double maxHeight;
    double cardWidth;
    double shownWidth;
};
class CreateWindowLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CreateWindowLayout, SizesAndPlacesTheCard)
{
    const LayoutCase c = GetParam();
    // The theme is fixed to light because it affects only the backdrop, which has a test of its
    // own below.
    const CreateModalLayout layout = createModalLayout(c.width, c.height, c.switchMode, false);
    EXPECT_EQ(layout.roomAcross, c.roomAcross);
    EXPECT_EQ(layout.topInset, c.topInset);
    EXPECT_EQ(layout.maxCardHeight, c.maxHeight);
    EXPECT_EQ(layout.cardWidth, c.cardWidth);
    EXPECT_EQ(layout.shownCardWidth, c.shownWidth);
    EXPECT_EQ(layout.hangsAtTop, c.switchMode);
}

// The first two rows compare the modes in an ordinary window: 1280 - 32 = 1248 across, then 800 -
// 128 - 16 = 656 against 800 - 16 - 16 = 768 for the height. Width 430 takes the fixed room of
// 500, and the card is then shown at 430 - 32 = 398. Heights 250 and 50 take the fixed 720. Height
// 2000 reaches the upper inset limit, leaving 2000 - 160 - 16 = 1824, and height 50 the lower one.
// In the last row the card is limited by its room, 600 - 32 = 568.
INSTANTIATE_TEST_SUITE_P(CreateForm, CreateWindowLayout, ::testing::Values(
    LayoutCase {1280, 800, true, 1248, 128, 656, 600, 600},
    LayoutCase {1280, 800, false, 1248, 16, 768, 500, 500},
    LayoutCase {430, 800, true, 500, 128, 656, 500, 398},
    LayoutCase {1280, 250, false, 1248, 16, 720, 500, 500},
    LayoutCase {1280, 2000, true, 1248, 160, 1824, 600, 600},
    LayoutCase {600, 50, true, 568, 16, 720, 568, 568}));

TEST(CreateFormWindow, TheBackdropIsDarkerInTheDarkThemeAndLighterInSwitchMode)
{
    // One window size serves for the four pairs of mode and theme, as the opacity does not depend
    // on the size.
    EXPECT_EQ(createModalLayout(1280, 800, true, true).backdropOpacity, 0.45);
    EXPECT_EQ(createModalLayout(1280, 800, false, true).backdropOpacity, 0.5);
    EXPECT_EQ(createModalLayout(1280, 800, true, false).backdropOpacity, 0.2);
    EXPECT_EQ(createModalLayout(1280, 800, false, false).backdropOpacity, 0.25);
}

} // namespace
} // namespace kirt
