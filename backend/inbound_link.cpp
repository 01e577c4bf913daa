#include "inbound_link.h"

#include "backend_context.h"
#include "crypto.h"
#include "registries.h"
#include "timestamp.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr int maxTokensPerUser = 10;
constexpr int tokenBytes = 32;
constexpr qint64 microsPerSecond = 1000000;
constexpr qint64 resendSeconds = 60;
constexpr qint64 codeValidSeconds = 600;
constexpr int maxSendsPerDay = 5;
constexpr int maxWrongCodes = 5;
constexpr int minPhoneDigits = 8;
constexpr int maxPhoneDigits = 15;

void requireMemberOrNull(BackendContext &ctx, const Caller &caller, const QJsonValue &workspace)
{
    if (!workspace.isNull() && !workspace.isUndefined() && !ctx.isMember(caller.userId, workspace.toString()))
        throw rightsRefusal(u"workspace_id is not a workspace of the caller"_s);
}

QVariant workspaceValue(const QJsonValue &workspace)
{
    return workspace.isString() ? QVariant(workspace.toString()) : QVariant();
}

// The token is answered once and kept only as its hash.
QJsonValue createInboundToken(RpcCall &call)
{
    if (call.caller.isAnonymousUser)
        throw rightsRefusal(u"guests cannot create capture tokens"_s);
    const QJsonValue workspace = call.args.value(u"p_workspace_id"_s);
    requireMemberOrNull(call.ctx, call.caller, workspace);
    Database &db = call.ctx.db();
    const qint64 count
        = db.selectValue(u"SELECT count(*) FROM inbound_tokens WHERE user_id = ?"_s, {call.caller.userId}).toLongLong();
    if (count >= maxTokensPerUser)
        throw rpcRefusal(u"inbound_token_limit"_s);
    const QString token = crypto::randomToken(tokenBytes);
    db.exec(u"INSERT INTO inbound_tokens (id, user_id, label, created_at, workspace_id, token_hash) "
            u"VALUES (?, ?, ?, ?, ?, ?)"_s,
        {crypto::uuid(), call.caller.userId, call.args.value(u"p_label"_s).toString().trimmed(), call.ctx.now(),
            workspaceValue(workspace), crypto::sha256Hex(token.toUtf8())});
    return token;
}

// The workspace that takes the captured tasks of the caller's channels in one table.
QJsonValue setChannelWorkspace(RpcCall &call, const QString &table)
{
    const QJsonValue workspace = call.args.value(u"p_workspace_id"_s);
    requireMemberOrNull(call.ctx, call.caller, workspace);
    call.ctx.db().exec(u"UPDATE %1 SET workspace_id = ? WHERE user_id = ?"_s.arg(table),
        {workspaceValue(workspace), call.caller.userId});
    return QJsonValue::Undefined;
}

QJsonValue setTokensWorkspace(RpcCall &call)
{
    return setChannelWorkspace(call, u"inbound_tokens"_s);
}

QJsonValue setPhoneWorkspace(RpcCall &call)
{
    return setChannelWorkspace(call, u"inbound_phone_links"_s);
}

HttpResponse status(const QString &text, int httpStatus = 200)
{
    return HttpResponse::json(httpStatus, QJsonObject {{u"status"_s, text}});
}

} // namespace

// Digits with the country code and without "+": separators dropped, "+" or "00" in front
// dropped, and a single leading "0" read as a German national number.
std::optional<QString> normalizePhone(const QString &typed)
{
    static const QRegularExpression separators(u"[\\s\\-/().]"_s);
    QString digits = typed;
    digits.remove(separators);
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    else if (digits.startsWith(u"00"))
        digits.remove(0, 2);
    else if (digits.startsWith(u'0'))
        digits = u"49"_s + digits.mid(1);
    static const QRegularExpression onlyDigits(u"^[0-9]+$"_s);
    if (digits.size() < minPhoneDigits || digits.size() > maxPhoneDigits || !onlyDigits.match(digits).hasMatch())
        return std::nullopt;
    return digits;
}

namespace {

QString codeHash(const QString &userId, const QString &code)
{
    return crypto::sha256Hex((userId + u':' + code).toUtf8());
}

// Six digits, uniform: values past the largest multiple of a million are drawn again.
QString newCode()
{
    constexpr quint32 limit = 4294000000U;
    for (;;) {
        const QByteArray bytes = crypto::randomBytes(4);
        quint32 value = 0;
        for (char byte : bytes)
            value = (value << 8) | quint8(byte);
        if (value < limit)
            return u"%1"_s.arg(value % 1000000, 6, 10, QChar(u'0'));
    }
}

struct PhoneRow {
    QString phone;
    QString verifiedAt;
    QString otpExpiresAt;
    QString codeHash;
    qint64 wrongAttempts = 0;
    QString lastSentAt;
    QString sendsDay;
    qint64 sendsToday = 0;
};

std::optional<PhoneRow> loadPhoneRow(Database &db, const QString &userId)
{
    const std::optional<Database::Row> row
        = db.selectOne(u"SELECT phone, verified_at, otp_expires_at, code_hash, wrong_attempts, last_sent_at, "
                       u"sends_day, sends_today FROM inbound_phone_links WHERE user_id = ?"_s,
            {userId});
    if (!row)
        return std::nullopt;
    return PhoneRow {row->at(0).toString(), row->at(1).toString(), row->at(2).toString(), row->at(3).toString(),
        row->at(4).toLongLong(), row->at(5).toString(), row->at(6).toString(), row->at(7).toLongLong()};
}

bool takenByAnother(Database &db, const QString &phone, const QString &userId)
{
    return db
        .selectOne(u"SELECT 1 FROM inbound_phone_links WHERE phone = ? AND user_id <> ? AND verified_at IS NOT NULL"_s,
            {phone, userId})
        .has_value();
}

HttpResponse startLink(BackendContext &ctx, const Caller &caller, const QJsonObject &body)
{
    const std::optional<QString> phone = normalizePhone(body.value(u"phone"_s).toString());
    if (!phone)
        return status(u"invalid_phone"_s);
    Database &db = ctx.db();
    if (takenByAnother(db, *phone, caller.userId))
        return status(u"taken"_s);
    const qint64 now = ctx.clock().nowMicros();
    const QString today = QDateTime::fromMSecsSinceEpoch(now / 1000, QTimeZone::utc()).date().toString(Qt::ISODate);
    const std::optional<PhoneRow> row = loadPhoneRow(db, caller.userId);
    qint64 sendsToday = 0;
    if (row) {
        const std::optional<qint64> lastSent = parseTimestampMicros(row->lastSentAt);
        if (lastSent && now - *lastSent < resendSeconds * microsPerSecond)
            return status(u"too_soon"_s);
        if (row->sendsDay == today)
            sendsToday = row->sendsToday;
        if (sendsToday >= maxSendsPerDay)
            return status(u"limit"_s);
    }
    if (ctx.config().text(u"sms.mode"_s, u"outbox"_s) != u"outbox")
        return status(u"sms_failed"_s);

    const QString code = newCode();
    const QString stamp = formatTimestampMicros(now);
    db.exec(u"INSERT INTO inbound_phone_links (user_id, phone, verified_at, otp_expires_at, code_hash, "
            u"wrong_attempts, last_sent_at, sends_day, sends_today) VALUES (?, ?, NULL, ?, ?, 0, ?, ?, ?) "
            u"ON CONFLICT (user_id) DO UPDATE SET phone = excluded.phone, verified_at = NULL, "
            u"otp_expires_at = excluded.otp_expires_at, code_hash = excluded.code_hash, wrong_attempts = 0, "
            u"last_sent_at = excluded.last_sent_at, sends_day = excluded.sends_day, "
            u"sends_today = excluded.sends_today"_s,
        {caller.userId, *phone, formatTimestampMicros(now + codeValidSeconds * microsPerSecond),
            codeHash(caller.userId, code), stamp, today, sendsToday + 1});
    db.exec(u"INSERT INTO outbox (kind, recipient, subject, body, created_at) VALUES ('sms', ?, '', ?, ?)"_s,
        {QString(u'+' + *phone), QString(u"Your Kirt code: "_s + code), stamp});
    return status(u"ok"_s);
}

HttpResponse verifyLink(BackendContext &ctx, const Caller &caller, const QJsonObject &body)
{
    Database &db = ctx.db();
    const std::optional<PhoneRow> row = loadPhoneRow(db, caller.userId);
    if (!row || row->codeHash.isEmpty())
        return status(u"none"_s);
    if (row->wrongAttempts >= maxWrongCodes)
        return status(u"locked"_s);
    const std::optional<qint64> expires = parseTimestampMicros(row->otpExpiresAt);
    if (!expires || ctx.clock().nowMicros() > *expires)
        return status(u"expired"_s);
    QString code = body.value(u"code"_s).toString();
    code.remove(QRegularExpression(u"\\s"_s));
    if (!crypto::equalConstantTime(codeHash(caller.userId, code).toLatin1(), row->codeHash.toLatin1())) {
        const qint64 attempts = row->wrongAttempts + 1;
        db.exec(u"UPDATE inbound_phone_links SET wrong_attempts = ? WHERE user_id = ?"_s, {attempts, caller.userId});
        return status(attempts >= maxWrongCodes ? u"locked"_s : u"wrong"_s);
    }
    if (takenByAnother(db, row->phone, caller.userId))
        return status(u"taken"_s);
    db.exec(u"UPDATE inbound_phone_links SET verified_at = ?, otp_expires_at = NULL, code_hash = NULL, "
            u"wrong_attempts = 0 WHERE user_id = ?"_s,
        {ctx.now(), caller.userId});
    return status(u"ok"_s);
}

// Every answer carries a "status", the refusals included, because the app reads it from
// failure bodies as well.
HttpResponse inboundLink(FunctionCall &call)
{
    if (!call.caller.isUser)
        return status(u"failed"_s, 401);
    const QJsonObject body = call.body.toObject();
    const QString action = body.value(u"action"_s).toString();
    if (action != u"start" && action != u"verify")
        return status(u"failed"_s, 400);
    Transaction transaction(call.ctx.db());
    HttpResponse response
        = action == u"start" ? startLink(call.ctx, call.caller, body) : verifyLink(call.ctx, call.caller, body);
    transaction.commit();
    return response;
}

} // namespace

void registerInboundLink(BackendContext &ctx)
{
    RpcRegistry &rpcs = ctx.rpcs();
    rpcs.add(u"create_inbound_token"_s, RpcFunction {{u"p_label"_s, u"p_workspace_id"_s}, createInboundToken});
    rpcs.add(u"set_inbound_tokens_workspace"_s, RpcFunction {{u"p_workspace_id"_s}, setTokensWorkspace});
    rpcs.add(u"set_inbound_phone_workspace"_s, RpcFunction {{u"p_workspace_id"_s}, setPhoneWorkspace});
    EdgeFunction function;
    function.handler = inboundLink;
    function.handlesAnonymous = true;
    ctx.functions().add(u"inbound-link"_s, function);
}

} // namespace kirt::backend
