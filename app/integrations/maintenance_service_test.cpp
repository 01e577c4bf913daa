// The maintenance notice against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/maintenance_service.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// A notice that differs from the default one in its enabled flag and texts, so a test can tell
// whether it was applied. The image address stays empty unless a test needs one.
MaintenanceNotice enabledNotice(const QString &imageUrl = {})
{
    return {true, u"Wartung"_s, u"Bis 14 Uhr"_s, u"Maintenance"_s, u"Until 2 pm"_s, imageUrl};
}

// The notice as compact JSON text, for seeding the store as if an earlier run had kept it.
QString cachedText(const MaintenanceNotice &notice)
{
    return QString::fromUtf8(QJsonDocument(notice.toJson()).toJson(QJsonDocument::Compact));
}

// None means that nothing was stored under the key, which keeps that case apart from a stored
// notice that is switched off.
std::optional<MaintenanceNotice> cachedNotice(const DeviceStore &store)
{
    const std::optional<QString> text = store.getString(MaintenanceService::cacheKey);
    if (!text)
        return std::nullopt;
    return MaintenanceNotice::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
}

class MaintenanceServiceTest : public ::testing::Test {
protected:
    // Must run before a test dereferences adminClient, which is null until then.
    void signInAdmin() { adminClient = backend.signInAdmin(); }

    SignedInBackend backend;
    // Declared after backend, so it is destroyed before it.
    std::unique_ptr<BackendClient> adminClient;
};

TEST_F(MaintenanceServiceTest, StartWithoutCacheLoadsTheOffNoticeAndKeepsIt)
{
    MaintenanceService service(&backend.client);
    QSignalSpy changed(&service, &MaintenanceService::noticeChanged);
    service.start(backend.prefs);
    EXPECT_EQ(changed.size(), 0); // nothing kept yet
    // start() has already begun a read of its own. This one takes a higher number, so the earlier
    // answer is either applied before it or dropped.
    backend.run(service.refresh());
    EXPECT_EQ(service.notice(), MaintenanceNotice {});
    EXPECT_EQ(cachedNotice(backend.prefs), MaintenanceNotice {});
    // The first apply emits even when the loaded notice equals the default one, because the
    // service had applied nothing before.
    EXPECT_GE(changed.size(), 1);
}

TEST_F(MaintenanceServiceTest, OfflineStartShowsTheKeptNoticeAtOnceAndKeepsItWhileRefreshesFail)
{
    backend.prefs.setString(MaintenanceService::cacheKey, cachedText(enabledNotice()));
    BackendClient offline(BackendClient::Options {{kirt::testing::unreachableBackendAddress(), u"key"_s}});
    MaintenanceService service(&offline);
    QSignalSpy changed(&service, &MaintenanceService::noticeChanged);
    service.start(backend.prefs);
    // Shown before any answer could have come.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(service.notice(), enabledNotice());
    // refresh() logs its failure instead of throwing, so each run returns normally and leaves the
    // notice and the kept copy alone.
    for (int i = 0; i < 3; ++i)
        backend.run(service.refresh());
    EXPECT_EQ(service.notice(), enabledNotice());
    EXPECT_EQ(cachedNotice(backend.prefs), enabledNotice());
}

TEST_F(MaintenanceServiceTest, UnreadableKeptCopiesAreIgnored)
{
    BackendClient offline(BackendClient::Options {{kirt::testing::unreachableBackendAddress(), u"key"_s}});
    // The first text is not JSON, the second is an array and the third a bare string; start()
    // applies only a copy whose root is an object.
    for (const QString &kept : {u"{not json"_s, u"[true]"_s, u"\"enabled\""_s}) {
        backend.prefs.setString(MaintenanceService::cacheKey, kept);
        MaintenanceService service(&offline);
        service.start(backend.prefs);
        EXPECT_EQ(service.notice(), MaintenanceNotice {}) << qPrintable(kept);
        backend.run(service.refresh());
    }
}

// Follows a save along both of its ways: into the admin's own service and device store at once,
// and through the backend to a second service with another client.
TEST_F(MaintenanceServiceTest, AdminSavePublishesForEveryoneAndIsKept)
{
    signInAdmin();
    MaintenanceService adminService(&*adminClient);
    adminService.start(backend.prefs);
    backend.run(adminService.refresh());
    backend.run(adminService.save(enabledNotice(u"https://cdn.example/wartung.png"_s)));
    EXPECT_EQ(adminService.notice(), enabledNotice(u"https://cdn.example/wartung.png"_s));
    EXPECT_EQ(cachedNotice(backend.prefs), adminService.notice());

    // Another user's app picks it up with its next refresh.
    MaintenanceService userService(&backend.client);
    // This service was never started, so it has no store to read from; its notice can only have
    // come from the backend.
    backend.run(userService.refresh());
    EXPECT_EQ(userService.notice(), adminService.notice());
}

// The start's own read may answer after a save has landed (it did on a busy machine): its older
// answer must not put back the notice the save replaced, on screen or in the kept copy.
TEST_F(MaintenanceServiceTest, AReadBegunBeforeASaveNeverUndoesIt)
{
    signInAdmin();
    MaintenanceService service(&*adminClient);
    service.start(backend.prefs);
    // The task runs up to its first wait at once and so takes its number before the save: start()
    // took 1, this read takes 2.
    QCoro::Task<void> early = service.refresh();
    // Landing raises the number to 3, so the early read, still holding 2, drops its answer if it
    // comes later. If it came first, the save simply replaces it.
    backend.run(service.save(enabledNotice()));
    backend.run(std::move(early));
    EXPECT_EQ(service.notice(), enabledNotice());
    EXPECT_EQ(cachedNotice(backend.prefs), enabledNotice());
    // A read begun after the save applies as usual.
    backend.run(service.refresh());
    EXPECT_EQ(service.notice(), enabledNotice());
}

// Covers two grounds for refusal: a user who is no administrator sending a valid notice, and an
// administrator sending an image address without https. Each message is compared whole, so added
// words would fail the test.
TEST_F(MaintenanceServiceTest, RefusedSaveReportsOnlyTheBackendsReasonAndAppliesNothing)
{
    signInAdmin();
    struct Case {
        BackendClient *client;
        MaintenanceNotice notice;
        QString message;
    };
    const Case cases[] = {
        {&backend.client, enabledNotice(), u"admin_required"_s},
        {&*adminClient, enabledNotice(u"http://cdn.example/wartung.png"_s), u"image_url_not_https"_s},
    };
    for (const Case &c : cases) {
        MaintenanceService service(c.client);
        service.start(backend.prefs);
        backend.run(service.refresh());
        // Created after the refresh, so that it counts only signals caused by the save.
        QSignalSpy changed(&service, &MaintenanceService::noticeChanged);
        try {
            backend.run(service.save(c.notice));
            // Reached only when save() returns normally; without it a save that went through would
            // skip the message check unnoticed.
            ADD_FAILURE() << "the save was not refused";
        } catch (const OperatorChangeRefused &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(service.notice(), MaintenanceNotice {});
        EXPECT_EQ(cachedNotice(backend.prefs), MaintenanceNotice {});
    }
    // The backend kept the notice as it was.
    MaintenanceService reader(&backend.client);
    // Read with a fresh service, since the services above could hold an unchanged notice even if
    // the backend had stored the refused one.
    backend.run(reader.refresh());
    EXPECT_FALSE(reader.notice().enabled);
}

TEST_F(MaintenanceServiceTest, UnreachableBackendOnSaveIsPassedOnUnchanged)
{
    BackendClient offline(BackendClient::Options {{kirt::testing::unreachableBackendAddress(), u"key"_s}});
    MaintenanceService service(&offline);
    // No answer means status 0, which save() rethrows as it is. An OperatorChangeRefused is not a
    // BackendError and would fail here.
    EXPECT_THROW(backend.run(service.save(enabledNotice())), BackendError);
    EXPECT_EQ(service.notice(), MaintenanceNotice {});
}

} // namespace
} // namespace kirt
