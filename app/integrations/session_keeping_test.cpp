// The session kept across starts the way the app keeps it: the service's own secret store, the
// system's secret service first and the user-only file where none answers. The tests run with
// no session bus, so no secret service can answer.

#include "integrations/backend_client.h"
#include "integrations/backend_config.h"
#include "integrations/supabase_service.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::LocalBackend;
using kirt::testing::runTask;

namespace kirt {
namespace {

class SessionKeepingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A bus address where nothing listens: the system's secret service cannot answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kirt-no-session-bus");
        ASSERT_TRUE(_home.isValid());
        _previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(_home.path()));
        ASSERT_TRUE(_backend.start());
        _config = BackendConfig {QUrl(_backend.baseUrl()), _backend.anonKey()};
        SupabaseService::shutdown();
    }
    void TearDown() override
    {
        SupabaseService::shutdown();
        qputenv("XDG_DATA_HOME", _previousDataHome);
    }

    QString sessionFile() const
    {
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        return QDir(dataFolder).filePath(u"secrets/session"_s);
    }

    // The store writes after the sign-in has answered; waits for the file to hold (or lose) a
    // session of that user. The real-time limit only ends a test that hangs.
    bool waitForStoredUser(const QString &userId)
    {
        QDeadlineTimer limit(20000);
        while (!limit.hasExpired()) {
            QFile file(sessionFile());
            const bool present = file.open(QIODevice::ReadOnly);
            const QJsonObject stored = present ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
            if (userId.isEmpty() ? !present : stored.value(u"user"_s).toObject().value(u"id"_s) == userId)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }

    QTemporaryDir _home;
    QByteArray _previousDataHome;
    LocalBackend _backend;
    BackendConfig _config;
};

TEST_F(SessionKeepingTest, SignInKeepsTheSessionInAUserOnlyFileAndTheNextStartRestoresIt)
{
    const auto user = _backend.createUser(u"keeper@example.com"_s);
    runTask(SupabaseService::instance().initialize(_config));
    ASSERT_NE(SupabaseService::client(), nullptr);
    EXPECT_FALSE(SupabaseService::hasSession());

    runTask(SupabaseService::client()->signInWithPassword(user.email, user.password));
    ASSERT_TRUE(SupabaseService::hasSession());
    ASSERT_TRUE(waitForStoredUser(user.id)) << "no session in " << sessionFile().toStdString();

    QFile file(sessionFile());
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_FALSE(stored.value(u"refresh_token"_s).toString().isEmpty());

    // The next start: a fresh service over the same data folder signs the same user in again.
    SupabaseService::shutdown();
    runTask(SupabaseService::instance().initialize(_config));
    ASSERT_TRUE(SupabaseService::hasSession());
    EXPECT_EQ(SupabaseService::client()->userId(), user.id);
    // The restored session still opens the user's rows.
    const QJsonObject me = runTask(SupabaseService::client()->getUser());
    EXPECT_EQ(me.value(u"id"_s).toString(), user.id);

    // Signing out takes the secret away again.
    runTask(SupabaseService::client()->signOut());
    EXPECT_TRUE(waitForStoredUser(QString()));
}

} // namespace
} // namespace kirt
