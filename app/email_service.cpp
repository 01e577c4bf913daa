/*
 * Reaches mailboxes through two backend functions and turns their JSON replies into the app's mail
 * types. A call builds a body with an action name, awaits the function and accepts only a reply of
 * the expected shape. The inbox, description and attachment calls throw on failure, mostly a
 * MailError carrying an error key, while the connection tests report failure in their result. The
 * account id that readMessage stores in a message later decides which function describeMessage and
 * fetchAttachment call.
 */
#include "email_service.h"

#include "app_translations.h"
#include "functions/mail_proxy_error.h"
#include "integrations/backend_errors.h"
#include "integrations/edge_function.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QJsonArray>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

namespace kirt {

Q_LOGGING_CATEGORY(mailLog, "kirt.mail")

namespace {

const QString emailProxy = QStringLiteral("email-proxy");
const QString m365Mail = QStringLiteral("m365-mail");
constexpr int inboxLimit = 25;

QString text(const QJsonObject &map, const char *key)
{
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A missing key and a JSON null both count as absent. An empty string counts as present, so a
// subject of "" stays empty in readMessage and does not become the placeholder.
bool has(const QJsonObject &map, const char *key)
{
    const QJsonValue value = map.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// Only a JSON number is taken: 993 gives 993, while the string "993" gives no port.
std::optional<qint64> portOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return qint64(value.toDouble());
}

QJsonArray idsArray(const QStringList &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(id);
    return array;
}

// Elements that are not objects are skipped, so the result can be shorter than the list.
QList<EmailMessage> readMessages(
    const QJsonArray &list, const EmailAccount *account, const QString &mailbox, const QString &accountName)
{
    QList<EmailMessage> messages;
    for (const QJsonValue &value : list) {
        if (value.isObject())
            messages.append(EmailService::readMessage(value.toObject(), account, mailbox, accountName));
    }
    return messages;
}

} // namespace

QString mailProxyErrorText(const std::exception &error, const QString &fallback)
{
    // The pointer form of the cast gives null for other exception types instead of throwing, and
    // those are left to the general error texts.
    const auto *function = dynamic_cast<const EdgeFunctionError *>(&error);
    if (!function)
        return AppTranslations::errorKey(error);
    // Tested before the details, so a call that got no answer is reported as unreachable whatever
    // else the error carries.
    if (function->status() == 0)
        return QStringLiteral("conn_proxy_unreachable");
    if (function->details().isObject())
        return mailProxyBodyText(function->details().toObject(), fallback);
    return fallback;
}

QString EmailService::idText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Ids are compared as text with the cached ones: a whole number must keep every digit
        // ("1234567", never "1.23457e+06").
        const double number = value.toDouble();
        // Up to this bound a double holds every whole number exactly, so the cast to qint64 loses
        // no digit. Larger numbers take the shortest form below.
        constexpr double exactLimit = 9007199254740992.0; // 2^53
        if (std::trunc(number) == number && std::abs(number) <= exactLimit)
            return QString::number(qint64(number));
        // The shortest text that reads back as the same double: 1.5 becomes "1.5".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return value.toVariant().toString();
}

// Everything but the exact id "m365" goes to the IMAP proxy, an empty account id included.
QString EmailService::functionFor(const EmailMessage &message)
{
    return message.accountId == u"m365" ? m365Mail : emailProxy;
}

// Keeps two cases apart: no value means the reply did not say which ids are present, an empty list
// means it named none.
std::optional<QStringList> EmailService::presentIdsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue &id : value.toArray())
        ids.append(idText(id));
    return ids;
}

EmailMessage EmailService::readMessage(
    const QJsonObject &map, const EmailAccount *account, const QString &mailbox, const QString &accountName)
{
    EmailMessage message;
    // Serves only as a stand-by id for a message that brings none. Such an id reflects the time of
    // reading, not the message.
    const qint64 micros = Clock::current().epochMicros();
    if (has(map, "id")) {
        message.id = idText(map.value(QStringLiteral("id")));
    } else {
        message.id = account ? QStringLiteral("mail-%1-%2").arg(account->id.value_or(QString())).arg(micros)
                             : QStringLiteral("m365mail-%1").arg(micros);
    }
    if (account) {
        message.accountId = account->id.value_or(QString());
        message.accountName = account->name;
        message.accountColor = account->color;
    } else {
        // Must stay the very text functionFor compares with, or later calls for this message would
        // go to the IMAP proxy.
        message.accountId = QStringLiteral("m365");
        message.accountName = accountName;
        message.accountColor = QStringLiteral("#0078D4");
    }
    message.senderName = has(map, "sender_name") ? text(map, "sender_name") : QStringLiteral("Absender");
    // Without a sender the mailbox's own identity fills in: the account's user name for IMAP, the
    // mailbox argument for Microsoft 365.
    message.senderEmail = has(map, "sender_email") ? text(map, "sender_email")
        : account                                  ? account->username.trimmed()
                                                   : mailbox;
    message.recipient = has(map, "recipient") ? text(map, "recipient") : account ? account->emailAddress : mailbox;
    message.subject = has(map, "subject") ? text(map, "subject") : QStringLiteral("(Kein Betreff)");
    message.snippet = text(map, "snippet");
    if (has(map, "body_text"))
        message.bodyText = text(map, "body_text");
    const std::optional<QDateTime> received = parseIsoDateTime(text(map, "received_at"));
    // If no time can be parsed, the moment of reading takes its place.
    message.receivedAt = received ? received->toLocalTime() : Clock::current().now();
    message.isStarred = map.value(QStringLiteral("is_starred")).toBool(false);
    message.hasAttachments = map.value(QStringLiteral("has_attachments")).toBool(false);
    if (has(map, "related_node_id"))
        message.relatedNodeId = text(map, "related_node_id");
    message.attachments = EmailAttachment::listFromJson(map.value(QStringLiteral("attachments")));
    message.links = EmailLink::listFromJson(map.value(QStringLiteral("links")));
    return message;
}

// The parameters are taken by value because the coroutine suspends at the call, and references
// could outlive what they refer to.
QCoro::Task<InboxFetch> EmailService::fetchInbox(EmailAccount account, QStringList knownIds)
{
    // An account without an id or stored secret makes no call and yields a default InboxFetch, not
    // an error.
    if (!account.id || account.id->isEmpty() || !account.hasVaultSecret())
        co_return InboxFetch {};
    try {
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("fetch_inbox"));
        body.insert(QStringLiteral("accountId"), *account.id);
        body.insert(QStringLiteral("limit"), inboxLimit);
        body.insert(QStringLiteral("knownIds"), idsArray(knownIds));
        const FunctionResponse response = co_await invokeEdgeFunction(emailProxy, body);
        const QJsonValue data = response.kind == FunctionResponse::Kind::Json ? response.json : QJsonValue();
        const QJsonObject reply = data.toObject();
        const QJsonValue success = reply.value(QStringLiteral("success"));
        // Replies fall into three cases. True with a messages array is a fetch, an explicit false
        // carries the proxy's own error, and anything else, such as true without messages, ends in
        // the general failure at the bottom.
        if (data.isObject() && success.isBool() && success.toBool() && reply.value(QStringLiteral("messages")).isArray()) {
            InboxFetch fetch;
            fetch.messages = readMessages(reply.value(QStringLiteral("messages")).toArray(), &account, {}, {});
            fetch.presentIds = presentIdsOf(reply.value(QStringLiteral("ids")));
            fetch.effectivePort = portOf(reply.value(QStringLiteral("effectivePort")));
            co_return fetch;
        }
        if (data.isObject() && success.isBool() && !success.toBool()) {
            qCWarning(mailLog).noquote() << "Email proxy error detail:" << reply.value(QStringLiteral("detail")).toString();
            throw MailError(mailProxyBodyText(reply, QStringLiteral("conn_fetch_emails_failed")));
        }
        // No usable answer never counts as an empty inbox: that would drop every cached mail.
        throw MailError(QStringLiteral("conn_fetch_emails_failed"));
    } catch (const EdgeFunctionError &error) {
        qCWarning(mailLog).noquote() << "Error fetching emails via proxy:" << error.what();
        throw MailError(mailProxyErrorText(error, QStringLiteral("conn_fetch_emails_failed")));
    } catch (const std::exception &error) {
        qCWarning(mailLog).noquote() << "Error fetching emails via proxy:" << error.what();
        // The MailErrors thrown inside the try also land here. A bare throw passes them on with
        // their type intact, so callers can still catch MailError.
        throw;
    }
}

// Unlike fetchInbox, this catches nothing: an EdgeFunctionError from the call reaches the caller
// as it is, and a MailError arises only from a reply that is no success. No effective port is read
// here.
QCoro::Task<InboxFetch> EmailService::fetchM365Inbox(QString mailbox, QString accountName, QStringList knownIds)
{
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("fetch_inbox"));
    body.insert(QStringLiteral("limit"), inboxLimit);
    body.insert(QStringLiteral("knownIds"), idsArray(knownIds));
    const FunctionResponse response = co_await invokeEdgeFunction(m365Mail, body);
    const QJsonValue data = response.kind == FunctionResponse::Kind::Json ? response.json : QJsonValue();
    const QJsonObject reply = data.toObject();
    if (data.isObject() && reply.value(QStringLiteral("success")).toBool(false)
        && reply.value(QStringLiteral("messages")).isArray()) {
        InboxFetch fetch;
        fetch.messages = readMessages(reply.value(QStringLiteral("messages")).toArray(), nullptr, mailbox, accountName);
        fetch.presentIds = presentIdsOf(reply.value(QStringLiteral("ids")));
        co_return fetch;
    }
    const QJsonValue message = reply.value(QStringLiteral("message"));
    // The reply's own message text is passed on unchanged as the error text. The general key is
    // used only if there is no such string.
    throw MailError(data.isObject() && message.isString() ? message.toString() : QStringLiteral("m365_mail_failed"));
}

QCoro::Task<MailExtras> EmailService::describeMessage(EmailMessage message)
{
    const QString function = functionFor(message);
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("describe_message"));
    body.insert(QStringLiteral("messageId"), message.id);
    // The Microsoft 365 function is called without an account id; the IMAP proxy gets one along
    // with the message id.
    if (function == emailProxy)
        body.insert(QStringLiteral("accountId"), message.accountId);
    const QString fallback = QStringLiteral("mail_describe_failed");
    QJsonValue data;
    try {
        const FunctionResponse response = co_await invokeEdgeFunction(function, body);
        data = response.kind == FunctionResponse::Kind::Json ? response.json : QJsonValue();
    } catch (const EdgeFunctionError &error) {
        // A failed call and an unsuccessful reply both go through mailFunctionCode with the same
        // fallback, so callers handle one error type for both.
        throw MailError(mailFunctionCode(error.details(), fallback));
    }
    const QJsonObject reply = data.toObject();
    if (!data.isObject() || !reply.value(QStringLiteral("success")).toBool(false))
        throw MailError(mailFunctionCode(data, fallback));
    MailExtras extras;
    // listFromJson may return no value. It becomes an empty list here, which keeps the promise
    // that MailExtras has no absent lists.
    extras.attachments = EmailAttachment::listFromJson(reply.value(QStringLiteral("attachments"))).value_or(QList<EmailAttachment>());
    extras.links = EmailLink::listFromJson(reply.value(QStringLiteral("links"))).value_or(QList<EmailLink>());
    co_return extras;
}

QCoro::Task<QByteArray> EmailService::fetchAttachment(EmailMessage message, EmailAttachment attachment)
{
    const QString function = functionFor(message);
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("fetch_attachment"));
    body.insert(QStringLiteral("messageId"), message.id);
    // The same attachment id travels under a different name for each function: "attachmentId" for
    // Microsoft 365, "part" together with the account id for IMAP.
    if (function == m365Mail) {
        body.insert(QStringLiteral("attachmentId"), attachment.id);
    } else {
        body.insert(QStringLiteral("accountId"), message.accountId);
        body.insert(QStringLiteral("part"), attachment.id);
    }
    const QString fallback = QStringLiteral("email_attachment_fetch_failed");
    FunctionResponse response;
    try {
        response = co_await invokeEdgeFunction(function, body);
    } catch (const EdgeFunctionError &error) {
        throw MailError(mailFunctionCode(error.details(), fallback));
    }
    // The content can arrive in two forms, as raw bytes or as a JSON array with one number per
    // byte.
    if (response.kind == FunctionResponse::Kind::Bytes)
        co_return response.bytes;
    if (response.kind == FunctionResponse::Kind::Json && response.json.isArray()) {
        QByteArray bytes;
        for (const QJsonValue &value : response.json.toArray()) {
            // One element that is not a number fails the whole download, so no file with missing
            // bytes is returned.
            if (!value.isDouble())
                throw MailError(fallback);
            // Each number becomes one byte: [72, 105] gives the two bytes of "Hi", and 255 gives
            // 0xFF.
            bytes.append(char(value.toInt()));
        }
        co_return bytes;
    }
    // Reached by JSON that is not an array, such as an error object, and by replies of other
    // kinds, which give mailFunctionCode an empty value.
    throw MailError(mailFunctionCode(response.kind == FunctionResponse::Kind::Json ? response.json : QJsonValue(), fallback));
}

QString EmailService::_cleanHost(const QString &host)
{
    static const QRegularExpression scheme(QStringLiteral("^imaps?://"));
    QString cleaned = host.trimmed();
    const QRegularExpressionMatch match = scheme.match(cleaned);
    if (match.hasMatch())
        cleaned.remove(0, match.capturedLength());
    return cleaned;
}

QCoro::Task<EmailConnectionTestResult> EmailService::testConnectionDetailed(
    QString accountType, QString password, QString host, qint64 port, bool useSsl, QString username)
{
    // Cleaning comes before the check for empty fields, so input of blanks alone, or a host that
    // is only a scheme, is reported as missing without a call.
    username = username.trimmed();
    password = password.trimmed();
    host = _cleanHost(host);
    if (username.isEmpty() || password.isEmpty() || host.isEmpty())
        co_return EmailConnectionTestResult {false, QStringLiteral("conn_missing_server_credentials"), {}, {}};
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("test"));
    body.insert(QStringLiteral("accountType"), accountType);
    body.insert(QStringLiteral("host"), host);
    body.insert(QStringLiteral("port"), port);
    body.insert(QStringLiteral("useSsl"), useSsl);
    body.insert(QStringLiteral("username"), username);
    body.insert(QStringLiteral("password"), password);
    co_return co_await _runTest(body);
}

// Sends just the account id; host, user name and password do not travel, unlike in
// testConnectionDetailed.
QCoro::Task<EmailConnectionTestResult> EmailService::testStoredConnection(QString accountId)
{
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("test_stored"));
    body.insert(QStringLiteral("accountId"), accountId);
    co_return co_await _runTest(body);
}

// Shared by both tests. Exceptions derived from std::exception are turned into an unsuccessful
// result, so callers read success instead of catching.
QCoro::Task<EmailConnectionTestResult> EmailService::_runTest(QJsonObject body)
{
    EmailConnectionTestResult result;
    try {
        const FunctionResponse response = co_await invokeEdgeFunction(emailProxy, body);
        const QJsonValue data = response.kind == FunctionResponse::Kind::Json ? response.json : QJsonValue();
        if (!data.isObject()) {
            result.message = QStringLiteral("conn_service_unavailable");
            co_return result;
        }
        const QJsonObject reply = data.toObject();
        result.success = reply.value(QStringLiteral("success")).toBool(false);
        const QJsonValue message = reply.value(QStringLiteral("message"));
        // An absent or empty message is replaced by a key that matches the outcome, which keeps
        // message from ever being empty on this path.
        result.message = message.isString() && !message.toString().isEmpty()
            ? message.toString()
            : (result.success ? QStringLiteral("conn_ok") : QStringLiteral("conn_error"));
        if (reply.value(QStringLiteral("detail")).isString())
            result.detail = reply.value(QStringLiteral("detail")).toString();
        result.effectivePort = portOf(reply.value(QStringLiteral("effectivePort")));
        co_return result;
    } catch (const std::exception &error) {
        qCWarning(mailLog).noquote() << "Email test connection error:" << error.what();
        const QString text = mailProxyErrorText(error, QStringLiteral("conn_error"));
        // Splits at the first bar only. "conn_auth_failed_401|Authentication failed." has it at
        // index 20, giving the key before it and the detail after it; further bars stay in the
        // detail.
        const qsizetype bar = text.indexOf(u'|');
        // Clears whatever the try block had filled in before the exception, so success is false
        // again.
        result = {};
        // Requiring at least 1 covers both a text without a bar (-1) and one that starts with it
        // (0), where the key would come out empty.
        if (bar >= 1) {
            result.message = text.left(bar);
            result.detail = text.mid(bar + 1);
        } else {
            result.message = text;
        }
        co_return result;
    }
}

} // namespace kirt
