// The calendar settings' small parts in a real window over the application state against the
// local backend: the availability switch of each kind of calendar and the series rules card.

#include "calendar_availability_toggle_model.h"
#include "settings_series_rules_model.h"

#include "components/dialogs/series_rule_dialog_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_controller.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/calendar_account.h"
#include "models/calendar_series_rule.h"
#include "models/google_connection.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// --- A rule's row texts

struct RowTextCase {
    // Kept as plain char text and read with fromUtf8(), since the expected lines contain
    // characters outside ASCII.
    const char *source;
    qint64 leadDays;
    const char *english;
    const char *german;
};

// Runs each case in both languages on the same rule, so a lead time cannot be right in one and
// wrong in the other unnoticed.
class SeriesRuleRowDetail : public ::testing::TestWithParam<RowTextCase> {};

TEST_P(SeriesRuleRowDetail, NamesTheSourceAndTheLeadTime)
{
    const RowTextCase c = GetParam();
    CalendarSeriesRule rule;
    rule.source = QString::fromUtf8(c.source);
    rule.leadDays = c.leadDays;
    EXPECT_EQ(seriesRuleRowDetail(rule, false), QString::fromUtf8(c.english));
    EXPECT_EQ(seriesRuleRowDetail(rule, true), QString::fromUtf8(c.german));
}

// The lead times cover the three wordings: 0 is "on the day", 1 takes the singular "1 day ahead",
// and 3, 7 and 60 take the plural. The sources "caldav" and "" pin the fallback: what is not
// "google" here reads as Microsoft 365.
INSTANTIATE_TEST_SUITE_P(SeriesRulesCard, SeriesRuleRowDetail, ::testing::Values(
    RowTextCase {"google", 0, "Google · on the day", "Google · am selben Tag"},
    RowTextCase {"m365", 1, "Microsoft 365 · 1 day ahead", "Microsoft 365 · 1 Tag vorher"},
    RowTextCase {"google", 7, "Google · 7 days ahead", "Google · 7 Tage vorher"},
    RowTextCase {"caldav", 3, "Microsoft 365 · 3 days ahead", "Microsoft 365 · 3 Tage vorher"},
    RowTextCase {"", 60, "Microsoft 365 · 60 days ahead", "Microsoft 365 · 60 Tage vorher"}));

// Goes through a rule with no label set, one of blanks only, and one with blanks around its text.
// The first two read as untitled; the last loses its outer blanks.
TEST(SeriesRuleRowTitle, IsTheTrimmedSeriesLabelElseUntitled)
{
    CalendarSeriesRule rule;
    EXPECT_EQ(seriesRuleRowTitle(rule, false), u"Untitled series"_s);
    rule.seriesLabel = u"   "_s;
    EXPECT_EQ(seriesRuleRowTitle(rule, true), u"Serie ohne Titel"_s);
    rule.seriesLabel = u"  Weekly sync "_s;
    EXPECT_EQ(seriesRuleRowTitle(rule, false), u"Weekly sync"_s);
}

// --- On the backend

class CalendarCards : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the state exists and only needs its
    // workspace. English is set because the tests below compare English texts.
    CalendarCards()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        TextLookup::instance()->setGerman(false);
    }
    // ThemeTokens and TextLookup are shared instances that outlive the fixture, so their look and
    // language are put back here for the next test. The warnings check makes a test fail on a QML
    // warning even when its own expectations hold.
    ~CalendarCards() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // Reports a failed load together with the QML warnings, but still returns null, so callers
    // stop with ASSERT_NE before they touch an item.
    QQuickItem *load(const QByteArray &qml, QSize size)
    {
        QQuickItem *root = harness.load(qml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    // Grabs the window before it searches. A missing item fails the test by name, and null still
    // goes back to the caller.
    QQuickItem *item(const QString &name)
    {
        harness.grab();
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Searches inside one row, because part names repeat: each rule's row has its own
    // "seriesRuleSwitch". A missing row is reported by item(), a missing part only comes back as
    // null.
    QQuickItem *part(const QString &row, const QString &name)
    {
        QQuickItem *found = item(row);
        return found ? ViewHarness::findItem(found, name) : nullptr;
    }
    bool settles(const std::function<bool()> &condition) { return backend.waitUntil(condition); }
    // Without a matching row this gives an empty object, since first() of an empty QJsonArray is
    // undefined. A comparison on it is then false, so a wait goes on instead of crashing.
    QJsonObject storedRow(const QString &table, const QString &id)
    {
        return backend.rows(table + u"?select=*&id=eq."_s + id).first().toObject();
    }

    // The order of these members matters. The state takes pointers to the backend's client and
    // sync and to the messenger, so they must be built before it and destroyed after it. The
    // harness comes last and so goes first, which takes the views down while the state they read
    // still lives.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

// --- The availability switches

const QByteArray togglesHost = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.card
    Column {
        x: 16
        y: 16
        spacing: 8
        CalendarAvailabilityToggle { objectName: "m365Toggle"; kind: "m365" }
        CalendarAvailabilityToggle { objectName: "googleToggle"; kind: "google"; accountId: "g-avail" }
        CalendarAvailabilityToggle { objectName: "caldavToggle"; kind: "calendar"; accountId: "cal-hidden" }
        CalendarAvailabilityToggle { objectName: "goneToggle"; kind: "google"; accountId: "g-gone" }
    }
}
)";

// Sets up one calendar of each kind with a different starting flag: Microsoft 365 is stored as
// off, Google has no stored flag, and CalDAV is off. The id "g-gone" of the fourth toggle is given
// to no connection.
class AvailabilityToggles : public CalendarCards {
protected:
    AvailabilityToggles()
    {
        const QString userId = backend.user.id;
        const auto loaded = backend.server().post(u"/_test/calendar_connections"_s,
            QJsonObject {
                {u"google_connections"_s,
                    QJsonArray {QJsonObject {{u"id"_s, u"g-avail"_s}, {u"user_id"_s, userId},
                        {u"google_sub"_s, u"sub-1"_s}, {u"account_email"_s, u"anna@gmail.test"_s}}}},
                {u"m365_connections"_s,
                    QJsonArray {QJsonObject {{u"id"_s, m365Id()}, {u"user_id"_s, userId},
                        {u"use_for_availability"_s, false}}}},
            });
        // Checked here because a refused setup would otherwise show up only later, as wrong switch
        // positions.
        EXPECT_EQ(loaded.status, 200) << loaded.body.constData();
        // The connections go through the state's own loading, while the CalDAV account below is
        // put into its list by hand.
        backend.run(state.loadGoogleData());
        backend.run(state.loadM365Data());
        // A CalDAV account of another workspace: not shown in this one, but its flag counts.
        backend.seed(u"calendar_accounts"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"cal-hidden"_s}, {u"user_id"_s, userId},
                {u"workspace_id"_s, backend.workspace}, {u"name"_s, u"Home"_s},
                {u"server_url"_s, u"http://127.0.0.1:9/dav/"_s}, {u"username"_s, u"anna"_s},
                {u"use_for_availability"_s, false}}});
        // The stored row names the real workspace and only this copy in memory names another. The
        // account is thereby hidden from the page while a write still finds its row. Id and flag
        // must match the seeded row.
        CalendarAccount hidden;
        hidden.id = u"cal-hidden"_s;
        hidden.workspaceId = u"another-workspace"_s;
        hidden.useForAvailability = false;
        state.calendarState().accounts = {hidden};
    }
    // Derived from the signed-in user, so a user id of "u1" would give "m365-u1". The seeded row
    // and the later lookup both use it and cannot drift apart.
    QString m365Id() const { return u"m365-"_s + backend.user.id; }
    // Dereferences what part() finds, so the view has to be loaded and the toggle's name has to
    // exist in it.
    bool on(const QString &toggle) { return part(toggle, u"availabilitySwitch"_s)->property("checked").toBool(); }
};

// Checks the starting positions first, as the later steps are flips: off becomes on for Microsoft
// 365 and CalDAV, and the unset Google flag, which reads as on, becomes off.
TEST_F(AvailabilityToggles, ShowEachCalendarsFlagAndWriteItsColumn)
{
    ASSERT_NE(load(togglesHost, QSize(360, 180)), nullptr);
    EXPECT_TRUE(state.calendarAccounts().isEmpty()) << "the CalDAV account is hidden in this workspace";
    EXPECT_FALSE(on(u"m365Toggle"_s));
    EXPECT_TRUE(on(u"googleToggle"_s)) << "no stored flag reads as on";
    EXPECT_FALSE(on(u"caldavToggle"_s));
    EXPECT_TRUE(on(u"goneToggle"_s));
    EXPECT_EQ(part(u"googleToggle"_s, u"availabilityLabel"_s)->property("text").toString(), u"Count for availability"_s);
    harness.screenshotEveryLook(u"calendar-availability-toggles"_s);

    // The switch itself, the label and the keyboard each flip the flag once.
    harness.click(part(u"m365Toggle"_s, u"availabilitySwitch"_s));
    EXPECT_TRUE(on(u"m365Toggle"_s)) << "applied at once";
    harness.click(part(u"googleToggle"_s, u"availabilityLabel"_s));
    EXPECT_FALSE(on(u"googleToggle"_s));
    // The space key goes to the focused item, so the switch needs the focus first.
    part(u"caldavToggle"_s, u"availabilitySwitch"_s)->forceActiveFocus();
    harness.press(Qt::Key_Space);
    EXPECT_TRUE(on(u"caldavToggle"_s));
    // The switches move before the backend has the new values, so the three stored columns are
    // waited for together. Each flag goes to a different table.
    EXPECT_TRUE(settles([&] {
        return storedRow(u"m365_connections"_s, m365Id())[u"use_for_availability"_s] == true
            && storedRow(u"google_connections"_s, u"g-avail"_s)[u"use_for_availability"_s] == false
            && storedRow(u"calendar_accounts"_s, u"cal-hidden"_s)[u"use_for_availability"_s] == true;
    }));
    EXPECT_EQ(state.lastError(), std::nullopt);
}

// A toggle without its calendar reads as on, and no way of using it may send a request or raise an
// error.
TEST_F(AvailabilityToggles, AToggleOfACalendarThatIsGoneDoesNothing)
{
    ASSERT_NE(load(togglesHost, QSize(360, 180)), nullptr);
    // Emptied after the view has loaded, so that what is counted at the end comes from the clicks
    // and calls below.
    backend.requests.clear();
    harness.click(part(u"goneToggle"_s, u"availabilitySwitch"_s));
    harness.click(part(u"goneToggle"_s, u"availabilityLabel"_s));
    // The view has no toggle for a missing CalDAV account, so the model is used directly. Between
    // them, toggle() here and flip() further down cover both calls that change a flag.
    CalendarAvailabilityToggleModel caldav;
    caldav.setKind(u"calendar"_s);
    caldav.setAccountId(u"cal-gone"_s);
    EXPECT_TRUE(caldav.checked());
    caldav.toggle(false);
    // The Microsoft 365 connection goes too.
    state.calendarState().m365Connection.reset();
    CalendarAvailabilityToggleModel m365;
    m365.setKind(u"m365"_s);
    EXPECT_TRUE(m365.checked());
    m365.flip();
    // Gives pending work a chance to run first; without it the list of requests could be empty
    // merely because nothing had been sent yet.
    harness.settle();
    EXPECT_TRUE(on(u"goneToggle"_s));
    // This is the check that counts for the view: two clicks that each flipped the flag would also
    // end at on.
    EXPECT_TRUE(backend.requests.isEmpty());
    EXPECT_EQ(state.lastError(), std::nullopt);
}

// Covers both directions of the way back: the Google flag starts on and must return to on, the
// CalDAV flag starts off and must return to off. Each kind has its own error key.
TEST_F(AvailabilityToggles, AFailedWritePutsTheOldFlagBackWithItsMessage)
{
    ASSERT_NE(load(togglesHost, QSize(360, 180)), nullptr);
    // Picks the request to fail by the id it contains, so the seeded connection's id is enough to
    // hit its write.
    backend.server().failRequestsContaining({u"g-avail"_s});
    harness.click(part(u"googleToggle"_s, u"availabilitySwitch"_s));
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_error_google_save"_s; }));
    // Read right after the error is seen, without a further wait, so the old flag has to be back
    // by the time the error can be observed.
    EXPECT_TRUE(on(u"googleToggle"_s));
    backend.server().failRequestsContaining({u"cal-hidden"_s});
    harness.click(part(u"caldavToggle"_s, u"availabilitySwitch"_s));
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_error_account_visibility"_s; }));
    EXPECT_FALSE(on(u"caldavToggle"_s));
    backend.server().failRequestsContaining({});
}

// --- The series rules card

const QByteArray cardHost = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    SettingsSeriesRulesCard {
        objectName: "seriesRulesCard"
        x: 24
        y: 24
        width: 560
    }
}
)";

// Three rules are enough to tell "moved to the end" from "swapped with its neighbour", which two
// could not show.
class SeriesRulesCard : public CalendarCards {
protected:
    // Only the values the tests vary are parameters; each rule starts enabled, so the first click
    // on its switch turns it off.
    QJsonObject ruleRow(const QString &uid, const QString &source, const QJsonValue &label, int leadDays,
        const QString &createdAt)
    {
        return {{u"user_id"_s, backend.user.id}, {u"source"_s, source}, {u"source_uid"_s, uid},
            {u"workspace_id"_s, backend.workspace}, {u"series_label"_s, label}, {u"estimate_min"_s, 30},
            {u"due_offset_min"_s, 0}, {u"lead_days"_s, leadDays}, {u"enabled"_s, true}, {u"created_at"_s, createdAt}};
    }
    // The creation times rise in the order in which the tests expect the list. The label of two
    // blanks gives the untitled row, and the lead times 0, 1 and 7 give each row a different
    // detail line. The rules are loaded into the state before a view is made.
    void seedRules()
    {
        backend.seed(u"calendar_series_rules"_s,
            QJsonArray {ruleRow(u"weekly"_s, u"google"_s, u"Weekly sync"_s, 0, u"2026-01-01T08:00:00Z"_s),
                ruleRow(u"board"_s, u"m365"_s, u"Board meeting"_s, 1, u"2026-01-02T08:00:00Z"_s),
                ruleRow(u"blank"_s, u"m365"_s, u"  "_s, 7, u"2026-01-03T08:00:00Z"_s)});
        backend.run(state.calendarController().loadSeriesRules());
    }
    // Walks seriesRule_0, seriesRule_1 and so on until a name is not found, so the length of the
    // result is also the number of rows shown without a gap.
    QStringList shownTitles()
    {
        QStringList titles;
        harness.grab();
        for (int i = 0; QQuickItem *row = harness.find(u"seriesRule_"_s + QString::number(i)); ++i)
            titles << ViewHarness::findItem(row, u"seriesRuleTitle"_s)->property("text").toString();
        return titles;
    }
    QQuickItem *rowPart(int row, const QString &name) { return part(u"seriesRule_"_s + QString::number(row), name); }
    // Reads the order from the state in memory, not from the backend's table; tests that mean the
    // table ask backend.rows().
    QStringList storedUids()
    {
        QStringList uids;
        for (const CalendarSeriesRule &rule : std::as_const(state.calendarState().seriesRules))
            uids << rule.sourceUid;
        return uids;
    }
};

// Follows the order through two switches: weekly, board, blank becomes board, blank, weekly after
// the click on the first row, and blank, weekly, board after Enter on the new first row.
TEST_F(SeriesRulesCard, ListsTheRulesInOrderAndMovesASwitchedRuleToTheEndOnceSaved)
{
    seedRules();
    ASSERT_EQ(storedUids(), (QStringList {u"weekly"_s, u"board"_s, u"blank"_s}));
    ASSERT_NE(load(cardHost, QSize(620, 460)), nullptr);
    EXPECT_FALSE(item(u"seriesRulesEmpty"_s)->isVisible());
    EXPECT_EQ(shownTitles(), (QStringList {u"Weekly sync"_s, u"Board meeting"_s, u"Untitled series"_s}));
    EXPECT_EQ(rowPart(0, u"seriesRuleDetail"_s)->property("text").toString(), u"Google · on the day"_s);
    EXPECT_EQ(rowPart(1, u"seriesRuleDetail"_s)->property("text").toString(), u"Microsoft 365 · 1 day ahead"_s);
    EXPECT_EQ(rowPart(2, u"seriesRuleDetail"_s)->property("text").toString(), u"Microsoft 365 · 7 days ahead"_s);
    harness.screenshotEveryLook(u"settings-series-rules"_s);

    harness.click(rowPart(0, u"seriesRuleSwitch"_s));
    // The move in the state marks the finished save. The view is given time to follow afterwards,
    // before its titles are read.
    EXPECT_TRUE(settles([&] { return storedUids().last() == u"weekly"_s; }));
    harness.settle();
    EXPECT_EQ(shownTitles(), (QStringList {u"Board meeting"_s, u"Untitled series"_s, u"Weekly sync"_s}));
    // Row numbers mean positions, not rules: the rule clicked at row 0 is now at row 2, and row 0
    // holds the next one, still on.
    EXPECT_FALSE(rowPart(2, u"seriesRuleSwitch"_s)->property("checked").toBool());
    EXPECT_TRUE(rowPart(0, u"seriesRuleSwitch"_s)->property("checked").toBool());
    // Enter on a switch does the same: the first rule goes off and to the end.
    rowPart(0, u"seriesRuleSwitch"_s)->forceActiveFocus();
    harness.press(Qt::Key_Return);
    EXPECT_TRUE(settles([&] { return storedUids().last() == u"board"_s; }));
    harness.settle();
    EXPECT_EQ(shownTitles(), (QStringList {u"Untitled series"_s, u"Weekly sync"_s, u"Board meeting"_s}));
    EXPECT_FALSE(rowPart(2, u"seriesRuleSwitch"_s)->property("checked").toBool());
    const QJsonArray stored = backend.rows(u"calendar_series_rules?select=*&source_uid=eq.weekly"_s);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()[u"enabled"_s], false);
    // Label and lead time are compared as well, to show that switching a rule off leaves its other
    // columns as they were.
    EXPECT_EQ(stored.first()[u"series_label"_s], u"Weekly sync"_s);
    EXPECT_EQ(stored.first()[u"lead_days"_s], 0);
    EXPECT_EQ(state.lastError(), std::nullopt);
}

// Uses the rule whose label is only blanks: the dialog has to show the same replacement title as
// the row, not the stored blanks.
TEST_F(SeriesRulesCard, AnUntitledRuleOpensTheDialogUnderTheRowsTitle)
{
    seedRules();
    ASSERT_NE(load(cardHost, QSize(620, 460)), nullptr);
    harness.click(rowPart(2, u"seriesRuleEdit"_s));
    QQuickItem *intro = item(u"ruleIntro"_s);
    ASSERT_NE(intro, nullptr);
    // The dialog's model belongs to the dialog, which hangs below the window's content.
    auto *ruleDialog = harness.window()->contentItem()->findChild<CalendarSeriesRuleDialogModel *>();
    ASSERT_NE(ruleDialog, nullptr);
    EXPECT_EQ(ruleDialog->seriesName(), u"Untitled series"_s);
    EXPECT_TRUE(ruleDialog->showDelete());
    // Matches the seeded lead time, which shows that the dialog was opened with this rule and not
    // with fresh defaults.
    EXPECT_EQ(ruleDialog->leadDays(), 7);
    harness.click(item(u"ruleCancel"_s));
    // Waits for the intro to vanish, as the dialog need not be gone at the moment of the click.
    EXPECT_TRUE(settles([&] { return harness.find(u"ruleIntro"_s) == nullptr; }));
}

// Tries two ways for a save to fail, a refused request and a rule without a workspace. In both the
// switch must read as on again and the rule must keep its place, as only a saved change moves it
// to the end.
TEST_F(SeriesRulesCard, AFailedOrImpossibleSaveKeepsTheRuleAsItWas)
{
    seedRules();
    ASSERT_NE(load(cardHost, QSize(620, 460)), nullptr);
    backend.server().failRequestsContaining({u"board"_s});
    harness.click(rowPart(1, u"seriesRuleSwitch"_s));
    EXPECT_TRUE(settles([&] { return state.lastError() == u"calendar_series_rule_error_save"_s; }));
    // Requests work again from here, so the second half cannot fail for the first half's reason.
    backend.server().failRequestsContaining({});
    harness.settle();
    EXPECT_EQ(storedUids(), (QStringList {u"weekly"_s, u"board"_s, u"blank"_s}));
    EXPECT_TRUE(rowPart(1, u"seriesRuleSwitch"_s)->property("checked").toBool());
    EXPECT_EQ(backend.rows(u"calendar_series_rules?select=*&source_uid=eq.board"_s).first()[u"enabled"_s], true);

    // A rule that belongs to no workspace cannot be saved.
    state.calendarState().seriesRules[0].workspaceId.clear();
    // The line above changes the list behind the state's back, so the views must be told by hand.
    state._notify();
    harness.click(rowPart(0, u"seriesRuleSwitch"_s));
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_no_workspace_selected"_s; }));
    EXPECT_TRUE(rowPart(0, u"seriesRuleSwitch"_s)->property("checked").toBool());
    EXPECT_EQ(storedUids(), (QStringList {u"weekly"_s, u"board"_s, u"blank"_s}));
}

// Seeds nothing, so the list is empty and the hint takes its place.
TEST_F(SeriesRulesCard, WithoutRulesSaysHowToMakeOne)
{
    ASSERT_NE(load(cardHost, QSize(620, 260)), nullptr);
    EXPECT_TRUE(item(u"seriesRulesEmpty"_s)->isVisible());
    EXPECT_EQ(harness.find(u"seriesRule_0"_s), nullptr);
    harness.screenshotEveryLook(u"settings-series-rules-empty"_s);
}

} // namespace
} // namespace kirt
