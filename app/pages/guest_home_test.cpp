// A guest on the home page against the local backend with its own request limit: the first
// start seeds the example board before it loads, so the new session loads once and no request
// is refused; and a guest who opens the confirmation link in the running app is asked for a
// password at once, in a dialog that only a saved password or a sign-out ends.

#include "app_translations.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/onboarding_controller.h"
#include "globals/theme_tokens.h"
#include "testing/auth_mail.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QLocale>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

RouterGuardServices guardOn(BackendClient *client)
{
    RouterGuardServices services;
    services.hasSession = [client] { return client->hasSession(); };
    services.isChallengePending = [] { return false; };
    services.rememberConsent = [](const QString &) {};
    services.peekConsent = [] { return std::optional<QString>(); };
    services.clearConsent = [] {};
    return services;
}

class GuestHome : public ::testing::Test {
protected:
    GuestHome()
    {
        backend.run(backend.client.signOut());
        QObject::connect(&backend.client, &BackendClient::requestSent, &backend.client, [this] { ++sent; });
        QObject::connect(&backend.client, &BackendClient::answered, &backend.client,
            [this](const HttpRequest &request, int status) {
                ++answers;
                if (status == 429)
                    refused << QString::fromLatin1(request.method) + u' ' + request.path;
            });
        router.listen(new AuthRouterRefresh(&backend.client, &router));
        state.startSession();
        state.setLanguage(u"en"_s);
    }
    ~GuestHome() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        QLocale::setDefault(QLocale::c());
    }

    // As the guest start screen does it: the anonymous sign-in, then the home page.
    void startAsGuest()
    {
        backend.run(state.signInAsGuest());
        router.go(u"/home-page"_s);
        QQuickItem *root = harness.load("import QtQuick\nimport Kirt\nHomePage {}", QSize(1100, 700));
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        ASSERT_TRUE(backend.waitUntil([&] { return !state.nodes().isEmpty() && !state.isLoadingUserData(); }));
        harness.settle();
    }
    // An item of one dialog: the e-mail and the password dialog share their items' names.
    static QQuickItem *inDialog(QObject *dialog, const QString &name)
    {
        return ViewHarness::findItem(dialog->property("contentItem").value<QQuickItem *>(), name);
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }

    // The server's own request limit (the fixture turns it off by default).
    testing::SignedInBackend backend {QJsonObject {{u"rate.rest_per_second"_s, QJsonValue::Null}}};
    AppState state {{.client = &backend.client, .sync = backend.sync.get()}};
    AppRouter router {guardOn(&backend.client), u"/auth"_s};
    AppRoot appRoot {&state, nullptr, ThemeTokens::instance()};
    ViewHarness harness;
    int sent = 0;
    int answers = 0;
    QStringList refused;
};

TEST_F(GuestHome, ANewGuestLoadsOnceAndNoRequestIsRefused)
{
    startAsGuest();
    // Whatever the page asks for after the load has been answered as well.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(ViewHarness::waitFor([&] { return sent == answers; }));
        harness.settle();
    }
    EXPECT_EQ(refused, QStringList());
    const auto count = [&](const QByteArray &method, const QString &path) {
        return std::count_if(backend.requests.cbegin(), backend.requests.cend(),
            [&](const HttpRequest &request) { return request.method == method && request.path == path; });
    };
    EXPECT_EQ(count("POST", u"/rest/v1/rpc/seed_guest_board"_s), 1);
    EXPECT_EQ(count("GET", u"/rest/v1/nodes"_s), 1) << "the session loads its board once";
    ASSERT_FALSE(state.nodes().isEmpty());
    EXPECT_TRUE(state.nodes().first().id.startsWith(u"node-seed-"_s));
    state.setStartSection(u"board"_s);
    EXPECT_TRUE(ViewHarness::waitFor([&] {
        const QList<Node> nodes = state.nodes();
        return std::any_of(nodes.cbegin(), nodes.cend(), [&](const Node &node) { return shown(u"tile-"_s + node.id); });
    })) << "the example board is on screen";
    std::cout << "requests answered during the guest's start: " << answers << std::endl;
}

TEST_F(GuestHome, AGuestConvertedThroughTheLinkIsAskedForAPasswordAtOnce)
{
    startAsGuest();
    const QString address = u"converted.guest@example.com"_s;
    backend.run(state.linkGuestEmail(address));
    harness.settle();
    if (QObject *early = harness.findObject(u"guestPasswordDialog"_s))
        EXPECT_FALSE(early->property("visible").toBool()) << "not before the link";

    // The link reaches the running app.
    const QUrl deepLink = testing::redirectOf(testing::mailedLink(backend.server(), address));
    ASSERT_TRUE(backend.run(backend.client.handleIncomingLink(deepLink)));
    ASSERT_FALSE(backend.client.isAnonymousSession());
    QObject *dialog = nullptr;
    ASSERT_TRUE(ViewHarness::waitFor([&] {
        dialog = harness.findObject(u"guestPasswordDialog"_s);
        return dialog && dialog->property("opened").toBool();
    }));
    EXPECT_FALSE(shown(u"guestModeBanner"_s));

    // Neither Escape, nor a click outside, nor a close button ends it.
    EXPECT_EQ(dialog->property("closable").toBool(), false);
    QQuickItem *close = ViewHarness::findItem(dialog->property("contentItem").value<QQuickItem *>(), u"close"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible()) << "no close button shows";
    harness.press(Qt::Key_Escape);
    harness.settle();
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(8, 8));
    harness.settle();
    EXPECT_TRUE(dialog->property("opened").toBool());
    QQuickItem *signOut = inDialog(dialog, u"guestAccountSignOut"_s);
    ASSERT_NE(signOut, nullptr);
    EXPECT_TRUE(signOut->isVisible()) << "the one way out without a password";

    for (QChar c : u"a good password"_s)
        QTest::keyClick(harness.window(), char(c.toLatin1()));
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_FALSE(state.needsPasswordAfterGuestLink());
}

TEST_F(GuestHome, SigningOutIsTheWayOutOfThePasswordDialog)
{
    startAsGuest();
    const QString address = u"leaving.guest@example.com"_s;
    backend.run(state.linkGuestEmail(address));
    ASSERT_TRUE(backend.run(
        backend.client.handleIncomingLink(testing::redirectOf(testing::mailedLink(backend.server(), address)))));
    QObject *dialog = nullptr;
    ASSERT_TRUE(ViewHarness::waitFor([&] {
        dialog = harness.findObject(u"guestPasswordDialog"_s);
        return dialog && dialog->property("opened").toBool();
    }));
    harness.grab();
    harness.click(inDialog(dialog, u"guestAccountSignOut"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !backend.client.hasSession(); }));
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(router.location(), u"/auth"_s);
}

} // namespace
} // namespace kirt
