/*
 * Answers the mailbox requests of signed-in users and registers the two functions that take them.
 * Each mail request loads the caller's account row and its unsealed password, opens a fresh IMAP
 * session, reads the inbox through it and turns the result into JSON or attachment bytes. Message
 * ids carry the account, UIDVALIDITY and UID, so a later describe or download finds its message
 * without stored state. The helpers that load an account or a message return an empty optional and
 * fill a ready reply, which the handler passes on. The rate limiter is shared between calls:
 * connection tests and fetches to new servers draw on one hourly budget per user.
 */
#include "email_proxy.h"

#include "account_secret.h"
#include "backend_context.h"
#include "database.h"
#include "imap_client.h"
#include "mime_message.h"
#include "outbound_address.h"
#include "rate_limiter.h"
#include "registries.h"
#include "storage_service.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <csignal>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr int defaultLimit = 25;
constexpr int maxLimit = 100;
// Compared with the decoded content after the message was fetched, so a larger attachment is still
// listed by describe_message and refused only on download.
constexpr qint64 maxAttachmentBytes = 10 * 1024 * 1024;
constexpr int testsPerHour = 20;
constexpr qint64 inboxMessageBytes = 4 * 1024 * 1024;

// With the default status a failure goes out as HTTP 200, so the client has to look at success and
// not at the status.
HttpResponse refusal(const QString &code, const QString &detail = {}, int status = 200)
{
    QJsonObject body {{u"success"_s, false}, {u"message"_s, code}};
    if (!detail.isEmpty())
        body.insert(u"detail"_s, detail);
    return HttpResponse::json(status, body);
}

// Passes the code and detail of the session on unchanged, so both become part of what the app
// sees.
HttpResponse refusal(const ImapFailure &failure, int status = 200)
{
    return refusal(failure.code, failure.detail, status);
}

// One key per user, shared by both kinds of test and by fetches to new servers: twenty tests leave
// nothing for a new server.
QString testKey(const Caller &caller)
{
    return u"mail-test:"_s + caller.userId;
}

// A fetch that reaches a server the user did not reach within the hour is charged like a test.
void chargeNewTargets(ImapSession &session, BackendContext &ctx, const Caller &caller)
{
    // The callback runs after this function has returned, so it holds its own copies of the key
    // and user id. The context is held by reference and must outlive the session.
    const QString key = testKey(caller);
    const QString userId = caller.userId;
    session.admitTarget = [&ctx, key, userId](const QString &host, int port) {
        // Host and port are judged together, so another port of a known host counts as a new
        // target.
        return admitOutboundTarget(ctx.limiter(), key, testsPerHour, userId, host, port, ctx.clock().nowMicros());
    };
}

// Holds the password in plain form, so it should live no longer than the request.
struct MailAccount {
    QString id;
    ImapSettings settings;
};

// The caller's account with its unsealed password; a refusal when there is none.
std::optional<MailAccount> loadAccount(BackendContext &ctx, const Caller &caller, const QString &accountId,
    std::optional<HttpResponse> &refused, int failureStatus = 200)
{
    // Any failureStatus other than 200 switches to real HTTP codes. A download passes 502 and gets
    // 400 for a missing id, 404 for an unknown account and 502 for missing credentials; an inbox
    // fetch gets 200 for all three.
    if (accountId.isEmpty()) {
        refused = refusal(u"conn_missing_account_id"_s, {}, failureStatus == 200 ? 200 : 400);
        return std::nullopt;
    }
    // The user id is part of the condition, so an account of another user gives the same answer as
    // one that does not exist.
    const std::optional<Database::Row> row = ctx.db().selectOne(
        u"SELECT server_host, server_port, use_ssl, username FROM email_accounts WHERE id = ? AND user_id = ?"_s,
        {accountId, caller.userId});
    if (!row) {
        refused = refusal(u"conn_email_account_not_found"_s, {}, failureStatus == 200 ? 200 : 404);
        return std::nullopt;
    }
    const std::optional<QString> password = unsealAccountSecret(ctx, u"email"_s, accountId, caller.userId);
    if (!password) {
        refused = refusal(u"conn_missing_credentials"_s, {}, failureStatus);
        return std::nullopt;
    }
    MailAccount account;
    account.id = accountId;
    // The positions follow the column order of the SELECT above; change both together.
    account.settings.host = row->at(0).toString();
    account.settings.port = row->at(1).toInt();
    account.settings.useSsl = row->at(2).toBool();
    account.settings.username = row->at(3).toString();
    account.settings.password = *password;
    return account;
}

// Account "mail-tls" with UIDVALIDITY 7 and UID 42 gives "imap-mail-tls-7-42". The app sends these
// ids back as knownIds and messageId, so a new format would make every id it holds unknown.
QString messageId(const QString &accountId, quint32 uidValidity, quint32 uid)
{
    return u"imap-%1-%2-%3"_s.arg(accountId).arg(uidValidity).arg(uid);
}

// The UIDVALIDITY and UID inside an id that this account made; none for any other text.
std::optional<std::pair<quint32, quint32>> parseMessageId(const QString &accountId, const QString &id)
{
    // The prefix is cut off as a whole because an account id may contain hyphens itself:
    // "imap-mail-tls-7-42" leaves "7-42", which splits into exactly two numbers.
    const QString prefix = u"imap-"_s + accountId + u'-';
    if (accountId.isEmpty() || !id.startsWith(prefix))
        return std::nullopt;
    const QStringList parts = id.mid(prefix.size()).split(u'-');
    if (parts.size() != 2)
        return std::nullopt;
    bool validityOk = false, uidOk = false;
    const quint32 validity = parts[0].toUInt(&validityOk);
    const quint32 uid = parts[1].toUInt(&uidOk);
    // IMAP numbers its messages from 1, so UID 0 cannot name one.
    if (!validityOk || !uidOk || uid == 0)
        return std::nullopt;
    return std::pair {validity, uid};
}

// Always writes three digits of milliseconds and a Z, as in 2026-01-01T00:40:00.000Z.
QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
}

// A field the mail lacks stays out of the object, so the app's own defaults apply.
QJsonObject messageObject(const QString &id, const ImapSession::Fetched &fetched)
{
    // These three fields are in every object. The star is always false here, and has_attachments
    // is replaced once the mail has been parsed.
    QJsonObject object {{u"id"_s, id}, {u"is_starred"_s, false}, {u"has_attachments"_s, false}};
    if (fetched.received.isValid())
        object.insert(u"received_at"_s, utcText(fetched.received));
    // A message that cannot be parsed still gives a row with its id and, if valid, its time,
    // instead of vanishing from the reply.
    const std::optional<MimeMessage> mail = MimeMessage::parse(fetched.message);
    if (!mail)
        return object;
    auto put = [&object](const QString &key, const QString &value) {
        if (!value.isEmpty())
            object.insert(key, value);
    };
    put(u"sender_name"_s, mail->senderName());
    put(u"sender_email"_s, mail->senderEmail());
    put(u"recipient"_s, mail->firstRecipient());
    put(u"subject"_s, mail->subject());
    put(u"snippet"_s, mail->snippet());
    put(u"body_text"_s, mail->bodyText());
    object.insert(u"has_attachments"_s, !mail->attachments().isEmpty());
    // A message cut at the size limit, or whose structure went past the parts limits, shows
    // what could be read and says so.
    if (fetched.truncated || mail->truncated())
        object.insert(u"truncated"_s, true);
    return object;
}

// Sends the ids of the whole window but the content of only those messages the app does not name
// in knownIds. An id the app holds that is missing from ids has left the window.
HttpResponse fetchInbox(BackendContext &ctx, const Caller &caller, const QJsonObject &body)
{
    std::optional<HttpResponse> refused;
    const std::optional<MailAccount> account = loadAccount(ctx, caller, body.value(u"accountId"_s).toString(), refused);
    if (!account)
        return *refused;
    // A missing limit or one that is no number becomes 25; 0 becomes 1 and 500 becomes 100.
    const int limit = std::clamp(body.value(u"limit"_s).toInt(defaultLimit), 1, maxLimit);
    // Known ids are only looked up, never parsed, so stale or foreign ones simply match nothing.
    QSet<QString> known;
    for (const QJsonValue &id : body.value(u"knownIds"_s).toArray())
        known.insert(id.toString());

    ImapSession session(ctx.config());
    // An inbox row shows a text of 100 000 characters at most: 4 MiB of a message are more
    // than enough for it and for the structure around it.
    session.setMaxMessageBytes(inboxMessageBytes);
    // Has to be set before open, which is where the session connects.
    chargeNewTargets(session, ctx, caller);
    if (std::optional<ImapFailure> failure = session.open(account->settings))
        return refusal(*failure);
    if (std::optional<ImapFailure> failure = session.examineInbox())
        return refusal(*failure);
    ImapFailure failure;
    const std::optional<QList<ImapSession::WindowEntry>> window = session.newest(limit, &failure);
    if (!window)
        return refusal(failure);

    // Every entry of the window goes into ids, known or not; only the unknown ones are downloaded.
    QJsonArray ids;
    QList<quint32> wanted;
    for (const ImapSession::WindowEntry &entry : *window) {
        const QString id = messageId(account->id, session.uidValidity(), entry.uid);
        ids.append(id);
        if (!known.contains(id))
            wanted.append(entry.uid);
    }
    // The list is empty when the app already holds the whole window; the reply is then a success
    // without messages.
    const std::optional<QList<ImapSession::Fetched>> fetched = session.fetch(wanted, &failure);
    if (!fetched)
        return refusal(failure);
    // Sorted here so that the reply does not depend on the order of the fetch. Within one
    // UIDVALIDITY a higher UID was assigned later, so this puts the newest first, in line with
    // ids.
    QList<ImapSession::Fetched> sorted = *fetched;
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.uid > b.uid; });
    QJsonArray messages;
    QJsonArray skipped;
    for (const ImapSession::Fetched &message : sorted) {
        const QString id = messageId(account->id, session.uidValidity(), message.uid);
        // A skipped message stays in ids and is named with its reason, so the app can tell it from
        // one that was lost.
        if (message.skipped)
            skipped.append(QJsonObject {{u"id"_s, id}, {u"reason"_s, u"message_too_large"_s}});
        else
            messages.append(messageObject(id, message));
    }

    QJsonObject reply {{u"success"_s, true}, {u"messages"_s, messages}, {u"ids"_s, ids}};
    if (!skipped.isEmpty())
        reply.insert(u"skipped"_s, skipped);
    // Sent only when the session ended up on another port than the stored one.
    if (session.effectivePort() != account->settings.port)
        reply.insert(u"effectivePort"_s, session.effectivePort());
    return HttpResponse::json(200, reply);
}

// The one message a describe or download names, fetched whole; a refusal when it is gone.
std::optional<MimeMessage> loadMessage(BackendContext &ctx, const Caller &caller, const QJsonObject &body,
    std::optional<HttpResponse> &refused, bool raw)
{
    // A download answers with bare bytes, so its failures must show in the HTTP status;
    // describe_message reports them inside a 200 reply.
    const int failureStatus = raw ? 502 : 200;
    const std::optional<MailAccount> account
        = loadAccount(ctx, caller, body.value(u"accountId"_s).toString(), refused, failureStatus);
    if (!account)
        return std::nullopt;
    // Fills the reply and returns the empty result in one step. One answer serves a foreign id, a
    // renumbered mailbox, a deleted message and one that cannot be parsed.
    const auto gone = [&] {
        refused = raw ? HttpResponse::json(404, QJsonObject {{u"message"_s, u"mail_gone"_s}}) : refusal(u"mail_gone"_s);
        return std::nullopt;
    };
    // Checked before the session opens, so an id this account did not make costs no connection.
    const auto key = parseMessageId(account->id, body.value(u"messageId"_s).toString());
    if (!key)
        return gone();
    ImapSession session(ctx.config());
    chargeNewTargets(session, ctx, caller);
    std::optional<ImapFailure> failure = session.open(account->settings);
    if (!failure)
        failure = session.examineInbox();
    if (failure) {
        refused = refusal(*failure, failureStatus);
        return std::nullopt;
    }
    // A new UIDVALIDITY means the server renumbered the mailbox: the old UID names nothing.
    if (session.uidValidity() != key->first)
        return gone();
    ImapFailure fetchFailure;
    const std::optional<QList<ImapSession::Fetched>> fetched = session.fetch({key->second}, &fetchFailure);
    if (!fetched) {
        refused = refusal(fetchFailure, failureStatus);
        return std::nullopt;
    }
    if (fetched->isEmpty())
        return gone();
    // The inbox limit of 4 MiB is not set on this session, so the session's own limit decides what
    // is too large.
    if (fetched->first().skipped) {
        refused = raw ? HttpResponse::json(413, QJsonObject {{u"message"_s, u"file_too_large"_s}})
                      : refusal(u"conn_error"_s, u"message_too_large"_s);
        return std::nullopt;
    }
    std::optional<MimeMessage> mail = MimeMessage::parse(fetched->first().message);
    if (!mail)
        return gone();
    return mail;
}

// The attachment ids listed here are what fetch_attachment expects as part.
HttpResponse describeMessage(BackendContext &ctx, const Caller &caller, const QJsonObject &body)
{
    std::optional<HttpResponse> refused;
    const std::optional<MimeMessage> mail = loadMessage(ctx, caller, body, refused, false);
    if (!mail)
        return *refused;
    QJsonArray attachments;
    for (const MailAttachmentInfo &attachment : mail->attachments()) {
        attachments.append(QJsonObject {{u"id"_s, attachment.id}, {u"name"_s, attachment.name},
            {u"mime"_s, attachment.mime}, {u"size"_s, attachment.size}});
    }
    QJsonArray links;
    for (const MailLinkInfo &link : mail->links())
        links.append(QJsonObject {{u"url"_s, link.url}, {u"text"_s, link.text}});
    return HttpResponse::json(
        200, QJsonObject {{u"success"_s, true}, {u"attachments"_s, attachments}, {u"links"_s, links}});
}

// The checks run in a fixed order: an unknown part gives 404, then a refused extension 415, then
// the size 413. A refused type is therefore reported as such even when it is also too large.
HttpResponse fetchAttachment(BackendContext &ctx, const Caller &caller, const QJsonObject &body)
{
    std::optional<HttpResponse> refused;
    const std::optional<MimeMessage> mail = loadMessage(ctx, caller, body, refused, true);
    if (!mail)
        return *refused;
    MailAttachmentInfo info;
    const std::optional<QByteArray> content = mail->attachmentContent(body.value(u"part"_s).toString(), &info);
    if (!content)
        return HttpResponse::json(404, QJsonObject {{u"message"_s, u"mail_attachment_gone"_s}});
    // Judged by the file name alone, not by the MIME type the mail declares; lower case makes
    // "report.PDF" count as pdf.
    if (!isAllowedNodeFileExtension(QFileInfo(info.name).suffix().toLower()))
        return HttpResponse::json(415, QJsonObject {{u"message"_s, u"file_type_not_allowed"_s}});
    if (content->size() > maxAttachmentBytes)
        return HttpResponse::json(413, QJsonObject {{u"message"_s, u"file_too_large"_s}});
    HttpResponse response;
    response.status = 200;
    response.body = *content;
    // The same type for every attachment, whatever the mail declares.
    response.setHeader("Content-Type", "application/octet-stream");
    return response;
}

// Unlike the inbox reply, a successful test always names the port that answered, even if it is the
// requested one.
HttpResponse testReply(const std::optional<ImapFailure> &failure, int effectivePort)
{
    if (failure)
        return refusal(failure->code, failure->detail.isEmpty() ? QString() : failure->detail);
    return HttpResponse::json(200, QJsonObject {{u"success"_s, true}, {u"message"_s, u"conn_ok"_s},
        {u"detail"_s, QString()}, {u"effectivePort"_s, effectivePort}});
}

HttpResponse testConnection(BackendContext &ctx, const Caller &caller, const QJsonObject &body, bool stored)
{
    // Charged before anything is checked, so a test with missing fields or an unknown account uses
    // up one of the twenty as well.
    if (!ctx.limiter().allow(testKey(caller), testsPerHour, 3600, ctx.clock().nowMicros()))
        return refusal(u"conn_test_rate_limited"_s);
    ImapSettings settings;
    if (stored) {
        std::optional<HttpResponse> refused;
        const std::optional<MailAccount> account = loadAccount(ctx, caller, body.value(u"accountId"_s).toString(), refused);
        if (!account)
            return *refused;
        settings = account->settings;
    } else {
        // Host and user name lose surrounding blanks, but the password is taken as typed because
        // blanks may belong to it.
        settings.host = body.value(u"host"_s).toString().trimmed();
        settings.port = body.value(u"port"_s).toInt(993);
        settings.useSsl = body.value(u"useSsl"_s).toBool(true);
        settings.username = body.value(u"username"_s).toString().trimmed();
        settings.password = body.value(u"password"_s).toString();
        if (settings.host.isEmpty() || settings.username.isEmpty() || settings.password.isEmpty())
            return refusal(u"conn_missing_server_credentials"_s);
    }
    // Applies to typed and stored settings alike. A missing port has become 993 by now, while 0 or
    // 70000 is refused before any connection.
    if (settings.port < 1 || settings.port > 65535)
        return refusal(u"conn_error"_s, u"invalid_port"_s);
    ImapSession session(ctx.config());
    const QString userId = caller.userId;
    // Admits every target because the test has already been paid for, and remembers it so that a
    // later fetch to the same host and port is not charged again.
    session.admitTarget = [&ctx, userId](const QString &host, int port) {
        rememberOutboundTarget(ctx.limiter(), userId, host, port, ctx.clock().nowMicros());
        return true;
    };
    const std::optional<ImapFailure> failure = session.open(settings);
    return testReply(failure, session.effectivePort());
}

HttpResponse emailProxy(FunctionCall &call)
{
    // Anonymous calls do reach this handler, as its registration asks for them, so the check must
    // stay ahead of everything that uses the caller.
    if (!call.caller.isUser)
        return HttpResponse::json(401, QJsonObject {{u"message"_s, u"conn_not_signed_in"_s}});
    // A body that is not an object becomes an empty one, whose empty action ends in the 400 below.
    const QJsonObject body = call.body.toObject();
    const QString action = body.value(u"action"_s).toString();
    if (action == u"fetch_inbox")
        return fetchInbox(call.ctx, call.caller, body);
    if (action == u"describe_message")
        return describeMessage(call.ctx, call.caller, body);
    if (action == u"fetch_attachment")
        return fetchAttachment(call.ctx, call.caller, body);
    if (action == u"test" || action == u"test_stored")
        return testConnection(call.ctx, call.caller, body, action == u"test_stored");
    // The unknown action is echoed back, cut to 60 characters so that the reply stays small.
    return HttpResponse::json(
        400, QJsonObject {{u"message"_s, u"conn_unknown_action"_s}, {u"detail"_s, action.left(60)}});
}

// Microsoft 365 is out of reach here: a connected user learns that the provider did not
// answer, anyone else that there is no connection.
HttpResponse m365Mail(FunctionCall &call)
{
    if (!call.caller.isUser)
        return HttpResponse::json(401, QJsonObject {{u"message"_s, u"conn_not_signed_in"_s}});
    const QString action = call.body.toObject().value(u"action"_s).toString();
    // Answered before the connection is looked up: a download gets 503 whether or not the user is
    // connected.
    if (action == u"fetch_attachment")
        return HttpResponse::json(503, QJsonObject {{u"message"_s, u"m365_mail_failed"_s}});
    const bool connected = call.ctx.db()
                               .selectOne(u"SELECT 1 FROM m365_connections WHERE user_id = ?"_s, {call.caller.userId})
                               .has_value();
    if (!connected)
        return refusal(u"m365_not_connected"_s);
    return refusal(u"m365_mail_failed"_s, u"provider_unreachable"_s);
}

} // namespace

// The signal setting holds for the whole process, not just for mail sockets: a write to a closed
// connection then returns an error instead of raising the signal.
void registerEmailProxy(BackendContext &ctx)
{
    // A mail server that drops the connection must not end the whole server on a write.
    std::signal(SIGPIPE, SIG_IGN);
    EdgeFunction proxy;
    proxy.handler = emailProxy;
    // Lets calls without a user through to the handler, which answers them with its own 401 and
    // message code.
    proxy.handlesAnonymous = true;
    ctx.functions().add(u"email-proxy"_s, proxy);
    EdgeFunction m365;
    m365.handler = m365Mail;
    m365.handlesAnonymous = true;
    ctx.functions().add(u"m365-mail"_s, m365);
}

} // namespace kirt::backend
