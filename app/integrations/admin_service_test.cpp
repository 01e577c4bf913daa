/*
 * Runs AdminService against a real local backend that the suite shares, once as an administrator
 * and once as an ordinary member. The suite's setup creates the accounts that the expected counts
 * rest on, and each test signs in through the process-wide SupabaseService before calling the
 * static methods. Results are checked as parsed models, refusals by the exact reason text that
 * reaches the operator. What one test writes stays in the shared backend for the next.
 */
#include "integrations/admin_service.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/picked_attachment.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "models/admin_dashboard_metrics.h"
#include "models/admin_mail.h"
#include "models/admin_revenue.h"
#include "models/admin_user.h"
#include "models/admin_user_detail.h"
#include "models/app_announcement.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kirt::testing::BackendUser;
using kirt::testing::runTask;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Returns an empty string when the task succeeds, so comparing with a reason also fails if the
// expected refusal did not happen. Exceptions of other types are not caught and fail the test,
// which keeps a transport error from passing as a refusal.
template<typename T> QString adminErrorOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const AdminError &error) {
        return error.message();
    }
    return {};
}

// The service on the process's backend client, signed in as the given user of one local backend
// shared by the suite.
class AdminServiceTest : public kirt::testing::BackendSuite {
protected:
    // Leaves three accounts behind: an administrator, a member with a display name, and a guest.
    // The expectations on user order, totals and administrators below depend on exactly this set.
    static void SetUpTestSuite()
    {
        BackendSuite::SetUpTestSuite();
        admin = backend->createUser({}, {{u"admin"_s, true}});
        member = backend->createUser({}, {{u"user_metadata"_s, QJsonObject {{u"display_name"_s, u"Mia"_s}}}});
        // A sign-up without email and password creates an anonymous account, which the console
        // lists as a guest.
        backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}});
    }
    void signIn(const BackendUser &user)
    {
        // The client is process-wide, so an earlier one has to go before a new one is set up.
        // Initialising must also come before requireClient(), which the password sign-in uses.
        SupabaseService::shutdown();
        runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));
    }
    void TearDown() override { SupabaseService::shutdown(); }

    // Static because SetUpTestSuite() fills them once, before a fixture object exists.
    static inline BackendUser admin;
    static inline BackendUser member;
    // Declared before the secret store, whose initialiser asks it for a path; the directory also
    // outlives the store.
    QTemporaryDir dir;
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
};

TEST_F(AdminServiceTest, ReadsTheConsoleDataAsAdmin)
{
    signIn(admin);
    const QList<AdminUser> users = runTask(AdminService::fetchUsers());
    // An assertion and not a plain expectation, because first() and last() below need a list that
    // is not empty.
    ASSERT_GE(users.size(), 3);
    EXPECT_FALSE(users.first().isGuest);
    EXPECT_TRUE(users.last().isGuest) << "guests come after the registered users";
    const auto mia = std::find_if(users.begin(), users.end(), [](const AdminUser &u) { return u.id == member.id; });
    ASSERT_NE(mia, users.end());
    EXPECT_EQ(mia->name, u"Mia"_s);
    EXPECT_TRUE(mia->emailConfirmed);

    const std::optional<AdminDashboardMetrics> metrics = runTask(AdminService::fetchMetrics());
    ASSERT_TRUE(metrics.has_value());
    // Two, although three accounts exist: the guest is not counted. The first funnel step further
    // down shows the same 2.
    EXPECT_EQ(metrics->totalUsers, 2);
    EXPECT_FALSE(metrics->series.isEmpty());

    const AdminUserDetail detail = runTask(AdminService::fetchUserDetail(member.id));
    EXPECT_EQ(detail.daily.size(), 30);

    runTask(AdminService::setAppVersion(u"1.12.0"_s));
    EXPECT_EQ(runTask(AdminService::fetchAppVersion()), u"1.12.0"_s);
    const AdminRevenueSummary revenue = runTask(AdminService::fetchRevenue());
    // Without purchases in the backend the parsed summary must equal a default-constructed one, so
    // no field may pick up a stray value.
    EXPECT_EQ(revenue, AdminRevenueSummary {});
    EXPECT_EQ(runTask(AdminService::fetchAdminIds()), QSet<QString> {admin.id});
    const auto funnel = runTask(AdminService::fetchProductFunnel());
    ASSERT_TRUE(funnel.has_value());
    ASSERT_EQ(funnel->size(), 6);
    EXPECT_EQ(funnel->first(), (std::pair<QString, qint64> {u"accounts"_s, 2}));
}

TEST_F(AdminServiceTest, MailsAnnouncementsAndRefusalsCarryTheBackendsReason)
{
    signIn(admin);
    // One of the two recipients exists and the other does not, so the mail to the member goes out
    // and the error counts 1.
    EXPECT_EQ(adminErrorOf(AdminService::sendEmail(u"Hallo"_s, u"Hi {name}"_s, {member.id, u"gone"_s})),
        u"admin_mail_partial_failure:1"_s);
    EXPECT_EQ(runTask(AdminService::sendEmail(u"Again"_s, u"Hi"_s, {member.id})), 1);
    const std::optional<QList<AdminMail>> log = runTask(AdminService::fetchMailLog());
    ASSERT_TRUE(log.has_value());
    ASSERT_GE(log->size(), 2);
    // The log runs from newest to oldest: the second mail comes first, and the partly failed one,
    // with the id it could not reach, follows at index 1.
    EXPECT_EQ(log->first().subject, u"Again"_s);
    EXPECT_EQ(log->at(1).failedUserIds, QStringList {u"gone"_s});

    AppAnnouncement announcement;
    announcement.title = u"Neu"_s;
    // Sixteen bytes in total: the eight-byte PNG signature followed by filler. That is enough for
    // the backend to store it under a name ending in ".png".
    announcement.imageUrl = runTask(AdminService::uploadAnnouncementImage(
        {u"a.png"_s, u"image/png"_s, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(8, 'x')}));
    EXPECT_TRUE(announcement.imageUrl.endsWith(u".png"_s));
    runTask(AdminService::saveAnnouncement(announcement, false));
    const QList<AppAnnouncement> announcements = runTask(AdminService::fetchAnnouncements());
    // The announcement was saved without an id from this test, so the fetched copy supplies the
    // one needed to delete it.
    ASSERT_EQ(announcements.size(), 1);
    EXPECT_EQ(announcements.first().imageUrl, announcement.imageUrl);
    runTask(AdminService::deleteAnnouncement(announcements.first().id));
    EXPECT_TRUE(runTask(AdminService::fetchAnnouncements()).isEmpty());

    // These refusals travel by two routes that must look the same to the operator: the edge
    // function's message through _call(), and the RPC's error through _callRefusable(), as with
    // "last_admin" and "invalid_version".
    EXPECT_EQ(adminErrorOf(AdminService::deleteUser(admin.id)), u"cannot_delete_self"_s);
    EXPECT_EQ(adminErrorOf(AdminService::createUser(u"x@example.com"_s, u"short"_s)), u"weak_password"_s);
    // The suite created a single administrator, so taking away this one's rights would leave none.
    EXPECT_EQ(adminErrorOf(AdminService::setAdmin(admin.id, false)), u"last_admin"_s);
    EXPECT_EQ(adminErrorOf(AdminService::setWindowsRelease(u"1.x"_s, {}, {})), u"invalid_version"_s);
    EXPECT_EQ(adminErrorOf(AdminService::syncPaddle()), u"payment_provider_not_configured"_s);
}

// The same missing right shows in three forms: AdminError from the edge function and the
// translated RPCs, the client's own BackendError from fetchAdminIds(), and an empty result from
// the funnel, which logs its failure and does not throw.
TEST_F(AdminServiceTest, NonAdminsMeetTheBackendsRefusal)
{
    signIn(member);
    EXPECT_EQ(adminErrorOf(AdminService::fetchUsers()), u"admin_required"_s);
    EXPECT_EQ(adminErrorOf(AdminService::fetchMetrics()), u"admin_required"_s);
    EXPECT_THROW(runTask(AdminService::fetchAdminIds()), BackendError);
    EXPECT_EQ(runTask(AdminService::fetchProductFunnel()), std::nullopt);
    EXPECT_EQ(adminErrorOf(AdminService::setMacRelease(u"2.0"_s, {}, {})), u"admin_required"_s);
}

} // namespace
} // namespace kirt
