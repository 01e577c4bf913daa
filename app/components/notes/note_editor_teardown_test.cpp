// Note editors, their window and the file service torn down while they wait: for a stored
// image's address, for the open dialog, for an upload. Nothing resumes into what is gone.

#include "formatted_note_editor_model.h"
#include "note_image_embeds.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/file_dialogs.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QCoroTask>
#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

QByteArray pngPicture()
{
    QImage image(QSize(64, 48), QImage::Format_RGB32);
    image.fill(QColor(0x2A, 0x9D, 0x8F));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

qsizetype signingsSent(const testing::SignedInBackend &backend)
{
    qsizetype sent = 0;
    for (const HttpRequest &request : backend.requests)
        sent += request.method == "POST" && request.path.startsWith(u"/storage/v1/object/sign/"_s) ? 1 : 0;
    return sent;
}

// Two editors of a note, each with an image it has just uploaded, and the app torn down at once
// while both images' addresses are being signed: the editors, the state and the file service go
// first, the backend client last, and it cancels the signings on its way out.
TEST(NoteEditorsTornDown, WhileTheImagesTheyUploadedAreSigned)
{
    auto backend = std::make_unique<testing::SignedInBackend>();
    auto files = std::make_unique<NodeFileService>(&backend->client);
    auto messenger = std::make_unique<AppMessenger>();
    QObject host;
    messenger->mount(&host);
    auto state = std::make_unique<AppState>(AppStateServices {
        .client = &backend->client, .sync = backend->sync.get(), .messenger = messenger.get(), .files = files.get()});
    state->_setActiveWorkspaceId(backend->workspace);

    QTextDocument firstDocument;
    QTextDocument secondDocument;
    auto first = std::make_unique<NoteImageEmbeds>(&firstDocument, state.get());
    auto second = std::make_unique<NoteImageEmbeds>(&secondDocument, state.get());
    QStringList stored;
    const auto upload = [&](const QString &name) {
        const auto done = [&stored](const QString &path, const QString &) { stored.append(u"kirt-file://"_s + path); };
        return backend->run(state->uploadPickedNoteImage(u"note-1"_s, PickedAttachment {name, QString(), pngPicture()}, done));
    };
    EXPECT_EQ(upload(u"first.png"_s), std::nullopt);
    EXPECT_EQ(upload(u"second.png"_s), std::nullopt);
    ASSERT_EQ(stored.size(), 2);

    // Each editor shows its image as the upload tells it, which starts the signing of its
    // address; the requests are on their way and no answer has been read.
    backend->requests.clear();
    first->prepare(stored.at(0));
    second->prepare(stored.at(1));
    EXPECT_EQ(first->stateOf(stored.at(0)), u"loading"_s);
    EXPECT_EQ(second->stateOf(stored.at(1)), u"loading"_s);
    EXPECT_EQ(signingsSent(*backend), 2);

    first.reset();
    second.reset();
    state.reset();
    files.reset();
    messenger.reset();
    backend.reset();
    QCoreApplication::processEvents();
}

// The file service let go while a signing is answered by a client that lives on: the waiters
// get no address, the answer lands nowhere.
TEST(NoteEditorsTornDown, TheFileServiceGoesWhileTheClientAnswersItsSigning)
{
    testing::SignedInBackend backend;
    NodeFileService keeper(&backend.client);
    QString path;
    {
        const QString folder = u"note-1"_s;
        path = backend.run(keeper.upload({u"kept.png"_s, QString(), pngPicture()}, folder, backend.workspace));
    }
    auto files = std::make_unique<NodeFileService>(&backend.client);
    QCoro::Task<std::optional<QUrl>> waiting = files->signedUrl(path);
    files.reset();
    EXPECT_EQ(backend.run(std::move(waiting)), std::nullopt);
    EXPECT_TRUE(keeper.cachedSignedUrl(path) == std::nullopt) << "another service's cache is its own";
}

// The desktop's open dialog, answered when the test lets go of it.
class Gate : public QObject {
    Q_OBJECT
signals:
    void released();
};

class PickedByTest final : public FileDialogs {
public:
    std::optional<ChosenFile> answer;
    Gate gate;
    PickedByTest() { setCurrent(this); }
    ~PickedByTest() override { setCurrent(nullptr); }
    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup>) override
    {
        co_await qCoro(&gate, &Gate::released);
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, std::optional<FileTypeGroup>) override { co_return std::nullopt; }
};

constexpr const char *editorQml = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    FormattedNoteEditor {
        objectName: "editor"
        anchors.fill: parent
        markdown: "Intro"
        noteId: "note-1"
    }
}
)";

// The note editor's window closed during each wait of an image upload: while the open dialog
// is up, and while the picked file is being stored. The upload ends without touching the editor
// or its document, and what it stored is the note's.
enum class ClosedDuring { Picking, Storing };

class NoteWindowClosed : public ::testing::TestWithParam<ClosedDuring> {
protected:
    NoteWindowClosed()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
    }

    testing::SignedInBackend backend;
    NodeFileService files {&backend.client};
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger, .files = &files}};
};

TEST_P(NoteWindowClosed, WhileAnImageUploads)
{
    QTemporaryDir dir;
    QFile picked(dir.filePath(u"diagram.png"_s));
    ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
    picked.write(pngPicture());
    picked.close();
    PickedByTest dialogs;
    dialogs.answer = ChosenFile {picked.fileName(), QString()};

    auto harness = std::make_unique<testing::ViewHarness>();
    ASSERT_NE(harness->load(editorQml, QSize(640, 480)), nullptr) << harness->warnings().join(u'\n').toStdString();
    harness->settle();
    QPointer<FormattedNoteEditorModel> model = harness->find<FormattedNoteEditorModel>(u"noteEditorModel"_s);
    ASSERT_NE(model, nullptr);
    backend.requests.clear();
    model->uploadImage();
    ASSERT_TRUE(model->uploading());

    if (GetParam() == ClosedDuring::Storing) {
        emit dialogs.gate.released();
        ASSERT_TRUE(backend.waitUntil([&] {
            for (const HttpRequest &request : std::as_const(backend.requests)) {
                if (request.method == "POST" && request.path.startsWith(u"/storage/v1/object/node-files/"_s))
                    return true;
            }
            return false;
        }));
    }
    EXPECT_EQ(harness->warnings(), QStringList());
    harness.reset();
    EXPECT_TRUE(model.isNull()) << "the window took its editor with it";
    if (GetParam() == ClosedDuring::Picking)
        emit dialogs.gate.released();
    // The upload runs to its end with nobody left to show it: the picture is the note's.
    QJsonArray listed;
    for (int attempt = 0; attempt < 50 && listed.isEmpty(); ++attempt)
        listed = backend.run(backend.client.listObjects(NodeFileService::bucket, backend.workspace + u"/note-1"_s));
    EXPECT_EQ(listed.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(NoteEditorsTornDown, NoteWindowClosed,
    ::testing::Values(ClosedDuring::Picking, ClosedDuring::Storing),
    [](const ::testing::TestParamInfo<ClosedDuring> &info) {
        return std::string(info.param == ClosedDuring::Picking ? "Picking" : "Storing");
    });

} // namespace
} // namespace kirt

#include "note_editor_teardown_test.moc"
