/*
 * Exercises the shared application state from outside: change notification, error and info
 * messages, texts, key prefixes, access from QML and the callbacks that controllers get. The
 * fixture wires a state to a messenger with a mounted host and a fixed clock, and records each
 * requested snack bar. Change signals are sent on a later turn of the event loop, so a check on
 * them follows nextTurn(), while snack bars and stored values can be checked at once. The session
 * test brings its own signed-in backend, because the fixture's state has no client.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "globals/account_controller.h"
#include "globals/app_messenger.h"
#include "globals/late.h"
#include "globals/state_callbacks.h"
#include "globals/workspace_controller.h"
#include "integrations/deep_link_source.h"
#include "integrations/translation_overrides_service.h"
#include "qml_module.h"
#include "support/device_store.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Runs the posted events of this turn, and so the state's scheduled notification.
void nextTurn()
{
    // One pass handles the events pending when it starts. The second pass is for events that were
    // posted while the first one ran.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// An app root whose snack-bar host is mounted, and the state it shows messages through.
class AppStateTest : public ::testing::Test {
protected:
    // Without a mounted host the messenger requests no snack bar, and the counts below would stay
    // at zero.
    AppStateTest() { messenger.mount(&host); }

    // Declaration order matters here. The clock is in place before the state is built and goes
    // after it, and the messenger outlives both the host and the state, which holds a pointer to
    // it. The time is fixed, so log lines can be compared as whole strings, milliseconds included.
    testing::TestClock clock {QDateTime(QDate(2026, 3, 29), QTime(9, 30, 15, 250))};
    AppMessenger messenger;
    QObject host;
    // Only the messenger is handed over. With no client there is no signed-in user, which is why
    // user keys in these tests start with "u_anon_".
    AppState state {{.messenger = &messenger}};
    // Argument 0 of a recorded call is the text, argument 1 the colour.
    QSignalSpy snackBars {&messenger, &AppMessenger::snackBarRequested};
};

TEST_F(AppStateTest, ManyChangesInOneRunNotifyEachListenerOnce)
{
    int first = 0;
    int second = 0;
    QObject::connect(&state, &AppState::changed, &state, [&] { ++first; });
    QObject::connect(&state, &AppState::changed, &state, [&] { ++second; });
    // Ten requests before the event loop runs must collapse into one signal, so each counter ends
    // at 1 and not at 10.
    for (int i = 0; i < 10; ++i)
        state._notify();
    EXPECT_EQ(first, 0) << "listeners are told on the next turn, not at once";
    nextTurn();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    state._notify();
    nextTurn();
    EXPECT_EQ(first, 2) << "a later run notifies again";
}

TEST_F(AppStateTest, NothingIsNotifiedAfterDisposal)
{
    QSignalSpy changes(&state, &AppState::changed);
    // The order is the point: the notification is already scheduled when the state is disposed, so
    // disposal has to silence pending work as well as later calls.
    state._notify();
    state.dispose();
    nextTurn();
    EXPECT_EQ(changes.count(), 0) << "a notification scheduled before disposal stays silent";
    state._notify();
    nextTurn();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(state.isDisposed());
}

TEST_F(AppStateTest, ChangedTextOverridesRebuildTheViews)
{
    QSignalSpy changes(&state, &AppState::changed);
    // The state is not called here. It has to hear of the request from the service singleton, and
    // two requests in one turn still give one signal.
    TranslationOverridesService::instance().requestRebuild();
    TranslationOverridesService::instance().requestRebuild();
    nextTurn();
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(AppStateTest, TheErrorLogKeepsTheLast50Lines)
{
    // With 51 entries and room for 50, "step 1" drops out, so the log runs from "step 2" to "step
    // 51".
    for (int i = 1; i <= 51; ++i)
        state._reportError(u"step %1"_s.arg(i), u"failed"_s);
    ASSERT_EQ(state.errorLog().size(), 50);
    EXPECT_EQ(state.errorLog().first(), u"2026-03-29T09:30:15.250 step 2: failed"_s);
    EXPECT_EQ(state.errorLog().last(), u"2026-03-29T09:30:15.250 step 51: failed"_s);

    // The overload for exceptions logs the what() text after the step name. The log is full
    // already, so this line pushes out another old one and the size stays 50.
    state._reportError(u"loading nodes"_s, std::make_exception_ptr(std::runtime_error("no route")));
    EXPECT_EQ(state.errorLog().size(), 50);
    EXPECT_EQ(state.errorLog().last(), u"2026-03-29T09:30:15.250 loading nodes: no route"_s);
}

TEST_F(AppStateTest, AnErrorWithoutAUserKeyOnlyLogs)
{
    QSignalSpy changes(&state, &AppState::changed);
    // The third argument, the key of a text for the user, is left out. Such an error reaches the
    // log but leaves the last error, the snack bars and the listeners alone.
    state._reportError(u"saving tags to prefs"_s, u"disk full"_s);
    nextTurn();
    EXPECT_EQ(state.lastError(), std::nullopt);
    EXPECT_EQ(snackBars.count(), 0);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(AppStateTest, AUserFacingErrorShowsItsTranslatedTextOnce)
{
    QSignalSpy changes(&state, &AppState::changed);
    state._reportError(u"loading board"_s, u"timeout"_s, u"facet_note_upper"_s);
    // An assertion, since at(0) below would read past the end of an empty record.
    ASSERT_EQ(snackBars.count(), 1);
    // Checked twice: against the table with the German flag set, and against the literal word, so
    // a table that returned the bare key would not pass.
    EXPECT_EQ(snackBars.at(0).at(0).toString(), AppTranslations::t(u"facet_note_upper"_s, true));
    EXPECT_EQ(snackBars.at(0).at(0).toString(), u"Notiz"_s);
    EXPECT_EQ(snackBars.at(0).at(1).value<QColor>(), state.appearance().dangerColor());
    EXPECT_EQ(state.lastError(), u"facet_note_upper"_s);
    nextTurn();
    // This signal comes from reporting the error. Setting the last error alone sends none, as the
    // test of blank keys shows.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(state.errorLog().size(), 1);

    state.setLanguage(u"en"_s);
    // The key equals the one already stored, yet it is shown again, now in English. Repeated
    // failures must not be swallowed because the value did not change.
    state._lastError(u"facet_note_upper"_s);
    ASSERT_EQ(snackBars.count(), 2);
    EXPECT_EQ(snackBars.at(1).at(0).toString(), u"Note"_s);

    // A key the table lacks is shown as it stands.
    state._lastError(u"Could not save."_s);
    EXPECT_EQ(snackBars.at(2).at(0).toString(), u"Could not save."_s);
}

TEST_F(AppStateTest, BlankKeysAreStoredAndShowNothing)
{
    QSignalSpy changes(&state, &AppState::changed);
    // A blank key is stored with its spaces, not trimmed or turned into "no error"; only the
    // display is skipped.
    state._lastError(u"   "_s);
    EXPECT_EQ(state.lastError(), u"   "_s);
    state._lastError(u""_s);
    EXPECT_EQ(state.lastError(), u""_s);
    state._lastError(std::nullopt);
    EXPECT_EQ(state.lastError(), std::nullopt);
    EXPECT_EQ(snackBars.count(), 0);
    nextTurn();
    EXPECT_EQ(changes.count(), 0) << "setting the last error does not notify";
}

TEST_F(AppStateTest, WithoutAMountedHostMessagesAreOnlyStored)
{
    messenger.unmount(&host);
    state._reportError(u"loading board"_s, u"timeout"_s, u"facet_note_upper"_s);
    state._showInfo(u"Saved"_s);
    EXPECT_EQ(state.lastError(), u"facet_note_upper"_s);
    EXPECT_EQ(snackBars.count(), 0);

    // A host that goes away unmounts itself.
    {
        // The host is destroyed at the closing brace without an unmount call, so the check after
        // the block shows that the messenger does not go on counting a dead object as its host.
        QObject shortLived;
        messenger.mount(&shortLived);
        EXPECT_TRUE(messenger.isMounted());
    }
    EXPECT_FALSE(messenger.isMounted());
}

TEST_F(AppStateTest, InfoShowsTheTextUnchanged)
{
    // The text is a known key on purpose: an error would turn it into "Notiz", while an info text
    // is shown as passed.
    state._showInfo(u"facet_note_upper"_s);
    ASSERT_EQ(snackBars.count(), 1);
    EXPECT_EQ(snackBars.at(0).at(0).toString(), u"facet_note_upper"_s);
    EXPECT_EQ(snackBars.at(0).at(1).value<QColor>(), state.appearance().successColor());
}

TEST_F(AppStateTest, TextsTakeAKeyOrAGermanAndEnglishPair)
{
    // The first argument is tried as a key before it counts as German text. "Speichern" is no key,
    // so the language picks from the pair; "facet_note_upper" is one, so the table wins and
    // "Something else" is ignored. An unknown key without a partner comes back as it is.
    EXPECT_EQ(state.tr(u"Speichern"_s, u"Save"_s), u"Speichern"_s);
    EXPECT_EQ(state.tr(u"facet_note_upper"_s, u"Something else"_s), u"Notiz"_s);
    EXPECT_EQ(state.tr(u"no_such_key"_s), u"no_such_key"_s);
    state.setLanguage(u"en"_s);
    EXPECT_FALSE(state.isGerman());
    EXPECT_EQ(state.tr(u"Speichern"_s, u"Save"_s), u"Save"_s);
    EXPECT_EQ(state.tr(u"facet_note_upper"_s, u"Something else"_s), u"Note"_s);
    EXPECT_EQ(state.tr(u"facet_note_upper"_s), u"Note"_s);
}

TEST_F(AppStateTest, KeyPrefixesFollowUserAndWorkspace)
{
    EXPECT_EQ(state._currentUserIdOrEmpty(), QString());
    EXPECT_EQ(state._userKey(u"is_admin"_s), u"u_anon_is_admin"_s);
    EXPECT_EQ(state._wsPrefix(), QString());
    state._setActiveWorkspaceId(u""_s);
    EXPECT_EQ(state._wsPrefix(), QString());
    state._setActiveWorkspaceId(u"ws-7"_s);
    // The prefix is "ws_", the id and "_", so the id "ws-7" gives "ws_ws-7_".
    EXPECT_EQ(state._wsPrefix(), u"ws_ws-7_"_s);
}

TEST_F(AppStateTest, TheOneStateIsFoundEverywhere)
{
    EXPECT_EQ(AppState::of(), &state);
    EXPECT_EQ(AppState::of(), AppState::of());
    // The QML factory must return the existing state, and it does so without an engine.
    EXPECT_EQ(AppState::create(nullptr, nullptr), &state);
    AppState second({.messenger = &messenger});
    EXPECT_EQ(AppState::of(), &state) << "a second state never replaces the first";
}

TEST_F(AppStateTest, ViewsReadTheStateAndFollowItsChanges)
{
    QQmlEngine engine;
    // A failing binding is only a warning to the engine and would leave the view with default
    // values. Turning warnings into failures makes such an error visible.
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            ADD_FAILURE() << warning.toString().toStdString();
    });
    // The fixture's own instance is registered, so the view and the C++ code below work on the
    // same object. The engine is local and goes before the state does.
    qmlRegisterSingletonInstance("Kirt.StateTest", 1, 0, "AppState", &state);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Kirt.StateTest
        Item {
            property string error: AppState.lastError
            property bool german: AppState.isGerman
            // A text binding names the language it depends on, so a switch re-reads it.
            property string save: { AppState.language; return AppState.tr("Speichern", "Save") }
        })", QUrl(u"qrc:/state_test.qml"_s));
    // create() passes ownership to the caller. The view is declared after the engine and so is
    // destroyed before it.
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    // A missing last error reads as an empty string in a view.
    EXPECT_EQ(view->property("error").toString(), QString());
    EXPECT_EQ(view->property("save").toString(), u"Speichern"_s);

    state._reportError(u"loading board"_s, u"timeout"_s, u"facet_note_upper"_s);
    state.setLanguage(u"en"_s);
    // The bindings are read again when the change signal arrives, so the view still holds the old
    // values until this turn has run.
    nextTurn();
    EXPECT_EQ(view->property("error").toString(), u"facet_note_upper"_s);
    EXPECT_FALSE(view->property("german").toBool());
    EXPECT_EQ(view->property("save").toString(), u"Save"_s);
}

TEST_F(AppStateTest, TheAppModuleHandsViewsTheOneStateAndMessenger)
{
    QQmlEngine engine;
    registerQmlModule(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Kirt
        QtObject {
            property QtObject state: AppState
            property QtObject messenger: AppMessenger
        })", QUrl(u"qrc:/module_state_test.qml"_s));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("state").value<QObject *>(), &state)
        << "the engine must not build a state of its own";
    EXPECT_EQ(view->property("messenger").value<QObject *>(), &AppMessenger::instance());
}

// A controller as the state builds them: stores and sub-states plus callbacks, never the
// state itself.
struct ProbeController {
    // Counts constructions, which lets a test tell one shared controller from several equal ones.
    explicit ProbeController(StateCallbacks callbacks) : state(std::move(callbacks)) { ++built; }
    static inline int built = 0;
    StateCallbacks state;
};

TEST_F(AppStateTest, ControllersAreBuiltOnFirstUseAndReadTheStateAtCallTime)
{
    // The counter is static and outlives a test, so it starts from zero here.
    ProbeController::built = 0;
    // The factory is stored and not run until the first get(); later calls return the same object.
    Late<ProbeController> probe([this] { return std::make_unique<ProbeController>(state.sharedCallbacks()); });
    EXPECT_FALSE(probe.isCreated());
    EXPECT_EQ(ProbeController::built, 0);
    ProbeController &controller = probe.get();
    EXPECT_EQ(&probe.get(), &controller);
    EXPECT_EQ(ProbeController::built, 1);

    // Values changed after the controller was built are what its callbacks answer.
    EXPECT_EQ(controller.state.activeWorkspaceId(), std::nullopt);
    state._setActiveWorkspaceId(u"ws-2"_s);
    EXPECT_EQ(controller.state.activeWorkspaceId(), u"ws-2"_s);
    EXPECT_TRUE(controller.state.isGerman());
    state.setLanguage(u"en"_s);
    EXPECT_FALSE(controller.state.isGerman());
    EXPECT_EQ(controller.state.userKey(u"onboarding_hints_seen"_s), u"u_anon_onboarding_hints_seen"_s);
    EXPECT_EQ(controller.state.currentUserId(), QString());
    // No load has been started, so the generation is still at its first value.
    EXPECT_EQ(controller.state.loadGeneration(), 0);
    EXPECT_EQ(controller.state.sessionUserId(), std::nullopt);
    EXPECT_EQ(controller.state.dangerColor(), state.dangerColor());
    // The palette changes after the callbacks were handed out. A colour copied at construction
    // would fail the next check.
    state.appearance().setIsDarkMode(true);
    EXPECT_EQ(controller.state.dangerColor(), QColor(0xF8, 0x71, 0x71));
    EXPECT_EQ(controller.state.successColor(), state.successColor());

    // Errors and notifications go the state's one way.
    QSignalSpy changes(&state, &AppState::changed);
    controller.state.reportError(u"loading accounts"_s, std::make_exception_ptr(std::runtime_error("down")),
                                 u"facet_note_upper"_s);
    // Together with the reported error and the direct call below, this makes three requests in one
    // turn, which end in the single signal counted last.
    controller.state.notify();
    state._notify();
    EXPECT_EQ(state.lastError(), u"facet_note_upper"_s);
    EXPECT_EQ(snackBars.count(), 1);
    EXPECT_EQ(state.errorLog().last(), u"2026-03-29T09:30:15.250 loading accounts: down"_s);
    // Being blank, this text adds no snack bar: the count goes from 1 for the error to 2 only with
    // the info that follows.
    controller.state.setLastError(u"  "_s);
    EXPECT_EQ(state.lastError(), u"  "_s);
    controller.state.showInfo(u"Synced"_s);
    EXPECT_EQ(snackBars.count(), 2);
    nextTurn();
    EXPECT_EQ(changes.count(), 1);
}

TEST(AppStateSession, TheUserPrefixFollowsSignInAndOut)
{
    // Declared first, because the state keeps pointers to the client and the coordinator and must
    // be destroyed before them.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state({.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger});
    // Taken while the user is signed in. The same object has to answer with the anonymous prefix
    // after the sign-out, so it may not hold a copy of the id.
    const StateCallbacks callbacks = state.sharedCallbacks();
    EXPECT_EQ(state._currentUserIdOrEmpty(), backend.user.id);
    EXPECT_EQ(state._userKey(u"is_admin"_s), u"u_"_s + backend.user.id + u"_is_admin"_s);
    EXPECT_EQ(callbacks.currentUserId(), backend.user.id);

    // Nobody tells the state of the sign-out; it must ask the client each time it builds a key.
    testing::runTask(backend.client.signOut());
    EXPECT_EQ(state._currentUserIdOrEmpty(), QString());
    EXPECT_EQ(state._userKey(u"is_admin"_s), u"u_anon_is_admin"_s);
    EXPECT_EQ(callbacks.userKey(u"is_admin"_s), u"u_anon_is_admin"_s);
}

TEST_F(AppStateTest, TheAccountAndWorkspaceControllersReachTheState)
{
    QTemporaryDir dir;
    DeviceStore prefs(dir.filePath(u"prefs.json"_s));
    setSharedPrefs(&prefs);
    // Declared after the store, so it runs first on leaving, also after a failed assertion, and
    // the shared pointer is cleared before the store and its folder go.
    const auto unset = qScopeGuard([] { setSharedPrefs(nullptr); });

    // The deep-link intake starts with the state; the messenger shows what it reports.
    EXPECT_EQ(state.accountController().adminFlag(), std::nullopt);
    // The remembered address and the link delivered next carry the same state value, s1, so the
    // link answers a connection that was really started.
    state.accountController().rememberConnectStart(u"m365"_s, QUrl(u"https://login.example/authorize?state=s1"_s));
    DeepLinkSource::instance().deliver(QUrl(u"kirt://m365?status=error&reason=wrong_account&state=s1"_s));
    ASSERT_EQ(snackBars.count(), 1);
    EXPECT_EQ(snackBars.first().at(1).value<QColor>(), state.dangerColor());

    state.dispose();
    // A new start with s2 pairs with the second link. Its silence then comes from the disposal and
    // not from a link without a matching start.
    state.accountController().rememberConnectStart(u"m365"_s, QUrl(u"https://login.example/authorize?state=s2"_s));
    DeepLinkSource::instance().deliver(QUrl(u"kirt://m365?status=error&reason=wrong_account&state=s2"_s));
    EXPECT_EQ(snackBars.count(), 1) << "a disposed state takes no more links";

    state._setActiveWorkspaceId(u"ws-7"_s);
    EXPECT_EQ(state.workspaceController().workDays(), (QList<int> {1, 2, 3, 4, 5, 6, 7}));
    // The workspace id is set but no workspace has been loaded, so there is nothing to store the
    // single day in and all seven days remain.
    state.workspaceController().setWorkspaceWorkDays({1});
    EXPECT_EQ(state.workspaceController().workDays(), (QList<int> {1, 2, 3, 4, 5, 6, 7}))
        << "a workspace that is not loaded keeps the defaults";
}

} // namespace
} // namespace kirt
