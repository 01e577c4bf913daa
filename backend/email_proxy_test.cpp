// The mail proxy against a real IMAP server (Dovecot on loopback) through the real backend.

#include "testing/backend_fixture.h"
#include "testing/imap_server.h"
#include "testing/mail_samples.h"

#include <QJsonArray>

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::ImapServer;
using kirt::testing::LocalBackend;
namespace mail = kirt::testing::mail;

namespace {

// The fixture adds three special mails, so the mailbox holds 33. The expected subjects and window
// sizes below depend on this number.
constexpr int plainMessages = 30;

// Sends the request with the token of the given user and returns the whole reply, so that a test
// can check status, headers and raw bytes.
BackendReply proxy(LocalBackend &backend, const QJsonObject &body, const BackendUser &as)
{
    return backend.post(u"/functions/v1/email-proxy"_s, body, as.accessToken);
}

// Creates the account row first and then stores its password under the same id. The ASSERT macros
// leave only this helper on a failure, so the calling test runs on. Every account points at
// localhost with the user name alice; only port, encryption and password vary.
void addAccount(LocalBackend &backend, const BackendUser &user, const QString &id, int port, bool useSsl,
    const QString &password)
{
    const QJsonObject row {{u"id"_s, id}, {u"workspace_id"_s, backend.personalWorkspace(user)}, {u"name"_s, id},
        {u"email_address"_s, u"alice@example.org"_s}, {u"server_host"_s, u"localhost"_s}, {u"server_port"_s, port},
        {u"use_ssl"_s, useSsl}, {u"username"_s, u"alice"_s}};
    ASSERT_EQ(backend.post(u"/rest/v1/email_accounts"_s, row, user.accessToken).status, 201);
    ASSERT_EQ(backend
                  .rpc(u"set_account_secret"_s,
                      {{u"p_kind"_s, u"email"_s}, {u"p_account_id"_s, id}, {u"p_secret"_s, password}},
                      user.accessToken)
                  .status,
        200);
}

// Returns just the JSON object and drops the HTTP status. Without known ids the proxy sends the
// content of the whole window.
QJsonObject fetchInbox(LocalBackend &backend, const BackendUser &as, const QString &account,
    const QJsonArray &knownIds = {}, int limit = 25)
{
    return proxy(backend,
        {{u"action"_s, u"fetch_inbox"_s}, {u"accountId"_s, account}, {u"limit"_s, limit}, {u"knownIds"_s, knownIds}}, as)
        .object();
}

// Gives the first match or an empty object, so a test can check with isEmpty that a message is
// absent.
QJsonObject bySubject(const QJsonArray &messages, const QString &subject)
{
    for (const QJsonValue &message : messages) {
        if (message[u"subject"_s].toString() == subject)
            return message.toObject();
    }
    return {};
}

const QString germanSubject = u"Grüße aus München"_s;
// Kept outside the fixture so that the tests can compare a download with the delivered bytes.
const QByteArray pdfContent = mail::binaryContent(40'000, 1);
const QByteArray pngContent = mail::binaryContent(3'000, 2);

// All tests of this suite share one IMAP server, one backend and two users. A test that changes
// the mailbox has to put it back, since others count its messages, and one that uses up the hourly
// budget needs a user of its own.
class EmailProxy : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The mail server comes first because the backend needs its certificate file in its
        // configuration.
        imap = new ImapServer();
        ASSERT_TRUE(imap->start());
        // Makes the backend accept the certificate of the test server; without this setting the
        // connection ends in conn_tls_certificate_invalid, as a later test shows.
        backend = new LocalBackend(QJsonObject {{u"proxy.extra_ca_file"_s, imap->certificateFile()}});
        ASSERT_TRUE(backend->start());
        alice = new BackendUser(backend->createUser(u"alice@example.com"_s));
        bob = new BackendUser(backend->createUser(u"bob@example.com"_s));
        // Two accounts for the same mailbox: one speaks TLS from the first byte, the other starts
        // in plain text and upgrades with STARTTLS.
        addAccount(*backend, *alice, u"mail-tls"_s, imap->tlsPort(), true, imap->password());
        addAccount(*backend, *alice, u"mail-starttls"_s, imap->port(), false, imap->password());

        // Midnight UTC on 1 January 2026. Message i arrives i minutes later, which makes the
        // received_at values predictable.
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1767225600);
        for (int i = 1; i <= plainMessages; ++i) {
            mail::Sample sample;
            sample.subject = "Message " + QByteArray::number(i);
            sample.plain = u"Plain body %1"_s.arg(i);
            imap->deliver(mail::compose(sample), start.addSecs(i * 60));
        }
        // Mixes two character sets in its headers and has runs of blanks and a line break in its
        // text, to show that the snippet folds white space while body_text keeps the line break.
        mail::Sample german;
        german.from = "=?ISO-8859-1?Q?J=FCrgen_M=FCller?= <juergen@example.de>";
        german.subject = "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=";
        german.plain = u"Schöne Grüße,   ein   langer Text mit Umlauten: äöü ß.\nZweite Zeile."_s;
        german.quotedPrintable = true;
        imap->deliver(mail::compose(german), start.addSecs(40 * 60));

        // Has no plain part, so its body_text can only come from the HTML: the style rules must
        // vanish and the entity must be decoded.
        mail::Sample htmlOnly;
        htmlOnly.subject = "=?UTF-8?B?TmV3c2xldHRlciDDnGJlcnNpY2h0?="; // "Newsletter Übersicht"
        htmlOnly.html = u"<html><head><style>p{color:red}</style></head><body><p>Hallo &amp; willkommen</p>"
                        u"<p>Zum <a href=\"https://example.org/a\">Artikel</a></p></body></html>"_s;
        imap->deliver(mail::compose(htmlOnly), start.addSecs(41 * 60));

        // Of the four links only two are expected back: the third repeats the first address under
        // another text, and the fourth is a mailto address.
        mail::Sample withFiles;
        withFiles.subject = "Unterlagen";
        withFiles.plain = u"Siehe Anhang"_s;
        withFiles.html = u"<p>Bitte <a href='https://example.org/plan'>den Plan</a> und "
                         u"<a href=\"http://example.com/x?a=1&amp;b=2\">die Liste</a> lesen, "
                         u"<a href=\"https://example.org/plan\">noch einmal</a> "
                         u"<a href=\"mailto:anna@example.org\">Anna</a>.</p>"_s;
        // The proxy numbers these parts 2 to 5. The first two can be downloaded, the archive is
        // over the 10 MiB limit and setup.exe has a refused extension. The archive also takes the
        // mail past the 4 MiB of an inbox fetch, and the mail must still show up there with its
        // subject.
        withFiles.attachments = {{u"report.pdf"_s, "application/pdf", pdfContent},
            {u"photo.png"_s, "image/png", pngContent},
            {u"archive.zip"_s, "application/zip", mail::binaryContent(12 * 1024 * 1024, 3)},
            {u"setup.exe"_s, "application/octet-stream", mail::binaryContent(1'000, 4)}};
        imap->deliver(mail::compose(withFiles), start.addSecs(42 * 60));
    }
    // The backend goes before the mail server it talks to. Deleting a null pointer does nothing,
    // so this also works after a setup that stopped halfway.
    static void TearDownTestSuite()
    {
        delete alice;
        delete bob;
        delete backend;
        delete imap;
    }

    static inline ImapServer *imap = nullptr;
    static inline LocalBackend *backend = nullptr;
    static inline BackendUser *alice = nullptr;
    static inline BackendUser *bob = nullptr;
};

// One sequence of fetches in which each step builds on the ids of the one before. The mail it
// delivers is deleted again, so the mailbox ends with the same 33 messages for the other tests.
TEST_F(EmailProxy, InboxWindowHoldsTheNewestMessagesDecodedAndSendsOnlyNewOnes)
{
    const QJsonObject first = fetchInbox(*backend, *alice, u"mail-starttls"_s);
    ASSERT_TRUE(first[u"success"_s].toBool()) << QJsonDocument(first).toJson().constData();
    const QJsonArray ids = first[u"ids"_s].toArray();
    const QJsonArray messages = first[u"messages"_s].toArray();
    ASSERT_EQ(ids.size(), 25);
    ASSERT_EQ(messages.size(), 25);
    // The stored port answered, so the reply has no reason to name another one.
    EXPECT_FALSE(first.contains(u"effectivePort"_s));
    // Newest first: the attachments mail, then the HTML one; the oldest in the window is
    // message 33 - 25 + 1 = 9 of 33.
    EXPECT_EQ(messages[0][u"subject"_s].toString(), u"Unterlagen");
    EXPECT_EQ(messages[1][u"subject"_s].toString(), u"Newsletter Übersicht");
    EXPECT_EQ(messages[24][u"subject"_s].toString(), u"Message 9");
    EXPECT_TRUE(bySubject(messages, u"Message 8"_s).isEmpty());
    static const QRegularExpression idForm(u"^imap-mail-starttls-[0-9]+-[0-9]+$"_s);
    for (const QJsonValue &id : ids)
        EXPECT_TRUE(idForm.match(id.toString()).hasMatch()) << id.toString().toStdString();
    // Both lists run newest first, so with no known ids the same index means the same message.
    EXPECT_EQ(messages[0][u"id"_s], ids[0]);

    const QJsonObject german = bySubject(messages, germanSubject);
    EXPECT_EQ(german[u"sender_name"_s].toString(), u"Jürgen Müller");
    EXPECT_EQ(german[u"sender_email"_s].toString(), u"juergen@example.de");
    EXPECT_EQ(german[u"recipient"_s].toString(), u"alice@example.org");
    // Three blanks in a row and the line break each become one blank in the snippet.
    EXPECT_EQ(german[u"snippet"_s].toString(),
        u"Schöne Grüße, ein langer Text mit Umlauten: äöü ß. Zweite Zeile."_s);
    EXPECT_TRUE(german[u"body_text"_s].toString().contains(u"äöü ß.\nZweite Zeile"_s));
    // Delivered 40 minutes after the fixed start.
    EXPECT_EQ(german[u"received_at"_s].toString(), u"2026-01-01T00:40:00.000Z");
    EXPECT_FALSE(german[u"has_attachments"_s].toBool());
    EXPECT_FALSE(german[u"is_starred"_s].toBool());

    const QJsonObject html = messages[1].toObject();
    // Each paragraph becomes a line of its own, and of the link only its text remains.
    EXPECT_EQ(html[u"body_text"_s].toString(), u"Hallo & willkommen\nZum Artikel"_s);
    EXPECT_TRUE(messages[0][u"has_attachments"_s].toBool());

    // The same window again: nothing new to send, the ids unchanged.
    const QJsonObject again = fetchInbox(*backend, *alice, u"mail-starttls"_s, ids);
    // Sending back the 25 ids leaves nothing to download, yet ids must still list the whole
    // window.
    EXPECT_TRUE(again[u"messages"_s].toArray().isEmpty());
    EXPECT_EQ(again[u"ids"_s].toArray(), ids);

    // A new mail arrives: only it is sent, and the window moves by one.
    mail::Sample fresh;
    fresh.subject = "Neu";
    fresh.plain = u"x"_s;
    imap->deliver(mail::compose(fresh));
    const QJsonObject third = fetchInbox(*backend, *alice, u"mail-starttls"_s, ids);
    const QJsonArray thirdMessages = third[u"messages"_s].toArray();
    ASSERT_EQ(thirdMessages.size(), 1);
    EXPECT_EQ(thirdMessages[0][u"subject"_s].toString(), u"Neu");
    const QJsonArray thirdIds = third[u"ids"_s].toArray();
    // The size stays at 25: the new mail takes the first place and pushes out "Message 9", which
    // was ids[24].
    ASSERT_EQ(thirdIds.size(), 25);
    EXPECT_EQ(thirdIds[0], thirdMessages[0][u"id"_s]);
    EXPECT_FALSE(thirdIds.contains(ids[24]));

    // Deleted on the server by another client: it leaves the window.
    const QString freshId = thirdIds[0].toString();
    // The part after the last hyphen is the UID, which is what the server needs to delete the
    // message.
    ASSERT_TRUE(imap->expunge(freshId.section(u'-', -1).toLongLong()));
    const QJsonObject fourth = fetchInbox(*backend, *alice, u"mail-starttls"_s, thirdIds);
    EXPECT_FALSE(fourth[u"ids"_s].toArray().contains(freshId));
    // The known ids sent here are those of the third reply, which no longer holds "Message 9". The
    // window is back to its first state, so that message counts as new and is sent again.
    EXPECT_EQ(fourth[u"ids"_s].toArray(), ids);
    // The old 25th is back in the window, and the app does not hold it any more.
    ASSERT_EQ(fourth[u"messages"_s].toArray().size(), 1);
    EXPECT_EQ(fourth[u"messages"_s][0][u"subject"_s].toString(), u"Message 9");

    // TLS from the first byte reads the same mailbox, and the limit is kept to 1..100.
    const QJsonObject tls = fetchInbox(*backend, *alice, u"mail-tls"_s, {}, 500);
    // A limit of 500 becomes 100, which is more than the mailbox holds, so all 33 ids come back.
    EXPECT_EQ(tls[u"ids"_s].toArray().size(), plainMessages + 3);
    // A limit of 0 becomes 1 and not an empty window.
    EXPECT_EQ(fetchInbox(*backend, *alice, u"mail-tls"_s, {}, 0)[u"ids"_s].toArray().size(), 1);
}

TEST_F(EmailProxy, DescribesMessagesAndHandsOutAllowedAttachments)
{
    // The newest three messages are the special ones, so a window of 3 is enough to find the mail
    // with attachments.
    const QJsonObject inbox = fetchInbox(*backend, *alice, u"mail-tls"_s, {}, 3);
    const QString id = bySubject(inbox[u"messages"_s].toArray(), u"Unterlagen"_s)[u"id"_s].toString();
    ASSERT_FALSE(id.isEmpty());
    const QJsonObject described
        = proxy(*backend, {{u"action"_s, u"describe_message"_s}, {u"messageId"_s, id}, {u"accountId"_s, u"mail-tls"_s}}, *alice)
              .object();
    ASSERT_TRUE(described[u"success"_s].toBool()) << QJsonDocument(described).toJson().constData();
    const QJsonArray attachments = described[u"attachments"_s].toArray();
    ASSERT_EQ(attachments.size(), 4);
    // The size is that of the decoded file, 40 000 bytes, not of its encoded form in the mail. The
    // id "2" is the part number used for the download below.
    EXPECT_EQ(attachments[0].toObject(), (QJsonObject {{u"id"_s, u"2"_s}, {u"name"_s, u"report.pdf"_s},
                                             {u"mime"_s, u"application/pdf"_s}, {u"size"_s, pdfContent.size()}}));
    // Listed with its full size although its download is refused.
    EXPECT_EQ(attachments[2][u"size"_s].toInteger(), 12 * 1024 * 1024);
    // The address comes back decoded, with & in place of the entity, and the repeated link keeps
    // the text of its first appearance.
    EXPECT_EQ(described[u"links"_s].toArray(),
        (QJsonArray {QJsonObject {{u"url"_s, u"https://example.org/plan"_s}, {u"text"_s, u"den Plan"_s}},
            QJsonObject {{u"url"_s, u"http://example.com/x?a=1&b=2"_s}, {u"text"_s, u"die Liste"_s}}}));

    // Returns the whole reply, because a successful download is raw bytes and not JSON.
    auto download = [&](const QString &messageId, const QString &part) {
        return proxy(*backend,
            {{u"action"_s, u"fetch_attachment"_s}, {u"messageId"_s, messageId}, {u"accountId"_s, u"mail-tls"_s},
                {u"part"_s, part}},
            *alice);
    };
    const BackendReply pdf = download(id, u"2"_s);
    EXPECT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.header("content-type"), "application/octet-stream");
    // Compared inside EXPECT_TRUE, so a mismatch does not print 40 000 bytes.
    EXPECT_TRUE(pdf.body == pdfContent);
    EXPECT_TRUE(download(id, u"3"_s).body == pngContent);

    struct Refused {
        QString messageId, part;
        int status;
        QString message;
    };
    // Counted from the end because the account id has a hyphen itself. From "imap-mail-tls-7-42"
    // this makes "imap-mail-tls-1-42", a valid id from another numbering of the mailbox; the next
    // line keeps the 7 and asks for UID 99999.
    const QString otherValidity = id.section(u'-', 0, -3) + u"-1-"_s + id.section(u'-', -1);
    const QString missingUid = id.section(u'-', 0, -2) + u"-99999"_s;
    // In order: too large, refused extension, no such part, no such message, renumbered mailbox,
    // and an id made for another account. The last one fails on its prefix before any connection.
    for (const Refused &refused : {Refused {id, u"4"_s, 413, u"file_too_large"_s},
             Refused {id, u"5"_s, 415, u"file_type_not_allowed"_s}, Refused {id, u"9"_s, 404, u"mail_attachment_gone"_s},
             Refused {missingUid, u"2"_s, 404, u"mail_gone"_s}, Refused {otherValidity, u"2"_s, 404, u"mail_gone"_s},
             Refused {u"imap-other-1-2"_s, u"2"_s, 404, u"mail_gone"_s}}) {
        const BackendReply reply = download(refused.messageId, refused.part);
        EXPECT_EQ(reply.status, refused.status) << refused.messageId.toStdString() << " " << refused.part.toStdString();
        EXPECT_EQ(reply.object()[u"message"_s].toString(), refused.message);
    }
    const QJsonObject gone = proxy(*backend,
        {{u"action"_s, u"describe_message"_s}, {u"messageId"_s, missingUid}, {u"accountId"_s, u"mail-tls"_s}}, *alice)
                                 .object();
    // Compares the whole object, so a detail field or any other addition would fail here. The same
    // missing message gave a 404 for the download above.
    EXPECT_EQ(gone, (QJsonObject {{u"success"_s, false}, {u"message"_s, u"mail_gone"_s}}));
}

TEST_F(EmailProxy, ConnectionTestsAndRefusals)
{
    // Tests typed settings as alice. Each call uses one of her twenty tests an hour, and the
    // stored test below draws on the same budget.
    auto test = [&](int port, bool useSsl, const QString &password, const QString &host = u"localhost"_s) {
        return proxy(*backend,
            {{u"action"_s, u"test"_s}, {u"accountType"_s, u"imap"_s}, {u"host"_s, host}, {u"port"_s, port},
                {u"useSsl"_s, useSsl}, {u"username"_s, u"alice"_s}, {u"password"_s, password}},
            *alice);
    };
    // The replies are fetched while the array is being filled, so all requests have run, in the
    // order listed, before the first check.
    struct Case {
        const char *name;
        BackendReply reply;
        QString message;
    };
    // One wrong password per server only: the server answers each further failure from the
    // same address later and later.
    const Case cases[] = {
        {"starttls", test(imap->port(), false, imap->password()), u"conn_ok"_s},
        {"tls", test(imap->tlsPort(), true, imap->password()), u"conn_ok"_s},
        {"address as host", test(imap->tlsPort(), true, imap->password(), u"127.0.0.1"_s), u"conn_ok"_s},
        {"wrong password", test(imap->tlsPort(), true, u"wrong"_s), u"conn_auth_failed_401"_s},
        {"private range", test(imap->tlsPort(), true, imap->password(), u"10.20.30.40"_s), u"conn_server_not_allowed"_s},
        {"no password", test(imap->tlsPort(), true, {}), u"conn_missing_server_credentials"_s},
        {"stored", proxy(*backend, {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, u"mail-starttls"_s}}, *alice),
            u"conn_ok"_s},
        {"stored of another user",
            proxy(*backend, {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, u"mail-tls"_s}}, *bob),
            u"conn_email_account_not_found"_s},
        {"fetch of another user", proxy(*backend, {{u"action"_s, u"fetch_inbox"_s}, {u"accountId"_s, u"mail-tls"_s}}, *bob),
            u"conn_email_account_not_found"_s},
        {"no account", proxy(*backend, {{u"action"_s, u"fetch_inbox"_s}}, *alice), u"conn_missing_account_id"_s},
    };
    for (const Case &c : cases) {
        // Refusals of these actions travel as HTTP 200; the outcome is in success and message
        // alone.
        EXPECT_EQ(c.reply.status, 200) << c.name;
        EXPECT_EQ(c.reply.object()[u"message"_s].toString(), c.message) << c.name << ": " << c.reply.body.constData();
        EXPECT_EQ(c.reply.object()[u"success"_s].toBool(), c.message == u"conn_ok") << c.name;
    }
    // A test names the port even if it is the one that was asked for.
    EXPECT_EQ(cases[0].reply.object()[u"effectivePort"_s].toInt(), imap->port());

    const BackendReply unknown = proxy(*backend, {{u"action"_s, u"delete_all"_s}}, *alice);
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.object()[u"message"_s].toString(), u"conn_unknown_action");
    // Posts without a token: the handler's own 401 must arrive.
    const BackendReply anonymous = backend->post(u"/functions/v1/email-proxy"_s, QJsonObject {{u"action"_s, u"test"_s}});
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.object()[u"message"_s].toString(), u"conn_not_signed_in");
    // Alice has no Microsoft 365 connection stored, so the answer is the missing connection and
    // not the unreachable provider.
    const BackendReply m365
        = backend->post(u"/functions/v1/m365-mail"_s, QJsonObject {{u"action"_s, u"fetch_inbox"_s}}, alice->accessToken);
    EXPECT_EQ(m365.object()[u"message"_s].toString(), u"m365_not_connected");

    // A server whose certificate nobody vouches for gets no password.
    LocalBackend untrusting;
    // A second backend without the extra certificate setting. It has its own users, so the test
    // needs a new one.
    ASSERT_TRUE(untrusting.start());
    const BackendUser carol = untrusting.createUser();
    const BackendReply untrusted = untrusting.post(u"/functions/v1/email-proxy"_s,
        QJsonObject {{u"action"_s, u"test"_s}, {u"accountType"_s, u"imap"_s}, {u"host"_s, u"localhost"_s},
            {u"port"_s, imap->tlsPort()}, {u"useSsl"_s, true}, {u"username"_s, u"alice"_s}, {u"password"_s, u"Untrusted-77"_s}},
        carol.accessToken);
    EXPECT_EQ(untrusted.object()[u"message"_s].toString(), u"conn_tls_certificate_invalid") << untrusted.body.constData();
    // The password is a text used nowhere else, so finding it in the server log could only mean
    // that it was sent.
    EXPECT_FALSE(imap->log().contains("Untrusted-77"));
}

TEST_F(EmailProxy, ConnectionTestsAreLimitedPerUserAndHour)
{
    // A new user with an untouched budget, so the other tests neither disturb this count nor lose
    // their own tests to it.
    const BackendUser dave = backend->createUser();
    const QJsonObject body {{u"action"_s, u"test"_s}, {u"accountType"_s, u"imap"_s}, {u"host"_s, u"localhost"_s},
        {u"port"_s, imap->tlsPort()}, {u"useSsl"_s, true}, {u"username"_s, u"alice"_s}, {u"password"_s, u""_s}};
    // The empty password ends each test before any connection, yet each one is charged: the first
    // 20 get the ordinary refusal and the 21st meets the limit.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(proxy(*backend, body, dave).object()[u"message"_s].toString(), u"conn_missing_server_credentials");
    EXPECT_EQ(proxy(*backend, body, dave).object()[u"message"_s].toString(), u"conn_test_rate_limited");
    // Both kinds of test share one budget. Account "x" does not exist, but the limit is checked
    // before the account is looked up, so the answer is still the limit.
    EXPECT_EQ(proxy(*backend, {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, u"x"_s}}, dave).object()[u"message"_s].toString(),
        u"conn_test_rate_limited");
}

// Addresses that carry a private or loopback IPv4 address inside IPv6 reach that network through
// a translator or tunnel: both proxies refuse them before connecting anywhere.
TEST(ProxyAddresses, AddressesCarryingPrivateOnesAreRefusedByBothProxies)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    for (const QString &host : {u"64:ff9b::a01:203"_s, u"::a01:203"_s, u"64:ff9b:1::a01:203"_s, u"2002:a01:203::1"_s,
             u"2001:0:4136:e378:8000:63bf:f5fe:fdfc"_s, u"64:ff9b::7f00:1"_s}) {
        SCOPED_TRACE(host.toStdString());
        const BackendReply mail = proxy(backend,
            {{u"action"_s, u"test"_s}, {u"accountType"_s, u"imap"_s}, {u"host"_s, host}, {u"port"_s, 993},
                {u"useSsl"_s, true}, {u"username"_s, u"alice"_s}, {u"password"_s, u"secret"_s}},
            user);
        EXPECT_EQ(mail.object()[u"message"_s].toString(), u"conn_server_not_allowed"_s) << mail.body.constData();
        // An IPv6 address needs brackets inside a URL, while the mail proxy takes it bare as a
        // host.
        const BackendReply calendar = backend.post(u"/functions/v1/caldav-proxy"_s,
            QJsonObject {{u"action"_s, u"test"_s}, {u"serverUrl"_s, u"https://[%1]/dav/"_s.arg(host)},
                {u"username"_s, u"alice"_s}, {u"password"_s, u"secret"_s}},
            user.accessToken);
        EXPECT_EQ(calendar.object()[u"message"_s].toString(), u"conn_server_not_allowed"_s)
            << calendar.body.constData();
    }
}

TEST(EmailProxyTargets, FetchesToNewPortsAreChargedLikeTests)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    QList<quint16> ports;
    // Port 0 lets the system choose a free port. The listener is gone at the end of each round, so
    // nothing answers there later. With 22 ports the budget of 20 has to run out within the loop.
    for (int i = 0; i < 22; ++i) {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        ports.append(closed.serverPort());
    }
    for (qsizetype i = 0; i < ports.size(); ++i)
        addAccount(backend, user, u"scan-%1"_s.arg(i), ports[i], true, u"secret"_s);
    // Stays -1 if the limit never strikes, which then fails the lower bound below.
    qsizetype limitedAt = -1;
    for (qsizetype i = 0; i < ports.size() && limitedAt < 0; ++i) {
        if (fetchInbox(backend, user, u"scan-%1"_s.arg(i))[u"message"_s].toString() == u"conn_test_rate_limited")
            limitedAt = i;
    }
    // Twenty new targets an hour: the ports, and 993 of the same host, tried once after the first.
    EXPECT_GE(limitedAt, 19);
    // If the first fetch also tries 993, it costs two: accounts 0 to 18 use up 20 and account 19
    // is refused. If only the ports count, accounts 0 to 19 use up 20 and account 20 is refused.
    EXPECT_LE(limitedAt, 20);
    // The target of the first account was reached within the hour, so fetching from it again costs
    // nothing even with the budget spent.
    EXPECT_NE(fetchInbox(backend, user, u"scan-0"_s)[u"message"_s].toString(), u"conn_test_rate_limited");
    // A test is charged every time, known target or not, so the same account is refused here.
    EXPECT_EQ(proxy(backend, {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, u"scan-0"_s}}, user)
                  .object()[u"message"_s]
                  .toString(),
        u"conn_test_rate_limited");
}

// A server without encryption: the proxy refuses before any password leaves it.
TEST(EmailProxyPortSwitch, AServerThatDoesNotAnswerOnItsPortIsTriedOnceMoreOn993)
{
    ImapServer imap;
    // Binding a port below 1024 often needs special rights, so the test is skipped where 993
    // cannot be had.
    if (!imap.useStandardTlsPort())
        GTEST_SKIP() << "port 993 on the loopback is not available to this process";
    ASSERT_TRUE(imap.start());
    LocalBackend backend(QJsonObject {{u"proxy.extra_ca_file"_s, imap.certificateFile()}});
    ASSERT_TRUE(backend.start());
    const BackendUser alice = backend.createUser();
    // Opened only to learn a free port number and closed at once, so that a connection to that
    // port finds no listener.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 nothingThere = closed.serverPort();
    closed.close();

    const BackendReply tested = proxy(backend,
        {{u"action"_s, u"test"_s}, {u"accountType"_s, u"imap"_s}, {u"host"_s, u"localhost"_s}, {u"port"_s, nothingThere},
            {u"useSsl"_s, false}, {u"username"_s, u"alice"_s}, {u"password"_s, imap.password()}},
        alice);
    EXPECT_EQ(tested.object()[u"success"_s], true) << tested.body.constData();
    // The test asked for a port where nothing listens and without TLS; the reply must name the
    // port that did answer, so that the app can keep it.
    EXPECT_EQ(tested.object()[u"effectivePort"_s].toInt(), 993);
}

TEST(EmailProxyPlainServer, RefusesServersWithoutStartTlsAndNeverSendsThePassword)
{
    // This server offers no STARTTLS, and the account below is set to start in plain text, so
    // there is no way to an encrypted login.
    ImapServer imap(false);
    ASSERT_TRUE(imap.start());
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser alice = backend.createUser();
    addAccount(backend, alice, u"plain"_s, imap.port(), false, imap.password());

    const QJsonObject fetched = fetchInbox(backend, alice, u"plain"_s);
    EXPECT_EQ(fetched[u"success"_s], false);
    EXPECT_EQ(fetched[u"message"_s].toString(), u"conn_starttls_unsupported");
    // The same refusal has to come from typed settings, which reach the session by another path
    // than the stored account.
    const BackendReply tested = proxy(backend,
        {{u"action"_s, u"test"_s}, {u"accountType"_s, u"imap"_s}, {u"host"_s, u"localhost"_s}, {u"port"_s, imap.port()},
            {u"useSsl"_s, false}, {u"username"_s, u"alice"_s}, {u"password"_s, imap.password()}},
        alice);
    EXPECT_EQ(tested.object()[u"message"_s].toString(), u"conn_starttls_unsupported");

    // The proxy did reach the server (it connected and asked for its capabilities), but no
    // login and no password ever arrived there.
    const QByteArray log = imap.log();
    // Shows that the log does record connections; with an empty log the two checks below would
    // pass without proving anything.
    EXPECT_TRUE(log.contains("imap-login")) << log.constData();
    EXPECT_FALSE(log.contains(imap.password().toUtf8())) << log.constData();
    // Looks for a login attempt by name, in case the log mentions the attempt but not the
    // password.
    EXPECT_FALSE(log.contains("passwd-file(alice")) << log.constData();
}

} // namespace
