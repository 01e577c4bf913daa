/*
 * Checks the attach, open, preview and link actions by what they leave behind: file nodes in the
 * state, recorded snack bars, shown previews and opened addresses. The fixture signs in to a test
 * backend with one parent node, and its tests run each coroutine to the end before looking at the
 * results. Dropped files, the preview host and the open dialog are replaced by small test doubles.
 * Attach messages arrive at the fixture's spy, while a failed opening uses another signal that its
 * test watches itself.
 */
#include "node_file_actions.h"

#include "app_translations.h"
#include "functions/node_link.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "integrations/file_dialogs.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "testing/node_fixture.h"
#include "testing/opened_urls.h"
#include "testing/signed_in_backend.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Takes its arguments by value so that the coroutine's frame owns them, however short-lived the
// lambda that called it is.
QCoro::Task<PickedAttachment> readBytes(QString name, QByteArray bytes)
{
    co_return PickedAttachment {name, QString(), bytes};
}

QCoro::Task<PickedAttachment> failToRead()
{
    throw std::runtime_error("the file went away");
    // Never reached, but it makes the function a coroutine: the exception is kept in the task and
    // comes out where the action awaits it.
    co_return PickedAttachment {};
}

// A dropped file of `size` bytes; its content is read only when the action takes it.
DroppedFile dropped(const QString &name, qint64 size)
{
    // The content stops at 64 bytes while the declared size stays as given, so a 12 MiB file costs
    // no such memory. Up to 64 bytes both agree, as for the file of 40 bytes whose stored size is
    // checked.
    const QByteArray bytes(size > 64 ? 64 : size, 'x');
    return DroppedFile {name, size, [name, bytes] { return readBytes(name, bytes); }};
}

DroppedFile unreadable(const QString &name)
{
    // Ten bytes are within the limit, so with an allowed name the action gets as far as the read
    // and meets the exception.
    return DroppedFile {name, 10, [] { return failToRead(); }};
}

// The preview host of the home page, as far as these actions see it: which nodes it showed.
class ShownPreviews final : public FilePreviewPresenter {
public:
    // Registers on construction; the base class's destructor takes the registration back when the
    // test's local object goes.
    ShownPreviews() { setCurrent(this); }
    QCoro::Task<void> presentFilePreview(Node node) override
    {
        shown << node.id;
        co_return;
    }
    QStringList shown;
};

class NodeFileActions : public ::testing::Test {
protected:
    NodeFileActions()
    {
        // The order matters: the workspace is set and the parent seeded into it before the reload,
        // which brings the node into the state. The language is fixed because most tests compare
        // English texts.
        messenger.mount(&host);
        state.setLanguage(u"en"_s);
        state._setActiveWorkspaceId(backend.workspace);
        Node parent = testing::openTask(u"parent"_s, backend.clock->now());
        parent.workspaceId = backend.workspace;
        backend.seed(u"nodes"_s, {parent.toJson()});
        backend.run(state._reloadNodesFromServer());
    }
    Node fileNamed(const QString &name) const
    {
        for (const Node &node : fileNodes())
            if (node.fileName == name)
                return node;
        ADD_FAILURE() << "no file " << name.toStdString();
        return {};
    }
    QList<Node> fileNodes() const
    {
        QList<Node> found;
        for (const Node &node : state.nodes()) {
            if (node.kind == u"file")
                found.append(node);
        }
        return found;
    }
    FileActionContext context() { return {&state, &messenger}; }
    void drop(QList<DroppedFile> files)
    {
        backend.run(dropFilesOnNodeWithFeedback(context(), std::move(files), u"parent"_s));
    }

    // Members are built in this order and destroyed in reverse. The state is given pointers to the
    // client, the sync, the messenger and the file service, so these have to be declared before
    // it.
    testing::SignedInBackend backend;
    NodeFileService files {&backend.client};
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger, .files = &files}};
    // Each entry holds the text, the background colour, the icon and the duration, at positions 0
    // to 3.
    QSignalSpy shown {&messenger, &AppMessenger::iconSnackBarRequested};
};

TEST_F(NodeFileActions, TwoDroppedFilesAttachedGiveOneShortSuccessMessage)
{
    drop({dropped(u"plan.pdf"_s, 40), dropped(u"Photo.PNG"_s, 30)});
    ASSERT_EQ(fileNodes().size(), 2);
    EXPECT_EQ(fileNamed(u"plan.pdf"_s).fileSize, 40);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), u"2 files attached"_s);
    EXPECT_EQ(shown.at(0).at(1).value<QColor>(), state.successColor());
    EXPECT_EQ(shown.at(0).at(2).toString(), KirtIcons::tagIcon(u"circle_check"_s));
    EXPECT_EQ(shown.at(0).at(3).toInt(), 2000);
}

TEST_F(NodeFileActions, FailedFilesAreNamedInDropOrderAndTheRestStillUploads)
{
    struct Case {
        const char *what;
        QList<DroppedFile> files;
        qsizetype attached;
        QString text;
    };
    // The files fail for different reasons: song.mp3 by its type, big.zip with 12582912 bytes by
    // its size, gone.pdf while being read. In the last two cases the files around the failed one
    // still attach.
    const QList<Case> cases {
        {"both fail", {dropped(u"song.mp3"_s, 10), dropped(u"big.zip"_s, 12 * 1024 * 1024)}, 0,
            u"0 of 2 files attached. Not possible: song.mp3, big.zip (type not allowed, larger than 10.0 MB or upload failed)."_s},
        {"one of three", {dropped(u"a.txt"_s, 5), dropped(u"song.mp3"_s, 10), dropped(u"b.md"_s, 5)}, 2,
            u"2 of 3 files attached. Not possible: song.mp3 (type not allowed, larger than 10.0 MB or upload failed)."_s},
        {"a read that fails", {unreadable(u"gone.pdf"_s), dropped(u"c.csv"_s, 5)}, 1,
            u"1 of 2 files attached. Not possible: gone.pdf (type not allowed, larger than 10.0 MB or upload failed)."_s},
    };
    // Nodes pile up over the cases, so the difference is compared: the totals run 0, 2, 3.
    qsizetype before = 0;
    for (const Case &c : cases) {
        shown.clear();
        drop(c.files);
        EXPECT_EQ(fileNodes().size() - before, c.attached) << c.what;
        before = fileNodes().size();
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_EQ(shown.at(0).at(0).toString(), c.text) << c.what;
        EXPECT_EQ(shown.at(0).at(2).toString(), KirtIcons::tagIcon(u"triangle_alert"_s)) << c.what;
        EXPECT_EQ(shown.at(0).at(3).toInt(), 6000) << c.what;
    }
}

TEST_F(NodeFileActions, OneDroppedFileTellsItsOwnOutcomeAndTheLimitIsInclusive)
{
    // The spy is not cleared in this test, so the message of each further refused file is found at
    // the next index.
    drop({dropped(u"exact.zip"_s, 10485760)});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), u"File attached"_s);
    EXPECT_EQ(fileNodes().size(), 1);

    drop({dropped(u"over.zip"_s, 10485761)});
    EXPECT_EQ(shown.at(1).at(0).toString(), u"The file is larger than 10.0 MB."_s);
    EXPECT_EQ(shown.at(1).at(3).toInt(), 6000);
    drop({dropped(u"README"_s, 10)});
    EXPECT_EQ(shown.at(2).at(0).toString(), u"This file type cannot be attached."_s);
    EXPECT_EQ(fileNodes().size(), 1);

    drop({});
    EXPECT_EQ(shown.size(), 3) << "an empty drop says nothing";
}

TEST_F(NodeFileActions, TheMessageShowsInTheLanguageOfTheMomentTheDropStarted)
{
    state.setLanguage(u"de"_s);
    backend.run(dropFilesOnNodeWithFeedback(context(), {dropped(u"a.txt"_s, 5), dropped(u"b.txt"_s, 5)}, u"parent"_s));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), u"2 Dateien angehängt"_s);
}

TEST_F(NodeFileActions, OpeningAFileNodePreviewsItOrHandsItsSignedAddressToTheDesktop)
{
    ShownPreviews previews;
    testing::OpenedUrls opened;
    // The failure of an opening is shown without an icon or a duration, which arrives as this
    // signal and not as the one the fixture spies on.
    QSignalSpy plain {&messenger, &AppMessenger::snackBarRequested};
    drop({dropped(u"report.pdf"_s, 20), dropped(u"report.docx"_s, 20)});
    ASSERT_EQ(fileNodes().size(), 2);
    const Node pdf = fileNamed(u"report.pdf"_s);
    const Node docx = fileNamed(u"report.docx"_s);

    backend.run(openNodeFile(context(), pdf));
    EXPECT_EQ(previews.shown, QStringList {pdf.id});
    EXPECT_TRUE(opened.urls.isEmpty());

    backend.run(openNodeFile(context(), docx));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_TRUE(opened.urls.first().path().contains(u"/storage/v1/object/sign/node-files/"_s)) << opened.urls.first().toString().toStdString();
    EXPECT_TRUE(plain.isEmpty());

    Node withoutPath = docx;
    // Without a storage path no address comes back, so the failure message shows and the count of
    // opened addresses stays at one.
    withoutPath.filePath.reset();
    backend.run(openNodeFile(context(), withoutPath));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain.first().first().toString(), u"The file could not be opened."_s);
    EXPECT_EQ(opened.urls.size(), 1);

    // A blank file name: the title decides.
    Node titled = docx;
    titled.fileName = u"  "_s;
    titled.title = u"scan.jpg"_s;
    backend.run(openNodeFile(context(), titled));
    EXPECT_EQ(previews.shown.size(), 2);
}

// The desktop's open dialog, answered by the test.
class ChosenByTest final : public FileDialogs {
public:
    // Empty until the test sets it, which acts as a cancelled dialog.
    std::optional<ChosenFile> answer;
    ChosenByTest() { setCurrent(this); }
    ~ChosenByTest() override { setCurrent(nullptr); }
    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup>) override { co_return answer; }
    QCoro::Task<std::optional<QString>> saveFile(QString, std::optional<FileTypeGroup>) override { co_return std::nullopt; }
};

TEST_F(NodeFileActions, APickedFileTellsItsOutcomeAndACancelledDialogNothing)
{
    ChosenByTest dialogs;
    backend.run(attachFileToNodeWithFeedback(context(), u"parent"_s));
    EXPECT_TRUE(shown.isEmpty());

    QTemporaryDir dir;
    QFile picked(dir.filePath(u"agenda.md"_s));
    ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
    picked.write("# Agenda");
    // Closing writes the buffered bytes out before the action reads the file by its path.
    picked.close();
    dialogs.answer = ChosenFile {picked.fileName(), QString()};
    backend.run(attachFileToNodeWithFeedback(context(), u"parent"_s));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), u"File attached"_s);
    EXPECT_EQ(shown.at(0).at(3).toInt(), 2000);

    // The type is allowed but no such file was created, so the outcome is a failed upload and not
    // a refused type.
    dialogs.answer = ChosenFile {dir.filePath(u"vanished.pdf"_s), QString()};
    backend.run(attachFileToNodeWithFeedback(context(), u"parent"_s));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(1).at(0).toString(), u"The upload failed."_s);
    EXPECT_EQ(shown.at(1).at(2).toString(), KirtIcons::tagIcon(u"triangle_alert"_s));
    EXPECT_EQ(shown.at(1).at(3).toInt(), 5000) << "five seconds after the picker, six after a drop";
}

TEST(NodeLinkUrl, TrimsFallsBackToTheTitleAndAddsHttpsWhereTheSchemeIsMissing)
{
    struct Case {
        QString body;
        QString title;
        QString url;
    };
    // Blank and absent bodies both fall back to the title, which is trimmed as well. When both are
    // blank the address stays empty and gets no https in front.
    const QList<Case> cases {
        {u"  example.org "_s, u"Title"_s, u"https://example.org"_s},
        {u"http://x"_s, QString(), u"http://x"_s},
        {u"https://x/y"_s, QString(), u"https://x/y"_s},
        {u"HTTPS://x"_s, QString(), u"https://HTTPS://x"_s},
        {u"   "_s, u" docs.example.org "_s, u"https://docs.example.org"_s},
        {QString(), u"  "_s, QString()},
    };
    for (const Case &c : cases) {
        Node node;
        node.title = c.title;
        if (!c.body.isNull())
            node.body = c.body;
        EXPECT_EQ(nodeLinkUrl(node), c.url) << c.body.toStdString();
    }
}

TEST(OpenNodeLink, ABlankLinkOpensNothingAndAnAddressGoesToTheBrowser)
{
    testing::OpenedUrls opened;
    Node blank;
    // The empty context has neither state nor messenger, so this also runs the paths that do
    // without them.
    openNodeLink({}, blank);
    EXPECT_TRUE(opened.urls.isEmpty());
    Node link;
    link.body = u"example.org/a"_s;
    openNodeLink({}, link);
    EXPECT_EQ(opened.urls, QList<QUrl> {QUrl(u"https://example.org/a"_s)});
}

TEST(FilePreviewSize, NinetyPercentAtMost1100WideAnd88PercentHigh)
{
    // The first window meets the width cap, the second stays under it at 900. QSizeF compares with
    // a small tolerance, so the products need not be exact.
    EXPECT_EQ(filePreviewSize(QSizeF(1600, 1000)), QSizeF(1100, 880));
    EXPECT_EQ(filePreviewSize(QSizeF(1000, 700)), QSizeF(900, 616));
}

TEST(OpenableFileAddress, OnlyHttpsOrHttpToALoopbackBackend)
{
    // The port plays no part in the decision. The last two addresses fail for want of a host,
    // before their scheme is looked at.
    EXPECT_TRUE(isOpenableFileAddress(QUrl(u"https://files.example.org/storage/v1/object/sign/a"_s)));
    EXPECT_TRUE(isOpenableFileAddress(QUrl(u"http://127.0.0.1:5432/storage/v1/object/sign/a"_s)));
    EXPECT_TRUE(isOpenableFileAddress(QUrl(u"http://[::1]:5432/a"_s)));
    EXPECT_FALSE(isOpenableFileAddress(QUrl(u"http://example.org/a"_s)));
    EXPECT_FALSE(isOpenableFileAddress(QUrl(u"file:///etc/passwd"_s)));
    EXPECT_FALSE(isOpenableFileAddress(QUrl(u"javascript:alert(1)"_s)));
}

} // namespace
} // namespace kirt
