/*
 * Tests the file views from the pure value functions up to a real window. Two plain tests check
 * the texts and body names derived from a node. The parameterised ones run once per look against a
 * signed-in backend: the fixture seeds a task and a goal, a test loads QML that shows them or
 * their files, and then clicks, presses keys or sends drag events while polling for what appears.
 * Attached files pass through the app state, so thumbnails and previews load through signed
 * addresses. Screenshots carry the look in their name.
 */
#include "file_item_model.h"
#include "file_preview_host_model.h"
#include "node_file_actions.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "integrations/window_file_drops.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/opened_urls.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDropEvent>
#include <QImage>
#include <QJSValue>
#include <QMimeData>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

QByteArray pngPicture()
{
    // A picture that really decodes, 320 by 180 with a circle of radius 60 in its middle at (160,
    // 90), so the thumbnail and the preview have an image to load.
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor(0x2A, 0x9D, 0x8F));
    QPainter painter(&image);
    painter.setBrush(QColor(0xE9, 0xC4, 0x6A));
    painter.drawEllipse(QPoint(160, 90), 60, 60);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The fixed values of a file item: name, meta line and whether it previews.
TEST(FileItemValues, NameMetaLineAndPreviewComeFromTheNodeAlone)
{
    struct Case {
        QString fileName;
        QString title;
        std::optional<qint64> size;
        QString displayName;
        QString meta;
        bool previewable;
    };
    // 2048 bytes read as 2 KB, while a missing size and 0 both leave only the type. The blank name
    // in the fourth row falls back to the title, whose JPG extension is recognised in upper case.
    // The name "notes" wins over the title "notes.pdf", so that row has no type, no size and no
    // preview.
    const QList<Case> cases {
        {u"report.pdf"_s, u"Report"_s, 2048, u"report.pdf"_s, u"PDF · 2 KB"_s, true},
        {u"x.docx"_s, QString(), std::nullopt, u"x.docx"_s, u"DOCX"_s, false},
        {u"README"_s, QString(), 2048, u"README"_s, u"2 KB"_s, false},
        {u"  "_s, u"scan.JPG"_s, 0, u"scan.JPG"_s, u"JPG"_s, true},
        {u"notes"_s, u"notes.pdf"_s, std::nullopt, u"notes"_s, QString(), false},
    };
    for (const Case &c : cases) {
        Node node;
        node.title = c.title;
        node.fileName = c.fileName;
        node.fileSize = c.size;
        const FileItemValues values = fileItemValues(node);
        EXPECT_EQ(values.displayName, c.displayName) << c.fileName.toStdString();
        EXPECT_EQ(values.metaLine, c.meta) << c.fileName.toStdString();
        EXPECT_EQ(values.previewable, c.previewable) << c.fileName.toStdString();
    }
}

TEST(FilePreviewBody, FailureFirstThenTheAddressDecides)
{
    Node node;
    node.fileName = u"a.png"_s;
    const FileItemValues image = fileItemValues(node);
    node.fileName = u"a.pdf"_s;
    const FileItemValues pdf = fileItemValues(node);
    node.fileName = u"a.docx"_s;
    const FileItemValues docx = fileItemValues(node);
    const QUrl address(u"https://files.example.org/a"_s);
    // The address is given here as well, which shows that a failure outranks it.
    EXPECT_EQ(filePreviewBody(true, address, image), u"failed"_s);
    EXPECT_EQ(filePreviewBody(false, std::nullopt, image), u"loading"_s);
    EXPECT_EQ(filePreviewBody(false, address, image), u"image"_s);
    EXPECT_EQ(filePreviewBody(false, address, pdf), u"pdf"_s);
    EXPECT_EQ(filePreviewBody(false, address, docx), u"other"_s);
}

// The sidebar follows shownId on the root, so a test can switch the item without loading the scene
// again. The preview host stands in the same scene because previews open in the registered host,
// and it registers once its component is complete.
constexpr const char *panelQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    color: Theme.page
    property string shownId
    DetailSidebar {
        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: implicitWidth
        nodeId: root.shownId
    }
    FilePreviewHost { objectName: "filePreview" }
    UiSnackBar {
        objectName: "snackBar"
        z: 100
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
)";

// File items of a signed-in user on the real backend, shown by the detail panel and its preview
// window in a real window.
class FileViews : public ::testing::TestWithParam<Look> {
protected:
    FileViews()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        // The id "parent" is where attach() hangs its files and where dropped files are counted;
        // the goal is the tile that takes none.
        Node parent = testing::openTask(u"parent"_s, backend.clock->now());
        parent.title = u"Quarterly report"_s;
        parent.workspaceId = backend.workspace;
        Node goal = testing::openTask(u"goal"_s, backend.clock->now());
        goal.title = u"Ship the release"_s;
        goal.kind = u"goal"_s;
        goal.facets = {u"goal"_s};
        goal.workspaceId = backend.workspace;
        // Seeded before the reload, because the state gets its nodes from the backend here.
        backend.seed(u"nodes"_s, {parent.toJson(), goal.toJson()});
        backend.run(state._reloadNodesFromServer());
        const Look look = GetParam();
        // Theme and text lookup are process-wide instances, so TearDown() sets them back to light
        // and German whatever the look was.
        ThemeTokens::instance()->setDarkMode(look.dark);
        TextLookup::instance()->setGerman(look.german);
        state.setLanguage(look.german ? u"de"_s : u"en"_s);
    }
    void TearDown() override
    {
        // Any warning collected by the harness fails the test, even when its own checks passed.
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    // Builds the parameter info by hand to reuse the function that also names the test instances,
    // so screenshots and tests share one naming.
    QString suffix() const { return QString::fromStdString(testing::lookName(::testing::TestParamInfo<Look>(GetParam(), 0))); }
    bool german() const { return GetParam().german; }

    Node attach(const QString &name, const QByteArray &bytes)
    {
        const QString answer = backend.run(state.attachPickedFileToNode(u"parent"_s, PickedAttachment {name, QString(), bytes}));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns a node.
        EXPECT_EQ(answer, u"file_attached"_s) << name.toStdString();
        // Matched by kind and file name, so a test has to attach files under different names;
        // without a match the node is empty.
        for (const Node &node : state.nodes())
            if (node.kind == u"file" && node.fileName == name)
                return node;
        return {};
    }
    QQuickItem *loadPanel(const QString &nodeId, QSize size = QSize(1000, 720))
    {
        QQuickItem *root = harness.load(panelQml, size, {{u"shownId"_s, nodeId}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    QString text(const QString &name) const
    {
        // A missing object gives an empty string, so waitFor() can poll for a text before its item
        // exists.
        QObject *found = harness.findObject(name);
        return found ? found->property("text").toString() : QString();
    }
    QString buttonLabel() const
    {
        QObject *button = harness.findObject(u"fileActionButton"_s);
        return button ? button->property("label").toString() : QString();
    }
    FilePreviewHostModel *previewHost() const { return harness.find<FilePreviewHostModel>(u"previewHostModel"_s); }

    // Declaration order matters: files and state take pointers to members above them, and the
    // harness, declared last, is destroyed first, so the views go before the state they show.
    testing::SignedInBackend backend;
    NodeFileService files {&backend.client};
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger, .files = &files}};
    ViewHarness harness;
};

TEST_P(FileViews, TheCardOfAnImageShowsItsThumbnailAndItsPreviewPansAndZooms)
{
    const Node image = attach(u"whiteboard.png"_s, pngPicture());
    QQuickItem *root = loadPanel(image.id);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(text(u"fileName"_s), u"whiteboard.png"_s);
    EXPECT_TRUE(text(u"fileMeta"_s).startsWith(u"PNG · "_s)) << text(u"fileMeta"_s).toStdString();
    EXPECT_EQ(buttonLabel(), german() ? u"Vorschau"_s : u"Preview"_s);
    QQuickItem *picture = harness.find(u"thumbnailImage"_s);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return picture->isVisible(); })) << "the thumbnail loads through its signed address";
    harness.screenshot(u"file_card_image_"_s + suffix());

    // A tap on the thumbnail opens the preview.
    harness.click(harness.find(u"thumbnailFrame"_s));
    ASSERT_TRUE(harness.waitFor([&] { return previewHost()->shown(); }));
    QQuickItem *shown = nullptr;
    // Looked up anew on each poll, as the item may not exist until the address is known.
    EXPECT_TRUE(harness.waitFor([&] {
        shown = harness.find(u"previewImage"_s);
        return shown && shown->property("status").toInt() == 1;
    }));
    const QSizeF window = harness.find(u"previewWindow"_s)->size();
    EXPECT_EQ(window, QSizeF(900, 633.6)) << "90 % of 1000 wide, 88 % of 720 high";
    harness.settle();
    harness.screenshot(u"file_preview_image_"_s + suffix());

    harness.click(harness.find(u"previewCloseButton"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !previewHost()->shown(); }));
}

TEST_P(FileViews, APdfPreviewsInTheFrameAndADocxOpensOutside)
{
    // Created before the click, so that an address opened outside lands in its list.
    testing::OpenedUrls opened;
    const QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]>>endobj\n"
                           "trailer<</Root 1 0 R>>\n%%EOF\n";
    const Node report = attach(u"report.pdf"_s, pdf);
    // 3000 bytes, which the meta line below rounds to 3 KB.
    const Node letter = attach(u"letter.docx"_s, QByteArray(3000, 'd'));

    QQuickItem *root = loadPanel(letter.id);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(buttonLabel(), german() ? u"Datei öffnen"_s : u"Open file"_s);
    EXPECT_EQ(text(u"fileMeta"_s), u"DOCX · 3 KB"_s);
    harness.screenshot(u"file_card_docx_"_s + suffix());
    harness.click(harness.find(u"fileActionButton"_s));
    ASSERT_TRUE(harness.waitFor([&] { return !opened.urls.isEmpty(); }));
    // The path shows that a signed address was opened, not the bare storage path; the preview
    // stays shut.
    EXPECT_TRUE(opened.urls.first().path().startsWith(u"/storage/v1/object/sign/node-files/"_s));
    EXPECT_EQ(previewHost()->shown(), false);

    // The preview of a file that has none says so.
    QCoro::connect(showFilePreview(letter), &state, [] {});
    // The preview was asked for directly, since this file's button opens it outside. The body
    // starts as "loading" and turns to "other" once the address is known, and noticeText() gives
    // the unavailable text for every body but "loading"; a failed signing would show the same
    // words.
    ASSERT_TRUE(harness.waitFor([&] { return text(u"noticeText"_s) == (german() ? u"Vorschau nicht verfügbar"_s : u"Preview unavailable"_s); }));
    harness.screenshot(u"file_preview_docx_"_s + suffix());
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(harness.waitFor([&] { return !previewHost()->shown(); }));

    root->setProperty("shownId", report.id);
    harness.settle();
    EXPECT_EQ(buttonLabel(), german() ? u"Vorschau"_s : u"Preview"_s);
    harness.click(harness.find(u"fileActionButton"_s));
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"previewPdf"_s) != nullptr; }));
    QObject *frame = harness.findObject(u"webFrameModel"_s);
    ASSERT_NE(frame, nullptr);
    // The item exists before its page is there, so the loading flag has to drop before failed can
    // be judged.
    EXPECT_TRUE(harness.waitFor([&] { return !frame->property("loading").toBool(); }, 60000));
    EXPECT_FALSE(frame->property("failed").toBool());
    harness.settle();
    harness.screenshot(u"file_preview_pdf_"_s + suffix());
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(harness.waitFor([&] { return !previewHost()->shown(); }));
}

TEST_P(FileViews, AnImageWithoutAnAddressKeepsItsPlaceholderAndThePreviewSaysUnavailable)
{
    // This node lives only in the state's list: no row is seeded and no file stored for its path,
    // so no signed address can be given for it.
    Node missing = testing::openTask(u"lost"_s, backend.clock->now());
    missing.kind = u"file"_s;
    missing.facets = {u"file"_s};
    missing.parentId = u"parent"_s;
    missing.title = u"lost.png"_s;
    missing.fileName = u"lost.png"_s;
    missing.filePath = backend.workspace + u"/lost/lost.png"_s;
    QList<Node> nodes = state.nodes();
    nodes << missing;
    state._nodes(nodes);
    state._notify();

    QQuickItem *root = loadPanel(u"lost"_s);
    ASSERT_NE(root, nullptr);
    FileThumbnailModel *thumb = harness.find<FileThumbnailModel>(u"thumbnailModel"_s);
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return thumb->failed(); }));
    EXPECT_FALSE(harness.find(u"thumbnailImage"_s)->isVisible());
    EXPECT_TRUE(harness.find(u"thumbnailPlaceholder"_s)->isVisible());

    // Before the address is known the preview is loading and cannot open it in the browser.
    QCoro::connect(showFilePreview(missing), &state, [] {});
    // The preview is up already, because a task runs at once until its first suspension.
    QQuickItem *newTab = harness.find(u"openInNewTabButton"_s);
    ASSERT_NE(newTab, nullptr);
    // Checked before the event loop runs again, so the signing cannot have answered yet.
    EXPECT_EQ(text(u"noticeText"_s), german() ? u"Wird geladen…"_s : u"Loading…"_s);
    // A button is disabled here by giving it no function to call.
    EXPECT_FALSE(newTab->property("pressAction").value<QJSValue>().isCallable()) << "disabled while loading";
    ASSERT_TRUE(harness.waitFor([&] { return text(u"noticeText"_s) == (german() ? u"Vorschau nicht verfügbar"_s : u"Preview unavailable"_s); }));
    harness.screenshot(u"file_preview_failed_"_s + suffix());
    harness.press(Qt::Key_Escape);
}

TEST_P(FileViews, FilesDroppedOnATileAttachAndTheHintShowsOverwhatTakesNone)
{
    const QByteArray qml = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    HomeBoardArea { objectName: "area"; anchors.fill: parent }
    UiSnackBar {
        objectName: "snackBar"
        z: 100
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
)";
    QQuickItem *root = harness.load(qml, QSize(1200, 700));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    QObject snackHost;
    // Looks among the canvas's direct children and gives null while the canvas or the tile is
    // missing, so it can be polled.
    const auto tileOf = [&](const QString &id) -> QQuickItem * {
        QQuickItem *canvas = harness.find(u"canvas"_s);
        for (QQuickItem *child : canvas ? canvas->childItems() : QList<QQuickItem *> {})
            if (child->objectName() == u"tile-" + id)
                return child;
        return nullptr;
    };
    ASSERT_TRUE(harness.waitFor([&] { return tileOf(u"parent"_s) && tileOf(u"goal"_s); }));

    WindowFileDropPlugin plugin(harness.window());
    // The hub is one shared instance; it gets this window's plugin and a hit test before start()
    // and has them taken away at the end.
    FileDropHub &hub = FileDropHub::instance();
    hub.setPlugin(&plugin);
    hub.setHitTest([window = harness.window()](QPointF at) { return fileDropTargetAt(window, at); });
    hub.start();

    QTemporaryDir dir;
    QMimeData mime;
    QList<QUrl> urls;
    // Each file is closed when its round ends, so its content is written before a drop hands it
    // on, and the directory keeps it until the test is over.
    for (const char *name : {"minutes.txt", "budget.csv"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("figures");
        urls << QUrl::fromLocalFile(file.fileName());
    }
    mime.setUrls(urls);
    const auto centreOf = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    const auto send = [&](QEvent::Type type, QPointF at) {
        // A drop needs its own event class; enter and move share one here and differ only in the
        // type passed.
        if (type == QEvent::Drop) {
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(harness.window(), &drop);
        } else {
            QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier, type);
            QCoreApplication::sendEvent(harness.window(), &move);
        }
        harness.settle();
    };
    QQuickItem *taskTile = tileOf(u"parent"_s);
    QQuickItem *goalTile = tileOf(u"goal"_s);
    QQuickItem *hint = harness.find(u"fileDropHint"_s);
    ASSERT_NE(hint, nullptr);

    // Over the goal: no overlay, the hint says where to drop.
    QDragEnterEvent enter(centreOf(goalTile).toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Sent directly rather than through send(), so dragging() is checked without settling in
    // between.
    QCoreApplication::sendEvent(harness.window(), &enter);
    EXPECT_TRUE(hub.dragging());
    EXPECT_TRUE(harness.waitFor([&] { return qFuzzyCompare(hint->opacity(), 1.0); }));
    EXPECT_FALSE(goalTile->findChild<QQuickItem *>(u"tileDropZone"_s)->property("hovered").toBool());
    harness.screenshot(u"file_drop_hint_"_s + suffix());

    // Over the task: its overlay, and the hint fades.
    send(QEvent::DragMove, centreOf(taskTile));
    QQuickItem *zone = taskTile->findChild<QQuickItem *>(u"tileDropZone"_s);
    EXPECT_TRUE(zone->property("hovered").toBool());
    // Compared with == because qFuzzyCompare() does not work against zero, unlike the check for
    // 1.0 above.
    EXPECT_TRUE(harness.waitFor([&] { return hint->opacity() == 0; }));
    harness.screenshot(u"file_drop_tile_"_s + suffix());

    send(QEvent::Drop, centreOf(taskTile));
    EXPECT_FALSE(hub.dragging());
    EXPECT_FALSE(zone->property("hovered").toBool());
    const auto attachedCount = [&] {
        int count = 0;
        for (const Node &node : state.nodes())
            count += node.kind == u"file" && node.parentId == u"parent";
        return count;
    };
    ASSERT_TRUE(harness.waitFor([&] { return attachedCount() == 2; }));
    QObject *snack = harness.findObject(u"snackBarText"_s);
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return snack->property("text").toString() == (german() ? u"2 Dateien angehängt"_s : u"2 files attached"_s); }));
    EXPECT_TRUE(harness.waitFor([&] { return qFuzzyCompare(harness.find(u"snackBar"_s)->opacity(), 1.0); }));
    harness.screenshot(u"file_drop_attached_"_s + suffix());

    // A drop on the goal attaches nothing.
    send(QEvent::DragEnter, centreOf(goalTile));
    send(QEvent::Drop, centreOf(goalTile));
    harness.settle();
    // Still the 2 from the first drop: nothing was added to the task.
    EXPECT_EQ(attachedCount(), 2);

    // The plugin and the window in the hit test end with this test while the hub lives on, so both
    // are removed first.
    hub.stop();
    hub.setPlugin(nullptr);
    hub.setHitTest({});
}

// Each TEST_P above runs once for every look; the two plain tests run once in all.
INSTANTIATE_TEST_SUITE_P(Looks, FileViews, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
