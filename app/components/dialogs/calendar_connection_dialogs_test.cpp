// The Google calendar picker and the name and colour dialog of a connected calendar, driven
// through their views over the application state against the local backend. No provider is
// reachable: the calendar list is what the backend's provider stand-in is told to answer.

#include "calendar_connection_edit_model.h"
#include "dialog_launch.h"
#include "google_calendar_picker_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// --- What the edit dialog opens with

struct EditValuesCase {
    // Streamed after both expectations, so a failing row of the table below can be told from the
    // others.
    const char *situation;
    // An empty optional means nothing is stored, while an empty string is a stored blank. The
    // table covers both because address and colour have to fall back in either case.
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> color;
    // Expected result per service, in the order name, address, colour, brand colour. The two
    // differ in the address fallback and the brand colour.
    CalendarConnectionEditValues m365;
    CalendarConnectionEditValues google;
};

class EditDialogValues : public ::testing::TestWithParam<EditValuesCase> {};

// Feeds the same three stored values to both connection types, so a difference between the results
// can come only from the service.
TEST_P(EditDialogValues, FallBackToTheAddressAndTheBrandColour)
{
    const EditValuesCase c = GetParam();
    M365Connection m365;
    m365.id = u"m"_s;
    m365.name = c.name;
    m365.accountEmail = c.email;
    m365.color = c.color;
    GoogleConnection google;
    google.id = u"g"_s;
    google.name = c.name;
    google.accountEmail = c.email;
    google.color = c.color;
    EXPECT_EQ(m365CalendarEditValues(m365), c.m365) << c.situation;
    EXPECT_EQ(googleCalendarEditValues(google), c.google) << c.situation;
}

// The name has no fallback and stays empty, whereas address and colour do. In "all stored" the
// colour is #123456, yet the fourth value is still the service's own colour: the brand colour is
// passed along even when it is not in use.
INSTANTIATE_TEST_SUITE_P(CalendarEdit, EditDialogValues, ::testing::Values(
    EditValuesCase {"nothing stored", std::nullopt, std::nullopt, std::nullopt,
        {u""_s, u"Microsoft 365"_s, u"#00A4EF"_s, u"#00A4EF"_s}, {u""_s, u"Google"_s, u"#4285F4"_s, u"#4285F4"_s}},
    EditValuesCase {"all stored", u"Work"_s, u"a@corp.test"_s, u"#123456"_s,
        {u"Work"_s, u"a@corp.test"_s, u"#123456"_s, u"#00A4EF"_s},
        {u"Work"_s, u"a@corp.test"_s, u"#123456"_s, u"#4285F4"_s}},
    EditValuesCase {"blank address and colour", std::nullopt, u""_s, u""_s,
        {u""_s, u"Microsoft 365"_s, u"#00A4EF"_s, u"#00A4EF"_s}, {u""_s, u"Google"_s, u"#4285F4"_s, u"#4285F4"_s}}));

// Length is limited when the name is set, but surrounding blanks are kept: "  Team  " reaches the
// callback with all its spaces, so whoever receives it has to deal with them.
TEST(CalendarEditModel, CutsANameAtEightyCharactersAndHandsItOnAsTyped)
{
    QString savedName;
    QString savedColor;
    // The callback writes to the two strings by reference, so they are declared before the model
    // and outlive it.
    CalendarConnectionEditModel model({u""_s, u"a@corp.test"_s, u"#00A4EF"_s, u"#00A4EF"_s},
        [&](const QString &name, const QString &color) {
            savedName = name;
            savedColor = color;
        });
    model.setName(QString(100, u'x'));
    EXPECT_EQ(model.name().size(), 80);
    model.setName(u"  Team  "_s);
    model.chooseColor(u"#EF4444"_s);
    // The callback has to run within save() itself, as the strings are compared right afterwards
    // without waiting.
    model.save();
    EXPECT_EQ(savedName, u"  Team  "_s);
    EXPECT_EQ(savedColor, u"#EF4444"_s);
}

// A calendar as constructed carries no colour and gets the fallback; once one is set, that one
// wins.
TEST(GooglePickerSymbol, TakesTheCalendarsColourElseGoogleBlue)
{
    GoogleCalendarInfo calendar;
    EXPECT_EQ(googleCalendarSymbolColor(calendar), QColor(u"#4285F4"_s));
    calendar.color = u"#D50000"_s;
    EXPECT_EQ(googleCalendarSymbolColor(calendar), QColor(u"#D50000"_s));
}

// --- On the backend

QJsonObject listed(const QString &id, const QString &name, const QJsonValue &color, bool primary = false)
{
    // One entry of the provider's calendar list. The colour is a QJsonValue rather than a string
    // so that a test can hand in JSON null for a calendar without one.
    return {{u"id"_s, id}, {u"name"_s, name}, {u"color"_s, color}, {u"primary"_s, primary}};
}

// Joins a signed-in backend, the application state on top of it and a window for the views. A test
// stores its connections, sets the provider's answers, loads the page and then opens a dialog;
// afterwards it compares what is shown, what the state holds and what the backend stored.
class CalendarDialogs : public ::testing::Test {
protected:
    CalendarDialogs()
    {
        // The expected texts in these tests are English, so German is switched off here and on
        // again in the destructor.
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        TextLookup::instance()->setGerman(false);
    }
    // The body runs before the members are destroyed, so the harness can still be asked for its
    // warnings; any warning fails the test that caused it. Theme and language are shared instances
    // and are put back for the tests that follow.
    ~CalendarDialogs() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // Google and Microsoft 365 connection rows of this user, loaded into the state.
    void loadConnections(const QJsonArray &google, const QJsonArray &m365 = {})
    {
        // The rows must be in the backend before the two loads below, which run to their end here
        // so that a test can read the state straight away. A failed ASSERT leaves just this
        // helper, not the calling test.
        const auto loaded = backend.server().post(u"/_test/calendar_connections"_s,
            QJsonObject {{u"google_connections"_s, google}, {u"m365_connections"_s, m365}});
        ASSERT_EQ(loaded.status, 200) << loaded.body.constData();
        backend.run(state.loadGoogleData());
        backend.run(state.loadM365Data());
    }
    QJsonObject googleRow(const QString &id, const QJsonObject &extra = {})
    {
        // Without calendar_ids in extra the row has no such key, which is the "no choice stored
        // yet" case.
        QJsonObject row {{u"id"_s, id}, {u"user_id"_s, backend.user.id}, {u"google_sub"_s, QString(u"sub-"_s + id)},
            {u"account_email"_s, u"anna@gmail.test"_s}};
        // Merged last, so a key in extra replaces the default of the same name.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }
    // What the provider answers the next list and sync of that connection.
    void provider(const QString &connectionId, const QJsonArray &calendars)
    {
        // The answer is kept per connection id. A connection that was never given one makes its
        // picker fail, which the failure test relies on.
        const auto set = backend.server().post(u"/_test/calendar_provider"_s,
            QJsonObject {{u"source"_s, u"google"_s}, {u"connection_id"_s, connectionId}, {u"sync_error"_s, QString()},
                {u"calendars"_s, calendars}});
        ASSERT_EQ(set.status, 200) << set.body.constData();
    }
    // Reads the table itself rather than the application state, so a match proves that the write
    // arrived. The id goes into the query as it is, so use plain ids.
    QJsonObject storedRow(const QString &table, const QString &id)
    {
        return backend.rows(table + u"?select=*&id=eq."_s + id).first().toObject();
    }

    // A bare themed page for the dialogs to open over. Returning null after a recorded failure
    // leaves it to the caller to stop, since gtest's fatal assertions need a function returning
    // void.
    QQuickItem *load()
    {
        QQuickItem *root = harness.load("import QtQuick\nimport Kirt\nRectangle { color: Theme.page }", QSize(720, 560));
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    // Use this for an item that must be there: a missing one is recorded as a failure and comes
    // back as null. To check that something is absent, use harness.find or gone().
    QQuickItem *item(const QString &name)
    {
        harness.grab();
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Takes a function rather than a value because the condition has to be evaluated again while
    // the backend works.
    bool settles(const std::function<bool()> &condition) { return backend.waitUntil(condition); }
    bool gone(const QString &name)
    {
        // Searches anew on each check and goes past item(), which would record a failure as soon
        // as the dialog had closed as hoped.
        return settles([&] { return harness.find(name) == nullptr; });
    }
    // Opens the picker the way the settings row does and waits for the list or its failure.
    GoogleCalendarPickerModel *openPicker(QQuickItem *root, const QString &connectionId)
    {
        // The task is connected to an empty callback instead of being waited for, so the test can
        // go on and operate the dialog while it is open.
        QCoro::connect(openGoogleCalendarPicker(root, connectionId), root, [] {});
        QQuickItem *title = item(u"pickerTitle"_s);
        if (!title)
            return nullptr;
        // Looked up after the title was found, because the model can be reached only through an
        // open dialog.
        GoogleCalendarPickerModel *model = pickerModel();
        // Loading ends on success and on failure alike; the caller has to look at failed() to tell
        // them apart.
        EXPECT_TRUE(model && settles([&] { return !model->loading(); }));
        harness.settle();
        return model;
    }
    // The open picker's model: it belongs to its dialog, which hangs below the window's content.
    GoogleCalendarPickerModel *pickerModel()
    {
        // Finds the first model of this type at any depth. Tests therefore wait for one picker to
        // be gone before they open the next, or they might be handed the old model.
        return harness.window()->contentItem()->findChild<GoogleCalendarPickerModel *>();
    }
    // Rows count from 0 in the order listed. The part is searched for inside its row because every
    // row uses the same part names.
    QQuickItem *rowItem(int index, const QString &part)
    {
        QQuickItem *row = item(u"pickerRow_"_s + QString::number(index));
        return row ? ViewHarness::findItem(row, part) : nullptr;
    }
    // Reads the box on screen, not the model, so it also covers the binding between them. The row
    // must exist.
    bool ticked(int index) { return rowItem(index, u"pickerBox"_s)->property("checked").toBool(); }
    void pictures(const QString &name) { harness.screenshotEveryLook(name); }
    void type(const char *text)
    {
        // Keys go to the window and end up in whatever has the focus, so focus the field first.
        for (const char *c = text; *c; ++c)
            QTest::keyClick(harness.window(), *c);
        harness.settle();
    }

    // Order matters: the state holds pointers to the client, the sync object and the messenger, so
    // these come before it. Destruction runs backwards, which takes the harness and its views down
    // while the state is still there.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

TEST_F(CalendarDialogs, PickerTicksOnlyACalendarWithThePrimaryIdAndSavesTheTickedListedOnes)
{
    loadConnections({googleRow(u"g-default"_s)});
    // Pins the starting point: a row without stored ids is read as the single id "primary", and
    // the ticks below follow from that.
    ASSERT_EQ(state.googleConnectionById(u"g-default"_s)->calendarIds, QStringList {u"primary"_s});
    // The account's own main calendar comes under its address, not under "primary".
    provider(u"g-default"_s, {listed(u"anna@gmail.test"_s, u"Anna"_s, u"#D50000"_s, true),
                                 listed(u"primary"_s, u"Legacy"_s, u"#0B8043"_s),
                                 listed(u"team@group.test"_s, u"Team"_s, QJsonValue::Null)});
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    GoogleCalendarPickerModel *picker = openPicker(root, u"g-default"_s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(item(u"pickerTitle"_s)->property("text").toString(), u"Calendars of anna@gmail.test"_s);
    EXPECT_FALSE(picker->failed());
    EXPECT_EQ(rowItem(0, u"pickerName"_s)->property("text").toString(), u"Anna"_s);
    EXPECT_EQ(rowItem(1, u"pickerName"_s)->property("text").toString(), u"Legacy"_s);
    EXPECT_EQ(rowItem(2, u"pickerName"_s)->property("text").toString(), u"Team"_s);
    EXPECT_TRUE(rowItem(0, u"pickerPrimary"_s)->isVisible());
    EXPECT_FALSE(rowItem(1, u"pickerPrimary"_s)->isVisible());
    // Team was listed with a null colour and gets Google's blue; Anna keeps the colour she was
    // listed with.
    EXPECT_EQ(rowItem(2, u"pickerSymbol"_s)->property("color").value<QColor>(), QColor(u"#4285F4"_s));
    EXPECT_EQ(rowItem(0, u"pickerSymbol"_s)->property("color").value<QColor>(), QColor(u"#D50000"_s));
    // Ticks follow the id, not the primary flag. Row 0 is flagged but its id is the address, so it
    // stays unticked; row 1 is not flagged but its id is "primary", so it is ticked.
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));
    EXPECT_FALSE(ticked(2));
    EXPECT_FALSE(item(u"pickerNoneSelected"_s)->isVisible());
    EXPECT_TRUE(item(u"pickerSave"_s)->isEnabled());
    pictures(u"google-picker-list"_s);

    // From the keyboard: the box keeps its focus while it is unticked and ticked again.
    QQuickItem *legacyBox = rowItem(1, u"pickerBox"_s);
    // The same item pointer is used through both key presses, so ticking must change the row in
    // place and not build it anew.
    legacyBox->forceActiveFocus();
    harness.press(Qt::Key_Space);
    EXPECT_FALSE(ticked(1));
    EXPECT_TRUE(legacyBox->hasActiveFocus());
    harness.press(Qt::Key_Space);
    EXPECT_TRUE(ticked(1));
    EXPECT_TRUE(legacyBox->hasActiveFocus());

    // Unticking the only ticked calendar leaves nothing to save.
    harness.click(rowItem(1, u"pickerBox"_s));
    EXPECT_FALSE(ticked(1));
    EXPECT_TRUE(item(u"pickerNoneSelected"_s)->isVisible());
    EXPECT_EQ(item(u"pickerNoneSelected"_s)->property("text").toString(), u"Select at least one calendar."_s);
    EXPECT_FALSE(item(u"pickerSave"_s)->isEnabled());
    pictures(u"google-picker-none-selected"_s);

    // A tap on a row's name ticks it as well as one on its box.
    harness.click(rowItem(2, u"pickerName"_s));
    // Row 2 is ticked before row 0 on purpose: the ids are expected in listed order below, which
    // shows that the order of clicks does not count.
    harness.click(rowItem(0, u"pickerBox"_s));
    EXPECT_TRUE(ticked(0));
    EXPECT_TRUE(ticked(2));
    // Emptied just before saving, so that a sync request found below was caused by this save.
    backend.requests.clear();
    harness.click(item(u"pickerSave"_s));
    EXPECT_TRUE(gone(u"pickerTitle"_s));
    // Shown at once, in the order listed, then stored and synced again.
    EXPECT_EQ(state.googleConnectionById(u"g-default"_s)->calendarIds,
        (QStringList {u"anna@gmail.test"_s, u"team@group.test"_s}));
    // The dialog closes before the write is known to be done, so the stored row is polled while
    // the state above is compared at once.
    EXPECT_TRUE(settles([&] {
        return storedRow(u"google_connections"_s, u"g-default"_s)[u"calendar_ids"_s]
            == QJsonArray {u"anna@gmail.test"_s, u"team@group.test"_s};
    }));
    EXPECT_TRUE(settles([&] {
        for (const HttpRequest &request : std::as_const(backend.requests)) {
            // The body is checked before it is read, and a call to the same function that names an
            // action does not count as the sync looked for here.
            if (request.path == u"/functions/v1/google-sync"_s && request.body
                && !QJsonDocument::fromJson(*request.body).object().contains(u"action"_s))
                return true;
        }
        return false;
    }));
}

TEST_F(CalendarDialogs, PickerDropsStoredIdsThatAreNotListedAndAnEmptyChoiceStoresNothing)
{
    // The first connection has one stored id that will not be listed and one that will; the second
    // has a list that is present but empty.
    loadConnections({googleRow(u"g-chosen"_s, {{u"calendar_ids"_s, QJsonArray {u"gone@group.test"_s, u"team@group.test"_s}}}),
        googleRow(u"g-empty"_s, {{u"calendar_ids"_s, QJsonArray {}}})});
    provider(u"g-chosen"_s, {listed(u"primary"_s, u"Anna"_s, u"#D50000"_s, true),
                                listed(u"team@group.test"_s, u"Team"_s, u"#0B8043"_s)});
    provider(u"g-empty"_s, {listed(u"primary"_s, u"Anna"_s, u"#D50000"_s, true)});
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);

    // A stored empty list starts like no list: the primary calendar is ticked.
    GoogleCalendarPickerModel *empty = openPicker(root, u"g-empty"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(ticked(0));
    // Closed and waited for before the next picker opens, as pickerModel() expects one at a time.
    harness.click(item(u"pickerCancel"_s));
    EXPECT_TRUE(gone(u"pickerTitle"_s));

    GoogleCalendarPickerModel *picker = openPicker(root, u"g-chosen"_s);
    ASSERT_NE(picker, nullptr);
    // The primary calendar is a default for an empty choice only. Here ids are stored, so row 0
    // stays unticked although its id is "primary".
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));
    EXPECT_EQ(picker->chosenIds(), QStringList {u"team@group.test"_s});
    // Only the unlisted id is left: saving is allowed but stores an empty list, which changes
    // nothing.
    harness.click(rowItem(1, u"pickerBox"_s));
    // The button and chosenIds() judge differently: the unlisted id still counts as a selection
    // for the button, but not for what would be saved. In the first test nothing at all was left,
    // and the button was disabled.
    EXPECT_TRUE(item(u"pickerSave"_s)->isEnabled());
    EXPECT_TRUE(picker->chosenIds().isEmpty());
    backend.requests.clear();
    harness.click(item(u"pickerSave"_s));
    EXPECT_TRUE(gone(u"pickerTitle"_s));
    // Gives a stray write time to show up before its absence is checked.
    harness.settle();
    EXPECT_TRUE(backend.takeRequests("PATCH", u"/rest/v1/google_connections"_s).isEmpty());
    // The state keeps both ids, the unlisted one included, so the empty choice did not reach it
    // either.
    EXPECT_EQ(state.googleConnectionById(u"g-chosen"_s)->calendarIds,
        (QStringList {u"gone@group.test"_s, u"team@group.test"_s}));
}

TEST_F(CalendarDialogs, PickerWithoutAProviderAnswerShowsTheFailureAndOnlyCancel)
{
    loadConnections({googleRow(u"g-down"_s)});
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);

    // Before the list is asked for: the spinner, and nothing to save.
    auto *waiting = new GoogleCalendarPickerModel(&state, u"g-down"_s);
    // Opened by hand with a model that was never told to load, which holds the dialog in its
    // waiting state for as long as the checks and pictures need.
    QObject *dialog = openDialogView(root, u"GoogleCalendarPickerDialog"_s,
        {{u"model"_s, QVariant::fromValue<QObject *>(waiting)}});
    ASSERT_NE(dialog, nullptr);
    // Hands the model to the dialog, which then deletes it along with itself.
    waiting->setParent(dialog);
    EXPECT_TRUE(item(u"pickerSpinner"_s)->isVisible());
    EXPECT_FALSE(item(u"pickerSave"_s)->isEnabled());
    pictures(u"google-picker-loading"_s);
    harness.click(item(u"pickerCancel"_s));
    EXPECT_TRUE(gone(u"pickerTitle"_s));

    GoogleCalendarPickerModel *picker = openPicker(root, u"g-down"_s);
    ASSERT_NE(picker, nullptr);
    // No answer was set for this connection, so the list request ends in failure.
    EXPECT_TRUE(picker->failed());
    EXPECT_TRUE(item(u"pickerFailed"_s)->isVisible());
    EXPECT_EQ(item(u"pickerFailed"_s)->property("text").toString(), u"Could not load the calendar list."_s);
    EXPECT_FALSE(item(u"pickerScroller"_s)->isVisible());
    // After a failure the button is hidden, not merely disabled as it was during loading.
    EXPECT_FALSE(item(u"pickerSave"_s)->isVisible());
    EXPECT_FALSE(item(u"pickerSpinner"_s)->isVisible());
    EXPECT_TRUE(item(u"pickerCancel"_s)->isVisible());
    pictures(u"google-picker-failed"_s);
    // Nothing to save: the call is refused even when asked for directly.
    backend.requests.clear();
    picker->save();
    EXPECT_TRUE(item(u"pickerTitle"_s)->isVisible());
    // Escape closes the dialog too. The request check after it covers both this and the refused
    // save.
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(gone(u"pickerTitle"_s));
    EXPECT_TRUE(backend.takeRequests("PATCH", u"/rest/v1/google_connections"_s).isEmpty());

    // A connection that is gone is still asked about, under the service's name.
    GoogleCalendarPickerModel *unknown = openPicker(root, u"g-unknown"_s);
    ASSERT_NE(unknown, nullptr);
    // Without a connection there is no address for the title, so the service's name takes its
    // place, as in the edit values.
    EXPECT_EQ(unknown->title(), u"Calendars of Google"_s);
    EXPECT_TRUE(unknown->failed());
}

TEST_F(CalendarDialogs, EditDialogRenamesAndRecoloursAGoogleCalendar)
{
    loadConnections({googleRow(u"g-edit"_s, {{u"color"_s, u"#123456"_s}})});
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    QCoro::connect(openGoogleCalendarEditDialog(root, u"g-edit"_s), root, [] {});
    QQuickItem *name = item(u"editName"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->hasActiveFocus());
    // The address is offered as a placeholder and not filled in as text, so the field tells apart
    // "no name" and a name that equals the address.
    EXPECT_EQ(name->property("text").toString(), QString());
    EXPECT_EQ(name->property("placeholderText").toString(), u"anna@gmail.test"_s);
    // The same limit that the model applies in setName, here set on the input field as well.
    EXPECT_EQ(name->property("maximumLength").toInt(), 80);
    // The brand colour comes first; a stored colour outside the palette marks no swatch.
    QQuickItem *swatches = item(u"editSwatches"_s);
    QQuickItem *brand = ViewHarness::findItem(swatches, u"swatch_0"_s);
    ASSERT_NE(brand, nullptr);
    EXPECT_EQ(brand->property("hex").toString(), u"#4285F4"_s);
    // Swatches are numbered without gaps from 0, so the loop ends at the first index that is not
    // found. With #123456 stored none of them may be marked.
    int marked = 0;
    for (int i = 0; QQuickItem *swatch = ViewHarness::findItem(swatches, u"swatch_"_s + QString::number(i)); ++i)
        marked += swatch->property("checked").toBool() ? 1 : 0;
    EXPECT_EQ(marked, 0);
    pictures(u"calendar-edit-google"_s);

    harness.click(brand);
    // The swatches are made anew for every choice.
    EXPECT_TRUE(ViewHarness::findItem(item(u"editSwatches"_s), u"swatch_0"_s)->property("checked").toBool());
    // Puts the focus back into the name field, since typed keys go wherever the focus is.
    harness.click(name);
    type("Family");
    // Return in the name field saves, as the button does further down.
    harness.press(Qt::Key_Return);
    EXPECT_TRUE(gone(u"editName"_s));
    // Applied at once, then stored.
    EXPECT_EQ(state.googleConnectionById(u"g-edit"_s)->calendarName(), u"Family"_s);
    EXPECT_TRUE(settles([&] {
        const QJsonObject row = storedRow(u"google_connections"_s, u"g-edit"_s);
        return row[u"name"_s] == u"Family"_s && row[u"color"_s] == u"#4285F4"_s;
    }));

    // A blank name removes the custom one: the calendar is called by its address again.
    QCoro::connect(openGoogleCalendarEditDialog(root, u"g-edit"_s), root, [] {});
    QQuickItem *again = item(u"editName"_s);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->property("text").toString(), u"Family"_s);
    // Selects the whole old name, so the first blank typed replaces "Family" instead of being
    // added to it.
    harness.press(Qt::Key_A, Qt::ControlModifier);
    type("   ");
    // The field keeps the three blanks as typed. They turn into "no name" on saving, and the
    // column then holds null rather than blanks.
    EXPECT_EQ(again->property("text").toString(), u"   "_s);
    harness.click(item(u"editSave"_s));
    EXPECT_TRUE(gone(u"editName"_s));
    EXPECT_EQ(state.googleConnectionById(u"g-edit"_s)->calendarName(), u"anna@gmail.test"_s);
    EXPECT_TRUE(settles([&] { return storedRow(u"google_connections"_s, u"g-edit"_s)[u"name"_s].isNull(); }));

    // Gone meanwhile: no dialog.
    QCoro::connect(openGoogleCalendarEditDialog(root, u"g-missing"_s), root, [] {});
    // Gives a dialog time to appear; the plain find is used because item() would record its
    // absence as a failure.
    harness.settle();
    EXPECT_EQ(harness.find(u"editName"_s), nullptr);
}

TEST_F(CalendarDialogs, EditDialogOfMicrosoft365CancelsWithoutWriting)
{
    loadConnections({}, {QJsonObject {{u"id"_s, QString(u"m365-"_s + backend.user.id)}, {u"user_id"_s, backend.user.id},
                    {u"account_email"_s, u"anna@corp.test"_s}, {u"name"_s, u"Work"_s}}});
    // Must hold before going on, as the last check reads through this connection. There is a
    // single one in the state, which is why its dialog is opened without an id.
    ASSERT_TRUE(state.calendarState().m365Connection);
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    QCoro::connect(openM365CalendarEditDialog(root), root, [] {});
    QQuickItem *name = item(u"editName"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), u"Work"_s);
    QQuickItem *swatches = item(u"editSwatches"_s);
    QQuickItem *brand = ViewHarness::findItem(swatches, u"swatch_0"_s);
    ASSERT_NE(brand, nullptr);
    EXPECT_EQ(brand->property("hex").toString(), u"#00A4EF"_s);
    // No colour is stored, so the dialog starts from the brand colour and its swatch is marked,
    // unlike the Google case with a colour outside the palette.
    EXPECT_TRUE(brand->property("checked").toBool());
    pictures(u"calendar-edit-m365"_s);

    backend.requests.clear();
    // Makes a real change first, so that Cancel has something to discard.
    harness.click(ViewHarness::findItem(swatches, u"swatch_3"_s));
    harness.click(item(u"editCancel"_s));
    EXPECT_TRUE(gone(u"editName"_s));
    harness.settle();
    EXPECT_TRUE(backend.takeRequests("PATCH", u"/rest/v1/m365_connections"_s).isEmpty());
    // Still no colour rather than the brand colour: neither the swatch clicked nor the fallback
    // shown in the dialog has leaked into the state.
    EXPECT_EQ(state.calendarState().m365Connection->color, std::nullopt);
}

} // namespace
} // namespace kirt
