/*
 * Runs the organising operations of AppState (projects, tags, note folders, group titles, comments
 * and links) against a local backend and checks what each one leaves behind. A change is driven to
 * its end with backend.run() and then looked up in memory, in the first device's store and in the
 * backend's rows, as far as the case needs it. Several tests finish by signing in a SecondDevice,
 * which starts from an empty store and so can show only what the backend kept. Both devices take
 * turns at the one store behind sharedPrefs(), so the first device's store is checked before the
 * second device is built.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "globals/account_controller.h"
#include "globals/app_messenger.h"
#include "integrations/backend_client.h"
#include "integrations/sync_coordinator.h"
#include "support/device_store.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// The default colour has the "#RRGGBB" form the backend accepts, so a write is refused for its
// colour only when a test passes another form, as one does with "teal".
Project project(const QString &id, const QString &name, const QString &color = u"#112233"_s)
{
    Project p;
    p.id = id;
    p.name = name;
    p.color = color;
    return p;
}

// Keeps the order and any duplicates of the list, so comparing the result checks the sorting as
// well as the names.
QStringList projectNames(const QList<Project> &projects)
{
    QStringList names;
    for (const Project &p : projects)
        names.append(p.name);
    return names;
}

QStringList tagNames(const QList<Tag> &tags)
{
    QStringList names;
    for (const Tag &tag : tags)
        names.append(tag.name);
    return names;
}

// A value that is missing or no string becomes an empty string instead of being skipped. The
// result is therefore as long as the row list, and a lost column shows up as a mismatch.
QStringList columnOf(const QJsonArray &rows, const QString &column)
{
    QStringList values;
    for (const QJsonValue &row : rows)
        values.append(row.toObject().value(column).toString());
    return values;
}

// The same user signed in on another computer: a client, a coordinator, a device store and a
// state of its own, which loads everything from the backend.
class SecondDevice {
public:
    // Returns with the user's data already loaded, so a test can read the state in its next line.
    // The backend must outlive this object, which keeps a reference to it for its destructor.
    explicit SecondDevice(testing::SignedInBackend &backend) :
        _backend(backend), prefs(_dir.filePath(u"prefs.json"_s))
    {
        // From here on sharedPrefs() means this device's store, for the first device's state too.
        // It is switched before the state exists, so the lists saved during the load cannot land
        // in the first device's store.
        setSharedPrefs(&prefs);
        client = std::make_unique<BackendClient>(
            BackendClient::Options {{QUrl(backend.server().baseUrl()), backend.server().anonKey()}});
        // The sign-in has to finish before the load below, which asks the backend for this user's
        // rows.
        testing::runTask(client->signInWithPassword(backend.user.email, backend.user.password));
        sync = std::make_unique<SyncCoordinator>(client.get());
        sync->setUserId(backend.user.id);
        state = std::make_unique<AppState>(
            AppState::Services {.client = client.get(), .sync = sync.get(), .messenger = &messenger});
        backend.run(state->_loadUserData(true));
    }
    ~SecondDevice()
    {
        // The funnel events the load sent on its own are answered before the state goes.
        QElapsedTimer waited;
        waited.start();
        // Replies arrive as events, so the event loop has to be turned by hand here. The wait ends
        // after five seconds at the latest, and the teardown then goes ahead even if the state is
        // still busy.
        while (state->onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // Taken down against the order of construction: the state holds plain pointers to the
        // coordinator and the client, and the coordinator holds one to the client.
        state.reset();
        sync.reset();
        client.reset();
        // The first device gets its store back before the prefs member is destroyed, which happens
        // after this body. Otherwise the shared pointer would be left pointing at a dead object.
        setSharedPrefs(&_backend.prefs);
    }

private:
    testing::SignedInBackend &_backend;
    // Has to stay above prefs: members are initialised in the order they are declared, and the
    // path of prefs is taken from this directory.
    QTemporaryDir _dir;

public:
    DeviceStore prefs;
    AppMessenger messenger;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<SyncCoordinator> sync;
    std::unique_ptr<AppState> state;
};

// Projects, tags, folders and group titles of a signed-in user's workspace, on the local
// backend.
class OrganisingTest : public ::testing::Test {
protected:
    OrganisingTest()
    {
        messenger.mount(&host);
        // With an active workspace the changes go to the backend as well. Tests about working
        // without one set it back to std::nullopt.
        state._setActiveWorkspaceId(backend.workspace);
    }
    ~OrganisingTest() override
    {
        // This body runs before any member is destroyed, so the state, its client and its
        // coordinator are all still there to take the last replies.
        QElapsedTimer waited;
        waited.start();
        while (state.onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // Writes the rows straight to the backend and reloads, so the nodes arrive as loaded data and
    // not as edits. No node write is left waiting, which lets a test tell later whether its own
    // action queued one.
    void seedNodes(const QList<Node> &nodes)
    {
        QJsonArray rows;
        for (Node node : nodes) {
            // The workspace is filled in here on a copy, so the tests can build nodes without
            // naming one.
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        backend.run(state._reloadNodesFromServer());
    }
    Node task(const QString &id) { return testing::openTask(id, backend.clock->now()); }
    // Sends the node edits still waiting for their 600 ms.
    void flushNodeWrites() { backend.run(state._flushPendingNodeUpserts()); }
    // Gives an empty object when no row has the id. Reading a column from that yields an undefined
    // value, which is not the same as a stored null.
    QJsonObject nodeRow(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?select=*&id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Reads the first device's store directly and not through sharedPrefs(), so the answer does
    // not depend on which store is shared at the moment. A list that was never saved reads as
    // empty.
    QStringList deviceList(const QString &base)
    {
        return backend.prefs.getStringList(state._listKey(base)).value_or(QStringList());
    }
    QStringList deviceNames(const QString &base)
    {
        // Projects and tags are stored as one JSON text per entry, so the name has to be parsed
        // out. Note folders are stored as plain names and are compared through deviceList()
        // instead.
        QStringList names;
        for (const QString &entry : deviceList(base))
            names.append(QJsonDocument::fromJson(entry.toUtf8()).object().value(u"name"_s).toString());
        return names;
    }
    // The texts the danger snack bar showed.
    QStringList shownTexts(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const QList<QVariant> &shown : spy)
            texts.append(shown.first().toString());
        return texts;
    }
    QString text(const QString &key) { return AppTranslations::t(key, state.isGerman()); }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    // Declared last because it takes pointers to the members above. It is built after them and
    // destroyed before them.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

// Follows two projects through adding and editing, then compares memory, device, backend and a
// second device. The edit of proj-1 must leave it in first place and not move it behind proj-2.
TEST_F(OrganisingTest, ProjectsAreKeptOnTheDeviceAndTheBackendAndReachASecondDevice)
{
    backend.run(state.addProject(project(u"proj-1"_s, u"Alpha"_s)));
    backend.run(state.addProject(project(u"proj-2"_s, u"Beta"_s, u"#AABBCC"_s)));
    Project renamed = project(u"proj-1"_s, u"Alpha prime"_s, u"#445566"_s);
    renamed.description = u"Recoloured"_s;
    backend.run(state.updateProject(renamed));
    // Forgets the requests of the edits above, so the empty list below speaks for the unknown id
    // alone.
    backend.requests.clear();
    backend.run(state.updateProject(project(u"proj-missing"_s, u"Ghost"_s)));
    EXPECT_TRUE(backend.requests.isEmpty()) << "an unknown project changes nothing";

    EXPECT_EQ(projectNames(state.projects()), (QStringList {u"Alpha prime"_s, u"Beta"_s})) << "in the order added";
    EXPECT_EQ(deviceNames(u"user_projects"_s), (QStringList {u"Alpha prime"_s, u"Beta"_s}));
    const QJsonArray rows = backend.rows(u"projects?select=*&order=created_at"_s);
    EXPECT_EQ(columnOf(rows, u"name"_s), (QStringList {u"Alpha prime"_s, u"Beta"_s}));
    EXPECT_EQ(columnOf(rows, u"color"_s), (QStringList {u"#445566"_s, u"#AABBCC"_s}));
    EXPECT_EQ(columnOf(rows, u"workspace_id"_s), (QStringList {backend.workspace, backend.workspace}));
    EXPECT_EQ(state.lastError(), std::nullopt);

    SecondDevice other(backend);
    EXPECT_EQ(other.state->projects(), state.projects());
}

// Deletes two projects and checks which nodes lose theirs. Names are compared without regard to
// case, so "alpha" goes with the project "Alpha"; "Gamma" stays, because proj-4 is called "gamma"
// and still answers to it.
TEST_F(OrganisingTest, DeletingAProjectClearsItFromNodesThatNameItByIdOrByName)
{
    backend.run(state.addProject(project(u"proj-1"_s, u"Alpha"_s)));
    backend.run(state.addProject(project(u"proj-2"_s, u"Beta"_s)));
    backend.run(state.addProject(project(u"proj-3"_s, u"Gamma"_s)));
    backend.run(state.addProject(project(u"proj-4"_s, u"gamma"_s)));
    // One node and what should become of it. The flag cleared gives the expected result after both
    // deletions together, not after one of them.
    struct Holder {
        QString id;
        std::optional<QString> projectId;
        std::optional<QString> projectName;
        bool cleared;
    };
    // Nodes can point at a project in three ways: by projectId, by an id written into the name
    // field, or by the name itself. The last two rows are the ones that must survive.
    const QList<Holder> holders {
        {u"by-id"_s, u"proj-1"_s, std::nullopt, true},
        {u"id-as-name"_s, std::nullopt, u"proj-1"_s, true},
        {u"by-name"_s, std::nullopt, u"alpha"_s, true},
        {u"other-project"_s, u"proj-2"_s, u"Beta"_s, false},
        // "Gamma" still names the project that is left.
        {u"shared-name"_s, std::nullopt, u"Gamma"_s, false},
    };
    QList<Node> nodes;
    for (const Holder &holder : holders) {
        Node node = task(holder.id);
        node.projectId = holder.projectId;
        node.project = holder.projectName;
        nodes.append(node);
    }
    seedNodes(nodes);
    // Both filters are set so that the deletion can be seen to drop the filter of proj-1 and leave
    // the one of proj-2.
    state.toggleProjectFilter(u"proj-1"_s);
    state.toggleProjectFilter(u"proj-2"_s);

    backend.run(state.deleteProject(u"proj-1"_s));
    backend.run(state.deleteProject(u"proj-3"_s));
    EXPECT_EQ(projectNames(state.projects()), (QStringList {u"Beta"_s, u"gamma"_s}));
    EXPECT_EQ(deviceNames(u"user_projects"_s), (QStringList {u"Beta"_s, u"gamma"_s}));
    EXPECT_EQ(state.projectFilters(), QSet<QString> {u"proj-2"_s});
    for (const Holder &holder : holders) {
        const Node *node = state.findNodeById(holder.id);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(!node->projectId && !node->project, holder.cleared) << holder.id.toStdString();
    }

    // The deletion cleared the nodes as ordinary edits, whose writes are delayed. They are pushed
    // out now, since the rows would otherwise still hold the old project.
    flushNodeWrites();
    // A write the debounce already sent may still be on its way.
    const auto rowCleared = [&](const QString &id) {
        // Both columns must hold a stored null. A row that does not exist gives undefined values,
        // for which isNull() is false, so it does not pass as cleared.
        const QJsonObject row = nodeRow(id);
        return row.value(u"project_id"_s).isNull() && row.value(u"project"_s).isNull();
    };
    EXPECT_TRUE(backend.waitUntil([&] {
        return std::all_of(holders.cbegin(), holders.cend(),
            [&](const Holder &holder) { return rowCleared(holder.id) == holder.cleared; });
    }));
    // Repeats the condition waited for above, one node at a time, so a failure names the node that
    // is wrong.
    for (const Holder &holder : holders)
        EXPECT_EQ(rowCleared(holder.id), holder.cleared) << holder.id.toStdString();
    EXPECT_EQ(columnOf(backend.rows(u"projects?select=id&order=created_at"_s), u"id"_s),
        (QStringList {u"proj-2"_s, u"proj-4"_s}));

    SecondDevice other(backend);
    EXPECT_EQ(projectNames(other.state->projects()), (QStringList {u"Beta"_s, u"gamma"_s}));
    EXPECT_FALSE(other.state->findNodeById(u"by-name"_s)->project.has_value());
}

// A tag may take its own name in another case, but not the name of another tag, whatever the case.
// The answer of updateTag() tells whether the edit was accepted.
TEST_F(OrganisingTest, RenamingATagAnswersByTheNamesOfTheOtherTags)
{
    const Tag work = *backend.run(state.createTag(u"Work"_s));
    const Tag home = *backend.run(state.createTag(u"Home"_s));
    struct Case {
        QString what;
        QString id;
        QString name;
        QString icon;
        bool answer;
        QStringList namesAfter;
    };
    // The cases share one state and build on each other, so their order matters. The first turns
    // "Work" into "WORK" with the spaces trimmed, the three refused ones must leave that as it is,
    // and the last moves "Home" behind it as "Zuhause".
    const QList<Case> cases {
        {u"own name in another case"_s, work.id, u" WORK "_s, u"hash"_s, true, {u"Home"_s, u"WORK"_s}},
        {u"another tag's name"_s, work.id, u"home"_s, u"hash"_s, false, {u"Home"_s, u"WORK"_s}},
        {u"blank name"_s, work.id, u"   "_s, u"hash"_s, false, {u"Home"_s, u"WORK"_s}},
        {u"unknown tag"_s, u"tag-missing"_s, u"Garden"_s, u"hash"_s, false, {u"Home"_s, u"WORK"_s}},
        {u"new name and icon, sorted again"_s, home.id, u"Zuhause"_s, u"house"_s, true, {u"WORK"_s, u"Zuhause"_s}},
    };
    for (const Case &c : cases) {
        backend.requests.clear();
        Tag edited;
        edited.id = c.id;
        edited.name = c.name;
        edited.icon = c.icon;
        EXPECT_EQ(backend.run(state.updateTag(edited)), c.answer) << c.what.toStdString();
        EXPECT_EQ(tagNames(state.tags()), c.namesAfter) << c.what.toStdString();
        // An accepted edit is written exactly once. A refused one must not reach the backend at
        // all, which the return value alone would not show.
        EXPECT_EQ(backend.takeRequests("POST", u"/rest/v1/tags"_s).size(), c.answer ? 1 : 0) << c.what.toStdString();
    }
    EXPECT_EQ(deviceNames(u"user_tags"_s), (QStringList {u"WORK"_s, u"Zuhause"_s}));
    const QJsonArray rows = backend.rows(u"tags?select=name,icon&order=name"_s);
    EXPECT_EQ(columnOf(rows, u"name"_s), (QStringList {u"WORK"_s, u"Zuhause"_s}));
    EXPECT_EQ(columnOf(rows, u"icon"_s), (QStringList {u"hash"_s, u"house"_s}));
    EXPECT_EQ(state.lastError(), std::nullopt);
}

// Deleting a tag removes the tag's own row but leaves its id in the rows of the nodes that had it.
// The test pins down that such a leftover id stays invisible wherever tags are looked up.
TEST_F(OrganisingTest, ADeletedTagNoLongerShowsAfterReloadOnASecondDeviceToo)
{
    const Tag urgent = *backend.run(state.createTag(u"urgent"_s));
    const Tag later = *backend.run(state.createTag(u"later"_s));
    Node tagged = task(u"tagged"_s);
    tagged.tagIds = {urgent.id, later.id};
    seedNodes({tagged});
    state.toggleTagFilter(urgent.id);
    // Makes sure the node came back from the reload with its tag, since the checks after the
    // deletion would mean little otherwise.
    ASSERT_EQ(state.tagUsageCount(urgent.id), 1);

    backend.run(state.deleteTag(urgent.id));
    EXPECT_EQ(tagNames(state.tags()), QStringList {u"later"_s});
    EXPECT_EQ(state.findNodeById(u"tagged"_s)->tagIds, QStringList {later.id}) << "memory drops the id";
    EXPECT_FALSE(state.hasPendingNodeWrite(u"tagged"_s)) << "no node is written for it";
    EXPECT_TRUE(state.tagFilters().isEmpty());
    EXPECT_EQ(deviceNames(u"user_tags"_s), QStringList {u"later"_s});
    EXPECT_EQ(columnOf(backend.rows(u"tags?select=name"_s), u"name"_s), QStringList {u"later"_s});
    // Read from the backend and not from memory, because here the two differ on purpose: memory
    // has one id left, the row still has both.
    const QJsonArray rowIds = nodeRow(u"tagged"_s).value(u"tag_ids"_s).toArray();
    EXPECT_TRUE(rowIds.contains(urgent.id)) << "the node's row keeps the id";

    SecondDevice other(backend);
    const Node *reloaded = other.state->findNodeById(u"tagged"_s);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->tagIds.contains(urgent.id));
    // The loaded node still carries two ids, but tagsOf() answers only with tags that exist, so
    // one name is left.
    EXPECT_EQ(tagNames(other.state->tagsOf(*reloaded)), QStringList {u"later"_s});
    EXPECT_EQ(tagNames(other.state->tags()), QStringList {u"later"_s});
}

// Takes three notes through adding, renaming and deleting folders. "plan" follows Work to Office,
// "recipe" falls back to General Notes when Home is deleted, and "loose" stays in a folder that
// was never added.
TEST_F(OrganisingTest, NoteFoldersMoveTheirNotesAndReachASecondDevice)
{
    Node recipe = task(u"recipe"_s);
    recipe.area = u"Home"_s;
    Node plan = task(u"plan"_s);
    plan.area = u"Work"_s;
    Node loose = task(u"loose"_s);
    loose.area = u"Someday"_s;
    seedNodes({recipe, plan, loose});

    backend.run(state.addNoteFolder(u" Work "_s));
    backend.run(state.addNoteFolder(u"Home"_s));
    // The first call was trimmed to "Work", so this one is a duplicate and adds nothing.
    backend.run(state.addNoteFolder(u"Work"_s));
    EXPECT_EQ(state.noteFolders(), (QStringList {u"General Notes"_s, u"Work"_s, u"Home"_s}));

    backend.run(state.renameNoteFolder(u"Work"_s, u"Office"_s));
    // Three names a rename must turn down: one that another folder has, a blank one, and the
    // folder's present name. None of them may set an error, as the check of lastError() further
    // down shows.
    for (const QString &refused : {u"Home"_s, u"  "_s, u"Office"_s})
        backend.run(state.renameNoteFolder(u"Office"_s, refused));
    backend.run(state.deleteNoteFolder(u"Home"_s));
    backend.run(state.deleteNoteFolder(u"General Notes"_s));

    EXPECT_EQ(state.noteFolders(), (QStringList {u"General Notes"_s, u"Office"_s}));
    EXPECT_EQ(state.listedNoteFolders(), (QStringList {u"General Notes"_s, u"Office"_s, u"Someday"_s}))
        << "folders that only a node names are listed too";
    EXPECT_EQ(deviceList(u"note_folders"_s), (QStringList {u"General Notes"_s, u"Office"_s}));
    EXPECT_EQ(state.findNodeById(u"plan"_s)->area, u"Office"_s);
    EXPECT_EQ(state.findNodeById(u"recipe"_s)->area, u"General Notes"_s);
    EXPECT_EQ(state.findNodeById(u"loose"_s)->area, u"Someday"_s);
    // General Notes is in the device's list but has no row here: it was neither added nor renamed
    // in this test, and only those steps write to the areas table.
    EXPECT_EQ(columnOf(backend.rows(u"areas?select=name&workspace_id=eq."_s + backend.workspace), u"name"_s),
        QStringList {u"Office"_s});
    EXPECT_EQ(state.lastError(), std::nullopt);

    flushNodeWrites();
    // A write the debounce already sent may still be on its way.
    EXPECT_TRUE(backend.waitUntil([&] {
        return nodeRow(u"plan"_s).value(u"area"_s).toString() == u"Office"_s
            && nodeRow(u"recipe"_s).value(u"area"_s).toString() == u"General Notes"_s;
    }));
    EXPECT_EQ(nodeRow(u"plan"_s).value(u"area"_s).toString(), u"Office"_s);
    EXPECT_EQ(nodeRow(u"recipe"_s).value(u"area"_s).toString(), u"General Notes"_s);

    SecondDevice other(backend);
    EXPECT_EQ(other.state->noteFolders(), (QStringList {u"General Notes"_s, u"Office"_s}));
    EXPECT_EQ(other.state->findNodeById(u"plan"_s)->area, u"Office"_s);
}

// With no active workspace a folder change still takes effect in memory, on the device and on the
// notes, but it leaves an error that tells the user it was not saved to the backend.
TEST_F(OrganisingTest, FolderChangesWithoutAWorkspaceAreKeptLocallyAndSaySo)
{
    Node note = task(u"note"_s);
    note.area = u"Drafts"_s;
    seedNodes({note});
    state._setNoteFolders({u"General Notes"_s, u"Drafts"_s});
    state._setActiveWorkspaceId(std::nullopt);
    struct Case {
        QString what;
        // A function and not a finished task, because a QCoro task starts running as soon as it is
        // created. Held as tasks, all three changes would happen while the list is being built.
        std::function<QCoro::Task<void>()> change;
        QStringList folders;
        QString noteArea;
    };
    // Each case starts from the folders the previous one left: Drafts becomes Sketches, then
    // Sketches is deleted and its note lands in General Notes.
    const QList<Case> cases {
        {u"add"_s, [&] { return state.addNoteFolder(u"Ideas"_s); }, {u"General Notes"_s, u"Drafts"_s, u"Ideas"_s},
            u"Drafts"_s},
        {u"rename"_s, [&] { return state.renameNoteFolder(u"Drafts"_s, u"Sketches"_s); },
            {u"General Notes"_s, u"Sketches"_s, u"Ideas"_s}, u"Sketches"_s},
        {u"delete"_s, [&] { return state.deleteNoteFolder(u"Sketches"_s); }, {u"General Notes"_s, u"Ideas"_s},
            u"General Notes"_s},
    };
    for (const Case &c : cases) {
        // Cleared before each change, so that an error left by the previous case cannot satisfy
        // the check.
        state._lastError(std::nullopt);
        backend.requests.clear();
        backend.run(c.change());
        EXPECT_EQ(state.lastError(), u"app_state_no_workspace_not_saved"_s) << c.what.toStdString();
        EXPECT_EQ(state.noteFolders(), c.folders) << c.what.toStdString();
        EXPECT_EQ(state.findNodeById(u"note"_s)->area, c.noteArea) << c.what.toStdString();
        // Only inserts into areas are ruled out. The folder methods go on to save the theme
        // preferences with or without a workspace, so this does not ask for complete silence.
        EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/areas"_s).isEmpty()) << c.what.toStdString();
    }
    EXPECT_EQ(deviceList(u"note_folders"_s), (QStringList {u"General Notes"_s, u"Ideas"_s}));
}

// A built-in title follows the language as long as nobody has renamed the group, and a group with
// no title at all shows the general card text.
TEST_F(OrganisingTest, GroupCardsShowBuiltInTitlesInTheUserLanguageUntilRenamed)
{
    struct Case {
        QString groupId;
        QString key;
    };
    for (const QString &language : {u"en"_s, u"de"_s}) {
        state.setLanguage(language);
        // The expected text is looked up through text(), which asks the state for its language, so
        // the same three cases serve both rounds of the loop.
        const QList<Case> cases {{u"group-security"_s, u"group_security"_s},
            {u"group-compliance"_s, u"group_compliance"_s}, {u"group-unnamed"_s, u"app_state_group_card"_s}};
        for (const Case &c : cases)
            EXPECT_EQ(state.getGroupTitle(c.groupId), text(c.key)) << c.groupId.toStdString();
    }
    // The new title differs from the built-in one, so it must come back word for word although the
    // language is still German from the loop above.
    state.setGroupTitle(u"group-security"_s, u"Audit"_s);
    EXPECT_EQ(state.getGroupTitle(u"group-security"_s), u"Audit"_s);
    EXPECT_EQ(backend.prefs.getString(state._userKey(u"group_title_group-security"_s)), u"Audit"_s);
}

// A change is shown before the backend has agreed to it. When the backend refuses, the user gets a
// message and the change stays visible until a load replaces it with the stored state.
TEST_F(OrganisingTest, ARefusedEditIsReportedAndTheNextLoadShowsTheBackendsState)
{
    backend.run(state.addProject(project(u"proj-1"_s, u"Alpha"_s)));
    Node node = task(u"n"_s);
    seedNodes({node});
    QSignalSpy shown(&messenger, &AppMessenger::snackBarRequested);

    // The backend refuses a colour that is no "#RRGGBB".
    backend.run(state.updateProject(project(u"proj-1"_s, u"Alpha"_s, u"teal"_s)));
    EXPECT_EQ(state.lastError(), u"app_state_error_update_project"_s);
    EXPECT_TRUE(shownTexts(shown).contains(text(u"app_state_error_update_project"_s)));
    EXPECT_EQ(state.projects().first().color, u"teal"_s) << "memory is not rolled back at once";

    // Makes the requests that carry the comment's text fail, which stands for a broken connection
    // during this one write.
    backend.server().failRequestsContaining({u"lost in transit"_s});
    backend.run(state.addNodeComment(u"lost in transit"_s, u"n"_s));
    // Lifted again before the load below, which has to get through for the stored state to come
    // back.
    backend.server().failRequestsContaining({});
    EXPECT_EQ(state.lastError(), u"app_state_error_save_comment"_s);
    EXPECT_TRUE(shownTexts(shown).contains(text(u"app_state_error_save_comment"_s)));
    EXPECT_EQ(state.getCommentsForNode(u"n"_s).size(), 1) << "the comment stays visible until the next load";

    // The load takes the backend's rows in place of what memory holds: the colour returns to
    // "#112233" from the first write, and the comment that was never stored disappears.
    backend.run(state._loadUserData(true));
    EXPECT_EQ(state.projects().first().color, u"#112233"_s);
    EXPECT_TRUE(state.getCommentsForNode(u"n"_s).isEmpty());
}

// Comments and links of a signed-in user's nodes, on the local backend.
class CommentsAndEdgesTest : public OrganisingTest {
protected:
    // The base class has set up the state and its workspace by now, so the three nodes can be
    // seeded here, and each test starts with a, b and c loaded.
    CommentsAndEdgesTest() { seedNodes({task(u"a"_s), task(u"b"_s), task(u"c"_s)}); }

    QStringList contents(const QList<NodeComment> &comments)
    {
        QStringList texts;
        for (const NodeComment &comment : comments)
            texts.append(comment.content);
        return texts;
    }
};

// Comments are ordered by when they were written. The first one is edited after the second was
// created, so an order by last change would put them the other way round.
TEST_F(CommentsAndEdgesTest, CommentsKeepTheirCreationOrderThroughEditsAndReachASecondDevice)
{
    backend.requests.clear();
    backend.run(state.addNodeComment(u"  \n "_s, u"a"_s));
    EXPECT_TRUE(state.comments().isEmpty());
    EXPECT_TRUE(backend.requests.isEmpty()) << "a blank comment writes nothing";

    state.accountController().email = backend.user.email;
    backend.run(state.addNodeComment(u" first "_s, u"a"_s));
    // Moves the test clock so that the two comments on a get different creation times. With equal
    // times their order would prove nothing.
    backend.clock->advance(1min);
    backend.run(state.addNodeComment(u"second"_s, u"a"_s));
    backend.run(state.addNodeComment(u"elsewhere"_s, u"b"_s));
    backend.clock->advance(1min);
    const QString firstId = state.getCommentsForNode(u"a"_s).first().id;
    backend.run(state.updateNodeComment(firstId, u"first, edited"_s));
    // A blank text and an unknown id are both ignored, so the comment keeps "first, edited" and no
    // "ghost" appears.
    backend.run(state.updateNodeComment(firstId, u"   "_s));
    backend.run(state.updateNodeComment(u"comm-missing"_s, u"ghost"_s));

    const QList<NodeComment> onA = state.getCommentsForNode(u"a"_s);
    EXPECT_EQ(contents(onA), (QStringList {u"first, edited"_s, u"second"_s})) << "oldest first, edits do not reorder";
    // The checks below index two entries, so the test has to stop here if there are fewer.
    ASSERT_EQ(onA.size(), 2);
    EXPECT_TRUE(onA[0].id.startsWith(u"comm-"_s));
    EXPECT_EQ(onA[0].userId, backend.user.id);
    EXPECT_EQ(onA[0].authorName, backend.user.email) << "without a display name the e-mail signs";
    // Confirms that the edit really is later than the creation of the second comment, without
    // which the order checked above would be no evidence.
    EXPECT_GT(onA[0].updatedAt, onA[1].createdAt);

    backend.run(state.deleteNodeComment(state.getCommentsForNode(u"b"_s).first().id));
    EXPECT_TRUE(state.getCommentsForNode(u"b"_s).isEmpty());
    EXPECT_EQ(columnOf(backend.rows(u"node_comments?select=content&order=created_at"_s), u"content"_s),
        (QStringList {u"first, edited"_s, u"second"_s}));
    EXPECT_EQ(state.lastError(), std::nullopt);

    SecondDevice other(backend);
    EXPECT_EQ(contents(other.state->getCommentsForNode(u"a"_s)), (QStringList {u"first, edited"_s, u"second"_s}));
    EXPECT_TRUE(other.state->getCommentsForNode(u"b"_s).isEmpty());
}

// Without a workspace a comment is kept in memory only: no request goes out, its workspace id
// stays empty and a message says so.
TEST_F(CommentsAndEdgesTest, ACommentWithoutAWorkspaceShowsAtOnceAndSaysItIsLocal)
{
    state._setActiveWorkspaceId(std::nullopt);
    QSignalSpy shown(&messenger, &AppMessenger::snackBarRequested);
    backend.requests.clear();
    // The task is kept and not yet driven on. Calling the method has already run it up to its
    // first wait, and the comment must be visible by then.
    auto adding = state.addNodeComment(u"offline thought"_s, u"a"_s);
    EXPECT_EQ(contents(state.getCommentsForNode(u"a"_s)), QStringList {u"offline thought"_s}) << "shown before any wait";
    backend.run(std::move(adding));
    EXPECT_EQ(state.lastError(), u"app_state_no_workspace_comment_local"_s);
    EXPECT_TRUE(shownTexts(shown).contains(text(u"app_state_no_workspace_comment_local"_s)));
    EXPECT_TRUE(state.getCommentsForNode(u"a"_s).first().workspaceId.isEmpty());
    EXPECT_TRUE(backend.requests.isEmpty());
}

// A link is identified by its two nodes and its type together, so removing "blocks" from a to b
// must not take "related" from a to b with it.
TEST_F(CommentsAndEdgesTest, RemovingALinkKeepsALinkOfAnotherTypeBetweenTheSameNodes)
{
    const Edge blocks {u"a"_s, u"b"_s, u"blocks"_s};
    const Edge related {u"a"_s, u"b"_s, u"related"_s};
    const Edge dependsOn {u"b"_s, u"c"_s, u"depends_on"_s};
    for (const Edge &edge : {blocks, related, dependsOn})
        backend.run(state.addEdge(edge));
    // Node b is the target of two links and the source of the third. Links are found from either
    // end and come back in the order they were added.
    EXPECT_EQ(state.getEdgesForNode(u"b"_s), (QList<Edge> {blocks, related, dependsOn}));

    backend.run(state.removeEdge(blocks));
    EXPECT_EQ(state.getEdgesForNode(u"a"_s), QList<Edge> {related});
    EXPECT_EQ(columnOf(backend.rows(u"edges?select=type&order=id"_s), u"type"_s),
        (QStringList {u"related"_s, u"depends_on"_s})) << "the backend keeps the other type too";
    EXPECT_EQ(state.lastError(), std::nullopt);

    SecondDevice other(backend);
    EXPECT_EQ(other.state->edges(), (QList<Edge> {related, dependsOn}));
}

// Undoing an added link has to remove it from the backend as well as from memory, or it would
// return with the next load.
TEST_F(CommentsAndEdgesTest, UndoTakesBackAnAddedLink)
{
    const Edge link {u"a"_s, u"c"_s, u"related"_s};
    backend.run(state.addEdge(link));
    ASSERT_TRUE(state.canUndo());
    backend.run(state.undo());
    EXPECT_TRUE(state.edges().isEmpty());
    EXPECT_TRUE(backend.rows(u"edges?select=id"_s).isEmpty());
}

// Adding and removing a link both work in memory without a workspace, and each reports by itself
// that nothing was saved.
TEST_F(CommentsAndEdgesTest, LinkChangesWithoutAWorkspaceAreKeptInMemoryAndSaySo)
{
    state._setActiveWorkspaceId(std::nullopt);
    const Edge link {u"a"_s, u"b"_s, u"blocks"_s};
    backend.requests.clear();
    backend.run(state.addEdge(link));
    EXPECT_EQ(state.edges(), QList<Edge> {link});
    EXPECT_EQ(state.lastError(), u"app_state_no_workspace_not_saved"_s);
    // Cleared so that the removal has to set the error again; otherwise the one from adding would
    // still be there.
    state._lastError(std::nullopt);
    backend.run(state.removeEdge(link));
    EXPECT_TRUE(state.edges().isEmpty());
    EXPECT_EQ(state.lastError(), u"app_state_no_workspace_not_saved"_s);
    EXPECT_TRUE(backend.requests.isEmpty());
}

// Only what touches the deleted node goes. The link from a to b is lost because one end is gone,
// while the comment on b and the link from b to c remain.
TEST_F(CommentsAndEdgesTest, DeletingANodeTakesItsCommentsAndLinksWithIt)
{
    backend.run(state.addNodeComment(u"on a"_s, u"a"_s));
    backend.run(state.addNodeComment(u"on b"_s, u"b"_s));
    const Edge ab {u"a"_s, u"b"_s, u"blocks"_s};
    const Edge bc {u"b"_s, u"c"_s, u"related"_s};
    backend.run(state.addEdge(ab));
    backend.run(state.addEdge(bc));

    backend.run(state.deleteNode(u"a"_s));
    EXPECT_TRUE(state.getCommentsForNode(u"a"_s).isEmpty());
    EXPECT_EQ(contents(state.getCommentsForNode(u"b"_s)), QStringList {u"on b"_s});
    EXPECT_EQ(state.edges(), QList<Edge> {bc});
}

} // namespace
} // namespace kirt
