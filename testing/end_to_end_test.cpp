// The app as a user runs it: the real program of this build (its own main, the secret store
// as on a desktop without a secret service), against the real local backend on loopback, on an
// X server of its own. The test watches the program through its state report (KIRT_STATE_REPORT)
// and gives it mouse and key input through the same channel.

#include "app_translations.h"
#include "testing/auth_mail.h"
#include "testing/backend_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::LocalBackend;

// What the program shows, as its report says.
struct Shown {
    QJsonObject report;

    QString location() const { return report.value(u"location"_s).toString(); }
    bool signedIn() const { return report.value(u"signedIn"_s).toBool(); }
    bool loading() const { return report.value(u"loading"_s).toBool(); }
    bool offline() const { return report.value(u"offline"_s).toBool(); }
    bool loadFailed() const { return report.value(u"boardLoadFailed"_s).toBool(); }
    bool dark() const { return report.value(u"dark"_s).toBool(); }
    bool themeChanging() const { return report.value(u"themeChanging"_s).toBool(); }
    bool effects() const { return report.value(u"effects"_s).toBool(true); }
    bool visible(const QString &name) const { return report.value(u"visible"_s).toArray().contains(name); }
    QString text(const QString &name) const { return report.value(u"texts"_s).toObject().value(name).toString(); }
    QStringList snackBars() const
    {
        QStringList texts;
        for (const QJsonValue &text : report.value(u"snackBars"_s).toArray())
            texts.append(text.toString());
        return texts;
    }
    // The home screen of a signed-in user, its data loaded.
    bool onLoadedHome() const { return onLoadedHomeShowing(u"sections"_s); }
    // The loaded home page with this item in sight: a dialog over it blurs the sections in its
    // backdrop.
    bool onLoadedHomeShowing(const QString &item) const
    {
        return signedIn() && location() == u"/home-page" && report.contains(u"loading"_s) && !loading()
            && !loadFailed() && visible(item);
    }
};

// Either language's text of a key: the program's language is its own choice.
bool isTextOf(const QString &text, const QString &key)
{
    return !text.isEmpty() && (text == AppTranslations::t(key, true) || text == AppTranslations::t(key, false));
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        for (const char *folder : {"data", "config", "cache", "runtime"})
            ASSERT_TRUE(QDir(_home.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(path(u"runtime"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(_backend.start());
    }
    void TearDown() override
    {
        if (_app && _app->state() != QProcess::NotRunning) {
            _app->kill();
            _app->waitForFinished(10000);
        }
    }

    QString path(const QString &name) const { return QDir(_home.path()).filePath(name); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, path(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, path(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, path(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, path(u"runtime"_s));
        // No session bus: no secret service answers, as on a fresh desktop.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/kirt-no-session-bus"_s);
        env.insert(u"KIRT_BACKEND_URL"_s, _backend.baseUrl());
        env.insert(u"KIRT_BACKEND_ANON_KEY"_s, _backend.anonKey());
        env.insert(u"KIRT_STATE_REPORT"_s, path(u"report.json"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // The program's exit code must say how the program ended. At exit the leak checker
        // meets allocations of graphics plug-ins that are already unloaded and cannot be named
        // or suppressed; leaks of our own code are checked by the in-process tests.
        env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0:abort_on_error=0:strict_string_checks=0"_s);
        env.remove(u"TZ"_s);
        return env;
    }

    // Starts the program; the first start of a walk keeps running, a later one ends by itself.
    std::unique_ptr<QProcess> launch(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral(KIRT_APP_EXECUTABLE), arguments);
        EXPECT_TRUE(process->waitForStarted(30000));
        return process;
    }
    void startApp(const QStringList &arguments = {})
    {
        QFile::remove(path(u"report.json"_s));
        _app = launch(arguments);
    }
    void send(const QString &command)
    {
        _app->write(command.toUtf8() + '\n');
        _app->waitForBytesWritten(5000);
    }
    // Ends the program as closing its window does; true when it ended cleanly.
    bool quitApp()
    {
        send(u"quit"_s);
        const bool ended = _app->waitForFinished(60000);
        return ended && _app->exitStatus() == QProcess::NormalExit && _app->exitCode() == 0;
    }

    Shown shown() const
    {
        QFile file(path(u"report.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return Shown {QJsonDocument::fromJson(file.readAll()).object()};
    }
    // Waits until the program shows what the condition asks for. The program runs on real
    // time (its own clock, a sanitizer build); the limit only ends a walk that hangs.
    bool waitFor(const std::function<bool(const Shown &)> &condition, int limitMs = 90000)
    {
        QDeadlineTimer limit(limitMs);
        while (!limit.hasExpired()) {
            if (_app && _app->state() == QProcess::NotRunning)
                return false;
            if (condition(shown()))
                return true;
            _app->waitForFinished(100);
            QCoreApplication::processEvents();
        }
        return condition(shown());
    }
    // Opens the board section from the rail, as a click does.
    bool showBoard()
    {
        send(u"click rail_board"_s);
        return waitFor([](const Shown &s) { return s.visible(u"boardArea"_s); });
    }
    std::string lastReport() const { return QJsonDocument(shown().report).toJson().toStdString(); }

    // The program's replay queue as its device store holds it.
    QString keptWrites() const
    {
        QFile file(path(u"data/Kirt/device_store.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject values = QJsonDocument::fromJson(file.readAll()).object().value(u"values"_s).toObject();
        return values.value(u"offline_pending_writes_v1"_s).toObject().value(u"value"_s).toString();
    }
    bool starOnDevice() const
    {
        const QJsonArray writes = QJsonDocument::fromJson(keptWrites().toUtf8()).array();
        return std::any_of(writes.cbegin(), writes.cend(), [](const QJsonValue &write) {
            return write[u"kind"_s] == u"upsertNode"_s && write[u"payload"_s][u"stars"_s].toInteger() == 1;
        });
    }
    QString accessToken(const QString &email, const QString &password)
    {
        return _backend
            .post(u"/auth/v1/token?grant_type=password"_s, QJsonObject {{u"email"_s, email}, {u"password"_s, password}})
            .object()
            .value(u"access_token"_s)
            .toString();
    }
    bool starredOnBackend(const QString &token)
    {
        const QJsonArray rows = _backend.get(u"/rest/v1/nodes?select=stars"_s, token).array();
        return std::any_of(rows.cbegin(), rows.cend(), [](const QJsonValue &row) { return row[u"stars"_s].toInteger() == 1; });
    }

    QTemporaryDir _home;
    LocalBackend _backend;
    std::unique_ptr<QProcess> _app;
};

TEST_F(EndToEnd, SignUpConfirmByLinkStaySignedInAndRecoverFromAnOfflineStart)
{
    const QString email = u"new.user@example.com"_s;
    const QString password = u"Correct-Horse-7"_s;

    // A new user signs up on the sign-in screen.
    startApp();
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.location() == u"/auth" && s.visible(u"signUpTab"_s); }))
        << lastReport();
    send(u"click signUpTab"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"confirmationField"_s); })) << lastReport();
    send(u"type emailField "_s + email);
    send(u"type passwordField "_s + password);
    send(u"type confirmationField "_s + password);
    send(u"click mainButton"_s);

    // The confirmation mail arrives; its link leads to the app's deep link with the code.
    QUrl mailLink;
    ASSERT_TRUE(waitFor([&](const Shown &) {
        mailLink = testing::mailedLink(_backend, email);
        return mailLink.isValid();
    })) << lastReport();
    const QUrl deepLink = testing::redirectOf(mailLink);
    ASSERT_EQ(deepLink.scheme(), u"kirt"_s) << deepLink.toString().toStdString();
    ASSERT_EQ(deepLink.host(), u"login-callback"_s);
    EXPECT_FALSE(shown().signedIn());

    // The browser starts the program a second time with the link: that start hands the link
    // to the running one and ends.
    std::unique_ptr<QProcess> second = launch({deepLink.toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 0);
    // A new account's welcome opens as soon as the load is done, and its backdrop may hide the
    // sections before any report shows them.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.onLoadedHome() || s.onLoadedHomeShowing(u"welcomeStep"_s); }))
        << lastReport();

    // A new account is welcomed first: a name, no calendar for now, and an empty board.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"welcomeStep"_s); })) << lastReport();
    send(u"type nameField New User"_s);
    send(u"click welcomeNext"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"calendarSkip"_s); })) << lastReport();
    send(u"click calendarSkip"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"emptyTile"_s); })) << lastReport();
    send(u"click emptyTile"_s);
    // Gone with its veil: until the fade has ended the veil still takes the clicks.
    ASSERT_TRUE(waitFor([](const Shown &s) {
        return !s.visible(u"stepLoader"_s) && !s.visible(u"blur"_s) && !s.visible(u"shade"_s);
    })) << lastReport();
    // Home opens on the day plan: its band and its backlog; the rail goes to the board and back.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"bandColumn"_s) && s.visible(u"poolCard"_s); }))
        << lastReport();
    ASSERT_TRUE(showBoard()) << lastReport();
    // The board's bar comes with the board; its completed toggle opens the completed tasks and
    // closes them again (the toggle stays in place while the panel slides in).
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"sectionHeader"_s) && s.visible(u"toggle_completed"_s); }))
        << lastReport();
    send(u"click toggle_completed"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"completedSearch"_s); })) << lastReport();
    send(u"click toggle_completed"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return !s.visible(u"completedSearch"_s); })) << lastReport();
    send(u"click rail_band"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) {
        return s.visible(u"poolCard"_s) && !s.visible(u"boardArea"_s) && !s.visible(u"sectionHeader"_s);
    })) << lastReport();
    ASSERT_TRUE(showBoard()) << lastReport();
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"sectionHeader"_s); })) << lastReport();
    // The X server's OpenGL is only emulated on the processor: the app draws with the raster
    // renderer, and its dialogs take their plain forms.
    EXPECT_FALSE(shown().effects()) << lastReport();
    // The rail's mode button switches to the dark theme and back; each change comes to its end.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"rail_mode"_s) && !s.dark(); })) << lastReport();
    send(u"click rail_mode"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.dark() && !s.themeChanging(); })) << lastReport();
    send(u"click rail_mode"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return !s.dark() && !s.themeChanging(); })) << lastReport();

    // The empty board's create button opens the create window; a task made there lands on the
    // board and the window closes.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"boardCreateButton"_s); })) << lastReport();
    send(u"click boardCreateButton"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"segment_form"_s) && s.visible(u"titleField"_s); }))
        << lastReport();
    send(u"type titleField Write the first plan"_s);
    send(u"click primary"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return !s.visible(u"titleField"_s) && s.visible(u"tileBody"_s); }))
        << lastReport();
    // The new task waits in the day plan's backlog, as a line of its list. Late in the day it no
    // longer fits what is left of the day, and the backlog's "fits" filter hides it until the
    // filter is switched off.
    send(u"click rail_band"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"poolItemTitle"_s) || s.visible(u"poolEmpty"_s); }))
        << lastReport();
    if (!shown().visible(u"poolItemTitle"_s))
        send(u"click fitsToggle"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"poolList"_s) && s.visible(u"poolItemTitle"_s); }))
        << lastReport();
    // The backlog's line opens the task's detail panel over the plan; its close button closes it.
    send(u"click poolItemTitle"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"bandDetailPanel"_s); })) << lastReport();
    // While it slides in the panel takes no clicks: the close button is pressed until it answers.
    ASSERT_TRUE(waitFor([this](const Shown &s) {
        if (!s.visible(u"bandDetailPanel"_s))
            return true;
        send(u"click closeButton"_s);
        return false;
    })) << lastReport();
    // Each of the rail's other sections opens what it names.
    send(u"click rail_notes"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"noteList"_s); })) << lastReport();
    send(u"click rail_insights"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"velocityFlick"_s); })) << lastReport();
    send(u"click rail_settings"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"settingsNav"_s); })) << lastReport();
    ASSERT_TRUE(showBoard()) << lastReport();

    // The top bar's create menu opens quick capture; its "New task" switch carries the line over
    // to the create window, which Cancel closes.
    send(u"click createArrow"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"createEntry_quick"_s); })) << lastReport();
    send(u"click createEntry_quick"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"captureInput"_s); })) << lastReport();
    send(u"type captureInput Call Anna"_s);
    send(u"click segment_form"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return !s.visible(u"captureInput"_s) && s.visible(u"titleField"_s); }))
        << lastReport();
    send(u"click cancel"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return !s.visible(u"titleField"_s); })) << lastReport();

    // The rail's user menu makes its entries as it first opens; its account entry opens settings.
    // The closing window holds the clicks until it has faded, and the screen behind is dimmed
    // until then.
    ASSERT_TRUE(waitFor([](const Shown &s) { return !s.visible(u"shade"_s); })) << lastReport();
    send(u"click userButton"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"userMenu_account"_s) && s.visible(u"userMenu_logout"_s); }))
        << lastReport();
    send(u"click userMenu_account"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"settingsNav"_s) && !s.visible(u"userMenu_account"_s); }))
        << lastReport();
    ASSERT_TRUE(showBoard()) << lastReport();

    // The session outlives the program.
    ASSERT_TRUE(quitApp());
    const QString secretFile = path(u"data/Kirt/secrets/session"_s);
    EXPECT_TRUE(QFile::exists(secretFile)) << "no session kept in " << secretFile.toStdString();
    startApp();
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.onLoadedHome(); })) << lastReport();
    ASSERT_TRUE(showBoard()) << lastReport();
    EXPECT_FALSE(shown().visible(u"welcomeStep"_s)) << "the welcome is shown once";
    // The task made before the restart was stored, not only shown.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"tileBody"_s); })) << lastReport();

    // The offline road: the backend goes away, the task is starred in its detail, and the
    // program is closed at once. The star is on the device the moment it is made.
    send(u"click rail_band"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"poolItemTitle"_s) || s.visible(u"poolEmpty"_s); }))
        << lastReport();
    if (!shown().visible(u"poolItemTitle"_s))
        send(u"click fitsToggle"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"poolItemTitle"_s); })) << lastReport();
    send(u"click poolItemTitle"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"bandDetailPanel"_s) && s.visible(u"star1"_s); }))
        << lastReport();
    _backend.stop();
    // While it slides in the panel takes no clicks: the star is clicked again only when a click
    // left nothing on the device for a while (a second click that lands would clear it).
    QDeadlineTimer starring(60000);
    while (!starOnDevice() && !starring.hasExpired()) {
        send(u"click star1"_s);
        waitFor([this](const Shown &) { return starOnDevice(); }, 3000);
    }
    ASSERT_TRUE(starOnDevice()) << keptWrites().toStdString();
    QElapsedTimer closing;
    closing.start();
    ASSERT_TRUE(quitApp());
    std::fprintf(stderr, "closed %lld ms after the quit, right after an offline edit (this build)\n",
        static_cast<long long>(closing.elapsed()));

    // A start while the backend is away: the error and the offline badge, no empty board. With
    // nothing of this run loaded, the board says that it could not load and that it loads by
    // itself, never that it shows a last state.
    startApp();
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.loadFailed() && s.offline() && s.visible(u"syncBadge"_s); }))
        << lastReport();
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"loadFailedState"_s); })) << lastReport();
    send(u"click rail_board"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) {
        return isTextOf(s.text(u"loadFailedTitle"_s), u"home_load_failed_board"_s);
    })) << lastReport();
    const Shown away = shown();
    EXPECT_TRUE(away.signedIn());
    EXPECT_FALSE(away.visible(u"boardArea"_s)) << lastReport();
    EXPECT_TRUE(isTextOf(away.text(u"loadFailedTitle"_s), u"home_load_failed_board"_s)) << lastReport();
    EXPECT_TRUE(away.snackBars().size() >= 1 && isTextOf(away.snackBars().first(), u"app_state_error_load_offline"_s))
        << lastReport();

    // The backend comes back; the board loads without anyone doing anything, and the star made
    // before the offline close arrives with the replay.
    ASSERT_TRUE(_backend.start());
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.onLoadedHome() && !s.offline(); })) << lastReport();
    const QString token = accessToken(email, password);
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(waitFor([&](const Shown &) { return starredOnBackend(token); })) << lastReport();
    ASSERT_TRUE(waitFor([](const Shown &s) {
        return s.snackBars().contains(AppTranslations::plural(u"sync_queue_drained"_s, 1, true))
            || s.snackBars().contains(AppTranslations::plural(u"sync_queue_drained"_s, 1, false));
    })) << lastReport();
    ASSERT_TRUE(waitFor([](const Shown &s) { return !s.visible(u"syncBadge"_s); })) << lastReport();
    EXPECT_TRUE(quitApp());
}

TEST_F(EndToEnd, AConfirmationLinkOnTheCommandLineSignsInAfterARestart)
{
    // The user signs up, closes the program, and later follows the mail's link: the browser
    // starts the program with it.
    const QString email = u"later@example.com"_s;
    const QString password = u"Battery-Staple-9"_s;
    startApp();
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.location() == u"/auth" && s.visible(u"signUpTab"_s); }))
        << lastReport();
    send(u"click signUpTab"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.visible(u"confirmationField"_s); })) << lastReport();
    send(u"type emailField "_s + email);
    send(u"type passwordField "_s + password);
    send(u"type confirmationField "_s + password);
    send(u"click mainButton"_s);
    QUrl mailLink;
    ASSERT_TRUE(waitFor([&](const Shown &) {
        mailLink = testing::mailedLink(_backend, email);
        return mailLink.isValid();
    })) << lastReport();
    ASSERT_TRUE(quitApp());

    // A link the program does not know is not taken for one: it starts signed out.
    startApp({u"kirt://elsewhere?code=1"_s});
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.location() == u"/auth"; })) << lastReport();
    ASSERT_TRUE(quitApp());

    const QUrl deepLink = testing::redirectOf(mailLink);
    ASSERT_EQ(deepLink.host(), u"login-callback"_s) << deepLink.toString().toStdString();
    startApp({deepLink.toString(QUrl::FullyEncoded)});
    // Signed in at home; a new account may be greeted by its welcome first.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.onLoadedHome() || (s.signedIn() && s.visible(u"welcomeStep"_s)); }))
        << lastReport();
    EXPECT_TRUE(quitApp());
}

TEST_F(EndToEnd, AnAssistantRequestWaitsThroughTheTwoFactorSignInAndLaterOnesComeForward)
{
    // A password account protected by an authenticator app.
    const QString email = u"guarded@example.com"_s;
    const QString password = u"Guarded-Pass-4"_s;
    const testing::BackendUser user = _backend.createUser(email, {{u"password"_s, password}});
    const QJsonObject factor
        = _backend.post(u"/auth/v1/factors"_s, QJsonObject {{u"factor_type"_s, u"totp"_s}, {u"issuer"_s, u"Kirt"_s}},
                      user.accessToken)
              .object();
    const QString factorId = factor.value(u"id"_s).toString();
    const QString secret = factor.value(u"totp"_s).toObject().value(u"secret"_s).toString();
    ASSERT_FALSE(secret.isEmpty()) << QJsonDocument(factor).toJson().toStdString();
    const QString challenge = _backend.post(u"/auth/v1/factors/"_s + factorId + u"/challenge"_s, QJsonObject {},
                                          user.accessToken)
                                  .object()
                                  .value(u"id"_s)
                                  .toString();
    ASSERT_EQ(_backend
                  .post(u"/auth/v1/factors/"_s + factorId + u"/verify"_s,
                      QJsonObject {{u"challenge_id"_s, challenge},
                          {u"code"_s, testing::totpCode(secret, QDateTime::currentSecsSinceEpoch())}},
                      user.accessToken)
                  .status,
        200);
    // An assistant asks for access while the program runs signed out.
    const auto authorize = [&](const QString &clientId, const QString &clientName) {
        return _backend
            .post(u"/_test/oauth/authorizations"_s,
                QJsonObject {{u"client_id"_s, clientId}, {u"client_name"_s, clientName},
                    {u"redirect_uri"_s, u"http://127.0.0.1:9/callback"_s}, {u"user_id"_s, user.id},
                    {u"scope"_s, u"read"_s}})
            .object();
    };
    startApp();
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.location() == u"/auth" && s.visible(u"emailField"_s); }))
        << lastReport();
    const QJsonObject first = authorize(u"desk-helper"_s, u"Desk Helper"_s);
    const QString consentLink = first.value(u"consent_url"_s).toString();
    ASSERT_TRUE(consentLink.startsWith(u"kirt://oauth-consent?authorization_id="_s)) << consentLink.toStdString();
    std::unique_ptr<QProcess> second = launch({consentLink});
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 0);
    // Signed out, the request waits: the sign-in comes first, then the second factor.
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.location() == u"/auth"; })) << lastReport();
    send(u"type emailField "_s + email);
    send(u"type passwordField "_s + password);
    send(u"click mainButton"_s);
    ASSERT_TRUE(waitFor([](const Shown &s) { return s.location() == u"/mfa" && s.visible(u"mfaCodeField"_s); }))
        << lastReport();
    // Each code is good once; the server's clock moves on to the next one.
    _backend.setClockOffset(90);
    const QString code = testing::totpCode(secret, QDateTime::currentSecsSinceEpoch() + 90);
    send(u"type mfaCodeField "_s + (code == u"000000" ? u"111111"_s : u"000000"_s));
    ASSERT_TRUE(waitFor([](const Shown &s) { return isTextOf(s.text(u"mfaError"_s), u"mfa_error_wrong_code"_s); }))
        << lastReport();
    send(u"type mfaCodeField "_s + code);
    const QString firstLocation = u"/oauth-consent?authorization_id="_s + first.value(u"authorization_id"_s).toString();
    ASSERT_TRUE(waitFor([&](const Shown &s) {
        return s.location() == firstLocation && s.visible(u"consentRequest"_s)
            && s.text(u"consentTitle"_s).contains(u"Desk Helper"_s);
    })) << lastReport();

    // Signed in, a later request comes straight to the front.
    const QJsonObject later = authorize(u"desk-helper-two"_s, u"Desk Helper Two"_s);
    std::unique_ptr<QProcess> third = launch({later.value(u"consent_url"_s).toString()});
    ASSERT_TRUE(third->waitForFinished(60000));
    EXPECT_EQ(third->exitCode(), 0);
    const QString laterLocation = u"/oauth-consent?authorization_id="_s + later.value(u"authorization_id"_s).toString();
    ASSERT_TRUE(waitFor([&](const Shown &s) {
        return s.location() == laterLocation && s.text(u"consentTitle"_s).contains(u"Desk Helper Two"_s);
    })) << lastReport();
    EXPECT_TRUE(quitApp());
}

} // namespace
} // namespace kirt

// The walk drives the app as a program of its own and shows no window itself: a plain
// application object does, without the graphics stack that the view tests' main loads.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
