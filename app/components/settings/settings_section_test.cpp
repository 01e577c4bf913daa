// The settings frame in a real window: the navigation over the application state, the two
// layouts and the hand-over of the shown key, and the capture channels' load against the local
// backend.

#include "settings_section_model.h"

#include "app_translations.h"
#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "models/inbound_phone_link.h"
#include "models/oauth_connection.h"
#include "models/project.h"
#include "models/tag.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// The frame inside a host that keeps the shown key as the home page does: a pick is recorded
// and passed back in.
const QByteArray frameHost = R"(
import QtQuick
import Kirt

Item {
    id: root
    objectName: "root"
    property string key: "general"
    property var picks: []
    // The home page's own background, which the frame stands on.
    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }
    SettingsSection {
        anchors.fill: parent
        section: root.key
        onSectionPicked: (key) => { root.picks = root.picks.concat([key]); root.key = key }
    }
}
)";

// The harness and what every frame test looks at. Every test fails on any QML warning.
class FrameView {
public:
    // The lookup is shared by the whole process, and the tests compare English texts such as "#
    // Account", so the language is fixed before anything loads.
    FrameView() { TextLookup::instance()->setGerman(false); }
    // Runs after the test body, so a QML warning from any of the test's loads fails it, not only
    // one from the last load. Language and dark mode live in singletons that outlast the fixture,
    // so they are put back to German and light for whatever runs next.
    ~FrameView()
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }

    // Makes a new host with the given key, so the picks start out empty again on each load. A
    // failed load is reported with EXPECT because the fatal ASSERT macros work only in functions
    // returning void; callers get the null root back.
    QQuickItem *load(QSize size, const QString &key = u"general"_s)
    {
        QQuickItem *root = harness.load(frameHost, size, {{u"key"_s, key}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Looked up anew on every call, so after a second load in the same test it answers for the
    // frame found then and not for a kept pointer.
    SettingsSectionModel *frame() const { return harness.find<SettingsSectionModel>(u"settingsFrame"_s); }
    // Shown: present, visible up to the window and not squeezed to nothing.
    bool shown(const QString &name) const
    {
        // An item that does not exist reads as not shown, so EXPECT_FALSE(shown(...)) accepts both
        // a hidden item and one that was never made. Where the difference matters, the tests
        // compare harness.find with nullptr instead.
        QQuickItem *found = harness.find(name);
        return found && found->isVisible() && found->width() > 0;
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The keys of the listed items and the texts of the headings, top to bottom.
    QStringList listed() const
    {
        // The "# " prefix keeps headings and items apart: the heading labelled Account becomes "#
        // Account", while the item below it is listed by its key as "account". Order counts, as
        // callers compare whole lists.
        QStringList out;
        for (const QVariant &value : frame()->rows()) {
            const QVariantMap row = value.toMap();
            out << (row.value(u"heading"_s).toBool() ? u"# "_s + row.value(u"label"_s).toString()
                                                     : row.value(u"key"_s).toString());
        }
        return out;
    }
    // The badge's text on the item of that key; empty when it shows none.
    QString badge(const QString &key) const
    {
        // Searched inside the one navigation item, since each item can have a badgeText of its
        // own. A hidden badge gives an empty string whatever its text still holds, so a leftover
        // count is not mistaken for a shown one.
        QQuickItem *badgeText = ViewHarness::findItem(item(u"settingsItem_"_s + key), u"badgeText"_s);
        return badgeText && badgeText->isVisible() ? badgeText->property("text").toString() : QString();
    }
    bool marked(const QString &key) const { return item(u"settingsItem_"_s + key)->property("selected").toBool(); }
    QStringList picks() const { return harness.findObject(u"root"_s)->property("picks").toStringList(); }
    void resize(int width)
    {
        // The display answers a resize with a configure event of its own.
        harness.window()->resize(width, harness.window()->height());
        // The resize takes effect only when the window system answers, so the test waits for the
        // frame to see the new width before it touches the layout. The height stays the same, so
        // only the width can change the layout.
        EXPECT_TRUE(ViewHarness::waitFor([&] { return frame()->windowWidth() == width; }));
        // The host's root gets the window's width too, so that the frame filling it and the window
        // width the frame reports agree before the layout settles.
        item(u"root"_s)->setWidth(width);
        harness.settle();
        harness.grab();
    }
    // Lets the state's coalesced notification through and a frame lay out what it changed.
    void nextTurn()
    {
        // The first pass delivers the queued notification, the second what its handlers queued in
        // turn. Without them a check would still see the frame from before the change.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }

    // Belongs to the base class, so it is destroyed after the state and store of the derived
    // fixtures. The view therefore has to bear its state going away, and the destructor above
    // still sees warnings from that moment.
    ViewHarness harness;
};

// The frame over a state of its own, with no backend behind it.
class SettingsFrame : public ::testing::Test, public FrameView {
protected:
    // Runs after the members are built, so the state is constructed before the shared store is
    // set. Lists reach the state only when a test stores them and has them loaded.
    SettingsFrame() { setSharedPrefs(&prefs); }
    // Clears the shared pointer while prefs still exists; the members are destroyed only after
    // this body.
    ~SettingsFrame() override { setSharedPrefs(nullptr); }

    // Writes the projects as the device list holds them, one compact JSON text per entry, and has
    // the state read them back. A count of 3 gives the ids p0, p1 and p2.
    void storeProjects(int count)
    {
        QStringList entries;
        for (int i = 0; i < count; ++i) {
            Project project;
            project.id = u"p"_s + QString::number(i);
            project.name = u"Project "_s + QString::number(i);
            entries << QString::fromUtf8(QJsonDocument(project.toJson()).toJson(QJsonDocument::Compact));
        }
        prefs.setStringList(state._deviceListKey(u"user_projects"_s, std::nullopt), entries);
        state._loadProjects();
        nextTurn();
    }
    // Names w1 as the active workspace and files the list under the same workspace; the two must
    // match for the tags to belong to the active one. Each tag uses its name as its id.
    void storeTags(const QStringList &names)
    {
        QStringList entries;
        for (const QString &name : names) {
            Tag tag;
            tag.id = name;
            tag.name = name;
            entries << QString::fromUtf8(QJsonDocument(tag.toJson()).toJson(QJsonDocument::Compact));
        }
        prefs.setString(u"active_workspace_id"_s, u"w1"_s);
        prefs.setStringList(state._deviceListKey(u"user_tags"_s, u"w1"_s), entries);
        state._loadTagsFromPrefs();
        nextTurn();
    }
    // Moves all four switches before a single turn of the event loop, so an open frame is looked
    // at only in the final state and never halfway.
    void switchIntegrations(bool on)
    {
        state.setEnableEmail(on);
        state.setEnableCalendar(on);
        state.setEnableInboundSms(on);
        state.setEnableInboundShortcut(on);
        nextTurn();
    }

    // The order of these members matters: the store's file lies in dir, and destruction runs
    // backwards, so the state goes first, then the store, then the directory with the file.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
};

// Follows one frame through 700, 1000 and 700 px twice. The wide layout shows both sides, so only
// the way back to 700 reveals which side was remembered: first the list, reached by the back
// button, then the page, reached by picking tags.
TEST_F(SettingsFrame, NarrowWindowOpensOnTheListAndKeepsTheLastChosenSideAcrossWidths)
{
    load(QSize(700, 600), u"tags"_s);
    EXPECT_TRUE(shown(u"settingsNav"_s));
    EXPECT_FALSE(shown(u"settingsContentSide"_s)) << "a new frame in a narrow window shows the list first";
    EXPECT_TRUE(marked(u"tags"_s)) << "the asked-for section is already marked";
    // In the narrow layout the list takes the whole window; the wide one below holds it at 220.
    EXPECT_EQ(item(u"settingsNav"_s)->width(), 700);

    harness.click(item(u"settingsItem_projects"_s));
    harness.settle();
    EXPECT_EQ(picks(), QStringList {u"projects"_s});
    EXPECT_FALSE(shown(u"settingsNav"_s));
    EXPECT_TRUE(shown(u"settingsContentSide"_s));
    EXPECT_TRUE(shown(u"settingsBack"_s));
    EXPECT_EQ(frame()->contentKey(), u"projects"_s) << "the frame follows the key it is given back";
    EXPECT_TRUE(marked(u"projects"_s));
    EXPECT_FALSE(marked(u"tags"_s));

    harness.click(item(u"settingsBack"_s));
    harness.settle();
    EXPECT_TRUE(shown(u"settingsNav"_s));
    EXPECT_FALSE(shown(u"settingsContentSide"_s));
    EXPECT_EQ(picks(), QStringList {u"projects"_s}) << "going back picks nothing";

    resize(1000);
    EXPECT_EQ(frame()->windowWidth(), 1000);
    EXPECT_TRUE(shown(u"settingsNav"_s));
    EXPECT_TRUE(shown(u"settingsContentSide"_s));
    EXPECT_FALSE(shown(u"settingsBack"_s));
    EXPECT_EQ(item(u"settingsNav"_s)->width(), 220);
    resize(700);
    EXPECT_TRUE(shown(u"settingsNav"_s)) << "the list was chosen last";
    EXPECT_FALSE(shown(u"settingsContentSide"_s));

    // Picking from the list makes the page the side chosen last, and the wide stretch that follows
    // must not reset that.
    harness.click(item(u"settingsItem_tags"_s));
    harness.settle();
    resize(1000);
    EXPECT_TRUE(shown(u"settingsNav"_s));
    EXPECT_TRUE(shown(u"settingsContentSide"_s));
    resize(700);
    EXPECT_FALSE(shown(u"settingsNav"_s)) << "the page was chosen last";
    EXPECT_TRUE(shown(u"settingsBack"_s));
    EXPECT_EQ(frame()->contentPadding(), 16);
}

TEST_F(SettingsFrame, WideWindowShowsListAndPageSideBySide)
{
    // The window is wide enough for the page's limit to decide: 1400 less the 220 px list leaves
    // 1180, more than 860. At 1000 px only 780 would be left and the limit would go untested.
    load(QSize(1400, 700), u"design"_s);
    EXPECT_TRUE(shown(u"settingsNav"_s));
    EXPECT_TRUE(shown(u"settingsContentSide"_s));
    EXPECT_FALSE(shown(u"settingsBack"_s));
    EXPECT_EQ(item(u"settingsNav"_s)->width(), 220);
    QQuickItem *page = item(u"settingsPage"_s);
    EXPECT_EQ(page->width(), 860) << "the page is at most 860 px wide";
    EXPECT_EQ(page->y(), 24);
    EXPECT_EQ(page->property("key").toString(), u"design"_s);

    harness.click(item(u"settingsItem_general"_s));
    harness.settle();
    EXPECT_EQ(picks(), QStringList {u"general"_s});
    EXPECT_TRUE(shown(u"settingsNav"_s)) << "the wide layout keeps the list";
    EXPECT_TRUE(marked(u"general"_s));
    // This is the item fetched before the click, so the frame has to switch sections by giving the
    // same page a new key. A frame that made a new page item each time would break this check.
    EXPECT_EQ(page->property("key").toString(), u"general"_s);
}

// The assistants item belongs to no single integration: it stays in the list with all of them off,
// then moves to the end of the Integrations group once that heading exists.
TEST_F(SettingsFrame, WithEveryIntegrationOffAssistantsFollowTagsAndATapShowsThem)
{
    switchIntegrations(false);
    load(QSize(1200, 700));
    EXPECT_EQ(listed(), (QStringList {u"# Kirt"_s, u"general"_s, u"features"_s, u"design"_s, u"workspaces"_s,
                            u"projects"_s, u"tags"_s, u"assistants"_s, u"# Account"_s, u"account"_s}));
    harness.click(item(u"settingsItem_assistants"_s));
    harness.settle();
    EXPECT_EQ(picks(), QStringList {u"assistants"_s});
    EXPECT_TRUE(marked(u"assistants"_s));
    EXPECT_EQ(frame()->contentKey(), u"assistants"_s);

    // Switched with the frame open, so the list has to follow the state without a new load.
    switchIntegrations(true);
    EXPECT_EQ(listed(), (QStringList {u"# Kirt"_s, u"general"_s, u"features"_s, u"design"_s, u"workspaces"_s,
                            u"projects"_s, u"tags"_s, u"# Integrations"_s, u"email"_s, u"calendars"_s, u"sms"_s,
                            u"shortcut"_s, u"assistants"_s, u"# Account"_s, u"account"_s}));
    EXPECT_TRUE(shown(u"settingsItem_sms"_s));

    // Switching the capture off while its page shows falls back to the feature switches.
    harness.click(item(u"settingsItem_sms"_s));
    harness.settle();
    // Nothing is clicked here: the host's key is still sms, and the change of state alone must
    // move the frame on to the feature switches.
    state.setEnableInboundSms(false);
    nextTurn();
    EXPECT_EQ(frame()->effectiveKey(), u"features"_s);
    EXPECT_TRUE(marked(u"features"_s));
}

// Three keys without an item behave in three ways: email keeps its own page and marks nothing, an
// unknown key shows the account page and marks nothing, and shortcut goes to features and marks
// that item.
TEST_F(SettingsFrame, KeysWithoutTheirItemShowTheirFallBack)
{
    switchIntegrations(false);
    load(QSize(1200, 700), u"email"_s);
    EXPECT_EQ(frame()->contentKey(), u"email"_s) << "mail keeps its page while switched off";
    EXPECT_NE(harness.find(u"emailAccountsCard"_s), nullptr) << "the key shows the mail page";
    EXPECT_EQ(harness.find(u"settingsItem_email"_s), nullptr);
    for (const QString &key : {u"general"_s, u"features"_s, u"tags"_s, u"account"_s})
        EXPECT_FALSE(marked(key)) << qPrintable(key);

    // Sets the host's key directly, as navigation from outside the list would, so no pick takes
    // part.
    harness.findObject(u"root"_s)->setProperty("key", QString());
    harness.settle();
    EXPECT_EQ(frame()->contentKey(), u"account"_s);
    EXPECT_FALSE(marked(u"account"_s)) << "an unknown key marks nothing";

    harness.findObject(u"root"_s)->setProperty("key", u"shortcut"_s);
    harness.settle();
    EXPECT_EQ(frame()->contentKey(), u"features"_s);
    EXPECT_TRUE(marked(u"features"_s));
}

TEST_F(SettingsFrame, BadgesCountProjectsAndTags)
{
    load(QSize(1200, 700));
    EXPECT_EQ(badge(u"projects"_s), QString()) << "no projects, no badge";
    EXPECT_EQ(badge(u"tags"_s), QString());
    // Stored after the load, so the badge has to appear in a frame that is already open.
    storeProjects(3);
    EXPECT_EQ(badge(u"projects"_s), u"3"_s);
    storeTags({u"home"_s, u"work"_s});
    EXPECT_EQ(badge(u"tags"_s), u"2"_s);
    EXPECT_EQ(badge(u"general"_s), QString());
}

TEST_F(SettingsFrame, CountBadgeWritesPlainDigits)
{
    // Each value rules out a way of formatting: 1234 would gain a separator if written by locale,
    // as in 1,234, and 1000000 could turn into 1e+06 if handled as a floating-point number. 7 is
    // the plain case.
    for (const int count : {7, 1234, 1000000}) {
        QQuickItem *root = harness.load("import QtQuick\nimport Kirt\nSettingsCountBadge { count: "
            + QByteArray::number(count) + " }");
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        const QString text = ViewHarness::findItem(root, u"badgeText"_s)->property("text").toString();
        EXPECT_EQ(text, QString::number(count));
        EXPECT_TRUE(QRegularExpression(u"^[0-9]+$"_s).match(text).hasMatch()) << qPrintable(text);
    }
}

TEST_F(SettingsFrame, TextsFollowTheLanguage)
{
    load(QSize(1200, 700));
    EXPECT_TRUE(listed().contains(u"# Account"_s));
    EXPECT_EQ(item(u"settingsItem_workspaces"_s)->property("label").toString(), u"Workspaces"_s);
    // Switched under an open frame: the headings come from the model's rows and the labels from
    // the items, and both must change without a new load.
    TextLookup::instance()->setGerman(true);
    nextTurn();
    EXPECT_TRUE(listed().contains(u"# Konto"_s));
    EXPECT_EQ(item(u"settingsItem_workspaces"_s)->property("label").toString(), u"Arbeitsbereiche"_s);
    EXPECT_EQ(item(u"settingsItem_projects"_s)->property("label").toString(), u"Projekte"_s);
}

// The frame over a state on the local backend, signed in through the app's own service, so
// that the frame sees a guest session as the app does.
class SettingsFrameOnBackend : public testing::BackendSuite, public FrameView {
protected:
    // The order counts: a service left from before is shut down first, and the new one is fully
    // initialized before client() is asked for, since the request counter hooks onto that client.
    SettingsFrameOnBackend()
    {
        setSharedPrefs(&prefs);
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        // Counts every request to this one path, whatever its method, as the sign that the capture
        // channels were loaded. Requests to other paths leave the counter alone.
        QObject::connect(&client(), &BackendClient::requestSent, &client(), [this](const HttpRequest &request) {
            if (request.path == u"/rest/v1/inbound_phone_links"_s)
                ++channelReads;
        });
    }
    ~SettingsFrameOnBackend() override
    {
        // A save of the settings row still running would be cut off with the state: one more
        // save waits for those before it and ends after them.
        if (state)
            testing::runTask(state->preferences().saveThemePreferences());
        // The state holds a plain pointer to the service's client, so it must be gone before the
        // shutdown. The shared store is let go last, still ahead of the prefs member it points to.
        state.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
    }

    static BackendClient &client() { return SupabaseService::requireClient(); }
    // Creates the state only after the session exists, so the state starts out signed in. It must
    // run before a test touches state, which is null until then. Each account test gets a new
    // user; for a guest, userId stays empty.
    void signIn(bool guest)
    {
        if (guest) {
            testing::runTask(client().signInAnonymously());
        } else {
            const testing::BackendUser user = backend->createUser();
            testing::runTask(client().signInWithPassword(user.email, user.password));
            userId = user.id;
        }
        state = std::make_unique<AppState>(AppState::Services {.client = &client()});
    }
    // Gives the frame time to load what it would load after its first frame.
    void letFramesPass()
    {
        // That something does not happen cannot be waited for, so a fixed number of rounds gives a
        // stray load time to show up in the counter.
        for (int i = 0; i < 5; ++i) {
            harness.settle();
            harness.grab();
        }
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    // Keeps the session's secrets in the test's own directory, which is removed with the fixture.
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    std::unique_ptr<AppState> state;
    int channelReads = 0;
    QString userId;
};

TEST_F(SettingsFrameOnBackend, CaptureChannelsLoadOnceAfterTheFirstFrame)
{
    signIn(false);
    // Signing in and making the state must not load the channels by themselves, otherwise the
    // request counted below would say nothing about the frame.
    ASSERT_FALSE(state->inboundLoaded());
    load(QSize(1200, 700));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return state->inboundLoaded(); }));
    EXPECT_EQ(channelReads, 1);

    // A frame made again finds them loaded.
    load(QSize(1200, 700));
    letFramesPass();
    EXPECT_EQ(channelReads, 1);
}

TEST_F(SettingsFrameOnBackend, GuestNeverLoadsTheChannelsAndSeesNoCaptureOrAssistants)
{
    signIn(true);
    ASSERT_TRUE(SupabaseService::isGuestSession());
    // Both capture channels are on, so only the guest session can be what hides them. Mail and
    // calendar are off, so nothing is left to stand under the Integrations heading and it must be
    // missing too.
    state->setEnableEmail(false);
    state->setEnableCalendar(false);
    state->setEnableInboundSms(true);
    state->setEnableInboundShortcut(true);
    load(QSize(1200, 700), u"assistants"_s);
    letFramesPass();
    EXPECT_EQ(channelReads, 0);
    EXPECT_FALSE(state->inboundLoaded());
    EXPECT_EQ(frame()->contentKey(), u"features"_s);
    EXPECT_TRUE(marked(u"features"_s));
    for (const QString &key : {u"sms"_s, u"shortcut"_s, u"assistants"_s})
        EXPECT_EQ(harness.find(u"settingsItem_"_s + key), nullptr) << qPrintable(key);
    EXPECT_FALSE(listed().contains(u"# Integrations"_s));
}

TEST_F(SettingsFrameOnBackend, AGuestGetsTheAccountCardInPlaceOfProfileAndCalendars)
{
    signIn(true);
    ASSERT_TRUE(SupabaseService::isGuestSession());
    // With the calendar on, the section counts as available, so the card can only be there because
    // of the guest session.
    state->setEnableCalendar(true);
    const std::pair<QString, QString> sections[] {
        {u"account"_s, u"guest_settings_body"_s}, {u"calendars"_s, u"guest_calendar_body"_s}};
    // The calendars come last, so the checks after the loop look at that section.
    for (const auto &[key, body] : sections) {
        load(QSize(1200, 700), key);
        EXPECT_EQ(frame()->contentKey(), key);
        QQuickItem *text = harness.find(u"guestCardBody"_s);
        ASSERT_NE(text, nullptr) << qPrintable(key);
        EXPECT_TRUE(text->isVisible());
        EXPECT_EQ(text->property("text").toString(), AppTranslations::t(body, false)) << qPrintable(key);
        EXPECT_NE(harness.find(u"guestCardCreate"_s), nullptr);
        EXPECT_EQ(harness.find(u"profileCard"_s), nullptr) << "no part of the account page";
        EXPECT_EQ(harness.find(u"deleteCard"_s), nullptr);
    }
    // Nothing of the calendars page stands beside the guest's card.
    EXPECT_EQ(harness.find(u"calendarsConnectionsCard"_s), nullptr);
    EXPECT_EQ(harness.find(u"tentativeCard"_s), nullptr);
    // Sections that a guest may use show no card.
    load(QSize(1200, 700), u"general"_s);
    EXPECT_EQ(harness.find(u"guestSettingsCard"_s), nullptr);
}

TEST_F(SettingsFrameOnBackend, AnAccountNeverSeesTheGuestCard)
{
    signIn(false);
    state->setEnableCalendar(true);
    // As above, the loop ends on calendars, and the check after it relies on that.
    for (const QString &key : {u"account"_s, u"calendars"_s}) {
        load(QSize(1200, 700), key);
        EXPECT_EQ(harness.find(u"guestSettingsCard"_s), nullptr) << qPrintable(key);
    }
    // The calendars key shows the calendars page.
    EXPECT_NE(harness.find(u"calendarsConnectionsCard"_s), nullptr);
    load(QSize(1200, 700), u"account"_s);
    EXPECT_NE(harness.find(u"profileCard"_s), nullptr) << "the account page takes the frame's key";
}

TEST_F(SettingsFrameOnBackend, AssistantsBadgeCountsConnectedClients)
{
    signIn(false);
    load(QSize(1200, 700));
    EXPECT_EQ(badge(u"assistants"_s), QString());

    // Creates the authorization request directly on the backend, in the role of the outside client
    // and for the signed-in user. The state then goes through its own steps of loading and
    // approving the consent and reading the connections.
    const testing::BackendReply made = backend->post(u"/_test/oauth/authorizations"_s,
        QJsonObject {{u"client_id"_s, u"helper"_s}, {u"client_name"_s, u"Helper"_s},
            {u"redirect_uri"_s, u"https://assistant.example.com/callback"_s},
            {u"user_id"_s, userId}, {u"scope"_s, u"read"_s}});
    ASSERT_EQ(made.status, 200) << made.body.constData();
    testing::runTask(state->loadOAuthConsent(made.object().value(u"authorization_id"_s).toString()));
    testing::runTask(state->approveOAuthConsent(true));
    testing::runTask(state->loadOAuthConnections());
    ASSERT_EQ(state->oauthConnections().size(), 1);
    nextTurn();
    EXPECT_EQ(badge(u"assistants"_s), u"1"_s);

    // The connection is named by the client_id given above.
    ASSERT_TRUE(testing::runTask(state->disconnectOAuthConnection(u"helper"_s)));
    nextTurn();
    EXPECT_EQ(badge(u"assistants"_s), QString()) << "an empty list shows no badge";
}

TEST_F(SettingsFrameOnBackend, TextMessagesBadgeShowsOnceThePhoneIsVerified)
{
    signIn(false);
    state->setEnableInboundSms(true);
    load(QSize(1200, 700), u"sms"_s);
    // Lets the frame's own load finish first, so the missing badge is judged on loaded data and
    // not on data still on its way.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return state->inboundLoaded(); }));
    EXPECT_EQ(badge(u"sms"_s), QString());

    ASSERT_EQ(testing::runTask(state->startInboundPhoneLink(u"+49 151 2345678"_s)), u"ok"_s);
    nextTurn();
    EXPECT_EQ(badge(u"sms"_s), QString()) << "a number not yet confirmed counts for nothing";
    // Reads the code from the message the backend would have sent. Other kinds are passed over and
    // a later text message replaces an earlier one, so the last in the outbox counts; without six
    // digits the size check stops the test.
    QString code;
    for (const QJsonValue &message : backend->outbox()) {
        if (message.toObject().value(u"kind"_s) == u"sms"_s)
            code = QRegularExpression(u"\\d{6}"_s).match(message.toObject().value(u"body"_s).toString()).captured();
    }
    ASSERT_EQ(code.size(), 6);
    ASSERT_EQ(testing::runTask(state->verifyInboundPhoneLink(code)), u"ok"_s);
    nextTurn();
    EXPECT_EQ(badge(u"sms"_s), u"1"_s);
}

// The frame's layouts in both themes and languages. With KIRT_SCREENSHOT_DIR set
// (scripts/screenshots.sh) the pictures are kept.
using testing::Look;

class SettingsFrameScreenshots : public SettingsFrame, public ::testing::WithParamInterface<Look> {
protected:
    // Must run before the first load of a test. The font is waited for, so no picture is taken
    // with a substitute, and the name tells the pictures apart: dark and English gives "dark-en".
    void applyLook()
    {
        const Look look = GetParam();
        testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
        state.preferences().setDarkMode(look.dark);
        ThemeTokens::instance()->setDarkMode(look.dark);
        TextLookup::instance()->setGerman(look.german);
        name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    }
    QString name;
};

TEST_P(SettingsFrameScreenshots, WideCompactAndEveryIntegration)
{
    applyLook();
    storeProjects(3);
    storeTags({u"home"_s});
    // The first three pictures show the short list; the integrations come on only for the last
    // one.
    switchIntegrations(false);
    load(QSize(1200, 640), u"projects"_s);
    harness.screenshot(u"settings-frame-wide-"_s + name);

    load(QSize(700, 640), u"projects"_s);
    harness.screenshot(u"settings-frame-compact-list-"_s + name);
    // In the narrow window the pick opens the page side, which the next picture needs.
    harness.click(item(u"settingsItem_tags"_s));
    harness.settle();
    EXPECT_TRUE(shown(u"settingsBack"_s));
    harness.screenshot(u"settings-frame-compact-page-"_s + name);

    switchIntegrations(true);
    load(QSize(1200, 640), u"calendars"_s);
    harness.screenshot(u"settings-frame-all-integrations-"_s + name);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsFrameScreenshots, testing::everyLook(), testing::lookName);

class SettingsFrameGuestScreenshots : public SettingsFrameOnBackend, public ::testing::WithParamInterface<Look> {};

TEST_P(SettingsFrameGuestScreenshots, GuestSession)
{
    const Look look = GetParam();
    // Comes first because the state, whose preferences are set below, exists only after the
    // sign-in.
    signIn(true);
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    state->preferences().setDarkMode(look.dark);
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // Both are on so that the picture shows what a guest's list makes of them: the text message
    // item stays away even when its switch is on.
    state->setEnableEmail(true);
    state->setEnableInboundSms(true);
    load(QSize(1200, 640), u"general"_s);
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    harness.screenshot(u"settings-frame-guest-"_s + name);
    load(QSize(1200, 640), u"account"_s);
    harness.screenshot(u"settings-frame-guest-account-"_s + name);
    load(QSize(1200, 640), u"calendars"_s);
    harness.screenshot(u"settings-frame-guest-calendars-"_s + name);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsFrameGuestScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
