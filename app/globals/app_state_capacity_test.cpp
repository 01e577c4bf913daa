/*
 * Checks the free minutes, the fitting set, the outline switches, the throughput, the outlook and
 * the mail and calendar facade of AppState, with no backend behind it. The Capacity fixture fixes
 * the clock, the work hours and a preferences file in a temporary folder. Tests then replace the
 * node list through _nodes, write meetings and accounts straight into the states that own them,
 * and read the results back through AppState. As time and input are fixed, most expectations are
 * exact minutes that can be worked out by hand.
 */
#include "globals/app_state.h"

#include "functions/insights.h"
#include "functions/throughput.h"
#include "globals/app_messenger.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_account_links.h"
#include "models/calendar_event_item.h"
#include "models/calendar_series_rule.h"
#include "models/email_account.h"
#include "models/email_message.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"
#include "models/meeting.h"
#include "models/workspace_account_link.h"
#include "support/device_store.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A QSet has no fixed order, so the ids are sorted before they are compared with a list.
QStringList sortedIds(const QSet<QString> &ids)
{
    QStringList list(ids.cbegin(), ids.cend());
    list.sort();
    return list;
}

// Nobody signed in, the workspace "ws" active but not loaded (so every weekday is a work
// day), work hours 8 to 16 and the clock at Wednesday 5 March 2025, 09:30.
class Capacity : public ::testing::Test {
protected:
    Capacity()
    {
        setSharedPrefs(&prefs);
        state->_setActiveWorkspaceId(u"ws"_s);
        state->preferences().setWorkHours(8, 16, 480);
    }
    ~Capacity() override
    {
        // The state goes first, while the shared store is still set. The shared pointer is then
        // cleared before the store itself is destroyed with the other members.
        state.reset();
        setSharedPrefs(nullptr);
    }

    QDate today() const { return clock.now().date(); }
    // An invalid date, which is the default, stands for the clock's today.
    Meeting meeting(const QString &id, QTime from, QTime to, const QDate &day = {}) const
    {
        Meeting m;
        m.id = id;
        m.title = id;
        m.startTime = QDateTime(day.isValid() ? day : today(), from);
        m.endTime = QDateTime(day.isValid() ? day : today(), to);
        return m;
    }
    // Writes the list without telling the state, so a figure that follows the change must have
    // noticed it by itself.
    void setMeetings(const QList<Meeting> &meetings) { state->calendarState().meetings = meetings; }
    // A task done at 10:00 on each of the days before today, 240 of the 480 free minutes each.
    void completeHalfOfEachDay(int days, int from = 1)
    {
        // Adds to the nodes already there. The first task lies the given number of days back, so a
        // call with 1 and 5 adds a single task on 28 February.
        QList<Node> nodes = state->nodes();
        for (int back = from; back < from + days; ++back)
            nodes.append(testing::doneTask(u"done-"_s + QString::number(back),
                QDateTime(today().addDays(-back), QTime(10, 0)), 240));
        state->_nodes(nodes);
    }
    // Goes through _nodes with a full copy rather than touching the list in place, so the state
    // treats it as a new list.
    void append(const Node &node)
    {
        QList<Node> nodes = state->nodes();
        nodes.append(node);
        state->_nodes(nodes);
    }
    void setThroughput(bool on) { testing::runTask(state->setThroughputEnabled(on)); }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {testing::localAt(2025, 3, 5, 9, 30)};
    AppMessenger messenger;
    // Held by pointer so that the destructor can end it before the preferences.
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
};

struct FreeMinutesCase {
    const char *name;
    QList<std::pair<QTime, QTime>> meetings;
    int startHour = 8;
    int endHour = 16;
    bool tentative = false;
    bool countTentative = true;
    // Stays empty for a meeting without a workspace, which counts in the active one; a foreign id
    // takes the meeting out.
    std::optional<QString> workspaceId;
    qint64 free = 0;
};

class FreeMinutes : public Capacity, public ::testing::WithParamInterface<FreeMinutesCase> { };

TEST_P(FreeMinutes, OfTheWholeWorkWindowLessTheBusyTime)
{
    const FreeMinutesCase &c = GetParam();
    state->preferences().setWorkHours(c.startHour, c.endHour, 480);
    state->setCountTentativeMeetings(c.countTentative);
    QList<Meeting> meetings;
    for (const auto &[from, to] : c.meetings) {
        // The list size numbers the meetings m0, m1 and so on, which keeps their ids distinct.
        Meeting m = meeting(u"m"_s + QString::number(meetings.size()), from, to);
        m.isTentative = c.tentative;
        m.workspaceId = c.workspaceId;
        meetings.append(m);
    }
    setMeetings(meetings);
    EXPECT_EQ(state->freeMinutesOnDay(today()), c.free);
    EXPECT_GE(state->freeMinutesOnDay(today()), 0);
}

// The overlapping meetings cover 10:00 to 12:00 together, so 480 - 120 = 360 minutes stay free and
// not 300. The one from 07:00 to 17:00 is cut to the work window and leaves 0. Empty and reversed
// windows must give 0 as well, never a negative figure.
INSTANTIATE_TEST_SUITE_P(Capacity, FreeMinutes,
    ::testing::Values(FreeMinutesCase {"NoMeetings", {}, 8, 16, false, true, {}, 480},
        FreeMinutesCase {"OverlapsCountOnce", {{QTime(10, 0), QTime(11, 0)}, {QTime(10, 30), QTime(12, 0)}}, 8, 16,
            false, true, {}, 360},
        FreeMinutesCase {"MeetingOverTheWholeWindow", {{QTime(7, 0), QTime(17, 0)}}, 8, 16, false, true, {}, 0},
        FreeMinutesCase {"EmptyWindow", {{QTime(10, 0), QTime(11, 0)}}, 8, 8, false, true, {}, 0},
        FreeMinutesCase {"ReversedWindow", {}, 16, 8, false, true, {}, 0},
        FreeMinutesCase {"TentativeLeftOut", {{QTime(10, 0), QTime(11, 0)}}, 8, 16, true, false, {}, 480},
        FreeMinutesCase {"TentativeCounted", {{QTime(10, 0), QTime(11, 0)}}, 8, 16, true, true, {}, 420},
        FreeMinutesCase {"MeetingOfAnotherWorkspace", {{QTime(10, 0), QTime(11, 0)}}, 8, 16, false, true,
            u"other"_s, 480}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Capacity, TheRailDaysRestCountsFromNowTodayAndFromTheWorkStartLater)
{
    setMeetings({meeting(u"early"_s, QTime(8, 0), QTime(9, 0)), meeting(u"late"_s, QTime(10, 0), QTime(11, 0)),
        meeting(u"tomorrow"_s, QTime(13, 0), QTime(13, 45), today().addDays(1))});
    EXPECT_EQ(state->todayEffectiveStartMinute(), 9 * 60 + 30);
    EXPECT_EQ(state->todayRemainingMeetingsMinutes(), 60) << "the meeting before now is over";
    // Both of today's meetings count here, the one that is over included.
    EXPECT_EQ(state->todayMeetingsMinutes(), 120);
    // The day ends at 960, now is 570 and the late meeting takes 60, which leaves 330.
    EXPECT_EQ(state->totalFreeMinutesToday(), 16 * 60 - (9 * 60 + 30) - 60);

    state->nextDay();
    EXPECT_EQ(state->todayEffectiveStartMinute(), 8 * 60);
    // Only the 45 minutes of tomorrow's own meeting are taken off the full window.
    EXPECT_EQ(state->totalFreeMinutesToday(), 480 - 45);
    state->prevDay();
    // The first step back returns to today and the second reaches yesterday.
    state->prevDay();
    EXPECT_EQ(state->totalFreeMinutesToday(), 0) << "a past day has nothing left";

    state->resetToToday();
    // Work ends at 16:00, so an hour later the rest must stop at 0 instead of going below it.
    clock.setNow(QDateTime(today(), QTime(17, 0)));
    EXPECT_EQ(state->totalFreeMinutesToday(), 0) << "after the work end";
}

TEST_F(Capacity, TheFittingFollowsTheFreeMinutesWithoutAnExplicitDrop)
{
    // An effort below five minutes, to show at the end of the test that it is rounded up.
    Node tiny = testing::estimatedTask(u"tiny"_s, 3);
    Node none = testing::estimatedTask(u"none"_s);
    Node mid = testing::estimatedTask(u"mid"_s, 200);
    Node big = testing::estimatedTask(u"big"_s, 600);
    state->_nodes({tiny, none, mid, big});

    // 390 minutes are left: the longest counts 480 and never fits, the one without effort stays
    // outside.
    EXPECT_EQ(sortedIds(state->todayFittingNodeIds()), (QStringList {u"mid"_s, u"tiny"_s}));
    EXPECT_EQ(state->todayFittingTasksCount(), 2);
    // The long task is neither fitting nor outside: only ranked tasks without an effort are listed
    // here.
    EXPECT_EQ(sortedIds(state->todayOutsideCapacityIds()), QStringList {u"none"_s});

    // The meeting takes 210 of the 390 minutes, so the task of 200 no longer fits into the
    // remaining 180. Nothing is dropped by hand; the changed free minutes alone must cause a new
    // fitting.
    setMeetings({meeting(u"long"_s, QTime(10, 0), QTime(13, 30))});
    EXPECT_EQ(sortedIds(state->todayFittingNodeIds()), QStringList {u"tiny"_s}) << "180 minutes are left now";

    // Three minutes count as five.
    setMeetings({});
    // Four minutes are left until 16:00, one short of the five that the small task counts. A
    // minute earlier it fits exactly.
    clock.setNow(QDateTime(today(), QTime(15, 56)));
    EXPECT_TRUE(state->todayFittingNodeIds().isEmpty());
    clock.setNow(QDateTime(today(), QTime(15, 55)));
    EXPECT_EQ(sortedIds(state->todayFittingNodeIds()), QStringList {u"tiny"_s});
}

TEST_F(Capacity, TheOutlineShowsOnlyWhileTheFeatureIsOnAndTheToggleUsed)
{
    state->_nodes({testing::estimatedTask(u"fits"_s, 30), testing::estimatedTask(u"none"_s)});
    ASSERT_TRUE(state->capacityFeatureEnabled()) << "on by default";
    // The feature starts on but the toggle's flag starts off, so the id queries answer false until
    // the toggle is used.
    EXPECT_FALSE(state->showTodayCapacityOutline());
    EXPECT_FALSE(state->isNodeFittingToday(u"fits"_s));
    EXPECT_FALSE(state->isNodeOutsideCapacity(u"none"_s));

    state->toggleTodayCapacityOutline();
    EXPECT_TRUE(state->showTodayCapacityOutline());
    EXPECT_TRUE(state->isNodeFittingToday(u"fits"_s));
    // A task without an effort is outside and never fitting, and the reverse holds for the other
    // one.
    EXPECT_FALSE(state->isNodeFittingToday(u"none"_s));
    EXPECT_TRUE(state->isNodeOutsideCapacity(u"none"_s));
    EXPECT_FALSE(state->isNodeOutsideCapacity(u"fits"_s));

    state->setShowTodayCapacityOutline(false);
    EXPECT_FALSE(state->capacityFeatureEnabled());
    EXPECT_FALSE(state->showTodayCapacityOutline()) << "hidden at once";
    EXPECT_FALSE(state->isNodeFittingToday(u"fits"_s));
    EXPECT_EQ(prefs.getBool(u"show_today_capacity_outline"_s), false) << "the device copy follows";
    // If this flipped the flag in secret, the outline would appear as soon as the feature came
    // back on below.
    state->toggleTodayCapacityOutline();
    EXPECT_FALSE(state->showTodayCapacityOutline()) << "the toggle does nothing while the feature is off";

    state->setShowTodayCapacityOutline(true);
    EXPECT_FALSE(state->showTodayCapacityOutline()) << "not shown again before the toggle is used";
    state->toggleTodayCapacityOutline();
    EXPECT_TRUE(state->showTodayCapacityOutline());
}

TEST_F(Capacity, WithThroughputOffThePaceIsOneButTheOutlookUsesThePreviewFactor)
{
    // Six days at 240 of 480 minutes give enough data for a factor of 0.5.
    completeHalfOfEachDay(6);
    setThroughput(false);
    // With fewer data days the pace would be 1 anyway, and the checks on the switch would show
    // nothing.
    ASSERT_GE(state->throughput().dataDays, ThroughputSummary::minDataDays);
    ASSERT_EQ(state->throughput().previewFactor(), 0.5);
    EXPECT_EQ(state->workPace(), 1.0);
    EXPECT_EQ(state->doableMinutesOnDay(today().addDays(1)), 240) << "480 free minutes at half pace";
    // From 09:30 to 16:00 are 390 minutes, and half of them is 195.
    EXPECT_EQ(state->doableMinutesOnDay(today()), 195) << "from 09:30 on";

    // 600 minutes by tomorrow: 195 + 240 at the preview pace do not reach them, 390 + 480 would.
    Node due = testing::estimatedTask(u"due"_s, 600);
    // Due after the end of work, so the whole of tomorrow's window counts as available.
    due.deadline = QDateTime(today().addDays(1), QTime(17, 0));
    append(due);
    const Outlook outlook = state->outlook();
    ASSERT_EQ(outlook.risks.size(), 1);
    EXPECT_EQ(outlook.risks.first().item.id, u"due"_s);
    EXPECT_EQ(outlook.risks.first().available, 435);
    // The completed tasks do not count as open work, so only the new one adds to the sum.
    EXPECT_EQ(outlook.openMinutes, 600);

    // 45 minutes are left: half an hour fits at pace 1, and no longer once it counts 60.
    append(testing::estimatedTask(u"half-hour"_s, 30));
    clock.setNow(QDateTime(today(), QTime(15, 15)));
    EXPECT_TRUE(state->todayFittingNodeIds().contains(u"half-hour"_s));
    // No node or meeting changes here. The fitting must be rebuilt because the pace it was made
    // with no longer matches.
    setThroughput(true);
    EXPECT_EQ(state->workPace(), 0.5);
    EXPECT_FALSE(state->todayFittingNodeIds().contains(u"half-hour"_s));
}

TEST_F(Capacity, TooFewDataDaysKeepThePaceAtOne)
{
    completeHalfOfEachDay(4);
    setThroughput(true);
    // The four days are 1 to 4 March. The first two are a Saturday and a Sunday, which count
    // because no loaded workspace limits the work days.
    EXPECT_EQ(state->throughput().dataDays, 4);
    EXPECT_EQ(state->workPace(), 1.0);
    // Adds 28 February as the fifth day with data, which is enough for the factor to apply.
    completeHalfOfEachDay(1, 5);
    EXPECT_EQ(state->workPace(), 0.5) << "a new node list drops the throughput memo";
}

TEST_F(Capacity, ACompletedTaskThatLeavesTheBoardStillCounts)
{
    completeHalfOfEachDay(6);
    // The tasks were done from 27 February to 4 March, across Monday 3 March, so they fall into
    // two calendar weeks and both are summed.
    const qint64 before = state->throughput().weeks.first().doneMinutes + state->throughput().weeks.at(1).doneMinutes;
    // Taking the completed tasks off the board must leave placeholders behind, which the next two
    // checks rely on.
    state->_nodes({});
    EXPECT_EQ(state->statNodes().size(), 6);
    EXPECT_EQ(state->throughput().weeks.first().doneMinutes + state->throughput().weeks.at(1).doneMinutes, before);
}

// The risks name the item expected in the outlook: the parent if it takes the child in, otherwise
// the child itself.
struct OutlookAncestorCase {
    const char *name;
    QString parentStatus;
    bool parentHasDeadline;
    QStringList risks;
};

class OutlookItems : public Capacity, public ::testing::WithParamInterface<OutlookAncestorCase> { };

TEST_P(OutlookItems, AnOpenAncestorWithADeadlineTakesItsTasksIn)
{
    // The parent has no effort of its own, so if it is at risk its minutes can only come from the
    // child.
    Node parent = testing::estimatedTask(u"parent"_s);
    parent.status = GetParam().parentStatus;
    if (GetParam().parentHasDeadline)
        parent.deadline = QDateTime(today().addDays(2), QTime(12, 0));
    // 5,000 minutes are far more than the three days up to the parent's deadline offer, at most 3
    // * 480 = 1,440. Whichever node becomes the item is therefore at risk and shows up.
    Node child = testing::estimatedTask(u"child"_s, 5000);
    child.parentId = u"parent"_s;
    child.deadline = QDateTime(today().addDays(1), QTime(12, 0));
    state->_nodes({parent, child});
    QStringList risks;
    // The loop binds to a member of the returned outlook, which keeps that temporary alive until
    // the loop ends.
    for (const OutlookRisk &risk : state->outlook().risks)
        risks.append(risk.item.id);
    EXPECT_EQ(risks, GetParam().risks);
}

// A parent takes the child in only if it is open and has a deadline; lacking either, it leaves the
// child as an item of its own.
INSTANTIATE_TEST_SUITE_P(Capacity, OutlookItems,
    ::testing::Values(OutlookAncestorCase {"OpenParentWithDeadline", u"open"_s, true, {u"parent"_s}},
        OutlookAncestorCase {"OpenParentWithoutDeadline", u"open"_s, false, {u"child"_s}},
        OutlookAncestorCase {"DoneParentWithDeadline", u"done"_s, true, {u"child"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- The mail and calendar facade

class MailCalendarFacade : public Capacity {
protected:
    // Sets up one mail account here, one in another workspace and a Microsoft connection that is
    // linked here. A message for each of the three shows which sources a list draws on.
    MailCalendarFacade()
    {
        EmailAccount imap;
        imap.id = u"imap-1"_s;
        imap.workspaceId = u"ws"_s;
        EmailAccount elsewhere;
        elsewhere.id = u"imap-2"_s;
        elsewhere.workspaceId = u"other"_s;
        state->mailState().accounts = {imap, elsewhere};
        // Kept newest first, as the mail state keeps them.
        state->mailState().messages = {message(u"b"_s, u"m365"_s, 3), message(u"c"_s, u"imap-2"_s, 2),
            message(u"a"_s, u"imap-1"_s, 1)};
        M365Connection connection;
        connection.id = u"m365-conn"_s;
        connection.userId = u"user"_s;
        connection.accountEmail = u"me@example.com"_s;
        // The mail scope is missing on purpose; tests that need the Microsoft mailbox call
        // grantMail.
        connection.scopeGranted = u"Calendars.Read offline_access"_s;
        connection.lastSyncAt = testing::localAt(2025, 3, 5, 8, 0);
        state->calendarState().m365Connection = connection;
        showM365Inbox(true);
    }

    static EmailMessage message(const QString &id, const QString &account, int day)
    {
        EmailMessage m;
        m.id = id;
        m.accountId = account;
        m.receivedAt = testing::localAt(2025, 3, day, 9);
        return m;
    }
    // Replaces all links by one, so a second call changes the visibility instead of adding another
    // link.
    void showM365Inbox(bool shown)
    {
        WorkspaceAccountLink link;
        link.workspaceId = u"ws"_s;
        link.accountKind = u"m365"_s;
        link.accountId = u"m365-conn"_s;
        link.showInInbox = shown;
        state->accountLinks().replaceAll(QList<WorkspaceAccountLink> {link});
    }
    // Needs the connection that the constructor sets, since the optional is dereferenced
    // unchecked.
    void grantMail() { state->calendarState().m365Connection->scopeGranted = u"Mail.Read Calendars.Read"_s; }
    // A missing id becomes an empty string, so it shows up in the comparison.
    static QStringList idsOf(const QList<EmailAccount> &accounts)
    {
        QStringList ids;
        for (const EmailAccount &account : accounts)
            ids.append(account.id.value_or(QString()));
        return ids;
    }
    static QStringList idsOf(const QList<EmailMessage> &messages)
    {
        QStringList ids;
        for (const EmailMessage &m : messages)
            ids.append(m.id);
        return ids;
    }
};

TEST_F(MailCalendarFacade, WithoutTheMailScopeTheMailboxesAreTheMailAccounts)
{
    EXPECT_FALSE(state->hasM365Mailbox());
    // The link alone decides this, so it is true even though there is no Microsoft mailbox yet.
    EXPECT_TRUE(state->isM365ShownInInbox());
    EXPECT_EQ(idsOf(state->emailAccounts()), QStringList {u"imap-1"_s});
    EXPECT_EQ(idsOf(state->mailboxAccounts()), idsOf(state->emailAccounts()));
    // Message b has no mailbox without the scope, and c belongs to the other workspace.
    EXPECT_EQ(idsOf(state->emailMessages()), QStringList {u"a"_s});
}

TEST_F(MailCalendarFacade, TheMicrosoftInboxListsAsAMailboxUntilHiddenHere)
{
    grantMail();
    EXPECT_TRUE(state->hasM365Mailbox());
    // Kept in a variable because the reference below points into it.
    const QList<EmailAccount> mailboxes = state->mailboxAccounts();
    ASSERT_EQ(idsOf(mailboxes), (QStringList {u"imap-1"_s, u"m365"_s}));
    const EmailAccount &m365 = mailboxes.last();
    EXPECT_EQ(m365.name, u"me@example.com"_s);
    EXPECT_EQ(m365.emailAddress, u"me@example.com"_s);
    EXPECT_EQ(m365.accountType, u"m365_graph"_s);
    EXPECT_EQ(m365.color, u"#0078D4"_s);
    EXPECT_EQ(m365.workspaceId, u"ws"_s);
    EXPECT_EQ(m365.userId, u"user"_s);
    // The connection has a last sync and none is running; the other status is checked further
    // down.
    EXPECT_EQ(m365.syncStatus, u"ok"_s);
    EXPECT_EQ(m365.lastSyncedAt, testing::localAt(2025, 3, 5, 8, 0));
    EXPECT_EQ(idsOf(state->emailMessages()), (QStringList {u"b"_s, u"a"_s})) << "newest first";

    state->mailState().isM365Syncing = true;
    // Without an address the mailbox needs another name, so the fallback is checked together with
    // the running sync.
    state->calendarState().m365Connection->accountEmail = QString();
    EXPECT_EQ(state->mailboxAccounts().last().syncStatus, u"syncing"_s);
    EXPECT_EQ(state->mailboxAccounts().last().name, u"Microsoft 365"_s);

    showM365Inbox(false);
    EXPECT_EQ(idsOf(state->mailboxAccounts()), QStringList {u"imap-1"_s});
    EXPECT_EQ(idsOf(state->emailMessages()), QStringList {u"a"_s});
    // Hiding filters what is read, so all three messages are there when the inbox is shown again.
    EXPECT_EQ(state->mailState().messages.size(), 3) << "the mail state keeps them";
}

TEST_F(MailCalendarFacade, TheCalendarCountTakesHiddenAccountsToo)
{
    CalendarAccount here;
    here.id = u"cal-here"_s;
    here.workspaceId = u"ws"_s;
    CalendarAccount elsewhere;
    elsewhere.id = u"cal-away"_s;
    elsewhere.workspaceId = u"other"_s;
    state->calendarState().accounts = {here, elsewhere};
    GoogleConnection google;
    google.id = u"g-1"_s;
    state->googleCalendars().connections = {google};

    QStringList shown;
    for (const CalendarAccount &account : state->calendarAccounts())
        shown.append(account.id.value_or(QString()));
    EXPECT_EQ(shown, QStringList {u"cal-here"_s});
    // Two calendar accounts, one Google connection and one Microsoft connection make four. The
    // account of the other workspace counts although calendarAccounts leaves it out.
    EXPECT_EQ(state->connectedCalendarCount(), 4);
    EXPECT_TRUE(state->hasAnyCalendarConnection());
    EXPECT_FALSE(state->isAccountShown(u"calendar"_s, u"cal-away"_s, true));
    // The workspace passed as the last argument takes the place of the active one, so the same
    // account is now shown.
    EXPECT_TRUE(state->isAccountShown(u"calendar"_s, u"cal-away"_s, true, u"other"_s));

    state->_setActiveWorkspaceId(std::nullopt);
    EXPECT_FALSE(state->isAccountShown(u"calendar"_s, u"cal-here"_s, true)) << "no workspace asked, none active";
}

TEST_F(MailCalendarFacade, TheSeriesRuleOfATaskSkipsDeletedRules)
{
    CalendarSeriesRule live;
    live.id = u"rule-live"_s;
    state->calendarState().seriesRules = {live};
    CalendarEventItem deleted;
    deleted.id = u"e1"_s;
    deleted.taskId = u"task"_s;
    // No rule with this id is in the list, as after a rule was deleted while its event remained.
    deleted.autoRuleId = u"rule-gone"_s;
    CalendarEventItem unlinked;
    unlinked.id = u"e2"_s;
    unlinked.taskId = u"other-task"_s;
    unlinked.autoRuleId = u"rule-live"_s;
    CalendarEventItem linked;
    linked.id = u"e3"_s;
    linked.taskId = u"task"_s;
    linked.autoRuleId = u"rule-live"_s;
    // The event with the missing rule comes first, so a search that stopped at the task's first
    // event would find nothing. The second has a live rule but belongs to another task.
    state->calendarState().m365Events = {deleted, unlinked, linked};

    const std::optional<CalendarSeriesRule> rule = state->seriesRuleForTask(u"task"_s);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->id, u"rule-live"_s);
    // An empty task id must not match any event.
    EXPECT_FALSE(state->seriesRuleForTask(QString()).has_value());
    state->calendarState().m365Events = {deleted};
    EXPECT_FALSE(state->seriesRuleForTask(u"task"_s).has_value());
}

} // namespace
} // namespace kirt
