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

class MailControllerOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(imap.start());
        backend = std::make_unique<kirt::testing::LocalBackend>(
            QJsonObject {{u"proxy.extra_ca_file"_s, imap.certificateFile()}});
        ASSERT_TRUE(backend->start());
        user = backend->createUser();
        workspace = backend->personalWorkspace(user);
        runTask(SupabaseService::instance().initialize(BackendConfig {QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));
        store = std::make_unique<SupabaseMailStore>();

        MailController::Callbacks callbacks;
        callbacks.state.notify = [this] { ++notifications; };
        callbacks.state.reportError = [this](const QString &where, const std::exception_ptr &, const std::optional<QString> &) {
            reported.append(where);
        };
        callbacks.state.currentUserId = [this] { return user.id; };
        callbacks.state.activeWorkspaceId = [this] { return std::optional<QString>(workspace); };
        callbacks.state.isGerman = [] { return false; };
        callbacks.shownEmailAccounts = [this] { return state.accounts; };
        controller = std::make_unique<MailController>(*store, state, links, callbacks);
    }
    void TearDown() override
    {
        controller.reset();
        store.reset();
        SupabaseService::shutdown();
    }

    QJsonArray storedMessages()
    {
        return backend->get(u"/rest/v1/email_messages?select=*&order=received_at.desc"_s, user.accessToken).array();
    }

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
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    std::unique_ptr<SupabaseMailStore> store;
    MailState state;
    WorkspaceAccountLinks links {{[this](const QString &, const QString &) { return std::optional<QString>(workspace); },
        [this] { return user.id; }, [this] { return QStringList {workspace}; }}};
    std::unique_ptr<MailController> controller;
    int notifications = 0;
    int syncStarts = 0;
    QStringList reported;
};

TEST_F(MailControllerOnServer, AddsSyncsDescribesAndDeletesAnAccount)
{
    mail::Sample first;
    first.subject = "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=";
    first.plain = u"Hallo"_s;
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
    ASSERT_TRUE(imap.expunge(1));
    const EmailAccountSaveResult synced = runTask(controller->syncEmailAccount(state.accounts[0]));
    EXPECT_EQ(synced.status, u"synced");
    EXPECT_EQ(synced.syncedCount, 2);
    QStringList subjects;
    for (const QJsonValue &row : storedMessages())
        subjects.append(row[u"subject"_s].toString());
    EXPECT_EQ(subjects, (QStringList {u"Neu"_s, u"Unterlagen"_s}));

    // Extras are asked for once and kept in the row; the star is stored too.
    const QString filesId = state.messages[1].id;
    runTask(controller->ensureMailExtras(filesId));
    ASSERT_TRUE(state.messages[1].attachments.has_value());
    EXPECT_EQ(state.messages[1].attachments->size(), 1);
    EXPECT_EQ(state.messages[1].links->size(), 2);
    EXPECT_FALSE(controller->isLoadingExtras(filesId));
    runTask(controller->toggleEmailStarred(filesId));
    const QJsonObject row
        = backend->get(u"/rest/v1/email_messages?select=*&id=eq."_s + filesId, user.accessToken).array()[0].toObject();
    EXPECT_EQ(row[u"attachments"_s].toArray().size(), 1);
    EXPECT_EQ(row[u"links"_s].toArray().size(), 2);
    EXPECT_TRUE(row[u"is_starred"_s].toBool());

    // A failed sync shows the server's reason and loses nothing that was cached.
    const EmailAccountSaveResult refused = runTask(controller->updateEmailAccount(u"imap"_s, u"#112233"_s,
        u"alice@example.org"_s, *added.accountId, true, u"Work mail"_s, u"wrong"_s, [] {}, u"localhost"_s,
        imap.tlsPort(), true, imap.user()));
    EXPECT_EQ(refused.status, u"sync_failed");
    EXPECT_TRUE(refused.errorKey.value_or(QString()).startsWith(u"conn_auth_failed_401"_s));
    EXPECT_EQ(state.accounts[0].syncStatus, u"error");
    EXPECT_EQ(state.messages.size(), 2);
    EXPECT_EQ(storedMessages().size(), 2);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u", "_s).toStdString();

    runTask(controller->deleteEmailAccount(*added.accountId));
    EXPECT_TRUE(state.accounts.isEmpty());
    EXPECT_TRUE(state.messages.isEmpty());
    EXPECT_TRUE(storedMessages().isEmpty());
    EXPECT_TRUE(backend->get(u"/rest/v1/email_accounts?select=id"_s, user.accessToken).array().isEmpty());
}

} // namespace
