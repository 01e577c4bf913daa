/*
 * Drives the formatted note editor with key presses, clicks and direct calls on its model, then
 * checks what it reports, shows and asks of the backend. The fixture sets theme and language
 * first, `load()` builds the scene, and the test acts on it and lets it settle before reading
 * results. Changes come back through the `edited` signal, which the QML root collects in a list,
 * so a test can tell an edit from a mere load. Theme, text language and the current file dialogs
 * are shared by the whole process, so whoever sets them also puts them back.
 */
#include "formatted_note_editor_model.h"
#include "note_document_controller.h"
#include "note_image_embeds.h"

#include "components/files/file_preview_host_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/file_dialogs.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/opened_urls.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QCoroTask>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

// Draws a circle a third of the height in radius on a plain ground, then encodes it in memory. The
// default size gives radius 80 around (240, 120); at 300 by 900 the radius is 300 around (150,
// 450), so the sides cut the circle off.
QByteArray pngPicture(QSize size = QSize(480, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x2A, 0x9D, 0x8F));
    QPainter painter(&image);
    painter.setBrush(QColor(0xE9, 0xC4, 0x6A));
    painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.height() / 3, size.height() / 3);
    // The painter has to let go of the image before it is saved; otherwise it would still be
    // active on the picture while it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A free coroutine taking its arguments by value: they are kept in the coroutine's own frame. A
// coroutine lambda would read its captures from the lambda object, which may be gone by the time
// the task runs on.
QCoro::Task<PickedAttachment> readDropped(QString name, QByteArray bytes)
{
    co_return PickedAttachment {name, QString(), bytes};
}

// The desktop's open dialog, answered by the test when it lets go of it.
class Gate : public QObject {
    Q_OBJECT
signals:
    // Wakes an `openFile()` that is already waiting. An emission before the wait begins is lost,
    // so the test must first see the upload running. The `Q_OBJECT` in this source file is why the
    // moc output is included at the end.
    void released();
};

class PickedByTest final : public FileDialogs {
public:
    // Empty stands for a picker the user cancelled, which is also the state a new object starts
    // in.
    std::optional<ChosenFile> answer;
    Gate gate;
    // Read once, when `openFile()` starts: setting it afterwards does not stop a call that has
    // already gone past the check.
    bool held = false;
    // Registers itself as the current dialogs for as long as it lives. The tests keep it on the
    // stack, so the destructor must withdraw it, or a pointer to a dead object would stay behind
    // for the next test.
    PickedByTest() { setCurrent(this); }
    ~PickedByTest() override { setCurrent(nullptr); }
    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup>) override
    {
        if (held)
            co_await qCoro(&gate, &Gate::released);
        // Read only after the gate opens, so the answer may still be changed while the dialog is
        // held.
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, std::optional<FileTypeGroup>) override { co_return std::nullopt; }
};

// `onEdited` only appends to `reported` and never writes back to `body`, so the text passed in and
// the text reported stay apart. It assigns a new array from `concat` because changing the old one
// in place would not count as a change of the property.
constexpr const char *editorQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    color: Theme.page
    property string body
    property string noteId: "note-1"
    property var reported: []
    FormattedNoteEditor {
        objectName: "editor"
        anchors.fill: parent
        anchors.margins: 16
        markdown: root.body
        noteId: root.noteId
        placeholder: Tr.isGerman ? "Schreib los …" : "Start writing …"
        showWidthToggle: true
        onEdited: markdown => root.reported = root.reported.concat([markdown])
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

// One note with headings of three levels, inline formats, nested and numbered lists, a checklist,
// a callout, a code block and a rule. The callout and the code block are what the test of the
// decorations relies on.
const QString everyFormat = uR"(# Release plan

## Goals

### This week

Plain text with **bold**, _italic_, ~~struck~~, <u>underlined</u>, `inline code` and a [link](https://example.org).

* First point
* Second point
  * Nested point

1. One
2. Two

- [ ] Open item
- [X] Done item

> A callout that stands out.

```
int answer = 42;
```

---

The end.)"_s;

// The note editor of a signed-in user on the real backend, in a real window, in every look.
class NoteEditorViews : public ::testing::TestWithParam<Look> {
protected:
    NoteEditorViews()
    {
        messenger.mount(&host);
        // Set before any upload: the tests expect a stored image's path to begin with this
        // workspace, followed by the note's id.
        state._setActiveWorkspaceId(backend.workspace);
        const Look look = GetParam();
        ThemeTokens::instance()->setDarkMode(look.dark);
        TextLookup::instance()->setGerman(look.german);
        const QString language = look.german ? u"de"_s : u"en"_s;
        state.setLanguage(language);
        // The language is saved to the account at once. Its write lands before the test goes
        // on, or the client's teardown would cut it off into a retry that outlives the test.
        const QByteArray saved = "\"" + language.toUtf8() + "\"";
        // The searched text keeps its quotation marks, so it matches only a whole JSON string such
        // as "de" and not those letters inside a longer word. This is an `EXPECT` because
        // GoogleTest's `ASSERT` macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(backend.waitUntil([&] {
            return QJsonDocument(backend.rows(u"user_preferences?select=*"_s)).toJson(QJsonDocument::Compact).contains(saved);
        }));
    }
    void TearDown() override
    {
        // Any warning collected by the harness fails the test, even when all its own checks
        // passed. The fixture's members are still alive here, as GoogleTest calls `TearDown()`
        // before the destructor.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Both objects outlive the fixture, so the look is put back for whatever test runs next.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    // Uses the same function that names the test instances, so a screenshot can be matched to its
    // test. The index handed over is always 0, which leaves the look alone to tell names apart.
    QString suffix() const { return QString::fromStdString(testing::lookName(::testing::TestParamInfo<Look>(GetParam(), 0))); }
    bool german() const { return GetParam().german; }

    // Body and note id go in with the load itself, so the editor does not first appear with
    // another note. A failed load is recorded here but still returns null, which is why the tests
    // assert on the result before they use it.
    QQuickItem *load(const QString &body, const QString &noteId = u"note-1"_s, QSize size = QSize(900, 640))
    {
        QQuickItem *root = harness.load(editorQml, size, {{u"body"_s, body}, {u"noteId"_s, noteId}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // One key event per character, as a person types.
    void typeText(const QString &text)
    {
        // `toLatin1()` turns a character outside Latin-1 into 0, so only Latin-1 text can be typed
        // this way.
        for (const QChar c : text)
            QTest::keyClick(harness.window(), c.toLatin1());
    }
    FormattedNoteEditorModel *model() const { return harness.find<FormattedNoteEditorModel>(u"noteEditorModel"_s); }
    // Holds one entry for each `edited` signal since the load: the last is the Markdown as it now
    // stands, the size counts the changes, and an empty list means nothing was edited.
    QStringList reported(QQuickItem *root) const { return root->property("reported").toStringList(); }
    QString storeImage(const QString &name)
    {
        QString stored;
        const auto done = [&stored](const QString &path, const QString &) { stored = path; };
        const std::optional<QString> error
            = backend.run(state.uploadPickedNoteImage(u"note-1"_s, PickedAttachment {name, QString(), pngPicture()}, done));
        EXPECT_EQ(error, std::nullopt);
        return stored;
    }

    // The order of these members matters. The file service and the state hold pointers to members
    // above them, and C++ destroys members in reverse, so the harness with its view goes first and
    // the backend last.
    testing::SignedInBackend backend;
    NodeFileService files {&backend.client};
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger, .files = &files}};
    ViewHarness harness;
};

TEST_P(NoteEditorViews, ABlankNoteShowsItsPlaceholderAndEveryFormatDraws)
{
    // Two spaces and a line break: `blank()` trims the Markdown before testing it, so this counts
    // as empty although the string is not.
    QQuickItem *root = load(u"  \n"_s);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(harness.find(u"notePlaceholder"_s)->isVisible()) << "white space alone is blank";
    EXPECT_EQ(harness.find(u"noteWordCount"_s)->property("text").toString(), german() ? u"0 Wörter"_s : u"0 words"_s);
    harness.screenshot(u"note_editor_blank_"_s + suffix());

    // Typing reports the whole Markdown; a line prefix becomes the line's format.
    QQuickItem *edit = harness.find(u"noteDocument"_s);
    edit->forceActiveFocus();
    harness.settle();
    // The typed "## " turns into the heading's format and is not counted as a word, so only
    // "Intro" is left and the count is 1.
    typeText(u"## Intro"_s);
    harness.settle();
    EXPECT_EQ(harness.find(u"noteWordCount"_s)->property("text").toString(), german() ? u"1 Wort"_s : u"1 word"_s);
    QTest::keyClick(harness.window(), Qt::Key_Return);
    typeText(u"Body"_s);
    harness.settle();
    ASSERT_FALSE(reported(root).isEmpty());
    // A single Enter between the two lines is stored as an empty line between two Markdown blocks.
    EXPECT_EQ(reported(root).last(), u"## Intro\n\nBody"_s);
    EXPECT_EQ(harness.find(u"noteWordCount"_s)->property("text").toString(), german() ? u"2 Wörter"_s : u"2 words"_s);

    // Ctrl+B on a selection, Ctrl+Z takes it back.
    QMetaObject::invokeMethod(edit, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    harness.press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(reported(root).last(), u"## **Intro**\n\nBody"_s);
    harness.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(reported(root).last(), u"## Intro\n\nBody"_s);
    // Taken before the note is replaced, as the earlier typing has already filled the list; the
    // check below needs the difference, not an empty list.
    const qsizetype reports = reported(root).size();

    root->setProperty("body", everyFormat);
    harness.settle();
    EXPECT_FALSE(harness.find(u"notePlaceholder"_s)->isVisible());
    EXPECT_EQ(reported(root).size(), reports) << "opening a note reports no change, whatever form the codec writes";
    EXPECT_FALSE(model()->decorations().isEmpty()) << "the callout and the code block have their tints";
    harness.screenshot(u"note_editor_formats_"_s + suffix());
}

TEST_P(NoteEditorViews, StoredImagesLoadAndForeignOrBrokenOnesShowTheBoxWithoutASigning)
{
    const QString stored = storeImage(u"whiteboard.png"_s);
    ASSERT_FALSE(stored.isEmpty());
    const QString foreign = u"kirt-file://someone-else/note-9/secret.png"_s;
    // Forgets the requests of the upload above, so that the loop below looks only at what opening
    // the note sends.
    backend.requests.clear();
    QQuickItem *root = load(u"Before the picture\n\n![whiteboard.png](kirt-file://"_s + stored + u")\n\n![](" + foreign
        + u")\n\n![old](http://example.org/x.png)\n\nAfter"_s);
    ASSERT_NE(root, nullptr);
    NoteImageEmbeds *images = model()->images();
    ASSERT_NE(images, nullptr);
    const QString storedSource = u"kirt-file://"_s + stored;
    // Only the stored image is waited for. The other two are checked right after it without a
    // wait, so they must have been turned down by the time it is ready.
    EXPECT_TRUE(harness.waitFor([&] { return images->stateOf(storedSource) == u"ready"; }));
    EXPECT_EQ(images->stateOf(foreign), u"broken"_s);
    EXPECT_EQ(images->stateOf(u"http://example.org/x.png"_s), u"broken"_s) << "web images load only over https";
    // Path and body are both searched, since a request could name the foreign file in either. An
    // image shown as broken is not proof enough: it might have been asked for and refused.
    for (const HttpRequest &request : std::as_const(backend.requests))
        EXPECT_FALSE(request.path.contains(u"someone-else"_s) || request.body.value_or(QByteArray()).contains("someone-else"))
            << request.path.toStdString();
    harness.settle();
    harness.screenshot(u"note_editor_images_"_s + suffix());

    // A tap on the stored image opens its preview.
    auto *previewHost = harness.find<FilePreviewHostModel>(u"previewHostModel"_s);
    ASSERT_NE(previewHost, nullptr);
    // In the document a paragraph break is one character, not the Markdown's empty line. The first
    // line takes positions 0 to 17 and its break 18, so the image stands at 19, the size of the
    // text with its one line break.
    model()->activate(int(u"Before the picture\n"_s.size()), false);
    EXPECT_TRUE(harness.waitFor([&] { return previewHost->shown(); }));
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(harness.waitFor([&] { return !previewHost->shown(); }));
    EXPECT_EQ(reported(root), QStringList());
}

TEST_P(NoteEditorViews, UploadShowsTheSpinnerAndACancelledPickerNothing)
{
    QQuickItem *root = load(u"Intro"_s);
    ASSERT_NE(root, nullptr);
    QSignalSpy snacks(&AppMessenger::instance(), &AppMessenger::iconSnackBarRequested);
    PickedByTest dialogs;
    harness.click(harness.find(u"noteToolImage"_s));
    // The answer is still empty and nothing is held, so this first click runs the cancelled path
    // to its end before the second upload begins.
    EXPECT_TRUE(harness.waitFor([&] { return !model()->uploading(); }));
    EXPECT_EQ(snacks.size(), 0) << "a cancelled picker shows nothing";
    EXPECT_EQ(reported(root), QStringList());

    QTemporaryDir dir;
    QFile picked(dir.filePath(u"diagram.png"_s));
    ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
    picked.write(pngPicture(QSize(300, 900)));
    picked.close();
    dialogs.answer = ChosenFile {picked.fileName(), QString()};
    dialogs.held = true;
    // Puts the cursor inside the word, between "In" and "tro", so the result shows that the image
    // goes to the cursor and splits the paragraph there.
    harness.find(u"noteDocument"_s)->setProperty("cursorPosition", 2);
    harness.settle();
    harness.click(harness.find(u"noteToolImage"_s));
    // No race with the end of the upload here: the held picker cannot answer before the gate is
    // released, so the spinner stays up for the checks and the screenshot.
    EXPECT_TRUE(model()->uploading());
    EXPECT_TRUE(harness.find(u"noteImageSpinner"_s)->isVisible());
    EXPECT_FALSE(harness.find(u"noteToolImage"_s)->isVisible());
    harness.screenshot(u"note_editor_uploading_"_s + suffix());
    emit dialogs.gate.released();
    ASSERT_TRUE(harness.waitFor([&] { return !model()->uploading(); }));
    ASSERT_FALSE(reported(root).isEmpty());
    EXPECT_TRUE(reported(root).last().startsWith(u"In\n\n![diagram.png](kirt-file://"_s + backend.workspace + u"/note-1/"_s))
        << reported(root).last().toStdString();
    EXPECT_EQ(snacks.size(), 0);
    EXPECT_TRUE(harness.waitFor([&] {
        // "In" takes positions 0 and 1 and the paragraph break 2, which puts the image at 3.
        const auto image = model()->controller()->imageAt(3);
        return image && model()->images()->stateOf(image->source) == u"ready";
    }));
    harness.settle();
    harness.screenshot(u"note_editor_uploaded_"_s + suffix());
}

TEST_P(NoteEditorViews, DropsInsertTheImagesThatPassAndTellTheLastFailure)
{
    QQuickItem *root = load(u"Dropped here"_s);
    ASSERT_NE(root, nullptr);
    QSignalSpy snacks(&AppMessenger::instance(), &AppMessenger::iconSnackBarRequested);
    // Name, size and bytes are given separately, so a file can claim a size its content does not
    // have. The reader is a plain lambda that passes copies on to `readDropped()`.
    const auto file = [](const QString &name, qint64 size, const QByteArray &bytes) {
        DroppedFile dropped;
        dropped.name = name;
        dropped.size = size;
        dropped.read = [name, bytes] { return readDropped(name, bytes); };
        return dropped;
    };
    const QByteArray png = pngPicture();
    // One image that passes and two files that fail in different ways. The last claims 12 MiB but
    // carries no bytes, so the message about its size can only come from the claimed size.
    backend.run(model()->dropImages({file(u"photo.png"_s, png.size(), png), file(u"report.pdf"_s, 3000, "%PDF"),
        file(u"huge.jpg"_s, 12 * 1024 * 1024, QByteArray())}));
    ASSERT_FALSE(reported(root).isEmpty());
    EXPECT_EQ(reported(root).last().count(u"!["_s), 1);
    EXPECT_TRUE(reported(root).last().contains(u"![photo.png](kirt-file://"_s));
    // Two files fail but one message appears, and its text belongs to the last failure, the
    // oversized picture, not to the PDF.
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks.at(0).at(0).toString(),
        german() ? u"Die Datei ist größer als 10.0 MB."_s : u"The file is larger than 10.0 MB."_s);

    // The dropped picture comes back from storage and draws in the note.
    const QRegularExpressionMatch stored = QRegularExpression(u"\\((kirt-file://[^)]+)\\)"_s).match(reported(root).last());
    ASSERT_TRUE(stored.hasMatch());
    EXPECT_TRUE(harness.waitFor([&] { return model()->images()->stateOf(stored.captured(1)) == u"ready"; }));
}

TEST_P(NoteEditorViews, WithoutANoteIdThereIsNoImageButtonAndNoDrop)
{
    QQuickItem *root = load(u"Draft"_s, QString());
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(harness.find(u"noteToolImageSlot"_s)->isVisible());
    EXPECT_FALSE(harness.find(u"editor"_s)->property("acceptsFiles").toBool());
    // Calls the model directly, past the drop zone that already refuses files, so the model's own
    // handling of an empty note id is tested too. The file comes with an empty reader.
    backend.run(model()->dropImages({DroppedFile {u"a.png"_s, 10, {}}}));
    EXPECT_EQ(reported(root), QStringList());
    harness.screenshot(u"note_editor_no_id_"_s + suffix());
}

TEST_P(NoteEditorViews, TheLinkDialogInsertsTheLinkOrNothing)
{
    QQuickItem *root = load(u"read the docs"_s);
    ASSERT_NE(root, nullptr);
    QQuickItem *edit = harness.find(u"noteDocument"_s);
    // Positions 9 to 13 cover "docs" in "read the docs"; the end is exclusive. The dialog is
    // expected to take this selection as its link text.
    QMetaObject::invokeMethod(edit, "select", Q_ARG(int, 9), Q_ARG(int, 13));
    harness.settle();
    harness.click(harness.find(u"noteToolLink"_s));
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"linkTextField"_s) != nullptr; }));
    EXPECT_EQ(harness.find(u"linkTextField"_s)->property("text").toString(), u"docs"_s);
    EXPECT_EQ(harness.find(u"linkUrlField"_s)->property("text").toString(), u"https://"_s);
    harness.screenshot(u"note_editor_link_dialog_"_s + suffix());
    // Left at the bare prefix: nothing.
    harness.click(harness.find(u"linkFooter"_s)->findChild<QQuickItem *>(u"primary"_s));
    EXPECT_TRUE(harness.waitFor([&] { return harness.find(u"linkTextField"_s) == nullptr; }));
    EXPECT_EQ(reported(root), QStringList());

    // Selection and focus are set again because the dialog was open in between, and Ctrl+K works
    // only if the key reaches the document.
    QMetaObject::invokeMethod(edit, "select", Q_ARG(int, 9), Q_ARG(int, 13));
    harness.settle();
    edit->forceActiveFocus();
    harness.press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"linkTextField"_s) != nullptr; }));
    // With the text emptied, `noteLinkRequest()` falls back to the address, so the selected "docs"
    // is replaced by a link that shows its own address.
    harness.find(u"linkTextField"_s)->setProperty("text", QString());
    harness.find(u"linkUrlField"_s)->setProperty("text", u"https://example.org"_s);
    harness.click(harness.find(u"linkFooter"_s)->findChild<QQuickItem *>(u"primary"_s));
    ASSERT_TRUE(harness.waitFor([&] { return !reported(root).isEmpty(); }));
    EXPECT_EQ(reported(root).last(), u"read the [https://example.org](https://example.org)"_s);
}

TEST_P(NoteEditorViews, OnlyWebAndMailAddressesAreFollowed)
{
    testing::OpenedUrls opened;
    QQuickItem *root = load(u"[a](file:///etc/passwd) [b](ms-settings:) [c](https://example.org/c)"_s);
    ASSERT_NE(root, nullptr);
    FormattedNoteEditorModel *editor = model();
    // The document's text is "a b c", without the Markdown's brackets and addresses, so the three
    // links stand at positions 0, 2 and 4.
    editor->activate(0, true);
    editor->activate(2, true);
    harness.settle();
    EXPECT_TRUE(opened.urls.isEmpty());
    editor->activate(4, false);
    harness.settle();
    EXPECT_TRUE(opened.urls.isEmpty()) << "a plain tap on a link only places the cursor";
    editor->activate(4, true);
    harness.settle();
    EXPECT_EQ(opened.urls, QList<QUrl> {QUrl(u"https://example.org/c"_s)});
}

// Lists and quotes as a person types them, key by key: "⏎" is Enter, "⌫" Backspace.
struct KeyCase {
    // Shown by `SCOPED_TRACE` with a failure, as all cases run inside one test and would otherwise
    // look alike.
    const char *name;
    QString body;
    // Where the caret starts: after this text, or at the note's end when empty.
    QString after;
    QString keys;
    // The whole note's Markdown in its last report, not just the part that was typed.
    QString stored;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for each look that runs through it.
const std::vector<KeyCase> &keyCases()
{
    // In the first case, the first Enter opens an unchecked item, the second an empty one, and the
    // third ends the list, so "# " then starts a heading on a plain line. In the second, "## "
    // already leaves the list, so the next two Enters leave an empty paragraph, stored as the
    // extra blank lines. The last cases concern stars: a pair around a word becomes a format,
    // written as the note already writes it, while a lone one is stored escaped, as in "2 \* 3".
    static const std::vector<KeyCase> cases {
        {"checked item continues unchecked and an empty item ends the list", u"- [X] Done"_s, {},
            u"⏎Next steps⏎⏎# Big heading"_s, u"- [X] Done\n- [ ] Next steps\n\n# Big heading"_s},
        {"heading typed on a new item leaves the list", u"- [X] Done"_s, {}, u"⏎## Next steps⏎⏎# Big heading"_s,
            u"- [X] Done\n\n## Next steps\n\n\n\n# Big heading"_s},
        {"box and quote typed on new bullets", u"- bullet one"_s, {}, u"⏎[] todo⏎> a quote"_s,
            u"- bullet one\n- [ ] todo\n\n> a quote"_s},
        {"box with a blank and a ticked box", u"* one"_s, {}, u"⏎[ ] two⏎[x] three"_s,
            u"* one\n- [ ] two\n- [X] three"_s},
        {"unchecked item continues unchecked", u"- [ ] open"_s, {}, u"⏎next⏎⏎after"_s,
            u"- [ ] open\n- [ ] next\n\nafter"_s},
        {"numbered list counts on and ends", u"1. first"_s, {}, u"⏎second⏎⏎after"_s, u"1. first\n2. second\n\nafter"_s},
        {"nested empty item steps out one level, then out of the list", u"* top\n  * inner"_s, {}, u"⏎⏎⏎tail"_s,
            u"* top\n  * inner\n\ntail"_s},
        {"nested empty item becomes an item of the level above", u"* top\n  * inner"_s, {}, u"⏎⏎out"_s,
            u"* top\n  * inner\n* out"_s},
        {"backspace on an empty item makes a paragraph", u"- [ ] task"_s, {}, u"⏎⌫plain"_s, u"- [ ] task\n\nplain"_s},
        {"backspace at an item's start makes it a paragraph", u"Intro\n\n* item"_s, u"Intro\n"_s, u"⌫"_s,
            u"Intro\n\nitem"_s},
        {"quote continues and an empty quote line ends it", u"> said"_s, {}, u"⏎more⏎⏎after"_s,
            u"> said\n> more\n\nafter"_s},
        {"backspace on an empty quote line makes a paragraph", u"> said"_s, {}, u"⏎⌫plain"_s, u"> said\n\nplain"_s},
        {"prefixes on a plain line", u"Start"_s, {}, u"⏎# Big⏎[] box⏎⏎> quote"_s,
            u"Start\n\n# Big\n\n- [ ] box\n\n> quote"_s},
        {"typed stars apply bold and italic", u""_s, {}, u"Send **slides** and *this* now"_s,
            u"Send **slides** and _this_ now"_s},
        {"stars in a note that writes its italics with stars", u"An *old* one"_s, {}, u" and *new*"_s,
            u"An *old* one and *new*"_s},
        {"a lone star and multiplication stay", u""_s, {}, u"2 * 3 and 4*5"_s, u"2 \\* 3 and 4\\*5"_s},
    };
    return cases;
}

TEST_P(NoteEditorViews, EnterAndBackspaceInListsAndQuotesStoreWhatTheUserMeant)
{
    for (const KeyCase &c : keyCases()) {
        SCOPED_TRACE(c.name);
        // Each case loads a fresh scene, so the report list starts empty and no caret or undo
        // history carries over from the case before.
        QQuickItem *root = load(c.body);
        ASSERT_NE(root, nullptr);
        QQuickItem *edit = harness.find(u"noteDocument"_s);
        edit->forceActiveFocus();
        // The length is the position after the last character, so the caret starts at the note's
        // end unless the case names another place.
        int caret = edit->property("length").toInt();
        if (!c.after.isEmpty()) {
            // The document's text has one character per line break, as the Markdown's lines.
            const QString plain = model()->controller()->plainText();
            // For "Intro" and a line break, found at 0 with size 6, the caret lands at 6, right
            // before "item". The text must occur in the note: a miss gives -1 and a wrong caret
            // without any error.
            caret = int(plain.indexOf(c.after) + c.after.size());
        }
        edit->setProperty("cursorPosition", caret);
        harness.settle();
        // The two symbols are handled before the Latin-1 conversion, which has no character for
        // them.
        for (const QChar key : c.keys) {
            if (key == u'⏎')
                QTest::keyClick(harness.window(), Qt::Key_Return);
            else if (key == u'⌫')
                QTest::keyClick(harness.window(), Qt::Key_Backspace);
            else
                QTest::keyClick(harness.window(), key.toLatin1());
        }
        harness.settle();
        // An `ASSERT` that fails here leaves the test and skips the remaining cases, whereas a
        // wrong result below is recorded and the loop goes on.
        ASSERT_FALSE(reported(root).isEmpty());
        EXPECT_EQ(reported(root).last().toStdString(), c.stored.toStdString());
    }
}

TEST_P(NoteEditorViews, NestedListsAndChecklistsDraw)
{
    // Mixes star and dash bullets and ticks its boxes with a small "x", while the key cases store
    // a typed tick as "[X]". Opening must still report nothing, so differences in spelling alone
    // do not count as an edit.
    QQuickItem *root = load(u"# Packing list\n\n* Clothes\n  * Shirts\n    * Three blue ones\n  * Socks\n* Papers\n\n"
                            u"- [x] Passport\n- [ ] Tickets\n  - [ ] Print the return\n  - [x] Seat booked\n\n"
                            u"1. Leave at eight\n2. Train at nine\n\n> Pack the _small_ bag, not the **big** one."_s,
        u"note-1"_s, QSize(760, 620));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(reported(root).isEmpty()) << "opening rewrites nothing";
    harness.screenshot(u"note_editor_lists_"_s + suffix());
}

// Runs each test above once per look. Inside this namespace `testing` means the project's own
// helpers, which is why GoogleTest's names are written with a leading `::`.
INSTANTIATE_TEST_SUITE_P(Looks, NoteEditorViews, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt

#include "formatted_note_editor_view_test.moc"
