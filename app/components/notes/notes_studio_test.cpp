/*
 * Checks the notes section against a local backend, first through its two models alone and then
 * through the loaded views with real clicks, keys and drags. The fixture joins one state to the
 * backend and the messenger; a test seeds rows, reloads the state, acts on a model or an item and
 * compares the model, the state and the stored rows. A change shows in the state before it reaches
 * the server, so checks of stored rows after a change of a note wait for them. Time moves by the
 * backend's clock where a test depends on exact delays or new timestamps.
 */
#include "notes_reading_pane_model.h"
#include "notes_studio_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The notes section against the local backend: its folders and notes are the real state's.
class NotesStudio : public ::testing::Test {
protected:
    // Mounts the messenger and chooses the workspace before a test makes a model, then sets light
    // and English. The theme and text singletons outlive a single test, so the look is set here
    // instead of being taken over from whatever ran before.
    NotesStudio()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        setLook(false, false);
    }
    ~NotesStudio() override
    {
        // The warnings are read before the empty scene replaces the test's own, so a QML warning
        // raised at any time during the test fails it here. The scene goes before the look is
        // reset below.
        EXPECT_EQ(harness.warnings(), QStringList());
        harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
        // Saves of the preferences run one after another; the last one ends when all have.
        backend.run(state.preferences().saveThemePreferences());
        ThemeTokens::instance()->setDarkMode(false);
        // German is what the singleton is left with, unlike the English this fixture works in, so
        // its own choice of language is not handed on to tests that follow in the same process.
        TextLookup::instance()->setGerman(true);
    }

    // The state and the two singletons each hold their own theme and language, so both sides are
    // set together. With only one side changed, a picture could mix German texts of the state with
    // English labels. For example, setLook(true, false) gives the dark theme and "en" on both
    // sides.
    void setLook(bool dark, bool german)
    {
        state.setDarkMode(dark);
        state.setLanguage(german ? u"de"_s : u"en"_s);
        ThemeTokens::instance()->setDarkMode(dark);
        TextLookup::instance()->setGerman(german);
    }
    // The picture in both themes and both languages, the state's own texts included.
    void pictures(const QString &name)
    {
        // One name gives four pictures: "x" becomes x-light-en, x-light-de, x-dark-en and
        // x-dark-de, in that order. The scene settles after each change of look, so that the new
        // colours and texts are laid out before the grab. Afterwards the look is light and English
        // again, which the text comparisons of the tests rely on.
        for (const bool dark : {false, true}) {
            for (const bool german : {false, true}) {
                setLook(dark, german);
                harness.settle();
                harness.grab();
                harness.screenshot(name + (dark ? u"-dark"_s : u"-light"_s) + (german ? u"-de"_s : u"-en"_s));
            }
        }
        setLook(false, false);
        harness.settle();
    }

    // Starts from the task fixture and turns it into a note by kind and facet. An area left out
    // stays nullopt, which is how a note without a folder looks; the section counts it under
    // "General Notes". The age in days is taken from the backend's clock, so it does not depend on
    // the real date.
    Node note(const QString &id, const QString &title, std::optional<QString> body = std::nullopt,
        std::optional<QString> area = std::nullopt, int daysAgo = 1)
    {
        Node made = testing::openTask(id, backend.clock->now().addDays(-daysAgo));
        made.kind = u"note"_s;
        made.facets = {u"note"_s};
        made.title = title;
        made.body = std::move(body);
        made.area = std::move(area);
        return made;
    }
    // Writes the nodes straight into the backend and waits until the state has reloaded them, so a
    // test can use them on its next line. Each node is a copy because it is given the workspace of
    // the signed-in backend before it is turned into a row.
    void seed(const QList<Node> &nodes)
    {
        QJsonArray rows;
        for (Node node : nodes) {
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        backend.run(state._reloadNodesFromServer());
    }
    // Reads the row from the server and not from the state. A missing row gives an empty object,
    // and the test that deletes a note waits for exactly that.
    QJsonObject storedNode(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?select=*&id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // The names are sorted so that a comparison does not depend on the order in which the server
    // returns its rows. The order in which folders are listed is therefore checked through the
    // model instead.
    QStringList storedFolders()
    {
        QStringList names;
        for (const QJsonValue &row : backend.rows(u"areas?select=*"_s))
            names << row[u"name"_s].toString();
        names.sort();
        return names;
    }
    // Takes the ids from the card list, in row order, so a comparison covers what the list shows
    // as well as its order.
    QStringList visibleIds(const NotesStudioModel &studio) const
    {
        QStringList ids;
        for (const Node &n : studio.cardList().notes())
            ids << n.id;
        return ids;
    }

    // Loads the section inside a root item whose properties a test can read back. The request
    // starts at 0, and since the model makes no note for the first value it receives, loading the
    // section alone creates nothing. The task a card asks to open is kept in openedTask, where a
    // test finds it after a click. The size decides the layout: 600 wide is compact, 1100 and 1280
    // are wide.
    QQuickItem *loadSection(QSize size, const QString &query = {})
    {
        QQuickItem *root = harness.load(QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle {\n"
                                                          "    color: Theme.page\n"
                                                          "    property string query\n"
                                                          "    property int request: 0\n"
                                                          "    property string openedTask\n"
                                                          "    NotesStudioSection {\n"
                                                          "        objectName: \"section\"\n"
                                                          "        anchors.fill: parent\n"
                                                          "        searchQuery: parent.query\n"
                                                          "        newNoteRequest: parent.request\n"
                                                          "        onOpenTask: nodeId => parent.openedTask = nodeId\n"
                                                          "    }\n}\n"),
            size, {{u"query"_s, query}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    NotesStudioModel *studio() const { return harness.find<NotesStudioModel>(u"notesStudioModel"_s); }
    // Settles first, so that items made by the last action are there to be found. A missing item
    // is reported as a failure but the test runs on with null, so a test that cannot continue
    // without the item adds its own ASSERT_NE.
    QQuickItem *item(const QString &name)
    {
        harness.settle();
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // False means either that no such item exists or that it is hidden. Unlike item(), a missing
    // one is no failure, so this is the helper for checking that something is gone.
    bool shown(const QString &name)
    {
        harness.settle();
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    QString text(const QString &name) { return item(name) ? item(name)->property("text").toString() : QString(); }
    bool settles(const std::function<bool()> &condition) { return backend.waitUntil(condition); }
    // Runs the studio's dialog action to its end.
    void submit(NotesStudioModel &model, const QString &typed) { backend.run(model.submitDialogNow(typed)); }

    // The order of these members matters. The state is built from addresses in the backend and the
    // messenger, so they come first, and as members are destroyed in reverse order, the harness
    // with its views goes before the state they read.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

// --- The section's model

TEST_F(NotesStudio, ASearchThatFindsNothingShowsAllNotesZeroWithTheFolderCountsUnchanged)
{
    // Four nodes are seeded but the total is 3, because the open task is not a note. The note "b"
    // has no area and is the one counted under "General Notes".
    seed({note(u"a"_s, u"Standup"_s, u"daily"_s, u"Work"_s), note(u"b"_s, u"Groceries"_s),
        note(u"c"_s, u"Trip"_s, std::nullopt, u"Home"_s), testing::openTask(u"t"_s, backend.clock->now())});
    NotesStudioModel studio;
    studio.setSearchQuery(u"zebra"_s);
    EXPECT_FALSE(studio.hasVisibleNotes());
    // The number in the heading is that of the visible notes, which the search has brought to 0,
    // while the total and the folder counts ignore the search.
    EXPECT_EQ(studio.emptyHeading(), u"All notes (0)"_s);
    EXPECT_EQ(studio.totalCount(), 3);
    EXPECT_EQ(studio.folderCount(u"General Notes"_s), 1) << "the note without a folder counts here";
    EXPECT_EQ(studio.folderCount(u"Work"_s), 1);
    studio.selectFolder(u"Work"_s);
    EXPECT_EQ(studio.emptyHeading(), u"Work (0)"_s);
    // Only the body of "a" holds "daily", so this match shows that the search looks beyond the
    // title and ignores case. The folder "Work" is still chosen and "a" lies in it.
    studio.setSearchQuery(u"DAILY"_s);
    EXPECT_EQ(visibleIds(studio), QStringList {u"a"_s});
    studio.selectFolder(u"all"_s);
    studio.setSearchQuery({});
    EXPECT_EQ(visibleIds(studio), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
}

// The section keeps what it collected from the state between rebuilds; every change of the
// notes or the kept folders still reaches the list, the counts and the folders.
TEST_F(NotesStudio, EveryChangeOfTheNotesOrFoldersReachesTheListWhileTheSearchStays)
{
    seed({note(u"a"_s, u"Standup"_s, u"daily"_s, u"Work"_s), note(u"b"_s, u"Groceries"_s)});
    NotesStudioModel studio;
    // Neither note contains "plan", so the list starts empty and the edit below has to bring "b"
    // in. The search is not touched until the last lines, so the updates in between come from the
    // state's own changes.
    studio.setSearchQuery(u"plan"_s);
    EXPECT_EQ(visibleIds(studio), QStringList());
    // The state tells of its changes after the current event, so each check waits for it.
    Node edited = *state.findNodeById(u"b"_s);
    edited.body = u"Plan the week"_s;
    state.updateNode(edited);
    EXPECT_TRUE(settles([&] { return visibleIds(studio) == QStringList {u"b"_s}; }));
    // Moving "b" out of "General Notes" takes that count from 1 to 0 and gives "Home" 1. No one
    // has added "Home" as a folder; it is listed because a note names it.
    edited.area = u"Home"_s;
    state.updateNode(edited);
    EXPECT_TRUE(settles([&] { return studio.folderCount(u"Home"_s) == 1; }));
    EXPECT_EQ(studio.folderCount(u"General Notes"_s), 0);
    EXPECT_TRUE(studio.folders().contains(u"Home"_s));
    // This changes the kept folders and leaves the nodes alone, so it covers the other of the two
    // lists whose change makes the section collect again.
    backend.run(state.addNoteFolder(u"Research"_s));
    EXPECT_TRUE(settles([&] { return studio.folders().contains(u"Research"_s); }));
    backend.run(state.deleteNode(u"a"_s));
    EXPECT_TRUE(settles([&] { return studio.totalCount() == 1; }));
    EXPECT_EQ(studio.folderCount(u"Work"_s), 0);
    studio.setSearchQuery({});
    EXPECT_EQ(visibleIds(studio), QStringList {u"b"_s});
    EXPECT_TRUE(settles([&] { return storedNode(u"b"_s)[u"area"_s].toString() == u"Home"_s; }));
}

TEST_F(NotesStudio, FolderChoiceKeepsTheOpenNoteAndShowsItOnlyWhereItBelongs)
{
    seed({note(u"a"_s, u"Standup"_s, std::nullopt, u"Work"_s), note(u"b"_s, u"Groceries"_s)});
    NotesStudioModel studio;
    studio.selectNote(u"a"_s);
    EXPECT_EQ(studio.paneNoteId(), u"a"_s);
    // The note "a" lies in "Work", so this folder hides it and the pane goes empty. The selected
    // id is kept apart from the pane's id, which is why choosing "Work" again brings the note back
    // without another selection.
    studio.selectFolder(u"General Notes"_s);
    EXPECT_EQ(studio.paneNoteId(), QString()) << "hidden by the folder: the placeholder";
    EXPECT_EQ(studio.selectedNoteId(), u"a"_s);
    studio.selectFolder(u"Work"_s);
    EXPECT_EQ(studio.paneNoteId(), u"a"_s);
}

TEST_F(NotesStudio, FolderDialogsTrimRefuseExistingNamesAndSelectTheResult)
{
    NotesStudioModel studio;
    studio.showCreateFolderDialog();
    // Three spaces are trimmed to nothing, so they count as an empty name. The next attempt is
    // refused although no row is stored for "General Notes", as the built-in folder takes its name
    // too. Both errors leave the same dialog open, so the later submit needs no new one.
    submit(studio, u"   "_s);
    EXPECT_EQ(studio.dialogError(), u"Name cannot be empty"_s);
    submit(studio, u"General Notes"_s);
    EXPECT_EQ(studio.dialogError(), u"Folder already exists"_s);
    EXPECT_EQ(studio.dialog(), u"createFolder"_s) << "an error keeps the dialog open";

    submit(studio, u"  Finance  "_s);
    EXPECT_EQ(studio.dialog(), QString());
    EXPECT_EQ(studio.selectedFolder(), u"Finance"_s);
    EXPECT_TRUE(state.listedNoteFolders().contains(u"Finance"_s));
    EXPECT_EQ(storedFolders(), QStringList {u"Finance"_s});

    studio.showCreateFolderDialog();
    EXPECT_EQ(studio.dialogError(), QString()) << "a new dialog starts without the old error";
    // Names are compared with their case, so "general notes" is not the built-in "General Notes"
    // and becomes a stored folder of its own.
    submit(studio, u"general notes"_s);
    EXPECT_EQ(studio.dialog(), QString());
    EXPECT_EQ(storedFolders(), (QStringList {u"Finance"_s, u"general notes"_s}));
}

TEST_F(NotesStudio, RenamingToTheSameNameClosesWithoutAWriteAndAnotherNameMovesTheNotes)
{
    seed({note(u"a"_s, u"Budget"_s, std::nullopt, u"Finance"_s)});
    backend.run(state.addNoteFolder(u"Finance"_s));
    backend.run(state.addNoteFolder(u"Home"_s));
    NotesStudioModel studio;
    studio.selectFolder(u"Finance"_s);
    studio.showRenameFolderDialog(u"Finance"_s);
    EXPECT_EQ(studio.dialogText(), u"New name for \"Finance\":"_s);
    // Seeding and adding the folders have already sent requests. Emptying the log here means that
    // what it holds after the submit can only come from the rename.
    backend.requests.clear();
    // The name is trimmed before it is compared: " Finance " becomes "Finance", which equals the
    // current name, so the dialog closes as if nothing had been asked.
    submit(studio, u" Finance "_s);
    EXPECT_EQ(studio.dialog(), QString());
    EXPECT_TRUE(backend.requests.isEmpty()) << "nothing is written for the same name";

    studio.showRenameFolderDialog(u"Finance"_s);
    submit(studio, u"Home"_s);
    EXPECT_EQ(studio.dialogError(), u"Folder already exists"_s);
    // The refused name left the rename dialog open, so this goes to the same dialog and still
    // renames "Finance". The note's area, the stored folder and the chosen folder all change to
    // "Money".
    submit(studio, u"Money"_s);
    EXPECT_EQ(studio.dialog(), QString());
    EXPECT_EQ(studio.selectedFolder(), u"Money"_s) << "the chosen folder follows its new name";
    EXPECT_EQ(state.findNodeById(u"a"_s)->area, u"Money"_s);
    EXPECT_EQ(storedFolders(), (QStringList {u"Home"_s, u"Money"_s}));
}

TEST_F(NotesStudio, DeletingAFolderAsksWithItsCountMovesItsNotesAndReturnsToAll)
{
    seed({note(u"a"_s, u"One"_s, std::nullopt, u"X"_s), note(u"b"_s, u"Two"_s, std::nullopt, u"X"_s),
        note(u"c"_s, u"Three"_s, std::nullopt, u"X"_s), note(u"d"_s, u"Elsewhere"_s)});
    backend.run(state.addNoteFolder(u"X"_s));
    NotesStudioModel studio;
    studio.selectFolder(u"X"_s);
    // The request is ignored and no dialog opens, because "General Notes" is where the notes of
    // deleted folders go.
    studio.showDeleteFolderDialog(u"General Notes"_s);
    EXPECT_EQ(studio.dialog(), QString()) << "\"General Notes\" is never deleted";
    studio.showDeleteFolderDialog(u"X"_s);
    EXPECT_EQ(studio.dialogText(), u"Delete folder \"X\"?\n\nIts 3 notes move to \"General Notes\"."_s);
    submit(studio, {});
    EXPECT_EQ(studio.dialog(), QString());
    EXPECT_EQ(studio.selectedFolder(), u"all"_s);
    // The three notes of "X" join the one that had no folder, 3 + 1 = 4. The moved notes get the
    // name "General Notes" as their area, as the stored row below shows, and are not left without
    // one.
    EXPECT_EQ(studio.folderCount(u"General Notes"_s), 4);
    EXPECT_FALSE(studio.folders().contains(u"X"_s));
    EXPECT_TRUE(storedFolders().isEmpty());
    EXPECT_TRUE(settles([&] { return storedNode(u"c"_s)[u"area"_s].toString() == u"General Notes"_s; }));
}

// An empty folder says it is empty, a folder of one note says so in the singular, in both
// languages; no "0 notes move".
TEST_F(NotesStudio, DeletingAnEmptyOrOneNoteFolderSaysSoInWords)
{
    seed({note(u"a"_s, u"One"_s, std::nullopt, u"Single"_s)});
    backend.run(state.addNoteFolder(u"Empty"_s));
    NotesStudioModel studio;
    // Each case pairs a folder and a language with the whole expected question. "Empty" is a kept
    // folder without notes, and "Single" is known only from its one note, so the question also
    // works for a folder that was never added.
    struct Case {
        const char16_t *folder;
        bool german;
        const char16_t *text;
    };
    for (const Case &c : {Case {u"Empty", false, u"Delete folder \"Empty\"?\n\nThe folder is empty."},
             Case {u"Empty", true, u"Ordner „Empty“ löschen?\n\nDer Ordner ist leer."},
             Case {u"Single", false, u"Delete folder \"Single\"?\n\nIts one note moves to \"General Notes\"."},
             Case {u"Single", true, u"Ordner „Single“ löschen?\n\nDie eine Notiz darin wandert nach „General Notes“."}}) {
        // The language changes before the dialog opens, and the dialog is closed after each case,
        // so that the next one starts with a new question.
        setLook(false, c.german);
        studio.showDeleteFolderDialog(QString::fromUtf16(c.folder));
        EXPECT_EQ(studio.dialogText(), QString::fromUtf16(c.text));
        studio.closeDialog();
    }
    setLook(false, false);
}

// Folders known only from their notes come after the stored ones by name, whatever order the
// notes load in.
TEST_F(NotesStudio, FoldersKeepOneOrderAtEveryVisit)
{
    // "Zeta" is added before "Alpha" and stays before it, so kept folders are listed in the order
    // they were added. The folders named only by notes are sorted instead: "pear" belongs to the
    // first note seeded but comes last. "General Notes" leads both groups.
    backend.run(state.addNoteFolder(u"Zeta"_s));
    backend.run(state.addNoteFolder(u"Alpha"_s));
    seed({note(u"a"_s, u"One"_s, std::nullopt, u"pear"_s), note(u"b"_s, u"Two"_s, std::nullopt, u"Apple"_s),
        note(u"c"_s, u"Three"_s, std::nullopt, u"Mango"_s)});
    const QStringList expected {u"General Notes"_s, u"Zeta"_s, u"Alpha"_s, u"Apple"_s, u"Mango"_s, u"pear"_s};
    EXPECT_EQ(NotesStudioModel().folders(), expected);
}

TEST_F(NotesStudio, ANewNoteIsStoredInTheChosenFolderSelectedAndFocusedEvenWhenTheSearchHidesIt)
{
    backend.run(state.addNoteFolder(u"Finance"_s));
    NotesStudioModel studio;
    // The first value is only remembered as the one to compare with, whatever it is. Since a note
    // would be made after the current frame, the scene settles before the check, or a wrongly made
    // note could still be on its way.
    studio.setNewNoteRequest(4);
    harness.settle();
    EXPECT_TRUE(state.allNotes().isEmpty()) << "the first value of the request makes nothing";

    studio.selectFolder(u"Finance"_s);
    studio.setSearchQuery(u"zebra"_s);
    // 5 differs from the remembered 4, so one note is made, after the current frame; hence the
    // wait. It goes into "Finance", the folder chosen at that time.
    studio.setNewNoteRequest(5);
    EXPECT_TRUE(settles([&] { return !state.allNotes().isEmpty(); }));
    // A copy, because the lines below go on changing the state's notes while they still compare
    // with this one.
    const Node made = state.allNotes().first();
    // The id is built from the creation time in milliseconds, so two notes made in the same
    // millisecond would get the same id.
    EXPECT_EQ(made.id, u"note-"_s + QString::number(made.createdAt.toMSecsSinceEpoch()));
    EXPECT_EQ(made.title, u"New note"_s);
    EXPECT_EQ(made.area, u"Finance"_s);
    EXPECT_EQ(studio.selectedNoteId(), made.id);
    EXPECT_EQ(studio.paneNoteId(), QString()) << "the search hides it: the pane shows the placeholder";
    EXPECT_TRUE(settles([&] { return storedNode(made.id)[u"kind"_s].toString() == u"note"_s; }));
    EXPECT_EQ(storedNode(made.id)[u"area"_s].toString(), u"Finance"_s);

    studio.setSearchQuery({});
    // With the search gone the note appears in the pane by itself, since it has been the selected
    // one all along. It is also the last note made, so its title asks for the focus.
    EXPECT_EQ(studio.paneNoteId(), made.id);
    EXPECT_TRUE(studio.paneAutofocus());
    studio.selectFolder(u"all"_s);
    // The test's clock stands still unless it is moved. Without this step the second note would be
    // created at the same millisecond as the first and share its id.
    backend.clock->advance(5ms);
    studio.createNewNote();
    const Node second = state.allNotes().first();
    EXPECT_EQ(second.area, u"General Notes"_s) << "under all a note goes to \"General Notes\"";
    EXPECT_EQ(visibleIds(studio).first(), second.id);
    // The first note is selected again, but the second has taken its place as the last note made,
    // so opening the first no longer focuses the title.
    studio.selectNote(made.id);
    EXPECT_FALSE(studio.paneAutofocus()) << "only the last note made focuses its title";
}

TEST_F(NotesStudio, DroppingANoteMovesItUnlessItIsAllOrItsOwnFolder)
{
    seed({note(u"loose"_s, u"Loose"_s), note(u"work"_s, u"Standup"_s, std::nullopt, u"Work"_s)});
    backend.run(state.addNoteFolder(u"Work"_s));
    NotesStudioModel studio;
    // The note "loose" has no area yet counts as lying in "General Notes", so dropping it there is
    // refused like any drop on a note's own folder. "all" is a filter and no place to keep a note,
    // and an id the state does not know is refused as well.
    struct Case { QString folder; QString noteId; bool accepted; };
    for (const Case &c : {Case {u"all"_s, u"loose"_s, false}, Case {u"General Notes"_s, u"loose"_s, false},
             Case {u"Work"_s, u"work"_s, false}, Case {u"Work"_s, u"loose"_s, true},
             Case {u"General Notes"_s, u"work"_s, true}, Case {u"Work"_s, u"missing"_s, false}})
        EXPECT_EQ(studio.acceptsDrop(c.folder, c.noteId), c.accepted) << c.folder.toStdString() << " " << c.noteId.toStdString();

    // The drop is called directly, without asking acceptsDrop first, and still does nothing for
    // "all": the area stays nullopt instead of becoming a folder called "all".
    studio.dropNote(u"all"_s, u"loose"_s);
    EXPECT_EQ(state.findNodeById(u"loose"_s)->area, std::nullopt);
    studio.dropNote(u"General Notes"_s, u"work"_s);
    EXPECT_EQ(state.findNodeById(u"work"_s)->area, u"General Notes"_s) << "the name is stored explicitly";
    EXPECT_TRUE(settles([&] { return storedNode(u"work"_s)[u"area"_s].toString() == u"General Notes"_s; }));
}

TEST_F(NotesStudio, DividerDragsMoveByThePointerAndStoreTheShownWidths)
{
    NotesStudioModel studio;
    // At 900 the list gets 260, less than the 380 it has when there is room, as in the 1280 wide
    // view test. The folder column keeps its 250, since that is below a third of the width.
    studio.setSectionWidth(900);
    EXPECT_DOUBLE_EQ(studio.folderWidth(), 250);
    EXPECT_DOUBLE_EQ(studio.listWidth(), 260);

    // Moves add up on the shown width: 250 + 30.4 = 280.4. The next move would give 280.4 + 40 =
    // 320.4, which is cut to the ceiling of 300.
    studio.dragFolderDivider(30.4);
    EXPECT_DOUBLE_EQ(studio.folderWidth(), 280.4) << "900 / 3 = 300 is the ceiling";
    studio.dragFolderDivider(40);
    EXPECT_DOUBLE_EQ(studio.folderWidth(), 300);
    EXPECT_EQ(state.notesFolderWidth(), 250) << "nothing is stored while dragging";
    studio.endDividerDrag();
    EXPECT_EQ(state.notesFolderWidth(), 300);
    EXPECT_EQ(state.notesListWidth(), 260) << "the list is stored as shown, clamp included";

    // The wider section lifts the limits met above, so the numbers below are plain sums. The list
    // starts from the 260 stored by the last drag, and 260 + 200 = 460.
    studio.setSectionWidth(1600);
    studio.resetFolderWidth();
    EXPECT_EQ(state.notesFolderWidth(), 250);
    studio.dragListDivider(200);
    studio.endDividerDrag();
    EXPECT_EQ(state.notesListWidth(), 460);
    studio.resetListWidth();
    EXPECT_EQ(state.notesListWidth(), 380);

    // With the folders collapsed the list divider still stores the folder width of the last build.
    state.setNotesFoldersCollapsed(true);
    // Lets the model hear of the collapsed folders before the drag. The list then goes from 380 to
    // 380 - 50 = 330, and ending the drag stores 250 for the folder column although it is not on
    // screen.
    harness.settle();
    studio.dragListDivider(-50);
    studio.endDividerDrag();
    EXPECT_EQ(state.notesFolderWidth(), 250);
    EXPECT_EQ(state.notesListWidth(), 330);
}

TEST_F(NotesStudio, DeletingTheOpenNoteAsksFirstAndLeavesThePlaceholder)
{
    seed({note(u"a"_s, u"Plan"_s), note(u"b"_s, u"Other"_s)});
    NotesStudioModel studio;
    studio.selectNote(u"a"_s);
    // This only opens the question about the note in the pane. The note is deleted by submitting
    // the dialog, so closing it, as below, leaves everything in place.
    studio.confirmDeleteNote();
    EXPECT_EQ(studio.dialogText(), u"\"Plan\" will be permanently deleted."_s);
    studio.closeDialog();
    EXPECT_NE(state.findNodeById(u"a"_s), nullptr) << "cancel deletes nothing";
    studio.confirmDeleteNote();
    submit(studio, {});
    EXPECT_EQ(studio.dialog(), QString());
    EXPECT_EQ(state.findNodeById(u"a"_s), nullptr);
    // The id of the deleted note stays selected, but the pane shows a note only while the list
    // contains it, so the placeholder comes back without the selection being cleared.
    EXPECT_EQ(studio.selectedNoteId(), u"a"_s);
    EXPECT_EQ(studio.paneNoteId(), QString());
    EXPECT_TRUE(settles([&] { return storedNode(u"a"_s).isEmpty(); }));
}

// --- The reading pane's model

TEST_F(NotesStudio, ThePaneSavesFourHundredMillisecondsAfterTheLastEditTrimmed)
{
    seed({note(u"a"_s, u"Plan"_s, u"Old body"_s)});
    NotesReadingPaneModel pane;
    pane.setNoteId(u"a"_s);
    EXPECT_EQ(pane.initialTitle(), u"Plan"_s);
    EXPECT_EQ(pane.body(), u"Old body"_s);

    // The wait runs from the last edit. The title is edited at 0 ms and the body at 300 ms, so at
    // 699 ms only 399 ms have passed since the last edit and nothing is written; the save comes at
    // 700 ms and takes both edits together.
    pane.titleEdited(u"  Plan\nsecond line  "_s);
    backend.clock->advance(300ms);
    pane.bodyEdited(u"# Heading\n\n- item\n\n"_s);
    backend.clock->advance(399ms);
    EXPECT_TRUE(pane.dirty());
    EXPECT_EQ(state.findNodeById(u"a"_s)->title, u"Plan"_s) << "each edit restarts the wait";
    backend.clock->advance(1ms);
    EXPECT_FALSE(pane.dirty());
    const Node *saved = state.findNodeById(u"a"_s);
    EXPECT_EQ(saved->title, u"Plan\nsecond line"_s) << "line breaks stay, the ends are trimmed";
    EXPECT_EQ(saved->body, u"# Heading\n\n- item"_s);
    EXPECT_EQ(saved->touchedAt, backend.clock->now());

    // An empty title keeps the stored one; a blank body is stored as none.
    pane.titleEdited(QString());
    pane.bodyEdited(u"  \n\n "_s);
    // One wait covers both edits, which are treated differently: the empty title is dropped in
    // favour of the stored one, while a body of nothing but spaces and line breaks becomes
    // nullopt.
    backend.clock->advance(400ms);
    EXPECT_EQ(state.findNodeById(u"a"_s)->title, u"Plan\nsecond line"_s);
    EXPECT_EQ(state.findNodeById(u"a"_s)->body, std::nullopt);
    EXPECT_TRUE(settles([&] { return storedNode(u"a"_s)[u"body"_s].toString().isEmpty(); }));
}

TEST_F(NotesStudio, ThePaneSavesAtOnceWhenItGoesOrTheFolderOrTaskChanges)
{
    seed({note(u"a"_s, u"Plan"_s), testing::openTask(u"t"_s, backend.clock->now())});
    {
        // The inner scope destroys the pane while its edit is still waiting. The clock is not
        // moved, so the saved body can only come from the pane's removal and not from the 400 ms
        // wait.
        NotesReadingPaneModel pane;
        pane.setNoteId(u"a"_s);
        pane.bodyEdited(u"typed just now"_s);
    }
    EXPECT_EQ(state.findNodeById(u"a"_s)->body, u"typed just now"_s) << "removal writes what waits";

    NotesReadingPaneModel pane;
    pane.setNoteId(u"a"_s);
    EXPECT_TRUE(pane.taskMuted());
    EXPECT_EQ(pane.taskLabel(), u"Attach to task…"_s);
    pane.bodyEdited(u"and more"_s);
    const QDateTime before = state.findNodeById(u"a"_s)->updatedAt;
    // The 10 ms make a later write visible in updatedAt, and they are far below the 400 ms wait,
    // so the typed body is still pending when the task is picked.
    backend.clock->advance(10ms);
    pane.saveMeta(std::nullopt, u"t"_s, false);
    EXPECT_FALSE(pane.dirty());
    EXPECT_EQ(state.findNodeById(u"a"_s)->body, u"and more"_s) << "pending typing goes with the pick";
    EXPECT_EQ(state.findNodeById(u"a"_s)->parentId, u"t"_s);
    EXPECT_EQ(pane.taskLabel(), u"t"_s);
    EXPECT_FALSE(pane.taskMuted());

    // The note had no area and so already counted as lying in "General Notes". Picking that folder
    // still writes its name into the note, with a newer update time.
    pane.saveMeta(u"General Notes"_s, std::nullopt, false);
    EXPECT_GT(state.findNodeById(u"a"_s)->updatedAt, before) << "the same folder again still writes";
    EXPECT_EQ(state.findNodeById(u"a"_s)->area, u"General Notes"_s);
    // Passing no task means that none was picked, so taking the note off its task needs the
    // separate flag.
    pane.saveMeta(std::nullopt, std::nullopt, true);
    EXPECT_EQ(state.findNodeById(u"a"_s)->parentId, std::nullopt);
}

TEST_F(NotesStudio, ACleanPaneTakesOverOutsideChangesAndADirtyOneKeepsItsOwn)
{
    seed({note(u"a"_s, u"Plan"_s, u"Body"_s)});
    NotesReadingPaneModel pane;
    pane.setNoteId(u"a"_s);
    Node outside = *state.findNodeById(u"a"_s);
    outside.title = u"Plan (edited elsewhere)"_s;
    outside.body = u"New body"_s;
    state.updateNode(outside);
    // The pane has no edits of its own, so it takes the new title and body and raises the revision
    // from 0 to 1.
    EXPECT_TRUE(settles([&] { return pane.editorRevision() == 1; }));
    EXPECT_EQ(pane.initialTitle(), u"Plan (edited elsewhere)"_s);
    EXPECT_EQ(pane.body(), u"New body"_s);

    // From here the pane is dirty. The change from outside arrives while it waits, and the
    // revision stays at 1, so the text being typed is not replaced.
    pane.bodyEdited(u"Mine"_s);
    outside.title = u"Third"_s;
    state.updateNode(outside);
    harness.settle();
    EXPECT_EQ(pane.editorRevision(), 1) << "pending edits are never replaced";
    backend.clock->advance(400ms);
    EXPECT_EQ(state.findNodeById(u"a"_s)->body, u"Mine"_s);
    // The pane saves its title along with its body. It still held the title from before the second
    // change, so that title replaces "Third" when the wait ends.
    EXPECT_EQ(state.findNodeById(u"a"_s)->title, u"Plan (edited elsewhere)"_s);
}

// --- The views

TEST_F(NotesStudio, WideLayoutListsFoldersCardsAndOpensANoteInThePane)
{
    Node plan = note(u"plan"_s, u"Quarter plan"_s, u"# Goals\n\n- Hire two engineers\n- Ship the **mobile** app"_s, u"Work"_s);
    // Gives the note a parent task, which the card shows as a link and the pane as a chip with the
    // task's title.
    plan.parentId = u"task"_s;
    Node task = testing::openTask(u"task"_s, backend.clock->now());
    task.title = u"Prepare the board meeting"_s;
    seed({task, plan, note(u"shop"_s, u"Groceries"_s, u"Milk, eggs and bread"_s),
        note(u"idea"_s, u"Weekend ideas"_s, u"Hiking or the museum"_s, u"Home"_s, 3)});
    backend.run(state.addNoteFolder(u"Work"_s));
    backend.run(state.addNoteFolder(u"Home"_s));
    QQuickItem *root = loadSection(QSize(1280, 720));
    ASSERT_NE(studio(), nullptr);
    EXPECT_FALSE(studio()->compact());
    EXPECT_TRUE(shown(u"folderColumn"_s));
    EXPECT_TRUE(shown(u"panePlaceholder"_s));
    EXPECT_EQ(item(u"noteList"_s)->x(), 258) << "folders 250 and the divider 8";
    EXPECT_EQ(item(u"noteList"_s)->width(), 380);
    pictures(u"notes-studio-wide-placeholder"_s);

    harness.click(item(u"card_plan"_s));
    EXPECT_EQ(studio()->paneNoteId(), u"plan"_s);
    ASSERT_TRUE(shown(u"readingPane"_s));
    EXPECT_EQ(item(u"paneTitle"_s)->property("text").toString(), u"Quarter plan"_s);
    EXPECT_EQ(item(u"paneTaskChip"_s) != nullptr, true);
    // The label is looked for inside the task chip, so that a label of the same name in another
    // chip cannot answer for it.
    EXPECT_EQ(ViewHarness::findItem(item(u"paneTaskChip"_s), u"paneChipLabel"_s)->property("text").toString(),
        u"Prepare the board meeting"_s);
    pictures(u"notes-studio-wide-open"_s);

    // The task link of a card opens the task on the board.
    QQuickItem *taskLink = ViewHarness::findItem(item(u"card_plan"_s), u"noteCardTask"_s);
    ASSERT_NE(taskLink, nullptr);
    harness.click(taskLink);
    EXPECT_EQ(root->property("openedTask").toString(), u"task"_s);

    harness.click(item(u"foldersHide"_s));
    EXPECT_TRUE(state.notesFoldersCollapsed());
    EXPECT_TRUE(shown(u"foldersStrip"_s));
    EXPECT_FALSE(shown(u"folderColumn"_s));
    // The list moves from 258 to 40, since the narrow strip takes the place of the folder column
    // and its divider.
    EXPECT_EQ(item(u"noteList"_s)->x(), 40);
    pictures(u"notes-studio-wide-collapsed"_s);
    harness.click(item(u"foldersShow"_s));
    EXPECT_FALSE(state.notesFoldersCollapsed());
}

// The cards show the words of a note, whichever markers it was written with.
TEST_F(NotesStudio, CardPreviewsShowTheWordsWithoutMarkers)
{
    seed({note(u"short"_s, u"Short one"_s, u"*Short* and _Short_, with snake_case kept"_s),
        note(u"todo"_s, u"Checklist"_s, u"- [X] Next steps\n- [ ]\n- [x] \\[\\] todo item\n\n---\n\n# Big heading"_s),
        note(u"slides"_s, u"Meeting"_s, u"Send \\*\\*slides\\*\\* to Clara, **bold** ~~struck~~ `code` <u>under</u>"_s),
        note(u"nested"_s, u"Packing"_s, u"* Clothes\n  * Shirts\n1. Leave\n> a *quoted* [link](https://example.org)"_s)});
    loadSection(QSize(1100, 640));
    // The preview is searched within the card of the given note, as the cards use the same object
    // name for it.
    const auto preview = [&](const QString &id) {
        return ViewHarness::findItem(item(u"card_"_s + id), u"noteCardPreview"_s)->property("text").toString();
    };
    EXPECT_EQ(preview(u"short"_s), u"Short and Short, with snake_case kept"_s);
    EXPECT_EQ(preview(u"todo"_s), u"Next steps [] todo item Big heading"_s);
    EXPECT_EQ(preview(u"slides"_s), u"Send **slides** to Clara, bold struck code under"_s);
    EXPECT_EQ(preview(u"nested"_s), u"Clothes Shirts Leave a quoted link"_s);
    pictures(u"notes-studio-previews"_s);
}

TEST_F(NotesStudio, AnEmptyFolderOffersANewNoteAndLoadingShowsTheSpinner)
{
    backend.run(state.addNoteFolder(u"Research"_s));
    loadSection(QSize(1100, 640));
    harness.click(item(u"folder_Research"_s));
    EXPECT_EQ(studio()->selectedFolder(), u"Research"_s);
    EXPECT_TRUE(shown(u"emptyNotice"_s));
    EXPECT_EQ(text(u"emptyHeading"_s), u"Research (0)"_s);
    pictures(u"notes-studio-empty-folder"_s);

    // A load whose server holds its answers stays in progress while the pictures are taken.
    const qint64 server = backend.server().processId();
    ::kill(pid_t(server), SIGSTOP);
    // Started but not waited for: the stopped server cannot answer, so the load stays open while
    // the pictures are taken. The server has to be continued before the load is run to its end
    // below, or that wait would have nothing to end it.
    auto load = state._loadUserData();
    EXPECT_TRUE(ViewHarness::waitFor([&] { return shown(u"emptyLoading"_s); }));
    EXPECT_FALSE(shown(u"emptyNotice"_s));
    pictures(u"notes-studio-loading"_s);
    ::kill(pid_t(server), SIGCONT);
    backend.run(std::move(load));
    setLook(false, false);
    EXPECT_TRUE(shown(u"emptyNotice"_s));
    // Makes "Research" the chosen folder whatever the load did to the choice, because the new note
    // is filed under the chosen folder.
    harness.click(item(u"folder_Research"_s));

    harness.click(item(u"createNote"_s));
    EXPECT_EQ(state.allNotes().size(), 1);
    EXPECT_EQ(state.allNotes().first().area, u"Research"_s);
    ASSERT_TRUE(shown(u"readingPane"_s));
    QQuickItem *title = item(u"paneTitle"_s);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return title->hasActiveFocus(); })) << "the new note's title is focused";
    // The whole title is selected, so the first typed letter replaces the default name.
    EXPECT_EQ(title->property("selectedText").toString(), u"New note"_s);

    // Enter in the title goes on to the body: the title stays one line.
    QQuickItem *body = item(u"noteDocument"_s);
    ASSERT_NE(body, nullptr);
    // End drops the selection first. Then Return arrives with the cursor behind the text, and the
    // unchanged title shows that it was taken as a move to the body and not as input.
    harness.press(Qt::Key_End);
    harness.press(Qt::Key_Return);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return body->hasActiveFocus(); })) << "Enter moves to the body";
    EXPECT_EQ(title->property("text").toString(), u"New note"_s);

    // A click anywhere on the empty body, far below its first line, writes in the body.
    harness.click(title);
    ASSERT_TRUE(title->hasActiveFocus());
    QQuickItem *below = item(u"noteBodyBelowText"_s);
    ASSERT_NE(below, nullptr);
    // The area has to be tall enough for a point 20 above its bottom edge to lie well below the
    // first line of the body.
    ASSERT_GT(below->height(), 100);
    harness.click(below, QPointF(below->width() / 2, below->height() - 20));
    EXPECT_TRUE(body->hasActiveFocus()) << "the body takes the keys";
    for (const char c : QByteArray("Hi"))
        QTest::keyClick(harness.window(), c);
    harness.settle();
    // The keys went to the window, which hands them to the focused item. A title without "Hi"
    // confirms that they did not land there.
    EXPECT_EQ(title->property("text").toString(), u"New note"_s);
    EXPECT_EQ(body->property("text").toString().contains(u"Hi"_s), true);
}

TEST_F(NotesStudio, FolderRowsShowRenameAndDeleteOnlyUnderThePointer)
{
    backend.run(state.addNoteFolder(u"Finance"_s));
    loadSection(QSize(1100, 640));
    EXPECT_FALSE(shown(u"folderRename"_s));
    harness.moveMouse(item(u"folder_Finance"_s));
    // The buttons exist in a row even while they are hidden, so they can be found and asked
    // whether they are visible. Searching inside a row keeps the buttons of the other rows out of
    // the check.
    QQuickItem *finance = item(u"folder_Finance"_s);
    EXPECT_TRUE(ViewHarness::findItem(finance, u"folderRename"_s)->isVisible());
    EXPECT_TRUE(ViewHarness::findItem(finance, u"folderDelete"_s)->isVisible());
    harness.moveMouse(item(u"folder_General Notes"_s));
    QQuickItem *general = item(u"folder_General Notes"_s);
    EXPECT_FALSE(ViewHarness::findItem(finance, u"folderRename"_s)->isVisible());
    EXPECT_TRUE(ViewHarness::findItem(general, u"folderRename"_s)->isVisible());
    EXPECT_FALSE(ViewHarness::findItem(general, u"folderDelete"_s)->isVisible()) << "never deleted";
    // "all" is a filter and not a folder, so the pointer brings up no rename button there.
    harness.moveMouse(item(u"folder_all"_s));
    EXPECT_FALSE(ViewHarness::findItem(item(u"folder_all"_s), u"folderRename"_s)->isVisible());
}

TEST_F(NotesStudio, EachDialogOpensFromItsButtonAndAnswersThroughTheStudio)
{
    seed({note(u"a"_s, u"Budget"_s, std::nullopt, u"Finance"_s)});
    backend.run(state.addNoteFolder(u"Finance"_s));
    loadSection(QSize(1100, 700));

    harness.click(item(u"newFolder"_s));
    ASSERT_TRUE(shown(u"folderNameField"_s));
    EXPECT_EQ(text(u"folderDialogTitle"_s), u"New folder"_s);
    item(u"folderNameField"_s)->setProperty("text", u"Finance"_s);
    harness.click(item(u"primary"_s));
    EXPECT_EQ(text(u"folderDialogError"_s), u"Folder already exists"_s);
    pictures(u"notes-dialog-new-folder"_s);
    item(u"folderNameField"_s)->setProperty("text", u"  Travel "_s);
    // Return is delivered to the focused item, so the field needs the focus first. This covers
    // submitting by key, where the first attempt used the button; "  Travel " is stored as
    // "Travel".
    item(u"folderNameField"_s)->forceActiveFocus();
    harness.press(Qt::Key_Return);
    EXPECT_TRUE(settles([&] { return studio()->dialog().isEmpty(); }));
    EXPECT_EQ(studio()->selectedFolder(), u"Travel"_s);

    // The pointer has to rest on the row before the click, as its rename and delete buttons are
    // hidden otherwise.
    harness.moveMouse(item(u"folder_Finance"_s));
    harness.click(ViewHarness::findItem(item(u"folder_Finance"_s), u"folderRename"_s));
    ASSERT_TRUE(shown(u"folderNameField"_s));
    EXPECT_EQ(text(u"folderNameField"_s), u"Finance"_s);
    pictures(u"notes-dialog-rename-folder"_s);
    harness.click(item(u"cancel"_s));
    // Checks that the view is gone as well as the model's dialog, so that the next dialog is not
    // mistaken for the cancelled one.
    EXPECT_TRUE(settles([&] { return harness.find(u"folderNameField"_s) == nullptr; }));

    harness.moveMouse(item(u"folder_Finance"_s));
    harness.click(ViewHarness::findItem(item(u"folder_Finance"_s), u"folderDelete"_s));
    ASSERT_TRUE(shown(u"confirmText"_s));
    pictures(u"notes-dialog-delete-folder"_s);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(settles([&] { return studio()->dialog().isEmpty(); }));

    // Creating "Travel" made it the chosen folder, which hides the card of "a". Going back to
    // "Finance" brings the card into the list. It is the only note there, so the empty notice
    // appears once it is deleted.
    harness.click(item(u"folder_Finance"_s));
    harness.click(item(u"card_a"_s));
    harness.click(item(u"paneDelete"_s));
    ASSERT_TRUE(shown(u"confirmText"_s));
    EXPECT_EQ(text(u"confirmText"_s), u"\"Budget\" will be permanently deleted."_s);
    pictures(u"notes-dialog-delete-note"_s);
    harness.click(item(u"primary"_s));
    EXPECT_TRUE(settles([&] { return state.findNodeById(u"a"_s) == nullptr; }));
    EXPECT_TRUE(shown(u"emptyNotice"_s));
}

TEST_F(NotesStudio, CompactLayoutShowsChipsThenTheListThenThePaneWithABackRow)
{
    seed({note(u"a"_s, u"Standup"_s, u"Notes of the daily"_s, u"Work"_s), note(u"b"_s, u"Groceries"_s)});
    backend.run(state.addNoteFolder(u"Work"_s));
    QQuickItem *root = loadSection(QSize(600, 760));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(studio()->compact());
    EXPECT_TRUE(shown(u"chipBar"_s));
    EXPECT_FALSE(shown(u"folderColumn"_s));
    EXPECT_FALSE(shown(u"paneArea"_s));
    // Without folder column and pane, the list takes the full 600. The chips above it do the work
    // of the folder rows.
    EXPECT_EQ(item(u"noteList"_s)->width(), 600);
    harness.click(item(u"chip_Work"_s));
    EXPECT_EQ(studio()->selectedFolder(), u"Work"_s);
    pictures(u"notes-studio-compact-list"_s);

    // In the compact layout the pane replaces the list and the chips instead of standing beside
    // them, and the back row leads back to the list.
    harness.click(item(u"card_a"_s));
    EXPECT_TRUE(shown(u"backRow"_s));
    EXPECT_TRUE(shown(u"readingPane"_s));
    EXPECT_FALSE(shown(u"noteList"_s));
    EXPECT_FALSE(shown(u"chipBar"_s));
    pictures(u"notes-studio-compact-pane"_s);
    harness.click(item(u"backRow"_s));
    EXPECT_EQ(studio()->paneNoteId(), QString());
    EXPECT_TRUE(shown(u"noteList"_s));
}

TEST_F(NotesStudio, DraggingACardOntoAnotherFolderMovesTheNote)
{
    seed({note(u"a"_s, u"Standup"_s, u"Daily notes"_s), note(u"b"_s, u"Groceries"_s)});
    backend.run(state.addNoteFolder(u"Work"_s));
    loadSection(QSize(1100, 640));
    QQuickItem *card = item(u"card_a"_s);
    QQuickItem *target = item(u"folder_Work"_s);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(target, nullptr);
    QQuickWindow *window = harness.window();
    // Mouse events are given in window coordinates, so the points on the card and the folder row
    // are mapped from each item into the scene.
    const QPoint from = card->mapToScene(QPointF(60, 20)).toPoint();
    const QPoint to = target->mapToScene(QPointF(40, 18)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    // The pointer travels in twelve steps, because a drag starts only after some movement and the
    // rows under it react to moves, not to a jump. Step 6 is halfway, and step 12 lands exactly on
    // the target, where the button is released.
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(window, from + (to - from) * step / 12);
        harness.settle();
    }
    EXPECT_TRUE(shown(u"noteDragCopy_a"_s));
    EXPECT_TRUE(target->property("dropTarget").toBool()) << "the folder row lights up under the card";
    // The card left in the list fades while its copy follows the pointer.
    EXPECT_LT(card->childItems().first()->opacity(), 0.5);
    pictures(u"notes-studio-drag-over-folder"_s);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    harness.settle();
    EXPECT_EQ(state.findNodeById(u"a"_s)->area, u"Work"_s);
    EXPECT_TRUE(settles([&] { return storedNode(u"a"_s)[u"area"_s].toString() == u"Work"_s; }));
}

// A new user's walk on a fresh backend: a folder, a note with a heading and a list, moved into
// the folder, found by search, and found unchanged by the next start.
TEST_F(NotesStudio, ANewUsersNoteSurvivesARestart)
{
    NotesStudioModel studio;
    studio.showCreateFolderDialog();
    submit(studio, u"Recipes"_s);
    // Creating the folder has chosen it. Going back to "all" puts the new note into "General
    // Notes" first, so that the drop further down is a real move.
    studio.selectFolder(u"all"_s);
    studio.createNewNote();
    const QString id = studio.selectedNoteId();
    {
        // The pane lives only for this block. The 400 ms have passed before it goes, so the texts
        // are saved by the normal wait.
        NotesReadingPaneModel pane;
        pane.setNoteId(id);
        pane.titleEdited(u"Pancakes"_s);
        pane.bodyEdited(u"# Pancakes\n\n- 2 eggs\n- 250 ml milk"_s);
        backend.clock->advance(400ms);
    }
    studio.dropNote(u"Recipes"_s, id);
    studio.setSearchQuery(u"MILK"_s);
    EXPECT_EQ(visibleIds(studio), QStringList {id});
    // The title was saved before the note was moved, so once the stored row shows the new folder,
    // the title is compared without another wait.
    EXPECT_TRUE(settles([&] { return storedNode(id)[u"area"_s].toString() == u"Recipes"_s; }));
    EXPECT_EQ(state.findNodeById(id)->title, u"Pancakes"_s);
    EXPECT_EQ(storedNode(id)[u"title"_s].toString(), u"Pancakes"_s);

    // A second state on the same backend stands for the next start. It shares no nodes with the
    // first one, so whatever it finds after loading came from the server.
    AppState restarted {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    backend.run(restarted._loadUserData());
    const Node *found = restarted.findNodeById(id);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title, u"Pancakes"_s);
    EXPECT_EQ(found->body, u"# Pancakes\n\n- 2 eggs\n- 250 ml milk"_s);
    EXPECT_EQ(found->area, u"Recipes"_s);
    EXPECT_TRUE(restarted.listedNoteFolders().contains(u"Recipes"_s));
    NotesStudioModel again;
    // A studio reads the app's own state unless it is given another, so it has to be pointed at
    // the restarted one. It is declared after that state and therefore destroyed before it.
    again.setState(&restarted);
    again.setSearchQuery(u"pancakes"_s);
    EXPECT_EQ(visibleIds(again), QStringList {id});
}

} // namespace
} // namespace kirt
