/*
 * Tests the tag, node and folder pickers at two levels: the functions that filter, sort and decide
 * on rows, called directly, and the dialogs, driven by clicks and keys in a loaded QML scene. The
 * fixture joins a local signed-in backend, the app state and a view harness, so a picked or
 * created entry can be followed from the callback through the state to the stored row. Nodes are
 * seeded before a picker opens, because the tests fetch them from the state by id. Tests of plain
 * ordering and matching need none of this and run without the fixture.
 */
#include "searchable_folder_picker_model.h"
#include "searchable_node_picker_model.h"
#include "tag_picker_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The pickers against the local backend: the state they read and write is the real one.
class PickersOnBackend : public ::testing::Test {
protected:
    // The state looks at the backend's workspace, the one seed() writes its nodes to. The language
    // is set to English because the tests compare visible labels such as "2 notes" word for word.
    PickersOnBackend()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        TextLookup::instance()->setGerman(false);
    }
    // A QML warning raised during a test fails it here, even when its own checks passed. Theme and
    // language live in singletons that outlast the fixture, so they are put back for the tests
    // that follow.
    ~PickersOnBackend() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // The root is an empty Item that only serves as the context for opening dialogs and as a place
    // to click beside them. A failed load is reported here but still returns null, so callers
    // assert on the result before using it.
    QQuickItem *load(QSize size = QSize(720, 640))
    {
        QQuickItem *root = harness.load("import QtQuick\nItem {}", size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    // Grabs the scene before looking the item up by name. The expectation does not stop the test,
    // so a missing item comes back as null after the failure is recorded.
    QQuickItem *item(const QString &name)
    {
        harness.grab();
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool settles(const std::function<bool()> &condition) { return backend.waitUntil(condition); }
    // Waits for the named item to leave the scene instead of checking once, since a dialog may
    // still be there right after the key or click that closes it. The tests pass the name of the
    // search field, which stands for the whole dialog.
    bool closes(const QString &name)
    {
        harness.settle();
        return settles([&] { return harness.find(name) == nullptr; });
    }
    // The picture in both themes and both languages.
    void pictures(const QString &name) { harness.screenshotEveryLook(name); }
    // Moves each node into the backend's workspace, stores the rows, then reloads the state from
    // the server. Without the reload, findNodeById would not know the new nodes, and the tests
    // dereference its result.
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
    // Creates the tag through the state, so it is known locally as soon as this returns. A failed
    // creation is reported and yields a default Tag, which lets the calling test go on.
    Tag tag(const QString &name, const QString &icon = u"hash"_s)
    {
        const std::optional<Tag> made = backend.run(state.createTag(name, icon));
        EXPECT_TRUE(made.has_value()) << name.toStdString();
        return made.value_or(Tag());
    }
    QStringList rowLabels(const TagPickerModel &model)
    {
        QStringList labels;
        for (const QVariant &row : model.rows())
            labels << row.toMap()[u"label"_s].toString();
        return labels;
    }

    // The order of these members matters: state holds pointers into backend and messenger, so it
    // is declared after them and destroyed before them. The harness comes last and therefore goes
    // first, taking its scene down while the state is still alive.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

// --- The tag picker

TEST_F(PickersOnBackend, TheTagFilterMatchesAnywhereWhileCreatingNeedsAnUnusedName)
{
    tag(u"urgent"_s);
    tag(u"Sprint"_s);
    struct Case { QString search; QStringList visible; bool canCreate; };
    // The list matches any part of a name, while creating compares the whole trimmed name without
    // regard to case. So "urg" lists "urgent" and still offers creation, "URGENT" lists it and
    // does not, and a search of blanks behaves like an empty one. "Sprint" is expected before
    // "urgent" although it was created later.
    for (const Case &c : {Case {u""_s, {u"Sprint"_s, u"urgent"_s}, false},
             Case {u"URGENT"_s, {u"urgent"_s}, false},
             Case {u"  urgent  "_s, {u"urgent"_s}, false},
             Case {u"urg"_s, {u"urgent"_s}, true},
             Case {u"r"_s, {u"Sprint"_s, u"urgent"_s}, true},
             Case {u"zzz"_s, {}, true},
             Case {u"   "_s, {u"Sprint"_s, u"urgent"_s}, false}}) {
        const TagPickerRows rows = tagPickerRows(state, c.search);
        QStringList names;
        for (const Tag &t : rows.visible)
            names << t.name;
        EXPECT_EQ(names, c.visible) << c.search.toStdString();
        EXPECT_EQ(rows.canCreate, c.canCreate) << c.search.toStdString();
        EXPECT_FALSE(rows.showEmpty) << c.search.toStdString();
    }
    // Toggling drops an id that is present and appends one that is missing, leaving the others in
    // their order.
    EXPECT_EQ(toggledTagIds({u"a"_s, u"b"_s}, u"a"_s), QStringList {u"b"_s});
    EXPECT_EQ(toggledTagIds({u"b"_s}, u"a"_s), (QStringList {u"b"_s, u"a"_s}));
}

// Enter creates only a name that matches no tag at all; partial matches listed leave it to the
// user (the create row stays clickable); the one tag of the typed name in another case toggles.
TEST_F(PickersOnBackend, EnterCreatesOnlyWhenNoTagMatchesAtAll)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    seed({testing::openTask(u"n"_s, now)});
    const Tag urgent = tag(u"urgent"_s);
    tag(u"Sprint"_s);
    struct Case { QString search; TagPickerEnter action; bool createRowShown; };
    // The letter "r" occurs in both tags and "urg" in one, yet neither is a full name, so Enter
    // does nothing although the create row is shown. "  Focus  " matches no tag once trimmed and
    // creates; "sprint" is a full name in another case and toggles.
    for (const Case &c : {Case {u"zzz"_s, TagPickerEnter::Create, true},
             Case {u"  Focus "_s, TagPickerEnter::Create, true},
             Case {u"r"_s, TagPickerEnter::Nothing, true},
             Case {u"urg"_s, TagPickerEnter::Nothing, true},
             Case {u"URGENT"_s, TagPickerEnter::Toggle, false},
             Case {u"sprint"_s, TagPickerEnter::Toggle, false},
             Case {u""_s, TagPickerEnter::Nothing, false},
             Case {u"   "_s, TagPickerEnter::Nothing, false}}) {
        const TagPickerRows rows = tagPickerRows(state, c.search);
        EXPECT_EQ(tagPickerEnter(rows), c.action) << c.search.toStdString();
        EXPECT_EQ(rows.canCreate, c.createRowShown) << c.search.toStdString();
    }

    // Through the model: "r" and Enter make no tag "r" and change nothing on the node.
    QList<Node> calls;
    TagPickerModel model;
    // The callback writes the node back to the state, as a real caller would, and also logs it so
    // that the number of calls can be checked.
    model.start(*state.findNodeById(u"n"_s), [&](const Node &node) {
        calls << node;
        state.updateNode(node);
    });
    const qsizetype tagsBefore = state.tags().size();
    model.setSearch(u"r"_s);
    model.submit();
    // Gives queued work a chance to run before the checks that nothing happened; a creation
    // started by submit() could otherwise show up only after them.
    QCoreApplication::processEvents();
    EXPECT_EQ(state.tags().size(), tagsBefore);
    EXPECT_FALSE(state.getTagByName(u"r"_s).has_value());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(model.search(), u"r"_s);
    EXPECT_EQ(rowLabels(model).first(), u"Create tag \"r\""_s) << "the create row stays for a click";
    model.setSearch(u"URGENT"_s);
    model.submit();
    // Asserted rather than expected, because last() on an empty list is undefined. The first
    // submit added no call, so this single one belongs to the toggle.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.last().tagIds, QStringList {urgent.id});
}

// A picker closed while its new tag is being created: the tag is made (the state's work goes
// on), but the closed picker neither clears anything nor hands a node on.
TEST_F(PickersOnBackend, APickerClosedWhileItsTagIsCreatedHandsNothingOn)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    seed({testing::openTask(u"n"_s, now)});
    QList<Node> calls;
    auto model = std::make_unique<TagPickerModel>();
    model->start(*state.findNodeById(u"n"_s), [&](const Node &node) { calls << node; });
    model->setSearch(u"Focus"_s);
    // The task is kept outside the model, so it can still be run to its end after the model is
    // gone. What is left of the creation must then not touch the model or the callback it was
    // given.
    QCoro::Task<void> creating = model->createNow();
    model.reset();
    backend.run(std::move(creating));
    EXPECT_TRUE(state.getTagByName(u"Focus"_s).has_value());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(PickersOnBackend, WithoutTagsOnlyTheEmptyNoteShows)
{
    // The model is never started on a node here: its rows and the empty note depend on the tags
    // and the search text alone. Typing a name replaces the note with the create row.
    TagPickerModel model;
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_TRUE(model.showEmpty());
    model.setSearch(u"New"_s);
    EXPECT_FALSE(model.showEmpty());
    EXPECT_EQ(rowLabels(model), QStringList {u"Create tag \"New\""_s});
}

TEST_F(PickersOnBackend, EachToggleHandsOnTheCompleteListAndKeepsChangesMadeMeanwhile)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    seed({testing::openTask(u"n"_s, now)});
    const Tag a = tag(u"alpha"_s);
    const Tag b = tag(u"beta"_s);
    const Tag c = tag(u"gamma"_s);
    const Tag d = tag(u"delta"_s);

    QList<Node> calls;
    TagPickerModel model;
    // Because the callback updates the state, the next toggle can start from the node as the state
    // holds it then, not from the copy passed to start(). This is what lets the changes made
    // elsewhere below survive.
    model.start(*state.findNodeById(u"n"_s), [&](const Node &node) {
        calls << node;
        state.updateNode(node);
    });
    model.toggle(b.id);
    model.toggle(a.id);
    // Meanwhile the title changes and another tag arrives, as from another device.
    NodeChanges elsewhere;
    elsewhere.title = u"Renamed elsewhere"_s;
    elsewhere.tagIds = QStringList {b.id, a.id, d.id};
    state.updateNode(state.findNodeById(u"n"_s)->copyWith(elsewhere));
    model.toggle(c.id);
    // The third toggle starts from b, a, d, the list written from elsewhere, and appends c. Had
    // the model worked on its own older copy, d and the new title would be lost from the node it
    // hands on.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].tagIds, QStringList {b.id});
    EXPECT_EQ(calls[1].tagIds, (QStringList {b.id, a.id}));
    EXPECT_EQ(calls[2].tagIds, (QStringList {b.id, a.id, d.id, c.id}));
    EXPECT_EQ(calls[2].title, u"Renamed elsewhere"_s);
    EXPECT_EQ(model.selectedIds(), (QStringList {b.id, a.id, d.id, c.id}));
    model.toggle(a.id);
    EXPECT_EQ(calls.last().tagIds, (QStringList {b.id, d.id, c.id}));
    // After a is removed, b, d and c remain, so the stored row is awaited with three ids. The wait
    // is needed because the state's write reaches the backend later than the local change.
    EXPECT_TRUE(settles([&] {
        const QJsonArray rows = backend.rows(u"nodes?select=tag_ids&id=eq.n"_s);
        return rows.size() == 1 && rows.first()[u"tag_ids"_s].toArray().size() == 3;
    }));

    // A draft the state does not hold is carried from toggle to toggle.
    Node draft = testing::openTask(u"draft"_s, now);
    // This callback only logs and the state has no node "draft", so the model itself must remember
    // the earlier toggles. The list goes from c to c, a and then to a alone, with the title kept
    // and no node added to the state.
    draft.title = u"Draft"_s;
    QList<Node> draftCalls;
    TagPickerModel drafting;
    drafting.start(draft, [&](const Node &node) { draftCalls << node; });
    drafting.toggle(c.id);
    drafting.toggle(a.id);
    drafting.toggle(c.id);
    ASSERT_EQ(draftCalls.size(), 3);
    EXPECT_EQ(draftCalls[1].tagIds, (QStringList {c.id, a.id}));
    EXPECT_EQ(draftCalls[2].tagIds, QStringList {a.id});
    EXPECT_EQ(draftCalls[2].title, u"Draft"_s);
    EXPECT_EQ(state.findNodeById(u"draft"_s), nullptr);
}

TEST_F(PickersOnBackend, EnterCreatesAnUnusedNameOrTogglesTheOneListedTag)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    seed({testing::openTask(u"n"_s, now)});
    const Tag urgent = tag(u"urgent"_s);
    tag(u"Sprint"_s);
    QList<Node> calls;
    TagPickerModel model;
    model.start(*state.findNodeById(u"n"_s), [&](const Node &node) {
        calls << node;
        state.updateNode(node);
    });

    model.setSearch(u"URGENT"_s);
    // The name is in use apart from its case, so Enter can only toggle here. The model's test on
    // submit() relies on this one listed tag being the exact match.
    EXPECT_FALSE(model.canCreate());
    model.submit();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.last().tagIds, QStringList {urgent.id});

    // A name no tag has becomes a tag, with the icon picked for it, and goes on the node at once.
    int cleared = 0;
    QObject::connect(&model, &TagPickerModel::searchCleared, [&] { ++cleared; });
    model.setSearch(u"  Focus  "_s);
    ASSERT_TRUE(model.canCreate());
    EXPECT_EQ(rowLabels(model).first(), u"Create tag \"Focus\""_s);
    // createNow() is awaited directly instead of going through submit(), so the checks below run
    // once the tag exists and the node has been handed on.
    backend.run(model.createNow());
    // Looked up in lower case on purpose: the lookup ignores case, while the stored name keeps the
    // typed capital and has lost the surrounding blanks.
    const std::optional<Tag> focus = state.getTagByName(u"focus"_s);
    ASSERT_TRUE(focus.has_value());
    EXPECT_EQ(focus->name, u"Focus"_s);
    EXPECT_EQ(focus->icon, u"hash"_s);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(model.search(), QString());
    EXPECT_EQ(model.newIcon(), u"hash"_s);
    ASSERT_EQ(calls.size(), 2);
    // The new tag is appended to the one toggled before, so creating builds on the node's current
    // list instead of replacing it.
    EXPECT_EQ(calls.last().tagIds, (QStringList {urgent.id, focus->id}));
    EXPECT_TRUE(settles([&] { return backend.rows(u"tags?select=id&name=eq.Focus"_s).size() == 1; }));

    // A name in use by another case makes nothing new; a tag already on the node stays on.
    model.setSearch(u"Focus"_s);
    // The tag is on the node already. Toggling it would take it off, so the unchanged call count
    // shows that createNow() leaves it alone.
    EXPECT_FALSE(model.canCreate());
    backend.run(model.createNow());
    EXPECT_EQ(calls.size(), 2);
    // Blanks make nothing and the text stays.
    model.setSearch(u"   "_s);
    backend.run(model.createNow());
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(model.search(), u"   "_s);
}

TEST_F(PickersOnBackend, TheDialogTogglesCreatesAndClosesWithoutAResult)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    seed({testing::openTask(u"n"_s, now)});
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    QList<Node> calls;
    // Reads the node from the state at each opening, so a reopened dialog starts with the tags set
    // by the earlier ones. The log is shared too, which is why the call counts add up over the
    // whole test.
    const auto open = [&] {
        return showTagPicker(root, *state.findNodeById(u"n"_s), [&](const Node &node) {
            calls << node;
            state.updateNode(node);
        });
    };

    // No tags at all: only the note.
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(item(u"tagPickerEmpty"_s)->isVisible());
    EXPECT_EQ(item(u"tagPickerList"_s)->property("count").toInt(), 0);
    EXPECT_TRUE(item(u"tagPickerSearch"_s)->hasActiveFocus());
    pictures(u"tag-picker-empty"_s);

    // Typing a new name offers the create row; Enter makes the tag and puts it on the node.
    QQuickItem *search = item(u"tagPickerSearch"_s);
    search->setProperty("text", u"Deep work"_s);
    EXPECT_TRUE(item(u"tagPickerCreateRow"_s)->isVisible());
    EXPECT_FALSE(item(u"tagPickerEmpty"_s)->isVisible());
    pictures(u"tag-picker-create"_s);
    harness.press(Qt::Key_Return);
    // Creating a tag goes through the backend, so its call is waited for. The toggle by click
    // further down hands its node on at once and is checked directly.
    EXPECT_TRUE(settles([&] { return calls.size() == 1; }));
    EXPECT_EQ(search->property("text").toString(), QString());
    const std::optional<Tag> deep = state.getTagByName(u"Deep work"_s);
    ASSERT_TRUE(deep.has_value());
    EXPECT_EQ(calls.last().tagIds, QStringList {deep->id});

    // More tags; a tap on a row toggles it, and the dialog stays.
    tag(u"urgent"_s, u"flag"_s);
    tag(u"Sprint"_s, u"star"_s);
    // Read back by name because the helper's result was not kept; the id is needed to find the
    // row, whose object name ends in it.
    const Tag urgent = *state.getTagByName(u"urgent"_s);
    harness.settle();
    harness.click(item(u"tagPickerRow_"_s + urgent.id));
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.last().tagIds, (QStringList {deep->id, urgent.id}));
    harness.settle();
    EXPECT_TRUE(item(u"tagPickerRow_"_s + urgent.id)->property("selected").toBool());
    pictures(u"tag-picker-list"_s);
    search->setProperty("text", u"r"_s);
    harness.settle();
    pictures(u"tag-picker-filtered"_s);

    // Escape closes it with no further call.
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(closes(u"tagPickerSearch"_s));
    EXPECT_EQ(calls.size(), 2);

    // A tap outside closes it too; the manage entry asks for the tag settings and closes it.
    ASSERT_NE(open(), nullptr);
    // The point lies near the root's top left corner, outside the dialog's panel, so the click
    // counts as one beside it.
    harness.click(root, QPointF(8, 8));
    EXPECT_TRUE(closes(u"tagPickerSearch"_s));
    ASSERT_NE(open(), nullptr);
    harness.click(item(u"tagPickerManage"_s));
    EXPECT_TRUE(closes(u"tagPickerSearch"_s));
    // The manage entry only leaves a request in the state, and the count below confirms that it
    // hands on no node.
    EXPECT_EQ(state.requestedSettingsSection(), std::optional<QString>(u"tags"_s));
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(PickersOnBackend, TagChipsShowTheAddTextOnlyWithoutTagsAndAlwaysOpenThePicker)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    const Tag urgent = tag(u"urgent"_s, u"flag"_s);
    Node tagged = testing::openTask(u"t"_s, now);
    tagged.tagIds = {urgent.id};
    seed({testing::openTask(u"n"_s, now), tagged});
    // The tag's id exists only at run time, so it is spliced into the QML source. The bare chips
    // get a changeAction that stores the ids in the root's picked property, where the test can
    // read them; the tagged chips get none.
    QQuickItem *root = harness.load(
        "import QtQuick\nimport Kirt\nItem {\n"
        "  property var picked: []\n"
        "  UiTagChips { objectName: \"bare\"; x: 20; y: 20; nodeId: \"n\"; changeAction: ids => parent.picked = ids }\n"
        "  UiTagChips { objectName: \"tagged\"; x: 20; y: 60; nodeId: \"t\"; tagIds: [\"" + urgent.id.toUtf8() + "\"] }\n"
        "}", QSize(720, 640));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QQuickItem *bare = item(u"bare"_s);
    QQuickItem *taggedChips = item(u"tagged"_s);
    // Both chips hold children with the same object names, so the lookup is limited to one of
    // them. A search over the whole scene could return the other's label.
    EXPECT_TRUE(ViewHarness::findItem(bare, u"tagChipsAdd"_s)->isVisible());
    EXPECT_FALSE(ViewHarness::findItem(bare, u"tagChipsLabels"_s)->isVisible());
    EXPECT_FALSE(ViewHarness::findItem(taggedChips, u"tagChipsAdd"_s)->isVisible());
    EXPECT_TRUE(ViewHarness::findItem(taggedChips, u"tagChipsLabels"_s)->isVisible());
    EXPECT_EQ(ViewHarness::findItem(taggedChips, u"tagName"_s)->property("text").toString(), u"urgent"_s);
    pictures(u"tag-chips"_s);

    // The tagged chips open the picker as well.
    harness.click(taggedChips);
    EXPECT_NE(item(u"tagPickerSearch"_s), nullptr);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(closes(u"tagPickerSearch"_s));

    // The bare chips open it and hand on each change.
    harness.click(bare);
    harness.click(item(u"tagPickerRow_"_s + urgent.id));
    // The action receives the complete list of ids after the change, not just the tag that was
    // clicked.
    EXPECT_EQ(root->property("picked").toStringList(), QStringList {urgent.id});
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(closes(u"tagPickerSearch"_s));
}

// --- The searchable node picker

Node picked(const QString &id, const QString &kind, const QString &title, const QDateTime &now)
{
    // Kind and single facet agree here. Tests in which they should differ overwrite the facets
    // afterwards.
    Node node = testing::openTask(id, now);
    node.kind = kind;
    node.facets = {kind};
    node.title = title;
    return node;
}

QStringList orderOf(const QList<Node> &nodes, const QString &query = {})
{
    // nodePickerMatches answers positions in the entries, already in display order, so mapping
    // them to ids yields the order a user would see.
    const QList<NodePickerEntry> entries = nodePickerEntries(nodes);
    QStringList ids;
    for (const int at : nodePickerMatches(entries, query))
        ids << entries[at].id;
    return ids;
}

TEST(NodePickerOrder, FacetPriorityComesBeforeTheTitleInLowerCase)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The task comes first although "Zeta" sorts after "alpha", so the title decides only between
    // nodes of equal priority. In the next pair a plain comparison would also put "Alpha" first,
    // as capitals sort before small letters.
    EXPECT_EQ(orderOf({picked(u"g"_s, u"goal"_s, u"alpha"_s, now), picked(u"t"_s, u"task"_s, u"Zeta"_s, now)}),
        (QStringList {u"t"_s, u"g"_s}));
    EXPECT_EQ(orderOf({picked(u"b"_s, u"note"_s, u"beta"_s, now), picked(u"a"_s, u"note"_s, u"Alpha"_s, now)}),
        (QStringList {u"a"_s, u"b"_s}));
    // The first facet counts, else the kind; unknown facets come last, equal keys keep their order.
    Node linkWithTask = picked(u"l"_s, u"link"_s, u"same"_s, now);
    linkWithTask.facets = {u"file"_s, u"task"_s};
    Node bare = picked(u"k"_s, u"goal"_s, u"same"_s, now);
    bare.facets.clear();
    const Node odd = picked(u"o"_s, u"event"_s, u"aaa"_s, now);
    const Node twin = picked(u"k2"_s, u"goal"_s, u"Same"_s, now);
    // The link counts as a file, its first facet, and so falls behind the goals although it also
    // holds "task". The goals' titles are equal in lower case, so k stays before k2 as given, and
    // the event comes last in spite of its title "aaa".
    EXPECT_EQ(orderOf({odd, linkWithTask, bare, twin}), (QStringList {u"k"_s, u"k2"_s, u"l"_s, u"o"_s}));
}

TEST(NodePickerOrder, TheQueryLooksInTitleAndBodyAndBlanksAreNoQuery)
{
    const QDateTime now = QDateTime::currentDateTime();
    Node bodyOnly = picked(u"b"_s, u"task"_s, u"Plain"_s, now);
    bodyOnly.body = u"The NEEDLE is here"_s;
    const QList<Node> nodes {picked(u"a"_s, u"task"_s, u"Needle work"_s, now), bodyOnly,
        picked(u"c"_s, u"task"_s, u"Other"_s, now)};
    // The query is trimmed and compared without case, so it finds "Needle work" in a title and
    // "NEEDLE" in a body. Blanks alone list the three nodes by title: Needle work, Other, Plain.
    EXPECT_EQ(orderOf(nodes, u"  needle "_s), (QStringList {u"a"_s, u"b"_s}));
    EXPECT_EQ(orderOf(nodes, u"   "_s), (QStringList {u"a"_s, u"c"_s, u"b"_s}));
    EXPECT_TRUE(orderOf(nodes, u"zzz"_s).isEmpty());
}

TEST_F(PickersOnBackend, TheNodePickerMarksTheCurrentNodeAndPicksOrClears)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    Node body = picked(u"b"_s, u"note"_s, u"Meeting notes"_s, now);
    body.body = u"budget figures"_s;
    const QList<Node> nodes {picked(u"g"_s, u"goal"_s, u"alpha goal"_s, now), picked(u"t"_s, u"task"_s, u"Zeta task"_s, now),
        body, picked(u"l"_s, u"link"_s, u"Budget sheet"_s, now)};
    QQuickItem *root = load(QSize(720, 720));
    ASSERT_NE(root, nullptr);
    QStringList selected;
    int clears = 0;

    // The node picked now is marked; the none entry is not.
    SearchableNodePickerModel::Options options;
    options.allowNone = true;
    options.selectedId = u"g"_s;
    options.onClear = [&] { ++clears; };
    QObject *dialog = showSearchableNodePicker(root, nodes, [&](const QString &id) { selected << id; }, u"Choose a parent task"_s, options);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(item(u"nodePickerSearch"_s)->hasActiveFocus());
    EXPECT_EQ(item(u"nodePickerTitle"_s)->property("text").toString(), u"Choose a parent task"_s);
    EXPECT_TRUE(item(u"nodePickerEntry_g"_s)->property("marked").toBool());
    EXPECT_TRUE(ViewHarness::findItem(item(u"nodePickerEntry_g"_s), u"nodePickerCheck"_s)->isVisible());
    EXPECT_FALSE(item(u"nodePickerEntry_t"_s)->property("marked").toBool());
    EXPECT_FALSE(item(u"nodePickerNone"_s)->property("marked").toBool());
    EXPECT_FALSE(item(u"nodePickerEmpty"_s)->isVisible());
    pictures(u"node-picker-marked"_s);

    // A query found in a body keeps that node; the none entry stays whatever the query.
    QQuickItem *search = item(u"nodePickerSearch"_s);
    search->setProperty("text", u"budget"_s);
    harness.settle();
    // The dialog's own model is read for the shown ids, which checks the order without relying on
    // which list rows have been built.
    auto *model = dialog->property("model").value<SearchableNodePickerModel *>();
    ASSERT_NE(model, nullptr);
    // The note matches by its body and the link by its title "Budget sheet"; the result keeps
    // notes before links.
    EXPECT_EQ(model->shownIds(), (QStringList {u"b"_s, u"l"_s}));
    pictures(u"node-picker-filtered"_s);
    search->setProperty("text", u"nothing like it"_s);
    harness.settle();
    EXPECT_TRUE(item(u"nodePickerNone"_s)->isVisible());
    EXPECT_FALSE(item(u"nodePickerEmpty"_s)->isVisible());
    // The clear button empties the field.
    harness.click(ViewHarness::findItem(search, u"clearButton"_s));
    EXPECT_EQ(search->property("text").toString(), QString());

    // The none entry with a clear callback calls only that, and closes.
    harness.click(item(u"nodePickerNone"_s));
    EXPECT_TRUE(closes(u"nodePickerSearch"_s));
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(selected.isEmpty());

    // Without one the select callback gets the empty text; the none entry is marked when no
    // node is picked now.
    SearchableNodePickerModel::Options bare;
    // No onClear and no selectedId are set here, which makes both differences from the first
    // opening visible: the mark moves to the none entry, and a click on it reaches the select
    // callback.
    bare.allowNone = true;
    bare.noneLabel = u"Top level"_s;
    showSearchableNodePicker(root, nodes, [&](const QString &id) { selected << id; }, u"Move"_s, bare);
    EXPECT_TRUE(item(u"nodePickerNone"_s)->property("marked").toBool());
    pictures(u"node-picker-none-marked"_s);
    harness.click(item(u"nodePickerNone"_s));
    EXPECT_TRUE(closes(u"nodePickerSearch"_s));
    EXPECT_EQ(selected, QStringList {QString()});

    // A tap on an entry hands on its id and closes.
    showSearchableNodePicker(root, nodes, [&](const QString &id) { selected << id; }, u"Connect"_s, {});
    harness.click(item(u"nodePickerEntry_l"_s));
    EXPECT_TRUE(closes(u"nodePickerSearch"_s));
    EXPECT_EQ(selected, (QStringList {QString(), u"l"_s}));

    // Escape and a tap outside close it without a call.
    showSearchableNodePicker(root, nodes, [&](const QString &id) { selected << id; }, u"Connect"_s, bare);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(closes(u"nodePickerSearch"_s));
    showSearchableNodePicker(root, nodes, [&](const QString &id) { selected << id; }, u"Connect"_s, bare);
    harness.click(root, QPointF(8, 8));
    EXPECT_TRUE(closes(u"nodePickerSearch"_s));
    // The two picks so far are the empty text and "l". Neither way of closing adds one, nor does
    // it count as a clear although the none entry is offered.
    EXPECT_EQ(selected.size(), 2);
    EXPECT_EQ(clears, 1);
}

TEST_F(PickersOnBackend, WithNoNodesTheNodePickerShowsTheEmptyNoticeAtOnceUnlessItOffersNone)
{
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    // Without nodes and without a none entry there is nothing to choose, so the notice takes the
    // place of the list.
    showSearchableNodePicker(root, {}, [](const QString &) {}, u"Connect"_s, {});
    EXPECT_TRUE(item(u"nodePickerEmpty"_s)->isVisible());
    EXPECT_FALSE(item(u"nodePickerList"_s)->isVisible());
    pictures(u"node-picker-empty"_s);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(closes(u"nodePickerSearch"_s));

    SearchableNodePickerModel::Options none;
    none.allowNone = true;
    showSearchableNodePicker(root, {}, [](const QString &) {}, u"Parent"_s, none);
    // The none entry is still a choice, so the notice stays away even though the list itself
    // counts no rows.
    EXPECT_FALSE(item(u"nodePickerEmpty"_s)->isVisible());
    EXPECT_TRUE(item(u"nodePickerNone"_s)->isVisible());
    EXPECT_EQ(item(u"nodePickerList"_s)->property("count").toInt(), 0);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(closes(u"nodePickerSearch"_s));
}

// --- The searchable folder picker

TEST(FolderPickerRows, TheCreateEntryNeedsANameNoFolderHas)
{
    const QStringList folders {u"General Notes"_s, u"Work"_s, u"Workshop"_s, u"Home"_s};
    struct Case { QString search; QStringList listed; bool create; };
    // As with tags, listing takes any part of a name and creating needs the whole one to be
    // unused. "work" equals "Work" apart from case and offers nothing, while "ork" lists the same
    // two folders and can be created. Blanks list the folders unfiltered.
    for (const Case &c : {Case {u""_s, folders, false}, Case {u"general notes"_s, {u"General Notes"_s}, false},
             Case {u"work"_s, {u"Work"_s, u"Workshop"_s}, false}, Case {u"ork"_s, {u"Work"_s, u"Workshop"_s}, true},
             Case {u"  Garden  "_s, {}, true}, Case {u"   "_s, folders, false}}) {
        const FolderPickerRows rows = folderPickerRows(folders, c.search);
        EXPECT_EQ(rows.folders, c.listed) << c.search.toStdString();
        EXPECT_EQ(rows.showCreate, c.create) << c.search.toStdString();
    }
    // The trimmed query is handed back as well, so a folder created from it carries no surrounding
    // blanks.
    EXPECT_EQ(folderPickerRows(folders, u"  Garden  "_s).query, u"Garden"_s);
}

TEST_F(PickersOnBackend, TheFolderPickerCountsNotesMarksTheFolderAndCreatesFromTheQuery)
{
    const QDateTime now = backend.clock->now().addDays(-1);
    Node work1 = picked(u"w1"_s, u"note"_s, u"Standup"_s, now);
    work1.area = u"Work"_s;
    Node work2 = picked(u"w2"_s, u"note"_s, u"Retro"_s, now);
    work2.area = u"Work"_s;
    Node caseDiffers = picked(u"w3"_s, u"note"_s, u"Lower"_s, now);
    caseDiffers.area = u"work"_s;
    seed({work1, work2, caseDiffers, picked(u"g1"_s, u"note"_s, u"Loose"_s, now),
        picked(u"g2"_s, u"note"_s, u"Another"_s, now), picked(u"t"_s, u"task"_s, u"Not a note"_s, now)});
    // A folder without notes, which must be listed although no note leads to it.
    backend.run(state.addNoteFolder(u"Ideas"_s));
    const QHash<QString, int> counts = noteCountsByFolder(state.allNotes());
    // Notes without a folder count under "General Notes". The task has none either, so a count of
    // 3 would mean that it was taken for a note. Folder names are compared with case, which keeps
    // "Work" at 2 and "work" at 1.
    EXPECT_EQ(counts.value(u"General Notes"_s), 2);
    EXPECT_EQ(counts.value(u"Work"_s), 2);
    EXPECT_EQ(counts.value(u"work"_s), 1);

    QQuickItem *root = load(QSize(720, 720));
    ASSERT_NE(root, nullptr);
    QStringList chosen;
    QObject *dialog = showSearchableFolderPicker(root, [&](const QString &name) { chosen << name; }, u"Work"_s);
    ASSERT_NE(dialog, nullptr);
    auto *model = dialog->property("model").value<SearchableFolderPickerModel *>();
    ASSERT_NE(model, nullptr);
    QStringList names;
    for (const QVariant &row : model->rows())
        names << row.toMap()[u"name"_s].toString();
    EXPECT_EQ(names.first(), u"General Notes"_s);
    // Compared as a set: only the first place of "General Notes" is fixed by this test, not the
    // order of the others.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), (QSet<QString> {u"General Notes"_s, u"Ideas"_s, u"Work"_s, u"work"_s}));
    EXPECT_FALSE(item(u"folderPickerCreate"_s)->isVisible());
    // The chosen folder's entry has a visible background and a check mark. The entry "work"
    // differs only in case and must stay unmarked.
    EXPECT_TRUE(item(u"folderPickerEntry_Work"_s)->property("color").value<QColor>().alpha() > 0);
    EXPECT_TRUE(ViewHarness::findItem(item(u"folderPickerEntry_Work"_s), u"folderPickerCheck"_s)->isVisible());
    EXPECT_FALSE(ViewHarness::findItem(item(u"folderPickerEntry_work"_s), u"folderPickerCheck"_s)->isVisible());
    EXPECT_EQ(ViewHarness::findItem(item(u"folderPickerEntry_General Notes"_s), u"folderPickerCount"_s)->property("text").toString(),
        u"2 notes"_s);
    pictures(u"folder-picker-marked"_s);

    // A partial match lists the folder and offers to create the typed name.
    QQuickItem *search = item(u"folderPickerSearch"_s);
    search->setProperty("text", u"Ide"_s);
    EXPECT_TRUE(item(u"folderPickerCreate"_s)->isVisible());
    EXPECT_EQ(item(u"folderPickerCreateText"_s)->property("text").toString(), u"Create folder \"Ide\""_s);
    pictures(u"folder-picker-create"_s);

    // Surrounding blanks are dropped: the folder is added, then picked, then the dialog closes.
    search->setProperty("text", u"  Garden  "_s);
    harness.click(item(u"folderPickerCreate"_s));
    EXPECT_TRUE(closes(u"folderPickerSearch"_s));
    EXPECT_EQ(chosen, QStringList {u"Garden"_s});
    EXPECT_TRUE(state.noteFolders().contains(u"Garden"_s));
    // The state lists the new folder already when the dialog has closed; its row in the backend is
    // awaited separately.
    EXPECT_TRUE(settles([&] { return backend.rows(u"areas?select=name&name=eq.Garden"_s).size() == 1; }));

    // A tap on a folder picks it; Escape and a tap outside pick nothing.
    showSearchableFolderPicker(root, [&](const QString &name) { chosen << name; }, u"Garden"_s);
    harness.click(item(u"folderPickerEntry_Ideas"_s));
    EXPECT_TRUE(closes(u"folderPickerSearch"_s));
    showSearchableFolderPicker(root, [&](const QString &name) { chosen << name; }, u"Garden"_s);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(closes(u"folderPickerSearch"_s));
    showSearchableFolderPicker(root, [&](const QString &name) { chosen << name; }, u"Garden"_s);
    harness.click(root, QPointF(8, 8));
    EXPECT_TRUE(closes(u"folderPickerSearch"_s));
    // Only the creation and the one click on "Ideas" are recorded, so the two later openings
    // picked nothing.
    EXPECT_EQ(chosen, (QStringList {u"Garden"_s, u"Ideas"_s}));
}

} // namespace
} // namespace kirt
