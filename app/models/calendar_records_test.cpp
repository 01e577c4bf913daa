/*
 * Checks how the calendar models are read from JSON rows, written back and copied. For each row
 * model a table of RowCase entries runs through one parameterised test, which hands the model's
 * reader to expectRowCase; an entry pairs a JSON text with either a lambda that builds the
 * expected object or the column that the failure concerns. Separate tests cover the written
 * columns, clamping, copies and name fallbacks. Fallback times are compared with
 * rowReadingMoment(), and the March rows expect local time to be one hour ahead of UTC, so the
 * results depend on both the clock and the local zone.
 */
#include "models/calendar_account.h"
#include "models/calendar_event_item.h"
#include "models/calendar_series_rule.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"
#include "models/meeting.h"
#include "models/series_rule_offset.h"
#include "models/workspace_account_link.h"
#include "support/iso_date.h"
#include "testing/case_name.h"
#include "testing/moments.h"
#include "testing/row_cases.h"
#include "testing/test_clock.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::jsonRow;
using testing::localAt;
using testing::RowCase;
using testing::RowReading;
using testing::rowReadingMoment;
using testing::TestClock;
using testing::utcAt;

// ---- Meeting ----------------------------------------------------------------------------

using MeetingRows = RowReading<Meeting>;

// TEST_P pastes the suite's name into new identifiers, which a template name with angle brackets
// can't survive; hence the plain alias declared before each of these row tests.
TEST_P(MeetingRows, ReadsDefaultsAndFailures)
{
    // The expected objects hold rowReadingMoment() exactly, so the clock has to stand at that
    // moment while the reader runs; a running clock would make the fallback cases differ.
    testing::expectRowCase(GetParam(), &Meeting::fromJson);
}

// The leading "::" picks GoogleTest's namespace, while plain testing:: reaches the project's own
// helpers. Expected objects come from lambdas, so they are built when the lambda is called and not
// while this list is put together. An entry with {} in that place expects a failure and names the
// column at fault.
INSTANTIATE_TEST_SUITE_P(Meeting, MeetingRows,
    ::testing::Values(RowCase<Meeting> {"FullRow",
                          R"({"id":"cal-a-1","title":"Standup","start_time":"2025-03-05T08:00:00Z",
                             "end_time":"2025-03-05T08:30:00.000Z","workspace_id":"ws1",
                             "calendar_account_id":"acc1","description":"Daily","location":"Room 4",
                             "is_all_day":false,"uid":"u-1","color":"#112233","is_tentative":true})",
                          [] {
                              // Designated initialisers must follow the order in which the struct
                              // declares its members, so reordering Meeting means reordering these
                              // too. The start "08:00:00Z" is 09:00 in local time.
                              return Meeting {.id = u"cal-a-1"_s,
                                  .title = u"Standup"_s,
                                  .startTime = localAt(2025, 3, 5, 9, 0),
                                  .endTime = localAt(2025, 3, 5, 9, 30),
                                  .workspaceId = u"ws1"_s,
                                  .calendarAccountId = u"acc1"_s,
                                  .description = u"Daily"_s,
                                  .location = u"Room 4"_s,
                                  .isAllDay = false,
                                  .uid = u"u-1"_s,
                                  .color = u"#112233"_s,
                                  .isTentative = true};
                          }},
        RowCase<Meeting> {"OnlyIdGetsTitleAndHalfHourFromNow", R"({"id":"m"})",
            [] {
                // Without a start the meeting begins at the moment of reading, and without an end
                // it lasts 1800 seconds, which is half an hour. The title is left at the struct's
                // default.
                return Meeting {
                    .id = u"m"_s, .startTime = rowReadingMoment(), .endTime = rowReadingMoment().addSecs(1800)};
            }},
        // A future meeting without an end must not end before it starts.
        RowCase<Meeting> {"StartWithoutEndLastsHalfAnHourFromItsStart",
            R"({"id":"m","start_time":"2025-03-06T08:00:00Z"})",
            [] {
                // The missing end counts from the start that was read, not from now: 08:00 UTC on
                // 6 March is 09:00 local, so the end is 09:30.
                return Meeting {
                    .id = u"m"_s, .startTime = localAt(2025, 3, 6, 9, 0), .endTime = localAt(2025, 3, 6, 9, 30)};
            }},
        RowCase<Meeting> {"UnreadableTimesFallBack",
            R"({"id":"m","start_time":"soon","end_time":"  ","title":null,"location":null})",
            [] {
                // Neither "soon" nor a blank text is an error; both times behave as if they were
                // missing. The null title likewise gives the default instead of a failure.
                return Meeting {
                    .id = u"m"_s, .startTime = rowReadingMoment(), .endTime = rowReadingMoment().addSecs(1800)};
            }},
        RowCase<Meeting> {"NumberIsNoTime", R"({"id":"m","start_time":20250306,"end_time":"2025-03-05T11:00:00"})",
            [] {
                // A number in a time column is ignored here, whereas CalendarAccount refuses one.
                // The end has no zone and is read as local 11:00, unlike in calendarEventTime,
                // which would take such a text as UTC.
                return Meeting {.id = u"m"_s, .startTime = rowReadingMoment(), .endTime = localAt(2025, 3, 5, 11, 0)};
            }},
        RowCase<Meeting> {"MissingId", R"({"title":"x"})", {}, "id"},
        RowCase<Meeting> {"NumericTitle", R"({"id":"m","title":7})", {}, "title"},
        RowCase<Meeting> {"TextFlag", R"({"id":"m","is_all_day":"yes"})", {}, "is_all_day"},
        RowCase<Meeting> {"NumericColour", R"({"id":"m","color":5})", {}, "color"}),
    testing::CaseName());

// Covers the writing side with a meeting that has no optional texts and one that has them all,
// then reads both back. The round trips would show a column that is written under one name and
// read under another.
TEST(MeetingRow, WritesUtcTimesAndOnlyTheOptionalTextsThatAreSet)
{
    const Meeting bare {.id = u"m"_s, .startTime = localAt(2025, 3, 5, 9, 0), .endTime = localAt(2025, 3, 5, 9, 30)};
    const QJsonObject row = bare.toJson();
    // Only the count is checked, so a new column that is written unconditionally changes this
    // number as well as the twelve below.
    EXPECT_EQ(row.keys().size(), 6);
    // Local 09:00 goes out as 08:00 UTC, with milliseconds and a "Z", so the row doesn't depend on
    // the zone of the device that wrote it.
    EXPECT_EQ(row.value(u"start_time"_s).toString(), u"2025-03-05T08:00:00.000Z"_s);
    EXPECT_EQ(row.value(u"end_time"_s).toString(), u"2025-03-05T08:30:00.000Z"_s);

    const Meeting full {.id = u"m"_s,
        .title = u"Review"_s,
        .startTime = localAt(2025, 7, 1, 14, 0),
        .endTime = localAt(2025, 7, 1, 15, 15),
        .workspaceId = u"ws"_s,
        .calendarAccountId = u"acc"_s,
        .description = u""_s,
        .location = u"Hall"_s,
        .isAllDay = true,
        .uid = u"uid"_s,
        .color = u"#ABCDEF"_s,
        .isTentative = true};
    // The empty description counts as set: it takes up one of the twelve keys and must read back
    // as an empty text, not as none.
    EXPECT_EQ(full.toJson().keys().size(), 12);
    EXPECT_EQ(Meeting::fromJson(full.toJson()), full);
    EXPECT_EQ(Meeting::fromJson(bare.toJson()), bare);
}

// ---- Event times and CalendarEventItem ---------------------------------------------------

struct EventTimeCase {
    const char *name;
    // Held as a JSON value rather than a text, so that the table can also pass null and a number.
    QJsonValue value;
    // None means that the value must not be read as a time at all.
    std::optional<QDateTime> expected;
};

class EventTimes : public ::testing::TestWithParam<EventTimeCase> { };

// Runs calendarEventTime on its own, without a row around it, so that the rules for zones are
// tested apart from the fallback to now in fromMap.
TEST_P(EventTimes, ZonelessClockTimesAreUtc)
{
    const auto actual = calendarEventTime(GetParam().value);
    // This has to be an ASSERT: if a time came back where none was expected, going on would
    // dereference an empty optional below.
    ASSERT_EQ(actual.has_value(), GetParam().expected.has_value());
    if (actual) {
        EXPECT_EQ(*actual, *GetParam().expected) << actual->toString(Qt::ISODateWithMs).toStdString();
        // QDateTime compares moments, so a result left in UTC would pass the comparison above. The
        // local time spec needs a check of its own.
        EXPECT_EQ(actual->timeSpec(), Qt::LocalTime);
    }
}

// The first four texts name no zone and are read as UTC, with or without seconds, a fraction,
// dashes or surrounding blanks. Offsets are honoured instead: 09:00 at +02:00 is 07:00 UTC, and
// 09:00 at -05:00 is 14:00 UTC. The date alone is the exception among the texts without a zone,
// since it means midnight in local time.
INSTANTIATE_TEST_SUITE_P(CalendarEventItem, EventTimes,
    ::testing::Values(EventTimeCase {"BlankBetweenDateAndClock", u"2025-03-05 09:00:00"_s, utcAt(2025, 3, 5, 9, 0)},
        EventTimeCase {"TWithoutZone", u" 2025-03-05T09:00 "_s, utcAt(2025, 3, 5, 9, 0)},
        EventTimeCase {"Fraction", u"2025-03-05 09:00:00.250"_s, utcAt(2025, 3, 5, 9, 0).addMSecs(250)},
        EventTimeCase {"NoDashes", u"20250305 0900"_s, utcAt(2025, 3, 5, 9, 0)},
        EventTimeCase {"Utc", u"2025-03-05T09:00:00Z"_s, utcAt(2025, 3, 5, 9, 0)},
        EventTimeCase {"PositiveOffsetKept", u"2025-03-05T09:00:00+02:00"_s, utcAt(2025, 3, 5, 7, 0)},
        EventTimeCase {"NegativeOffsetKept", u"2025-03-05T09:00:00-05:00"_s, utcAt(2025, 3, 5, 14, 0)},
        EventTimeCase {"DateAloneIsLocalMidnight", u"2025-03-05"_s, localAt(2025, 3, 5)},
        EventTimeCase {"Blank", u"   "_s, std::nullopt},
        EventTimeCase {"Null", QJsonValue(QJsonValue::Null), std::nullopt},
        EventTimeCase {"Garbage", u"next tuesday"_s, std::nullopt}, EventTimeCase {"Number", 42, std::nullopt}),
    testing::CaseName());

using EventRows = RowReading<CalendarEventItem>;

// CalendarEventItem compares all its members through the defaulted operator==, so a member added
// to the struct takes part in these cases without a change here.
TEST_P(EventRows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &CalendarEventItem::fromMap);
}

INSTANTIATE_TEST_SUITE_P(CalendarEventItem, EventRows,
    ::testing::Values(RowCase<CalendarEventItem> {"FullRow",
                          R"({"id":"e1","user_id":"u1","source":"google","source_uid":"series-1",
                "instance_start":"2025-03-05 09:00:00","starts_at":"2025-03-05T09:15:00+00:00",
                "ends_at":"2025-03-05 10:00:00","is_all_day":false,"subject":"Planning","location":"Room",
                "organizer_email":"boss@example.com","web_link":"https://calendar.example.com/e1",
                "is_cancelled":true,"is_tentative":true,"task_id":"t1","synced_at":"2025-03-05 08:00:00",
                "graph_event_id":"cal-1:ev-1","is_recurring":true,"auto_rule_id":"r1"})",
                          [] {
                              // Both ways of writing UTC meet in this row: "09:00:00" without a
                              // zone gives 10:00 local, and "09:15:00+00:00" gives 10:15. The user
                              // id appears in the JSON but has no member to land in.
                              return CalendarEventItem {.id = u"e1"_s,
                                  .source = u"google"_s,
                                  .sourceUid = u"series-1"_s,
                                  .instanceStart = localAt(2025, 3, 5, 10, 0),
                                  .startsAt = localAt(2025, 3, 5, 10, 15),
                                  .endsAt = localAt(2025, 3, 5, 11, 0),
                                  .isAllDay = false,
                                  .subject = u"Planning"_s,
                                  .location = u"Room"_s,
                                  .organizerEmail = u"boss@example.com"_s,
                                  .webLink = u"https://calendar.example.com/e1"_s,
                                  .isCancelled = true,
                                  .isTentative = true,
                                  .taskId = u"t1"_s,
                                  .syncedAt = localAt(2025, 3, 5, 9, 0),
                                  .graphEventId = u"cal-1:ev-1"_s,
                                  .isRecurring = true,
                                  .autoRuleId = u"r1"_s};
                          }},
        RowCase<CalendarEventItem> {"EmptyTimesFallBackSyncedStaysNone",
            R"({"id":"e","user_id":"u","starts_at":"","synced_at":""})",
            [] {
                // The empty start and the two missing times become the moment of reading, while
                // the empty synced_at stays none. A row that was never synced can thus be told
                // from one synced just now. The source keeps its default, "m365".
                return CalendarEventItem {.id = u"e"_s,
                    .instanceStart = rowReadingMoment(),
                    .startsAt = rowReadingMoment(),
                    .endsAt = rowReadingMoment()};
            }},
        RowCase<CalendarEventItem> {"MissingUserId", R"({"id":"e"})", {}, "user_id"},
        RowCase<CalendarEventItem> {"MissingId", R"({"user_id":"u"})", {}, "id"},
        RowCase<CalendarEventItem> {"NumericSubject", R"({"id":"e","user_id":"u","subject":1})", {}, "subject"},
        RowCase<CalendarEventItem> {
            "TextFlag", R"({"id":"e","user_id":"u","is_cancelled":"true"})", {}, "is_cancelled"}),
    testing::CaseName());

// ---- CalendarAccount ---------------------------------------------------------------------

using CalendarAccountRows = RowReading<CalendarAccount>;

// Goes through fromJson, where no column is required: the empty row "{}" is a valid account with
// the struct's defaults.
TEST_P(CalendarAccountRows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &CalendarAccount::fromJson);
}

// Text and number part ways in the time columns: "yesterday" can't be parsed and gives none, but
// 1700000000 is of the wrong kind and makes the whole row fail. Flags are as strict, so the text
// "true" doesn't pass for a boolean.
INSTANTIATE_TEST_SUITE_P(CalendarAccount, CalendarAccountRows,
    ::testing::Values(
        RowCase<CalendarAccount> {"EmptyRowIsActiveIdleAndCountsAsBusy", "{}", [] { return CalendarAccount {}; }},
        RowCase<CalendarAccount> {"FullRow",
            R"({"id":"a1","user_id":"u1","workspace_id":"ws1","name":"Work","account_type":"caldav",
                "server_url":"https://dav.example.com","username":"me","password_secret_id":"sec-1",
                "color":"#123456","is_active":false,"use_for_availability":false,"sync_status":"error",
                "last_synced_at":"2025-03-01T08:00:00Z","error_message":"caldav_error_auth",
                "created_at":"2025-01-01T00:00:00+01:00","updated_at":"2025-03-01T09:00:00"})",
            [] {
                // Midnight on 1 January at +01:00 is 23:00 UTC on 31 December, so the date and
                // even the year change. The text in updated_at has no zone and is read as local
                // 09:00.
                return CalendarAccount {.id = u"a1"_s,
                    .userId = u"u1"_s,
                    .workspaceId = u"ws1"_s,
                    .name = u"Work"_s,
                    .serverUrl = u"https://dav.example.com"_s,
                    .username = u"me"_s,
                    .passwordSecretId = u"sec-1"_s,
                    .color = u"#123456"_s,
                    .isActive = false,
                    .useForAvailability = false,
                    .syncStatus = u"error"_s,
                    .lastSyncedAt = utcAt(2025, 3, 1, 8, 0),
                    .errorMessage = u"caldav_error_auth"_s,
                    .createdAt = utcAt(2024, 12, 31, 23, 0),
                    .updatedAt = localAt(2025, 3, 1, 9, 0)};
            }},
        RowCase<CalendarAccount> {
            "UnreadableTimeIsNone", R"({"last_synced_at":"yesterday"})", [] { return CalendarAccount {}; }},
        RowCase<CalendarAccount> {"NumericTime", R"({"created_at":1700000000})", {}, "created_at"},
        RowCase<CalendarAccount> {"NumericName", R"({"name":1})", {}, "name"},
        RowCase<CalendarAccount> {"TextFlag", R"({"is_active":"true"})", {}, "is_active"}),
    testing::CaseName());

// Unlike the event times, an account's times are not converted to local time. The table above
// can't show that, because equal moments compare equal whatever their time spec; here a text with
// the offset +01:00 has to come back in UTC.
TEST(CalendarAccountRow, KeepsTimesInTheirOwnZone)
{
    const auto account = CalendarAccount::fromJson(jsonRow(R"({"created_at":"2025-01-01T00:00:00+01:00"})"));
    EXPECT_EQ(account.createdAt->timeSpec(), Qt::UTC);
}

// Pins down which columns toJson leaves out. Two of them, the availability flag and the secret's
// id, stay out even when the account holds values for them, so saving an account can't overwrite
// them.
TEST(CalendarAccountRow, LeavesAvailabilityAndSecretToTheirOwnWriters)
{
    // Has to be set up before toJson runs, since the account has no updatedAt and the row then
    // takes the time from the clock.
    TestClock clock(rowReadingMoment());
    const CalendarAccount fresh;
    const QJsonObject row = fresh.toJson();
    EXPECT_FALSE(row.contains(u"use_for_availability"_s));
    EXPECT_FALSE(row.contains(u"password_secret_id"_s));
    // An empty id and an unset creation time are left out of the row altogether instead of being
    // sent as an empty text or null.
    EXPECT_FALSE(row.contains(u"id"_s));
    EXPECT_FALSE(row.contains(u"created_at"_s));
    // A missing key would give an undefined value, for which isNull() is false. So this proves
    // that the column is written as null, which lets a save clear an old error.
    EXPECT_TRUE(row.value(u"error_message"_s).isNull());
    EXPECT_EQ(row.value(u"updated_at"_s).toString(), formatUtcIso(rowReadingMoment()));

    // Everything else reads back as written; the two columns read their defaults.
    CalendarAccount saved {.id = u"a1"_s,
        .userId = u"u"_s,
        .workspaceId = u"w"_s,
        .name = u"Home"_s,
        .serverUrl = u"https://dav"_s,
        .username = u"me"_s,
        .passwordSecretId = u"sec"_s,
        .isActive = false,
        .useForAvailability = false,
        .syncStatus = u"ok"_s,
        .lastSyncedAt = utcAt(2025, 3, 4, 7, 0),
        .errorMessage = u"boom"_s,
        .createdAt = utcAt(2025, 1, 1),
        .updatedAt = utcAt(2025, 3, 4, 7, 5)};
    // The two columns are not in the row, so reading yields their defaults: available, and no
    // secret.
    const CalendarAccount back = CalendarAccount::fromJson(saved.toJson());
    EXPECT_EQ(back.useForAvailability, true);
    EXPECT_EQ(back.passwordSecretId, std::nullopt);
    // Brings the original to the same defaults, so that a single comparison can cover the
    // remaining members, including the updatedAt that was set by hand and must not be replaced by
    // the clock.
    saved.useForAvailability = true;
    saved.passwordSecretId.reset();
    EXPECT_EQ(back, saved);
}

TEST(CalendarAccountCopy, UnsetErrorWinsAndIdentityStays)
{
    const CalendarAccount account {.id = u"a"_s,
        .userId = u"u"_s,
        .workspaceId = u"w"_s,
        .errorMessage = u"old"_s,
        .createdAt = utcAt(2025, 1, 1)};
    // Gives a new error and the unset flag together. An absent field in the changes means "keep",
    // so clearing needs a flag of its own, and that flag beats the new text.
    const CalendarAccount copy = account.copyWith(
        {.name = u"New"_s, .syncStatus = u"ok"_s, .errorMessage = u"new"_s, .unsetErrorMessage = true});
    EXPECT_EQ(copy.errorMessage, std::nullopt);
    EXPECT_EQ(copy.name, u"New"_s);
    EXPECT_EQ(copy.syncStatus, u"ok"_s);
    EXPECT_EQ(copy.id, account.id);
    EXPECT_EQ(copy.createdAt, account.createdAt);
    // Without the flag the new text is taken, and changes with nothing set return an equal
    // account.
    EXPECT_EQ(account.copyWith({.errorMessage = u"x"_s}).errorMessage, u"x"_s);
    EXPECT_EQ(account.copyWith({}), account);
    // A secret id that is set but empty counts as no secret.
    EXPECT_FALSE(CalendarAccount {.passwordSecretId = u""_s}.hasVaultSecret());
    EXPECT_TRUE(CalendarAccount {.passwordSecretId = u"s"_s}.hasVaultSecret());
}

// ---- GoogleConnection and M365Connection -------------------------------------------------

using GoogleRows = RowReading<GoogleConnection>;

TEST_P(GoogleRows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &GoogleConnection::fromMap);
}

// A missing calendar list and one of the wrong kind both keep the struct's default, while an empty
// list is respected and stays empty. This column is more lenient than google_sub, where a number
// is an error.
INSTANTIATE_TEST_SUITE_P(GoogleConnection, GoogleRows,
    ::testing::Values(RowCase<GoogleConnection> {"WithoutCalendarsShowsPrimary", R"({"id":"g"})",
                          [] { return GoogleConnection {.id = u"g"_s}; }},
        RowCase<GoogleConnection> {"EmptyListShowsNone", R"({"id":"g","calendar_ids":[]})",
            [] { return GoogleConnection {.id = u"g"_s, .calendarIds = {}}; }},
        RowCase<GoogleConnection> {"NotAListShowsPrimary", R"({"id":"g","calendar_ids":"work"})",
            [] { return GoogleConnection {.id = u"g"_s}; }},
        RowCase<GoogleConnection> {"FullRow",
            R"({"id":"g","user_id":"u","google_sub":"123","account_email":"me@example.com",
                "hosted_domain":"example.com","scope_granted":"calendar.readonly","calendar_ids":["primary",7],
                "use_for_availability":false,"last_sync_at":"2025-03-05T08:00:00Z","last_sync_error":"x",
                "created_at":"not a time","color":"#4285F4","name":"Work"})",
            [] {
                // The number 7 in the list becomes the text "7". The unreadable created_at raises
                // no error and the member is left at its default.
                return GoogleConnection {.id = u"g"_s,
                    .userId = u"u"_s,
                    .googleSub = u"123"_s,
                    .accountEmail = u"me@example.com"_s,
                    .hostedDomain = u"example.com"_s,
                    .scopeGranted = u"calendar.readonly"_s,
                    .calendarIds = {u"primary"_s, u"7"_s},
                    .useForAvailability = false,
                    .lastSyncAt = localAt(2025, 3, 5, 9, 0),
                    .lastSyncError = u"x"_s,
                    .color = u"#4285F4"_s,
                    .name = u"Work"_s};
            }},
        RowCase<GoogleConnection> {"MissingId", R"({"user_id":"u"})", {}, "id"},
        RowCase<GoogleConnection> {"NumericSub", R"({"id":"g","google_sub":5})", {}, "google_sub"},
        RowCase<GoogleConnection> {
            "TextFlag", R"({"id":"g","use_for_availability":"no"})", {}, "use_for_availability"}),
    testing::CaseName());

// Walks up the order of the fallbacks by filling in one better source at a time: the fixed name,
// the domain, the address, and finally the name the user gave.
TEST(GoogleConnectionNames, FallBackFromNameToAddressToDomain)
{
    GoogleConnection g {.id = u"g"_s};
    EXPECT_EQ(g.displayName(), u"Google"_s);
    g.hostedDomain = u"example.com"_s;
    // Set but empty, so this also shows that a blank address is passed over in favour of the
    // domain.
    g.accountEmail = u""_s;
    EXPECT_EQ(g.displayName(), u"example.com"_s);
    g.accountEmail = u"me@example.com"_s;
    EXPECT_EQ(g.calendarName(), u"me@example.com"_s);
    g = g.withDetails(u"Team"_s, u"#FF0000"_s);
    EXPECT_EQ(g.calendarName(), u"Team"_s);
    // withDetails replaces both values outright, so none clears them. In copyWith an absent field
    // would have kept them.
    g = g.withDetails(std::nullopt, std::nullopt);
    EXPECT_EQ(g.name, std::nullopt);
    EXPECT_EQ(g.color, std::nullopt);

    EXPECT_FALSE(g.needsReauth());
    // The marker stands in the middle of a longer message, so needsReauth has to search the error
    // text and not compare it as a whole.
    g.lastSyncError = u"sync failed: reauth_required (token revoked)"_s;
    EXPECT_TRUE(g.needsReauth());

    const GoogleConnection changed = g.copyWith({.calendarIds = QStringList {u"a"_s}});
    EXPECT_EQ(changed.calendarIds, QStringList {u"a"_s});
    EXPECT_EQ(changed.useForAvailability, g.useForAvailability);
    // An explicit false must count as a change and not be mistaken for a field that was left out.
    EXPECT_FALSE(g.copyWith({.useForAvailability = false}).useForAvailability);
}

using M365Rows = RowReading<M365Connection>;

TEST_P(M365Rows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &M365Connection::fromMap);
}

// The user id is required here, whereas a GoogleConnection reads from an id alone.
INSTANTIATE_TEST_SUITE_P(M365Connection, M365Rows,
    ::testing::Values(RowCase<M365Connection> {"Minimal", R"({"id":"m","user_id":"u"})",
                          [] { return M365Connection {.id = u"m"_s, .userId = u"u"_s}; }},
        RowCase<M365Connection> {"FullRow",
            R"({"id":"m","user_id":"u","tenant_id":"t","account_email":"me@corp.example",
                "refresh_token_secret_id":"s","scope_granted":"Calendars.Read Mail.Read","delta_link":"d",
                "last_sync_at":"2025-03-05T08:00:00Z","last_sync_error":"e","created_at":"2025-01-01",
                "use_for_availability":false,"color":"#00A4EF","name":"Office"})",
            [] {
                // The creation time is a date alone and becomes local midnight; the sync time
                // carries a "Z" and moves from 08:00 to 09:00 local.
                return M365Connection {.id = u"m"_s,
                    .userId = u"u"_s,
                    .tenantId = u"t"_s,
                    .accountEmail = u"me@corp.example"_s,
                    .refreshTokenSecretId = u"s"_s,
                    .scopeGranted = u"Calendars.Read Mail.Read"_s,
                    .deltaLink = u"d"_s,
                    .lastSyncAt = localAt(2025, 3, 5, 9, 0),
                    .lastSyncError = u"e"_s,
                    .createdAt = localAt(2025, 1, 1),
                    .useForAvailability = false,
                    .color = u"#00A4EF"_s,
                    .name = u"Office"_s};
            }},
        RowCase<M365Connection> {"MissingUserId", R"({"id":"m"})", {}, "user_id"},
        RowCase<M365Connection> {"NumericScope", R"({"id":"m","user_id":"u","scope_granted":1})", {}, "scope_granted"}),
    testing::CaseName());

// Steps one connection through several scope texts and then through its name fallbacks. The
// changes build on each other, so the order of the lines matters.
TEST(M365ConnectionScopes, MailScopeInAnyCaseAndNameFallbacks)
{
    M365Connection c {.id = u"m"_s, .userId = u"u"_s};
    EXPECT_FALSE(c.hasMailScope());
    EXPECT_EQ(c.calendarName(), u"Microsoft 365"_s);
    // A scope with ".Read" in it isn't enough: calendar access must not be taken for mail access.
    c.scopeGranted = u"openid Calendars.Read"_s;
    EXPECT_FALSE(c.hasMailScope());
    // The scope is found between others in a list separated by blanks, and in capitals.
    c.scopeGranted = u"openid MAIL.READ offline_access"_s;
    EXPECT_TRUE(c.hasMailScope());
    c.accountEmail = u"me@corp.example"_s;
    EXPECT_EQ(c.calendarName(), u"me@corp.example"_s);
    // The name given by the user now wins over the address set just before.
    c = c.withDetails(u"Office"_s, std::nullopt);
    EXPECT_EQ(c.calendarName(), u"Office"_s);
    EXPECT_FALSE(c.withAvailability(false).useForAvailability);
}

// ---- WorkspaceAccountLink ----------------------------------------------------------------

using LinkRows = RowReading<WorkspaceAccountLink>;

TEST_P(LinkRows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &WorkspaceAccountLink::fromJson);
}

// Account ids may arrive as numbers, so 42 is accepted and kept as the text "42". The same
// leniency doesn't extend to workspace_id, where a number is an error.
INSTANTIATE_TEST_SUITE_P(WorkspaceAccountLink, LinkRows,
    ::testing::Values(
        RowCase<WorkspaceAccountLink> {"EmptyRowShowsEverywhere", "{}", [] { return WorkspaceAccountLink {}; }},
        RowCase<WorkspaceAccountLink> {"NumericAccountIdAsText",
            R"({"workspace_id":"w","account_kind":"email","account_id":42,
                                          "user_id":"u","show_in_inbox":false})",
            [] {
                return WorkspaceAccountLink {.workspaceId = u"w"_s,
                    .accountKind = u"email"_s,
                    .accountId = u"42"_s,
                    .userId = u"u"_s,
                    .showInInbox = false};
            }},
        RowCase<WorkspaceAccountLink> {"NumericWorkspace", R"({"workspace_id":1})", {}, "workspace_id"},
        RowCase<WorkspaceAccountLink> {"TextFlag", R"({"show_in_calendar":"false"})", {}, "show_in_calendar"}),
    testing::CaseName());

TEST(WorkspaceAccountLinkRow, WritesAllSixColumnsAndReadsThemBack)
{
    const WorkspaceAccountLink link {.workspaceId = u"w"_s,
        .accountKind = u"google"_s,
        .accountId = u"g1"_s,
        .userId = u"u"_s,
        .showInInbox = false,
        .showInCalendar = true};
    // QJsonObject returns its keys in sorted order, so the expected list has to be alphabetical
    // and not in the order of the struct.
    EXPECT_EQ(link.toJson().keys(),
        QStringList({u"account_id"_s, u"account_kind"_s, u"show_in_calendar"_s, u"show_in_inbox"_s, u"user_id"_s,
            u"workspace_id"_s}));
    EXPECT_EQ(WorkspaceAccountLink::fromJson(link.toJson()), link);
    // Both parts must agree: the same account id under another kind is a different account.
    EXPECT_TRUE(link.matches(u"google"_s, u"g1"_s));
    EXPECT_FALSE(link.matches(u"m365"_s, u"g1"_s));
    // Changes one flag and checks that the other, which was already false, isn't reset to a
    // default on the way.
    const WorkspaceAccountLink hidden = link.copyWith({.showInCalendar = false});
    EXPECT_FALSE(hidden.showInCalendar);
    EXPECT_FALSE(hidden.showInInbox);
    EXPECT_EQ(hidden.accountId, link.accountId);
}

// ---- CalendarSeriesRule and SeriesRuleOffset ---------------------------------------------

using RuleRows = RowReading<CalendarSeriesRule>;

TEST_P(RuleRows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &CalendarSeriesRule::fromJson);
}

// Fractions are cut towards zero, not rounded or floored: 2.9 becomes 2 and -90.5 becomes -90. The
// lead time of 99 days is kept although toJson would limit it to 60, so a rule read from a row can
// hold values outside the range for writing.
INSTANTIATE_TEST_SUITE_P(CalendarSeriesRule, RuleRows,
    ::testing::Values(RowCase<CalendarSeriesRule> {"EmptyRow", "{}", [] { return CalendarSeriesRule {}; }},
        RowCase<CalendarSeriesRule> {"FractionsCutAndNoClampOnReading",
            R"({"id":"r","source":"google","source_uid":"s","workspace_id":"w",
                                        "title":"Prep","estimate_min":2.9,"project_id":"p","body":"",
                                        "due_offset_min":-90.5,"lead_days":99,"enabled":false,
                                        "series_label":"Weekly"})",
            [] {
                return CalendarSeriesRule {.id = u"r"_s,
                    .source = u"google"_s,
                    .sourceUid = u"s"_s,
                    .workspaceId = u"w"_s,
                    .title = u"Prep"_s,
                    .estimateMin = 2,
                    .projectId = u"p"_s,
                    .body = u""_s,
                    .dueOffsetMin = -90,
                    .leadDays = 99,
                    .enabled = false,
                    .seriesLabel = u"Weekly"_s};
            }},
        RowCase<CalendarSeriesRule> {"TextEstimate", R"({"estimate_min":"30"})", {}, "estimate_min"},
        RowCase<CalendarSeriesRule> {"NumericEnabled", R"({"enabled":1})", {}, "enabled"},
        RowCase<CalendarSeriesRule> {"NumericTitle", R"({"title":3})", {}, "title"}),
    testing::CaseName());

struct RuleClampCase {
    const char *name;
    qint64 estimate, offset, leadDays;
    // What the row must hold after clamping; the rule itself keeps the values it was built with.
    qint64 writtenEstimate, writtenOffset, writtenLeadDays;
};

class RuleClamps : public ::testing::TestWithParam<RuleClampCase> { };

// Limits apply in toJson, so a rule can carry any numbers in memory and is brought into range when
// its row is made.
TEST_P(RuleClamps, ClampOnWriting)
{
    const auto &c = GetParam();
    const CalendarSeriesRule rule {.estimateMin = c.estimate, .dueOffsetMin = c.offset, .leadDays = c.leadDays};
    const QJsonObject row = rule.toJson();
    EXPECT_EQ(row.value(u"estimate_min"_s).toInteger(), c.writtenEstimate);
    EXPECT_EQ(row.value(u"due_offset_min"_s).toInteger(), c.writtenOffset);
    EXPECT_EQ(row.value(u"lead_days"_s).toInteger(), c.writtenLeadDays);
}

// The cases fix the ranges at 5 to 1440 for the estimate, -43200 to 43200 for the offset and 0 to
// 60 for the lead days. An estimate of 2 is raised to 5 and one of 5000 is cut to 1440, while
// values exactly on a limit pass unchanged.
INSTANTIATE_TEST_SUITE_P(CalendarSeriesRule, RuleClamps,
    ::testing::Values(RuleClampCase {"BelowRange", 2, -50000, -1, 5, -43200, 0},
        RuleClampCase {"AboveRange", 5000, 50000, 99, 1440, 43200, 60},
        RuleClampCase {"AtTheLimits", 5, -43200, 60, 5, -43200, 60}, RuleClampCase {"Inside", 45, -15, 3, 45, -15, 3}),
    testing::CaseName());

TEST(CalendarSeriesRuleRow, WritesBlankTextsAsNullAndReadsBack)
{
    // Covers the three kinds of blank in one rule: an empty id, a title of nothing but blanks, and
    // a project id with blanks around real text.
    const CalendarSeriesRule unsaved {.id = u""_s, .title = u"  "_s, .projectId = u" p1 "_s};
    const QJsonObject row = unsaved.toJson();
    // The id is left out when empty, but the blank texts below are written as null, so that saving
    // a rule also clears what the row held before.
    EXPECT_FALSE(row.contains(u"id"_s));
    EXPECT_TRUE(row.value(u"title"_s).isNull());
    EXPECT_EQ(row.value(u"project_id"_s).toString(), u"p1"_s);
    EXPECT_TRUE(row.value(u"body"_s).isNull());
    EXPECT_TRUE(row.value(u"series_label"_s).isNull());

    const CalendarSeriesRule saved {.id = u"r1"_s,
        .source = u"google"_s,
        .sourceUid = u"series"_s,
        .workspaceId = u"w"_s,
        .title = u"Prepare"_s,
        .estimateMin = 25,
        .projectId = u"p"_s,
        .body = u"Agenda"_s,
        .dueOffsetMin = -60,
        .leadDays = 1,
        .enabled = false,
        .seriesLabel = u"Jour fixe"_s};
    // Reads back unchanged because the numbers lie within the limits and the texts have no blanks
    // to trim; a rule outside them would come back altered.
    EXPECT_EQ(CalendarSeriesRule::fromJson(saved.toJson()), saved);
    EXPECT_TRUE(saved.matches(u"google"_s, u"series"_s));
    EXPECT_FALSE(saved.matches(u"m365"_s, u"series"_s));
}

TEST(CalendarSeriesRuleCopy, ClearFlagsWinAndIdentityStays)
{
    const CalendarSeriesRule rule {.id = u"r"_s,
        .sourceUid = u"s"_s,
        .workspaceId = u"w"_s,
        .projectId = u"p"_s,
        .body = u"b"_s,
        .seriesLabel = u"L"_s};
    // The first argument is the enabled state, which a caller has to give every time. The project
    // is both replaced and cleared here, and clearing must win.
    const CalendarSeriesRule copy = rule.copyWith(
        false, {.title = u"T"_s, .projectId = u"q"_s, .clearProject = true, .body = u"c"_s, .leadDays = 0});
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ(copy.title, u"T"_s);
    EXPECT_EQ(copy.projectId, std::nullopt);
    EXPECT_EQ(copy.body, u"c"_s);
    // Zero is a proper value for the lead days and not a sign that the field was left out.
    EXPECT_EQ(copy.leadDays, 0);
    EXPECT_EQ(copy.estimateMin, rule.estimateMin);
    EXPECT_EQ(copy.seriesLabel, rule.seriesLabel);
    EXPECT_EQ(rule.copyWith(true, {.clearBody = true}).body, std::nullopt);
    // Equality holds only because a rule is enabled by default; copying with false would differ in
    // that one member.
    EXPECT_EQ(rule.copyWith(true), rule);
}

// Pairs a signed number of minutes with its split form: an amount, a unit, and a flag that is true
// for negative minutes.
struct OffsetCase {
    qint64 minutes;
    SeriesRuleOffset offset;
};

class SeriesRuleOffsets : public ::testing::TestWithParam<OffsetCase> { };

// Checks both directions, so a split must lose nothing when it is turned back into minutes.
TEST_P(SeriesRuleOffsets, LargestWholeUnitBothWays)
{
    EXPECT_EQ(SeriesRuleOffset::fromMinutes(GetParam().minutes), GetParam().offset);
    EXPECT_EQ(GetParam().offset.toMinutes(), GetParam().minutes);
}

// The largest unit that divides the minutes without a remainder is chosen. 2880 is 2 days; 1500
// isn't a multiple of 1440 but is 25 hours; 61 fits neither and stays in minutes. Zero would
// divide by any unit and is fixed to minutes. These cases have no name member, so GoogleTest
// numbers them.
INSTANTIATE_TEST_SUITE_P(SeriesRuleOffset, SeriesRuleOffsets,
    ::testing::Values(OffsetCase {0, {0, u"min"_s, false}}, OffsetCase {2880, {2, u"d"_s, false}},
        OffsetCase {-90, {90, u"min"_s, true}}, OffsetCase {120, {2, u"h"_s, false}},
        OffsetCase {-1440, {1, u"d"_s, true}}, OffsetCase {1500, {25, u"h"_s, false}},
        OffsetCase {61, {61, u"min"_s, false}}, OffsetCase {-43200, {30, u"d"_s, true}}));

// Takes values that fromMinutes wouldn't produce but that can be put together by hand, so there is
// no way back to check.
TEST(SeriesRuleOffset, ToMinutesOfEditedValues)
{
    EXPECT_EQ((SeriesRuleOffset {3, u"h"_s, true}.toMinutes()), -180);
    // A unit that isn't known counts as minutes, so 5 "weeks" are 5.
    EXPECT_EQ((SeriesRuleOffset {5, u"weeks"_s, false}.toMinutes()), 5);
    // The direction comes from the flag and not from the amount's sign: -2 days with the flag off
    // are plus 2880 minutes.
    EXPECT_EQ((SeriesRuleOffset {-2, u"d"_s, false}.toMinutes()), 2880);
}

} // namespace
} // namespace kirt
