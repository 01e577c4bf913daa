// The two-factor card of the account page: its description rule without a window, then the card
// in a real window over a signed-in user on the local backend, with codes computed from the
// set-up's key as an authenticator app would, and its QR code read back by a decoder of its own.

#include "settings_two_factor_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/mfa_service.h"
#include "testing/auth_mail.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// The English text the card should show, taken from the same table as the card's own, so a
// reworded translation does not break the tests.
QString en(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, false, params);
}

// --- The description, without a window

TEST(TwoFactorDescription, OnSinceTheFactorsDayOrTodayWithoutOne)
{
    // A fixed now, different from the creation day, makes it visible which of the two dates the
    // text used: 4.3.2025 comes from the factor, 18.12.2026 from the fallback.
    const QDateTime now(QDate(2026, 12, 18), QTime(11, 0));
    const QDateTime created(QDate(2025, 3, 4), QTime(9, 30));
    EXPECT_EQ(twoFactorDescription(true, created, now, false), en(u"mfa_card_desc_on"_s, {{u"date"_s, u"4.3.2025"_s}}));
    EXPECT_EQ(twoFactorDescription(true, std::nullopt, now, false),
        en(u"mfa_card_desc_on"_s, {{u"date"_s, u"18.12.2026"_s}}));
    EXPECT_TRUE(twoFactorDescription(true, std::nullopt, now, true).contains(u"18.12.2026"_s));
    // Both texts hold the same date, so a difference can only come from the wording of the
    // language.
    EXPECT_NE(twoFactorDescription(true, std::nullopt, now, true), twoFactorDescription(true, std::nullopt, now, false));
    // Off says what it is, whatever time is known.
    EXPECT_EQ(twoFactorDescription(false, created, now, false), en(u"mfa_card_desc_off"_s));
    EXPECT_EQ(twoFactorDescription(false, std::nullopt, now, true), AppTranslations::t(u"mfa_card_desc_off"_s, true));
}

// --- The card in a window

// Each proof of a code moves the server's clock on by three 30-second steps: a code once used
// is refused, and the server accepts one step either way.
constexpr qint64 stepsApart = 90;

// The card on the page background; the host can take it away as leaving the page does.
const QByteArray cardHost = R"(
import QtQuick
import Kirt

Rectangle {
    id: host
    color: Theme.page
    property bool cardShown: true
    Loader {
        x: 24
        y: 24
        active: host.cardShown
        sourceComponent: SettingsTwoFactorCard {
            objectName: "card"
            width: host.width - 48
        }
    }
}
)";

// Puts the card into a window over a signed-in backend and gives the tests helpers to press, type
// and read by object name. Tests that need an earlier state of the account prepare it before load,
// because the card is created there.
class TwoFactorCard : public ::testing::Test {
protected:
    explicit TwoFactorCard(const QJsonObject &serverConfig = {}) : backend(serverConfig)
    {
        TextLookup::instance()->setGerman(false);
        state.setLanguage(u"en"_s);
        // Forgets the requests made while the fixture was built, so that a search through them
        // later finds only those of the test.
        backend.requests.clear();
    }
    ~TwoFactorCard() override
    {
        // Runs while the harness is still alive, so each test also fails on a QML warning it did
        // not expect. Language and theme are singletons shared by the whole process and are set
        // back to fixed values for the next test.
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }

    void load()
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on without a card.
        QQuickItem *root = harness.load(cardHost, QSize(690, 900));
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    // Looked up anew on each call and null once the card is gone, so tests must not keep the
    // pointer across leaving the page.
    SettingsTwoFactorModel *model() const { return harness.find<SettingsTwoFactorModel>(u"twoFactorModel"_s); }
    // Reports a missing item as a failure but still returns null, so callers check the result
    // before using it.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Does not fail on a missing item, which makes it fit for checking that something is absent.
    // An item inside a hidden parent counts as not shown, since isVisible takes the parents into
    // account.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    bool enabled(const QString &name) const { return item(name) && item(name)->isEnabled(); }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    QString message() const { return text(u"resultText"_s); }
    // The second pass handles what the first one posted, and the grab renders the window so that
    // the items reflect the new state.
    void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }
    void tap(QQuickItem *what)
    {
        ASSERT_NE(what, nullptr);
        harness.click(what);
        nextTurn();
    }
    void tap(const QString &name) { tap(item(name)); }
    // Empties the code field, focuses it and types into it key by key.
    void typeCode(const QString &typed)
    {
        QQuickItem *field = item(u"twoFactorCode"_s);
        ASSERT_NE(field, nullptr);
        // Set directly rather than by key presses; the digits then go through the window as real
        // key events, so the field's own input filter decides what gets in.
        field->setProperty("text", QString());
        field->forceActiveFocus();
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        nextTurn();
    }
    // Runs the event loop, without moving the test clock, until the condition holds.
    bool until(const std::function<bool()> &done)
    {
        // Each round runs a turn before asking, so the condition is never judged on a state from
        // before the last action. The result is false when the wait runs out.
        return ViewHarness::waitFor([&] {
            nextTurn();
            return done();
        });
    }
    bool idle() const { return model() && !model()->busy(); }

    // The code the authenticator shows now, on the server's moved clock.
    QString nextCode(const QString &secret)
    {
        _offset += stepsApart;
        backend.server().setClockOffset(_offset);
        return testing::totpCode(secret, QDateTime::currentSecsSinceEpoch() + _offset);
    }
    // Six digits in any case, so the card sends it and the refusal comes from the server: 123456
    // gives 000000, and 000000 gives 111111.
    static QString wrongCode(const QString &right) { return right == u"000000" ? u"111111"_s : u"000000"_s; }
    // The user's factors as the backend has them.
    QJsonArray factors()
    {
        // Asks the server directly with the session's token instead of reading the client's copy,
        // so the tests see what is really stored for the account.
        const testing::BackendReply reply = backend.server().get(u"/auth/v1/user"_s, backend.client.session()->accessToken);
        return reply.object().value(u"factors"_s).toArray();
    }
    // Turns two-factor sign-in on through the service, as an earlier visit of the page did.
    QString enableBeforehand()
    {
        MfaService mfa(&backend.client);
        const MfaEnrollment enrollment = backend.run(mfa.startEnrollment());
        // The factor counts only once a code has proved it; startEnrollment alone would leave it
        // unverified.
        backend.run(mfa.confirmEnrollment(enrollment.factorId, nextCode(enrollment.sharedSecret)));
        return enrollment.sharedSecret;
    }
    // What a decoder of its own reads off the card's QR code as it is drawn.
    QByteArray decodeQr()
    {
        QQuickItem *qr = item(u"twoFactorQr"_s);
        if (!qr)
            return "(no code)";
        // The item's place is in scene units while the grabbed image is in device pixels, hence
        // the scaling: at a ratio of 2, a side of 180 becomes 360 pixels.
        const QRectF area = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
        const QImage window = harness.grab();
        const qreal ratio = window.devicePixelRatio();
        const QImage code = window.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
        // A white margin around it, as the page's card leaves around it.
        QImage framed(code.size() + QSize(80, 80), QImage::Format_RGB32);
        framed.fill(Qt::white);
        // The painter is a temporary and ends with this statement, so the image is complete and no
        // longer painted on when it is saved.
        QPainter(&framed).drawImage(40, 40, code);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qr.png"_s);
        // The failures return a readable text instead of a decoded one. It cannot equal the
        // expected address, so the comparison fails and prints the reason.
        if (!framed.save(path))
            return "(not saved)";
        QProcess zbar;
        zbar.start(u"zbarimg"_s, {u"--quiet"_s, u"--raw"_s, u"-Sbinary"_s, path});
        // waitForFinished is also false when the program could not be started, so a missing
        // decoder ends up here as well.
        if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
            return "(not decoded) " + zbar.readAllStandardError();
        QByteArray decoded = zbar.readAllStandardOutput();
        // The decoder ends its output with a line break that is not part of the code; just that
        // one is taken off.
        if (decoded.endsWith('\n'))
            decoded.chop(1);
        return decoded;
    }

    // The order matters: the state points to the backend and the messenger, and the card in the
    // harness uses the state. Members die in reverse order, so the harness goes first and the
    // backend last.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;

private:
    qint64 _offset = 0;
};

// Follows one set-up from off through a refused code to on, checking at each stage the card, the
// model and the factor stored on the server. The second client is there to show what the
// confirmation does to other sessions.
TEST_F(TwoFactorCard, SetUpShowsTheCodeAndKeyAndARightCodeTurnsItOnAndSignsOutElsewhere)
{
    // Checked first, so that a machine without the decoder says what to install instead of failing
    // later on the QR code.
    ASSERT_FALSE(QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty())
        << "zbarimg is missing: run scripts/setup.sh (package zbar-tools)";
    // The same account signed in on another device.
    BackendClient elsewhere(BackendClient::Options {{QUrl(backend.server().baseUrl()), backend.server().anonKey()}});
    backend.run(elsewhere.signInWithPassword(backend.user.email, backend.user.password));

    load();
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_off"_s));
    EXPECT_EQ(text(u"twoFactorDesc"_s), en(u"mfa_card_desc_off"_s));
    EXPECT_TRUE(shown(u"twoFactorEnable"_s));
    EXPECT_FALSE(shown(u"twoFactorDisable"_s));
    EXPECT_FALSE(shown(u"twoFactorSetup"_s));
    EXPECT_FALSE(shown(u"twoFactorMessage"_s));
    harness.screenshotEveryLook(u"settings-two-factor-off"_s);

    tap(u"twoFactorEnable"_s);
    ASSERT_TRUE(until([&] { return idle() && model()->settingUp(); })) << message().toStdString();
    // A copy, since the model drops its own enrollment once the right code is accepted, while the
    // key is needed until then to compute codes.
    const MfaEnrollment enrollment = *model()->enrollment();
    ASSERT_EQ(enrollment.sharedSecret.size(), 32);
    EXPECT_TRUE(enrollment.otpauthUri.startsWith(u"otpauth://totp/Kirt:"_s));
    for (const QString &part : {u"twoFactorSetup"_s, u"twoFactorQr"_s, u"twoFactorSecret"_s, u"twoFactorCode"_s,
             u"twoFactorConfirm"_s, u"twoFactorCancel"_s, u"twoFactorOtherSessions"_s})
        EXPECT_TRUE(shown(part)) << qPrintable(part);
    EXPECT_FALSE(shown(u"twoFactorEnable"_s));
    EXPECT_EQ(item(u"twoFactorQr"_s)->width(), 180);
    EXPECT_EQ(item(u"twoFactorQr"_s)->height(), 180);
    EXPECT_FALSE(item(u"twoFactorCode"_s)->hasActiveFocus()) << "the code field waits to be chosen";
    // Compares the picture as drawn with the address the backend gave, which covers the drawing
    // and not just the property behind it.
    EXPECT_EQ(decodeQr(), enrollment.otpauthUri.toUtf8());

    // The key in eight blocks of four, copied in one piece.
    const QStringList blocks = text(u"twoFactorSecret"_s).split(u' ');
    // 32 characters in blocks of four give 8 blocks; joining them again must give back the key, so
    // the blanks are the only addition.
    EXPECT_EQ(blocks.size(), 8);
    EXPECT_EQ(blocks.join(QString()), enrollment.sharedSecret);
    QGuiApplication::clipboard()->clear();
    tap(u"twoFactorCopy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), enrollment.sharedSecret);
    EXPECT_EQ(message(), en(u"mfa_setup_key_copied"_s));
    EXPECT_FALSE(model()->messageIsError());

    // Turn on waits for exactly six digits; letters never get into the field.
    const QString firstCode = nextCode(enrollment.sharedSecret);
    // Tries 0 to 5 digits, each of which must leave the button off; the full six follow below.
    for (int typed = 0; typed < 6; ++typed) {
        typeCode(firstCode.left(typed));
        EXPECT_FALSE(enabled(u"twoFactorConfirm"_s)) << typed << " digits";
    }
    // Seven keys with two letters among them leave the five digits 12456, one too few to confirm.
    typeCode(u"12a4b56"_s);
    EXPECT_EQ(text(u"twoFactorCode"_s), u"12456"_s);
    EXPECT_FALSE(enabled(u"twoFactorConfirm"_s));
    typeCode(firstCode);
    EXPECT_TRUE(enabled(u"twoFactorConfirm"_s));
    typeCode(QString());
    harness.screenshotEveryLook(u"settings-two-factor-setup"_s);

    // A wrong code empties the field and keeps the set-up for the next one.
    typeCode(wrongCode(firstCode));
    tap(u"twoFactorConfirm"_s);
    ASSERT_TRUE(until([&] { return idle() && !message().isEmpty(); }));
    EXPECT_EQ(message(), en(u"mfa_error_wrong_code"_s));
    EXPECT_TRUE(model()->messageIsError());
    EXPECT_EQ(text(u"twoFactorCode"_s), QString());
    EXPECT_FALSE(enabled(u"twoFactorConfirm"_s));
    EXPECT_TRUE(model()->settingUp());
    // The same factor id shows that the refusal did not start a new set-up, so the key already
    // scanned stays good.
    EXPECT_EQ(model()->enrollment()->factorId, enrollment.factorId);
    ASSERT_EQ(factors().size(), 1);
    EXPECT_EQ(factors().at(0)[u"status"_s].toString(), u"unverified"_s);
    harness.screenshotEveryLook(u"settings-two-factor-wrong-code"_s);

    // The right one, sent with Enter in the field.
    typeCode(nextCode(enrollment.sharedSecret));
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(until([&] { return idle() && !model()->settingUp(); })) << message().toStdString();
    EXPECT_EQ(message(), en(u"mfa_setup_done"_s));
    EXPECT_FALSE(model()->messageIsError());
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_on"_s));
    const std::optional<QDateTime> since = MfaService::enabledSince(&backend.client);
    ASSERT_TRUE(since.has_value());
    EXPECT_EQ(text(u"twoFactorDesc"_s), en(u"mfa_card_desc_on"_s, {{u"date"_s, since->toLocalTime().toString(u"d.M.yyyy"_s)}}));
    EXPECT_TRUE(shown(u"twoFactorDisable"_s));
    EXPECT_FALSE(shown(u"twoFactorEnable"_s));
    EXPECT_FALSE(shown(u"twoFactorSetup"_s));
    ASSERT_EQ(factors().size(), 1);
    EXPECT_EQ(factors().at(0)[u"status"_s].toString(), u"verified"_s);
    harness.screenshotEveryLook(u"settings-two-factor-on"_s);

    // The other device's session is over.
    EXPECT_FALSE(backend.authErrorCode(elsewhere.refreshSession()).isEmpty());
    // This one goes on.
    EXPECT_EQ(backend.authErrorCode(backend.client.refreshSession()), QString());
}

TEST_F(TwoFactorCard, TurningOffAsksFirstAndATapBesideTheQuestionKeepsItOn)
{
    enableBeforehand();
    load();
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_on"_s));
    EXPECT_TRUE(shown(u"twoFactorDisable"_s));

    tap(u"twoFactorDisable"_s);
    ASSERT_NE(harness.find(u"confirmTitle"_s), nullptr);
    EXPECT_EQ(text(u"confirmTitle"_s), en(u"mfa_disable_title"_s));
    EXPECT_EQ(text(u"confirmText"_s), en(u"mfa_disable_body"_s));
    harness.screenshotEveryLook(u"settings-two-factor-turn-off-dialog"_s);

    harness.moveMouseTo(QPointF(5, 5));
    // The click lands near the barrier's corner, away from the question itself, and must count as
    // a no.
    QQuickItem *barrier = harness.find(u"barrier"_s);
    ASSERT_NE(barrier, nullptr);
    harness.click(barrier, QPointF(5, 5));
    nextTurn();
    EXPECT_FALSE(model()->disableDialogOpen());
    EXPECT_EQ(harness.find(u"confirmTitle"_s), nullptr);
    EXPECT_FALSE(model()->busy());
    EXPECT_EQ(factors().size(), 1);
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_on"_s));

    // Cancel answers no as well.
    tap(u"twoFactorDisable"_s);
    harness.click(ViewHarness::findItem(item(u"confirmFooter"_s), u"cancel"_s));
    nextTurn();
    EXPECT_FALSE(model()->disableDialogOpen());
    EXPECT_EQ(factors().size(), 1);

    // An unfinished set-up left over elsewhere goes too.
    backend.run(backend.client.enrollTotp(u"Kirt"_s));
    ASSERT_EQ(factors().size(), 2);
    tap(u"twoFactorDisable"_s);
    harness.click(ViewHarness::findItem(item(u"confirmFooter"_s), u"primary"_s));
    ASSERT_TRUE(until([&] { return idle() && !message().isEmpty(); }));
    EXPECT_EQ(message(), en(u"mfa_disable_done"_s));
    EXPECT_FALSE(model()->messageIsError());
    EXPECT_TRUE(factors().isEmpty());
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_off"_s));
    EXPECT_TRUE(shown(u"twoFactorEnable"_s));
    EXPECT_FALSE(shown(u"twoFactorDisable"_s));
}

TEST_F(TwoFactorCard, FromASessionWithoutTheCodeTurningOffAsksForItAndKeepsTheFactor)
{
    enableBeforehand();
    // Signing in again with the password alone gives a session of level aal1, in which the second
    // factor has not been proved. The factor itself stays on the account, so the card still shows
    // it as on.
    backend.run(backend.client.signOut());
    backend.run(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    ASSERT_EQ(backend.client.currentAal(), u"aal1"_s);
    load();
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_on"_s));

    tap(u"twoFactorDisable"_s);
    harness.click(ViewHarness::findItem(item(u"confirmFooter"_s), u"primary"_s));
    ASSERT_TRUE(until([&] { return idle() && !message().isEmpty(); }));
    EXPECT_EQ(message(), en(u"mfa_error_code_needed"_s));
    EXPECT_TRUE(model()->messageIsError());
    // The refusal must change nothing: the factor is still verified and the button can be pressed
    // again.
    ASSERT_EQ(factors().size(), 1);
    EXPECT_EQ(factors().at(0)[u"status"_s].toString(), u"verified"_s);
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_on"_s));
    EXPECT_TRUE(shown(u"twoFactorDisable"_s));
    EXPECT_TRUE(enabled(u"twoFactorDisable"_s));
}

TEST_F(TwoFactorCard, CancelAndLeavingThePageRemoveTheUnfinishedFactor)
{
    load();
    tap(u"twoFactorEnable"_s);
    ASSERT_TRUE(until([&] { return idle() && model()->settingUp(); }));
    const QString first = model()->enrollment()->factorId;

    tap(u"twoFactorCancel"_s);
    EXPECT_FALSE(model()->settingUp()) << "at once, before the backend answers";
    EXPECT_FALSE(shown(u"twoFactorSetup"_s));
    EXPECT_TRUE(shown(u"twoFactorEnable"_s));
    // The card is already back to off at this point; the removal runs in the background and has to
    // be waited for.
    ASSERT_TRUE(until([&] { return factors().isEmpty(); }));

    // A new set-up is a new factor.
    tap(u"twoFactorEnable"_s);
    ASSERT_TRUE(until([&] { return idle() && model()->settingUp(); }));
    const QString second = model()->enrollment()->factorId;
    EXPECT_NE(second, first);
    ASSERT_EQ(factors().size(), 1);
    EXPECT_EQ(factors().at(0)[u"id"_s].toString(), second);

    // From the card the first parent is the Loader and the second the host rectangle, which
    // carries cardShown. Setting it to false makes the Loader destroy the card and its model.
    harness.find<QQuickItem>(u"card"_s)->parentItem()->parentItem()->setProperty("cardShown", false);
    nextTurn();
    EXPECT_EQ(model(), nullptr);
    EXPECT_TRUE(until([&] { return factors().isEmpty(); }));
}

TEST_F(TwoFactorCard, LeavingWhileTheSetUpStartsRemovesTheFactorItBrings)
{
    load();
    // Started and left in the same turn, so that no answer of the backend can come between.
    model()->start();
    ASSERT_TRUE(model()->busy());
    harness.find<QQuickItem>(u"card"_s)->parentItem()->parentItem()->setProperty("cardShown", false);
    nextTurn();
    ASSERT_EQ(model(), nullptr);
    // The enrolment arrives after the card is gone, and is taken back.
    ASSERT_TRUE(until([&] {
        return std::ranges::any_of(backend.requests, [](const HttpRequest &request) {
            return request.method == "DELETE" && request.path.startsWith(u"/auth/v1/factors/"_s);
        });
    }));
    // The list is also empty before the enrolment arrives, so on its own this would prove nothing.
    // Only after the DELETE request seen above does it show that the factor was taken back.
    EXPECT_TRUE(until([&] { return factors().isEmpty(); }));
}

struct KeyCase {
    const char *secret;
    const char *shown;
};

TEST_F(TwoFactorCard, KeysReadInBlocksOfFourAndCopyWithoutTheBlanks)
{
    load();
    // 16 characters divide evenly into four blocks; 18 leave a last block of two, which must be
    // neither padded nor dropped.
    for (const KeyCase &c : {KeyCase {"JBSWY3DPEHPK3PXP", "JBSW Y3DP EHPK 3PXP"},
             KeyCase {"JBSWY3DPEHPK3PXPAB", "JBSW Y3DP EHPK 3PXP AB"}}) {
        const QString secret = QString::fromLatin1(c.secret);
        // Hands the model a set-up directly, without the backend, so the key can be chosen. The
        // second one simply replaces the first.
        model()->showEnrollment({u"unknown-factor"_s, secret, u"otpauth://totp/Kirt:a?secret="_s + secret});
        nextTurn();
        EXPECT_EQ(text(u"twoFactorSecret"_s), QString::fromLatin1(c.shown)) << c.secret;
        QGuiApplication::clipboard()->clear();
        tap(u"twoFactorCopy"_s);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), secret) << c.secret;
    }
}

// The same fixture on a server configured without TOTP, so that starting a set-up is refused.
class TwoFactorCardWithoutTotp : public TwoFactorCard {
protected:
    TwoFactorCardWithoutTotp() : TwoFactorCard(QJsonObject {{u"auth.totp_enabled"_s, false}}) { }
};

TEST_F(TwoFactorCardWithoutTotp, SetUpSaysItIsUnavailableAndStaysOff)
{
    load();
    tap(u"twoFactorEnable"_s);
    ASSERT_TRUE(until([&] { return idle() && !message().isEmpty(); }));
    EXPECT_EQ(message(), en(u"mfa_error_unavailable"_s));
    EXPECT_TRUE(model()->messageIsError());
    EXPECT_FALSE(model()->settingUp());
    EXPECT_FALSE(shown(u"twoFactorSetup"_s));
    EXPECT_TRUE(shown(u"twoFactorEnable"_s));
    // The button works again because the failed start has cleared busy and left no set-up pending.
    EXPECT_TRUE(enabled(u"twoFactorEnable"_s));
    EXPECT_EQ(text(u"twoFactorStatus"_s), en(u"mfa_card_status_off"_s));
    EXPECT_TRUE(factors().isEmpty());
}

} // namespace
} // namespace kirt
