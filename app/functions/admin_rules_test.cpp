/*
 * Checks the console's rules for euro amounts, the operators' mail log and the account table
 * against small hand-made data. The helpers build records from the few fields a case needs and
 * reduce a mail list to its ids, so that an expected order can be written as a plain string list.
 * Amounts and table sorts run from parameter tables, one row per test, while the mail rules use
 * logs written out inside the test. The tests share no state, so their order does not matter.
 */
#include "functions/admin_mail_log.h"
#include "functions/admin_user_sort.h"
#include "functions/euro_cents.h"
#include "models/admin_mail.h"
#include "models/admin_user.h"
#include "testing/case_name.h"
#include "testing/moments.h"
#include "testing/qt_printers.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::localAt;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct EuroCase {
    const char *name;
    qint64 cents;
    const char16_t *german;
    const char16_t *english;
};

class EuroCents : public ::testing::TestWithParam<EuroCase> { };

TEST_P(EuroCents, GroupsByThreesInBothLanguages)
{
    EXPECT_EQ(formatEuroCents(GetParam().cents, true), QString::fromUtf16(GetParam().german));
    EXPECT_EQ(formatEuroCents(GetParam().cents, false), QString::fromUtf16(GetParam().english));
}

// With -5 cents the whole euros are 0, which has no sign of its own, so the minus must come from
// the amount itself. 100000000 cents needs two group separators, 10000 cents none.
INSTANTIATE_TEST_SUITE_P(AdminRules, EuroCents,
    ::testing::Values(EuroCase {"Thousands", 123456, u"1.234,56 €", u"€1,234.56"},
        EuroCase {"Zero", 0, u"0,00 €", u"€0.00"}, EuroCase {"NegativeCents", -5, u"-0,05 €", u"-€0.05"},
        EuroCase {"Million", 100000000, u"1.000.000,00 €", u"€1,000,000.00"},
        EuroCase {"HundredEuros", 10000, u"100,00 €", u"€100.00"}),
    CaseName());

// The values are given by position, so their order must match the members of AdminMail; the third
// is left empty.
AdminMail mail(const QString &id, const QString &subject, std::optional<QDateTime> created, QStringList sent,
    QStringList failed = {})
{
    return AdminMail {id, subject, {}, created, sent, failed};
}

QStringList ids(const QList<AdminMail> &mails)
{
    QStringList out;
    for (const AdminMail &m : mails)
        out.append(m.id);
    return out;
}

TEST(AdminMailLog, NormalizesSubjects)
{
    EXPECT_EQ(normalizeMailSubject(u" Hello  World\n"_s), u"hello world"_s);
    EXPECT_EQ(normalizeMailSubject(u"   "_s), QString());
}

TEST(AdminMailLog, WhoGotASubjectCountsOnlyDeliveries)
{
    // Mails 1 to 3 share a subject once case and outer blanks are ignored. Mail 2 has no time, b
    // appears only as a failed recipient, and mail 4 is the newest but has another subject.
    const QList<AdminMail> log {mail(u"1"_s, u"News"_s, localAt(2025, 11, 1), {u"a"_s}, {u"b"_s}),
        mail(u"2"_s, u" news "_s, std::nullopt, {u"c"_s}), mail(u"3"_s, u"NEWS"_s, localAt(2025, 11, 5), {u"d"_s}),
        mail(u"4"_s, u"Other"_s, localAt(2025, 11, 9), {u"a"_s})};
    EXPECT_EQ(recipientsWhoGotSubject(log, u"news"_s, {u"d"_s, u"b"_s, u"c"_s, u"a"_s}),
        (QStringList {u"a"_s, u"c"_s, u"d"_s}));
    // The mail to c has no time and cannot supply a date, which leaves the one a got on 1
    // November.
    EXPECT_EQ(subjectLastSentTo(log, u"News"_s, {u"a"_s, u"c"_s}), localAt(2025, 11, 1));
    EXPECT_EQ(subjectLastSentTo(log, u"News"_s, {u"a"_s, u"d"_s}), localAt(2025, 11, 5));
    // No date for two different reasons: the mail to b failed, while c did get one, but without a
    // time.
    EXPECT_FALSE(subjectLastSentTo(log, u"News"_s, {u"b"_s}).has_value());
    EXPECT_FALSE(subjectLastSentTo(log, u"News"_s, {u"c"_s}).has_value());
    // A blank subject normalizes to an empty text and must match no mail.
    EXPECT_TRUE(recipientsWhoGotSubject(log, u"  "_s, {u"a"_s}).isEmpty());
    EXPECT_FALSE(subjectLastSentTo(log, u"  "_s, {u"a"_s}).has_value());
}

TEST(AdminMailLog, MailsPerAccountNewestFirst)
{
    // The newest mail failed for a but reached b, so a list that counts failures and one that does
    // not give different results for a.
    const QList<AdminMail> log {mail(u"old"_s, u"A"_s, localAt(2025, 1, 1), {u"a"_s}),
        mail(u"untimed"_s, u"B"_s, std::nullopt, {u"a"_s, u"b"_s}),
        mail(u"new"_s, u"C"_s, localAt(2025, 3, 1), {u"b"_s}, {u"a"_s})};
    EXPECT_EQ(ids(mailsAddressedTo(log, u"a"_s)), (QStringList {u"new"_s, u"old"_s, u"untimed"_s}));
    const auto delivered = deliveredMailsByUser(log);
    ASSERT_EQ(delivered.size(), 2);
    // b leads although the log names a first: the newest mail delivered to b is from March, the
    // newest delivered to a from January.
    EXPECT_EQ(delivered.at(0).first, u"b"_s);
    EXPECT_EQ(ids(delivered.at(0).second), (QStringList {u"new"_s, u"untimed"_s}));
    EXPECT_EQ(delivered.at(1).first, u"a"_s);
    EXPECT_EQ(ids(delivered.at(1).second), (QStringList {u"old"_s, u"untimed"_s}));
}

// The address doubles as the id, and the one date fills both createdAt and lastActiveAt.
AdminUser account(const QString &email, const QString &name = {}, std::optional<QDateTime> created = std::nullopt,
    qint64 items = 0, bool confirmed = true)
{
    AdminUser u;
    u.id = email;
    u.email = email;
    u.name = name;
    u.createdAt = created;
    u.lastActiveAt = created;
    u.totalNodes = items;
    u.emailConfirmed = confirmed;
    return u;
}

struct SortCase {
    const char *name;
    const char *column;
    bool ascending;
    QStringList order;
};

class AdminUserSorting : public ::testing::TestWithParam<SortCase> { };

TEST_P(AdminUserSorting, OrdersByColumnWithEmailTieBreak)
{
    // Two accounts tie at 5 items, two have no date, and C@x would come before a@x by plain
    // character code, so ties, missing dates and case folding all decide places.
    const QList<AdminUser> accounts {account(u"d@x"_s, u"Zoe"_s, localAt(2025, 2, 1), 5),
        account(u"C@x"_s, {}, std::nullopt, 5, false), account(u"b@x"_s, u" anna "_s, localAt(2025, 3, 1), 1),
        account(u"a@x"_s, u"Ben"_s, std::nullopt, 9)};
    QStringList order;
    for (const AdminUser &u : sortAdminUsers(accounts, QString::fromLatin1(GetParam().column), GetParam().ascending))
        order.append(u.email);
    EXPECT_EQ(order, GetParam().order);
}

// By name the keys are anna, ben, c@x and zoe, since the address stands in for the missing name.
// Reversing "created" swaps b and d but leaves a and C at the end.
INSTANTIATE_TEST_SUITE_P(AdminRules, AdminUserSorting,
    ::testing::Values(SortCase {"NameAscending", "name", true, {u"b@x"_s, u"a@x"_s, u"C@x"_s, u"d@x"_s}},
        SortCase {"CreatedDescendingUndatedLast", "created", false, {u"b@x"_s, u"d@x"_s, u"a@x"_s, u"C@x"_s}},
        SortCase {"CreatedAscendingUndatedLast", "created", true, {u"d@x"_s, u"b@x"_s, u"a@x"_s, u"C@x"_s}},
        SortCase {"ItemsDescendingTiesByEmail", "items", false, {u"a@x"_s, u"C@x"_s, u"d@x"_s, u"b@x"_s}},
        SortCase {"StatusAscending", "status", true, {u"C@x"_s, u"a@x"_s, u"b@x"_s, u"d@x"_s}},
        SortCase {"UnknownColumnKeepsOrder", "email", true, {u"d@x"_s, u"C@x"_s, u"b@x"_s, u"a@x"_s}}),
    CaseName());

TEST(AdminUserSort, HelpersFollowTheTable)
{
    EXPECT_EQ(adminUserSortName(account(u"Mail@X"_s)), u"mail@x"_s);
    EXPECT_EQ(adminUserCompareDates(localAt(2025, 1, 1), std::nullopt), 0);
    EXPECT_LT(adminUserCompareDates(localAt(2025, 1, 1), localAt(2025, 1, 2)), 0);
    EXPECT_TRUE(adminUserSortStartsAscending(u"name"_s));
    EXPECT_FALSE(adminUserSortStartsAscending(u"items"_s));
}

} // namespace
} // namespace kirt
