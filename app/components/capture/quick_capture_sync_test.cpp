/*
 * Drives QuickCaptureModel against a test backend and checks what reaches its rows and a freshly
 * loaded AppState. A line may have to save new tags first, so submit returns while the model is
 * still busy, and the tests wait for busy to drop before they look at the outcome. The fixture
 * passes created nodes on to HomePageModel, and waitForWrites lets the writes that follow finish
 * before rows are counted.
 */
#include "quick_capture_model.h"

#include "components/home/home_page_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/write_tracking_node_store.h"
#include "models/tag.h"
#include "testing/node_writes.h"
#include "testing/signed_in_backend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A quick capture window of a signed-in user, its captures going to the board as the home page
// sends them: added without selecting, spotlighted.
class QuickCaptureSync : public ::testing::Test {
protected:
    // The connection has to stand before the first submit: without a receiver for created, a
    // captured node would never be added to the state or saved.
    QuickCaptureSync()
    {
        state._setActiveWorkspaceId(backend.workspace);
        backend.run(state._reloadNodesFromServer());
        model.setState(&state);
        model.start(std::optional<Node>());
        QObject::connect(&model, &QuickCaptureModel::created, &home, &HomePageModel::addCreatedNode);
    }

    // Gives the first match, or nullptr when no title fits, so callers assert on the result before
    // they read through it.
    const Node *byTitle(const AppState &in, const QString &title) const
    {
        for (const Node &node : in.nodes()) {
            if (node.title == title)
                return &node;
        }
        return nullptr;
    }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    // Members are built in this order and destroyed in reverse: state points to backend and
    // messenger, and home points to state, so each has to stay below what it uses.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    HomePageModel home {&state, nullptr};
    QuickCaptureModel model;
};

TEST_F(QuickCaptureSync, CapturedTasksAndTheTagsTheyMadeAreOnTheBoardAfterAReload)
{
    QSignalSpy created(&model, &QuickCaptureModel::created);
    model.setText(u"Call Anna #urgent !!"_s);
    model.submit(false);
    ASSERT_TRUE(model.busy()) << "the new tag is being saved";
    // A second Enter while the first capture waits does not capture the line again.
    model.submit(false);
    ASSERT_TRUE(backend.waitUntil([&] { return !model.busy(); }));
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(model.text(), QString());

    model.setText(u"Book hotel #urgent #travel 2h"_s);
    model.submit(false);
    ASSERT_TRUE(backend.waitUntil([&] { return !model.busy(); }));
    ASSERT_EQ(created.count(), 2);
    testing::waitForWrites(state, &*backend.clock);
    ASSERT_TRUE(backend.waitUntil([&] { return backend.rows(u"nodes?select=id"_s).size() == 2; }));

    // A second AppState on the same backend plays the restart: its nodes and tags come from
    // _loadUserData, not from the memory of the state that made the captures.
    AppState restarted {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    backend.run(restarted._loadUserData());
    const std::optional<Tag> urgent = restarted.getTagByName(u"urgent"_s);
    const std::optional<Tag> travel = restarted.getTagByName(u"travel"_s);
    ASSERT_TRUE(urgent);
    ASSERT_TRUE(travel);
    EXPECT_EQ(urgent->icon, u"hash"_s);
    EXPECT_EQ(restarted.tags().size(), 2) << "the tag named twice is made once";

    const Node *call = byTitle(restarted, u"Call Anna"_s);
    const Node *hotel = byTitle(restarted, u"Book hotel"_s);
    ASSERT_NE(call, nullptr);
    ASSERT_NE(hotel, nullptr);
    // The two exclamation marks give 2 stars, and as the line names no duration the estimate is
    // the 30 minute default; the other line's 2h becomes 120.
    EXPECT_EQ(call->stars, 2);
    EXPECT_EQ(call->estimateMin, 30);
    EXPECT_EQ(call->tagIds, QStringList {urgent->id});
    EXPECT_EQ(call->status, u"open"_s);
    EXPECT_EQ(call->workspaceId, backend.workspace);
    EXPECT_FALSE(call->parentId);
    EXPECT_EQ(hotel->estimateMin, 120);
    EXPECT_EQ(hotel->tagIds, (QStringList {urgent->id, travel->id}));
    // The number at the end of the id counts the captures of one started model from zero, so the
    // second line of the same window gets -1.
    EXPECT_TRUE(call->id.endsWith(u"-0"_s));
    EXPECT_TRUE(hotel->id.endsWith(u"-1"_s));
    EXPECT_FALSE(state._selectedNode()) << "a capture is not selected";
}

TEST_F(QuickCaptureSync, AWindowClosedWhileItsTagsAreMadeCapturesNothingAndHandsNothingOver)
{
    QSignalSpy created(&model, &QuickCaptureModel::created);
    model.setText(u"Call Anna #later"_s);
    model.submit(false);
    ASSERT_TRUE(model.busy());
    model.windowClosed();
    ASSERT_TRUE(backend.waitUntil([&] { return !model.busy(); }));
    EXPECT_EQ(created.count(), 0);
    EXPECT_TRUE(state.getTagByName(u"later"_s)) << "the tags made until then stay";

    // The same close while tags are being saved, now on the way to the form. This model is not
    // connected to home; only its switch signal is watched.
    QuickCaptureModel other;
    other.setState(&state);
    other.start(std::optional<Node>());
    QSignalSpy handed(&other, &QuickCaptureModel::switchToFormRequested);
    other.setText(u"Plan #someday"_s);
    other.switchToForm();
    ASSERT_TRUE(other.busy());
    other.windowClosed();
    ASSERT_TRUE(backend.waitUntil([&] { return !other.busy(); }));
    EXPECT_EQ(handed.count(), 0);
    testing::waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.rows(u"nodes?select=id"_s).isEmpty());
}

} // namespace
} // namespace kirt
