// The workspaces, projects and tags pages in a real window over a signed-in user on the local
// backend: what each page lists and counts, its dialogs driven by real input, and the calls that
// reach the backend.

#include "settings_projects_model.h"
#include "settings_tags_model.h"
#include "settings_workspaces_model.h"
#include "workspace_accounts_panel_model.h"

#include "components/home/home_page_model.h"
#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "globals/workspace_controller.h"
#include "models/node.h"
#include "models/project.h"
#include "models/workspace.h"
#include "support/clock.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// --- The rules, without a window

struct PersonalCase {
    const char *situation;
    // The length of the list; its workspaces get the ids w0, w1 and so on.
    int count;
    int index;
    // The number behind the "w" of the personal id. 7 with a list of one gives w7, which no
    // workspace has; nullopt passes no id.
    std::optional<int> personalIndex;
    bool personal;
};

class PersonalWorkspaces : public ::testing::TestWithParam<PersonalCase> {};

// Being first protects a workspace even when the id names another one. With three workspaces and
// the id w2, the indexes 0 and 2 are personal and 1 is not.
TEST_P(PersonalWorkspaces, ProtectTheFirstTheNamedAndTheOnlyOne)
{
    const PersonalCase &c = GetParam();
    QList<Workspace> list;
    for (int i = 0; i < c.count; ++i) {
        Workspace workspace;
        workspace.id = u"w"_s + QString::number(i);
        list << workspace;
    }
    const std::optional<QString> personal
        = c.personalIndex ? std::optional(u"w"_s + QString::number(*c.personalIndex)) : std::nullopt;
    EXPECT_EQ(isPersonalWorkspace(list, c.index, personal), c.personal) << c.situation;
}

INSTANTIATE_TEST_SUITE_P(Settings, PersonalWorkspaces,
    ::testing::Values(PersonalCase {"the only one, whatever the id names", 1, 0, std::nullopt, true},
        PersonalCase {"the only one, the id naming none of the list", 1, 0, 7, true},
        PersonalCase {"the first, the id naming another", 3, 0, 2, true},
        PersonalCase {"the one the id names", 3, 2, 2, true},
        PersonalCase {"a later one the id does not name", 3, 1, 2, false},
        PersonalCase {"a later one without a personal id", 2, 1, std::nullopt, false}));

struct ConfirmCase {
    const char *typed;
    const char *stored;
    bool enabled;
};

class DeleteConfirmation : public ::testing::TestWithParam<ConfirmCase> {};

// Blanks at the ends are dropped on both sides, the typed and the stored, and what is left must
// match letter for letter. So "  Side " confirms "Side", while "side", "Sid" and "Side project" do
// not.
TEST_P(DeleteConfirmation, TakesTheExactNameWithBlanksAroundAside)
{
    const ConfirmCase &c = GetParam();
    EXPECT_EQ(workspaceDeleteConfirmed(QString::fromUtf8(c.typed), QString::fromUtf8(c.stored)), c.enabled)
        << c.typed << " / " << c.stored;
}

INSTANTIATE_TEST_SUITE_P(Settings, DeleteConfirmation,
    ::testing::Values(ConfirmCase {"Side", "Side", true}, ConfirmCase {"  Side ", "Side", true},
        ConfirmCase {"Side", "  Side  ", true}, ConfirmCase {"side", "Side", false},
        ConfirmCase {"SIDE", "Side", false}, ConfirmCase {"Sid", "Side", false}, ConfirmCase {"", "Side", false},
        ConfirmCase {"Side project", "Side", false}));

// Of the four nodes two belong to the project: one names its id in projectId, the other in
// project. The second is done, so the result is 1 open and 2 in total.
TEST(ProjectRules, CountsTakeEveryKindAndBothFieldsThatNameTheId)
{
    Project project;
    project.id = u"proj-1"_s;
    project.name = u"Launch"_s;
    const QDateTime now = QDateTime::currentDateTime();
    Node byId = testing::openTask(u"a"_s, now);
    byId.projectId = u"proj-1"_s;
    Node byField = testing::openTask(u"b"_s, now);
    byField.project = u"proj-1"_s;
    // A note that is done still goes into the total; the kind does not matter and the status just
    // keeps it out of the open count.
    byField.kind = u"note"_s;
    byField.status = u"done"_s;
    // Carries the project's name where an id is expected, so it must not be counted.
    Node byName = testing::openTask(u"c"_s, now);
    byName.project = u"Launch"_s;
    Node other = testing::openTask(u"d"_s, now);
    other.projectId = u"proj-2"_s;
    EXPECT_EQ(projectNodeCounts(project, {byId, byField, byName, other}), (ProjectNodeCounts {1, 2}))
        << "a name in the name field is not the id";
}

// The time is passed in, so the id can be written out: "proj-" and the milliseconds since the
// epoch. A name of blanks gives no project at all, which is what lets the dialog stay open.
TEST(ProjectRules, TheDialogTrimsAndMakesTheIdFromTheMilliseconds)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765000000123);
    EXPECT_EQ(projectFromDialog(std::nullopt, u"   "_s, u"#0E6470"_s, u"x"_s, now), std::nullopt);
    const std::optional<Project> made = projectFromDialog(std::nullopt, u" Launch "_s, u"#0E6470"_s, u"  "_s, now);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->id, u"proj-1765000000123"_s);
    EXPECT_EQ(made->name, u"Launch"_s);
    EXPECT_EQ(made->color, u"#0E6470"_s);
    EXPECT_EQ(made->description, std::nullopt) << "a blank description is none";

    // The dialog has no input for the icon, so an edit must carry it over from the existing
    // project, while name, colour and description come from the arguments.
    Project existing = *made;
    existing.icon = u"rocket"_s;
    existing.description = u"Old"_s;
    const std::optional<Project> edited = projectFromDialog(existing, u"Relaunch"_s, u"#EF4444"_s, u" "_s, now);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->id, existing.id);
    EXPECT_EQ(edited->icon, u"rocket"_s);
    EXPECT_EQ(edited->description, std::nullopt) << "emptying the description removes it";
    EXPECT_EQ(edited->color, u"#EF4444"_s);
}

// The last argument selects German, which changes the quotation marks too. Without assigned nodes
// the question stands alone; with some, a second paragraph follows after an empty line, in a
// singular form for exactly one.
TEST(ProjectRules, TheDeleteQuestionAddsTheKeptNodesWithTheirSingular)
{
    EXPECT_EQ(projectDeleteText(u"Launch"_s, 0, false), u"Delete project \"Launch\"?"_s);
    EXPECT_EQ(projectDeleteText(u"Launch"_s, 1, false),
        u"Delete project \"Launch\"?\n\n1 assigned task stays, but loses the project."_s);
    EXPECT_EQ(projectDeleteText(u"Launch"_s, 1, true),
        u"Projekt „Launch“ löschen?\n\n1 zugewiesene Aufgabe bleibt erhalten, verliert aber das Projekt."_s);
    EXPECT_EQ(projectDeleteText(u"Launch"_s, 3, false),
        u"Delete project \"Launch\"?\n\n3 assigned tasks stay, but lose the project."_s);
}

// Zero takes the plural in the usage text, "0 items", but gets a sentence of its own in the delete
// question.
TEST(TagRules, UsageAndDeleteBodiesHaveTheirSingular)
{
    EXPECT_EQ(tagUsageText(1, false), u"1 item"_s);
    EXPECT_EQ(tagUsageText(0, false), u"0 items"_s);
    EXPECT_EQ(tagUsageText(3, false), u"3 items"_s);
    EXPECT_EQ(tagDeleteBody(0, false), u"No item carries this tag."_s);
    EXPECT_EQ(tagDeleteBody(1, false), u"The tag is removed from one item. The item stays."_s);
    EXPECT_EQ(tagDeleteBody(2, false), u"The tag is removed from 2 items. The items stay."_s);
}

// --- The pages in a window

// A page of the given type on the page background, wide enough for its cards.
QByteArray pageHost(const char *type)
{
    // The type is pasted into the QML source as the element's name, so it must be one the imported
    // modules know. With 24 in front and a width of 720 the page ends at 744, inside the 780 that
    // load uses by default.
    return QByteArray(R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    )") + type + R"( {
        objectName: "page"
        x: 24
        y: 24
        width: 720
    }
}
)";
}

// Stands in for the app's snack-bar host and keeps what it was asked to show.
class SnackBarRecorder : public QObject {
public:
    SnackBarRecorder()
    {
        // The messenger is a singleton that outlives the recorder, so mounting here has to be
        // matched by the unmount in the destructor.
        AppMessenger::instance().mount(this);
        // Passing this as the context ends the connection together with the recorder, so the
        // lambda cannot write to texts afterwards. The colour of the message is dropped.
        connect(&AppMessenger::instance(), &AppMessenger::snackBarRequested, this,
            [this](const QString &text, const QColor &) { texts << text; });
    }
    ~SnackBarRecorder() override { AppMessenger::instance().unmount(this); }

    QStringList texts;
};

// A signed-in user with the personal workspace loaded, as the app has it after sign-in.
class OrganisingPages : public ::testing::Test {
protected:
    // The language is set in two places, the text lookup and the state, before the session starts.
    // The constructor then waits for the user's data and an active workspace, because the tests
    // read both without waiting.
    OrganisingPages()
    {
        TextLookup::instance()->setGerman(false);
        state.setLanguage(u"en"_s);
        state.startSession();
        // EXPECT, because GoogleTest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        // Forgets the traffic of the sign-in, so that counts of requests cover what the test
        // itself causes.
        backend.requests.clear();
    }
    // A warning gathered by the harness fails the test even when its own checks pass. The text
    // lookup and the theme are singletons, so they are put back to German and light for whatever
    // runs next in the process.
    ~OrganisingPages() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }

    // A failed ASSERT in here leaves this helper but not the calling test, which then goes on with
    // its next line.
    void load(const char *type, QSize size = QSize(780, 900))
    {
        QQuickItem *root = harness.load(pageHost(type), size);
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    // A missing item is recorded as a failure, yet null is returned and the test goes on; for
    // something that should be absent, use harness.find or shown.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Searches below one item, because names such as "switchWorkspace" or "tagUsage" occur once
    // per card or row.
    QQuickItem *in(const QString &under, const QString &name) const
    {
        QQuickItem *found = ViewHarness::findItem(item(under), name);
        EXPECT_NE(found, nullptr) << under.toStdString() << " / " << name.toStdString();
        return found;
    }
    // Looks without recording a failure, so a test can ask for absent things. An item that exists
    // but is hidden counts as not shown.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    bool shownIn(const QString &under, const QString &name) const
    {
        QQuickItem *found = ViewHarness::findItem(harness.find(under), name);
        return found && found->isVisible();
    }
    // Null gives an empty string, so comparing with an expected text fails instead of crashing; a
    // comparison with an empty text would pass.
    QString text(QQuickItem *of) const { return of ? of->property("text").toString() : QString(); }
    // Lets the event loop run after the click, so that callers can check the outcome on their next
    // line.
    void tap(QQuickItem *what)
    {
        harness.click(what);
        nextTurn();
    }
    void tap(const QString &name) { tap(item(name)); }
    // The button inside one of the kit's icon buttons.
    void tapIcon(const QString &under, const QString &name)
    {
        QQuickItem *holder = in(under, name);
        ASSERT_NE(holder, nullptr);
        // Clicks the first child of the holder, or the holder itself when it has no children.
        tap(holder->childItems().value(0, holder));
    }
    // Sends the characters to the window, not to a field, so they land wherever the focus is.
    // Tests that type right after opening a dialog thereby also rely on the dialog having focused
    // its field.
    void typeText(const QString &typed)
    {
        for (const QChar c : typed) {
            // The key code is 0 and just the text is filled in, which is enough for a text input;
            // keys with a meaning, such as Return, go through harness.press.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        nextTurn();
    }
    // Empties the focused field and types into it.
    void retype(const QString &field, const QString &typed)
    {
        // The old text is cleared through the property and the new one typed as key events, so the
        // field's input handling runs for it. The check at the end compares blanks too, proving
        // that trimming happens later, on saving.
        QQuickItem *input = item(field);
        ASSERT_NE(input, nullptr);
        input->forceActiveFocus();
        input->setProperty("text", QString());
        typeText(typed);
        EXPECT_EQ(text(input), typed);
    }
    void nextTurn()
    {
        // Work that the first pass queues gets its chance in the second, before the window is
        // grabbed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }
    // The requests to one RPC since the last look.
    QList<QJsonObject> rpcBodies(const QString &function)
    {
        // Taking the requests removes them from the record, so a second call sees just the newer
        // ones. A request without a body still adds an empty object and keeps the count right.
        QList<QJsonObject> bodies;
        for (const HttpRequest &request : backend.takeRequests("POST", u"/rest/v1/rpc/"_s + function))
            bodies << QJsonDocument::fromJson(request.body.value_or(QByteArray())).object();
        return bodies;
    }
    // Counts what is not a GET and leaves the record as it is, unlike rpcBodies, so repeated calls
    // give a running total.
    int writesTo(const QString &table)
    {
        int writes = 0;
        for (const HttpRequest &request : std::as_const(backend.requests)) {
            if (request.path == u"/rest/v1/"_s + table && request.method != "GET")
                ++writes;
        }
        return writes;
    }
    // Returns a copy of the first match, which stays valid when the state replaces its list.
    std::optional<Workspace> workspaceNamed(const QString &name)
    {
        for (const Workspace &workspace : state.workspaces()) {
            if (workspace.name == name)
                return workspace;
        }
        return std::nullopt;
    }
    // The index of the named workspace's card.
    QString cardOf(const QString &name)
    {
        // Card names hold the position in the list, so a name kept from before a workspace was
        // added or removed may point to another card; ask again after such a change.
        const QList<Workspace> list = state.workspaces();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).name == name)
                return u"workspaceCard_"_s + QString::number(i);
        }
        ADD_FAILURE() << "no workspace " << name.toStdString();
        return {};
    }

    // The order matters: the state holds pointers into the backend and is declared after it.
    // Members are destroyed in reverse, so the harness goes first, then the state, then the
    // backend.
    testing::SignedInBackend backend;
    AppState state {{.client = &backend.client, .sync = backend.sync.get()}};
    ViewHarness harness;
};

// --- Workspaces

TEST_F(OrganisingPages, AddingAWorkspaceTrimsTheNameAndMakesItActiveWithoutAnAccountQuestion)
{
    // Follows one creation through the dialog, the request, the state and the cards: the new
    // workspace takes over the active badge, and the personal one gets the switch button instead.
    load("SettingsWorkspacesSection");
    ASSERT_EQ(state.workspaces().size(), 1);
    EXPECT_EQ(text(in(u"workspacesCard"_s, u"cardTitle"_s)), u"WORKSPACES (1)"_s);
    EXPECT_TRUE(shownIn(u"workspaceCard_0"_s, u"personalLabel"_s));
    EXPECT_TRUE(shownIn(u"workspaceCard_0"_s, u"activeBadge"_s));
    EXPECT_FALSE(shownIn(u"workspaceCard_0"_s, u"switchWorkspace"_s));

    tap(u"addWorkspace"_s);
    ASSERT_TRUE(shown(u"nameField"_s));
    EXPECT_EQ(text(item(u"dialogTitle"_s)), u"Create new workspace"_s);
    EXPECT_TRUE(in(u"swatches"_s, u"swatch_0"_s)->property("checked").toBool()) << "the first swatch is the new colour";
    EXPECT_TRUE(item(u"nameField"_s)->hasActiveFocus());

    // Only blanks: the dialog stays and nothing is created.
    typeText(u"   "_s);
    tap(in(u"dialogFooter"_s, u"primary"_s));
    EXPECT_TRUE(shown(u"nameField"_s));
    EXPECT_EQ(rpcBodies(u"create_workspace"_s).size(), 0);

    // The field still holds the three blanks, so it is emptied before the real name is typed.
    retype(u"nameField"_s, u"  Work  "_s);
    tap(in(u"dialogFooter"_s, u"primary"_s));
    EXPECT_FALSE(harness.find(u"nameField"_s)) << "the dialog closes on a name";
    // The dialog closes before the backend has answered. The new name alone is not enough to wait
    // for, as the switch to the new workspace may still be running.
    ASSERT_TRUE(backend.waitUntil([&] { return workspaceNamed(u"Work"_s) && !state.isSwitchingWorkspace(); }));
    const QList<QJsonObject> created = rpcBodies(u"create_workspace"_s);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().value(u"p_name"_s), u"Work"_s);
    EXPECT_EQ(created.first().value(u"p_color"_s), u"#0E6470"_s);
    // The icon must be sent as an explicit null. QJsonObject returns Undefined for a missing key,
    // and isNull is false for that, so leaving the key out fails as well.
    EXPECT_TRUE(created.first().contains(u"p_icon"_s));
    EXPECT_TRUE(created.first().value(u"p_icon"_s).isNull());

    nextTurn();
    EXPECT_EQ(state.activeWorkspaceId(), workspaceNamed(u"Work"_s)->id);
    // Looked up by name, so the test does not depend on where the list puts the new workspace.
    const QString card = cardOf(u"Work"_s);
    EXPECT_TRUE(shownIn(card, u"activeBadge"_s));
    EXPECT_FALSE(shownIn(card, u"switchWorkspace"_s));
    EXPECT_FALSE(shownIn(card, u"personalLabel"_s));
    EXPECT_FALSE(shownIn(cardOf(state.workspaces().first().name), u"activeBadge"_s));
    EXPECT_TRUE(shownIn(cardOf(state.workspaces().first().name), u"switchWorkspace"_s));
    EXPECT_EQ(text(in(u"workspacesCard"_s, u"cardTitle"_s)), u"WORKSPACES (2)"_s);
    // Uses find directly, since item would record the expected absence as a failure.
    EXPECT_EQ(harness.find(u"accountsDialogTitle"_s), nullptr) << "no account connected, no question";

    // Each workspace carries its own account visibility line, closed at first.
    for (const QString &name : {u"Work"_s, state.workspaces().first().name}) {
        // The panel shares the number of its card: from "workspaceCard_1" the part after the last
        // underscore gives "workspaceAccountsPanel_1".
        const QString of = cardOf(name);
        QQuickItem *panel = in(of, u"workspaceAccountsPanel_"_s + of.mid(of.lastIndexOf(u'_') + 1));
        ASSERT_NE(panel, nullptr) << name.toStdString();
        EXPECT_TRUE(panel->isVisible());
        // Ties the panel to its own card's workspace, so two panels showing the same workspace
        // would fail.
        EXPECT_EQ(panel->property("workspaceId").toString(), workspaceNamed(name)->id);
        EXPECT_FALSE(panel->property("model").value<WorkspaceAccountsPanelModel *>()->expanded());
    }
}

TEST_F(OrganisingPages, DeletingAWorkspaceTakesTheExactNameWithBlanksAround)
{
    const std::optional<Workspace> side = backend.run(state.createWorkspace(u"  Side  "_s, u"#EF4444"_s));
    ASSERT_TRUE(side);
    // Creating a workspace also makes it the active one, so the switch has to finish before the
    // next one is started.
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isSwitchingWorkspace(); }));
    // Back in the personal workspace, so that the one to delete is not the active one.
    backend.run(state.switchWorkspace(state.workspaces().first().id));
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isSwitchingWorkspace(); }));
    // Read back from the state, because both the card lookup and the question in the dialog use
    // the name as stored.
    const QString stored = state.getWorkspaceById(side->id)->name;
    load("SettingsWorkspacesSection");

    const QString card = cardOf(stored);
    // Disabled is a property of the button inside the icon button, the same child that tapIcon
    // would click.
    EXPECT_FALSE(in(cardOf(state.workspaces().first().name), u"deleteWorkspace"_s)->childItems().first()->isEnabled())
        << "the personal workspace cannot be deleted";
    tapIcon(card, u"deleteWorkspace"_s);
    ASSERT_TRUE(shown(u"confirmNameField"_s));
    // The pointer is kept while the dialog is open, to watch the same button change from disabled
    // to enabled and be tapped.
    QQuickItem *confirm = in(u"deleteFooter"_s, u"primary"_s);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(text(item(u"deleteBody"_s)),
        QString(u"Tasks, notes, projects and accounts in \""_s + stored + u"\" will be deleted for good."_s));

    // Typed without focusing the field first, so this also needs the dialog to have put the focus
    // there.
    typeText(u"side"_s);
    EXPECT_FALSE(confirm->isEnabled()) << "another letter case";
    // A tap on the disabled button must leave the dialog open and send no delete request.
    tap(confirm);
    EXPECT_TRUE(shown(u"confirmNameField"_s));
    EXPECT_EQ(rpcBodies(u"delete_workspace"_s).size(), 0);

    retype(u"confirmNameField"_s, u"  Side "_s);
    EXPECT_TRUE(confirm->isEnabled()) << "the exact name with blanks around";
    tap(confirm);
    EXPECT_FALSE(harness.find(u"confirmNameField"_s)) << "the dialog closes first";
    // The request runs on after the dialog has closed; the workspace leaves the state later.
    ASSERT_TRUE(backend.waitUntil([&] { return !state.getWorkspaceById(side->id); }));
    const QList<QJsonObject> deleted = rpcBodies(u"delete_workspace"_s);
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted.first().value(u"p_id"_s), side->id);
    // The title lags behind the state, so each poll first lets the event loop run; otherwise the
    // page would get no turn to update between two looks.
    EXPECT_TRUE(backend.waitUntil([&] {
        nextTurn();
        return text(in(u"workspacesCard"_s, u"cardTitle"_s)) == u"WORKSPACES (1)";
    })) << "the page follows once the state has reloaded the accounts";
}

TEST_F(OrganisingPages, EditingAWorkspaceSavesTheTrimmedNameAndTheTappedColour)
{
    load("SettingsWorkspacesSection");
    // A copy, because the list changes with the save while the id is still needed to find the row
    // on the backend.
    const Workspace before = state.workspaces().first();
    tapIcon(u"workspaceCard_0"_s, u"editWorkspace"_s);
    ASSERT_TRUE(shown(u"nameField"_s));
    EXPECT_EQ(text(item(u"dialogTitle"_s)), u"Edit workspace"_s);
    EXPECT_EQ(text(item(u"nameField"_s)), before.name);
    // Picks the swatch whose colour is expected below as #EF4444.
    tap(in(u"swatches"_s, u"swatch_16"_s));
    EXPECT_TRUE(in(u"swatches"_s, u"swatch_16"_s)->property("checked").toBool());
    retype(u"nameField"_s, u" Home base "_s);
    // Return in the name field must save just as the primary button does.
    harness.press(Qt::Key_Return);
    nextTurn();
    EXPECT_FALSE(harness.find(u"nameField"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return state.workspaces().first().name == u"Home base"; }));
    EXPECT_EQ(state.workspaces().first().color, u"#EF4444"_s);
    // The state can hold the new name before the write has arrived, so the stored row is polled as
    // well. The check for an empty answer protects the call to first.
    ASSERT_TRUE(backend.waitUntil([&] {
        const QJsonArray rows = backend.rows(u"workspaces?id=eq."_s + before.id);
        return !rows.isEmpty() && rows.first().toObject().value(u"name"_s).toString() == u"Home base";
    }));
}

// --- Projects

TEST_F(OrganisingPages, ANewProjectTakesItsIdFromTheClockAndTheDefaultColour)
{
    // Without projects the page shows its empty text; it must disappear once the first one is
    // made.
    load("SettingsProjectsSection");
    EXPECT_TRUE(shown(u"projectsEmpty"_s));
    EXPECT_EQ(text(in(u"projectsCard"_s, u"cardTitle"_s)), u"YOUR PROJECTS (0)"_s);

    tap(u"addProject"_s);
    ASSERT_TRUE(shown(u"nameField"_s));
    EXPECT_TRUE(in(u"swatches"_s, u"swatch_0"_s)->property("checked").toBool());
    typeText(u"  "_s);
    tap(in(u"dialogFooter"_s, u"primary"_s));
    EXPECT_TRUE(shown(u"nameField"_s)) << "a blank name keeps the dialog open";
    EXPECT_TRUE(state.projects().isEmpty());
    // Checked on the backend as well as in the state, so a blank name that was sent but not shown
    // would be caught.
    EXPECT_EQ(writesTo(u"projects"_s), 0);

    retype(u"nameField"_s, u" Launch "_s);
    // Read just before the tap. The id is compared to the exact millisecond, so the clock has to
    // give the same time here and when the dialog saves.
    const qint64 ms = Clock::current().now().toMSecsSinceEpoch();
    tap(in(u"dialogFooter"_s, u"primary"_s));
    EXPECT_FALSE(harness.find(u"nameField"_s));
    // No waiting here: the state has the project as soon as the dialog is answered, while its row
    // on the backend is waited for below.
    ASSERT_EQ(state.projects().size(), 1);
    const Project made = state.projects().first();
    EXPECT_EQ(made.id, u"proj-"_s + QString::number(ms));
    EXPECT_EQ(made.name, u"Launch"_s);
    EXPECT_EQ(made.color, u"#0E6470"_s);
    EXPECT_EQ(made.description, std::nullopt);
    ASSERT_TRUE(backend.waitUntil([&] { return !backend.rows(u"projects?id=eq."_s + made.id).isEmpty(); }));
    nextTurn();
    EXPECT_FALSE(shown(u"projectsEmpty"_s));
    EXPECT_EQ(text(in(u"projectRow_"_s + made.id, u"projectCounts"_s)), u"0 open · 0 total"_s);
}

TEST_F(OrganisingPages, DeletingAProjectClearsItFromBothItsNodesAndTheBackend)
{
    Project project;
    project.id = u"proj-100"_s;
    project.name = u"Launch"_s;
    project.color = u"#F59E0B"_s;
    backend.run(state.addProject(project));
    const QDateTime now = QDateTime::currentDateTime();
    // The two nodes name the project in different fields, and one of them is done. The row
    // therefore reads "1 open · 2 total", and deleting has to clear both fields.
    Node byId = testing::openTask(u"node-by-id"_s, now);
    byId.workspaceId = state.activeWorkspaceId();
    byId.projectId = project.id;
    Node byField = testing::openTask(u"node-by-field"_s, now);
    byField.workspaceId = state.activeWorkspaceId();
    byField.project = project.id;
    byField.status = u"done"_s;
    backend.run(state.addNode(byId));
    backend.run(state.addNode(byField));
    load("SettingsProjectsSection");
    EXPECT_EQ(text(in(u"projectRow_proj-100"_s, u"projectCounts"_s)), u"1 open · 2 total"_s);

    tapIcon(u"projectRow_proj-100"_s, u"deleteProject"_s);
    ASSERT_TRUE(shown(u"confirmText"_s));
    // The question speaks of 2 tasks, the total and not the open count, because finished nodes
    // lose the project too.
    EXPECT_EQ(text(item(u"confirmText"_s)), u"Delete project \"Launch\"?\n\n2 assigned tasks stay, but lose the project."_s);
    tap(in(u"confirmFooter"_s, u"primary"_s));
    EXPECT_FALSE(harness.find(u"confirmText"_s));
    // The state is changed as soon as the question is answered; the backend follows and is polled
    // below.
    EXPECT_TRUE(state.projects().isEmpty());
    for (const QString &id : {u"node-by-id"_s, u"node-by-field"_s}) {
        const Node *node = state.findNodeById(id);
        ASSERT_TRUE(node) << qPrintable(id);
        EXPECT_FALSE(node->projectId.has_value()) << qPrintable(id);
        EXPECT_FALSE(node->project.has_value()) << qPrintable(id);
    }
    ASSERT_TRUE(backend.waitUntil([&] {
        if (!backend.rows(u"projects?id=eq.proj-100"_s).isEmpty())
            return false;
        // Both rows must come back before their fields are looked at. With an empty answer the
        // loop would find nothing wrong, and nodes that were deleted would pass for cleared ones.
        const QJsonArray rows = backend.rows(u"nodes?id=in.(node-by-id,node-by-field)"_s);
        if (rows.size() != 2)
            return false;
        for (const QJsonValue &row : rows) {
            // The columns must hold null. A column missing from the answer would be Undefined, for
            // which isNull is false, and keep the wait going.
            if (!row[u"project_id"_s].isNull() || !row[u"project"_s].isNull())
                return false;
        }
        return true;
    })) << "the project row is gone and both nodes are cleared on the backend";
    nextTurn();
    EXPECT_TRUE(shown(u"projectsEmpty"_s));
}

TEST_F(OrganisingPages, AProjectWithoutNodesAsksTheQuestionAloneAndEditingDropsTheDescription)
{
    Project project;
    project.id = u"proj-200"_s;
    project.name = u"Garden"_s;
    // No colour name or hex value, so it can match none of the swatches, and an edit that leaves
    // the swatches alone must hand it back unchanged.
    project.color = u"not a colour"_s;
    project.description = u"Beds and paths"_s;
    backend.run(state.addProject(project));
    load("SettingsProjectsSection");
    EXPECT_TRUE(shownIn(u"projectRow_proj-200"_s, u"projectDescription"_s));

    tapIcon(u"projectRow_proj-200"_s, u"deleteProject"_s);
    // With no assigned nodes the second paragraph about kept tasks is left out.
    EXPECT_EQ(text(item(u"confirmText"_s)), u"Delete project \"Garden\"?"_s);
    tap(in(u"confirmFooter"_s, u"cancel"_s));
    EXPECT_FALSE(harness.find(u"confirmText"_s));
    // Cancelling must leave the project in place; the rest of the test edits it.
    EXPECT_EQ(state.projects().size(), 1);

    tapIcon(u"projectRow_proj-200"_s, u"editProject"_s);
    ASSERT_TRUE(shown(u"descriptionField"_s));
    EXPECT_EQ(text(item(u"descriptionField"_s)), u"Beds and paths"_s);
    // Goes through swatch_0 to swatch_21; in also records a failure if one of them is missing.
    for (int i = 0; i < 22; ++i)
        EXPECT_FALSE(in(u"swatches"_s, u"swatch_"_s + QString::number(i))->property("checked").toBool())
            << "an unreadable colour marks no swatch";
    // Set through the property, not typed, so the name keeps its value and the save sees blanks
    // alone as the description, which must turn into none.
    item(u"descriptionField"_s)->setProperty("text", u"   "_s);
    tap(in(u"dialogFooter"_s, u"primary"_s));
    ASSERT_EQ(state.projects().size(), 1);
    EXPECT_EQ(state.projects().first().description, std::nullopt);
    EXPECT_EQ(state.projects().first().color, u"not a colour"_s) << "kept unless a swatch is tapped";
    nextTurn();
    // The row must hide its description line when there is none, instead of keeping an empty one.
    EXPECT_FALSE(shownIn(u"projectRow_proj-200"_s, u"projectDescription"_s));
}

// --- Tags

TEST_F(OrganisingPages, WithoutTagsThePageShowsTheCountTheExplainerTheCreationRowAndTheEmptyText)
{
    // The title "TAGS (0)" and the empty text rest on this, so a tag left in the backend stops the
    // test here.
    ASSERT_TRUE(state.tags().isEmpty());
    load("SettingsTagsSection");
    EXPECT_EQ(text(in(u"tagsCard"_s, u"cardTitle"_s)), u"TAGS (0)"_s);
    EXPECT_TRUE(shown(u"tagsExplainer"_s));
    EXPECT_TRUE(shown(u"tagCreateRow"_s));
    EXPECT_TRUE(shown(u"tagsEmpty"_s));
    EXPECT_EQ(text(item(u"tagsEmpty"_s)), u"No tags yet. Type a name to create the first one."_s);
}

TEST_F(OrganisingPages, ATagMadeWithAPickedIconLeavesTheCreationRowOnTheHashAgain)
{
    load("SettingsTagsSection");
    const QString hash = KirtIcons::tagIcon(u"hash"_s);
    // Guards the comparisons below: if both names led to the same icon, seeing the row go back to
    // the hash would prove nothing.
    ASSERT_NE(KirtIcons::tagIcon(u"rocket"_s), hash);
    EXPECT_EQ(item(u"newTagIcon"_s)->property("icon").toString(), hash);
    tapIcon(u"tagCreateRow"_s, u"newTagIcon"_s);
    // The picker may take more than one turn to open, and the typing that follows needs its search
    // field.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return shown(u"iconSearch"_s); }));
    typeText(u"rocket"_s);
    // Return takes the match for the search, and the creation row then shows the rocket.
    harness.press(Qt::Key_Return);
    nextTurn();
    EXPECT_EQ(item(u"newTagIcon"_s)->property("icon").toString(), KirtIcons::tagIcon(u"rocket"_s));

    retype(u"newTagField"_s, u" Research "_s);
    harness.press(Qt::Key_Return);
    // The field empties once the tag is stored, on the backend too.
    ASSERT_TRUE(backend.waitUntil([&] { return text(item(u"newTagField"_s)).isEmpty(); }));
    nextTurn();
    ASSERT_EQ(state.tags().size(), 1);
    EXPECT_EQ(state.tags().first().name, u"Research"_s);
    EXPECT_EQ(state.tags().first().icon, u"rocket"_s);
    EXPECT_EQ(text(item(u"newTagField"_s)), QString());
    // The picked icon belongs to one tag; without the reset the next tag would inherit it.
    EXPECT_EQ(item(u"newTagIcon"_s)->property("icon").toString(), hash);
    EXPECT_FALSE(shown(u"tagsEmpty"_s));

    // The same name in another case makes nothing and only empties the field.
    retype(u"newTagField"_s, u"research"_s);
    // Goes through the row's button this time, where the first tag was made with Return.
    tap(in(u"tagCreateRow"_s, u"main"_s));
    // The emptied field is the sign that the attempt is over; the number of tags means something
    // just after that.
    ASSERT_TRUE(backend.waitUntil([&] { return text(item(u"newTagField"_s)).isEmpty(); }));
    EXPECT_EQ(state.tags().size(), 1);
}

TEST_F(OrganisingPages, TagRowsCountTheirItemsRenameInPlaceAndAskBeforeDeleting)
{
    const std::optional<Tag> used = backend.run(state.createTag(u"Research"_s));
    // The tag is stored with an icon name the catalogue does not know, to see what the row falls
    // back to.
    const std::optional<Tag> unused = backend.run(state.createTag(u"Errands"_s, u"no-such-icon"_s));
    ASSERT_TRUE(used && unused);
    Node carrier = testing::openTask(u"node-tagged"_s, QDateTime::currentDateTime());
    carrier.workspaceId = state.activeWorkspaceId();
    carrier.tagIds = {used->id};
    backend.run(state.addNode(carrier));
    // Mounted after the setup, so it hears the page's messages. As a local it is destroyed before
    // the fixture's members.
    SnackBarRecorder snacks;
    load("SettingsTagsSection");
    // Rows are named by the tag's id, so these names still hold after a rename.
    const QString usedRow = u"tagRow_"_s + used->id;
    const QString unusedRow = u"tagRow_"_s + unused->id;
    EXPECT_EQ(text(in(usedRow, u"tagUsage"_s)), u"1 item"_s);
    EXPECT_EQ(text(in(unusedRow, u"tagUsage"_s)), u"0 items"_s);
    EXPECT_EQ(in(unusedRow, u"tagIcon"_s)->property("icon").toString(), KirtIcons::tagIcon(u"hash"_s))
        << "an icon the catalogue lacks shows the hash";
    EXPECT_EQ(text(in(u"tagsCard"_s, u"cardTitle"_s)), u"TAGS (2)"_s);

    // Renaming onto the other tag's name, blanks and case aside, is refused with a message.
    tap(in(unusedRow, u"titleText"_s));
    // Tapping the title swaps the text for a field in the same row.
    ASSERT_TRUE(in(unusedRow, u"titleField"_s)->isVisible());
    in(unusedRow, u"titleField"_s)->setProperty("text", u" research "_s);
    harness.press(Qt::Key_Return);
    // The refusal shows itself through the message alone, so that is what the test waits for
    // before it looks at the unchanged name.
    ASSERT_TRUE(backend.waitUntil([&] { return !snacks.texts.isEmpty(); }));
    // The message quotes the typed name without its blanks, in the typed letter case: "research",
    // not the stored "Research".
    EXPECT_EQ(snacks.texts, QStringList {u"A tag \"research\" already exists."_s});
    EXPECT_EQ(state.getTagById(unused->id)->name, u"Errands"_s);

    tap(in(unusedRow, u"titleText"_s));
    in(unusedRow, u"titleField"_s)->setProperty("text", u"Chores"_s);
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(backend.waitUntil([&] { return state.getTagById(unused->id)->name == u"Chores"; }));
    // Still the one message from the refused rename, so the successful one was silent.
    EXPECT_EQ(snacks.texts.size(), 1);

    tapIcon(usedRow, u"deleteTag"_s);
    ASSERT_TRUE(shown(u"confirmText"_s));
    EXPECT_EQ(text(item(u"confirmTitle"_s)), u"Delete tag \"Research\"?"_s);
    EXPECT_EQ(text(item(u"confirmText"_s)), u"The tag is removed from one item. The item stays."_s);
    // Escape counts as a no: the dialog goes away and the tag has to survive.
    harness.press(Qt::Key_Escape);
    nextTurn();
    EXPECT_FALSE(harness.find(u"confirmText"_s)) << "Escape answers no";
    EXPECT_TRUE(state.getTagById(used->id));

    tapIcon(u"tagRow_"_s + unused->id, u"deleteTag"_s);
    EXPECT_EQ(text(item(u"confirmText"_s)), u"No item carries this tag."_s);
    tap(in(u"confirmFooter"_s, u"cancel"_s));

    tapIcon(usedRow, u"deleteTag"_s);
    tap(in(u"confirmFooter"_s, u"primary"_s));
    // Tag and reference are gone from the state right after the answer. The item itself stays and
    // loses just the tag's id; the row on the backend is waited for last.
    EXPECT_FALSE(state.getTagById(used->id));
    EXPECT_TRUE(state.findNodeById(u"node-tagged"_s)) << "no item is deleted";
    EXPECT_TRUE(state.findNodeById(u"node-tagged"_s)->tagIds.isEmpty());
    ASSERT_TRUE(backend.waitUntil([&] { return backend.rows(u"tags?id=eq."_s + used->id).isEmpty(); }));
}

// --- The way in from a project chip

// The chip beside the settings frame; the frame shows the key the test hands it from the home
// page's model, as the home page binds it.
const QByteArray chipAndFrame = R"(
import QtQuick
import Kirt

Rectangle {
    id: root
    property string key: "general"
    color: Theme.page
    UiProjectChip {
        objectName: "chip"
        x: 10
        y: 10
        projectId: ""
        projectName: ""
        changeAction: value => {}
    }
    SettingsSection {
        y: 60
        width: parent.width
        height: parent.height - 60
        section: root.key
    }
}
)";

// Follows the chip's menu entry through the home page's model to the settings frame. The model
// uses the fixture's state and, as a local, is destroyed before it.
TEST_F(OrganisingPages, TheProjectChipsManageEntryOpensTheProjectsPage)
{
    HomePageModel home {&state, nullptr};
    home.setPageWidth(1280);
    home.pageShown(nullptr);
    QQuickItem *root = harness.load(chipAndFrame, QSize(1100, 700));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    // The frame starts on the "general" key, so seeing the projects card at the end is due to the
    // key handed over below.
    EXPECT_FALSE(harness.find(u"projectsCard"_s));

    tap(u"chip"_s);
    QObject *menu = item(u"chip"_s)->property("menu").value<QObject *>();
    // The entry is tapped once the menu reports itself open; before that it may not be there to
    // click.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return menu->property("opened").toBool(); }));
    tap(u"projectMenu_manage"_s);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return home.section() == u"settings"; }));
    EXPECT_EQ(home.settingsSection(), u"projects"_s);
    // The test copies the key over by hand, since this scene has no binding between the model and
    // the frame.
    root->setProperty("key", home.settingsSection());
    harness.settle();
    EXPECT_TRUE(shown(u"projectsCard"_s)) << "the frame's projects key shows the projects page";
}

// --- Screenshots: each page filled and empty, and every dialog, in both themes and languages.

using testing::Look;

// The fixture is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class OrganisingPagesScreenshots : public OrganisingPages, public ::testing::WithParamInterface<Look> {
protected:
    void applyLook()
    {
        // The font has to be loaded before a picture is taken, or the text would be drawn in a
        // fallback font.
        testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
        // Theme and language live in the state and also in singletons, so both sides are set; with
        // just one of them changed, a picture could mix two looks.
        state.preferences().setDarkMode(GetParam().dark);
        ThemeTokens::instance()->setDarkMode(GetParam().dark);
        state.setLanguage(GetParam().german ? u"de"_s : u"en"_s);
        TextLookup::instance()->setGerman(GetParam().german);
        nextTurn();
    }
    QString suffix() const
    {
        return QString::fromLatin1(GetParam().dark ? "dark-" : "light-") + QString::fromLatin1(GetParam().german ? "de" : "en");
    }
    // The look is part of the name, so the runs do not overwrite one another: "tags-empty" in
    // light English becomes "settings-tags-empty-light-en".
    void shot(const QString &name) { harness.screenshot(u"settings-"_s + name + u'-' + suffix()); }
};

// Relies on the fixture's fresh user: one personal workspace, no projects and no tags. It
// therefore takes its pictures without adding data.
TEST_P(OrganisingPagesScreenshots, EmptyPages)
{
    applyLook();
    load("SettingsWorkspacesSection", QSize(780, 400));
    shot(u"workspaces-one"_s);
    load("SettingsProjectsSection", QSize(780, 400));
    shot(u"projects-empty"_s);
    load("SettingsTagsSection", QSize(780, 400));
    shot(u"tags-empty"_s);
}

TEST_P(OrganisingPagesScreenshots, FilledPagesAndEveryDialog)
{
    backend.run(state.createWorkspace(u"Side project"_s, u"#8B5CF6"_s));
    // Once the switch is over, the new workspace is the active one; the projects and the task
    // below are then added there.
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isSwitchingWorkspace(); }));
    Project launch;
    launch.id = u"proj-1"_s;
    launch.name = u"Launch"_s;
    launch.color = u"#F59E0B"_s;
    launch.description = u"Website relaunch before the summer"_s;
    Project garden;
    garden.id = u"proj-2"_s;
    garden.name = u"Garden"_s;
    garden.color = u"#10B981"_s;
    backend.run(state.addProject(launch));
    backend.run(state.addProject(garden));
    Node task = testing::openTask(u"node-1"_s, QDateTime::currentDateTime());
    // Uses the id of the workspace that is active by now, the new one, so the task belongs with
    // what the pages list.
    task.workspaceId = state.activeWorkspaceId();
    task.projectId = launch.id;
    const std::optional<Tag> research = backend.run(state.createTag(u"Research"_s, u"lightbulb"_s));
    backend.run(state.createTag(u"Errands"_s, u"briefcase"_s));
    // Gives the first tag one item and leaves the other at none, so the picture shows both usage
    // texts.
    task.tagIds = {research->id};
    backend.run(state.addNode(task));
    // Applied after the data is in and before the first page loads, so the pages are built in the
    // look they are pictured in.
    applyLook();

    load("SettingsWorkspacesSection", QSize(780, 640));
    shot(u"workspaces"_s);
    tap(u"addWorkspace"_s);
    shot(u"workspace-add"_s);
    // Cancelling closes the dialog without a change, which frees the page for the next dialog and
    // keeps the data for the pictures that follow.
    tap(in(u"dialogFooter"_s, u"cancel"_s));
    tapIcon(cardOf(u"Side project"_s), u"editWorkspace"_s);
    shot(u"workspace-edit"_s);
    tap(in(u"dialogFooter"_s, u"cancel"_s));
    tapIcon(cardOf(u"Side project"_s), u"deleteWorkspace"_s);
    // Typing the exact name enables the delete button, so the picture shows the dialog ready to
    // confirm; it is then cancelled.
    typeText(u"Side project"_s);
    shot(u"workspace-delete"_s);
    tap(in(u"deleteFooter"_s, u"cancel"_s));

    load("SettingsProjectsSection", QSize(780, 640));
    shot(u"projects"_s);
    tap(u"addProject"_s);
    shot(u"project-add"_s);
    tap(in(u"dialogFooter"_s, u"cancel"_s));
    tapIcon(u"projectRow_proj-1"_s, u"editProject"_s);
    shot(u"project-edit"_s);
    tap(in(u"dialogFooter"_s, u"cancel"_s));
    // The project has one assigned task, so the picture includes the second paragraph in its
    // singular form.
    tapIcon(u"projectRow_proj-1"_s, u"deleteProject"_s);
    shot(u"project-delete"_s);
    tap(in(u"confirmFooter"_s, u"cancel"_s));

    load("SettingsTagsSection", QSize(780, 640));
    shot(u"tags"_s);
    tapIcon(u"tagRow_"_s + research->id, u"deleteTag"_s);
    shot(u"tag-delete"_s);
    tap(in(u"confirmFooter"_s, u"cancel"_s));
    tapIcon(u"tagCreateRow"_s, u"newTagIcon"_s);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return shown(u"iconSearch"_s); }));
    shot(u"tag-icon-picker"_s);
    // The picker has to close before the tag's title below it can be tapped.
    harness.press(Qt::Key_Escape);
    nextTurn();
    // Comes last because the title field is left open; nothing after it needs the page.
    tap(in(u"tagRow_"_s + research->id, u"titleText"_s));
    shot(u"tag-rename"_s);
}

// Runs both screenshot tests once for each look that everyLook supplies, with lookName giving the
// tests their names.
INSTANTIATE_TEST_SUITE_P(Settings, OrganisingPagesScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
