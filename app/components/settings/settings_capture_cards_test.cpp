// The text-message, phone shortcut and assistants pages of the settings, with the workspace line
// of the capture channels: their rules without a window, then the pages in a real window over a
// signed-in user on the local backend, driven by real input.

#include "inbound_workspace_picker_model.h"
#include "settings_assistants_model.h"
#include "settings_inbound_shortcut_model.h"
#include "settings_inbound_sms_model.h"

#include "app_translations.h"
#include "font_manager.h"
#include "functions/date_utils.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/backend_client.h"
#include "integrations/product_addresses.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "models/inbound_phone_link.h"
#include "models/inbound_token.h"
#include "models/oauth_connection.h"
#include "models/workspace.h"
#include "support/clock.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/opened_urls.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// --- The rules, without a window

struct CooldownCase {
    // Printed with a failed expectation, so the case can be told from the others in the table.
    const char *situation;
    // Milliseconds from now to the end of the wait. Empty means that there is no wait, while zero
    // or a negative number is a wait that has already ended; both must give 0 seconds.
    std::optional<qint64> msLeft;
    int seconds;
};

class CooldownSeconds : public ::testing::TestWithParam<CooldownCase> {};

// The end of the wait is built from a fixed now, so the result does not depend on the machine's
// clock. With 59999 ms left the answer is 60 and with 1 ms left it is 1: the count reaches 0 when
// the wait is really over, not during its last second.
TEST_P(CooldownSeconds, CountWholeSecondsLeftRoundedUp)
{
    const CooldownCase &c = GetParam();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765000000000);
    const std::optional<QDateTime> until = c.msLeft ? std::optional(now.addMSecs(*c.msLeft)) : std::nullopt;
    EXPECT_EQ(inboundCooldownSeconds(until, now), c.seconds) << c.situation;
}

// The cases sit on both sides of a whole second: 59999 still counts as 60, 59000 as 59. The case
// of -1500 ms shows that a past end is held at 0 and does not give a negative count.
INSTANTIATE_TEST_SUITE_P(Settings, CooldownSeconds,
    ::testing::Values(CooldownCase {"no wait", std::nullopt, 0}, CooldownCase {"right after a send", 60000, 60},
        CooldownCase {"a moment later", 59999, 60}, CooldownCase {"one second later", 59000, 59},
        CooldownCase {"the last moment", 1, 1}, CooldownCase {"over just now", 0, 0},
        CooldownCase {"over a while ago", -1500, 0}));

// Leaves lastUsedAt unset, which inboundTokenLine words as a key that has not been used yet.
InboundToken token(const QString &id)
{
    InboundToken made;
    made.id = id;
    // Day and month both have one digit, so a leading zero in the formatted date would show up.
    made.createdAt = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    return made;
}

// The new key is found by comparing the ids known before the creation with the rows loaded after
// it. One unknown id is the answer; none or several give no answer, because a guess could tie the
// shown key to the wrong row.
TEST(ShortcutRules, TheNewKeyIsKnownOnlyWhenExactlyOneRowIsNew)
{
    const QStringList before {u"a"_s, u"b"_s};
    EXPECT_EQ(newInboundTokenId(before, {token(u"c"_s), token(u"a"_s), token(u"b"_s)}), u"c"_s);
    EXPECT_EQ(newInboundTokenId(before, {token(u"a"_s), token(u"b"_s)}), std::nullopt) << "the creation failed";
    // Both d and c are missing from the earlier list, so neither can be picked. That b has gone in
    // the meantime does not matter.
    EXPECT_EQ(newInboundTokenId(before, {token(u"d"_s), token(u"c"_s), token(u"a"_s)}), std::nullopt)
        << "another device made one meanwhile";
    // With no earlier keys, a single row counts as the new one.
    EXPECT_EQ(newInboundTokenId({}, {token(u"c"_s)}), u"c"_s);
}

TEST(ShortcutRules, KeyLinesGiveBothDatesWithoutLeadingZeros)
{
    InboundToken used = token(u"a"_s);
    // The second argument chooses German; the date is written day.month.year in both languages.
    EXPECT_EQ(inboundTokenLine(used, false), u"Created 4.3.2026 · not used yet"_s);
    EXPECT_EQ(inboundTokenLine(used, true), u"Erzeugt am 4.3.2026 · noch nicht benutzt"_s);
    // A one-digit day with a two-digit month: 9.11.2026 must neither gain a zero nor lose a digit.
    used.lastUsedAt = QDateTime(QDate(2026, 11, 9), QTime(23, 0));
    EXPECT_EQ(inboundTokenLine(used, false), u"Created 4.3.2026 · last used 9.11.2026"_s);
}

// Name and host have separate fallbacks: a missing name becomes a common phrase in the chosen
// language, a missing host becomes a dash. The date is shown in either case.
TEST(AssistantRules, AClientWithoutNameOrHostGetsTheCommonWords)
{
    OAuthConnection bare;
    bare.clientId = u"c1"_s;
    // Two spaces, not an empty string: a name made of blanks has to count as missing too.
    bare.clientName = u"  "_s;
    bare.grantedAt = QDateTime(QDate(2026, 1, 2), QTime(12, 0));
    EXPECT_EQ(assistantConnectionName(bare, false), u"An unnamed program"_s);
    EXPECT_EQ(assistantConnectionLine(bare, false), u"– · since 2.1.2026"_s);
    OAuthConnection named = bare;
    named.clientName = u"Helper"_s;
    named.redirectHost = u"claude.ai"_s;
    EXPECT_EQ(assistantConnectionName(named, true), u"Helper"_s);
    EXPECT_EQ(assistantConnectionLine(named, true), u"claude.ai · seit 2.1.2026"_s);
}

// Sets just the id and the name; inboundShownWorkspace is tested on ids alone.
Workspace workspace(const QString &id, const QString &name)
{
    Workspace made;
    made.id = id;
    made.name = name;
    return made;
}

// One row of the table: the user's personal workspace id, the stored choice, and the id expected
// on the line. An empty last field means that no workspace can be shown.
struct ShownCase {
    const char *situation;
    std::optional<QString> personal;
    std::optional<QString> chosen;
    std::optional<QString> shown;
};

class ShownWorkspace : public ::testing::TestWithParam<ShownCase> {};

// The loaded list is home and team. A chosen id wins if it is in that list, otherwise the personal
// id is looked up in the same list. With personal home, the choice team gives team, while the
// choice gone falls back to home.
TEST_P(ShownWorkspace, ChosenWhileLoadedElseThePersonalOne)
{
    const ShownCase &c = GetParam();
    const QList<Workspace> loaded {workspace(u"home"_s, u"Home"_s), workspace(u"team"_s, u"Team"_s)};
    const std::optional<Workspace> shown = inboundShownWorkspace(loaded, c.personal, c.chosen);
    // Reduces the result to an optional id, so that "no workspace" and a wrong workspace are
    // caught by one comparison.
    EXPECT_EQ(shown ? std::optional(shown->id) : std::nullopt, c.shown) << c.situation;
}

// The last two cases end with nothing: once because no personal id is known to fall back on, once
// because the personal id is known but its workspace is not in the list.
INSTANTIATE_TEST_SUITE_P(Settings, ShownWorkspace,
    ::testing::Values(ShownCase {"no choice", u"home"_s, std::nullopt, u"home"_s},
        ShownCase {"a loaded choice", u"home"_s, u"team"_s, u"team"_s},
        ShownCase {"a deleted choice", u"home"_s, u"gone"_s, u"home"_s},
        ShownCase {"nothing known", std::nullopt, u"gone"_s, std::nullopt},
        ShownCase {"a personal id not loaded", u"gone"_s, std::nullopt, std::nullopt}));

// The picker needs at least two workspaces and has to be enabled. Picking the personal workspace
// is reported as no choice, the same state as when nothing was ever chosen.
TEST(WorkspacePickerRules, OpensOnlyWithAChoiceAndPersonalIsReportedAsNone)
{
    EXPECT_FALSE(inboundPickerOpens(1, true)) << "one workspace";
    EXPECT_FALSE(inboundPickerOpens(3, false)) << "disabled";
    EXPECT_TRUE(inboundPickerOpens(2, true));
    EXPECT_EQ(inboundPickedId(u"home"_s, u"home"_s), std::nullopt);
    EXPECT_EQ(inboundPickedId(u"team"_s, u"home"_s), u"team"_s);
    // Without a known personal id there is nothing to compare with, so the picked id is reported
    // as it is.
    EXPECT_EQ(inboundPickedId(u"team"_s, std::nullopt), u"team"_s);
}

// --- The pages in a window

// A page of the given type on the page background.
QByteArray pageHost(const char *type)
{
    // The type name is spliced between two pieces of QML. The first piece is wrapped in QByteArray
    // because two plain character arrays cannot be joined with +. The object name "page" lets a
    // test find the whole page, for instance to delete it.
    return QByteArray(R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    )") + type + R"( {
        objectName: "page"
        x: 24
        y: 24
        width: 640
    }
}
)";
}

// The workspace line, recording what it reports.
const QByteArray pickerHost = R"(
import QtQuick
import Kirt

Rectangle {
    id: host
    objectName: "host"
    color: Theme.page
    property string chosen: ""
    property bool allowed: true
    property var reports: []
    InboundWorkspacePicker {
        objectName: "picker"
        x: 16
        y: 16
        width: 400
        enabled: host.allowed
        workspaceId: host.chosen
        changeAction: id => host.reports = host.reports.concat([id])
    }
}
)";

// A signed-in user with the personal workspace loaded, as the app has it after sign-in.
class CaptureCards : public ::testing::Test {
protected:
    // The messenger is mounted and the language set before the session starts. The test body then
    // begins with the user data loaded, an active workspace and an empty request list.
    CaptureCards()
    {
        // The lookup is shared by the whole process, so this choice would outlast the test; the
        // destructor sets German again.
        TextLookup::instance()->setGerman(false);
        messenger.mount(&messengerHost);
        state.setLanguage(u"en"_s);
        state.startSession();
        // An expectation and not an assertion, because the fatal assertions of GoogleTest return
        // from the function and cannot be used in a constructor.
        EXPECT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        // Drops the requests made by the sign-in and the first load, so that requestsTo counts
        // what the test itself causes.
        backend.requests.clear();
    }
    // This body runs before the members are destroyed, so the harness can still be asked for its
    // warnings and the messenger host still exists when it is unmounted.
    ~CaptureCards() override
    {
        // A QML warning raised during a test makes it fail here, even if its own expectations
        // held.
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
        messenger.unmount(&messengerHost);
    }

    // A failed assertion in here ends this helper, not the test that called it; the missing items
    // are then reported one by one by item().
    void load(const QByteArray &qml, QSize size = QSize(690, 900))
    {
        QQuickItem *root = harness.load(qml, size);
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    // Reports a missing item as a failure and returns null without stopping the test. With that
    // null, text and label give an empty string and enabled gives false.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Rows repeat their inner object names: each key row has its own keyRevoke. Searching below a
    // named parent picks the one that is meant.
    QQuickItem *in(const QString &under, const QString &name) const
    {
        QQuickItem *found = ViewHarness::findItem(item(under), name);
        EXPECT_NE(found, nullptr) << under.toStdString() << " / " << name.toStdString();
        return found;
    }
    // Asks the harness directly and not through item(), so an item that does not exist counts as
    // hidden and is no failure. That makes it usable in until(), which may ask many times before
    // the item is created. An item inside a hidden parent also counts as hidden.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // In Qt Quick an item inside a disabled parent is disabled as well, so this tells whether
    // input can reach it.
    bool enabled(const QString &name) const { return item(name) && item(name)->isEnabled(); }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    QString label(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("label").toString() : QString();
    }
    // Runs an event loop turn after the click, so expectations that follow see what the click
    // changed at once. Answers from the backend still need until().
    void tap(QQuickItem *what)
    {
        ASSERT_NE(what, nullptr);
        harness.click(what);
        nextTurn();
    }
    void tap(const QString &name) { tap(item(name)); }
    // The events go to the window, which passes them to the item with the active focus, so a field
    // has to be focused first. The key code is 0; the character travels in the text of the event.
    void typeText(const QString &typed)
    {
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        nextTurn();
    }
    // Empties the field, focuses it and types into it.
    void retype(const QString &field, const QString &typed)
    {
        QQuickItem *input = item(field);
        ASSERT_NE(input, nullptr);
        // Set as a property, because typing alone would add to what is there. The new characters
        // then arrive as real key events. The field keeps the focus, so a Return pressed
        // afterwards goes to it.
        input->setProperty("text", QString());
        input->forceActiveFocus();
        typeText(typed);
    }
    // The second pass handles events that were posted during the first. The grab asks for a frame,
    // which the pages need because they load their data after the first one.
    void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }
    // Runs the event loop, without moving the test clock, until the condition holds.
    bool until(const std::function<bool()> &done)
    {
        // Each check comes after a fresh turn, so the condition sees the current state. The result
        // tells whether it held in the end, and callers must look at it.
        return ViewHarness::waitFor([&] {
            nextTurn();
            return done();
        });
    }
    // Walks the whole outbox without stopping at the first hit, so the latest text message wins.
    // Without a text message the result is empty.
    QString lastSmsCode()
    {
        QString code;
        for (const QJsonValue &message : backend.server().outbox()) {
            if (message.toObject().value(u"kind"_s) == u"sms"_s)
                code = QRegularExpression(u"\\d{6}"_s).match(message.toObject().value(u"body"_s).toString()).captured();
        }
        return code;
    }
    // Counts requests to exactly this path since backend.requests was last cleared. An empty
    // method counts them whatever their method.
    int requestsTo(const QString &path, const QByteArray &method = {})
    {
        int count = 0;
        for (const HttpRequest &request : std::as_const(backend.requests)) {
            if (request.path == path && (method.isEmpty() || request.method == method))
                ++count;
        }
        return count;
    }
    // Moves the clock in steps of one second and not in one jump, so a ticker that goes second by
    // second gets its turn at each of them.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            backend.clock->advance(std::chrono::seconds(1));
        nextTurn();
    }
    // A grant of the user to an assistant client, as the consent screen leaves it.
    void grantAssistant(const QString &clientId, const QString &name, bool canWrite)
    {
        // Three steps: the test server opens an authorization, the app loads its consent, then the
        // app approves it. The write permission comes from canWrite at the approval; the requested
        // scope is "read" in either case.
        const testing::BackendReply made = backend.server().post(u"/_test/oauth/authorizations"_s,
            QJsonObject {{u"client_id"_s, clientId}, {u"client_name"_s, name},
                {u"redirect_uri"_s, u"https://assistant.example.com/callback"_s}, {u"user_id"_s, backend.user.id},
                {u"scope"_s, u"read"_s}});
        ASSERT_EQ(made.status, 200) << made.body.constData();
        backend.run(state.loadOAuthConsent(made.object().value(u"authorization_id"_s).toString()));
        ASSERT_FALSE(backend.run(state.approveOAuthConsent(canWrite)).isEmpty());
    }

    // The order of the members matters. The state takes pointers to the client, the sync and the
    // messenger, so these come first. Destruction runs backwards: the harness with its window goes
    // first, then the state, and the backend last.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject messengerHost;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

// --- Text messages

TEST_F(CaptureCards, ACodeFromTheOutboxLinksTheNumberAndUnlinkingBringsBackThePhoneField)
{
    load(pageHost("SettingsInboundSmsCard"));
    ASSERT_TRUE(until([&] { return state.inboundLoaded(); })) << "the page loads the channels after its first frame";
    // Before a code is sent the page offers the number field and a hint; the code field, Confirm
    // and the linked rows have no use yet.
    EXPECT_TRUE(shown(u"smsPhone"_s));
    EXPECT_TRUE(shown(u"smsConfirmHint"_s));
    EXPECT_FALSE(shown(u"smsCode"_s));
    EXPECT_FALSE(shown(u"smsConfirm"_s));
    EXPECT_FALSE(shown(u"smsLinkedRows"_s));
    EXPECT_EQ(label(u"smsSend"_s), u"Send code"_s);

    retype(u"smsPhone"_s, u"+49 151 2345678"_s);
    harness.press(Qt::Key_Return);
    // Waiting for the request to end as well makes sure that the disabled send button checked
    // below comes from the wait, not from a request still running.
    ASSERT_TRUE(until([&] { return shown(u"smsStatus"_s) && !state.inboundBusy(); }));
    EXPECT_EQ(text(u"smsStatus"_s), u"Code sent to +49 151 2345678. Enter the code from the message."_s);
    EXPECT_TRUE(shown(u"smsCode"_s));
    EXPECT_TRUE(shown(u"smsConfirm"_s));
    EXPECT_FALSE(enabled(u"smsConfirm"_s));
    // The test clock stands still while until() runs, so the count is exactly 60 however long the
    // backend took.
    EXPECT_EQ(label(u"smsSend"_s), u"New code in 60 s"_s);
    EXPECT_FALSE(enabled(u"smsSend"_s));
    EXPECT_FALSE(item(u"smsCode"_s)->hasActiveFocus()) << "the code field does not take the focus by itself";
    harness.screenshotEveryLook(u"settings-sms-code-sent"_s);

    advanceSeconds(10);
    EXPECT_EQ(label(u"smsSend"_s), u"New code in 50 s"_s);

    // Enter in the number field still asks; the backend's "too soon" starts the wait anew.
    item(u"smsPhone"_s)->forceActiveFocus();
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(until([&] { return text(u"smsStatus"_s) == u"A new code is possible after one minute."_s; }));
    EXPECT_EQ(item(u"smsStatus"_s)->property("color").value<QColor>(), ThemeTokens::instance()->danger());
    EXPECT_EQ(label(u"smsSend"_s), u"New code in 60 s"_s);

    // Fewer than six digits: Confirm stays off, but Enter still asks the backend.
    const QString code = lastSmsCode();
    ASSERT_EQ(code.size(), 6);
    // Five digits that are not the beginning of the real code. For a code such as 000007 the usual
    // 00000 would be its first five digits, so 11111 is taken instead.
    const QString wrong = code.left(5) == u"00000"_s ? u"11111"_s : u"00000"_s;
    retype(u"smsCode"_s, wrong);
    EXPECT_FALSE(enabled(u"smsConfirm"_s));
    // Cleared so that the single request counted below is the one caused by this Return.
    backend.requests.clear();
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(until([&] { return text(u"smsStatus"_s) == u"The code is not correct."_s; }));
    EXPECT_EQ(requestsTo(u"/functions/v1/inbound-link"_s), 1);

    // The sixth digit is what turns Confirm on; whether the code is right is decided by the
    // backend.
    retype(u"smsCode"_s, code);
    EXPECT_TRUE(enabled(u"smsConfirm"_s));
    tap(u"smsConfirm"_s);
    ASSERT_TRUE(until([&] { return shown(u"smsLinkedRows"_s); }));
    EXPECT_EQ(text(u"smsLinked"_s), u"Linked to +49 151 2345678"_s);
    EXPECT_EQ(text(u"smsServiceNumber"_s), ProductAddresses::fromBuild().inboundSmsNumber);
    for (const QString &gone : {u"smsPhone"_s, u"smsCode"_s, u"smsSend"_s, u"smsConfirm"_s, u"smsStatus"_s, u"smsConfirmHint"_s})
        EXPECT_FALSE(shown(gone)) << qPrintable(gone);
    EXPECT_TRUE(shown(u"smsUnlink"_s));

    // Emptied first, so that text left over from before cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    tap(u"smsCopyNumber"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ProductAddresses::fromBuild().inboundSmsNumber);
    EXPECT_EQ(text(u"smsStatus"_s), u"Copied."_s);
    // The status line serves errors and successes alike, and the colour tells them apart: danger
    // for the refused code request above, success here.
    EXPECT_EQ(item(u"smsStatus"_s)->property("color").value<QColor>(), ThemeTokens::instance()->success());
    harness.screenshotEveryLook(u"settings-sms-linked"_s);

    tap(u"smsUnlink"_s);
    ASSERT_TRUE(until([&] { return shown(u"smsPhone"_s); }));
    // Unlinking is checked in three places: on the page, in the app state, and in the backend's
    // own table, where the row has to be gone.
    EXPECT_FALSE(state.inboundPhoneLink());
    EXPECT_FALSE(shown(u"smsCode"_s));
    EXPECT_FALSE(shown(u"smsStatus"_s));
    EXPECT_TRUE(backend.rows(u"inbound_phone_links?select=phone"_s).isEmpty());
}

// Both numbers are typed with spaces. The +49 number is shown in groups, while the +1 number comes
// back as one run of digits: +1 202 555 0123 reads +12025550123.
TEST_F(CaptureCards, ALinkedNumberReadsWithItsPlusAndGermanGrouping)
{
    const std::pair<QString, QString> numbers[] {
        {u"+49 151 12345678"_s, u"Linked to +49 151 12345678"_s}, {u"+1 202 555 0123"_s, u"Linked to +12025550123"_s}};
    for (const auto &[typed, linked] : numbers) {
        // A code sent before the page opened is still pending: the page asks for it at once.
        ASSERT_EQ(backend.run(state.startInboundPhoneLink(typed)), u"ok"_s);
        // The page is loaded anew in each round, so it has to learn about the pending code from
        // the backend and not from a request of its own.
        load(pageHost("SettingsInboundSmsCard"));
        ASSERT_TRUE(until([&] { return shown(u"smsCode"_s); })) << qPrintable(typed);
        EXPECT_EQ(label(u"smsSend"_s), u"Send code"_s) << "no wait of the page's own";
        retype(u"smsCode"_s, lastSmsCode());
        harness.press(Qt::Key_Return);
        ASSERT_TRUE(until([&] { return shown(u"smsLinkedRows"_s); })) << qPrintable(typed);
        EXPECT_EQ(text(u"smsLinked"_s), linked);
        // Removes the link, so that the next round starts with no number linked.
        ASSERT_TRUE(backend.run(state.unlinkInboundPhone()));
        // The backend sends one code a minute to a user.
        backend.server().setClockOffset(120);
    }
}

TEST_F(CaptureCards, ClosingThePageDuringTheWaitStopsItsTicker)
{
    load(pageHost("SettingsInboundSmsCard"));
    ASSERT_TRUE(until([&] { return state.inboundLoaded(); }));
    retype(u"smsPhone"_s, u"+49 151 7654321"_s);
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(until([&] { return shown(u"smsCode"_s); }));
    auto *model = harness.find<SettingsInboundSmsModel>(u"smsModel"_s);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->ticking());
    // A QPointer becomes null when its object is destroyed, which lets the test see that the timer
    // went with its model.
    QPointer<ClockTimer> ticker = model->findChild<ClockTimer *>();
    ASSERT_TRUE(ticker);
    // Counted while the ticker is running; the page's removal has to lower it by exactly one.
    const int pending = backend.clock->pendingTimers();

    const QPointer<SettingsInboundSmsModel> gone(model);
    delete item(u"page"_s);
    // Delivers the deletions queued with deleteLater now, so the checks below do not depend on a
    // later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(ticker);
    EXPECT_EQ(backend.clock->pendingTimers(), pending - 1);
    // Moves the clock past the next ticks with the page gone; a timer still pointing at the
    // deleted model would fire here.
    advanceSeconds(2);
}

// --- Phone shortcut

TEST_F(CaptureCards, ANewKeyIsShownOnceWithCopyAndDownloadAndGoesWithItsRow)
{
    // Has to exist before the download button is tapped; the address opened by the page is read
    // from it below.
    testing::OpenedUrls opened;
    load(pageHost("SettingsInboundShortcutCard"));
    ASSERT_TRUE(until([&] { return state.inboundLoaded(); }));
    EXPECT_FALSE(shown(u"newKeyBlock"_s));
    EXPECT_FALSE(shown(u"keyRows"_s));
    ASSERT_TRUE(enabled(u"shortcutCreate"_s));

    tap(u"shortcutCreate"_s);
    ASSERT_TRUE(until([&] { return shown(u"newKeyBlock"_s); }));
    // Taken from the page itself, so the clipboard check compares the copy with what the user
    // sees.
    const QString key = text(u"newKeyText"_s);
    EXPECT_EQ(key.size(), 43);
    ASSERT_EQ(state.inboundTokens().size(), 1);
    EXPECT_EQ(text(u"keyLine"_s),
        u"Created "_s + formatDayMonthYear(QDateTime::currentDateTime()) + u" · not used yet"_s);
    EXPECT_FALSE(text(u"keyLine"_s).contains(u"Shortcut"_s)) << "the label is not shown";
    EXPECT_TRUE(shown(u"shortcutSteps"_s));
    EXPECT_EQ(label(u"newKeyCopy"_s), u"Copy"_s);
    harness.screenshotEveryLook(u"settings-shortcut-new-key"_s);

    QGuiApplication::clipboard()->clear();
    tap(u"newKeyCopy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), key);
    EXPECT_EQ(label(u"newKeyCopy"_s), u"Copied."_s);

    tap(u"shortcutDownload"_s);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), QUrl(ProductAddresses::fromBuild().website.toString() + u"/app/kirt-aufgabe.shortcut"_s));

    // Revoking the new key's row hides the key at once, before the backend has answered.
    tap(in(u"keyRow_0"_s, u"keyRevoke"_s));
    EXPECT_FALSE(shown(u"newKeyBlock"_s));
    ASSERT_TRUE(until([&] { return state.inboundTokens().isEmpty() && !shown(u"keyRows"_s); }));
}

// The page's last list has no keys, and the reload after the creation brings two. It cannot tell
// which row belongs to the key on display, so it has to hide that key on the first revocation,
// whichever row it is.
TEST_F(CaptureCards, WhenAnotherDeviceAddsAKeyMeanwhileRevokingAnyKeyHidesTheNewOne)
{
    load(pageHost("SettingsInboundShortcutCard"));
    ASSERT_TRUE(until([&] { return state.inboundLoaded(); }));
    // Made elsewhere, not yet in the page's list.
    const testing::BackendReply other = backend.server().rpc(u"create_inbound_token"_s,
        {{u"p_label"_s, u"Watch"_s}, {u"p_workspace_id"_s, QJsonValue()}}, backend.user.accessToken);
    ASSERT_EQ(other.status, 200) << other.body.constData();

    tap(u"shortcutCreate"_s);
    ASSERT_TRUE(until([&] { return shown(u"newKeyBlock"_s); }));
    ASSERT_EQ(state.inboundTokens().size(), 2);
    auto *model = harness.find<SettingsInboundShortcutModel>(u"shortcutModel"_s);
    ASSERT_NE(model, nullptr);
    // Two unknown ids give no answer from newInboundTokenId, yet the key itself is still shown.
    EXPECT_EQ(model->newKeyId(), std::nullopt);
    harness.screenshotEveryLook(u"settings-shortcut-key-list"_s);

    // The older key, not the one just made.
    tap(in(u"keyRow_1"_s, u"keyRevoke"_s));
    EXPECT_FALSE(shown(u"newKeyBlock"_s));
    ASSERT_TRUE(until([&] { return state.inboundTokens().size() == 1; }));
    // Checked again after the backend has answered, because the reloaded list must not bring the
    // key back although one row is left.
    EXPECT_FALSE(shown(u"newKeyBlock"_s));
}

// --- The workspace line

TEST_F(CaptureCards, TheWorkspaceLineOpensOnlyWithAChoiceAndReportsThePersonalOneAsNone)
{
    load(pickerHost, QSize(480, 320));
    const QString personal = *state.personalWorkspaceId();
    const QString personalName = state.getWorkspaceById(personal)->name;
    EXPECT_EQ(text(u"workspaceName"_s), personalName);
    // The line has two forms: plain text when there is nothing to choose, and an opener with a
    // chevron otherwise. The tap on the plain form below must not open the menu.
    EXPECT_FALSE(shown(u"workspaceOpener"_s)) << "one workspace: plain text";
    EXPECT_FALSE(shown(u"workspaceChevron"_s));
    tap(u"workspacePlain"_s);
    EXPECT_FALSE(harness.find<QObject>(u"workspaceMenu"_s)->property("opened").toBool());

    const std::optional<Workspace> team = backend.run(state.createWorkspace(u"Team"_s, u"#EF4444"_s));
    ASSERT_TRUE(team);
    // The new workspace brings a switch with it, and the test waits for that to end before it
    // looks at the line.
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isSwitchingWorkspace(); }));
    nextTurn();
    ASSERT_TRUE(shown(u"workspaceOpener"_s));
    EXPECT_TRUE(shown(u"workspaceChevron"_s));

    QObject *host = harness.findObject(u"host"_s);
    // An id that is in no loaded workspace, as when the chosen one was deleted on another device.
    host->setProperty("chosen", u"deleted-meanwhile"_s);
    nextTurn();
    EXPECT_EQ(in(u"workspaceOpener"_s, u"workspaceName"_s)->property("text").toString(), personalName)
        << "an unknown id shows the personal workspace";

    tap(u"workspaceOpener"_s);
    ASSERT_TRUE(until([&] { return shown(u"workspaceEntry_"_s + team->id); }));
    harness.screenshot(u"settings-workspace-line-menu"_s);
    // The host records the report but does not change its chosen id, so the second opening starts
    // from the same state as the first.
    tap(u"workspaceEntry_"_s + personal);
    tap(u"workspaceOpener"_s);
    ASSERT_TRUE(until([&] { return shown(u"workspaceEntry_"_s + team->id); }));
    tap(u"workspaceEntry_"_s + team->id);
    // The personal workspace was reported as none, which turns into an empty string in this list;
    // the team is reported with its id.
    EXPECT_EQ(host->property("reports").toStringList(), (QStringList {QString(), team->id}));

    // Disabled, it never opens, however many workspaces there are.
    host->setProperty("allowed", false);
    nextTurn();
    EXPECT_FALSE(shown(u"workspaceOpener"_s));
    EXPECT_FALSE(shown(u"workspaceChevron"_s));
    tap(u"workspacePlain"_s);
    EXPECT_FALSE(harness.find<QObject>(u"workspaceMenu"_s)->property("opened").toBool());
    // Still the two reports from before: the tap on the disabled line added none.
    EXPECT_EQ(host->property("reports").toStringList().size(), 2);
}

TEST_F(CaptureCards, PickingTheShortcutWorkspaceStoresTheChoice)
{
    // Created before the page is loaded, because with a single workspace the line would have no
    // opener to tap.
    const std::optional<Workspace> team = backend.run(state.createWorkspace(u"Team"_s, u"#EF4444"_s));
    ASSERT_TRUE(team);
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isSwitchingWorkspace(); }));
    load(pageHost("SettingsInboundShortcutCard"));
    ASSERT_TRUE(until([&] { return state.inboundLoaded(); }));
    tap(in(u"shortcutWorkspace"_s, u"workspaceOpener"_s));
    ASSERT_TRUE(until([&] { return shown(u"workspaceEntry_"_s + team->id); }));
    tap(u"workspaceEntry_"_s + team->id);
    ASSERT_TRUE(until([&] { return state.inboundTokensWorkspaceId() == team->id; }));
    // The choice has to reach both the workspace of the shortcut channel in the state and the
    // stored settings.
    EXPECT_EQ(state.preferences().settings().inboundShortcutWorkspaceId, team->id);
    EXPECT_EQ(in(u"shortcutWorkspace"_s, u"workspaceOpener"_s)->isVisible(), true);
}

// --- Assistants

TEST_F(CaptureCards, WhileAChangeRunsEverySwitchAndButtonIsOffAndTheLastDisconnectLeavesNone)
{
    // The order and the permissions matter below: Second is granted later and so becomes
    // assistant_0 without write access, while Helper becomes assistant_1 with it.
    grantAssistant(u"helper"_s, u"Helper"_s, true);
    grantAssistant(u"second"_s, u"Second"_s, false);
    load(pageHost("SettingsAssistantsCard"));
    // Waits for the second row as well, so that both blocks exist before they are looked into.
    ASSERT_TRUE(until([&] { return state.oauthConnectionsLoaded() && shown(u"assistant_1"_s); }));
    EXPECT_FALSE(shown(u"assistantsNone"_s));
    EXPECT_EQ(text(u"assistantsEndpoint"_s), ProductAddresses::fromBuild().assistantEndpoint);
    EXPECT_EQ(in(u"assistant_0"_s, u"assistantName"_s)->property("text").toString(), u"Second"_s) << "newest first";
    EXPECT_EQ(in(u"assistant_1"_s, u"assistantLine"_s)->property("text").toString(),
        u"assistant.example.com · since "_s + formatDayMonthYear(QDateTime::currentDateTime()));
    EXPECT_TRUE(in(u"assistant_1"_s, u"assistantWrite"_s)->property("checked").toBool());
    EXPECT_FALSE(in(u"assistant_0"_s, u"assistantWrite"_s)->property("checked").toBool());

    QGuiApplication::clipboard()->clear();
    tap(u"assistantsCopy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ProductAddresses::fromBuild().assistantEndpoint);
    EXPECT_EQ(label(u"assistantsCopy"_s), u"Copied"_s);
    harness.screenshotEveryLook(u"settings-assistants-grants"_s);

    // The switch starts a change; until it is through nothing else can be asked. What the
    // card shows and does is looked at the moment the change begins, however fast it ends.
    backend.requests.clear();
    auto *model = harness.find<SettingsAssistantsModel>(u"assistantsModel"_s);
    ASSERT_NE(model, nullptr);
    bool sawBusy = false;
    QStringList enabledWhileBusy;
    // The handler runs inside the signal, at the moment the state reports being busy. Polling with
    // until() could miss that moment if the backend answers quickly.
    const QMetaObject::Connection watch = QObject::connect(&state, &AppState::changed, &state, [&] {
        if (sawBusy || !state.oauthConnectionsBusy())
            return;
        // Set before the model is called below, so that a change signalled by those calls returns
        // at the top and does not run the checks again.
        sawBusy = true;
        for (const QString &block : {u"assistant_0"_s, u"assistant_1"_s}) {
            for (const QString &control : {u"assistantWrite"_s, u"assistantDisconnect"_s}) {
                if (in(block, control)->isEnabled())
                    enabledWhileBusy << block + u'/' + control;
            }
        }
        // Calls the model directly, past the disabled controls, to show that the model itself
        // ignores requests while a change is running.
        model->disconnectClient(u"helper"_s);
        model->setCanWrite(u"helper"_s, false);
    });
    // This is the switch of Second, which is off, so the tap asks for write access.
    tap(in(u"assistant_0"_s, u"assistantWrite"_s));
    ASSERT_TRUE(until([&] { return sawBusy; }));
    // The handler refers to local variables of this test and has done its work, so it is removed
    // before the next changes.
    QObject::disconnect(watch);
    EXPECT_EQ(enabledWhileBusy, QStringList());
    ASSERT_TRUE(until([&] { return !state.oauthConnectionsBusy(); }));
    EXPECT_EQ(requestsTo(u"/auth/v1/user/oauth/grants"_s, "DELETE"), 0) << "the second request did nothing";
    // The one write is the tapped switch. Had setCanWrite for Helper gone through, there would be
    // a second one and Helper's switch would be off below.
    EXPECT_EQ(requestsTo(u"/rest/v1/mcp_client_grants"_s, "POST"), 1);
    EXPECT_TRUE(in(u"assistant_0"_s, u"assistantWrite"_s)->property("checked").toBool());
    EXPECT_TRUE(in(u"assistant_1"_s, u"assistantWrite"_s)->property("checked").toBool());

    tap(in(u"assistant_0"_s, u"assistantDisconnect"_s));
    // Waits until the state is idle too, because a tap during the change would meet a disabled
    // button. The remaining grant then moves up to assistant_0, which is why the same name is
    // tapped twice.
    ASSERT_TRUE(until([&] { return !state.oauthConnectionsBusy() && state.oauthConnections().size() == 1; }));
    tap(in(u"assistant_0"_s, u"assistantDisconnect"_s));
    ASSERT_TRUE(until([&] { return shown(u"assistantsNone"_s); }));
    EXPECT_EQ(text(u"assistantsNone"_s), u"No assistant connected yet."_s);
    EXPECT_FALSE(shown(u"assistant_0"_s));
    harness.screenshotEveryLook(u"settings-assistants-empty"_s);
}

TEST_F(CaptureCards, TheFramesKeysShowTheirPages)
{
    // Both channels are switched on first, so that their pages are there to be shown; the
    // assistants page needs no such step here.
    state.setEnableInboundSms(true);
    state.setEnableInboundShortcut(true);
    const std::pair<const char *, QString> pages[] {
        {"sms", u"smsCard"_s}, {"shortcut", u"shortcutCard"_s}, {"assistants", u"assistantsCard"_s}};
    for (const auto &[key, card] : pages) {
        // Each key is written into a fresh SettingsSection, and the card with the matching object
        // name has to appear.
        load(QByteArray(R"(
import QtQuick
import Kirt

SettingsSection {
    section: ")") + key + R"("
}
)", QSize(1200, 700));
        EXPECT_TRUE(until([&] { return shown(card); })) << key;
    }
}

// --- A guest session, signed in through the app's own service as the app does

class GuestCaptureCards : public testing::BackendSuite {
protected:
    // The order counts: the shared preferences are set and an earlier service is shut down before
    // the new one is initialised. The state is built last, on a client that is already signed in.
    GuestCaptureCards()
    {
        TextLookup::instance()->setGerman(false);
        setSharedPrefs(&prefs);
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        // Connected before the sign-in, so that no request of the guest session is missed. The
        // client is also the context object, so the connection ends with it.
        QObject::connect(&client(), &BackendClient::requestSent, &client(),
            [this](const HttpRequest &request) { paths << request.path; });
        testing::runTask(client().signInAnonymously());
        state = std::make_unique<AppState>(AppState::Services {.client = &client()});
    }
    // Takes things down in reverse: the state goes before the client it points to, and the shared
    // preferences are unset before the member behind them is destroyed.
    ~GuestCaptureCards() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        state.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
        TextLookup::instance()->setGerman(true);
    }
    static BackendClient &client() { return SupabaseService::requireClient(); }

    // Declared first because the preferences and the secrets below keep their files in it; it is
    // therefore removed after both.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    // Held by pointer because it can be built only after the service is initialised and the guest
    // signed in, and has to go before the service is shut down.
    std::unique_ptr<AppState> state;
    QStringList paths;
    ViewHarness harness;
};

TEST_F(GuestCaptureCards, NeverLoadsTheChannelsOrTheGrantsAndCannotCreateAKey)
{
    ASSERT_TRUE(SupabaseService::isGuestSession());
    // The shortcut page last: its create button is looked at below.
    for (const char *page : {"SettingsAssistantsCard", "SettingsInboundSmsCard", "SettingsInboundShortcutCard"}) {
        ASSERT_NE(harness.load(pageHost(page), QSize(690, 900)), nullptr) << page;
        // There is no event to wait for when nothing should happen, so each page gets several
        // rounds of events and frames, more than the first frame after which it would load its
        // data.
        for (int i = 0; i < 5; ++i) {
            harness.settle();
            harness.grab();
        }
    }
    EXPECT_FALSE(paths.contains(u"/rest/v1/inbound_phone_links"_s));
    EXPECT_FALSE(paths.contains(u"/rest/v1/inbound_tokens"_s));
    EXPECT_FALSE(paths.contains(u"/auth/v1/user/oauth/grants"_s));
    // The state has to agree with the request list: nothing was asked for, and nothing is marked
    // as loaded.
    EXPECT_FALSE(state->inboundLoaded());
    EXPECT_FALSE(state->oauthConnectionsLoaded());
    QQuickItem *create = harness.find(u"shortcutCreate"_s);
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled());
    // A real click on the disabled button: besides looking disabled, it must not send the request
    // that creates a key.
    harness.click(create);
    EXPECT_FALSE(paths.contains(u"/rest/v1/rpc/create_inbound_token"_s));
}

} // namespace
} // namespace kirt
