/*
 * Runs AppState's attachment flows against a test backend: a picked file becomes a file child of a
 * node, an image is stored for a note, and a mail turns into a task with link and file children.
 * AttachFileTest seeds one parent task on the server and has the state load it, and NoteImageTest
 * builds on that fixture. MailIntoBoardTest wires its services by hand, because it also needs an
 * IMAP server and the client held by SupabaseService. The flows answer with message keys, which
 * the tests compare before they look at the state's nodes and at what the backend has stored.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/file_types.h"
#include "globals/app_messenger.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
#include "integrations/file_dialogs.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "integrations/sync_coordinator.h"
#include "testing/mail_backend.h"
#include "testing/mail_samples.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class AttachFileTest : public ::testing::Test {
protected:
    AttachFileTest()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        Node parent = testing::openTask(u"parent"_s, backend.clock->now());
        parent.workspaceId = backend.workspace;
        // The parent is seeded as a server row and then loaded, not put into the state directly,
        // so that both sides know the node the files are attached to.
        backend.seed(u"nodes"_s, {parent.toJson()});
        backend.run(state._reloadNodesFromServer());
    }

    // Runs the whole attach flow to its end and returns its message key. The content is the letter
    // x repeated size times, so a test can rebuild the expected bytes from the size alone. An
    // empty mime stands for a picker that named no type.
    QString attach(const QString &name, qsizetype size, const QString &mime = QString(),
        std::optional<QString> group = std::nullopt)
    {
        return backend.run(state.attachPickedFileToNode(
            u"parent"_s, PickedAttachment {name, mime, QByteArray(size, 'x')}, std::move(group)));
    }
    QJsonArray storedInWorkspace()
    {
        // Stored paths start with the workspace id, so this prefix covers the files of all items
        // in it. The callers only ask whether the answer is empty; the entries are not a count of
        // files.
        return backend.server()
            .post(u"/storage/v1/object/list/node-files"_s, QJsonObject {{u"prefix"_s, backend.workspace}},
                backend.user.accessToken)
            .array();
    }
    // Returns copies in the order of the state's list, so the result stays valid when a later call
    // replaces that list.
    QList<Node> fileNodes() const
    {
        QList<Node> found;
        for (const Node &node : state.nodes()) {
            if (node.kind == u"file")
                found.append(node);
        }
        return found;
    }

    // The declaration order matters: the state keeps pointers to the members above it, and since
    // members are destroyed in reverse, it goes before them.
    testing::SignedInBackend backend;
    NodeFileService files {&backend.client};
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger, .files = &files}};
};

TEST_F(AttachFileTest, RefusesWhatIsNotAllowedBeforeAnyUpload)
{
    struct Case {
        QString name;
        qsizetype size;
        QString answer;
    };
    // The name ".pdf" has nothing before its dot and "report." nothing after it, so neither counts
    // as having an allowed extension. The last case has an allowed type and is a single byte over
    // the limit, so only its size can refuse it.
    const QList<Case> cases {{u"tool.exe"_s, 10, u"file_type_not_allowed"_s}, {u".pdf"_s, 10, u"file_type_not_allowed"_s},
        {u"report."_s, 10, u"file_type_not_allowed"_s}, {u"huge.pdf"_s, kAttachmentMaxBytes + 1, u"file_too_large"_s}};
    // The fixture's own loading has already made requests; without this the emptiness check below
    // would see them.
    backend.requests.clear();
    for (const Case &c : cases)
        EXPECT_EQ(attach(c.name, c.size), c.answer) << c.name.toStdString();
    EXPECT_TRUE(backend.requests.isEmpty());
    EXPECT_TRUE(fileNodes().isEmpty());
    EXPECT_FALSE(state.uploadingFile());

    // The file used next has an allowed type and size, so the refusal can only come from the
    // workspace that is no longer there.
    state._setActiveWorkspaceId(std::nullopt);
    EXPECT_EQ(attach(u"a.pdf"_s, 10), u"file_upload_failed"_s) << "no workspace to store it in";
}

TEST_F(AttachFileTest, StoresTheFileAndAddsItAsAFileChild)
{
    // Exactly the limit passes; an upper-case extension counts.
    EXPECT_EQ(attach(u"Report.PDF"_s, kAttachmentMaxBytes, QString(), u"group-a"_s), u"file_attached"_s);
    // Made within the same millisecond of the test clock: each gets an id of its own.
    EXPECT_EQ(attach(u"notes.txt"_s, 5, u" text/plain "_s), u"file_attached"_s);
    EXPECT_FALSE(state.uploadingFile());

    const QList<Node> added = fileNodes();
    // Stops the test here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(added.size(), 2);
    // The file attached last stands first in the list, so the report, attached before the notes,
    // is at index 1.
    const Node &report = added[1];
    const Node &notes = added[0];
    EXPECT_NE(report.id, notes.id);
    EXPECT_TRUE(report.id.startsWith(u"node-"_s));
    EXPECT_EQ(report.title, u"Report.PDF"_s);
    EXPECT_EQ(report.fileName, u"Report.PDF"_s);
    EXPECT_EQ(report.facets, QStringList {u"file"_s});
    EXPECT_EQ(report.parentId, u"parent"_s);
    EXPECT_EQ(report.groupId, u"group-a"_s);
    EXPECT_EQ(report.fileMime, u"application/pdf"_s) << "taken from the name when none was given";
    EXPECT_EQ(report.fileSize, kAttachmentMaxBytes);
    ASSERT_TRUE(report.filePath.has_value());
    EXPECT_TRUE(report.filePath->startsWith(backend.workspace + u'/' + report.id + u'/')) << report.filePath->toStdString();
    // The type was handed in with a blank on either side and is kept without them.
    EXPECT_EQ(notes.fileMime, u"text/plain"_s);
    EXPECT_EQ(notes.groupId, std::nullopt);
    EXPECT_EQ(state._selectedNode(), std::nullopt) << "an attachment does not take the selection";

    // Asks the server's table as well, since the nodes checked so far are the state's own copies.
    EXPECT_EQ(backend.rows(u"nodes?select=id&kind=eq.file"_s).size(), 2);
    // Downloads by the path kept in the item, which proves that the item points at the place the
    // bytes really went to.
    EXPECT_EQ(backend.run(files.download(*notes.filePath)), QByteArray(5, 'x'));
    EXPECT_FALSE(storedInWorkspace().isEmpty());
}

TEST_F(AttachFileTest, AFileItemWhoseRowFailsIsTakenBackWithItsBytes)
{
    // Only the item's row names this group.
    backend.server().failRequestsContaining({u"group-refused"_s});
    // The bytes are uploaded before the row is written, so this failure strikes when there is
    // already something in storage to take back.
    EXPECT_EQ(attach(u"plan.pdf"_s, 10, QString(), u"group-refused"_s), u"file_upload_failed"_s);
    // An empty list lifts the failure again before the checks that talk to the backend.
    backend.server().failRequestsContaining({});
    EXPECT_TRUE(fileNodes().isEmpty());
    EXPECT_FALSE(state.uploadingFile());
    // The user gets the same general key as for a failed upload; only the log tells which step
    // went wrong.
    EXPECT_TRUE(state.errorLog().join(u'\n').contains(u"creating file node"_s));
    EXPECT_TRUE(storedInWorkspace().isEmpty()) << "the stored bytes are removed with the item";
}

TEST_F(AttachFileTest, TheStoredPathIsTheWorkspaceTheItemAndTheCleanedName)
{
    ASSERT_EQ(attach(u"Quarterly Report.PDF"_s, 10), u"file_attached"_s);
    const Node item = fileNodes().first();
    // The stamp is the clock's milliseconds written in base 36: 1000 would become "rs", as 27 * 36
    // + 28. It can be worked out after the upload only because the test clock has not been moved
    // in between.
    const QString stamp = QString::number(backend.clock->now().toMSecsSinceEpoch(), 36);
    // The name is lower-cased, its blank becomes a hyphen, and the stamp goes between the name and
    // the extension, so "Quarterly Report.PDF" ends up as "quarterly-report-", the stamp and
    // ".pdf".
    EXPECT_EQ(item.filePath, backend.workspace + u'/' + item.id + u"/quarterly-report-"_s + stamp + u".pdf"_s);
}

TEST_F(AttachFileTest, AnUploadThatOutlivesItsWorkspaceLeavesNothingBehind)
{
    // A QCoro task starts at the call and comes back at its first suspension. The attach has
    // therefore begun in the first workspace when the next statement switches, and it is finished
    // later by run().
    auto attaching = state.attachPickedFileToNode(u"parent"_s, PickedAttachment {u"late.pdf"_s, QString(), "bytes"});
    // The user switches workspace while the bytes travel.
    state._setActiveWorkspaceId(u"ws-elsewhere"_s);
    EXPECT_EQ(backend.run(std::move(attaching)), u"file_upload_failed"_s);
    // The checks are made with the first workspace active again, as that is the one the upload was
    // meant for.
    state._setActiveWorkspaceId(backend.workspace);
    EXPECT_TRUE(fileNodes().isEmpty());
    EXPECT_FALSE(state.uploadingFile());
    EXPECT_TRUE(storedInWorkspace().isEmpty()) << "the stored bytes are removed again";
}

TEST_F(AttachFileTest, FileAddressesAreSignedOnlyForStoredFiles)
{
    ASSERT_EQ(attach(u"notes.txt"_s, 5), u"file_attached"_s);
    const std::optional<QUrl> url = backend.run(state.fileUrlForNode(fileNodes().first()));
    ASSERT_TRUE(url.has_value());
    // Only the path and the query of the address are used, fully encoded so that the escapes in
    // the signature survive. No access token is passed, unlike in storedInWorkspace(): the signed
    // address has to be enough by itself.
    const testing::BackendReply fetched = backend.server().get(url->path() + u'?' + url->query(QUrl::FullyEncoded));
    EXPECT_EQ(fetched.body, QByteArray(5, 'x'));

    Node blank = fileNodes().first();
    // A path of blanks is set but names no file, so testing the optional for a value would not be
    // enough to catch it.
    blank.filePath = u"   "_s;
    // Forgets the requests of the upload and the signing above, so that only the blank path is
    // measured.
    backend.requests.clear();
    EXPECT_EQ(backend.run(state.fileUrlForNode(blank)), std::nullopt);
    EXPECT_TRUE(backend.requests.isEmpty()) << "a blank path asks the backend nothing";
}

// The desktop's open dialog, answered by the test.
class StandInDialogs final : public FileDialogs {
public:
    // What the state last asked the dialog to offer; it stays empty until a dialog was opened.
    std::optional<FileTypeGroup> lastFilter;
    // The file the next open dialog returns. Without a value it acts as a user who cancels.
    std::optional<ChosenFile> openAnswer;

    // The object registers itself as the current dialogs for as long as it lives, so it has to
    // exist before the state opens a picker. The destructor sets the current dialogs to null
    // rather than to an earlier one, so two of these must not be nested.
    StandInDialogs() { setCurrent(this); }
    ~StandInDialogs() override { setCurrent(nullptr); }

    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup> filter) override
    {
        lastFilter = filter;
        co_return openAnswer;
    }
    // Saving is answered as a cancel, since the picker test only opens files.
    QCoro::Task<std::optional<QString>> saveFile(QString, std::optional<FileTypeGroup>) override
    {
        co_return std::nullopt;
    }
};

TEST_F(AttachFileTest, ThePickerOffersTheAllowedTypesAndACancelChangesNothing)
{
    StandInDialogs dialogs;
    backend.requests.clear();
    // A cancel yields no message key at all, which keeps it apart from a failure, where there is a
    // key to show.
    EXPECT_EQ(backend.run(state.attachFileToNode(u"parent"_s)), std::nullopt);
    ASSERT_TRUE(dialogs.lastFilter.has_value());
    // Pins the number of extensions offered, so a change to the allowed types has to be made here
    // too.
    EXPECT_EQ(dialogs.lastFilter->extensions.size(), 17);
    EXPECT_TRUE(dialogs.lastFilter->extensions.contains(u"pdf"_s));
    EXPECT_TRUE(backend.requests.isEmpty());
    EXPECT_TRUE(fileNodes().isEmpty());

    QTemporaryDir dir;
    QFile picked(dir.filePath(u"agenda.md"_s));
    ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
    picked.write("# Agenda");
    // Closing flushes the buffered text to disk, where the state reads the file by its path.
    picked.close();
    dialogs.openAnswer = ChosenFile {picked.fileName(), QString()};
    EXPECT_EQ(backend.run(state.attachFileToNode(u"parent"_s)), u"file_attached"_s);
    ASSERT_EQ(fileNodes().size(), 1);
    EXPECT_EQ(backend.run(files.download(*fileNodes().first().filePath)), QByteArray("# Agenda"));

    // This file was never written, but its name has an allowed type, so the flow gets as far as
    // reading it and fails there.
    dialogs.openAnswer = ChosenFile {dir.filePath(u"vanished.pdf"_s), QString()};
    EXPECT_EQ(backend.run(state.attachFileToNode(u"parent"_s)), u"file_upload_failed"_s) << "an unreadable file";
}

// Images for a note's body, stored under the note's own folder.
class NoteImageTest : public AttachFileTest {
protected:
    // Here no value means success and a key means refusal, unlike attach(), which has a key for
    // success too. The callback records what the editor would be given.
    std::optional<QString> upload(const QString &name, qsizetype size)
    {
        return backend.run(state.uploadPickedNoteImage(u"note-1"_s, PickedAttachment {name, QString(), QByteArray(size, 'i')},
            [this](const QString &path, const QString &fileName) { stored.append({path, fileName}); }));
    }
    // One entry for each call of the callback, with the storage path first and the file name
    // second.
    QList<std::pair<QString, QString>> stored;
};

TEST_F(NoteImageTest, OnlyImagesWithinTheLimitAreStoredBeforeAnyUpload)
{
    struct Case {
        QString name;
        qsizetype size;
        QString answer;
    };
    // A PDF is fine as an attachment but not as a note image, and "photo" has no extension to
    // judge by. The last case is an allowed image one byte over the limit.
    const QList<Case> cases {{u"scan.pdf"_s, 10, u"note_image_type_not_allowed"_s},
        {u"photo"_s, 10, u"note_image_type_not_allowed"_s},
        {u"huge.png"_s, kAttachmentMaxBytes + 1, u"file_too_large"_s}};
    backend.requests.clear();
    for (const Case &c : cases)
        EXPECT_EQ(upload(c.name, c.size), c.answer) << c.name.toStdString();
    EXPECT_TRUE(backend.requests.isEmpty());
    // The callback must not run for a refused image, or the editor would receive a path with
    // nothing stored under it.
    EXPECT_TRUE(stored.isEmpty());

    state._setActiveWorkspaceId(std::nullopt);
    EXPECT_EQ(upload(u"a.png"_s, 10), u"file_upload_failed"_s) << "no workspace to store it in";
}

TEST_F(NoteImageTest, AStoredImageIsHandedToTheEditorWithItsPath)
{
    EXPECT_EQ(upload(u"Whiteboard.JPG"_s, kAttachmentMaxBytes), std::nullopt) << "exactly the limit passes";
    ASSERT_EQ(stored.size(), 1);
    const QString stamp = QString::number(backend.clock->now().toMSecsSinceEpoch(), 36);
    // The note's id takes the place that the item's id has in an attachment's path; the cleaning
    // of the name and the stamp are the same. The callback still gets the name as it was picked.
    EXPECT_EQ(stored[0].first, backend.workspace + u"/note-1/whiteboard-"_s + stamp + u".jpg"_s);
    EXPECT_EQ(stored[0].second, u"Whiteboard.JPG"_s);
    EXPECT_EQ(backend.run(files.download(stored[0].first)).size(), kAttachmentMaxBytes);
    EXPECT_FALSE(state.uploadingFile()) << "a note image is not a file item";
    EXPECT_TRUE(fileNodes().isEmpty());
}

// Mails become tasks on the board through the state: the chosen links become link children
// and the attachments that fit become file items stored with the task.
class MailIntoBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::startMailBackend(imap, backend, user, secrets);
        // A fatal assertion inside the helper only leaves the helper, so it is asked for here
        // before anything uses the backend.
        if (HasFatalFailure())
            return;
        // The client belongs to SupabaseService and is only borrowed, so the pointer must not be
        // used after shutdown().
        client = &SupabaseService::requireClient();
        sync = std::make_unique<SyncCoordinator>(client);
        sync->setUserId(user.id);
        files = std::make_unique<NodeFileService>(client);
        messenger.mount(&host);
        state = std::make_unique<AppState>(
            AppState::Services {.client = client, .sync = sync.get(), .messenger = &messenger, .files = files.get()});
        state->_setActiveWorkspaceId(backend->personalWorkspace(user));
    }
    // Takes things down against the order of SetUp: the state points at the file service and the
    // coordinator, and both of these use the client that shutdown() ends. GoogleTest also calls
    // this when SetUp stopped early, and resetting an empty pointer does nothing.
    void TearDown() override
    {
        state.reset();
        files.reset();
        sync.reset();
        SupabaseService::shutdown();
    }

    testing::ImapServer imap;
    std::unique_ptr<testing::LocalBackend> backend;
    testing::BackendUser user;
    QTemporaryDir dir;
    // Has to come after the directory, whose path it takes while the members are being built.
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    BackendClient *client = nullptr;
    std::unique_ptr<SyncCoordinator> sync;
    std::unique_ptr<NodeFileService> files;
    AppMessenger messenger;
    QObject host;
    std::unique_ptr<AppState> state;
};

TEST_F(MailIntoBoardTest, AMailWithLinksAndAttachmentsBecomesATaskWithChildren)
{
    namespace mail = testing::mail;
    mail::Sample sample;
    sample.subject = "Vertrag";
    sample.html = u"<a href=\"https://example.org/one\">eins</a> <a href=\"https://example.org/two\">zwei</a>"_s;
    // Two small files and one of 11 * 1024 * 1024 = 11,534,336 bytes. The large one is expected to
    // stay behind, which gives the "2 of 3" of the notice further down.
    sample.attachments = {{u"contract.pdf"_s, "application/pdf", mail::binaryContent(2000, 1)},
        {u"plan.png"_s, "image/png", mail::binaryContent(3000, 2)},
        {u"scan.zip"_s, "application/zip", mail::binaryContent(11 * 1024 * 1024, 3)}};
    // The mail is in the mailbox before the account is added, so the sync that comes with adding
    // it already finds the message.
    imap.deliver(mail::compose(sample));
    const EmailAccountSaveResult added = testing::runTask(state->mailController().addEmailAccount(u"imap"_s,
        u"#112233"_s, u"alice@example.org"_s, u"Work mail"_s, [] {}, imap.password(), u"localhost"_s, imap.tlsPort(),
        true, imap.user()));
    ASSERT_EQ(added.status, u"synced") << added.errorKey.value_or(QString()).toStdString();
    ASSERT_EQ(state->mailState().messages.size(), 1);
    const QString messageId = state->mailState().messages[0].id;
    // Attachments and links are filled in by this step, so the message is read from the state
    // again afterwards; a copy taken earlier would lack them.
    testing::runTask(state->mailController().ensureMailExtras(messageId));
    const EmailMessage message = state->mailState().messages[0];
    ASSERT_TRUE(message.attachments && message.links);

    // Starts listening only now, so notices from adding the account are not mixed with those of
    // the conversion.
    QSignalSpy snackBars(&messenger, &AppMessenger::snackBarRequested);
    const Node task = testing::runTask(state->convertEmailToTask(message, *message.attachments, 30, *message.links));

    ASSERT_NE(state->findNodeById(task.id), nullptr);
    QStringList linkTitles;
    QStringList fileNames;
    for (const Node &node : state->nodes()) {
        if (node.parentId != task.id)
            continue;
        if (node.kind == u"file")
            fileNames.append(node.fileName.value_or(QString()));
        else
            linkTitles.append(node.title);
    }
    // Sorted because the order of the children is not what is being tested.
    linkTitles.sort();
    fileNames.sort();
    EXPECT_EQ(linkTitles, (QStringList {u"eins"_s, u"zwei"_s}));
    EXPECT_EQ(fileNames, (QStringList {u"contract.pdf"_s, u"plan.png"_s})) << "the 11 MiB file is left out";
    const QJsonArray stored = backend->get(u"/rest/v1/nodes?select=id&kind=eq.file"_s, user.accessToken).array();
    EXPECT_EQ(stored.size(), 2);
    // Built without a reason and trimmed, so it is the beginning of the notice. The comparison
    // below uses startsWith() and holds whatever reason follows.
    const QString notice = AppTranslations::t(u"email_convert_attachments_partial"_s, state->isGerman(),
        {{u"taken"_s, 2}, {u"total"_s, 3}, {u"reason"_s, QString()}}).trimmed();
    bool partialNotice = false;
    // Other notices may be shown as well; one that matches is enough. The const view keeps the
    // loop from detaching the spy's list.
    for (const QList<QVariant> &shown : std::as_const(snackBars))
        partialNotice |= shown.first().toString().startsWith(notice);
    EXPECT_TRUE(partialNotice) << notice.toStdString();
}

} // namespace
} // namespace kirt
