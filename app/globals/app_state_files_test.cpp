#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/file_types.h"
#include "globals/app_messenger.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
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
#include <QTemporaryDir>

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
        backend.seed(u"nodes"_s, {parent.toJson()});
        backend.run(state._reloadNodesFromServer());
    }

    QString attach(const QString &name, qsizetype size, const QString &mime = QString(),
        std::optional<QString> group = std::nullopt)
    {
        return backend.run(state.attachPickedFileToNode(
            u"parent"_s, PickedAttachment {name, mime, QByteArray(size, 'x')}, std::move(group)));
    }
    QJsonArray storedInWorkspace()
    {
        return backend.server()
            .post(u"/storage/v1/object/list/node-files"_s, QJsonObject {{u"prefix"_s, backend.workspace}},
                backend.user.accessToken)
            .array();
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
    const QList<Case> cases {{u"tool.exe"_s, 10, u"file_type_not_allowed"_s}, {u".pdf"_s, 10, u"file_type_not_allowed"_s},
        {u"report."_s, 10, u"file_type_not_allowed"_s}, {u"huge.pdf"_s, kAttachmentMaxBytes + 1, u"file_too_large"_s}};
    backend.requests.clear();
    for (const Case &c : cases)
        EXPECT_EQ(attach(c.name, c.size), c.answer) << c.name.toStdString();
    EXPECT_TRUE(backend.requests.isEmpty());
    EXPECT_TRUE(fileNodes().isEmpty());
    EXPECT_FALSE(state.uploadingFile());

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
    ASSERT_EQ(added.size(), 2);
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
    EXPECT_EQ(notes.fileMime, u"text/plain"_s);
    EXPECT_EQ(notes.groupId, std::nullopt);
    EXPECT_EQ(state._selectedNode(), std::nullopt) << "an attachment does not take the selection";

    EXPECT_EQ(backend.rows(u"nodes?select=id&kind=eq.file"_s).size(), 2);
    EXPECT_EQ(backend.run(files.download(*notes.filePath)), QByteArray(5, 'x'));
    EXPECT_FALSE(storedInWorkspace().isEmpty());
}

TEST_F(AttachFileTest, AFileItemWhoseRowFailsIsTakenBackWithItsBytes)
{
    // Only the item's row names this group.
    backend.server().failRequestsContaining({u"group-refused"_s});
    EXPECT_EQ(attach(u"plan.pdf"_s, 10, QString(), u"group-refused"_s), u"file_upload_failed"_s);
    backend.server().failRequestsContaining({});
    EXPECT_TRUE(fileNodes().isEmpty());
    EXPECT_FALSE(state.uploadingFile());
    EXPECT_TRUE(state.errorLog().join(u'\n').contains(u"creating file node"_s));
    EXPECT_TRUE(storedInWorkspace().isEmpty()) << "the stored bytes are removed with the item";
}

// Mails become tasks on the board through the state: the chosen links become link children
// and the attachments that fit become file items stored with the task.
class MailIntoBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::startMailBackend(imap, backend, user, secrets);
        if (HasFatalFailure())
            return;
        client = &SupabaseService::requireClient();
        sync = std::make_unique<SyncCoordinator>(client);
        sync->setUserId(user.id);
        files = std::make_unique<NodeFileService>(client);
        messenger.mount(&host);
        state = std::make_unique<AppState>(
            AppState::Services {.client = client, .sync = sync.get(), .messenger = &messenger, .files = files.get()});
        state->_setActiveWorkspaceId(backend->personalWorkspace(user));
    }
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
    sample.attachments = {{u"contract.pdf"_s, "application/pdf", mail::binaryContent(2000, 1)},
        {u"plan.png"_s, "image/png", mail::binaryContent(3000, 2)},
        {u"scan.zip"_s, "application/zip", mail::binaryContent(11 * 1024 * 1024, 3)}};
    imap.deliver(mail::compose(sample));
    const EmailAccountSaveResult added = testing::runTask(state->mailController().addEmailAccount(u"imap"_s,
        u"#112233"_s, u"alice@example.org"_s, u"Work mail"_s, [] {}, imap.password(), u"localhost"_s, imap.tlsPort(),
        true, imap.user()));
    ASSERT_EQ(added.status, u"synced") << added.errorKey.value_or(QString()).toStdString();
    ASSERT_EQ(state->mailState().messages.size(), 1);
    const QString messageId = state->mailState().messages[0].id;
    testing::runTask(state->mailController().ensureMailExtras(messageId));
    const EmailMessage message = state->mailState().messages[0];
    ASSERT_TRUE(message.attachments && message.links);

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
    linkTitles.sort();
    fileNames.sort();
    EXPECT_EQ(linkTitles, (QStringList {u"eins"_s, u"zwei"_s}));
    EXPECT_EQ(fileNames, (QStringList {u"contract.pdf"_s, u"plan.png"_s})) << "the 11 MiB file is left out";
    const QJsonArray stored = backend->get(u"/rest/v1/nodes?select=id&kind=eq.file"_s, user.accessToken).array();
    EXPECT_EQ(stored.size(), 2);
    const QString notice = AppTranslations::t(u"email_convert_attachments_partial"_s, state->isGerman(),
        {{u"taken"_s, 2}, {u"total"_s, 3}, {u"reason"_s, QString()}}).trimmed();
    bool partialNotice = false;
    for (const QList<QVariant> &shown : std::as_const(snackBars))
        partialNotice |= shown.first().toString().startsWith(notice);
    EXPECT_TRUE(partialNotice) << notice.toStdString();
}

} // namespace
} // namespace kirt
