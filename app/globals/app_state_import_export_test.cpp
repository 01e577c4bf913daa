// Import and export through the application state, against the local backend.

#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "globals/workspace_controller.h"
#include "integrations/file_dialogs.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The desktop's dialogs, answered by the test.
class AnsweringDialogs final : public FileDialogs {
public:
    // While this is empty, pickAndImportFile reports a cancelled import, which stands for a dialog
    // closed without a choice.
    std::optional<ChosenFile> openAnswer;
    std::optional<QString> saveAnswer;
    // Keeps the name offered to the save dialog, so that a test can check it after the export has
    // run.
    QString lastSuggestion;

    // The object is the current set of dialogs from its construction to its destruction, so a test
    // declares it before the first call that opens a dialog and keeps it in scope until that call
    // is done.
    AnsweringDialogs() { setCurrent(this); }
    ~AnsweringDialogs() override { setCurrent(nullptr); }

    // The answers are copied first: a member named in co_return is moved from by GCC 12.
    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup>) override
    {
        std::optional<ChosenFile> answer = openAnswer;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, std::optional<FileTypeGroup>) override
    {
        lastSuggestion = suggestedName;
        std::optional<QString> answer = saveAnswer;
        co_return answer;
    }
};

// Builds a header line and then one row per item, so the number of rows equals the number of items
// an import should find. A count of 2 gives the rows "Item 0,line" and "Item 1,line" under the
// header.
QByteArray csvOfTitles(int count)
{
    QByteArray csv = "title,notes\n";
    for (int i = 0; i < count; ++i)
        csv += "Item " + QByteArray::number(i) + ",line\n";
    return csv;
}

class ImportExport : public ::testing::Test {
protected:
    // The constructor body runs after the members below are built, so the messenger already has a
    // live host when the first test step can raise a message.
    ImportExport() { messenger.mount(&host); }
    // Onboarding work may still be running when a test ends. The events are pumped here, for at
    // most five seconds, because the members are destroyed only after this body, and the work
    // needs both the state and the backend to finish.
    ~ImportExport() override
    {
        QElapsedTimer waited;
        waited.start();
        while (state.onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // Waits for two things, the end of the load and an active workspace, since the tests read both
    // the board and the workspace id straight afterwards. A failed ASSERT here leaves only this
    // helper; the test that called it goes on.
    void load()
    {
        state.startSession();
        ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
    }
    // Counts on the board in memory, by the id prefix that imported items carry. Its partner
    // importedStored counts the same prefix in the backend, and the tests compare the two to see
    // that board and store agree.
    qsizetype importedLocally() const
    {
        return std::count_if(state.nodes().cbegin(), state.nodes().cend(),
            [](const Node &node) { return node.id.startsWith(u"node-imp-"_s); });
    }
    // The prefix is expressed as a half-open range: in ASCII the full stop comes directly after
    // the hyphen, so ids from "node-imp-" up to but not including "node-imp." are the ones that
    // start with "node-imp-".
    qsizetype importedStored() { return backend.rows(u"nodes?select=id&id=gte.node-imp-&id=lt.node-imp."_s).size(); }

    // The order of these members matters. The state holds pointers to the client, the sync
    // coordinator and the messenger, so it is declared last: it is built after them and destroyed
    // before them.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

// The bundle is built by hand, which leaves file parsing out of the test. Each of the three items
// carries one concern: the first tags and a project from the file, the second a project from
// outside it, the third a body with images.
TEST_F(ImportExport, TagsMapToTheWorkspacesProjectsStayWithTheFileAndBodiesOwnNoStoredFiles)
{
    load();
    const std::optional<Tag> work = backend.run(state.createTag(u"Work"_s));
    ASSERT_TRUE(work);
    Project old;
    old.id = u"proj-old"_s;
    old.name = u"Old"_s;
    backend.run(state.addProject(old));

    const QDateTime now = QDateTime::currentDateTime();
    ImportBundle bundle;
    bundle.source = u"kirt_json"_s;
    bundle.projects = {{{u"id"_s, u"proj-imp-1"_s}, {u"name"_s, u"Imported"_s}, {u"color"_s, u"#112233"_s}}};
    // The first tag differs from the workspace's "Work" in case alone and must map to that
    // existing tag, while "Fresh" has no match and must be created.
    bundle.tags = {{{u"id"_s, u"tag-a"_s}, {u"name"_s, u"work"_s}, {u"icon"_s, u"hash"_s}},
        {{u"id"_s, u"tag-b"_s}, {u"name"_s, u"Fresh"_s}, {u"icon"_s, u"star"_s}}};
    bundle.areas = {u"Imported folder"_s};
    Node tagged = testing::openTask(u"node-imp-1-0"_s, now);
    // The last id has no entry in the bundle's tags, so it has nothing to map to and must be
    // missing from the result.
    tagged.tagIds = {u"tag-a"_s, u"tag-b"_s, u"tag-not-in-file"_s};
    tagged.projectId = u"proj-imp-1"_s;
    // This project does exist in the workspace, yet the bundle does not bring it. The reference
    // would resolve, so the test shows that the bundle decides and not the workspace.
    Node elsewhere = testing::openTask(u"node-imp-1-1"_s, now);
    elsewhere.projectId = u"proj-old"_s;
    elsewhere.project = u"Old"_s;
    Node note = testing::openTask(u"node-imp-1-2"_s, now);
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    // One image points at a stored file in another node's folder, the other at the web. The first
    // link must go while its alternative text "plan" stays readable; the second must be left as it
    // is.
    note.body = u"Intro\n\n![plan](kirt-file://"_s + backend.workspace + u"/node-other/plan.png)\n\n"
                    u"![](https://example.com/web.png)\n\nOutro"_s;
    bundle.items = {tagged, elsewhere, note};
    bundle.links = {{{u"from_node"_s, tagged.id}, {u"to_node"_s, elsewhere.id}, {u"type"_s, u"related"_s}}};

    EXPECT_EQ(backend.run(state.importBundle(bundle)), 3);
    EXPECT_FALSE(state.importRunning());

    // findNodeById returns a pointer into the state's own list, so a, b and c are read before the
    // undo below replaces that list.
    const Node *a = state.findNodeById(tagged.id);
    ASSERT_TRUE(a);
    const std::optional<Tag> fresh = state.getTagByName(u"Fresh"_s);
    ASSERT_TRUE(fresh);
    // The file's tag ids are replaced by the workspace's ids in the order the item listed them, so
    // the whole list is compared and not just its members.
    EXPECT_EQ(a->tagIds, (QStringList {work->id, fresh->id}));
    EXPECT_EQ(a->projectId, u"proj-imp-1"_s);
    const Node *b = state.findNodeById(elsewhere.id);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->projectId) << "a project the file did not bring is not kept";
    EXPECT_FALSE(b->project);
    const Node *c = state.findNodeById(note.id);
    ASSERT_TRUE(c && c->body);
    EXPECT_FALSE(c->body->contains(u"kirt-file://"_s)) << qPrintable(*c->body);
    EXPECT_TRUE(c->body->contains(u"Intro"_s) && c->body->contains(u"plan"_s) && c->body->contains(u"Outro"_s));
    EXPECT_TRUE(c->body->contains(u"https://example.com/web.png"_s));

    EXPECT_TRUE(state.listedNoteFolders().contains(u"Imported folder"_s));
    EXPECT_TRUE(state.getProjectById(u"proj-imp-1"_s));
    EXPECT_EQ(state.getEdgesForNode(tagged.id).size(), 1);
    EXPECT_EQ(importedStored(), 3);
    EXPECT_EQ(backend.rows(u"projects?select=id&id=eq.proj-imp-1"_s).size(), 1);
    EXPECT_EQ(backend.rows(u"edges?select=type"_s).size(), 1);

    // The whole import is one step back.
    backend.run(state.undo());
    EXPECT_EQ(importedLocally(), 0);
    EXPECT_EQ(importedStored(), 0);
}

TEST_F(ImportExport, WhenNoItemIsWrittenTheImportSaysSoAndTheBoardShowsWhatTheBackendHas)
{
    load();
    // Imported ids start with this prefix, so requests that carry one are refused while the rest
    // of the session can still talk to the backend.
    backend.server().failRequestsContaining({u"node-imp-"_s});
    const ImportOutcome outcome = backend.run(state.importFileBytes(csvOfTitles(3), u"tasks.csv"_s));
    EXPECT_EQ(outcome.errorKey, u"import_error_write"_s);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(state.importRunning());
    EXPECT_EQ(importedStored(), 0);
    EXPECT_EQ(importedLocally(), 0) << "the reload after the failed writes found none of them";
    EXPECT_TRUE(state.errorLog().join(u'\n').contains(u"importing an item"_s));
    // Ends the forced failures before the fixture's destructor waits for the state to settle.
    backend.server().failRequestsContaining({});
}

// One file size in bytes, and whether the import must refuse it for its size.
struct SizeCase {
    qint64 bytes;
    bool tooLarge;
};
class ImportFileSize : public ImportExport, public ::testing::WithParamInterface<SizeCase> {};

// The two sizes sit on either side of the edge: a file of exactly importFileLimit bytes passes the
// size check and fails later for its content, and one byte more fails for its size.
TEST_P(ImportFileSize, TenMebibytesAreTheLimit)
{
    load();
    const ImportOutcome outcome = backend.run(state.importFileBytes(QByteArray(GetParam().bytes, 'a'), u"big.csv"_s));
    // Comparing the two booleans covers both cases in one line: the size error must appear when
    // expected and must not appear otherwise, where another error key is fine.
    EXPECT_EQ(outcome.errorKey == u"import_error_too_large"_s, GetParam().tooLarge) << outcome.errorKey.value_or(u"none"_s).toStdString();
    EXPECT_TRUE(outcome.errorKey) << "a file of one letter repeated holds no tasks either way";
}

INSTANTIATE_TEST_SUITE_P(ImportExport, ImportFileSize,
    ::testing::Values(SizeCase {AppState::importFileLimit, false}, SizeCase {AppState::importFileLimit + 1, true}));

TEST_F(ImportExport, ACancelledImportKeepsWhatWasWrittenListedAndOneUndoTakesItBack)
{
    load();
    // Two full batches and 200 items more, so that a cancel after the first batch still leaves
    // work undone. With one batch written, importBatchSize + 200 items remain to be reported as
    // skipped.
    const int total = int(AppState::importBatchSize) * 2 + 200;
    // The cancel is asked for from the change signal, as soon as a written count shows. That is in
    // the middle of the import, and a cancel before the first write would leave nothing for the
    // undo to prove.
    QObject::connect(&state, &AppState::changed, &state, [this] {
        if (state.importRunning() && state.importWrittenCount() > 0)
            state.cancelImport();
    });
    double progressSeen = 0;
    QObject::connect(&state, &AppState::changed, &state, [&] { progressSeen = std::max(progressSeen, state.importProgress()); });
    const ImportOutcome outcome = backend.run(state.importFileBytes(csvOfTitles(total), u"tasks.csv"_s));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.errorKey);
    EXPECT_GT(outcome.count, 0);
    EXPECT_LT(outcome.count, total);
    EXPECT_EQ(outcome.count % AppState::importBatchSize, 0) << "a cancel takes effect between two batches";
    // Written and skipped items must add up to the whole file, so none is lost from the report.
    EXPECT_EQ(outcome.skipped, total - outcome.count);
    EXPECT_GT(progressSeen, 0);
    EXPECT_LT(progressSeen, 1);
    EXPECT_EQ(importedLocally(), outcome.count) << "the board holds exactly what was written";
    EXPECT_EQ(importedStored(), outcome.count);

    backend.run(state.undo());
    EXPECT_EQ(importedLocally(), 0);
    EXPECT_EQ(importedStored(), 0);
}

TEST_F(ImportExport, APickedFileIsImportedAndACancelledDialogChangesNothing)
{
    load();
    // The dialogs have no answer yet, so the first call takes the cancelled path; the second call
    // uses the same object with an answer set.
    QTemporaryDir dir;
    AnsweringDialogs dialogs;
    const ImportOutcome none = backend.run(state.pickAndImportFile());
    EXPECT_TRUE(none.cancelled);
    EXPECT_EQ(none.count, 0);

    const QString path = dir.filePath(u"tasks.csv"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The blank line between the two titles is not an item, which is why four lines give a count
    // of 2.
    file.write("title\nOne\n\nTwo\n");
    // Closing flushes the buffered text to disk, where the import reads it.
    file.close();
    dialogs.openAnswer = ChosenFile {path, u"text/csv"_s};
    const ImportOutcome outcome = backend.run(state.pickAndImportFile());
    EXPECT_EQ(outcome.count, 2);
    EXPECT_FALSE(outcome.errorKey);
    EXPECT_EQ(importedStored(), 2);
}

TEST_F(ImportExport, AnExportOfAllWorkspacesTakesTheActiveOneFromMemoryAndTheOthersAsStored)
{
    Node mine = testing::openTask(u"node-mine"_s, QDateTime::currentDateTime());
    mine.title = u"Stored title"_s;
    mine.workspaceId = backend.workspace;
    // Seeded before the load, so the session brings this node onto the board.
    backend.seed(u"nodes"_s, {mine.toJson()});
    load();
    const std::optional<Workspace> other = backend.run(state.createWorkspace(u"Other"_s, u"#445566"_s));
    ASSERT_TRUE(other);
    // A new workspace opens at once; the export is made from the first one again.
    backend.run(state.switchWorkspace(backend.workspace));
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && !state.isSwitchingWorkspace(); }));
    ASSERT_EQ(state.activeWorkspaceId(), backend.workspace);
    ASSERT_TRUE(state.findNodeById(mine.id));
    Node theirs = testing::openTask(u"node-theirs"_s, QDateTime::currentDateTime());
    theirs.title = u"In the other workspace"_s;
    theirs.workspaceId = other->id;
    // Seeded after the first workspace is loaded again, and for the other one, so this node is in
    // the backend and not on the board. The export can get it only by asking the backend.
    backend.seed(u"nodes"_s, {theirs.toJson()});

    Node edited = *state.findNodeById(mine.id);
    edited.title = u"Changed, not yet sent"_s;
    state.updateNode(edited);
    // The edit must still be waiting here. Had it been sent, memory and backend would hold the
    // same title and the check below could not tell which of them was used.
    ASSERT_TRUE(state.hasPendingNodeWrite(mine.id));

    const QList<ExportWorkspace> collected = backend.run(state.collectExportWorkspaces(true));
    ASSERT_EQ(collected.size(), 2);
    for (const ExportWorkspace &workspace : collected) {
        ASSERT_EQ(workspace.items.size(), 1) << qPrintable(workspace.name);
        if (workspace.id == backend.workspace)
            EXPECT_EQ(workspace.items.first().title, u"Changed, not yet sent"_s);
        else
            EXPECT_EQ(workspace.items.first().title, u"In the other workspace"_s);
    }
    // Without the flag, only one workspace is collected.
    EXPECT_EQ(backend.run(state.collectExportWorkspaces(false)).size(), 1);

    QTemporaryDir dir;
    AnsweringDialogs dialogs;
    dialogs.saveAnswer = dir.filePath(u"export.json"_s);
    const QString saved = backend.run(state.exportToFile(u"json"_s, true));
    EXPECT_EQ(saved, *dialogs.saveAnswer);
    EXPECT_TRUE(dialogs.lastSuggestion.startsWith(u"kirt-export-account-"_s)) << qPrintable(dialogs.lastSuggestion);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u"Changed, not yet sent"_s));
    EXPECT_TRUE(text.contains(u"In the other workspace"_s));
    EXPECT_FALSE(state.exportRunning());
}

} // namespace
} // namespace kirt
