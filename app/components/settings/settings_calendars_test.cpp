// The calendars settings page: the rows of Microsoft 365, Google and CalDAV with their texts,
// errors and busy states, the count and "Sync all", and the disconnects, removals, edits and
// the tentative switch against the local backend, whose stand-in providers answer the syncs.

#include "settings_calendar_rows.h"
#include "settings_calendars_section_model.h"

#include "app_translations.h"
#include "components/dialogs/calendar_connection_edit_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_controller.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/calendar_account.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"
#include "models/meeting.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// The row functions take the current time as an argument, so a fixed moment keeps texts such as
// "1m ago" the same on every run.
const QDateTime now {QDate(2026, 7, 4), QTime(10, 30)};

// The second argument of t picks the language: false gives English, true German. Going to the
// table directly keeps these expectations independent of the language set in TextLookup.
QString en(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, false, params);
}

// Expects the detail as the row should show it. Where a row translates a keyed error, the caller
// passes en(key); where the row leaves the error alone, it passes the raw text, and the difference
// between the two is what the tests check.
QString errorLine(const QString &detail)
{
    return en(u"sync_error_detail"_s, {{u"error"_s, detail}});
}

// --- The rows' texts

TEST(CalendarRowTexts, GoogleTitleSubtitleAndErrors)
{
    // Only the id is set, so each value below is a fallback: the product name as title, "Google"
    // as subtitle, the default blue, and "Never" because there is no last sync time. Only the
    // title is checked in German as well.
    GoogleConnection bare;
    bare.id = u"g"_s;
    SettingsAccountRowValues row = googleRowValues(bare, false, now);
    EXPECT_EQ(row.title, u"Google Calendar"_s);
    EXPECT_EQ(row.subtitle, u"Google"_s);
    EXPECT_EQ(row.badge, u"GOOGLE"_s);
    EXPECT_EQ(row.color, QColor(u"#4285F4"_s));
    EXPECT_FALSE(row.hasError);
    EXPECT_EQ(row.errorLine, QString());
    EXPECT_EQ(row.syncLine, u"Last sync: Never"_s);
    EXPECT_EQ(googleRowValues(bare, true, now).title, u"Google Kalender"_s);

    // E-mail and organisation are both set here, and the subtitle must take the e-mail. The stored
    // error asks for a new sign-in, so the row shows the translated reauth text in place of the
    // raw string.
    GoogleConnection named = bare;
    named.name = u"Family"_s;
    named.accountEmail = u"anna@gmail.test"_s;
    named.hostedDomain = u"corp.test"_s;
    named.color = u"#16A34A"_s;
    named.lastSyncError = u"invalid_grant reauth_required"_s;
    row = googleRowValues(named, false, now);
    EXPECT_EQ(row.title, u"Family"_s);
    EXPECT_EQ(row.subtitle, u"anna@gmail.test"_s);
    EXPECT_EQ(row.color, QColor(u"#16A34A"_s));
    EXPECT_TRUE(row.hasError);
    EXPECT_EQ(row.errorLine, errorLine(en(u"app_state_google_reauth"_s)));

    // Without an e-mail the organisation names the account; any other error shows as it came.
    GoogleConnection domain = bare;
    domain.hostedDomain = u"corp.test"_s;
    domain.lastSyncError = u"provider_unreachable"_s;
    row = googleRowValues(domain, false, now);
    EXPECT_EQ(row.title, u"Google Calendar"_s);
    EXPECT_EQ(row.subtitle, u"corp.test"_s);
    EXPECT_EQ(row.errorLine, errorLine(u"provider_unreachable"_s));
}

TEST(CalendarRowTexts, Microsoft365TitleSubtitleAndError)
{
    // Again only an id, for the fallbacks of this kind. The same object is then filled step by
    // step, so each later check differs from the one before only by the fields set in between.
    M365Connection connection;
    connection.id = u"m"_s;
    SettingsAccountRowValues row = m365CalendarRowValues(connection, false, now);
    EXPECT_EQ(row.title, u"Microsoft 365"_s);
    EXPECT_EQ(row.subtitle, u"Outlook / Exchange"_s);
    EXPECT_EQ(row.badge, u"M365"_s);
    EXPECT_EQ(row.color, QColor(u"#00A4EF"_s));
    EXPECT_FALSE(row.hasError);

    // The e-mail is the subtitle, never the title: only an own name replaces "Microsoft 365".
    connection.accountEmail = u"anna@contoso.example"_s;
    EXPECT_EQ(m365CalendarRowValues(connection, false, now).title, u"Microsoft 365"_s);
    connection.name = u"Office"_s;
    connection.color = u"#7C3AED"_s;
    // This is a key the translations know, which makes the check strict: a row that looked its
    // error up would show the sentence. Microsoft 365 rows pass the stored text on, unlike CalDAV
    // rows, which translate a keyed error.
    connection.lastSyncError = u"app_state_google_reauth"_s;
    // 90 seconds are one and a half minutes and the label reads "1m ago", so part minutes are
    // dropped, not rounded up.
    connection.lastSyncAt = now.addSecs(-90);
    row = m365CalendarRowValues(connection, false, now);
    EXPECT_EQ(row.title, u"Office"_s);
    EXPECT_EQ(row.subtitle, u"anna@contoso.example"_s);
    EXPECT_EQ(row.color, QColor(u"#7C3AED"_s));
    EXPECT_TRUE(row.hasError);
    EXPECT_EQ(row.errorLine, errorLine(u"app_state_google_reauth"_s)) << "shown unchanged";
    EXPECT_EQ(row.syncLine, u"Last sync: 1m ago"_s);
}

TEST(CalendarRowTexts, CalDavKeepsItsLastSyncWhileSyncingAndTranslatesAKeyedError)
{
    // Several edge cases sit in one account: a colour that does not parse, which must fall back to
    // the CalDAV blue, a status of "syncing" beside a last sync three hours old, and an error
    // message left over without the error status.
    CalendarAccount account;
    account.id = u"cal"_s;
    account.name = u"Family"_s;
    account.username = u"anna"_s;
    account.serverUrl = u"https://dav.example.org/"_s;
    account.color = u"nonsense"_s;
    account.syncStatus = u"syncing"_s;
    account.lastSyncedAt = now.addSecs(-3 * 3600);
    account.errorMessage = u"app_state_error_add_calendar_account"_s;
    SettingsAccountRowValues row = calDavRowValues(account, false, now);
    EXPECT_EQ(row.badge, u"CALDAV"_s);
    EXPECT_EQ(row.subtitle, u"anna • https://dav.example.org/"_s);
    EXPECT_EQ(row.color, QColor(u"#0284C7"_s));
    EXPECT_EQ(row.syncLine, u"Last sync: 3h ago"_s);
    EXPECT_FALSE(row.hasError);
    EXPECT_EQ(row.errorLine, QString()) << "an error shows only with the error status";

    // Only the status changes and the message was there before, so this shows that the status
    // alone decides whether the error is visible.
    account.syncStatus = u"error"_s;
    row = calDavRowValues(account, false, now);
    EXPECT_TRUE(row.hasError);
    EXPECT_EQ(row.errorLine, errorLine(en(u"app_state_error_add_calendar_account"_s)));
    // In German both layers must be translated, the frame "sync_error_detail" and the keyed error
    // inside it. A row that translated only the frame would leave an English sentence or the bare
    // key in it.
    EXPECT_EQ(calDavRowValues(account, true, now).errorLine,
        AppTranslations::t(u"sync_error_detail"_s, true,
            {{u"error"_s, AppTranslations::t(u"app_state_error_add_calendar_account"_s, true)}}));
    // A message that is no known key passes through whole, including the bar character. The
    // expected line is written out here rather than built with errorLine, so the English wording
    // of the frame is pinned as well.
    account.errorMessage = u"401 Unauthorized|really"_s;
    EXPECT_EQ(calDavRowValues(account, false, now).errorLine, u"Error: 401 Unauthorized|really"_s);
}

TEST(CalendarRowTexts, TheCountAddsEveryKind)
{
    // Google connections and CalDAV accounts count one by one, while Microsoft 365 is a yes or no
    // and adds at most one: 3 + 1 + 2 = 6.
    EXPECT_EQ(calendarConnectionCount(0, false, 0), 0);
    EXPECT_EQ(calendarConnectionCount(3, true, 2), 6);
    EXPECT_EQ(calendarConnectionCount(0, true, 0), 1);
}

// ---------------------------------------------------------------------------------------------
// The page over the state of a signed-in user of the local backend.

const QByteArray pageHost = R"(
import QtQuick
import QtQuick.Controls.Basic
import Kirt

Rectangle {
    color: Theme.page
    Flickable {
        anchors.fill: parent
        contentHeight: page.implicitHeight + 48
        SettingsCalendarsSection {
            id: page
            x: 24
            y: 24
            width: 760
        }
    }
}
)";

// The order of the members matters. The state holds pointers to the backend's client, its sync and
// the messenger, so it is declared after them and destroyed before them; the harness with the
// loaded page comes last and goes first, while the state it shows is still alive.
class SettingsCalendarsPage : public ::testing::Test {
protected:
    // Both kinds of snack bar go into one list, so a test can ask whether a text was shown without
    // knowing which signal carried it. The language is set to English because the expected texts
    // in the tests are English.
    SettingsCalendarsPage()
    {
        messenger.mount(&host);
        QObject::connect(&messenger, &AppMessenger::snackBarRequested, &host,
            [this](const QString &text, const QColor &) { snackBars.append(text); });
        QObject::connect(&messenger, &AppMessenger::iconSnackBarRequested, &host,
            [this](const QString &text, const QColor &, const QString &, int) { snackBars.append(text); });
        state._setActiveWorkspaceId(backend.workspace);
        TextLookup::instance()->setGerman(false);
    }
    ~SettingsCalendarsPage() override
    {
        // Runs after the test body while the harness still exists, so a QML warning raised at any
        // point fails the test without a check of its own. The two lines below set the shared
        // theme and language for whatever runs next in the same process.
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // The default width leaves room for the 760 wide page and its margins of 24 on both sides, 808
    // in all. The page lies in a Flickable as tall as the window, so a test with many rows asks
    // for more height to have them in view. Rows can be prepared before this call, as most tests
    // do.
    QQuickItem *load(QSize size = QSize(820, 1300))
    {
        QQuickItem *root = harness.load(pageHost, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Fails the test when the item is missing, so it is meant for items that must be there. To
    // check that something is absent use shown, which takes a missing item as hidden.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Rows of one kind repeat the same inner names, so a part is looked up inside its row and not
    // in the whole window. A missing row fails the test, but a missing part only gives null, which
    // lets a test assert that a row lacks it.
    QQuickItem *part(const QString &row, const QString &name) const
    {
        QQuickItem *found = item(row);
        return found ? ViewHarness::findItem(found, name) : nullptr;
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // Neither a missing row nor a missing part is an error here; both give false. A part inside a
    // hidden row counts as hidden too, since isVisible takes the parents into account.
    bool partShown(const QString &row, const QString &name) const
    {
        QQuickItem *found = harness.find(row);
        QQuickItem *inner = found ? ViewHarness::findItem(found, name) : nullptr;
        return inner && inner->isVisible();
    }
    // Gives an empty string when the part is missing, so the comparison in the test fails with a
    // readable message instead of reading through a null pointer.
    QString text(const QString &row, const QString &name) const
    {
        QQuickItem *found = part(row, name);
        return found ? found->property("text").toString() : QString();
    }
    SettingsCalendarsSectionModel *page() const
    {
        return harness.find<SettingsCalendarsSectionModel>(u"calendarsPageModel"_s);
    }
    // For changes made directly in the state, which need no answer from the backend. The second
    // pass delivers what handlers of the first one queued, and only then is the page given time to
    // settle.
    void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.settle();
    }
    // For anything that needs a round trip to the backend. It returns whether the condition came
    // true before the wait ended, so callers wrap it in EXPECT_TRUE. The page settles afterwards
    // either way, so the checks that follow see it up to date.
    bool settles(const std::function<bool()> &done)
    {
        const bool finished = backend.waitUntil(done);
        harness.settle();
        return finished;
    }
    // Built from the user's id, so the same user gets the same connection id each time and m365Row
    // can rely on it.
    QString m365Id() const { return u"m365-"_s + backend.user.id; }
    // The last sync lies 2 hours and 10 minutes back; the 10 extra minutes keep it clear of the
    // full hour, where a small clock difference could change the label. Entries in extra replace a
    // default of the same key, because inserting into a JSON object overwrites.
    QJsonObject googleRow(const QString &id, const QJsonObject &extra = {}) const
    {
        QJsonObject row {{u"id"_s, id}, {u"user_id"_s, backend.user.id}, {u"google_sub"_s, QString(u"sub-"_s + id)},
            {u"last_sync_at"_s, QDateTime::currentDateTimeUtc().addSecs(-2 * 3600 - 600).toString(Qt::ISODate)}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }
    QJsonObject m365Row(const QJsonObject &extra = {}) const
    {
        QJsonObject row {{u"id"_s, m365Id()}, {u"user_id"_s, backend.user.id},
            {u"scope_granted"_s, u"Calendars.Read"_s},
            {u"last_sync_at"_s, QDateTime::currentDateTimeUtc().addSecs(-600).toString(Qt::ISODate)}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }
    // The connection's id appears only at the front of graph_event_id, as in
    // "g-gone:primary:ev-gone". The disconnect test depends on this form, since nothing else in
    // the row says which connection the event came from.
    QJsonObject eventOf(const QString &connectionId, const QString &id) const
    {
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(1);
        return {{u"id"_s, id}, {u"user_id"_s, backend.user.id}, {u"source"_s, u"google"_s},
            {u"source_uid"_s, id}, {u"starts_at"_s, start.toString(Qt::ISODate)},
            {u"ends_at"_s, start.addSecs(3600).toString(Qt::ISODate)}, {u"subject"_s, u"Standup"_s},
            {u"graph_event_id"_s, QString(connectionId + u":primary:"_s + id)}};
    }
    // Google and Microsoft 365 rows as the server holds them, read back as the app's load does.
    void loadConnections(const QJsonArray &google, const QJsonArray &m365 = {}, const QJsonArray &events = {})
    {
        // Writes to the server first and then reads Google and Microsoft 365 back through the
        // state's own loaders, so the tests start from parsed rows and not from hand-made objects.
        // An ASSERT in a helper leaves only the helper: the test itself goes on after a failure
        // here.
        const auto loaded = backend.server().post(u"/_test/calendar_connections"_s,
            QJsonObject {{u"google_connections"_s, google}, {u"m365_connections"_s, m365},
                {u"calendar_events"_s, events}});
        ASSERT_EQ(loaded.status, 200) << loaded.body.constData();
        backend.run(state.loadGoogleData());
        backend.run(state.loadM365Data());
    }
    // The last sync is 3 hours and 10 minutes ago, so the row reads "3h ago" with a margin on both
    // sides. The error defaults to JSON null, meaning none.
    QJsonObject calDavRow(const QString &id, const QString &name, const QString &status,
        const QJsonValue &error = QJsonValue::Null) const
    {
        return {{u"id"_s, id}, {u"user_id"_s, backend.user.id}, {u"workspace_id"_s, backend.workspace},
            {u"name"_s, name}, {u"account_type"_s, u"caldav"_s}, {u"server_url"_s, u"https://dav.example.org/"_s},
            {u"username"_s, u"anna"_s}, {u"color"_s, u"#0E6470"_s}, {u"is_active"_s, true},
            {u"sync_status"_s, status}, {u"error_message"_s, error},
            {u"last_synced_at"_s, QDateTime::currentDateTimeUtc().addSecs(-(3 * 3600 + 600)).toString(Qt::ISODate)}};
    }
    // Replaces the state's whole account list with what the backend returns, ordered by creation.
    // An account that exists only in the state must therefore be appended after this call, or it
    // is lost. The notify is needed because writing to the list directly tells the models nothing.
    void storeCalDavAccounts(const QJsonArray &rows)
    {
        backend.seed(u"calendar_accounts"_s, rows);
        QList<CalendarAccount> accounts;
        for (const QJsonValue &row : backend.rows(u"calendar_accounts?select=*&order=created_at.asc"_s))
            accounts.append(CalendarAccount::fromJson(row.toObject()));
        state.calendarState().accounts = accounts;
        state._notify();
        nextTurn();
    }
    void provider(const QString &connectionId, const QString &error)
    {
        const auto set = backend.server().post(u"/_test/calendar_provider"_s,
            QJsonObject {{u"source"_s, u"google"_s}, {u"connection_id"_s, connectionId}, {u"sync_error"_s, error}});
        ASSERT_EQ(set.status, 200) << set.body.constData();
    }
    // Answers the open question through its footer.
    void answer(bool yes)
    {
        // The questions for Google, Microsoft 365 and CalDAV share this footer, so one helper
        // serves them all. It needs an open question: without a footer the helper fails the test
        // and returns before the click.
        QQuickItem *footer = item(u"removeFooter"_s);
        ASSERT_NE(footer, nullptr);
        harness.click(ViewHarness::findItem(footer, yes ? u"primary"_s : u"cancel"_s));
        harness.settle();
    }
    // The dialog is searched from the window's content item, not from the page. It returns null
    // while no dialog exists, and since the dialog may appear a little after the click, tests wait
    // for it before using the pointer.
    CalendarConnectionEditModel *editDialog() const
    {
        return harness.window()->contentItem()->findChild<CalendarConnectionEditModel *>();
    }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    QStringList snackBars;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

TEST_F(SettingsCalendarsPage, WithoutConnectionsTheCountIsZeroAndTheEmptyStateShows)
{
    load();
    EXPECT_EQ(page()->connectionCount(), 0);
    EXPECT_EQ(text(u"calendarsConnectionsCard"_s, u"cardTitle"_s), u"Connected calendars (0):"_s);
    EXPECT_FALSE(shown(u"calendarsSyncAll"_s));
    EXPECT_TRUE(shown(u"calendarsEmpty"_s));
    EXPECT_TRUE(shown(u"calendarsConnectM365"_s));
    EXPECT_TRUE(shown(u"calendarsConnectGoogle"_s));
    EXPECT_TRUE(shown(u"calendarsAddCalDav"_s));
    EXPECT_FALSE(shown(u"m365CalendarRow"_s));
    // The four cards in their order.
    const QStringList cards {u"calendarsIntegrationCard"_s, u"tentativeCard"_s, u"seriesRulesCard"_s,
        u"calendarsConnectionsCard"_s};
    // Compares neighbours only, which is enough for the whole order: three comparisons for four
    // cards. The y values can be compared directly as long as the cards lie in the same parent.
    for (qsizetype i = 1; i < cards.size(); ++i)
        EXPECT_LT(item(cards[i - 1])->y(), item(cards[i])->y()) << cards[i].toStdString();
    harness.screenshotEveryLook(u"settings-calendars-empty"_s);
}

TEST_F(SettingsCalendarsPage, AllThreeKindsInTheirOrderWithTheirErrorsAndActions)
{
    // Together with the accounts below this makes seven connections: one Microsoft 365, two Google
    // and four CalDAV, the unsaved draft included. The two Google rows differ in the kind of error
    // and in the number of chosen calendars, three against none.
    loadConnections(
        QJsonArray {googleRow(u"g-reauth"_s,
                        {{u"account_email"_s, u"anna@gmail.test"_s}, {u"last_sync_error"_s, u"invalid_grant reauth_required"_s},
                            {u"calendar_ids"_s, QJsonArray {u"primary"_s, u"team"_s, u"holidays"_s}}}),
            googleRow(u"g-failing"_s,
                {{u"name"_s, u"Club"_s}, {u"account_email"_s, u"club@gmail.test"_s}, {u"color"_s, u"#16A34A"_s},
                    {u"last_sync_error"_s, u"provider_unreachable"_s}, {u"calendar_ids"_s, QJsonArray {}}})},
        QJsonArray {m365Row()});
    // An account with a name but no id, as one that was never stored. It is appended only after
    // storeCalDavAccounts, which would otherwise replace the list without it.
    CalendarAccount unsaved;
    unsaved.name = u"Draft"_s;
    storeCalDavAccounts({calDavRow(u"cal-fine"_s, u"Family"_s, u"ok"_s),
        calDavRow(u"cal-syncing"_s, u"Work"_s, u"syncing"_s),
        calDavRow(u"cal-broken"_s, u"Club"_s, u"error"_s, u"app_state_error_add_calendar_account"_s)});
    state.calendarState().accounts.append(unsaved);
    state._notify();
    load(QSize(820, 1700));

    EXPECT_EQ(page()->connectionCount(), 7);
    EXPECT_EQ(text(u"calendarsConnectionsCard"_s, u"cardTitle"_s), u"Connected calendars (7):"_s);
    EXPECT_TRUE(shown(u"calendarsSyncAll"_s));
    EXPECT_EQ(text(u"calendarsSyncAll"_s, u"outlinedLabel"_s), u"Sync all"_s);
    EXPECT_FALSE(shown(u"calendarsEmpty"_s));
    // There is a single Microsoft 365 connection at most, so its connect button goes as soon as
    // one exists.
    EXPECT_FALSE(shown(u"calendarsConnectM365"_s));
    EXPECT_TRUE(shown(u"calendarsConnectGoogle"_s)) << "more Google accounts can be connected";

    // Microsoft 365, then the Google connections, then the CalDAV accounts.
    const QStringList rows {u"m365CalendarRow"_s, u"googleRow_0"_s, u"googleRow_1"_s, u"calDavRow_0"_s,
        u"calDavRow_1"_s, u"calDavRow_2"_s, u"calDavRow_3"_s};
    // The rows are compared in scene coordinates because y is relative to the parent item, and
    // rows of different kinds need not share one.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QQuickItem *above = item(rows[i - 1]);
        QQuickItem *below = item(rows[i]);
        ASSERT_TRUE(above && below);
        EXPECT_LT(above->mapToScene({0, 0}).y(), below->mapToScene({0, 0}).y()) << rows[i].toStdString();
    }
    EXPECT_EQ(text(u"m365CalendarRow"_s, u"accountRowTitle"_s), u"Microsoft 365"_s);
    EXPECT_EQ(text(u"m365CalendarRow"_s, u"accountRowSubtitle"_s), u"Outlook / Exchange"_s);
    EXPECT_TRUE(partShown(u"m365CalendarRow"_s, u"m365Availability"_s));

    // An expired grant: the reauth text in the row, Reconnect first and no sync button.
    EXPECT_EQ(text(u"googleRow_0"_s, u"accountRowTitle"_s), u"Google Calendar"_s);
    EXPECT_EQ(text(u"googleRow_0"_s, u"accountRowSubtitle"_s), u"anna@gmail.test"_s);
    EXPECT_TRUE(partShown(u"googleRow_0"_s, u"accountRowErrorBadge"_s));
    EXPECT_EQ(text(u"googleRow_0"_s, u"accountRowError"_s), errorLine(en(u"app_state_google_reauth"_s)));
    EXPECT_TRUE(partShown(u"googleRow_0"_s, u"googleReconnect"_s));
    EXPECT_FALSE(partShown(u"googleRow_0"_s, u"googleSync"_s));
    QQuickItem *reconnect = part(u"googleRow_0"_s, u"googleReconnect"_s);
    QQuickItem *edit = part(u"googleRow_0"_s, u"googleEdit"_s);
    // Position is checked by x in the scene, so Reconnect must stand to the left of Edit and not
    // merely be visible.
    EXPECT_LT(reconnect->mapToScene({0, 0}).x(), edit->mapToScene({0, 0}).x());
    EXPECT_EQ(ViewHarness::findItem(part(u"googleRow_0"_s, u"googleChoose"_s), u"outlinedLabel"_s)
                  ->property("text").toString(),
        u"Choose calendars (3 active)"_s);

    // Any other error shows as it came, and the sync button stays.
    EXPECT_EQ(text(u"googleRow_1"_s, u"accountRowTitle"_s), u"Club"_s);
    EXPECT_EQ(text(u"googleRow_1"_s, u"accountRowError"_s), errorLine(u"provider_unreachable"_s));
    EXPECT_TRUE(partShown(u"googleRow_1"_s, u"googleSync"_s));
    EXPECT_FALSE(partShown(u"googleRow_1"_s, u"googleReconnect"_s));
    EXPECT_EQ(ViewHarness::findItem(part(u"googleRow_1"_s, u"googleChoose"_s), u"outlinedLabel"_s)
                  ->property("text").toString(),
        u"Choose calendars (0 active)"_s);

    // A CalDAV account that syncs keeps its last sync, with a spinner on its disabled button.
    EXPECT_EQ(text(u"calDavRow_1"_s, u"accountRowSync"_s), u"Last sync: 3h ago"_s);
    // These sync buttons are switched off by having no press action, so the test looks for null
    // there instead of asking isEnabled. The neighbouring account has an action, which shows that
    // one account's sync does not block the others.
    EXPECT_TRUE(part(u"calDavRow_1"_s, u"calDavSync"_s)->property("pressAction").isNull());
    EXPECT_TRUE(partShown(u"calDavRow_1"_s, u"calDavSyncSpinner"_s));
    EXPECT_FALSE(part(u"calDavRow_0"_s, u"calDavSync"_s)->property("pressAction").isNull());
    EXPECT_FALSE(partShown(u"calDavRow_0"_s, u"calDavSyncSpinner"_s));
    EXPECT_EQ(text(u"calDavRow_2"_s, u"accountRowError"_s),
        errorLine(en(u"app_state_error_add_calendar_account"_s)));
    EXPECT_TRUE(partShown(u"calDavRow_0"_s, u"calDavAvailability"_s));
    // Without an id: neither chips nor the availability switch.
    EXPECT_EQ(part(u"calDavRow_3"_s, u"calDavAvailability"_s), nullptr);
    EXPECT_EQ(part(u"calDavRow_3"_s, u"calDavChips"_s), nullptr);
    harness.screenshotEveryLook(u"settings-calendars-all-kinds"_s);
}

TEST_F(SettingsCalendarsPage, WhileOnlyAGoogleConnectionSyncsSyncAllWaitsAndCalDavStaysFree)
{
    loadConnections(QJsonArray {googleRow(u"g-busy"_s, {{u"account_email"_s, u"anna@gmail.test"_s}})});
    storeCalDavAccounts({calDavRow(u"cal-fine"_s, u"Family"_s, u"ok"_s)});
    load();
    // The id goes straight into the set of running syncs and no request is made, so the busy state
    // lasts until the test clears it again. A real sync could end before the checks below have
    // run.
    state.googleCalendars().syncingIds.insert(u"g-busy"_s);
    state._notify();
    nextTurn();
    EXPECT_TRUE(page()->syncing());
    EXPECT_EQ(text(u"calendarsSyncAll"_s, u"outlinedLabel"_s), u"Syncing…"_s);
    // "Sync all" is a disabled item, unlike the sync buttons in the rows, which lose their press
    // action. Edit stays enabled during the sync.
    EXPECT_FALSE(item(u"calendarsSyncAll"_s)->isEnabled());
    EXPECT_TRUE(partShown(u"googleRow_0"_s, u"googleSyncSpinner"_s));
    EXPECT_TRUE(part(u"googleRow_0"_s, u"googleSync"_s)->property("pressAction").isNull());
    EXPECT_FALSE(part(u"calDavRow_0"_s, u"calDavSync"_s)->property("pressAction").isNull());
    EXPECT_TRUE(part(u"googleRow_0"_s, u"googleEdit"_s)->isEnabled());
    harness.screenshotEveryLook(u"settings-calendars-syncing"_s);

    // A press while it syncs asks nothing of the backend.
    backend.requests.clear();
    // Called on the model, since a click on the disabled button would never reach it; this tests
    // the guard inside syncAll itself. The request log is emptied just before, so even one entry
    // afterwards comes from this call.
    page()->syncAll();
    nextTurn();
    EXPECT_TRUE(backend.requests.isEmpty());
    state.googleCalendars().syncingIds.clear();
    state._notify();
    nextTurn();
    EXPECT_EQ(text(u"calendarsSyncAll"_s, u"outlinedLabel"_s), u"Sync all"_s);
    EXPECT_TRUE(item(u"calendarsSyncAll"_s)->isEnabled());
}

TEST_F(SettingsCalendarsPage, AGoogleSyncMeetsWhatTheProviderAnswers)
{
    loadConnections(QJsonArray {googleRow(u"g-sync"_s, {{u"account_email"_s, u"anna@gmail.test"_s}})});
    load();
    EXPECT_FALSE(partShown(u"googleRow_0"_s, u"accountRowErrorBadge"_s));

    // The provider says the grant expired: the row asks for a reconnect.
    provider(u"g-sync"_s, u"invalid_grant reauth_required"_s);
    harness.click(part(u"googleRow_0"_s, u"googleSync"_s));
    EXPECT_TRUE(settles([&] { return partShown(u"googleRow_0"_s, u"googleReconnect"_s); }));
    EXPECT_EQ(text(u"googleRow_0"_s, u"accountRowError"_s), errorLine(en(u"app_state_google_reauth"_s)));
    EXPECT_FALSE(partShown(u"googleRow_0"_s, u"googleSync"_s));
    harness.screenshotEveryLook(u"settings-calendars-google-reauth"_s);
}

TEST_F(SettingsCalendarsPage, DisconnectingGoogleRemovesItsEventsAndLinksAndSaysSoOnlyOnSuccess)
{
    loadConnections(QJsonArray {googleRow(u"g-keep"_s, {{u"account_email"_s, u"keep@gmail.test"_s}}),
                        googleRow(u"g-gone"_s, {{u"account_email"_s, u"gone@gmail.test"_s}})},
        {}, QJsonArray {eventOf(u"g-gone"_s, u"ev-gone"_s), eventOf(u"g-keep"_s, u"ev-keep"_s)});
    // A link that hides the account in this workspace. It lives in the backend's table and must be
    // loaded into the state separately, since loadConnections does not read links.
    backend.seed(u"workspace_account_links"_s,
        QJsonArray {QJsonObject {{u"workspace_id"_s, backend.workspace}, {u"account_kind"_s, u"google"_s},
            {u"account_id"_s, u"g-gone"_s}, {u"user_id"_s, backend.user.id}, {u"show_in_calendar"_s, false}}});
    backend.run(state.calendarController().loadAccountLinks());
    // Makes sure the link is there before the disconnect. Without this, the check at the end that
    // it is gone could pass although it was never stored.
    ASSERT_EQ(backend.rows(u"workspace_account_links?select=account_id&account_id=eq.g-gone"_s).size(), 1);
    load();

    // The question names the account; Cancel and Escape keep it.
    harness.click(part(u"googleRow_1"_s, u"googleDisconnect"_s));
    harness.settle();
    ASSERT_TRUE(page()->questionOpen());
    EXPECT_EQ(item(u"removeTitle"_s)->property("text").toString(), en(u"settings_google_disconnect_title"_s));
    EXPECT_EQ(item(u"removeText"_s)->property("text").toString(),
        en(u"settings_google_disconnect_body"_s, {{u"email"_s, u"gone@gmail.test"_s}}));
    harness.screenshotEveryLook(u"settings-calendars-google-disconnect-question"_s);
    answer(false);
    EXPECT_FALSE(page()->questionOpen());
    harness.click(part(u"googleRow_1"_s, u"googleDisconnect"_s));
    harness.settle();
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_FALSE(page()->questionOpen());
    EXPECT_EQ(state.googleConnections().size(), 2);

    // Refused (the server knows no such connection): the error alone, the connection stays.
    GoogleConnection ghost;
    // Exists only in the state, so the page shows a third row that the server cannot find. That
    // yields a genuine refusal without blocking any request.
    ghost.id = u"g-ghost"_s;
    ghost.accountEmail = u"ghost@gmail.test"_s;
    state.googleCalendars().connections.append(ghost);
    state._notify();
    nextTurn();
    ASSERT_TRUE(shown(u"googleRow_2"_s));
    harness.click(part(u"googleRow_2"_s, u"googleDisconnect"_s));
    harness.settle();
    answer(true);
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_error_google_disconnect"_s; }));
    nextTurn();
    // The state still has three connections, the ghost among them, while the server keeps its two.
    // The missing snack bar shows that the success message is tied to the result and not to the
    // press.
    EXPECT_EQ(state.googleConnections().size(), 3);
    EXPECT_FALSE(snackBars.contains(en(u"settings_google_disconnected"_s)));
    EXPECT_EQ(backend.rows(u"google_connections?select=id"_s).size(), 2);
    // Takes the ghost out locally, so the successful disconnect below starts from two connections
    // and must end with one.
    state.googleCalendars().remove(u"g-ghost"_s);
    state._notify();
    nextTurn();

    backend.server().failRequestsContaining({});
    harness.click(part(u"googleRow_1"_s, u"googleDisconnect"_s));
    harness.settle();
    answer(true);
    // Two waits, because the model announces the disconnect only once the row is gone; the message
    // may arrive after the connection has left the state.
    EXPECT_TRUE(settles([&] { return state.googleConnections().size() == 1; }));
    EXPECT_TRUE(settles([&] { return snackBars.contains(en(u"settings_google_disconnected"_s)); }));
    EXPECT_EQ(state.googleConnections().first().id, u"g-keep"_s);
    EXPECT_EQ(backend.rows(u"google_connections?select=id"_s).size(), 1);
    // Each connection had one event, so exactly the other one's must remain. This catches a
    // disconnect that clears too much as well as one that clears too little.
    const QJsonArray events = backend.rows(u"calendar_events?select=id"_s);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first()[u"id"_s].toString(), u"ev-keep"_s);
    EXPECT_TRUE(backend.rows(u"workspace_account_links?select=account_id&account_id=eq.g-gone"_s).isEmpty());
    EXPECT_EQ(page()->connectionCount(), 1);
    // Row names count positions, not connections: with one connection left, only googleRow_0
    // exists.
    EXPECT_FALSE(shown(u"googleRow_1"_s));
}

TEST_F(SettingsCalendarsPage, Microsoft365EditTrimsAndARefusedWriteBringsTheOldValuesBack)
{
    loadConnections({}, QJsonArray {m365Row({{u"account_email"_s, u"anna@contoso.example"_s}})});
    load();
    harness.click(part(u"m365CalendarRow"_s, u"m365Edit"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return editDialog() != nullptr; }));
    editDialog()->setName(u"   Office calendar  "_s);
    editDialog()->chooseColor(u"#7C3AED"_s);
    editDialog()->save();
    // Waits on the server's row, since the state may show the new name before it is stored. The
    // check for an empty result comes first because first() must not be called on an empty array.
    EXPECT_TRUE(settles([&] {
        const QJsonArray rows = backend.rows(u"m365_connections?select=name,color"_s);
        return !rows.isEmpty() && rows.first()[u"name"_s] == u"Office calendar"_s;
    }));
    EXPECT_EQ(state.calendarState().m365Connection->name, u"Office calendar"_s);
    EXPECT_EQ(text(u"m365CalendarRow"_s, u"accountRowTitle"_s), u"Office calendar"_s);

    // A blank name is none: the row reads "Microsoft 365" again.
    harness.click(part(u"m365CalendarRow"_s, u"m365Edit"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return editDialog() != nullptr; }));
    editDialog()->setName(u"    "_s);
    editDialog()->save();
    // A name of blanks is trimmed to nothing and stored as null, not as an empty string; the state
    // holds no value either. That is what makes the row fall back to its default title.
    EXPECT_TRUE(settles([&] { return backend.rows(u"m365_connections?select=name"_s).first()[u"name"_s].isNull(); }));
    EXPECT_EQ(state.calendarState().m365Connection->name, std::nullopt);
    EXPECT_EQ(text(u"m365CalendarRow"_s, u"accountRowTitle"_s), u"Microsoft 365"_s);

    // Refused: name and colour come back, with the message.
    backend.server().failRequestsContaining({u"m365_connections"_s});
    harness.click(part(u"m365CalendarRow"_s, u"m365Edit"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return editDialog() != nullptr; }));
    editDialog()->setName(u"Lost"_s);
    editDialog()->chooseColor(u"#DC2626"_s);
    editDialog()->save();
    // The block must stay until the error has arrived. Lifting it earlier could let the write
    // through and the test would no longer see a refusal.
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_error_calendar_details"_s; }));
    backend.server().failRequestsContaining({});
    nextTurn();
    // The values to return to are those of the two edits before: no name after the blank one, and
    // the violet chosen in the first edit, which the second left alone.
    EXPECT_EQ(state.calendarState().m365Connection->name, std::nullopt);
    EXPECT_EQ(state.calendarState().m365Connection->color, u"#7C3AED"_s);
    EXPECT_EQ(text(u"m365CalendarRow"_s, u"accountRowTitle"_s), u"Microsoft 365"_s);
}

TEST_F(SettingsCalendarsPage, Microsoft365DisconnectSaysSoOnlyWhenItWent)
{
    loadConnections({}, QJsonArray {m365Row()});
    load();
    backend.server().failRequestsContaining({u"m365_connections"_s});
    harness.click(part(u"m365CalendarRow"_s, u"m365Disconnect"_s));
    harness.settle();
    EXPECT_EQ(item(u"removeText"_s)->property("text").toString(),
        en(u"settings_calendars_disconnect_microsoft_365_imported"_s));
    answer(true);
    // The reason comes in the state's language.
    EXPECT_TRUE(settles([&] {
        // Both languages are accepted, because the fixture sets the language of TextLookup only.
        // The error is optional, so an empty text stands in until one arrives and the wait goes
        // on.
        const QString error = state.lastError().value_or(QString());
        return error.startsWith(u"Could not disconnect"_s) || error.startsWith(u"Die Verbindung"_s);
    })) << state.lastError().value_or(QString()).toStdString();
    nextTurn();
    EXPECT_TRUE(state.calendarState().m365Connection.has_value());
    EXPECT_FALSE(snackBars.contains(en(u"settings_calendars_microsoft_365_disconnected"_s)));

    // An empty list ends the blocking, and the same press now goes through. Running both cases in
    // one test shows that the refused attempt left the row usable.
    backend.server().failRequestsContaining({});
    harness.click(part(u"m365CalendarRow"_s, u"m365Disconnect"_s));
    harness.settle();
    answer(true);
    EXPECT_TRUE(settles([&] { return !state.calendarState().m365Connection.has_value(); }));
    EXPECT_TRUE(settles([&] { return snackBars.contains(en(u"settings_calendars_microsoft_365_disconnected"_s)); }));
    EXPECT_TRUE(backend.rows(u"m365_connections?select=id"_s).isEmpty());
    EXPECT_TRUE(shown(u"calendarsConnectM365"_s));
    EXPECT_TRUE(shown(u"calendarsEmpty"_s));
}

TEST_F(SettingsCalendarsPage, ACalDavRemovalAsksAndARefusedOneBringsTheAccountBack)
{
    CalendarAccount unsaved;
    unsaved.name = u"Draft"_s;
    // Stores one account and then appends the draft, in that order, because storing replaces the
    // list. Row 0 is the stored account and row 1 the draft without an id.
    storeCalDavAccounts({calDavRow(u"cal-keep"_s, u"Family"_s, u"ok"_s)});
    state.calendarState().accounts.append(unsaved);
    state._notify();
    load();

    harness.click(part(u"calDavRow_0"_s, u"calDavRemove"_s));
    harness.settle();
    EXPECT_EQ(item(u"removeTitle"_s)->property("text").toString(), en(u"settings_calendars_disconnect_calendar"_s));
    EXPECT_EQ(item(u"removeText"_s)->property("text").toString(), u"Remove calendar \"Family\" and its events?"_s);
    harness.screenshotEveryLook(u"settings-calendars-caldav-removal"_s);
    answer(false);
    EXPECT_EQ(state.calendarState().accounts.size(), 2);

    // An account never stored has nothing to remove.
    harness.click(part(u"calDavRow_1"_s, u"calDavRemove"_s));
    harness.settle();
    answer(true);
    nextTurn();
    EXPECT_EQ(state.calendarState().accounts.size(), 2);

    // Blocks by the account's id and not by the table name, so only requests that mention this
    // account fail.
    backend.server().failRequestsContaining({u"cal-keep"_s});
    harness.click(part(u"calDavRow_0"_s, u"calDavRemove"_s));
    harness.settle();
    answer(true);
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_error_delete_calendar_account"_s; }));
    ASSERT_EQ(state.calendarState().accounts.size(), 2);
    EXPECT_EQ(state.calendarState().accounts.first().id, u"cal-keep"_s);
    // The second row exists only while the list holds two accounts, so its being visible shows
    // that the page has both again after the refusal, and in the old order as the check above
    // requires.
    EXPECT_TRUE(settles([&] { return shown(u"calDavRow_1"_s); }));
    EXPECT_EQ(backend.rows(u"calendar_accounts?select=id"_s).size(), 1);

    backend.server().failRequestsContaining({});
    harness.click(part(u"calDavRow_0"_s, u"calDavRemove"_s));
    harness.settle();
    answer(true);
    EXPECT_TRUE(settles([&] { return backend.rows(u"calendar_accounts?select=id"_s).isEmpty(); }));
    // The one left is the draft, which the server never had; that is why the backend is empty
    // while the state still counts one.
    EXPECT_EQ(state.calendarState().accounts.size(), 1);
}

TEST_F(SettingsCalendarsPage, TheTentativeSwitchStoresTheChoiceAndChangesTheDaysFreeTime)
{
    // A tentative meeting on the next weekday.
    QDate day = QDate::currentDate().addDays(1);
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    Meeting meeting;
    meeting.id = u"tentative"_s;
    meeting.title = u"Maybe"_s;
    meeting.startTime = QDateTime(day, QTime(10, 0));
    meeting.endTime = QDateTime(day, QTime(11, 0));
    meeting.isTentative = true;
    state.calendarState().meetings = {meeting};
    state._notify();
    load();
    // The baseline, taken while the tentative meeting still takes up time. The checks compare
    // against it and not against a fixed number, so they do not depend on how long the working day
    // is.
    const qint64 counted = state.freeMinutesOnDay(day);
    EXPECT_TRUE(state.countTentativeMeetings()) << "on by default";
    EXPECT_EQ(text(u"tentativeCard"_s, u"tentativeState"_s), u"On"_s);
    EXPECT_EQ(text(u"tentativeCard"_s, u"cardTitle"_s), u"Count tentative events"_s);

    harness.click(item(u"tentativeSwitch"_s));
    nextTurn();
    EXPECT_FALSE(state.countTentativeMeetings());
    EXPECT_EQ(text(u"tentativeCard"_s, u"tentativeState"_s), u"Off"_s);
    // The meeting runs from 10:00 to 11:00, so leaving it out frees exactly 60 minutes.
    EXPECT_EQ(state.freeMinutesOnDay(day), counted + 60);
    // The state changes at once but the preference is written on its own time, hence the wait here
    // and the direct checks above.
    EXPECT_TRUE(settles([&] { return backend.prefs.getBool(u"count_tentative_meetings"_s) == false; }));
    harness.screenshotEveryLook(u"settings-calendars-tentative-off"_s);

    // Enter turns it back on.
    item(u"tentativeSwitch"_s)->forceActiveFocus();
    // The key goes to the item with the focus, which is why the switch is focused first. Free time
    // must then return exactly to the baseline, so that switching twice leaves no trace.
    harness.press(Qt::Key_Return);
    nextTurn();
    EXPECT_TRUE(state.countTentativeMeetings());
    EXPECT_EQ(state.freeMinutesOnDay(day), counted);
    EXPECT_TRUE(settles([&] { return backend.prefs.getBool(u"count_tentative_meetings"_s) == true; }));
}

} // namespace
} // namespace kirt
