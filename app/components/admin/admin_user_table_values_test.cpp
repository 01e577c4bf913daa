// The user and demo tables' rules: which accounts a search shows, the header box and its press,
// the mail figures, the moments, names and letters, and the time left until a guest goes.

#include "admin_user_table_values.h"

#include "globals/text_lookup.h"
#include "models/admin_mail.h"
#include "models/admin_user.h"


#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

AdminUser user(const QString &id, const QString &name, const QString &email)
{
    AdminUser made;
    made.id = id;
    made.name = name;
    made.email = email;
    return made;
}

// Reduces a result to its ids, so one comparison checks both which accounts came back and in what
// order.
QStringList idsOf(const QList<AdminUser> &users)
{
    QStringList ids;
    for (const AdminUser &u : users)
        ids << u.id;
    return ids;
}

// b has no name and a mixed-case address, and c sits on another domain, so the searches below can
// tell name, address and letter case apart.
const QList<AdminUser> kUsers {user(u"a"_s, u"Anna Berg"_s, u"anna@example.com"_s),
    user(u"b"_s, u""_s, u"Bert@Example.com"_s), user(u"c"_s, u"Carl"_s, u"c.l@work.org"_s)};

struct SearchCase {
    const char *search;
    QStringList visible;
};
class AdminUserSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(AdminUserSearch, MatchesTheTrimmedLowerCaseTextInNameBlankEmail)
{
    // The empty sort key keeps the order of kUsers, so the filter alone decides the result.
    EXPECT_EQ(idsOf(adminVisibleUsers(kUsers, QString::fromUtf8(GetParam().search), {}, true)), GetParam().visible);
}

// The search example.com finds a and b but not c, whose address ends in work.org; b matches
// although its address is written Example.com. The blank-only search is trimmed to nothing and
// lists all three.
INSTANTIATE_TEST_SUITE_P(AdminUserTable, AdminUserSearch,
    ::testing::Values(SearchCase {"", {u"a"_s, u"b"_s, u"c"_s}}, SearchCase {"   ", {u"a"_s, u"b"_s, u"c"_s}},
        SearchCase {"  ANNA ", {u"a"_s}}, SearchCase {"berg anna@", {u"a"_s}}, // from the name into the address
        SearchCase {"bert@example", {u"b"_s}},                                  // unnamed: by the address alone
        SearchCase {"example.com", {u"a"_s, u"b"_s}}, SearchCase {"nobody", {}}));

TEST(AdminUserTable, TheVisibleAccountsAreSortedAfterFilteringAndKeepTheOrderWithoutAColumn)
{
    // All three hold the letter a, b through the word example in its address. Descending by name
    // gives Carl, then b by its address, then Anna Berg.
    EXPECT_EQ(idsOf(adminVisibleUsers(kUsers, u"a"_s, u"name"_s, false)), (QStringList {u"c"_s, u"b"_s, u"a"_s}));
    // Without a sort column the descending flag has no effect.
    EXPECT_EQ(idsOf(adminVisibleUsers(kUsers, {}, {}, false)), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
}

TEST(AdminUserTable, TheHeaderBoxStandsForTheVisibleAccountsAndLeavesHiddenOnesAsTheyWere)
{
    // c is left out here, as if a search hid it.
    const QList<AdminUser> visible {kUsers[0], kUsers[1]};
    EXPECT_EQ(adminHeaderCheckState(visible, {}), AdminCheckState::Unticked);
    EXPECT_EQ(adminHeaderCheckState(visible, {u"c"_s}), AdminCheckState::Unticked) << "a hidden tick counts not";
    EXPECT_EQ(adminHeaderCheckState(visible, {u"a"_s}), AdminCheckState::Mixed);
    EXPECT_EQ(adminHeaderCheckState(visible, {u"a"_s, u"b"_s}), AdminCheckState::Ticked);
    // With no visible account the box is unticked, even though 0 selected equals 0 visible.
    EXPECT_EQ(adminHeaderCheckState({}, {u"a"_s}), AdminCheckState::Unticked);

    // Ticked: exactly the visible ones go; the hidden "c" stays.
    EXPECT_EQ(adminToggleVisible(visible, {u"a"_s, u"b"_s, u"c"_s}, AdminCheckState::Ticked), QSet<QString> {u"c"_s});
    // Mixed and unticked tick every visible one.
    EXPECT_EQ(adminToggleVisible(visible, {u"a"_s, u"c"_s}, AdminCheckState::Mixed),
        (QSet<QString> {u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(adminToggleVisible(visible, {}, AdminCheckState::Unticked), (QSet<QString> {u"a"_s, u"b"_s}));

    // A press on a selected row takes its id out; an id not yet in the set is added beside the
    // others.
    EXPECT_EQ(adminToggleOne({u"a"_s}, u"a"_s), QSet<QString> {});
    EXPECT_EQ(adminToggleOne({u"a"_s}, u"b"_s), (QSet<QString> {u"a"_s, u"b"_s}));
    EXPECT_EQ(idsOf(adminSelectedForMail(kUsers, {u"c"_s, u"a"_s, u"gone"_s})), (QStringList {u"a"_s, u"c"_s}))
        << "hidden ones too, in the table's order, nothing unknown";
}

TEST(AdminUserTable, MailFiguresCountDeliveredMailsNewestFirst)
{
    // The older mail is passed first, so expecting the subject New shows that the figures do not
    // simply take the first mail of the input.
    AdminMail older;
    older.subject = u"Old"_s;
    older.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
    older.sentUserIds = {u"a"_s, u"b"_s};
    AdminMail newer;
    newer.subject = u"New"_s;
    newer.createdAt = QDateTime(QDate(2025, 4, 1), QTime(9, 0));
    newer.sentUserIds = {u"a"_s};
    // b is on the failed list of the newer mail, so its count stays 1 and its last subject stays
    // Old.
    newer.failedUserIds = {u"b"_s};
    const QHash<QString, AdminMailFigures> figures = adminMailFigures({older, newer});
    EXPECT_EQ(figures.value(u"a"_s).count, 2);
    EXPECT_EQ(figures.value(u"a"_s).lastSubject, u"New"_s);
    EXPECT_EQ(figures.value(u"a"_s).lastAt, newer.createdAt);
    EXPECT_EQ(figures.value(u"b"_s).count, 1) << "a failed delivery counts not";
    EXPECT_EQ(figures.value(u"b"_s).lastSubject, u"Old"_s);
    // value() on a missing key returns a default entry, the same way the table reads accounts
    // without mails.
    const AdminMailFigures none = figures.value(u"c"_s);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.lastSubject, QString());
    EXPECT_FALSE(none.lastAt.has_value());
}

TEST(AdminUserTable, StampsNamesLettersAndTheOperatorsOwnAccount)
{
    TextLookup::instance()->setGerman(false);
    EXPECT_EQ(adminStamp(QDateTime(QDate(2025, 11, 3), QTime(9, 5)), false), u"3.11.2025 09:05"_s);
    EXPECT_EQ(adminStamp(std::nullopt, false), u"Never active"_s);
    EXPECT_EQ(adminStamp(std::nullopt, true), u"Nie aktiv"_s);

    EXPECT_EQ(adminDisplayName(kUsers[0]), u"Anna Berg"_s);
    EXPECT_EQ(adminDisplayName(kUsers[1]), u"Bert@Example.com"_s);
    EXPECT_EQ(adminAvatarLetter(user(u"x"_s, {}, u"zoe@example.com"_s)), u"Z"_s);
    EXPECT_EQ(adminAvatarLetter(user(u"x"_s, u"émile"_s, {})), u"É"_s);
    EXPECT_EQ(adminAvatarLetter(user(u"x"_s, {}, {})), u"?"_s);

    EXPECT_TRUE(adminIsSelf(kUsers[1], u"bert@EXAMPLE.com"_s));
    EXPECT_FALSE(adminIsSelf(kUsers[0], u"bert@example.com"_s));
    EXPECT_FALSE(adminIsSelf(user(u"x"_s, {}, {}), {})) << "nobody signed in owns no account";

    // Cut to 8 characters; the shorter id in the next case is kept whole.
    EXPECT_EQ(adminGuestName(u"1234567890ab"_s, false), u"Guest 12345678"_s);
    EXPECT_EQ(adminGuestName(u"1234"_s, true), u"Gast 1234"_s);
    AdminUser guest = user(u"abcdefghijk"_s, {}, u"ghost@example.com"_s);
    guest.isGuest = true;
    EXPECT_EQ(adminDeleteTarget(guest, false), u"Guest abcdefgh"_s) << "never the guest's address";
    EXPECT_EQ(adminDeleteTarget(kUsers[0], false), u"anna@example.com"_s);
}

struct RemainingCase {
    // The distance from now to the deletion in milliseconds, negative once the moment has passed.
    qint64 leftMs;
    const char *label;
    bool dueSoon;
};
class AdminGuestRemaining : public ::testing::TestWithParam<RemainingCase> {};

TEST_P(AdminGuestRemaining, CountsHoursBelow48AndDaysFromThere)
{
    // Both functions take the present as an argument, so a fixed moment makes the cases
    // repeatable.
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    const QDateTime deleteAt = now.addMSecs(GetParam().leftMs);
    EXPECT_EQ(adminGuestRemainingLabel(deleteAt, now, false), QString::fromUtf8(GetParam().label));
    EXPECT_EQ(adminGuestDueSoon(deleteAt, now), GetParam().dueSoon);
}

constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kHour = 60 * kMinute;
// The cases sit on both sides of each limit. For 23 h 59 min the division gives 23, below 24, so
// it is due soon; 24 h is not. Exactly 0 left is not past yet and reads as 1 h. 6 days and 23 h
// are 167 hours, and 167 / 24 gives 6.
INSTANTIATE_TEST_SUITE_P(AdminGuestTable, AdminGuestRemaining,
    ::testing::Values(RemainingCase {-1, "With the next run", true}, RemainingCase {-50 * kHour, "With the next run", true},
        RemainingCase {0, "in 1 h", true}, RemainingCase {kHour, "in 1 h", true},
        RemainingCase {5 * kHour + 59 * kMinute, "in 5 h", true},
        RemainingCase {23 * kHour + 59 * kMinute, "in 23 h", true}, RemainingCase {24 * kHour, "in 24 h", false},
        RemainingCase {47 * kHour + 59 * kMinute, "in 47 h", false}, RemainingCase {48 * kHour, "in 2 days", false},
        RemainingCase {71 * kHour + 59 * kMinute, "in 2 days", false},
        RemainingCase {6 * 24 * kHour + 23 * kHour, "in 6 days", false}));

TEST(AdminGuestTable, TheRemainingTimeInGerman)
{
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0));
    // addDays keeps the time of day, so without a clock change this is 72 hours, and 72 / 24 gives
    // 3 days.
    EXPECT_EQ(adminGuestRemainingLabel(now.addDays(3), now, true), u"in 3 Tagen"_s);
    EXPECT_EQ(adminGuestRemainingLabel(now.addSecs(3 * 3600), now, true), u"in 3 Std."_s);
    EXPECT_EQ(adminGuestRemainingLabel(now.addSecs(-1), now, true), u"Beim nächsten Lauf"_s);
}

} // namespace
} // namespace kirt
