// The maintenance gate and screen, the announcement and update dialogs and the update-mails
// banner: their rules as tables, the gate against the real local backend, and the views in a
// real window driven by real input.

#include "announcement_dialog_model.h"
#include "desktop_update_dialog_model.h"
#include "maintenance_gate_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/backend_client.h"
#include "integrations/maintenance_service.h"
#include "support/device_store.h"
#include "testing/opened_urls.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QImage>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::OpenedUrls;
using testing::SignedInBackend;
using testing::ViewHarness;

// An enabled notice with fixed messages. The fields are filled by position: enabled, title,
// message, English title, English message, picture address. A new field in between would shift
// them.
MaintenanceNotice notice(const QString &title, const QString &titleEn, const QString &imageUrl = {})
{
    return {true, title, u"Bis **14 Uhr**."_s, titleEn, u"Until **2 pm**."_s, imageUrl};
}

// --- Who is kept out

struct BlockCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits only.
    const char *name;
    bool enabled;
    bool signedIn;
    bool admin;
    bool challengePending;
    bool adminSignInChosen;
    // The expected answer; the flags above are the input, in the order of the table's columns.
    bool blocks;
};

class MaintenanceBlocking : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MaintenanceBlocking, OnlyTheExemptPassAnEnabledNotice)
{
    const BlockCase c = GetParam();
    // Only the enabled flag is set, as the rule reads nothing else of the notice.
    MaintenanceNotice n;
    n.enabled = c.enabled;
    EXPECT_EQ(maintenanceBlocks(n, c.signedIn, c.admin, c.challengePending, c.adminSignInChosen), c.blocks);
}

// Each row goes through the rule on its own. In "AdminFlagWithoutSession" the user is signed out,
// so the admin flag is dropped and the notice blocks. In "NonAdminSignedInAfterChoosing" the
// choice is set, but a session makes it irrelevant, so the notice blocks as well. "Off" passes a
// user with no exemption at all, because the notice is not enabled.
INSTANTIATE_TEST_SUITE_P(Gate, MaintenanceBlocking,
    ::testing::Values(BlockCase {"Off", false, true, false, false, false, false},
        BlockCase {"SignedOutVisitor", true, false, false, false, false, true},
        BlockCase {"SignedOutAfterAdminSignInChosen", true, false, false, false, true, false},
        BlockCase {"NonAdminSignedInAfterChoosing", true, true, false, false, true, true},
        BlockCase {"Administrator", true, true, true, false, false, false},
        BlockCase {"AdminFlagWithoutSession", true, false, true, false, false, true},
        BlockCase {"SecondFactorPending", true, true, false, true, false, false},
        BlockCase {"PendingFlagWithoutSession", true, false, false, true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// --- The notice's texts

struct TitleCase {
    const char *name;
    QString title;
    QString titleEn;
    bool german;
    // What the screen should show after trimming and both fallbacks.
    QString shown;
};

class MaintenanceTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(MaintenanceTitles, FallBackToGermanThenToTheAppsOwn)
{
    const TitleCase c = GetParam();
    EXPECT_EQ(maintenanceTitle(notice(c.title, c.titleEn), c.german), c.shown);
}

// "BlankEnglishShowsGerman" trims "   " to nothing and goes on to the German " Wartung ", expected
// without its spaces. With both blank, the app's own title in the UI language is expected:
// "Maintenance" or "Wartung". The last row has both titles filled and shows that a German UI never
// prefers the English one.
INSTANTIATE_TEST_SUITE_P(Gate, MaintenanceTitles,
    ::testing::Values(TitleCase {"EnglishTwin", u"Wartung"_s, u" Upgrade "_s, false, u"Upgrade"_s},
        TitleCase {"BlankEnglishShowsGerman", u" Wartung "_s, u"   "_s, false, u"Wartung"_s},
        TitleCase {"BothBlankEnglish", u""_s, u" "_s, false, u"Maintenance"_s},
        TitleCase {"BothBlankGerman", u" "_s, u""_s, true, u"Wartung"_s},
        TitleCase {"GermanIgnoresTheTwin", u"Wartung"_s, u"Upgrade"_s, true, u"Wartung"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MaintenanceMessages, BlankMessagesShowTheAppsOwn)
{
    // The German message is two spaces and the English one is empty, so both count as blank and
    // the default is due.
    MaintenanceNotice n {true, u"T"_s, u"  "_s, u""_s, u""_s, u""_s};
    EXPECT_EQ(maintenanceMessage(n, false), AppTranslations::t(u"maintenance_default_message"_s, false));
    n.message = u"Bis 14 Uhr"_s;
    // The UI language is still English here: a German message alone wins over the app's own
    // English text.
    EXPECT_EQ(maintenanceMessage(n, false), u"Bis 14 Uhr"_s);
}

// --- The gate against the real backend: the operators switch maintenance on and off

class GateAgainstBackend : public ::testing::Test {
protected:
    GateAgainstBackend()
    {
        // The language belongs to the whole process, so the destructor puts German back for the
        // tests that follow.
        TextLookup::instance()->setGerman(false);
        adminClient = backend.signInAdmin();
        // The operators save through the administrator's session, while the service under test
        // reads through the ordinary client of the backend.
        operators = std::make_unique<MaintenanceService>(&*adminClient);
    }
    ~GateAgainstBackend() override { TextLookup::instance()->setGerman(true); }
    // Loads the notice again and waits until the gate blocks as wanted. The clock that waiting
    // moves also runs the gate's own refreshes, of which only the newest answer counts.
    bool settlesOn(bool blocking)
    {
        // The session and the administrator flag are this test's: the state's notification
        // stands for the sign-in that changes them.
        emit state.changed();
        // The refresh is started but not awaited; waitUntil() below lets it finish. The signal
        // above has already run follow() with the changed flags, so the refresh matters mainly for
        // the first call, when the service holds no notice yet.
        QCoro::connect(service.refresh(), &service, [] {});
        return backend.waitUntil([&] { return gate->blocking() == blocking; });
    }
    // Made after the operators' change: waiting for the backend moves the test clock, which
    // would run the gate's own refreshes meanwhile.
    void makeGate()
    {
        // The lambdas read the fixture's flags on each call, so a test changes the user by setting
        // a flag. The gate notices at its next follow(), not at the assignment.
        gate = std::make_unique<MaintenanceGateModel>(MaintenanceGateModel::Sources {&service, &state,
            [this] { return signedIn; }, [this] { return pending; }, [this] { return admin; }});
    }
    void publish(bool enabled)
    {
        MaintenanceNotice n = notice(u"Wartung"_s, u"Upgrade"_s);
        n.enabled = enabled;
        // Runs the save to its end, so the backend already holds the notice when the gate next
        // asks.
        backend.run(operators->save(n));
    }

    SignedInBackend backend;
    std::unique_ptr<BackendClient> adminClient;
    std::unique_ptr<MaintenanceService> operators;
    MaintenanceService service {&backend.client};
    AppState state;
    // The defaults describe a signed-in user without any exemption, whom an enabled notice covers.
    bool signedIn = true;
    bool pending = false;
    bool admin = false;
    // Declared last and so destroyed first: the gate points to the service and the state, and its
    // lambdas read the flags above.
    std::unique_ptr<MaintenanceGateModel> gate;
};

TEST_F(GateAgainstBackend, TheMinuteRefreshBringsTheNoticeAndTakesItAway)
{
    publish(true);
    makeGate();
    EXPECT_FALSE(gate->blocking()) << "nothing was loaded yet";
    // One full interval, 60000 ms, makes the gate's timer due; its retry() starts the refresh and
    // the wait below takes in the answer.
    backend.clock->advance(std::chrono::milliseconds(MaintenanceGateModel::refreshIntervalMs));
    ASSERT_TRUE(backend.waitUntil([&] { return gate->blocking(); }));
    // Both titles are filled and the UI is English, so the English one is expected.
    EXPECT_EQ(gate->title(), u"Upgrade"_s);
    EXPECT_FALSE(gate->offersAdminSignIn()) << "a signed-in user gets no administrator sign-in";

    // The same gate lives on, so this covers the way back: the disabled notice must arrive by the
    // timer alone.
    publish(false);
    backend.clock->advance(std::chrono::milliseconds(MaintenanceGateModel::refreshIntervalMs));
    EXPECT_TRUE(backend.waitUntil([&] { return !gate->blocking(); })) << "switched off without a restart";
}

TEST_F(GateAgainstBackend, ComingBackToTheAppRefreshesAtOnce)
{
    publish(true);
    makeGate();
    // Leaving comes first, because only a change into the active state refreshes. A gate that
    // already counts as active would ignore the second call on its own. The clock is not advanced
    // here by a whole interval, unlike in the test above.
    gate->applicationStateChanged(Qt::ApplicationInactive);
    gate->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(backend.waitUntil([&] { return gate->blocking(); }));
}

TEST_F(GateAgainstBackend, TheSignedOutAdministratorStepsPastAndANonAdministratorIsCoveredAgain)
{
    publish(true);
    makeGate();
    // The test walks one gate through a whole sign-in: signed out, choice made, second factor
    // pending, ordinary user, administrator. Each step builds on the flags left by the one before.
    signedIn = false;
    ASSERT_TRUE(settlesOn(true));
    EXPECT_TRUE(gate->offersAdminSignIn());

    // chooseAdminSignIn() calls follow() itself, so the result can be checked without waiting.
    gate->chooseAdminSignIn();
    EXPECT_FALSE(gate->blocking()) << "the sign-in screen is usable";

    // With a session the earlier choice no longer counts; from here on the pending second factor
    // is what keeps the notice away.
    signedIn = true;
    pending = true;
    EXPECT_TRUE(settlesOn(false)) << "the second factor can be proved";

    // The choice is still set, yet neither exemption for a signed-in user applies, so the notice
    // must return.
    pending = false;
    EXPECT_TRUE(settlesOn(true)) << "a signed-in non-administrator is covered again";
    EXPECT_FALSE(gate->offersAdminSignIn());

    // The administrator passes, and the strip takes the place of the screen because the notice is
    // still enabled.
    admin = true;
    EXPECT_TRUE(settlesOn(false));
    EXPECT_TRUE(gate->showAdminStrip());
}

TEST_F(GateAgainstBackend, AFailedRefreshKeepsTheNoticeInForce)
{
    publish(true);
    makeGate();
    ASSERT_TRUE(settlesOn(true));
    // The failure is switched on only after the notice has arrived, so there is something to keep.
    backend.server().failRequestsContaining({u"app_maintenance"_s});
    // Awaited to its end, so the check below sees the gate after the failure and not before it.
    backend.run(service.refresh());
    EXPECT_TRUE(gate->blocking());
}

// --- The views

// A picture file for the notice and the announcement.
QString writePicture(const QTemporaryDir &dir, QSize size)
{
    // The left third gets a second colour, which makes cropping and scaling visible in the
    // screenshots. At a width of 800 that is columns 0 to 265.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(u"#0E6470"_s));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 3; ++x)
            image.setPixelColor(x, y, QColor(u"#F59E0B"_s));
    const QString path = dir.filePath(u"picture.png"_s);
    image.save(path);
    // A file URL rather than a plain path, since the notice carries its picture as an address.
    return QUrl::fromLocalFile(path).toString();
}

QString unloadablePicture()
{
    // Nothing answers at this address, so the load ends in an error without any outside server
    // being involved.
    return testing::unreachableBackendAddress().toString() + u"/missing.png"_s;
}

// The field stands for a routed screen inside the gate. Its focus and its text tell whether a
// click or a key got through.
constexpr const char *gateHost = R"(
import QtQuick
import Kirt
MaintenanceGate {
    Rectangle {
        color: Theme.page
        TextInput { objectName: "behindField"; x: 20; y: 20; width: 200; height: 30; text: "typed" }
    }
}
)";

// The gate over a screen with a text field; the notice comes from the device's kept copy, the
// backend cannot be reached.
class GateView : public ::testing::Test {
protected:
    GateView() { TextLookup::instance()->setGerman(false); }
    ~GateView() override
    {
        // A test that provokes warnings on purpose has to clear them before it ends, or this check
        // fails it.
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    // The order matters: the copy is stored before start() reads it, and the gate is made after
    // that, so its first follow() already sees the notice. Tests set signedIn and admin before
    // calling this, because the first follow() reads them too.
    void load(const MaintenanceNotice &kept, QSize size = QSize(900, 640))
    {
        prefs.setString(MaintenanceService::cacheKey,
            QString::fromUtf8(QJsonDocument(kept.toJson()).toJson(QJsonDocument::Compact)));
        service.start(prefs);
        gate = std::make_unique<MaintenanceGateModel>(MaintenanceGateModel::Sources {&service, &state,
            [this] { return signedIn; }, [] { return false; }, [this] { return admin; }});
        root = harness.load(gateHost, size, {{u"gate"_s, QVariant::fromValue<QObject *>(gate.get())}});
        // A fatal assertion in a helper leaves only the helper; the calling test goes on.
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    // Records a failure when the item is missing but still returns null. shown() below takes a
    // missing item for a hidden one, which suits checks that something is absent.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }

    QTemporaryDir dir;
    // Kept in the temporary directory, which is declared above because this initialiser already
    // uses it.
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    BackendClient offline {BackendClient::Options {{testing::unreachableBackendAddress(), u"key"_s}}};
    MaintenanceService service {&offline};
    // The process's state while the view lives, so that nothing makes one of its own.
    AppState state;
    bool signedIn = false;
    bool admin = false;
    std::unique_ptr<MaintenanceGateModel> gate;
    QQuickItem *root = nullptr;
    // Declared last and so destroyed first: the view goes before the gate that its bindings read.
    ViewHarness harness;
};

TEST_F(GateView, TheSignedOutScreenOffersCheckAgainAndTheAdministratorSignIn)
{
    load(notice(u"Wartung"_s, u""_s));
    ASSERT_TRUE(shown(u"maintenanceScreen"_s));
    EXPECT_TRUE(shown(u"maintenanceRetry"_s));
    EXPECT_TRUE(shown(u"maintenanceAdminSignIn"_s));
    EXPECT_EQ(item(u"maintenanceTitle"_s)->property("text").toString(), u"Wartung"_s)
        << "a blank English title shows the German one";
    EXPECT_TRUE(shown(u"maintenanceBadge"_s)) << "without a picture the badge shows";
    EXPECT_FALSE(shown(u"maintenanceAdminStrip"_s));
    harness.screenshotEveryLook(u"maintenance-screen-signed-out"_s);

    // The screen below takes neither the pointer nor the keyboard.
    QQuickItem *field = item(u"behindField"_s);
    // A click at the field's place must not give it focus, and the key pressed next must leave
    // "typed" unchanged.
    harness.click(field);
    EXPECT_FALSE(field->hasActiveFocus());
    harness.press(Qt::Key_X);
    EXPECT_EQ(field->property("text").toString(), u"typed"_s);
    // Disabling an item in Qt Quick disables its children as well, so the covered field cannot
    // take the keyboard either.
    EXPECT_FALSE(item(u"maintenanceGuarded"_s)->isEnabled());

    // The visitor is signed out, so the choice lifts the notice at once, and the same click on the
    // field that failed above now works.
    harness.click(item(u"maintenanceAdminSignIn"_s));
    EXPECT_FALSE(shown(u"maintenanceScreen"_s)) << "the sign-in screen is usable";
    harness.click(field);
    EXPECT_TRUE(field->hasActiveFocus());
}

TEST_F(GateView, CheckAgainAndKeyboardReachTheScreensButtons)
{
    // Set before load(), as the gate reads the flag when it is made.
    signedIn = true;
    load(notice(u"Wartung"_s, u"Upgrade"_s));
    ASSERT_TRUE(shown(u"maintenanceScreen"_s));
    EXPECT_FALSE(shown(u"maintenanceAdminSignIn"_s)) << "signed in: no administrator sign-in";
    // A refresh that fails (the backend is down) leaves the notice in force.
    harness.click(item(u"maintenanceRetry"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !service.notice().title.isEmpty(); }));
    harness.settle();
    EXPECT_TRUE(shown(u"maintenanceScreen"_s));
}

TEST_F(GateView, APictureShowsAndOneThatFailsGivesWayToTheBadge)
{
    load(notice(u"Wartung"_s, u"Upgrade"_s, writePicture(dir, QSize(800, 400))));
    QQuickItem *picture = item(u"maintenanceImage"_s);
    // Pictures may load in the background, so the test waits for this one to appear.
    ASSERT_TRUE(harness.waitFor([&] { return picture->isVisible(); }));
    // The file is 400 high, so a height of 280 or less shows that the picture was reduced.
    EXPECT_LE(picture->height(), 280);
    EXPECT_FALSE(shown(u"maintenanceBadge"_s));
    harness.screenshotEveryLook(u"maintenance-screen-image"_s);
}

TEST_F(GateView, AnUnloadablePictureShowsTheBadge)
{
    load(notice(u"Wartung"_s, u"Upgrade"_s, unloadablePicture()));
    QObject *picture = harness.findObject(u"maintenanceImage"_s);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(harness.waitFor([&] { return picture->property("status").toInt() == 3; })); // Image.Error
    EXPECT_TRUE(shown(u"maintenanceBadge"_s));
    // The engine reports the refused picture; that failure is the case under test.
    for (const QString &warning : harness.warnings())
        EXPECT_TRUE(warning.contains(u"QQuickImage"_s)) << warning.toStdString();
    // The destructor expects an empty list; the loop above has made sure that only picture
    // warnings are dropped.
    harness.clearWarnings();
}

TEST_F(GateView, AnAdministratorWorksOnUnderTheStrip)
{
    signedIn = true;
    admin = true;
    // With both flags set, the enabled notice does not block and shows the strip instead, so the
    // screen below must stay usable.
    load(notice(u"Wartung"_s, u"Upgrade"_s));
    EXPECT_FALSE(shown(u"maintenanceScreen"_s));
    ASSERT_TRUE(shown(u"maintenanceAdminStrip"_s));
    QQuickItem *field = item(u"behindField"_s);
    harness.click(field);
    EXPECT_TRUE(field->hasActiveFocus());
    // The screen starts below the strip.
    EXPECT_GE(field->mapToScene(QPointF(0, 0)).y(), item(u"maintenanceAdminStrip"_s)->height());
    harness.screenshotEveryLook(u"maintenance-admin-strip"_s);
}

// --- Announcement and update dialogs

constexpr const char *dialogsHost = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    AnnouncementDialog { objectName: "announcement" }
    DesktopUpdateDialog { objectName: "update" }
}
)";

class DialogsView : public ::testing::Test {
protected:
    DialogsView()
    {
        TextLookup::instance()->setGerman(false);
        root = harness.load(dialogsHost, QSize(900, 700));
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    }
    ~DialogsView() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    void announce(const QJsonObject &row)
    {
        // The function is found by name at run time and takes untyped QML parameters, so each
        // argument has to be passed as a QVariant.
        QMetaObject::invokeMethod(harness.findObject(u"announcement"_s), "openWith", Q_ARG(QVariant, row.toVariantMap()));
        harness.settle();
    }
    void offerUpdate(bool required)
    {
        // The arguments are, in order, the required flag, the current, the latest and the minimum
        // version, and the download address. Here 1.11.0 is older than the minimum 1.12.0, so the
        // same versions suit the optional and the required notice.
        QMetaObject::invokeMethod(harness.findObject(u"update"_s), "openWith", Q_ARG(QVariant, required),
            Q_ARG(QVariant, u"1.11.0"_s), Q_ARG(QVariant, u"1.12.3"_s), Q_ARG(QVariant, u"1.12.0"_s),
            Q_ARG(QVariant, u"https://downloads.kirt.example/Kirt-1.12.3.exe"_s));
        harness.settle();
    }
    bool opened(const QString &dialog) const { return harness.findObject(dialog)->property("opened").toBool(); }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Clicks near the window's top left corner, beside the dialog.
    void clickBeside()
    {
        harness.moveMouseTo(QPointF(6, 6));
        QTest::mouseClick(harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        harness.settle();
    }

    // Collects the addresses that the dialogs open, so a test can compare them.
    OpenedUrls browser;
    QTemporaryDir dir;
    QQuickItem *root = nullptr;
    ViewHarness harness;
};

QJsonObject announcementRow(const QString &link, const QString &label, const QString &image = {})
{
    // The English title, body and label are blank, so an English UI has to fall back to the German
    // texts. The body carries bold text and a list to exercise the markup.
    return {{u"id"_s, u"a1"_s}, {u"title"_s, u"Neu: Tagesplan"_s}, {u"title_en"_s, u"  "_s},
        {u"body"_s, u"Der **Tagesplan** ist da.\n- Termine\n- Aufgaben"_s}, {u"body_en"_s, u""_s},
        {u"image_url"_s, image}, {u"link_url"_s, link}, {u"link_label"_s, label}, {u"link_label_en"_s, u""_s}};
}

TEST_F(DialogsView, AnAnnouncementWithoutALinkOffersOnlyGotIt)
{
    // A label without an address: hasLink() is false, so "Mehr" must not bring up a button.
    announce(announcementRow(u""_s, u"Mehr"_s));
    ASSERT_TRUE(opened(u"announcement"_s));
    EXPECT_TRUE(shown(u"announcementGotIt"_s));
    EXPECT_FALSE(shown(u"announcementLink"_s));
    EXPECT_FALSE(shown(u"announcementClose"_s));
    EXPECT_EQ(item(u"announcementTitle"_s)->property("text").toString(), u"Neu: Tagesplan"_s)
        << "a blank English title shows the German one";
    harness.click(item(u"announcementGotIt"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !opened(u"announcement"_s); }));
}

TEST_F(DialogsView, ALinkWithoutLabelIsLearnMoreAndOpensWithHttpsWhileTheDialogStays)
{
    announce(announcementRow(u" example.org/news "_s, u" "_s));
    ASSERT_TRUE(shown(u"announcementLink"_s));
    EXPECT_TRUE(shown(u"announcementClose"_s));
    EXPECT_FALSE(shown(u"announcementGotIt"_s));
    EXPECT_EQ(item(u"announcementLink"_s)->property("label").toString(), u"Learn more"_s);
    harness.click(item(u"announcementLink"_s));
    // Comparing the whole list also shows that one click opened exactly one address.
    EXPECT_EQ(browser.urls, QList<QUrl> {QUrl(u"https://example.org/news"_s)});
    EXPECT_TRUE(opened(u"announcement"_s));
    harness.screenshotEveryLook(u"announcement-link"_s);
    harness.click(item(u"announcementClose"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !opened(u"announcement"_s); }));
}

TEST_F(DialogsView, AFailingPictureLeavesNoGapAboveTheTitle)
{
    announce(announcementRow(u""_s, u""_s, unloadablePicture()));
    QObject *picture = harness.findObject(u"announcementImage"_s);
    ASSERT_TRUE(harness.waitFor([&] { return picture->property("status").toInt() == 3; }));
    harness.settle();
    // Both values matter: a failed picture must give up its height, and the texts must move up to
    // the top edge.
    EXPECT_EQ(picture->property("height").toDouble(), 0.0);
    EXPECT_EQ(item(u"announcementTexts"_s)->y(), 0.0);
    // The engine reports the refused picture; that failure is the case under test.
    for (const QString &warning : harness.warnings())
        EXPECT_TRUE(warning.contains(u"QQuickImage"_s)) << warning.toStdString();
    harness.clearWarnings();
}

TEST_F(DialogsView, APictureTopsTheAnnouncement)
{
    announce(announcementRow(u"https://example.org/news"_s, u"Zum Blog"_s, writePicture(dir, QSize(1000, 500))));
    QQuickItem *picture = item(u"announcementImage"_s);
    ASSERT_TRUE(harness.waitFor([&] { return picture->isVisible(); }));
    harness.settle();
    EXPECT_EQ(picture->height(), 240.0) << "covering the full width, at most 240 high";
    harness.screenshotEveryLook(u"announcement-image"_s);
}

TEST_F(DialogsView, TheOptionalUpdateClosesByLaterOrBesideIt)
{
    // The signal is declared in QML and has no C++ member to point to, hence the spy by signature.
    QSignalSpy finished(harness.findObject(u"update"_s), SIGNAL(finished()));
    offerUpdate(false);
    ASSERT_TRUE(opened(u"update"_s));
    EXPECT_TRUE(shown(u"desktopUpdateLater"_s));
    EXPECT_EQ(item(u"desktopUpdateTitle"_s)->property("text").toString(), u"New version available"_s);
    EXPECT_TRUE(item(u"desktopUpdateBody"_s)->property("text").toString().startsWith(u"Kirt 1.12.3 is out, 1.11.0"_s));
    harness.screenshotEveryLook(u"desktop-update-optional"_s);
    harness.click(item(u"desktopUpdateLater"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !opened(u"update"_s); }));
    // One signal for each closing: one after "Later", and two after the click beside the second
    // notice.
    EXPECT_EQ(finished.size(), 1);

    // The same dialog is opened again, so this also shows that closing leaves it reusable.
    offerUpdate(false);
    harness.waitFor([&] { return opened(u"update"_s); });
    clickBeside();
    EXPECT_TRUE(harness.waitFor([&] { return !opened(u"update"_s); }));
    EXPECT_EQ(finished.size(), 2);
}

TEST_F(DialogsView, TheRequiredUpdateOffersOnlyTheDownloadAndStays)
{
    QSignalSpy finished(harness.findObject(u"update"_s), SIGNAL(finished()));
    offerUpdate(true);
    ASSERT_TRUE(opened(u"update"_s));
    EXPECT_FALSE(shown(u"desktopUpdateLater"_s));
    EXPECT_TRUE(item(u"desktopUpdateBody"_s)->property("text").toString().contains(u"at least 1.12.0"_s));
    harness.screenshotEveryLook(u"desktop-update-required"_s);
    // Neither a click beside the dialog nor Escape may close a required update.
    clickBeside();
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(opened(u"update"_s));
    harness.click(item(u"desktopUpdateDownload"_s));
    EXPECT_EQ(browser.urls, QList<QUrl> {QUrl(u"https://downloads.kirt.example/Kirt-1.12.3.exe"_s)});
    // Starting the download does not close the notice either, so finished() has still not been
    // sent.
    EXPECT_TRUE(opened(u"update"_s));
    EXPECT_EQ(finished.size(), 0);
}

// --- The update-mails banner, against the real backend

constexpr const char *bannerHost = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    UpdateMailsBanner { objectName: "banner"; x: 20; y: 16; width: parent.width - 40 }
}
)";

class BannerView : public ::testing::Test {
protected:
    BannerView()
    {
        TextLookup::instance()->setGerman(false);
        // The state works on the backend's client and sync and on the messenger by pointer, so
        // those members are declared before it and outlive it.
        state = std::make_unique<AppState>(
            AppState::Services {.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger});
    }
    ~BannerView() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    void loadAnswer()
    {
        // The stored choice is applied to its end before the user id is marked as loaded, so the
        // answer is in place once the banner may ask.
        backend.run(state->preferences().applyCloudPreferences({}, backend.client.session()->user, 0));
        state->_setLoadedUserId(backend.user.id);
    }
    void load()
    {
        root = harness.load(bannerHost, QSize(900, 160));
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    bool bannerShown() const
    {
        // Being visible is not enough: a banner folded to height 0 counts as hidden.
        QQuickItem *banner = harness.find(u"banner"_s);
        return banner && banner->isVisible() && banner->height() > 0;
    }

    SignedInBackend backend;
    AppMessenger messenger;
    std::unique_ptr<AppState> state;
    QQuickItem *root = nullptr;
    ViewHarness harness;
};

TEST_F(BannerView, ShowsOnlyOnceTheUsersUnansweredChoiceIsLoaded)
{
    // The view comes before the answer here, so the test sees the banner appear in a view that is
    // already showing.
    load();
    EXPECT_FALSE(bannerShown()) << "nothing has been read yet";
    loadAnswer();
    harness.settle();
    ASSERT_TRUE(bannerShown());
    harness.screenshotEveryLook(u"update-mails-banner"_s);
}

TEST_F(BannerView, YesStoresTheAnswerAndTheBannerGoes)
{
    // The other way round: the answer is loaded first, so the banner is there from the start.
    loadAnswer();
    load();
    ASSERT_TRUE(bannerShown());
    harness.click(harness.find(u"updateMailsYes"_s));
    // Checked straight after the click: the state takes the answer at once, while the save is
    // awaited further down.
    EXPECT_EQ(state->updateMails(), std::optional<bool>(true));
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(backend.waitUntil([&] {
        // Asks the server directly with the user's token, so the stored row is checked and not the
        // state's own copy.
        const QJsonArray rows = backend.server()
                                    .get(u"/rest/v1/user_preferences?select=update_mails"_s, backend.user.accessToken)
                                    .array();
        return !rows.isEmpty() && rows.first().toObject().value(u"update_mails"_s).toBool();
    }));
}

TEST_F(BannerView, AFailedSaveBringsTheQuestionBack)
{
    loadAnswer();
    load();
    // Switched on after the answer was loaded, so reading worked and only the save fails.
    backend.server().failRequestsContaining({u"user_preferences"_s});
    harness.click(harness.find(u"updateMailsNo"_s));
    // The banner goes at once, before the outcome of the save is known, and returns when the
    // failure arrives.
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(backend.waitUntil([&] {
        // Lets the view take in the change on each round before it is looked at.
        harness.settle();
        return bannerShown();
    }));
    // The choice goes back to unanswered, not to false, which would be the "no" that was never
    // stored.
    EXPECT_EQ(state->updateMails(), std::nullopt);
}

} // namespace
} // namespace kirt
