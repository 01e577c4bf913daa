/*
 * Follows a description from the keystroke to the backend row: the field reports an edit, the
 * panel puts it into the application state at once, and the state posts the node after a pause
 * without changes. The stored body then travels back from the panel into the field, which must not
 * disturb what is being typed. The clock moves only when told to, so the tests can stand just
 * before and just at the end of the pause, count the posts and compare the rows.
 */
#include "detail_sidebar_model.h"
#include "rich_description_field_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/node_writes.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

const QString nodesPath = u"/rest/v1/nodes"_s;

using testing::waitForWrites;

// The detail panel's description field of a signed-in user's nodes, wired as the panel wires
// it: the node's body as the value, the node's id as the key, every edit to the panel.
class DetailDescriptionSync : public ::testing::Test {
protected:
    DetailDescriptionSync()
    {
        state._setActiveWorkspaceId(backend.workspace);
        Node first = testing::openTask(u"t1"_s, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        first.workspaceId = backend.workspace;
        first.body = u"old notes"_s;
        Node second = testing::openTask(u"t2"_s, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        second.workspaceId = backend.workspace;
        second.body = u"second notes"_s;
        backend.seed(u"nodes"_s, {first.toJson(), second.toJson()});
        // Loads the seeded rows as a signed-in start would. The requests made for that are then
        // forgotten, so the tests count their own writes alone.
        backend.run(state._reloadNodesFromServer());
        backend.requests.clear();

        panel.setState(&state);
        // This closes the circle: an edit changes the state, the panel reports it, and the stored
        // body is set on the field again while the user may still be typing.
        QObject::connect(&panel, &DetailSidebarModel::changed, &field, [this] { field.setValue(panel.body()); });
        QObject::connect(&panel, &DetailSidebarModel::nodeIdChanged, &field, [this] { field.setSourceKey(panel.nodeId()); });
        QObject::connect(&field, &RichDescriptionFieldModel::edited, &panel, &DetailSidebarModel::editDescription);
        show(u"t1"_s);
    }
    void show(const QString &id)
    {
        // The panel goes first, because panel.body() must already be the new node's when the field
        // gets it.
        panel.setNodeId(id);
        field.setValue(panel.body());
        field.setSourceKey(id);
    }
    // Types into the editor one key at a time, as the editor reports it.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            // The editor reports its whole text after a key, not the key alone, so the letter is
            // appended to what the field holds now.
            field.editorTextEdited(field.text() + c);
            backend.clock->advance(50ms);
        }
    }
    QJsonObject backendRow(const QString &id)
    {
        // A missing row gives an empty object. Its "body" is then undefined, not null, so a check
        // with isNull() also proves that the row exists.
        const QJsonArray rows = backend.rows(u"nodes?id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // The state keeps pointers to the backend's client and sync and to the messenger, so these are
    // declared before it and destroyed after it.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    DetailSidebarModel panel;
    RichDescriptionFieldModel field;
};

TEST_F(DetailDescriptionSync, AnEditedDescriptionReachesTheBodyOnceAfterThePause)
{
    field.beginEditing();
    field.setEditorFocused(true);
    // Each key is followed by 50 ms, so the last change is 50 ms old when typing ends.
    type(u" and more"_s);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->body, u"old notes and more"_s) << "the state holds each change at once";

    // 50 + 549 = 599 ms since the last key: still inside the pause. One more millisecond makes it
    // 600 and the write goes out. The nine keys lay 50 ms apart, so they end in a single post.
    backend.clock->advance(549ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());
    backend.clock->advance(1ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);
    EXPECT_EQ(backendRow(u"t1"_s).value(u"body"_s).toString(), u"old notes and more"_s);

    // A trailing space is kept in the editor but changes nothing stored.
    type(u" "_s);
    EXPECT_EQ(field.text(), u"old notes and more "_s) << "the trimmed copy does not overwrite the typing";
    backend.clock->advance(600ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());

    // Emptying the field clears the body.
    field.editorTextEdited(u" \n "_s);
    backend.clock->advance(600ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);
    // Text of nothing but white space is stored as no body at all: null in the row, an empty
    // optional in the state.
    EXPECT_TRUE(backendRow(u"t1"_s).value(u"body"_s).isNull());
    EXPECT_FALSE(state.findNodeById(u"t1"_s)->body.has_value());
}

TEST_F(DetailDescriptionSync, SwitchingNodesWhileTypingLosesNothing)
{
    field.beginEditing();
    field.setEditorFocused(true);
    type(u", typed"_s);
    // Only 50 ms have passed since the last key, so the first node's text has not been posted yet
    // when the field moves on.
    show(u"t2"_s);
    EXPECT_EQ(field.text(), u"second notes"_s) << "the field shows the other node at once";
    EXPECT_FALSE(field.editing());

    field.beginEditing();
    field.setEditorFocused(true);
    type(u"!"_s);
    // Both nodes have a change waiting by now. Each must land in its own row: the switch may
    // neither drop the first nor write it under the second.
    backend.clock->advance(600ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backendRow(u"t1"_s).value(u"body"_s).toString(), u"old notes, typed"_s);
    EXPECT_EQ(backendRow(u"t2"_s).value(u"body"_s).toString(), u"second notes!"_s);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->body, u"old notes, typed"_s);
}

} // namespace
} // namespace kirt
