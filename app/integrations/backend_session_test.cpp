// Session handling, auth links and the service facade, where no backend needs to answer:
// the backend is an address where nothing listens.

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/edge_function.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "support/iso_date.h"
#include "testing/case_name.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/unreachable_backend.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kirt::testing::runTask;
using kirt::testing::TestClock;
using kirt::testing::unreachableBackendAddress;

using kirt::testing::CaseName;

namespace kirt {
namespace {

// The fixture gives each test its own secret store on disk and a clock that moves only when the
// test advances it. The tests create their clients as locals, so these are gone before the store
// and the clock they work with.
class OfflineClientTest : public ::testing::Test {
protected:
    OfflineClientTest() : _clock(QDateTime(QDate(2025, 3, 4), QTime(9, 0))) { }

    // Call this before restoreSession(), which reads the "session" entry. The expiry counts from
    // the test clock, so 120 means two minutes after its current time. A failed write ends only
    // this helper, since ASSERT_TRUE returns from the function it stands in, and the test itself
    // runs on.
    void storeSession(qint64 secondsLeft, bool anonymous = false)
    {
        const QJsonObject stored {
            {u"access_token"_s, u"access-1"_s},
            {u"refresh_token"_s, u"refresh-1"_s},
            {u"token_type"_s, u"bearer"_s},
            {u"expires_at"_s, formatUtcIso(_clock.now().addSecs(secondsLeft))},
            {u"user"_s, QJsonObject {{u"id"_s, u"user-1"_s}, {u"is_anonymous"_s, anonymous}}},
        };
        ASSERT_TRUE(runTask(_secrets.write(u"session"_s, QString::fromUtf8(QJsonDocument(stored).toJson()))));
    }

    BackendClient::Options options() { return {{unreachableBackendAddress(), u"anon-key"_s}, &_secrets, 5000ms}; }

    QTemporaryDir _dir;
    TestClock _clock;
    // Its path comes from _dir, so it has to stay declared after it; members are initialised in
    // the order of declaration.
    SecretStore _secrets {u"kirt-test"_s, _dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
};

TEST_F(OfflineClientTest, ARestoredSessionSurvivesAnUnreachableBackend)
{
    storeSession(120);
    BackendClient client(options());
    QSignalSpy events(&client, &BackendClient::authStateChanged);
    runTask(client.restoreSession());
    ASSERT_TRUE(client.hasSession());
    EXPECT_EQ(client.userId(), u"user-1"_s);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().first().value<AuthChangeEvent>(), AuthChangeEvent::InitialSession);

    // The renewal is due a minute before expiry; the backend does not answer.
    QSignalSpy refreshed(&client, &BackendClient::refreshDone);
    // With 120 seconds left and a minute's margin the renewal falls at 60 seconds: 59 must not
    // start it, one more must.
    _clock.advance(59s);
    EXPECT_EQ(refreshed.size(), 0);
    _clock.advance(1s);
    // The timer follows the test clock, but the failed connection is reported through the real
    // event loop, hence a wait in real time.
    ASSERT_TRUE(refreshed.wait(5000));
    EXPECT_TRUE(client.hasSession()) << "an unreachable backend must not sign the user out";
    EXPECT_EQ(client.session()->refreshToken, u"refresh-1"_s);
    // Still only the InitialSession event: a failed renewal is not announced as a change of the
    // session.
    EXPECT_EQ(events.size(), 1);
    EXPECT_TRUE(runTask(_secrets.read(u"session"_s)).has_value());

    // It is tried again later.
    _clock.advance(30s);
    // wait() returns true only for a signal emitted during the wait, so this proves a second
    // attempt and does not count the first one again.
    ASSERT_TRUE(refreshed.wait(5000));
    EXPECT_TRUE(client.hasSession());
}

TEST_F(OfflineClientTest, RequestsFailWithoutAnswerAsUnreachable)
{
    // An hour is far from the renewal margin, so the failure below comes from the request itself.
    storeSession(3600);
    BackendClient client(options());
    runTask(client.restoreSession());
    try {
        runTask(client.from(u"nodes"_s).select(u"id"_s).fetch());
        // Reached only if the fetch does not throw.
        FAIL();
    } catch (const BackendError &error) {
        // Status 0 stands for no HTTP answer at all; the code then names the kind of failure.
        EXPECT_EQ(error.status(), 0);
        EXPECT_EQ(error.code(), u"network_error"_s);
        EXPECT_TRUE(error.isUnreachable());
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(u"127.0.0.1"_s)) << "no address in error texts";
    }
    // Edge functions report the same dead backend through their own error type, so callers of the
    // two paths need different handlers.
    EXPECT_THROW(runTask(client.invokeFunction(u"userjot"_s)), EdgeFunctionError);
    // Sending takes nothing away from the session or the key.
    EXPECT_EQ(client.session()->accessToken, u"access-1"_s);
    EXPECT_EQ(client.config().anonKey, u"anon-key"_s);
}

TEST_F(OfflineClientTest, ABrokenStoredSessionIsDropped)
{
    // The entry is valid JSON but has neither refresh token, expiry nor user, so no session can be
    // built from it.
    ASSERT_TRUE(runTask(_secrets.write(u"session"_s, u"{\"access_token\":\"a\"}"_s)));
    BackendClient client(options());
    runTask(client.restoreSession());
    EXPECT_FALSE(client.hasSession());
    // The entry itself has to go too, or the next start would read the same broken data.
    EXPECT_EQ(runTask(_secrets.read(u"session"_s)), std::nullopt);
}

// One link and the code expected as the first argument of authCallbackFailed; the name labels the
// test and its failure message.
struct LinkFailureCase {
    const char *name;
    const char *link;
    const char *code;
};

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class UnusableAuthLink : public OfflineClientTest, public ::testing::WithParamInterface<LinkFailureCase> { };

TEST_P(UnusableAuthLink, BecomesAnAuthEventNotASession)
{
    BackendClient client(options());
    QSignalSpy failures(&client, &BackendClient::authCallbackFailed);
    // True says that the link belonged to the client, not that the sign-in worked.
    EXPECT_TRUE(runTask(client.handleIncomingLink(QUrl(QString::fromUtf8(GetParam().link)))));
    ASSERT_EQ(failures.size(), 1) << GetParam().name;
    EXPECT_EQ(failures.first().first().toString(), QString::fromUtf8(GetParam().code));
    EXPECT_FALSE(client.hasSession());
}

// The cases fix which code is reported: error_code wins over error (otp_expired, not
// access_denied), error serves when it stands alone, and both query and fragment are read.
// Complete tokens in a link are refused as well, because no sign-in was waiting for them.
INSTANTIATE_TEST_SUITE_P(Links, UnusableAuthLink,
    ::testing::Values(
        LinkFailureCase {"ExpiredEMailLink",
            "kirt://login-callback?error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid",
            "otp_expired"},
        LinkFailureCase {"OnlyAnError", "kirt://login-callback#error=server_error", "server_error"},
        LinkFailureCase {"ACodeForAFlowThisAppNeverStarted", "kirt://login-callback?code=abc", "flow_state_not_found"},
        LinkFailureCase {"TokensNobodyAskedFor",
            "kirt://login-callback#access_token=a&refresh_token=r&expires_in=3600&token_type=bearer",
            "unrequested_sign_in"}),
    CaseName());

TEST_F(OfflineClientTest, TheErrorDescriptionReadsAsWords)
{
    BackendClient client(options());
    QSignalSpy failures(&client, &BackendClient::authCallbackFailed);
    runTask(client.handleIncomingLink(
        QUrl(u"kirt://login-callback?error_code=otp_expired&error_description=Email+link+is+invalid"_s)));
    ASSERT_EQ(failures.size(), 1);
    // The second argument is the description. Qt's URL classes leave a plus sign as it is, so
    // turning it into a space takes a step of its own.
    EXPECT_EQ(failures.first().at(1).toString(), u"Email link is invalid"_s);
}

TEST_F(OfflineClientTest, LinksOfTheConnectFlowsAreLeftToTheApp)
{
    BackendClient client(options());
    QSignalSpy failures(&client, &BackendClient::authCallbackFailed);
    EXPECT_FALSE(runTask(client.handleIncomingLink(QUrl(u"kirt://google?code=abc"_s))));
    // The host alone does not make a link the client's: without an error, a code or tokens it is
    // passed on, and no failure is signalled.
    EXPECT_FALSE(runTask(client.handleIncomingLink(QUrl(u"kirt://login-callback?status=ok"_s))));
    EXPECT_EQ(failures.size(), 0);
}

// The service is shared by the whole process and is handed a pointer to the fixture's store. A
// derived destructor runs before the base members are destroyed, so the shutdown happens while
// store and clock still exist.
class ServiceTest : public OfflineClientTest {
protected:
    ~ServiceTest() override { SupabaseService::shutdown(); }
};

TEST_F(ServiceTest, BeforeInitialisationThereIsNoSessionAndNoClient)
{
    // Clears whatever state an earlier test in the same process may have left.
    SupabaseService::shutdown();
    EXPECT_FALSE(SupabaseService::hasSession());
    EXPECT_FALSE(SupabaseService::isGuestSession());
    // The returned connection converts to false when nothing was connected.
    EXPECT_FALSE(SupabaseService::listenPasswordRecovery([] {}));
    EXPECT_EQ(SupabaseService::client(), nullptr);
    // client() reports absence as null, requireClient() by throwing; the edge function call below
    // fails in the throwing way too.
    EXPECT_THROW(SupabaseService::requireClient(), BackendError);
    EXPECT_THROW(runTask(invokeEdgeFunction(u"userjot"_s, QJsonObject {{u"action"_s, u"identify"_s}})), BackendError);
}

TEST_F(ServiceTest, AfterInitialisationItAnswersFromTheRestoredSession)
{
    storeSession(3600, /*anonymous=*/true);
    runTask(SupabaseService::instance().initialize({unreachableBackendAddress(), u"anon-key"_s}, &_secrets));
    EXPECT_TRUE(SupabaseService::hasSession());
    EXPECT_TRUE(SupabaseService::isGuestSession());
    int recoveries = 0;
    const QMetaObject::Connection subscription = SupabaseService::listenPasswordRecovery([&] { ++recoveries; });
    EXPECT_TRUE(subscription);
    // The signals are emitted by hand, as no backend can cause them. The listener must ignore
    // TokenRefreshed and count only PasswordRecovery, so two events give one call.
    emit SupabaseService::client()->authStateChanged(AuthChangeEvent::TokenRefreshed);
    emit SupabaseService::client()->authStateChanged(AuthChangeEvent::PasswordRecovery);
    EXPECT_EQ(recoveries, 1);
    QObject::disconnect(subscription);
    emit SupabaseService::client()->authStateChanged(AuthChangeEvent::PasswordRecovery);
    EXPECT_EQ(recoveries, 1);

    // A second initialisation keeps the client it has.
    BackendClient *first = SupabaseService::client();
    // The different key would call for a new client if the second call were not ignored.
    runTask(SupabaseService::instance().initialize({unreachableBackendAddress(), u"other"_s}, &_secrets));
    EXPECT_EQ(SupabaseService::client(), first);
}

// Ends once the fetch has failed or answered; a coroutine left waiting forever would never set it.
QCoro::Task<void> fetchNodes(BackendClient *client, std::shared_ptr<int> finished)
{
    try {
        const RestQuery query = client->from(u"nodes"_s).select(u"id"_s);
        co_await query.fetch();
    } catch (const std::exception &) { }
    // The error is swallowed above so that failure and success both arrive here.
    ++*finished;
}

TEST_F(OfflineClientTest, AClientClosedDuringARenewalEndsEveryWaitingRequest)
{
    // A backend that takes the renewal and never answers it.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which serverPort() returns for the client's
    // address.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        // One signal may stand for several connections, hence the loop. The socket is captured by
        // value because the loop variable is gone when data arrives.
        while (QTcpSocket *socket = silent.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] { received += socket->readAll(); });
    });
    // Five seconds lie inside the one minute margin, so the token must be renewed before a request
    // may leave.
    storeSession(5);
    auto client = std::make_unique<BackendClient>(BackendClient::Options {
        {QUrl(u"http://127.0.0.1:%1"_s.arg(silent.serverPort())), u"anon-key"_s}, &_secrets, 5000ms});
    runTask(client->restoreSession());
    ASSERT_TRUE(client->hasSession());

    // The first request starts the renewal; the second waits for it.
    auto finished = std::make_shared<int>(0);
    // A QCoro task runs at the call up to its first suspension, so both requests are under way
    // before the event loop turns.
    QCoro::Task<void> renewing = fetchNodes(client.get(), finished);
    QCoro::Task<void> waiting = fetchNodes(client.get(), finished);
    // Closing earlier could miss the case under test; here the renewal has reached the server and
    // both requests hang on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.contains("grant_type=refresh_token"); }, 5000));
    EXPECT_EQ(*finished, 0);

    // Destroys the client while two coroutines are suspended in its calls; each must be resumed
    // with an error, which brings the counter to 2.
    client.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return *finished == 2; }, 5000));
    EXPECT_FALSE(received.contains("/rest/v1/nodes")) << "nothing is sent once the client is closing";
}

// With succeedOn 3 the calls throw "attempt 1" and "attempt 2", then return 30. The counter is
// shared, since each attempt is a new coroutine.
QCoro::Task<int> failingUntil(std::shared_ptr<int> attempts, int succeedOn)
{
    ++*attempts;
    if (*attempts < succeedOn)
        throw BackendError(400, u"P0001"_s, u"attempt "_s + QString::number(*attempts));
    co_return *attempts * 10;
}

QCoro::Task<int> failingWith(std::shared_ptr<int> attempts, BackendError error)
{
    ++*attempts;
    throw error;
    // Never reached, but it makes the function a coroutine, so the error is stored in the task
    // instead of being thrown at the caller.
    co_return 0;
}

TEST(RetryRefused, WaitsFourHundredThenEightHundredMilliseconds)
{
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    auto attempts = std::make_shared<int>(0);
    auto task = SupabaseService::retryRefused<int>([attempts] { return failingUntil(attempts, 3); });
    // The first attempt runs at the call, before the clock moves.
    EXPECT_EQ(*attempts, 1);
    clock.advance(399ms);
    EXPECT_EQ(*attempts, 1);
    clock.advance(1ms);
    EXPECT_EQ(*attempts, 2);
    // The second wait counts from the second attempt, so the third comes 400 + 800 = 1200
    // milliseconds after the start.
    clock.advance(799ms);
    EXPECT_EQ(*attempts, 2);
    clock.advance(1ms);
    EXPECT_EQ(*attempts, 3);
    EXPECT_EQ(runTask(std::move(task)), 30);
}

TEST(RetryRefused, RethrowsTheThirdError)
{
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    auto attempts = std::make_shared<int>(0);
    auto task = SupabaseService::retryRefused<int>([attempts] { return failingUntil(attempts, 99); });
    // One step covers both waits: the timer set at 400 falls due at 1200, within the same advance.
    clock.advance(1200ms);
    EXPECT_EQ(*attempts, 3);
    clock.advance(10s);
    EXPECT_EQ(*attempts, 3);
    try {
        runTask(std::move(task));
        FAIL();
    } catch (const BackendError &error) {
        // The caller gets the last error, not the first.
        EXPECT_EQ(error.message(), u"attempt 3"_s);
    }
}

TEST(RetryRefused, AClosedClientOrAChangedSessionIsNotTriedAgain)
{
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    // All three have status 0. The second carries the same code as an unreachable backend, so only
    // its message sets it apart.
    const QList<std::pair<const char *, BackendError>> cases {
        {"closed before the request", BackendError(0, u"client_closed"_s, u"The backend client is gone"_s)},
        {"closed while the request waited", BackendError(0, u"network_error"_s, u"ClientClosed"_s)},
        {"signed out or switched before the request left",
            BackendError(0, BackendClient::sessionChangedCode, u"The session changed"_s)},
    };
    for (const auto &[name, error] : cases) {
        auto attempts = std::make_shared<int>(0);
        auto task = SupabaseService::retryRefused<int>([=] { return failingWith(attempts, error); });
        // Checked before the task is awaited: a planned retry would already have left its timer on
        // the clock.
        EXPECT_EQ(clock.pendingTimers(), 0) << "no wait for a second attempt: " << name;
        try {
            runTask(std::move(task));
            // Unlike FAIL(), this does not return, so the remaining cases still run.
            ADD_FAILURE() << name;
        } catch (const BackendError &thrown) {
            EXPECT_EQ(thrown.code(), error.code()) << name;
        }
        EXPECT_EQ(*attempts, 1) << name;
    }
}

TEST(RetryRefused, TheFirstSuccessEndsTheCallAtOnce)
{
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    auto attempts = std::make_shared<int>(0);
    EXPECT_EQ(runTask(SupabaseService::retryRefused<int>([attempts] { return failingUntil(attempts, 1); })), 10);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

} // namespace
} // namespace kirt
