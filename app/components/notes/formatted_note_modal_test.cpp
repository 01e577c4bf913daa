/*
 * Tests the note window's model on two levels. The size tests need only a bare state and check the
 * bounds arithmetic and the layout shares against fixed numbers. The saving tests run on a
 * signed-in local backend with a hand-driven clock: the fixture seeds five nodes, reloads them
 * into the state and opens one note, and the tests then edit, pick or close and read the result
 * from the state, the backend's rows or both. Delayed saves are brought about by advancing that
 * clock.
 */
#include "formatted_note_modal_model.h"

#include "functions/facets.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/write_tracking_node_store.h"
#include "integrations/sync_coordinator.h"
#include "testing/node_fixture.h"
#include "testing/node_writes.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// One screen size with its expected bounds. The name becomes the end of the test's name, so it may
// hold only letters, digits and underscores.
struct BoundsCase {
    const char *screen;
    QSizeF size;
    NoteWindowBounds bounds;
};

class NoteWindowSize : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(NoteWindowSize, StaysOnTheScreenAndNeverInvertsItsRange)
{
    const BoundsCase &c = GetParam();
    const NoteWindowBounds bounds = noteWindowBounds(c.size);
    EXPECT_EQ(bounds.minWidth, c.bounds.minWidth);
    EXPECT_EQ(bounds.maxWidth, c.bounds.maxWidth);
    EXPECT_EQ(bounds.minHeight, c.bounds.minHeight);
    EXPECT_EQ(bounds.maxHeight, c.bounds.maxHeight);
    // The bounds feed std::clamp, whose behaviour is undefined for a minimum above the maximum.
    EXPECT_LE(bounds.minWidth, bounds.maxWidth);
    EXPECT_LE(bounds.minHeight, bounds.maxHeight);
}

// The rows reach the edges: 400 − 32 = 368 is below the floor of 480 and so sets both widths, 20 −
// 32 is negative and becomes 0, a height of exactly 420 still counts as small and gives 760, and
// 425 − 32 = 393 is raised to 400.
INSTANTIATE_TEST_SUITE_P(NoteWindow, NoteWindowSize, ::testing::Values(
    BoundsCase {"desktop", {1600, 1000}, {480, 1568, 400, 968}},
    BoundsCase {"narrow", {900, 800}, {480, 868, 400, 768}},
    BoundsCase {"phoneWide", {400, 700}, {368, 368, 400, 668}},
    BoundsCase {"tiny", {20, 300}, {0, 0, 400, 760}},
    BoundsCase {"exactly420High", {1200, 420}, {480, 1168, 400, 760}},
    BoundsCase {"lowerThan432", {1200, 425}, {480, 1168, 400, 400}}),
    [](const ::testing::TestParamInfo<BoundsCase> &info) { return std::string(info.param.screen); });

TEST(NoteWindowSize, ShowsTheRequestWithinTheBoundsAndStoresOnlyClampedDrags)
{
    AppState state;
    FormattedNoteModalModel window;
    window.setState(&state);
    window.setScreenWidth(900);
    window.setScreenHeight(800);
    EXPECT_EQ(window.shownSize(), QSizeF(868, 760)) << "1040 × 760 until the first drag, shown clamped";
    EXPECT_EQ(window.requestedSize(), QSizeF(1040, 760));

    // 1040 − 1000 = 40 is raised to 480; a drag of 0 leaves the height request alone.
    window.resizeBy(-1000, 0);
    EXPECT_EQ(window.requestedSize(), QSizeF(480, 760));
    // Counts from the stored 480, giving 530, while 760 + 30 = 790 is cut to 768, the limit on a
    // screen 800 high.
    window.resizeBy(50, 30);
    EXPECT_EQ(window.shownSize(), QSizeF(530, 768));
    window.resizeBy(0, -2000);
    EXPECT_EQ(window.shownHeight(), 400);

    window.setScreenWidth(400);
    EXPECT_EQ(window.shownWidth(), 368) << "a screen 400 wide holds a window of exactly 368";
}

struct CompactCase {
    double screenWidth;
    bool compact;
    int title;
    int folder;
    int parent;
};

class NoteWindowCompact : public ::testing::TestWithParam<CompactCase> {};

TEST_P(NoteWindowCompact, BelowAShownWidthOf600TheBoxesShareThreeTwoTwo)
{
    const CompactCase &c = GetParam();
    AppState state;
    FormattedNoteModalModel window;
    window.setState(&state);
    window.setScreenWidth(c.screenWidth);
    window.setScreenHeight(800);
    EXPECT_EQ(window.compact(), c.compact);
    EXPECT_EQ(window.titleShare(), c.title);
    EXPECT_EQ(window.folderShare(), c.folder);
    EXPECT_EQ(window.parentShare(), c.parent);
}

// 632 − 32 = 600 is not below 600 and stays wide; 631 gives 599 and is compact.
INSTANTIATE_TEST_SUITE_P(NoteWindow, NoteWindowCompact, ::testing::Values(
    CompactCase {1400, false, 5, 2, 3}, CompactCase {632, false, 5, 2, 3}, CompactCase {631, true, 3, 2, 2},
    CompactCase {400, true, 3, 2, 2}));

using testing::waitForWrites;

// The window over a signed-in user's board on the local backend: a task, a goal, a link, the
// note being edited and another note.
class NoteWindowSaves : public ::testing::Test {
protected:
    // The order matters: the rows are seeded before the reload, and the window gets its state and
    // note only after it, since setNoteId() looks the note up at that moment and would load a
    // blank one.
    NoteWindowSaves()
    {
        state._setActiveWorkspaceId(backend.workspace);
        TextLookup::instance()->setGerman(false);
        const QDateTime created = backend.clock->now().addDays(-3);
        QJsonArray rows;
        for (const auto &[id, facet, title] : {std::tuple {u"t1"_s, u"task"_s, u"Plan the trip"_s},
                 std::tuple {u"g1"_s, u"goal"_s, u"Run a marathon"_s}, std::tuple {u"l1"_s, u"link"_s, u"Map"_s},
                 std::tuple {u"n2"_s, u"note"_s, u"Packing list"_s}, std::tuple {u"n1"_s, u"note"_s, u"Ideas"_s}}) {
            Node node = testing::openTask(id, created);
            node.title = title;
            node.kind = facet;
            node.facets = {facet};
            node.workspaceId = backend.workspace;
            if (id == u"n1"_s) {
                node.body = u"First line"_s;
                node.area = u"Travel"_s;
                node.parentId = u"t1"_s;
            }
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        backend.run(state._reloadNodesFromServer());
        window.setState(&state);
        window.setScreenWidth(1400);
        window.setScreenHeight(900);
        window.setNoteId(u"n1"_s);
    }
    // The text lookup is shared by the whole process, so it is set back to German after each test.
    ~NoteWindowSaves() override
    {
        state._cancelNodeWrites();
        TextLookup::instance()->setGerman(true);
    }

    // Dereferences without a check, so the id must exist. The reference leads into the state;
    // tests that compare before and after take a copy.
    const Node &stored(const QString &id) const { return *state.findNodeById(id); }
    // Waits, moves the clock by the state's own write delay and waits again, so a change made just
    // before has reached the backend. A missing row gives an empty object, whose values are
    // undefined rather than null, so the isNull() checks fail on it instead of passing by
    // accident.
    QJsonObject backendRow(const QString &id)
    {
        waitForWrites(state, *backend.clock);
        backend.clock->advance(AppState::nodeWriteDelay);
        waitForWrites(state, *backend.clock);
        const QJsonArray rows = backend.rows(u"nodes?id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // The order matters: the state holds pointers to the backend's parts and the messenger, and
    // the window, destroyed first, can still save into a living state.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    FormattedNoteModalModel window;
};

TEST_F(NoteWindowSaves, LoadsTheNotesFieldsAndOffersNoNoteAsParent)
{
    EXPECT_EQ(window.title(), u"Ideas"_s);
    EXPECT_EQ(window.body(), u"First line"_s);
    EXPECT_EQ(window.folder(), u"Travel"_s);
    EXPECT_TRUE(window.hasParent());
    EXPECT_EQ(window.parentTitle(), u"Plan the trip"_s);
    EXPECT_EQ(window.parentLabel(), facetLabel(u"task"_s, false));

    Node tagged = testing::openTask(u"x1"_s, backend.clock->now());
    // The note facet comes second, so a check of the first facet alone would let this node
    // through.
    tagged.facets = {u"task"_s, u"note"_s};
    state._nodes(state.nodes() + QList<Node> {tagged});
    QStringList ids;
    for (const Node &node : window.candidateParents())
        ids << node.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList {u"g1"_s, u"l1"_s, u"t1"_s})) << "not the note itself, no node with the note facet";
}

TEST_F(NoteWindowSaves, BlankTitleAndBodyAreSavedAsUntitledAndNoBody)
{
    window.editTitle(u"   "_s);
    window.editBody(u" \n\t \n"_s);
    window.saveAndClose();
    EXPECT_EQ(stored(u"n1"_s).title, u"Untitled Note"_s);
    EXPECT_EQ(stored(u"n1"_s).body, std::nullopt);
    const QJsonObject row = backendRow(u"n1"_s);
    EXPECT_EQ(row.value(u"title"_s).toString(), u"Untitled Note"_s);
    EXPECT_TRUE(row.value(u"body"_s).isNull()) << "a blank body is unset, not stored as \"\"";
}

TEST_F(NoteWindowSaves, TitleAndBodyAreSavedTrimmed)
{
    window.editTitle(u"  Trip ideas  "_s);
    window.editBody(u"\n- pack light\n\n"_s);
    window.saveAndClose();
    const QJsonObject row = backendRow(u"n1"_s);
    EXPECT_EQ(row.value(u"title"_s).toString(), u"Trip ideas"_s);
    EXPECT_EQ(row.value(u"body"_s).toString(), u"- pack light"_s);
}

TEST_F(NoteWindowSaves, DetachingOrTheNoneEntryThenClosingSavesNoParent)
{
    for (const bool detach : {true, false}) {
        // Gives the note its parent again for the second round. Going to n2 and back is needed
        // because setNoteId() ignores the id already shown and would keep the detached parent.
        state.updateNode(stored(u"n1"_s).copyWith({.parentId = u"t1"_s}));
        window.setNoteId(u"n2"_s);
        window.setNoteId(u"n1"_s);
        ASSERT_TRUE(window.hasParent());
        if (detach)
            window.detachParent();
        else
            window.chooseParent(QString());
        EXPECT_EQ(stored(u"n1"_s).parentId, std::nullopt) << "saved at once";
        EXPECT_FALSE(window.hasParent());
        EXPECT_EQ(window.parentTitle(), u"Standalone note"_s);
    }
    window.saveAndClose();
    EXPECT_EQ(stored(u"n1"_s).parentId, std::nullopt);
    EXPECT_TRUE(backendRow(u"n1"_s).value(u"parent_id"_s).isNull());
}

TEST_F(NoteWindowSaves, AParentThatMatchesNoNodeShowsStandaloneAndIsKept)
{
    state.updateNode(stored(u"n1"_s).copyWith({.parentId = u"gone"_s}));
    // The fixture's window already shows n1 with its former parent, so a fresh window is needed to
    // load the changed one.
    FormattedNoteModalModel other;
    other.setState(&state);
    other.setNoteId(u"n1"_s);
    EXPECT_FALSE(other.hasParent());
    EXPECT_EQ(other.parentTitle(), u"Standalone note"_s);
    other.editTitle(u"Ideas, revised"_s);
    other.saveAndClose();
    EXPECT_EQ(stored(u"n1"_s).parentId, u"gone"_s);
    EXPECT_EQ(stored(u"n1"_s).title, u"Ideas, revised"_s);
}

TEST_F(NoteWindowSaves, PickingAParentOrAFolderSavesAtOnce)
{
    window.chooseParent(u"g1"_s);
    EXPECT_EQ(stored(u"n1"_s).parentId, u"g1"_s);
    EXPECT_EQ(window.parentTitle(), u"Run a marathon"_s);
    EXPECT_EQ(window.parentColor(), state.getFacetColor(u"goal"_s));
    window.chooseFolder(u"General Notes"_s);
    EXPECT_EQ(stored(u"n1"_s).area, u"General Notes"_s);
    const QJsonObject row = backendRow(u"n1"_s);
    EXPECT_EQ(row.value(u"parent_id"_s).toString(), u"g1"_s);
    EXPECT_EQ(row.value(u"area"_s).toString(), u"General Notes"_s);
}

// The second edit at 300 ms moves the save to 700 ms: at 699 ms the state still has the old title,
// and the last 1 ms triggers the save.
TEST_F(NoteWindowSaves, TypingIsSaved400msAfterTheLastKeystroke)
{
    window.editTitle(u"I"_s);
    backend.clock->advance(300ms);
    window.editTitle(u"Id"_s);
    EXPECT_TRUE(window.saving());
    EXPECT_EQ(window.saveStateText(), u"Saving…"_s);
    backend.clock->advance(399ms);
    EXPECT_EQ(stored(u"n1"_s).title, u"Ideas"_s) << "a new keystroke restarts the wait";
    backend.clock->advance(1ms);
    EXPECT_EQ(stored(u"n1"_s).title, u"Id"_s);
    EXPECT_FALSE(window.saving());
    EXPECT_EQ(window.saveStateText(), u"Saved"_s);
}

TEST_F(NoteWindowSaves, AFolderPickedWhileTypingSavesEverythingOnceAndNothingFollows)
{
    window.editTitle(u"Trip"_s);
    window.editBody(u"Pack light"_s);
    backend.clock->advance(100ms);
    window.chooseFolder(u"Holidays"_s);
    const Node saved = stored(u"n1"_s);
    EXPECT_EQ(saved.title, u"Trip"_s);
    EXPECT_EQ(saved.body, u"Pack light"_s);
    EXPECT_EQ(saved.area, u"Holidays"_s);
    EXPECT_FALSE(window.saving());
    // The typing's timer was due at 400 ms; had it survived the folder choice, updatedAt would
    // have moved by now.
    backend.clock->advance(1000ms);
    EXPECT_EQ(stored(u"n1"_s).updatedAt, saved.updatedAt) << "the typing's own save was cancelled";
}

TEST_F(NoteWindowSaves, OpeningAndClosingWithoutAnEditRefreshesTheTimes)
{
    // Moves the clock away from the loaded times, so that renewed times can be told apart.
    backend.clock->advance(5min);
    const Node before = stored(u"n1"_s);
    window.saveAndClose();
    const Node after = stored(u"n1"_s);
    EXPECT_EQ(after.updatedAt, backend.clock->now());
    EXPECT_EQ(after.touchedAt, backend.clock->now());
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.body, before.body);
    EXPECT_EQ(after.parentId, before.parentId);
}

TEST_F(NoteWindowSaves, AStarGivenFromTheBoardSurvivesTheClose)
{
    window.editTitle(u"Ideas for May"_s);
    // The starred copy still has the old title, as the typing is not saved yet. The close must
    // therefore take the stars and the tag from the state and the title from the window.
    Node starred = stored(u"n1"_s);
    starred.stars = 3;
    starred.tagIds = {u"tag-1"_s};
    state.updateNode(starred);
    backend.clock->advance(100ms);
    window.saveAndClose();
    EXPECT_EQ(stored(u"n1"_s).stars, 3);
    EXPECT_EQ(stored(u"n1"_s).tagIds, QStringList {u"tag-1"_s});
    EXPECT_EQ(stored(u"n1"_s).title, u"Ideas for May"_s);
    EXPECT_EQ(backendRow(u"n1"_s).value(u"stars"_s).toInteger(), 3);
}

TEST_F(NoteWindowSaves, APendingEditIsSavedOnEveryRoadOut)
{
    // Escape closes the window without the close button's save.
    window.editBody(u"Typed just now"_s);
    backend.clock->advance(100ms);
    window.closed();
    EXPECT_EQ(stored(u"n1"_s).body, u"Typed just now"_s);
    // A second report of closing returns at once, because _closed is set.
    window.closed();

    // Torn down without closing.
    auto torn = std::make_unique<FormattedNoteModalModel>();
    torn->setState(&state);
    torn->setNoteId(u"n2"_s);
    torn->editTitle(u"Packing list for May"_s);
    // The clock has not moved since the edit, so the title can only have been written by the
    // destructor.
    torn.reset();
    EXPECT_EQ(stored(u"n2"_s).title, u"Packing list for May"_s);
}

TEST_F(NoteWindowSaves, SigningOutSendsTheTypingAndClosesTheWindow)
{
    QSignalSpy closing(&window, &FormattedNoteModalModel::closeRequested);
    window.editTitle(u"Before leaving"_s);
    // Well short of the 400 ms, so the typing is still waiting when the sign-out starts and
    // depends on the save made as pending edits are flushed.
    backend.clock->advance(100ms);
    backend.run(state.signOut());
    EXPECT_FALSE(window.saving());
    EXPECT_TRUE(backend.waitUntil([&] { return closing.size() == 1; })) << "the window closes with the session";
    const QJsonArray rows = backend.rows(u"nodes?id=eq.n1"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"title"_s).toString(), u"Before leaving"_s);
}

} // namespace
} // namespace kirt
