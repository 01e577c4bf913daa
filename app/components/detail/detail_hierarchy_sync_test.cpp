/*
 * Runs the detail panel's models against a local backend and checks that their changes are really
 * stored. The fixture seeds a small tree, loads it into one application state and hooks four
 * models to that state. The test reorders, re-parents, comments and links through the models, then
 * waits until the writes arrive. A second state loads from the same backend, and fresh models on
 * it must show the same result.
 */
#include "detail_linked_models.h"
#include "detail_parent_crumb_model.h"
#include "detail_subnodes_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/onboarding_controller.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/node_writes.h"
#include "testing/signed_in_backend.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// The panel's hierarchy sections of a signed-in user, writing through the application state to
// the local backend; a second state loading afresh sees what they did.
class DetailHierarchySync : public ::testing::Test {
protected:
    DetailHierarchySync()
    {
        // Set before the reload below, and the seeded nodes carry the same workspace id.
        state._setActiveWorkspaceId(backend.workspace);
        const QDateTime created = backend.clock->now().addDays(-1);
        const auto node = [&](const QString &id, const std::optional<QString> &parent, const std::optional<QString> &group,
                              double order) {
            Node made = testing::openTask(id, created);
            made.title = u"Title "_s + id;
            made.workspaceId = backend.workspace;
            made.parentId = parent;
            made.groupId = group;
            made.sortOrder = order;
            return made.toJson();
        };
        // p holds the ungrouped a and the group g with g1 and g2; q stands alone at the top, free
        // to be moved and linked.
        backend.seed(u"nodes"_s, {node(u"p"_s, {}, {}, 0), node(u"a"_s, u"p"_s, {}, 1000), node(u"g1"_s, u"p"_s, u"g"_s, 0),
                                     node(u"g2"_s, u"p"_s, u"g"_s, 1), node(u"q"_s, {}, {}, 1)});
        backend.run(state._reloadNodesFromServer());
        for (NodeEditorModel *model : std::initializer_list<NodeEditorModel *> {&crumb, &subnodes, &comments, &connections})
            model->setState(&state);
        // Drops the requests recorded during set-up, so the tests start with an empty record.
        backend.requests.clear();
    }
    // Calls waitForWrites before each check, so the condition sees the backend after pending
    // writes had their turn.
    bool settles(const std::function<bool()> &condition)
    {
        return backend.waitUntil([&] {
            testing::waitForWrites(state, &*backend.clock);
            return condition();
        });
    }

    // The order matters: state is built from pointers to backend and messenger, and the models
    // point to state. Members are destroyed in reverse, so the models go first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    DetailParentCrumbModel crumb;
    DetailSubnodesModel subnodes;
    DetailCommentsModel comments;
    DetailConnectionsModel connections;
};

TEST_F(DetailHierarchySync, AReorderAReParentingACommentAndALinkSurviveAReload)
{
    subnodes.setNodeId(u"p"_s);
    ASSERT_EQ(subnodes.rows().size(), 5); // group-g, g1, g2, group-, a
    subnodes.dropRow(4, 2); // "a" between g1 and g2

    crumb.setNodeId(u"q"_s);
    crumb.moveToParent(u"g2"_s);

    comments.setNodeId(u"p"_s);
    // The blanks around the draft are there to be trimmed; the stored content is compared without
    // them.
    comments.setDraft(u"  Kick-off on Monday  "_s);
    comments.submit();

    connections.setNodeId(u"p"_s);
    connections.connectTo(u"q"_s, u"waits_for"_s);

    // Node writes are held back by this delay on the test clock, which has to be moved on by hand.
    backend.clock->advance(AppState::nodeWriteDelay);
    ASSERT_TRUE(settles([&] {
        const QJsonArray rows = backend.rows(u"nodes?id=eq.q"_s);
        return !rows.isEmpty() && rows.first()[u"parent_id"_s].toString() == u"g2"_s
            && !backend.rows(u"node_comments"_s).isEmpty() && !backend.rows(u"edges"_s).isEmpty();
    }));

    // Starts without the first state's nodes, so what it finds after loading came from the
    // backend.
    AppState restarted {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    backend.run(restarted._loadUserData());
    ASSERT_NE(restarted.findNodeById(u"a"_s), nullptr);

    DetailSubnodesModel reloaded;
    reloaded.setState(&restarted);
    reloaded.setNodeId(u"p"_s);
    QStringList keys;
    for (const QVariant &row : reloaded.rows())
        keys << row.toMap().value(u"key"_s).toString();
    // The "group-" header is gone, since a was the only ungrouped subnode and the drop moved it
    // into g.
    EXPECT_EQ(keys, QStringList({u"group-g"_s, u"subnode-g1"_s, u"subnode-a"_s, u"subnode-g2"_s}));
    EXPECT_EQ(restarted.findNodeById(u"a"_s)->groupId, u"g"_s);

    EXPECT_EQ(restarted.findNodeById(u"q"_s)->parentId, u"g2"_s);
    DetailParentCrumbModel reloadedCrumb;
    reloadedCrumb.setState(&restarted);
    reloadedCrumb.setNodeId(u"q"_s);
    EXPECT_EQ(reloadedCrumb.parentText(), u"Title g2"_s);
    // q now hangs below g2, which hangs below p: two titles in the path, enough for the ellipsis.
    EXPECT_TRUE(reloadedCrumb.showEllipsis());

    const QList<NodeComment> stored = restarted.getCommentsForNode(u"p"_s);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().content, u"Kick-off on Monday"_s);

    DetailConnectionsModel reloadedLinks;
    reloadedLinks.setState(&restarted);
    reloadedLinks.setNodeId(u"p"_s);
    ASSERT_EQ(reloadedLinks.rows().size(), 1);
    EXPECT_EQ(reloadedLinks.rows().first().toMap().value(u"relation"_s), u"waits_for"_s);
    // The link was made from p as waits_for but is stored from the other end, as q blocks p. Seen
    // from p it reads waits_for again, as checked above.
    EXPECT_TRUE(restarted.edges().contains(Edge {u"q"_s, u"p"_s, u"blocks"_s}));

    // The restarted state's own start-up reads end before it goes, as they would in the app.
    EXPECT_TRUE(backend.waitUntil([&] { return !restarted.onboarding().busy(); }));
}

} // namespace
} // namespace kirt
