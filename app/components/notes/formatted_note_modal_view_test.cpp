/*
 * Runs the note window against a test backend, from opening to closing. The fixture sets theme and
 * language, seeds one task and two notes and reloads them into an AppState; open() then loads a
 * small QML page and opens the window on it. The cases click and type through the harness and
 * compare the QML items, found by object name, with the nodes held in the state. TearDown puts the
 * shared theme and language back for the tests that follow.
 */
#include "formatted_note_modal_model.h"
#include "note_windows.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

// The opener item covers the page and is the item open() passes to openFormattedNoteModal.
constexpr const char *pageQml = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    Text {
        x: 40
        y: 40
        text: "Board"
        font: Theme.headlineMedium
        color: Theme.textPrimary
    }
    Item { objectName: "opener"; anchors.fill: parent }
}
)";

// The note window of a signed-in user on the real backend, opened as the home page and the
// detail panel open it, in a real window, in every look.
class NoteWindowViews : public ::testing::TestWithParam<Look> {
protected:
    NoteWindowViews()
    {
        // Set before the rows are loaded; the seeded nodes carry this same workspace id.
        state._setActiveWorkspaceId(backend.workspace);
        const Look look = GetParam();
        ThemeTokens::instance()->setDarkMode(look.dark);
        TextLookup::instance()->setGerman(look.german);
        const QString language = look.german ? u"de"_s : u"en"_s;
        state.setLanguage(language);
        // The language is saved to the account at once; its write lands before the test goes
        // on, so that no retry outlives the test.
        const QByteArray saved = "\"" + language.toUtf8() + "\"";
        // The quotes belong to the search text: "de" in quotes matches a JSON string value, while
        // a bare de could turn up inside another word of the row.
        EXPECT_TRUE(backend.waitUntil([&] {
            return QJsonDocument(backend.rows(u"user_preferences?select=*"_s)).toJson(QJsonDocument::Compact).contains(saved);
        }));
        const QDateTime created = backend.clock->now().addDays(-2);
        QJsonArray rows;
        Node task = testing::openTask(u"t1"_s, created);
        task.title = look.german ? u"Reise nach Lissabon planen"_s : u"Plan the Lisbon trip"_s;
        task.workspaceId = backend.workspace;
        rows.append(task.toJson());
        for (const QString &id : {u"n1"_s, u"n2"_s}) {
            Node note = testing::openTask(id, created);
            note.kind = u"note"_s;
            note.facets = {u"note"_s};
            note.workspaceId = backend.workspace;
            note.title = look.german ? u"Packliste"_s : u"Packing list"_s;
            note.body = look.german ? u"## Kleidung\n\n- Regenjacke\n- Wanderschuhe\n\n**Nicht vergessen:** Reisepass"_s
                                    : u"## Clothes\n\n- Rain jacket\n- Hiking boots\n\n**Don't forget:** passport"_s;
            note.area = u"Travel"_s;
            // Only n1 hangs under the task, so n1 shows the window with a parent and n2 without
            // one.
            if (id == u"n1"_s)
                note.parentId = u"t1"_s;
            rows.append(note.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        // The reload comes after the seeding because stored() reads from the state, not from the
        // backend.
        backend.run(state._reloadNodesFromServer());
    }
    void TearDown() override
    {
        // A warning collected by the harness fails the test even when the checks in its body
        // passed.
        EXPECT_EQ(harness.warnings(), QStringList());
        state._cancelNodeWrites();
        // Both objects are shared instances that outlive the fixture, so a dark or English look
        // would otherwise leak into the next test.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    // A dark German look gives "-dark-de", so looks that differ in theme or language write their
    // screenshots under different names.
    QString suffix() const
    {
        const Look look = GetParam();
        return QString::fromLatin1(look.dark ? "-dark" : "-light") + QString::fromLatin1(look.german ? "-de" : "-en");
    }
    // Opens the note and returns once the window's "opened" property is true, with a settle on
    // both sides of that wait so that geometry and focus can be checked straight away. The state
    // must be the one AppState::of() returns, which is checked first.
    QObject *open(const QString &noteId, QSize size = QSize(1280, 860))
    {
        EXPECT_EQ(AppState::of(), &state);
        QQuickItem *root = harness.load(pageQml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        QObject *window = openFormattedNoteModal(harness.find(u"opener"_s), noteId);
        EXPECT_NE(window, nullptr);
        harness.settle();
        EXPECT_TRUE(harness.waitFor([&] { return window && window->property("opened").toBool(); }));
        harness.settle();
        return window;
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    FormattedNoteModalModel *model(QObject *window) const
    {
        return window->property("model").value<FormattedNoteModalModel *>();
    }
    // The lookup is dereferenced directly, so the id must be one of the seeded rows.
    const Node &stored(const QString &id) const { return *state.findNodeById(id); }

    // Order matters: the state holds pointers to the backend's client and sync and to the
    // messenger, so they are declared before it and destroyed after it. The harness comes last and
    // goes first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

TEST_P(NoteWindowViews, WideWithAndWithoutAParent)
{
    // The QPointer turns null when the window is deleted, which is how the last check sees that
    // closing also destroys it.
    QPointer<QObject> window = open(u"n1"_s);
    EXPECT_TRUE(shown(u"noteSaveState"_s));
    EXPECT_TRUE(shown(u"noteSaveClose"_s));
    EXPECT_TRUE(shown(u"noteDetachParent"_s));
    EXPECT_EQ(item(u"noteParentTitle"_s)->property("text").toString(), stored(u"t1"_s).title);
    EXPECT_EQ(item(u"noteCard"_s)->width(), 1040);
    harness.screenshot(u"note-window-parent"_s + suffix());

    harness.click(item(u"noteDetachParent"_s));
    // Read without a wait: the detach must have reached the state by the time the click returns.
    EXPECT_EQ(stored(u"n1"_s).parentId, std::nullopt);
    EXPECT_FALSE(shown(u"noteDetachParent"_s));
    EXPECT_EQ(item(u"noteParentTitle"_s)->property("text").toString(),
              AppTranslations::t(u"formatted_note_parent_node"_s, GetParam().german));
    harness.screenshot(u"note-window-standalone"_s + suffix());

    harness.click(item(u"noteSaveClose"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !window; })) << "the window closes and is deleted";
}

TEST_P(NoteWindowViews, CompactKeepsOnlyTheCloseButton)
{
    QPointer<QObject> window = open(u"n2"_s, QSize(620, 720));
    EXPECT_TRUE(model(window)->compact());
    EXPECT_FALSE(shown(u"noteSaveState"_s));
    EXPECT_FALSE(shown(u"noteSaveClose"_s));
    EXPECT_TRUE(shown(u"noteClose"_s));
    const double title = item(u"noteTitleField"_s)->width();
    const double folder = item(u"noteFolderBox"_s)->width();
    const double parent = item(u"noteParentBox"_s)->width();
    // A title 300 wide beside a folder box 200 wide gives 1.5; the tolerance leaves room for
    // rounding to whole pixels.
    EXPECT_NEAR(title / folder, 1.5, 0.05);
    EXPECT_NEAR(parent / folder, 1.0, 0.05);
    harness.screenshot(u"note-window-compact"_s + suffix());

    harness.click(item(u"noteClose"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !window; }));
}

TEST_P(NoteWindowViews, TheFolderPickerOpensOverTheWindowAndAPickSavesAtOnce)
{
    QPointer<QObject> window = open(u"n2"_s);
    harness.click(item(u"noteFolderBox"_s));
    harness.settle();
    EXPECT_TRUE(harness.waitFor([&] { return shown(u"folderPickerList"_s); }));
    harness.settle();
    harness.screenshot(u"note-window-folder-picker"_s + suffix());
    // The seeded notes lie in "Travel", so finding "General Notes" stored afterwards can only come
    // from this pick.
    QQuickItem *general = harness.find(u"folderPickerEntry_General Notes"_s);
    ASSERT_NE(general, nullptr);
    harness.click(general);
    harness.settle();
    EXPECT_EQ(stored(u"n2"_s).area, u"General Notes"_s) << "saved at once";
    EXPECT_FALSE(model(window)->saving());
    EXPECT_EQ(item(u"noteFolderName"_s)->property("text").toString(), u"General Notes"_s);
    EXPECT_TRUE(window) << "the pick closes the picker only";
}

TEST_P(NoteWindowViews, TypingThenEscapeSavesTheTypingAndTheEditorHasTheFocus)
{
    QPointer<QObject> window = open(u"n2"_s);
    QQuickItem *document = harness.find(u"noteDocumentView"_s);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(harness.window()->activeFocusItem() && document->isAncestorOf(harness.window()->activeFocusItem()))
        << "the document takes the focus on opening, not the title";

    harness.click(item(u"noteTitleField"_s));
    // End puts the caret behind the title, so the typed text is appended wherever the click
    // landed.
    QTest::keyClick(harness.window(), Qt::Key_End);
    // A QByteArray leaves out the terminating null that a loop over the bare literal would also
    // send as a key.
    for (const char c : QByteArray(" 2"))
        QTest::keyClick(harness.window(), c);
    harness.settle();
    EXPECT_TRUE(model(window)->saving());
    backend.clock->advance(100ms);
    // Copied while the typing is still unsaved. Had the save already run, this would end in " 2"
    // and the last check would expect " 2 2".
    const QString before = stored(u"n2"_s).title;
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(harness.waitFor([&] { return !window; }));
    EXPECT_EQ(stored(u"n2"_s).title, before + u" 2"_s);
}

// Runs each case once per look and uses lookName for the readable part of the test name.
INSTANTIATE_TEST_SUITE_P(NoteWindow, NoteWindowViews, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
