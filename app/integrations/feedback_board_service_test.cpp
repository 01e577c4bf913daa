// The feedback board: addresses, the browser fallback and the identity token from the real
// local backend.

#include "integrations/backend_client.h"
#include "integrations/feedback_board_service.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"

#include <QCoroTask>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using kirt::testing::LocalBackend;
using kirt::testing::runTask;

namespace kirt {
namespace {

// The feedback page and the board are on different hosts, so the board itself counts as a foreign
// origin in the token tests.
const ProductAddresses addresses {QUrl(u"https://site.example"_s), QUrl(u"https://site.example/app/feedback.html"_s),
    QUrl(u"https://board.example"_s)};
// The page address as the service builds it for the "feedback" section in the light theme and
// English.
const QUrl feedbackPage(u"https://site.example/app/feedback.html?to=feedback&theme=light&lang=en"_s);

// A view with a web-view dialog that asks for its page data once, as the feedback page does
// when it loads, and then closes.
class RecordingHost : public WebViewHost {
public:
    bool isMounted() const override { return mounted; }
    QString languageCode() const override { return language; }
    QCoro::Task<void> showWebView(QString shownTitle, QUrl address, PageData pageData) override
    {
        title = shownTitle;
        shown = address;
        // Asks in the name of the feedback page whatever address was shown; the token check
        // ignores the query, so other sections work as well. The answer is awaited before the
        // dialog closes, so data is set once open has completed.
        data = co_await pageData(feedbackPage);
    }

    bool mounted = true;
    // Left empty it stands for a view without a locale, for which the service falls back to "en".
    QString language;
    QString title;
    QUrl shown;
    QJsonValue data;
};

struct Launches {
    QList<QUrl> opened;
    bool result = true;
    bool fail = false;
};

// The launcher keeps a reference, so the Launches object must outlive the service that holds it.
UserJotService::BrowserLauncher recordingLauncher(Launches &launches)
{
    return [&launches](const QUrl &url) {
        if (launches.fail)
            throw std::runtime_error("no browser");
        launches.opened.append(url);
        return launches.result;
    };
}

struct AddressCase {
    const char *section;
    bool dark;
    const char *language;
    // Compared as one string, which fixes the order of the parameters as well as their values.
    const char *query;
    const char *boardPath;
};

class FeedbackAddresses : public ::testing::TestWithParam<AddressCase> { };

TEST_P(FeedbackAddresses, PageQueryAndBoardPath)
{
    // Building addresses needs no backend, so a null client is enough.
    const UserJotService service(nullptr, addresses);
    const AddressCase &c = GetParam();
    const QUrl page = service.feedbackPageUrl(QString::fromUtf8(c.section), c.dark, QString::fromUtf8(c.language));
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), u"https://site.example/app/feedback.html"_s);
    EXPECT_EQ(page.query(), QString::fromUtf8(c.query));
    EXPECT_EQ(service.boardSiteUrl(QString::fromUtf8(c.section)).toString(),
        u"https://board.example"_s + QString::fromUtf8(c.boardPath));
}

// Only "roadmap" and "updates" have a page of their own on the board; the other two sections share
// its root.
INSTANTIATE_TEST_SUITE_P(UserJotService, FeedbackAddresses,
    ::testing::Values(AddressCase {"roadmap", true, "de", "to=roadmap&theme=dark&lang=de", "/roadmap"},
        AddressCase {"updates", false, "en", "to=updates&theme=light&lang=en", "/updates"},
        AddressCase {"feedback", false, "en", "to=feedback&theme=light&lang=en", "/"},
        AddressCase {"messages", true, "en", "to=messages&theme=dark&lang=en", "/"}));

TEST(UserJotService, TokenGoesOnlyToTheFeedbackPagesOwnHttpsOrigin)
{
    const UserJotService service(nullptr, addresses);
    EXPECT_TRUE(service.mayReceiveIdentityToken(feedbackPage));
    // An upper-case host, the default port written out and another path still make the same
    // origin.
    EXPECT_TRUE(service.mayReceiveIdentityToken(QUrl(u"https://SITE.example:443/app/other.html"_s)));
    // The first four change the scheme, the host, the port, and the host by appending to it, which
    // shows that the whole name is compared and not just its start. The last has neither https nor
    // a host.
    for (const QString &other : {u"http://site.example/app/feedback.html"_s, u"https://board.example/"_s,
             u"https://site.example:8443/app/feedback.html"_s, u"https://site.example.evil.example/"_s,
             u"file:///app/feedback.html"_s})
        EXPECT_FALSE(service.mayReceiveIdentityToken(QUrl(other))) << qPrintable(other);
}

class UserJotServiceTest : public ::testing::Test {
protected:
    // Starts the server before the client is built from its address and key. Derived fixtures pass
    // a configuration to change what the backend can do.
    explicit UserJotServiceTest(const QJsonObject &config = {}) : server(config)
    {
        EXPECT_TRUE(server.start());
        client = std::make_unique<BackendClient>(BackendClient::Options {{QUrl(server.baseUrl()), server.anonKey()}});
        // Notes the path of each request the client sends, so tests can tell whether the backend
        // was asked at all.
        QObject::connect(client.get(), &BackendClient::requestSent, client.get(),
            [this](const HttpRequest &request) { requests.append(request.path); });
    }
    void signIn(const QJsonObject &extra = {})
    {
        const auto user = server.createUser({}, extra);
        runTask(client->signInWithPassword(user.email, user.password));
        // Drops the requests made by signing in, so a test sees only its own.
        requests.clear();
    }
    qsizetype identifyCalls() const { return requests.count(u"/functions/v1/userjot"_s); }

    LocalBackend server;
    std::unique_ptr<BackendClient> client;
    QStringList requests;
    Launches launches;
};

TEST_F(UserJotServiceTest, SignedOutPageGetsAnEmptyTokenWithoutACall)
{
    UserJotService service(client.get(), addresses, recordingLauncher(launches));
    RecordingHost host;
    // The host closes by itself after one request for data, so open completes with true.
    EXPECT_TRUE(runTask(service.open(u"roadmap"_s, &host, false, u"Roadmap"_s)));
    EXPECT_EQ(host.title, u"Roadmap"_s);
    EXPECT_EQ(QUrlQuery(host.shown).queryItemValue(u"to"_s), u"roadmap"_s);
    EXPECT_EQ(QUrlQuery(host.shown).queryItemValue(u"lang"_s), u"en"_s); // no locale
    EXPECT_EQ(host.data, QJsonValue(QJsonObject {{u"token"_s, u""_s}}));
    // Without a session the service answers before it reaches the backend.
    EXPECT_EQ(identifyCalls(), 0);
    EXPECT_TRUE(launches.opened.isEmpty());
}

TEST_F(UserJotServiceTest, RefusedIdentifyHandsAnEmptyToken)
{
    signIn(); // the backend has no board secret: "not_configured"
    UserJotService service(client.get(), addresses, recordingLauncher(launches));
    RecordingHost host;
    host.language = u"de"_s;
    // The backend is asked once and its reply holds no token, yet the dialog still opens and the
    // page gets an empty string. The shown query also proves that toggleMessages selects the
    // "messages" section.
    EXPECT_TRUE(runTask(service.toggleMessages(&host, true, u"Nachricht schreiben"_s)));
    EXPECT_EQ(QUrlQuery(host.shown).query(), u"to=messages&theme=dark&lang=de"_s);
    EXPECT_EQ(host.data, QJsonValue(QJsonObject {{u"token"_s, u""_s}}));
    EXPECT_EQ(identifyCalls(), 1);
}

TEST_F(UserJotServiceTest, ClosedViewOpensTheBoardInTheBrowser)
{
    UserJotService service(client.get(), addresses, recordingLauncher(launches));
    auto host = std::make_unique<RecordingHost>();
    // A host that exists but is off screen must be treated like the null host used below.
    host->mounted = false;
    EXPECT_TRUE(runTask(service.open(u"updates"_s, host.get(), false, u"What's new"_s)));
    // The launcher still records the address when it answers false, so both attempts appear in the
    // list; the third throws first and leaves no entry.
    launches.result = false;
    EXPECT_FALSE(runTask(service.open(u"roadmap"_s, nullptr, false, u"Roadmap"_s)));
    EXPECT_EQ(launches.opened,
        (QList<QUrl> {QUrl(u"https://board.example/updates"_s), QUrl(u"https://board.example/roadmap"_s)}));
    launches.fail = true;
    EXPECT_FALSE(runTask(service.open(u"feedback"_s, nullptr, false, u"Give feedback"_s)));
    // The dialog of the unmounted host was never used.
    EXPECT_TRUE(host->shown.isEmpty());
}

class ConfiguredBoard : public UserJotServiceTest {
protected:
    // With this secret the backend can issue tokens, which it refuses in the plain fixture.
    ConfiguredBoard() : UserJotServiceTest({{u"userjot.secret"_s, u"shared-with-the-board"_s}}) { }
};

TEST_F(ConfiguredBoard, FeedbackPageGetsAFreshTokenEachTimeOtherPagesNone)
{
    signIn();
    UserJotService service(client.get(), addresses, recordingLauncher(launches));
    const QJsonValue first = runTask(service.pageData(feedbackPage));
    const QString token = first.toObject().value(u"token"_s).toString();
    EXPECT_FALSE(token.isEmpty());
    // The result is dropped; this second request is made only to be counted.
    runTask(service.pageData(feedbackPage));
    EXPECT_EQ(identifyCalls(), 2); // never cached

    for (const QString &other : {u"https://board.example/"_s, u"http://site.example/app/feedback.html"_s})
        EXPECT_TRUE(runTask(service.pageData(QUrl(other))).isNull()) << qPrintable(other);
    // Still two: the foreign origins were turned away before any token was requested.
    EXPECT_EQ(identifyCalls(), 2);
}

} // namespace
} // namespace kirt
