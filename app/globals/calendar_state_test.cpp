// Which meetings the active workspace shows, and how one occurrence from two sources shows once.

#include "globals/calendar_state.h"
#include "globals/google_calendars.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The same uid at nine and at ten makes two occurrences, which is what the merge cases rely on.
const QDateTime nine(QDate(2025, 3, 5), QTime(9, 0));
const QDateTime ten(QDate(2025, 3, 5), QTime(10, 0));

// A meeting of one hour. Account and workspace are optional because the rule differs when either
// one is missing.
Meeting caldav(const QString &id, std::optional<QString> account, std::optional<QString> workspace,
    std::optional<QString> uid = std::nullopt, QDateTime start = nine)
{
    Meeting meeting;
    meeting.id = id;
    meeting.title = u"CalDAV "_s + id;
    meeting.startTime = start;
    meeting.endTime = start.addSecs(3600);
    meeting.calendarAccountId = std::move(account);
    meeting.workspaceId = std::move(workspace);
    meeting.uid = std::move(uid);
    return meeting;
}

// An event of half an hour whose instance start equals its start. Callers pass QString() for an
// event without a uid.
CalendarEventItem event(const QString &id, const QString &source, const QString &uid, QDateTime start = nine,
    std::optional<QString> subject = u"Sync"_s)
{
    CalendarEventItem item;
    item.id = id;
    item.source = source;
    item.sourceUid = uid;
    item.instanceStart = start;
    item.startsAt = start;
    item.endsAt = start.addSecs(1800);
    item.subject = std::move(subject);
    return item;
}

// The home workspace is neither the active one nor the "other" one of the cases, so what shows is
// decided by the callback given to compose and not by where the account is homed.
CalendarAccount account(const QString &id, bool availability = true)
{
    CalendarAccount account;
    account.id = id;
    account.workspaceId = u"ws-home"_s;
    account.useForAvailability = availability;
    return account;
}

// Keeps the order of the meetings, so comparing the ids checks the order of the sources as well as
// what was left out.
QStringList idsOf(const QList<Meeting> &meetings)
{
    QStringList ids;
    for (const Meeting &meeting : meetings)
        ids.append(meeting.id);
    return ids;
}

M365Connection m365(bool availability = true)
{
    M365Connection connection;
    connection.id = u"m365-1"_s;
    connection.userId = u"user-1"_s;
    connection.useForAvailability = availability;
    return connection;
}

// The state every case starts from: account "shown" is shown in the active workspace,
// "hidden" is not, "busyless" is shown but does not count as busy time.
CalendarState baseState()
{
    CalendarState state;
    state.accounts = {account(u"shown"_s), account(u"hidden"_s), account(u"busyless"_s, false)};
    return state;
}

// The callback answers false for "hidden" and also for an id it does not know, such as "gone". A
// meeting of an unknown account that still shows therefore got there by its workspace and not by
// the callback.
QList<Meeting> compose(const CalendarState &state, bool availability, const QList<Meeting> &google = {},
    bool m365Shown = true, std::optional<QString> active = u"ws-active"_s)
{
    return state.compose(active, availability, google,
        [](const QString &id) { return id == u"shown"_s || id == u"busyless"_s; }, m365Shown, u"Microsoft 365 event"_s);
}

// The field shown is the expectation without availability, busy the one with it.
struct CaldavCase {
    const char *name;
    Meeting meeting;
    bool shown;
    bool busy;
};

// An account found in the state decides alone, whatever workspace the meeting names. Only when the
// account is missing or unknown does the meeting's workspace count, and then no workspace means
// that it shows everywhere.
TEST(MeetingComposition, CaldavMeetingsFollowTheirAccountOrTheirWorkspace)
{
    const CaldavCase cases[] = {
        {"unknown account, no workspace: every workspace", caldav(u"a"_s, u"gone"_s, std::nullopt), true, true},
        {"no account, no workspace", caldav(u"b"_s, std::nullopt, std::nullopt), true, true},
        {"unknown account, the active workspace", caldav(u"c"_s, u"gone"_s, u"ws-active"_s), true, true},
        {"unknown account, another workspace", caldav(u"d"_s, u"gone"_s, u"ws-other"_s), false, false},
        {"hidden account, even in the active workspace", caldav(u"e"_s, u"hidden"_s, u"ws-active"_s), false, false},
        {"shown account, any workspace", caldav(u"f"_s, u"shown"_s, u"ws-other"_s), true, true},
        {"shown account without busy time", caldav(u"g"_s, u"busyless"_s, u"ws-active"_s), true, false},
    };
    for (const CaldavCase &c : cases) {
        // A fresh state for each case holds that one meeting, so the size is 1 when it shows and 0
        // when it does not.
        CalendarState state = baseState();
        state.meetings = {c.meeting};
        EXPECT_EQ(compose(state, false).size(), c.shown ? 1 : 0) << c.name;
        EXPECT_EQ(compose(state, true).size(), c.busy ? 1 : 0) << c.name;
    }
}

// Both ways of meeting a duplicate are covered: the id, which counts between CalDAV and Microsoft
// 365, and the uid together with the start, which counts across the three sources.
TEST(MeetingComposition, AnOccurrenceFromTwoSourcesShowsOnceFromTheFirst)
{
    CalendarState state = baseState();
    state.meetings = {caldav(u"cal-1"_s, u"shown"_s, u"ws-active"_s, u"series-a"_s),
        caldav(u"cal-2"_s, u"shown"_s, u"ws-active"_s, u"series-b"_s)};
    state.m365Connection = m365();
    state.m365Events = {
        event(u"cal-1"_s, u"m365"_s, u"other-uid"_s, ten),  // same id as a CalDAV meeting
        event(u"m-2"_s, u"m365"_s, u"series-b"_s),          // same uid and start as a CalDAV meeting
        event(u"m-3"_s, u"m365"_s, u"series-b"_s, ten),     // same uid, other start
        event(u"m-4"_s, u"m365"_s, QString()),              // no uid: merged by id only
        event(u"m-5"_s, u"m365"_s, u"series-c"_s, ten),
    };
    // g-1 has the uid and start of m-5 and drops out. The other two share no uid and start with an
    // earlier entry, so they stay, at the end of the list.
    const QList<Meeting> google {
        CalendarState::meetingFromEvent(event(u"g-1"_s, u"google"_s, u"series-c"_s, ten), u"x"_s, {}, u"#4285F4"_s),
        CalendarState::meetingFromEvent(event(u"m-4"_s, u"google"_s, u"series-d"_s), u"x"_s, {}, u"#4285F4"_s),
        CalendarState::meetingFromEvent(event(u"g-3"_s, u"google"_s, QString()), u"x"_s, {}, u"#4285F4"_s),
    };
    // m-4 of Google shares only an id with a Microsoft 365 event and stays.
    EXPECT_EQ(idsOf(compose(state, false, google)),
        (QStringList {u"cal-1"_s, u"cal-2"_s, u"m-3"_s, u"m-4"_s, u"m-5"_s, u"m-4"_s, u"g-3"_s}));

    EXPECT_EQ(idsOf(compose(state, false, {}, false)), (QStringList {u"cal-1"_s, u"cal-2"_s})); // hidden
    state.m365Connection = m365(false);
    // Two CalDAV meetings plus m-3, m-4 and m-5. The connection's availability flag matters only
    // when busy time is asked for, which leaves the two CalDAV ones.
    EXPECT_EQ(compose(state, false).size(), 5);
    EXPECT_EQ(compose(state, true).size(), 2); // not busy time
    // Without a connection the events still held in the state must not show, even though the
    // caller says that Microsoft 365 is shown.
    state.m365Connection.reset();
    EXPECT_EQ(compose(state, false).size(), 2);
}

// The default title replaces a missing subject only. For Google events an empty subject is
// replaced too, which a later test checks, so the two sources must not share one title rule.
TEST(MeetingComposition, SyncedEventsBecomeMeetingsWithTheirDefaults)
{
    CalendarState state;
    state.m365Connection = m365();
    CalendarEventItem noSubject = event(u"m-1"_s, u"m365"_s, u"u1"_s, nine, std::nullopt);
    noSubject.location = u"Room 4"_s;
    noSubject.isTentative = true;
    state.m365Events = {noSubject, event(u"m-2"_s, u"m365"_s, u"u2"_s, ten, u""_s)};
    const QList<Meeting> meetings = compose(state, false);
    ASSERT_EQ(meetings.size(), 2);
    EXPECT_EQ(meetings.at(0).title, u"Microsoft 365 event"_s);
    // The event sets a location and no other text, and that location is expected in the
    // description as well.
    EXPECT_EQ(meetings.at(0).description, u"Room 4"_s);
    EXPECT_EQ(meetings.at(0).location, u"Room 4"_s);
    // The connection has no colour of its own, so the default for Microsoft 365 applies.
    EXPECT_EQ(meetings.at(0).color, u"#00A4EF"_s);
    EXPECT_TRUE(meetings.at(0).isTentative);
    // A synced event brings no workspace of its own; whether it shows is settled by the
    // connection.
    EXPECT_FALSE(meetings.at(0).workspaceId);
    EXPECT_EQ(meetings.at(1).title, QString()); // an empty subject stays empty
}

GoogleConnection google(const QString &id, bool availability = true, std::optional<QString> color = std::nullopt)
{
    GoogleConnection connection;
    connection.id = id;
    connection.useForAvailability = availability;
    connection.color = std::move(color);
    return connection;
}

// The part of graphId before the first colon names the connection. syncedAt decides between copies
// of one occurrence and may be missing.
CalendarEventItem googleEvent(const QString &id, const QString &graphId, const QString &uid, QDateTime start,
    std::optional<QDateTime> syncedAt = std::nullopt, std::optional<QString> subject = u"Sync"_s)
{
    CalendarEventItem item = event(id, u"google"_s, uid, start, std::move(subject));
    item.graphEventId = graphId;
    item.syncedAt = std::move(syncedAt);
    return item;
}

// Five of the eight events must drop out: e-4 has an empty connection id, e-6 has no colon, e-7
// names the unknown c9, e-5 is cancelled and e-8 comes from another source. What stays is e-1 and
// e-3 under c2, and e-2 under c1.
TEST(GoogleCalendars, EventsGroupByTheConnectionTheirIdNames)
{
    GoogleCalendars calendars;
    CalendarEventItem cancelled = googleEvent(u"e-5"_s, u"c1:primary:5"_s, u"u5"_s, nine);
    cancelled.isCancelled = true;
    calendars.replaceAll({google(u"c1"_s), google(u"c2"_s), google(u"c3"_s)},
        {googleEvent(u"e-1"_s, u"c2:primary:1"_s, u"u1"_s, ten), googleEvent(u"e-2"_s, u"c1:work:2"_s, u"u2"_s, nine),
            googleEvent(u"e-3"_s, u"c2:primary:3"_s, u"u3"_s, nine), googleEvent(u"e-4"_s, u":primary:4"_s, u"u4"_s, nine),
            googleEvent(u"e-6"_s, u"no-colon"_s, u"u6"_s, nine), googleEvent(u"e-7"_s, u"c9:primary:7"_s, u"u7"_s, nine),
            cancelled, event(u"e-8"_s, u"m365"_s, u"u8"_s)});
    QStringList ids;
    for (const CalendarEventItem &item : calendars.allEvents())
        ids.append(item.id);
    EXPECT_EQ(ids, (QStringList {u"e-3"_s, u"e-1"_s, u"e-2"_s})); // c2 arrived first; each sorted by start
    EXPECT_TRUE(calendars.eventsOf(u"c3"_s).isEmpty());

    // Removing a connection in the middle of its sync has to clear its syncing mark too, or
    // isAnySyncing would stay true with nothing left to end it.
    calendars.syncingIds.insert(u"c2"_s);
    calendars.remove(u"c2"_s);
    EXPECT_FALSE(calendars.isAnySyncing());
    EXPECT_FALSE(calendars.byId(u"c2"_s));
    EXPECT_EQ(calendars.allEvents().size(), 1);
}

// The later sync wins in whichever order the rows arrive, a tie keeps the row that came first, and
// a row without a sync time loses to one that has it.
TEST(GoogleCalendars, TheLatestSyncOfAnOccurrenceWins)
{
    const QDateTime at10(QDate(2025, 3, 1), QTime(10, 0));
    const QDateTime at11(QDate(2025, 3, 1), QTime(11, 0));
    // Gives the id of the only row kept, or a text with the count, so that a failing comparison
    // tells how many rows survived.
    const auto winner = [](const QList<CalendarEventItem> &rows) {
        const QList<CalendarEventItem> kept = GoogleCalendars::latestPerOccurrence(rows);
        return kept.size() == 1 ? kept.constFirst().id : u"(%1 kept)"_s.arg(kept.size());
    };
    const CalendarEventItem early = googleEvent(u"early"_s, u"c:p:1"_s, u"u"_s, nine, at10);
    const CalendarEventItem late = googleEvent(u"late"_s, u"c:p:1"_s, u"u"_s, nine, at11);
    const CalendarEventItem tie = googleEvent(u"tie"_s, u"c:p:1"_s, u"u"_s, nine, at10);
    const CalendarEventItem unsynced = googleEvent(u"unsynced"_s, u"c:p:1"_s, u"u"_s, nine);
    EXPECT_EQ(winner({early, late}), u"late"_s);
    EXPECT_EQ(winner({late, early}), u"late"_s);
    EXPECT_EQ(winner({early, tie}), u"early"_s);
    EXPECT_EQ(winner({early, unsynced}), u"early"_s);
    EXPECT_EQ(winner({unsynced, early}), u"early"_s);
    // Without a uid the row id is the occurrence.
    EXPECT_EQ(winner({googleEvent(u"x"_s, u"c:p:1"_s, QString(), nine), googleEvent(u"y"_s, u"c:p:1"_s, QString(), nine)}),
        u"(2 kept)"_s);
}

// c1 has a colour of its own, c2 takes the default and does not count as busy time, and c3 is
// hidden by the callback. An empty and a missing subject both get the default title.
TEST(GoogleCalendars, MeetingsOfShownConnectionsWithTheirTitlesAndColours)
{
    GoogleCalendars calendars;
    calendars.replaceAll({google(u"c1"_s, true, u"#123456"_s), google(u"c2"_s, false), google(u"c3"_s)},
        {googleEvent(u"e-1"_s, u"c1:p:1"_s, u"u1"_s, nine, {}, u""_s),
            googleEvent(u"e-2"_s, u"c2:p:2"_s, u"u2"_s, nine, {}, std::nullopt),
            googleEvent(u"e-3"_s, u"c3:p:3"_s, u"u3"_s, nine)});
    const auto shownButC3 = [](const QString &id) { return id != u"c3"_s; };
    const QList<Meeting> shown = calendars.meetings(u"Google event"_s, false, shownButC3);
    ASSERT_EQ(idsOf(shown), (QStringList {u"e-1"_s, u"e-2"_s}));
    EXPECT_EQ(shown.at(0).title, u"Google event"_s);
    EXPECT_EQ(shown.at(0).color, u"#123456"_s);
    EXPECT_EQ(shown.at(1).title, u"Google event"_s);
    EXPECT_EQ(shown.at(1).color, u"#4285F4"_s);
    // c3 would count as busy time but is hidden, so it stays out here too: a connection has to
    // pass both conditions.
    EXPECT_EQ(idsOf(calendars.meetings(u"Google event"_s, true, shownButC3)), QStringList {u"e-1"_s});
}

// Both events carry the uid "weekly", but the rule belongs to Google. A match on the uid alone
// would give the Microsoft 365 event a rule of another source.
TEST(CalendarState, SeriesRuleOfTheEventsOwnSource)
{
    CalendarState state;
    CalendarSeriesRule googleRule;
    googleRule.source = u"google"_s;
    googleRule.sourceUid = u"weekly"_s;
    state.seriesRules = {googleRule};
    EXPECT_FALSE(state.seriesRuleFor(event(u"m"_s, u"m365"_s, u"weekly"_s)));
    EXPECT_TRUE(state.seriesRuleFor(event(u"g"_s, u"google"_s, u"weekly"_s)));
}

} // namespace
} // namespace kirt
