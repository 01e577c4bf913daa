// The mail service: its error texts, and its calls through the real backend to a real IMAP
// server (Dovecot on loopback).

#include "email_service.h"

#include "app_translations.h"
#include "functions/mail_proxy_error.h"
#include "integrations/backend_client.h"
#include "integrations/backend_config.h"
#include "integrations/backend_errors.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "testing/backend_fixture.h"
#include "testing/imap_server.h"
#include "testing/mail_backend.h"
#include "testing/mail_samples.h"
#include "testing/run_task.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;
using kirt::testing::runTask;

namespace {

// Each case fixes one rule for turning a failed call into the key text that the user's message is
// looked up by.
TEST(MailProxyError, TurnsFailureBodiesIntoKeys)
{
    struct Case {
        QJsonObject body;
        QString expected;
    };
    const QString fallback = u"conn_fetch_emails_failed"_s;
    // The text is the message key, a bar, then the detail. A body with only a detail hangs it on
    // the fallback, so "bad login" alone gives conn_fetch_emails_failed|bad login. Empty strings
    // and the number 7 count as absent and leave the bare fallback.
    for (const Case &c : {Case {{{u"message"_s, u"conn_auth_failed_401"_s}, {u"detail"_s, u"bad login"_s}},
                              u"conn_auth_failed_401|bad login"_s},
             Case {{{u"detail"_s, u"bad login"_s}}, fallback + u"|bad login"_s},
             Case {{{u"message"_s, u""_s}, {u"detail"_s, u""_s}}, fallback},
             Case {{{u"message"_s, 7}}, fallback}, Case {{{u"message"_s, u"mail_gone"_s}}, u"mail_gone"_s}})
        EXPECT_EQ(mailProxyBodyText(c.body, fallback), c.expected) << c.expected.toStdString();

    const QString other = u"mail_describe_failed"_s;
    // A reply is taken as a key only if it is an object whose message has the form of one: a
    // capital letter, a space or a 61st character leads to the fallback, while 60 lower-case
    // letters still pass. A bare string is refused even when its text would be a valid key.
    for (const auto &[reply, expected] : std::initializer_list<std::pair<QJsonValue, QString>> {
             {QJsonObject {{u"message"_s, u"mail_gone"_s}}, u"mail_gone"_s},
             {QJsonObject {{u"message"_s, u"Mail_gone"_s}}, other},
             {QJsonObject {{u"message"_s, u"mail gone"_s}}, other},
             {QJsonObject {{u"message"_s, QString(61, u'a')}}, other},
             {QJsonObject {{u"message"_s, QString(60, u'a')}}, QString(60, u'a')},
             {QJsonObject {}, other}, {QJsonValue(u"mail_gone"_s), other}})
        EXPECT_EQ(mailFunctionCode(reply, other), expected);

    // Status 0 gives the unreachable key and not the fallback passed in.
    EXPECT_EQ(mailProxyErrorText(EdgeFunctionError(0, {}, {}), u"conn_error"_s), u"conn_proxy_unreachable");
    EXPECT_EQ(mailProxyErrorText(EdgeFunctionError(502,
                                     QJsonObject {{u"message"_s, u"conn_error"_s}, {u"detail"_s, u"refused"_s}}, {}),
                  u"x"_s),
        u"conn_error|refused");
    // A body that is no object holds neither message nor detail, so the fallback stands alone.
    EXPECT_EQ(mailProxyErrorText(EdgeFunctionError(500, QJsonValue(u"oops"_s), {}), u"conn_error"_s), u"conn_error");
    // A plain exception supplies its own text, less the "Exception: " prefix, and the fallback is
    // not used.
    EXPECT_EQ(mailProxyErrorText(std::runtime_error("Exception: some_key"), u"conn_error"_s), u"some_key");
}

TEST(EmailServiceOffline, ReadsMessagesWithTheAccountsDefaults)
{
    EmailAccount account;
    account.id = u"acc-1"_s;
    account.name = u"Work"_s;
    account.color = u"#112233"_s;
    // The username is padded and equals the address once trimmed, so the sender expected below has
    // no spaces whichever of the two fields supplies it.
    account.username = u"  me@example.org "_s;
    account.emailAddress = u"me@example.org"_s;
    // An empty object makes every field fall back: the id is made up from the account's id, sender
    // and subject get German placeholders, and the attachments stay unset, which differs from an
    // empty list.
    const EmailMessage bare = EmailService::readMessage({}, &account);
    EXPECT_TRUE(bare.id.startsWith(u"mail-acc-1-"_s));
    EXPECT_EQ(bare.senderName, u"Absender");
    EXPECT_EQ(bare.senderEmail, u"me@example.org");
    EXPECT_EQ(bare.subject, u"(Kein Betreff)");
    EXPECT_EQ(bare.accountColor, u"#112233");
    EXPECT_FALSE(bare.attachments.has_value());

    // With a null account the reader uses the m365 defaults for id prefix, account id and colour,
    // and takes the mailbox argument as the recipient.
    const EmailMessage m365 = EmailService::readMessage(
        {{u"received_at"_s, u"2026-03-01T10:00:00Z"_s}}, nullptr, u"box@example.org"_s, u"Outlook"_s);
    EXPECT_TRUE(m365.id.startsWith(u"m365mail-"_s));
    EXPECT_EQ(m365.accountId, u"m365");
    EXPECT_EQ(m365.accountColor, u"#0078D4");
    EXPECT_EQ(m365.recipient, u"box@example.org");
    // QDateTime compares instants, so this holds in whatever time zone the test runs.
    EXPECT_EQ(m365.receivedAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).toLocalTime());
    EXPECT_EQ(EmailService::functionFor(m365), u"m365-mail");
    EXPECT_EQ(EmailService::functionFor(bare), u"email-proxy");
    // Numbers in the list become text. A reply that is no array gives no value instead of an empty
    // list, so an unknown set of mails is not mistaken for an empty mailbox.
    EXPECT_EQ(EmailService::presentIdsOf(QJsonArray {u"a"_s, 2}), (QStringList {u"a"_s, u"2"_s}));
    EXPECT_FALSE(EmailService::presentIdsOf(QJsonValue(u"a"_s)).has_value());

    // Numeric ids from a proxy keep every digit, so a sync finds the cached mails by them.
    const QList<std::pair<QJsonValue, QString>> ids {{QJsonValue(1234567), u"1234567"_s},
        {QJsonValue(1234567.0), u"1234567"_s}, {QJsonValue(double(9007199254740992LL)), u"9007199254740992"_s},
        {QJsonValue(-42), u"-42"_s}, {QJsonValue(1.5), u"1.5"_s}, {QJsonValue(u"0042"_s), u"0042"_s}};
    // QString::number writes a double with six significant digits by default, which would turn
    // 1234567 into 1.23457e+06. The largest case is 2^53, which a double still holds exactly; text
    // ids pass unchanged, so 0042 keeps its zeros.
    for (const auto &[value, expected] : ids)
        EXPECT_EQ(EmailService::idText(value), expected) << expected.toStdString();
    EXPECT_EQ(EmailService::presentIdsOf(QJsonArray {1234567, 98765432}), (QStringList {u"1234567"_s, u"98765432"_s}));
    // The id of a read mail takes the same text form as the present ids, or the two could not be
    // matched.
    EXPECT_EQ(EmailService::readMessage({{u"id"_s, 31415926}}, &account).id, u"31415926"_s);

    // Without an id or a stored password nothing is asked.
    EXPECT_TRUE(runTask(EmailService::fetchInbox(account, {})).messages.isEmpty());
}

// Gives each test its own mail server, backend and signed-in user, with one mailbox whose row and
// password are already stored in the backend.
class EmailServiceOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        kirt::testing::startMailBackend(imap, backend, user, secrets);
        // A fatal assertion in a helper ends only that helper, so SetUp has to leave by itself
        // before it uses a backend that may not have started.
        if (HasFatalFailure())
            return;
        account.id = u"box-1"_s;
        account.userId = user.id;
        account.workspaceId = backend->personalWorkspace(user);
        account.name = u"Box"_s;
        account.emailAddress = u"alice@example.org"_s;
        account.serverHost = u"localhost"_s;
        account.serverPort = imap.tlsPort();
        account.username = imap.user();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // account the backend refused.
        ASSERT_EQ(backend->post(u"/rest/v1/email_accounts"_s, account.toJson(), user.accessToken).status, 201);
        // The account carries only the id returned for the secret, not the password. Without that
        // id a fetch asks nothing and returns an empty inbox.
        account.passwordSecretId = backend
                                       ->rpc(u"set_account_secret"_s,
                                           {{u"p_kind"_s, u"email"_s}, {u"p_account_id"_s, *account.id},
                                               {u"p_secret"_s, imap.password()}},
                                           user.accessToken)
                                       .json()
                                       .toString();
    }
    // TearDown runs before the members are destroyed, so the client shuts down while its backend
    // still exists.
    void TearDown() override { SupabaseService::shutdown(); }

    kirt::testing::ImapServer imap;
    std::unique_ptr<kirt::testing::LocalBackend> backend;
    kirt::testing::BackendUser user;
    QTemporaryDir dir;
    // Members are built in the order of declaration, and this one takes its path from dir, so dir
    // must stay above it.
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    EmailAccount account;
};

// The steps build on each other: the ids of the first fetch feed the second, the described
// attachment feeds the download, and the stored password is spoilt only at the end because the
// earlier steps need it.
TEST_F(EmailServiceOnServer, FetchesDescribesDownloadsAndTests)
{
    namespace mail = kirt::testing::mail;
    mail::Sample first;
    // Both forms of encoded header words are covered, the Q form here and base64 in the second
    // sender. =C3=9F are the two UTF-8 bytes of ß.
    first.subject = "=?UTF-8?Q?Stra=C3=9Fenfest?=";
    first.plain = u"Am Samstag"_s;
    imap.deliver(mail::compose(first));
    mail::Sample second;
    second.from = "=?UTF-8?B?w5Zrb25vbQ==?= <oekonom@example.de>";
    second.subject = "Bericht";
    second.html = u"<p>Siehe <a href=\"https://example.org/b\">Bericht</a></p>"_s;
    second.attachments = {{u"bericht.pdf"_s, "application/pdf", mail::binaryContent(5000)}};
    imap.deliver(mail::compose(second));

    const InboxFetch fetched = runTask(EmailService::fetchInbox(account, {}));
    ASSERT_EQ(fetched.messages.size(), 2);
    ASSERT_TRUE(fetched.presentIds.has_value());
    EXPECT_EQ(fetched.presentIds->size(), 2);
    EXPECT_FALSE(fetched.effectivePort.has_value());
    // The mail delivered last comes first.
    const EmailMessage &report = fetched.messages[0];
    EXPECT_EQ(report.senderName, u"Ökonom");
    EXPECT_EQ(report.subject, u"Bericht");
    EXPECT_EQ(report.accountName, u"Box");
    EXPECT_TRUE(report.hasAttachments);
    EXPECT_EQ(fetched.messages[1].subject, u"Straßenfest");
    // The second argument names the mails the caller already has, so passing all present ids
    // leaves nothing to bring.
    EXPECT_TRUE(runTask(EmailService::fetchInbox(account, *fetched.presentIds)).messages.isEmpty());

    const MailExtras extras = runTask(EmailService::describeMessage(report));
    ASSERT_EQ(extras.attachments.size(), 1);
    EXPECT_EQ(extras.attachments[0].name, u"bericht.pdf");
    ASSERT_EQ(extras.links.size(), 1);
    EXPECT_EQ(extras.links[0].url, u"https://example.org/b");
    EXPECT_EQ(runTask(EmailService::fetchAttachment(report, extras.attachments[0])), mail::binaryContent(5000));
    // Only the id differs from the attachment just downloaded, so the refusal can come from
    // nothing else.
    EmailAttachment missing = extras.attachments[0];
    missing.id = u"7"_s;
    try {
        runTask(EmailService::fetchAttachment(report, missing));
        // Without this line a call that returns normally would let the test pass.
        ADD_FAILURE() << "a missing part was delivered";
    } catch (const MailError &error) {
        EXPECT_EQ(error.keyText(), u"mail_attachment_gone");
    }

    // The host is typed with a scheme and spaces around it, and the connection must still succeed.
    const EmailConnectionTestResult ok = runTask(EmailService::testConnectionDetailed(
        u"imap"_s, imap.password(), u"  imaps://localhost "_s, imap.tlsPort(), true, imap.user()));
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.message, u"conn_ok");
    EXPECT_EQ(ok.effectivePort, imap.tlsPort());
    const EmailConnectionTestResult starttls = runTask(EmailService::testConnectionDetailed(
        u"imap"_s, imap.password(), u"localhost"_s, imap.port(), false, imap.user()));
    EXPECT_EQ(starttls.message, u"conn_ok");
    // A password of one space counts as missing.
    const EmailConnectionTestResult empty
        = runTask(EmailService::testConnectionDetailed(u"imap"_s, u" "_s, u"localhost"_s, 993, true, imap.user()));
    EXPECT_EQ(empty.message, u"conn_missing_server_credentials");
    // Only the account id is passed, so the password has to come from the stored secret, which is
    // still the right one here.
    EXPECT_TRUE(runTask(EmailService::testStoredConnection(*account.id)).success);

    // A refused fetch is an error with the server's code, never an empty inbox.
    ASSERT_EQ(backend
                  ->rpc(u"set_account_secret"_s,
                      {{u"p_kind"_s, u"email"_s}, {u"p_account_id"_s, *account.id}, {u"p_secret"_s, u"wrong"_s}},
                      user.accessToken)
                  .status,
        200);
    try {
        runTask(EmailService::fetchInbox(account, {}));
        ADD_FAILURE() << "a refused fetch counted as an inbox";
    } catch (const MailError &error) {
        // Only the start is compared, since a detail may follow the key after a bar.
        EXPECT_TRUE(error.keyText().startsWith(u"conn_auth_failed_401"_s)) << error.what();
    }
}

// Signed out, the app reaches the proxy with the anonymous key alone; the refusal reaches the
// user as the app's own words.
TEST_F(EmailServiceOnServer, ACallWithoutASessionIsToldToSignInInTheUsersLanguage)
{
    try {
        runTask(SupabaseService::requireClient().signOut());
    } catch (const std::exception &) {
        // The sign-out request may fail; the session is gone locally all the same.
    }
    // The account still has its id and secret id, so the call really goes out; without them it
    // would return an empty inbox and no error.
    try {
        runTask(EmailService::fetchInbox(account, {}));
        ADD_FAILURE() << "a fetch without a session delivered an inbox";
    } catch (const MailError &error) {
        EXPECT_EQ(error.keyText(), u"conn_not_signed_in");
        // The flag chooses the language: false gives English, true German.
        EXPECT_EQ(AppTranslations::errorText(error.keyText(), false), u"Not signed in.");
        EXPECT_EQ(AppTranslations::errorText(error.keyText(), true), u"Nicht angemeldet.");
    }
}

} // namespace
