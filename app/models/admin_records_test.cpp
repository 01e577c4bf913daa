/*
 * Pins how JSON for admin users, user details, dashboard metrics and mails becomes typed records.
 * Most tests pass literal JSON to a fromJson and compare the resulting fields; the percentage
 * suite sets the fields directly. The main subject is malformed input: which values fall back to a
 * default, which drop a list entry and which throw RowTypeError. Two parameterised suites run one
 * check over a table of cases.
 */
#include "models/admin_dashboard_metrics.h"
#include "models/admin_mail.h"
#include "models/admin_user.h"
#include "models/admin_user_detail.h"
#include "models/row_codec.h"
#include "testing/case_name.h"
#include "testing/json_rows.h"
#include "testing/moments.h"
#include "testing/qt_printers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::jsonRow;
using kirt::testing::localAt;
using kirt::testing::utcAt;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

TEST(AdminUserRead, EmptyObjectGivesDefaults)
{
    const AdminUser u = AdminUser::fromJson({});
    EXPECT_EQ(u, AdminUser {});
    // Equality with a default object would also hold if the default were false, so the unset state
    // is checked on its own.
    EXPECT_FALSE(u.updateMails.has_value());
}

TEST(AdminUserRead, ReadsAFullRow)
{
    const AdminUser u = AdminUser::fromJson(jsonRow(R"({"id":"u1","email":"a@b.de","name":"  Anna  ",
        "created_at":"2025-11-03T08:05:00Z","last_sign_in_at":"2025-11-04T10:00:00Z","last_active_at":null,
        "total_nodes":12.7,"nodes_changed_24h":3,"is_guest":true,"delete_at":"2025-11-10T08:05:00Z",
        "update_mails":false,"update_mails_at":"2025-11-03T09:00:00Z","last_node_change":"bad"})"));
    EXPECT_EQ(u.name, u"Anna"_s);
    EXPECT_EQ(u.createdAt, utcAt(2025, 11, 3, 8, 5));
    // QDateTime equality compares the moment and not the time zone, so the conversion to local
    // time needs its own check.
    EXPECT_EQ(u.createdAt->timeSpec(), Qt::LocalTime);
    // The row has null for last_active_at, and the sign-in time takes its place.
    EXPECT_EQ(u.lastActiveAt, u.lastSignInAt);
    // The fraction of 12.7 is cut off, not rounded up to 13.
    EXPECT_EQ(u.totalNodes, 12);
    EXPECT_EQ(u.nodesChanged24h, 3);
    EXPECT_TRUE(u.isGuest);
    // An unset optional does not equal false, so this also shows that the flag was read.
    EXPECT_EQ(u.updateMails, false);
    // An unreadable date leaves its field empty without failing the row.
    EXPECT_FALSE(u.lastNodeChange.has_value());
}

// One JSON row with the two flags expected from it; std::nullopt means that updateMails must stay
// unset.
struct ConfirmedCase {
    const char *name;
    const char *row;
    bool confirmed;
    std::optional<bool> updateMails;
};

class AdminUserConfirmed : public ::testing::TestWithParam<ConfirmedCase> { };

TEST_P(AdminUserConfirmed, ReadsTheFlagsStrictly)
{
    const AdminUser u = AdminUser::fromJson(jsonRow(GetParam().row));
    EXPECT_EQ(u.emailConfirmed, GetParam().confirmed);
    EXPECT_EQ(u.updateMails, GetParam().updateMails);
}

// An empty confirmation time still confirms the address, while null does not. The text "true" is
// no substitute for a JSON true in either flag.
INSTANTIATE_TEST_SUITE_P(AdminRecords, AdminUserConfirmed,
    ::testing::Values(ConfirmedCase {"EmptyConfirmationTime", R"({"email_confirmed_at":""})", true, std::nullopt},
        ConfirmedCase {"NullConfirmationTime", R"({"email_confirmed_at":null})", false, std::nullopt},
        ConfirmedCase {"FlagAsText", R"({"is_email_confirmed":"true"})", false, std::nullopt},
        ConfirmedCase {"FlagTrue", R"({"is_email_confirmed":true,"update_mails":true})", true, true},
        ConfirmedCase {"UpdateMailsAsText", R"({"update_mails":"true"})", false, std::nullopt}),
    CaseName());

TEST(AdminUserRead, ItemCountAsTextFailsTheRow)
{
    // The tolerant dashboard totals accept the same text "12", so the two ways of reading counts
    // must not be swapped.
    EXPECT_THROW(AdminUser::fromJson(jsonRow(R"({"total_nodes":"12"})")), RowTypeError);
}

TEST(AdminUserDetailRead, ReadsLenientlyAndDropsUnreadableDays)
{
    const AdminUserDetail d = AdminUserDetail::fromJson(jsonRow(R"({"workspaces":2,"projects":"3",
        "items_total":9.9,"items_by_kind":{"file":2,"task":"x"},"tasks_open":1,"tasks_done":2,
        "preferences":{"language":"de","is_dark":true,"hints_seen":4,"enable_email":"true"},
        "providers":["email",null],
        "daily":[{"day":"2025-11-03","created":1,"changed":2,"completed":3},{"day":"nope"},7]})"));
    EXPECT_EQ(d.workspaces, 2);
    // The text "3" gives 0 here and does not throw, unlike an item count in AdminUser.
    EXPECT_EQ(d.projects, 0);
    EXPECT_EQ(d.itemsTotal, 9);
    EXPECT_EQ(d.kindCount(u"file"_s), 2);
    // A kind with an unreadable count and a kind that is absent both answer 0.
    EXPECT_EQ(d.kindCount(u"task"_s), 0);
    EXPECT_EQ(d.kindCount(u"goal"_s), 0);
    EXPECT_EQ(d.language, u"de"_s);
    EXPECT_TRUE(d.isDark);
    EXPECT_FALSE(d.enableEmail);
    EXPECT_EQ(d.hintsSeen, 4);
    // A null entry is not skipped but becomes the text "null".
    EXPECT_EQ(d.providers, (QStringList {u"email"_s, u"null"_s}));
    // Of the three entries, the one dated "nope" and the bare 7 are dropped.
    ASSERT_EQ(d.daily.size(), 1);
    EXPECT_EQ(d.daily.first(), (AdminUserDay {localAt(2025, 11, 3), 1, 2, 3}));
    // Two tasks done and one open make 66.7 percent, rounded to 67.
    EXPECT_EQ(d.completionPercent(), 67);
    // An array or a number where an object belongs reads as if the key were absent.
    EXPECT_EQ(AdminUserDetail::fromJson(jsonRow(R"({"preferences":[1],"items_by_kind":3})")), AdminUserDetail {});
}

struct PercentCase {
    const char *name;
    qint64 total;
    qint64 active;
    qint64 percent;
};

class AdminActivePercent : public ::testing::TestWithParam<PercentCase> { };

TEST_P(AdminActivePercent, RoundsHalvesAwayFromZero)
{
    AdminDashboardMetrics m;
    m.totalUsers = GetParam().total;
    m.activeUsers7d = GetParam().active;
    EXPECT_EQ(m.activeUsersPercent(u"7d"_s), GetParam().percent);
}

// The first case has active users but a total of 0, which must give 0 and not divide by zero. One
// of eight is exactly 12.5, the half that shows the rounding direction.
INSTANTIATE_TEST_SUITE_P(AdminRecords, AdminActivePercent,
    ::testing::Values(PercentCase {"NoUsers", 0, 5, 0}, PercentCase {"OneOfThree", 3, 1, 33},
        PercentCase {"OneOfEightIsTwelveAndAHalf", 8, 1, 13}, PercentCase {"All", 4, 4, 100}),
    CaseName());

TEST(AdminMetricsRead, CountsToleranceAndPeriods)
{
    const AdminDashboardMetrics m = AdminDashboardMetrics::fromJson(
        jsonRow(R"({"total_users":"12","active_users_24h":1,"active_users_7d":2.5,"active_users_30d":"x",
            "nodes_added_24h":4,"nodes_added_7d":5,"nodes_added_30d":6,"nodes_changed_30d":9,
            "security_events_24h":7})"),
        QJsonArray {
            QJsonObject {{u"registered"_s, 1}}, 3, QJsonObject {{u"day"_s, u"2025-11-03"_s}, {u"active_users"_s, 2}}},
        QJsonArray {QJsonObject {{u"source"_s, u"rest"_s}, {u"kind"_s, u"denied"_s}, {u"count"_s, 4}}, u"x"_s});
    EXPECT_EQ(m.totalUsers, 12);
    EXPECT_EQ(m.activeUsers30d, 0);
    EXPECT_EQ(m.activeUsersFor(u"24h"_s), 1);
    EXPECT_EQ(m.activeUsersFor(u"7d"_s), 2);
    EXPECT_EQ(m.nodesAddedFor(u"30d"_s), 6);
    // Neither "all" nor "90d" is a known key, so both get the 30-day figure.
    EXPECT_EQ(m.nodesAddedFor(u"all"_s), 6);
    EXPECT_EQ(m.nodesChangedFor(u"90d"_s), 9);
    EXPECT_EQ(m.securityEvents24h, 7);
    ASSERT_EQ(m.series.size(), 2);
    EXPECT_EQ(m.series.at(0).day, localAt(2000, 1, 1));
    EXPECT_EQ(m.series.at(0).registered, 1);
    EXPECT_EQ(m.series.at(1).day, localAt(2025, 11, 3));
    EXPECT_EQ(m.securityEvents, (QList<AdminSecurityEvent> {{u"rest"_s, u"denied"_s, 4}}));
}

TEST(AdminMetricsRead, SeriesCountsMustBeNumbers)
{
    EXPECT_THROW(AdminDailyPoint::fromJson(jsonRow(R"({"items_created":"3"})")), RowTypeError);
    // A boolean is refused as well and is not read as 1.
    EXPECT_THROW(AdminSecurityEvent::fromJson(jsonRow(R"({"count":true})")), RowTypeError);
}

TEST(AdminMailRead, PlacesRecipientsByStatus)
{
    const AdminMail m = AdminMail::fromJson(jsonRow(R"({"id":7,"subject":"Hi","body":"B",
        "created_at":"2025-11-03T08:00:00Z","recipients":[{"user_id":"a","status":"sent"},
        {"user_id":"b","status":"failed"},{"user_id":"c"},{"user_id":"","status":"sent"},
        {"user_id":"a","status":"bounced"},{"user_id":"a","status":"sent"},"x"]})"));
    // The numeric id 7 comes back as text.
    EXPECT_EQ(m.id, u"7"_s);
    EXPECT_EQ(m.createdAt, utcAt(2025, 11, 3, 8));
    EXPECT_EQ(m.sentUserIds, (QStringList {u"a"_s}));
    // Account "c" has no status and counts as failed. Account "a" is in both lists because it was
    // also "bounced", while its second "sent" adds nothing.
    EXPECT_EQ(m.failedUserIds, (QStringList {u"b"_s, u"c"_s, u"a"_s}));
}

} // namespace
} // namespace kirt
