// The mail controller against the real backend and a real IMAP server (Dovecot on loopback).

#include "globals/mail_controller.h"

#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "integrations/backend_client.h"
#include "integrations/backend_config.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_mail_store.h"
#include "integrations/supabase_service.h"
#include "testing/backend_fixture.h"
#include "testing/imap_server.h"
#include "testing/mail_backend.h"
#include "testing/mail_samples.h"
#include "testing/run_task.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;
using kirt::testing::runTask;
namespace mail = kirt::testing::mail;

namespace {

// What the board would do with new nodes and files, recorded.
QCoro::Task<void> recordNode(QList<Node> *nodes, Node node)
{
    // QCoro starts a task at once, so the list holds the node even before the caller awaits. The
    // node comes by value because a coroutine may outlive its caller's arguments.
    nodes->append(node);
    co_return;
}

// Keeps each file with the id of the node it was meant for, in call order, so a test can check
// both the target and the bytes.
QCoro::Task<QString> recordFile(QList<std::pair<QString, PickedAttachment>> *files, QString nodeId, PickedAttachment file)
{
    files->append({nodeId, file});
    co_return u"file_attached"_s;
}

// Each test gets its own IMAP server, backend and user, and a controller whose callbacks read and
// write the fixture's members. The controller works on the same state object the tests inspect, so
// a change shows up there without asking the controller. Members are destroyed in reverse order,
// so the server, the backend and the state outlast what was built on them.
class MailControllerOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        kirt::testing::startMailBackend(imap, backend, user, secrets);
        // A fatal assertion in a helper leaves only that helper. Without this check SetUp would go
        // on to dereference a backend that may be null. TearDown still runs after such a failure,
        // and its resets accept empty pointers.
        if (HasFatalFailure())
            return;
        workspace = backend->personalWorkspace(user);
        store = std::make_unique<SupabaseMailStore>();

        // The callbacks capture the fixture and read its members when they are called, so a test
        // can change m365Shown or m365Address after the controller was built.
        callbacks.state.notify = [this] { ++notifications; };
        callbacks.state.reportError = [this](const QString &where, const std::exception_ptr &, const std::optional<QString> &) {
            reported.append(where);
        };
        callbacks.state.currentUserId = [this] { return user.id; };
        callbacks.state.activeWorkspaceId = [this] { return std::optional<QString>(workspace); };
        callbacks.state.isGerman = [] { return false; };
        callbacks.shownEmailAccounts = [this] { return state.accounts; };
        callbacks.shownMessageCount = [this] { return qint64(state.messages.size()); };
        callbacks.m365MailboxShown = [this] { return m365Shown; };
        callbacks.m365Address = [this] { return m365Address; };
        callbacks.mailEnabled = [] { return true; };
        callbacks.state.showInfo = [this](const QString &text) { infos.append(text); };
        callbacks.addNode = [this](Node node, bool, bool) { return recordNode(&nodes, std::move(node)); };
        callbacks.attachFileToNode = [this](QString nodeId, PickedAttachment file) {
            return recordFile(&files, std::move(nodeId), std::move(file));
        };
        // Built last, once the workspace is known, the store exists and the callbacks are filled
        // in.
        controller = std::make_unique<MailController>(*store, state, links, callbacks);
    }
    void TearDown() override
    {
        // The controller was given a reference to the store, so it goes first; the client they
        // work through is shut down last.
        controller.reset();
        store.reset();
        SupabaseService::shutdown();
    }

    // Reads the rows straight from the backend with the user's token, newest first, so what was
    // persisted is checked apart from the cached state.
    QJsonArray storedMessages()
    {
        return backend->get(u"/rest/v1/email_messages?select=*&order=received_at.desc"_s, user.accessToken).array();
    }

    // Adds the one IMAP account the tests use and runs the event loop until the save and its first
    // sync have ended. The lambda counts how often the controller says that a sync begins.
    EmailAccountSaveResult add(const QString &password)
    {
        return runTask(controller->addEmailAccount(u"imap"_s, u"#112233"_s, u"alice@example.org"_s, u"Work mail"_s,
            [this] { ++syncStarts; }, password, u"localhost"_s, imap.tlsPort(), true, imap.user()));
    }

    kirt::testing::ImapServer imap;
    std::unique_ptr<kirt::testing::LocalBackend> backend;
    kirt::testing::BackendUser user;
    QString workspace;
    QTemporaryDir dir;
    // Uses dir in its initializer, so dir must stay declared above it.
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    std::unique_ptr<SupabaseMailStore> store;
    MailState state;
    // Workspace and user are filled in by SetUp, after this object is built; the lambdas look them
    // up at each call and so see the later values.
    WorkspaceAccountLinks links {{[this](const QString &, const QString &) { return std::optional<QString>(workspace); },
        [this] { return user.id; }, [this] { return QStringList {workspace}; }}};
    MailController::Callbacks callbacks;
    std::unique_ptr<MailController> controller;
    bool m365Shown = false;
    QString m365Address;
    int notifications = 0;
    int syncStarts = 0;
    QStringList reported;
    QStringList infos;
    QList<Node> nodes;
    QList<std::pair<QString, PickedAttachment>> files;
};

TEST_F(MailControllerOnServer, AddsSyncsDescribesAndDeletesAnAccount)
{
    mail::Sample first;
    // A header in the encoded-word form: =C3=BC is the UTF-8 for ü and =C3=9F for ß, so the cached
    // subject must read Grüße.
    first.subject = "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=";
    first.plain = u"Hallo"_s;
    // The mails are dated 300, 200 and 100 seconds back. The distinct times fix the newest-first
    // order that the indexes below rely on: here the mail with files is at 0 and this one at 1.
    imap.deliver(mail::compose(first), QDateTime::currentDateTime().addSecs(-300));
    mail::Sample withFiles;
    withFiles.subject = "Unterlagen";
    withFiles.html = u"<a href=\"https://example.org/one\">eins</a> <a href=\"https://example.org/two\">zwei</a>"_s;
    withFiles.attachments = {{u"a.pdf"_s, "application/pdf", mail::binaryContent(100)}};
    imap.deliver(mail::compose(withFiles), QDateTime::currentDateTime().addSecs(-200));

    const EmailAccountSaveResult added = add(imap.password());
    ASSERT_EQ(added.status, u"synced") << added.errorKey.value_or(QString()).toStdString();
    ASSERT_TRUE(added.accountId.has_value());
    EXPECT_EQ(added.syncedCount, 2);
    EXPECT_EQ(syncStarts, 1);
    ASSERT_EQ(state.accounts.size(), 1);
    EXPECT_EQ(state.accounts[0].syncStatus, u"ok");
    EXPECT_TRUE(state.accounts[0].hasVaultSecret());
    EXPECT_EQ(links.linksOf(u"email"_s, *added.accountId).size(), 1);
    ASSERT_EQ(state.messages.size(), 2);
    EXPECT_EQ(state.messages[1].subject, u"Grüße");
    EXPECT_EQ(state.messages[0].accountName, u"Work mail");
    EXPECT_EQ(storedMessages().size(), 2);

    // The inbox changes on the server: a new mail and one removed by another client.
    mail::Sample later;
    later.subject = "Neu";
    later.plain = u"x"_s;
    imap.deliver(mail::compose(later), QDateTime::currentDateTime().addSecs(-100));
    // The first mail delivered, the one with the encoded subject, so only Unterlagen and Neu may
    // be left.
    ASSERT_TRUE(imap.expunge(1));
    const EmailAccountSaveResult synced = runTask(controller->syncEmailAccount(state.accounts[0]));
    EXPECT_EQ(synced.status, u"synced");
    // Two mails are in the inbox now, although just one of them is new since the last sync.
    EXPECT_EQ(synced.syncedCount, 2);
    QStringList subjects;
    for (const QJsonValue &row : storedMessages())
        subjects.append(row[u"subject"_s].toString());
    EXPECT_EQ(subjects, (QStringList {u"Neu"_s, u"Unterlagen"_s}));

    // Extras are asked for once and kept in the row; the star is stored too.
    const QString filesId = state.messages[1].id;
    runTask(controller->ensureMailExtras(filesId));
    // Neu has taken index 0, so the mail with the attachment is now at 1.
    ASSERT_TRUE(state.messages[1].attachments.has_value());
    EXPECT_EQ(state.messages[1].attachments->size(), 1);
    EXPECT_EQ(state.messages[1].links->size(), 2);
    EXPECT_FALSE(controller->isLoadingExtras(filesId));
    runTask(controller->toggleEmailStarred(filesId));
    // The row is read after both writes, so it also shows that storing the star did not overwrite
    // the extras stored before it.
    const QJsonObject row
        = backend->get(u"/rest/v1/email_messages?select=*&id=eq."_s + filesId, user.accessToken).array()[0].toObject();
    EXPECT_EQ(row[u"attachments"_s].toArray().size(), 1);
    EXPECT_EQ(row[u"links"_s].toArray().size(), 2);
    EXPECT_TRUE(row[u"is_starred"_s].toBool());

    // A failed sync shows the server's reason and loses nothing that was cached.
    const EmailAccountSaveResult refused = runTask(controller->updateEmailAccount(u"imap"_s, u"#112233"_s,
        u"alice@example.org"_s, *added.accountId, true, u"Work mail"_s, u"wrong"_s, [] {}, u"localhost"_s,
        imap.tlsPort(), true, imap.user()));
    // The wrong password fails the sync, not the save, so the status differs from synced and the
    // key carries the cause. Only its start is compared, since further text may follow.
    EXPECT_EQ(refused.status, u"sync_failed");
    EXPECT_TRUE(refused.errorKey.value_or(QString()).startsWith(u"conn_auth_failed_401"_s));
    EXPECT_EQ(state.accounts[0].syncStatus, u"error");
    EXPECT_EQ(state.messages.size(), 2);
    EXPECT_EQ(storedMessages().size(), 2);
    // The refused login comes back in the result and in the account's status; it does not also go
    // through reportError.
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u", "_s).toStdString();

    runTask(controller->deleteEmailAccount(*added.accountId));
    EXPECT_TRUE(state.accounts.isEmpty());
    EXPECT_TRUE(state.messages.isEmpty());
    // The account's mails must leave the backend along with it, not just the cache.
    EXPECT_TRUE(storedMessages().isEmpty());
    EXPECT_TRUE(backend->get(u"/rest/v1/email_accounts?select=id"_s, user.accessToken).array().isEmpty());
}

TEST_F(MailControllerOnServer, ConvertsAMailIntoATaskWithLinksAndTheAttachmentsThatFit)
{
    mail::Sample sample;
    sample.subject = "Angebot";
    // Three anchors, but only two count as links: the mailto address is left out when the extras
    // are collected. The last anchor has a blank text, to test the fallback title.
    sample.html = u"<a href=\"https://www.example.org/offer\">Angebot</a> <a href=\"mailto:x@example.org\">x</a> "
                  u"<a href=\"https://example.com/terms\"> </a>"_s;
    const QByteArray pdf = mail::binaryContent(2000, 1);
    const QByteArray png = mail::binaryContent(3000, 2);
    // The zip has 11 * 1024 * 1024 = 11534336 bytes, over the size limit for an attachment; the
    // other two are far below it.
    sample.attachments = {{u"offer.pdf"_s, "application/pdf", pdf}, {u"plan.png"_s, "image/png", png},
        {u"big.zip"_s, "application/zip", mail::binaryContent(11 * 1024 * 1024, 3)}};
    imap.deliver(mail::compose(sample));
    ASSERT_EQ(add(imap.password()).status, u"synced");
    ASSERT_EQ(state.messages.size(), 1);
    const QString messageId = state.messages[0].id;
    runTask(controller->ensureMailExtras(messageId));
    // A copy, because the conversion sets relatedNodeId on the cached message while it works from
    // this one.
    const EmailMessage message = state.messages[0];
    ASSERT_TRUE(message.attachments && message.links);
    ASSERT_EQ(message.attachments->size(), 3);
    ASSERT_EQ(message.links->size(), 2);
    QList<EmailLink> chosenLinks = *message.links;
    // The mailto link is put back by hand, between the two web links, to check that the conversion
    // drops it as well.
    chosenLinks.insert(1, EmailLink {u"mailto:x@example.org"_s, u"x"_s});

    const Node task = runTask(controller->convertEmailToTask(message, *message.attachments, 30, chosenLinks));
    EXPECT_EQ(task.kind, u"task");
    EXPECT_EQ(task.title, u"Angebot");
    EXPECT_EQ(task.estimateMin, 30);
    EXPECT_EQ(task.area, u"Work mail");
    EXPECT_TRUE(task.id.startsWith(u"task-email-"_s + messageId + u'-'));
    // The task and one node for each of the two web links. The ids end in -1 and -2 although the
    // second web link is third in the chosen list: a skipped link uses up no number.
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[0].id, task.id);
    EXPECT_TRUE(nodes[1].id.endsWith(u"-1"_s));
    EXPECT_TRUE(nodes[2].id.endsWith(u"-2"_s));
    EXPECT_EQ(nodes[1].title, u"Angebot"_s);
    EXPECT_EQ(nodes[2].title, u"example.com"_s); // a blank text gives the host
    EXPECT_EQ(nodes[2].body.value_or(QString()), u"https://example.com/terms"_s);
    EXPECT_EQ(nodes[2].parentId, task.id);
    ASSERT_EQ(files.size(), 2);
    // The files go to the task itself, not to the link nodes, and in the order they had in the
    // mail.
    EXPECT_EQ(files[0].first, task.id);
    EXPECT_TRUE(files[0].second.bytes == pdf);
    EXPECT_TRUE(files[1].second.bytes == png);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.last().startsWith(u"2 of 3 attachments added. The file is larger than"_s)) << infos.last().toStdString();
    EXPECT_EQ(state.messages[0].relatedNodeId, task.id);
    const QJsonObject row
        = backend->get(u"/rest/v1/email_messages?select=related_node_id&id=eq."_s + messageId, user.accessToken)
              .array()[0]
              .toObject();
    EXPECT_EQ(row[u"related_node_id"_s].toString(), task.id);
}

// The Microsoft 365 inbox of a connection that grants mail: the backend cannot reach the
// provider, so every sync ends in a logged failure; the connection's address must survive it
// intact (under AddressSanitizer a text freed twice aborts the test).
TEST_F(MailControllerOnServer, AMicrosoftMailSyncThatFailsLeavesTheStateAsItWas)
{
    m365Shown = true;
    for (const QString &address : {u"alice@contoso.example"_s, QString()}) {
        m365Address = address;
        // Cleared in each round, so the comparison below proves exactly one report per sync.
        reported.clear();
        runTask(controller->syncM365Mail());
        EXPECT_FALSE(state.isM365Syncing);
        EXPECT_EQ(reported, QStringList {u"syncing M365 mail"_s}) << address.toStdString();
        EXPECT_EQ(m365Address, address);
    }

    m365Address = u"bob@contoso.example"_s;
    reported.clear();
    runTask(controller->syncAllEmails());
    // The busy flag must fall after a failure too, or the app would look as if it were still
    // syncing.
    EXPECT_FALSE(state.isSyncingAll);
    EXPECT_EQ(reported, QStringList {u"syncing M365 mail"_s});
    // infos is not cleared in this test, so one entry is the total for all three syncs.
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(m365Address, u"bob@contoso.example"_s);
}

// The user renames and switches off the mailbox while its inbox is being fetched: the sync's
// result is laid over the account as it is then, not as it was when the sync began.
TEST_F(MailControllerOnServer, ASyncKeepsARenameAndADeactivationMadeWhileItRan)
{
    mail::Sample sample;
    sample.subject = "Hallo";
    sample.plain = u"x"_s;
    imap.deliver(mail::compose(sample));
    const EmailAccountSaveResult added = add(imap.password());
    ASSERT_EQ(added.status, u"synced");
    const QString id = *added.accountId;

    // The failing round has to come second, because the stopped server is not started again.
    for (const bool failing : {false, true}) {
        if (failing)
            imap.stop();
        // A snapshot with the old name and still active. It lives to the end of the round, so it
        // outlasts the waiting task. A sync that wrote it back whole would undo the edit below.
        const EmailAccount before = state.accounts[0];
        // Started here, it waits for the inbox until the event loop runs below.
        QCoro::Task<EmailAccountSaveResult> syncing = controller->syncEmailAccount(before);
        const QString name = failing ? u"Renamed again"_s : u"Renamed"_s;
        EmailAccountChanges edit;
        edit.name = name;
        edit.isActive = false;
        // The edit is made in the cache and in the backend, as both are checked after the sync.
        state.replaceAccount(state.accounts[0].copyWith(edit));
        ASSERT_EQ(backend->patch(u"/rest/v1/email_accounts?id=eq."_s + id,
                      QJsonObject {{u"name"_s, name}, {u"is_active"_s, false}}, user.accessToken).status / 100, 2);

        const EmailAccountSaveResult result = runTask(std::move(syncing));
        EXPECT_EQ(result.status, failing ? u"sync_failed"_s : u"synced"_s);
        const QJsonObject row
            = backend->get(u"/rest/v1/email_accounts?select=*&id=eq."_s + id, user.accessToken).array()[0].toObject();
        EXPECT_EQ(row[u"name"_s].toString(), name) << failing;
        EXPECT_FALSE(row[u"is_active"_s].toBool()) << failing;
        // The sync still writes its own outcome; only the fields the user changed are kept.
        EXPECT_EQ(row[u"sync_status"_s].toString(), failing ? u"error"_s : u"ok"_s);
        EXPECT_EQ(state.accounts[0].name, name);
        EXPECT_FALSE(state.accounts[0].isActive);
        // Switches on only the cached account, while the row stays off. The next snapshot is
        // therefore active again, and the second deactivation is a real change that a stale write
        // would reverse.
        state.replaceAccount(state.accounts[0].copyWith([] {
            EmailAccountChanges on;
            on.isActive = true;
            return on;
        }()));
    }
}

// The app's state, and with it the controller, goes away before the client at close: a sync
// still waiting then ends, with an answer or aborted with the client, touching nothing of it.
TEST_F(MailControllerOnServer, ASyncOutlivingItsControllerTouchesNothingOfIt)
{
    mail::Sample sample;
    sample.subject = "Kept";
    sample.plain = u"x"_s;
    imap.deliver(mail::compose(sample));
    ASSERT_EQ(add(imap.password()).status, u"synced");
    const EmailAccount account = state.accounts[0];

    for (const bool clientClosed : {false, true}) {
        SCOPED_TRACE(clientClosed ? "the client closes while the sync waits" : "the answer comes after");
        // Started here, both wait for the inbox until the event loop runs below.
        QCoro::Task<EmailAccountSaveResult> syncing = controller->syncEmailAccount(account);
        QCoro::Task<void> syncingAll = controller->syncAllEmails(false);
        // Both tasks are suspended inside the controller's methods here, so whatever they do on
        // resuming must not go through the controller.
        controller.reset();
        if (clientClosed)
            SupabaseService::shutdown();
        // Neither synced nor sync_failed: with the controller gone, the result says only that the
        // account is saved, whether the answer came or the client closed. Both tasks must also
        // finish, or runTask would not get its result.
        EXPECT_EQ(runTask(std::move(syncing)).status, u"saved"_s);
        runTask(std::move(syncingAll));
        EXPECT_EQ(infos, QStringList()) << "nothing is announced for a controller that is gone";
        // A new controller on the same store and state, so the next round again has one to
        // destroy.
        controller = std::make_unique<MailController>(*store, state, links, callbacks);
    }
}

} // namespace
