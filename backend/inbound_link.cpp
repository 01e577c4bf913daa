#include "inbound_link.h"

#include "backend_context.h"
#include "crypto.h"
#include "registries.h"
#include "timestamp.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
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

namespace {

// Country codes are prefix-free: "1" and "7" stand alone, these are the two-digit ones, and
// every other code has three digits.
bool isTwoDigitCountryCode(int code)
{
    static const QSet<int> codes {20, 27, 30, 31, 32, 33, 34, 36, 39, 40, 41, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53,
        54, 55, 56, 57, 58, 60, 61, 62, 63, 64, 65, 66, 81, 82, 84, 86, 90, 91, 92, 93, 94, 95, 98};
    return codes.contains(code);
}

qsizetype countryCodeLength(const QString &digits)
{
    if (digits.startsWith(u'1') || digits.startsWith(u'7'))
        return 1;
    return isTwoDigitCountryCode(digits.left(2).toInt()) ? 2 : 3;
}

// Countries whose numbers keep their leading "0" after the country code (Italy, San Marino,
// the Vatican, Côte d'Ivoire, the Republic of the Congo); everywhere else that "0" is the
// trunk prefix of national dialling ("+49 (0) 171 …") and no part of the number.
bool keepsLeadingZero(const QString &countryCode)
{
    static const QSet<QString> codes {u"39"_s, u"378"_s, u"379"_s, u"225"_s, u"242"_s};
    return codes.contains(countryCode);
}

} // namespace

// The number in its international form (E.164 without the "+"): full-width characters read as
// their plain forms, separators dropped, "+" or "00" in front dropped, a trunk "0" after the
// country code dropped, and a single leading "0" read as a German national number.
std::optional<QString> normalizePhone(const QString &typed)
{
    static const QRegularExpression separators(u"[\\s\\-/().]"_s);
    QString digits = typed.normalized(QString::NormalizationForm_KC);
    digits.remove(separators);
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    else if (digits.startsWith(u"00"))
        digits.remove(0, 2);
    else if (digits.startsWith(u'0'))
        digits = u"49"_s + digits.mid(1);
    static const QRegularExpression onlyDigits(u"^[0-9]+$"_s);
    if (!onlyDigits.match(digits).hasMatch() || digits.startsWith(u'0'))
        return std::nullopt;
    const qsizetype codeLength = countryCodeLength(digits);
    if (digits.mid(codeLength).startsWith(u'0') && !keepsLeadingZero(digits.left(codeLength)))
        digits.remove(codeLength, 1);
    if (digits.size() < minPhoneDigits || digits.size() > maxPhoneDigits)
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

// The send limits and the pending code live outside "inbound_phone_links": the user may delete
// that row at will, and a delete must neither reset the limits nor give a code fresh tries.
// Limits are kept per user and per number; the number only as a keyed hash, so nothing of it
// stays behind once its user is gone.
const char16_t *const guardSchema[] = {
    u"CREATE TABLE IF NOT EXISTS phone_link_sends (subject TEXT PRIMARY KEY, user_id TEXT, last_sent_at TEXT NOT "
    u"NULL, sends_day TEXT NOT NULL, sends_today INTEGER NOT NULL)",
    u"CREATE TABLE IF NOT EXISTS phone_link_codes (user_id TEXT PRIMARY KEY, phone TEXT NOT NULL, code_hash TEXT NOT "
    u"NULL, expires_at TEXT NOT NULL, wrong_attempts INTEGER NOT NULL)",
};

struct SendSubject {
    QString key;
    QVariant userId;
};

QList<SendSubject> sendSubjects(BackendContext &ctx, const Caller &caller, const QString &phone)
{
    const QByteArray numberKey = crypto::hmacSha256(ctx.config().encryptionKey(), "phone-link:" + phone.toUtf8());
    return {SendSubject {u"user:"_s + caller.userId, caller.userId},
        SendSubject {u"number:"_s + QString::fromLatin1(numberKey.toHex()), QVariant()}};
}

struct PendingCode {
    QString phone;
    QString codeHash;
    QString expiresAt;
    qint64 wrongAttempts = 0;
};

std::optional<PendingCode> loadPendingCode(Database &db, const QString &userId)
{
    const std::optional<Database::Row> row = db.selectOne(
        u"SELECT phone, code_hash, expires_at, wrong_attempts FROM phone_link_codes WHERE user_id = ?"_s, {userId});
    if (!row)
        return std::nullopt;
    return PendingCode {row->at(0).toString(), row->at(1).toString(), row->at(2).toString(), row->at(3).toLongLong()};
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
    const QList<SendSubject> subjects = sendSubjects(ctx, caller, *phone);
    QList<qint64> sendsToday;
    for (const SendSubject &subject : subjects) {
        const std::optional<Database::Row> row = db.selectOne(
            u"SELECT last_sent_at, sends_day, sends_today FROM phone_link_sends WHERE subject = ?"_s, {subject.key});
        sendsToday.append(row && row->at(1).toString() == today ? row->at(2).toLongLong() : 0);
        const std::optional<qint64> lastSent = row ? parseTimestampMicros(row->at(0).toString()) : std::nullopt;
        if (lastSent && now - *lastSent < resendSeconds * microsPerSecond)
            return status(u"too_soon"_s);
    }
    for (qint64 count : sendsToday) {
        if (count >= maxSendsPerDay)
            return status(u"limit"_s);
    }
    if (ctx.config().text(u"sms.mode"_s, u"outbox"_s) != u"outbox")
        return status(u"sms_failed"_s);

    const QString code = newCode();
    const QString stamp = formatTimestampMicros(now);
    const QString expires = formatTimestampMicros(now + codeValidSeconds * microsPerSecond);
    for (qsizetype i = 0; i < subjects.size(); ++i)
        db.exec(u"INSERT INTO phone_link_sends (subject, user_id, last_sent_at, sends_day, sends_today) "
                u"VALUES (?, ?, ?, ?, ?) ON CONFLICT (subject) DO UPDATE SET last_sent_at = excluded.last_sent_at, "
                u"sends_day = excluded.sends_day, sends_today = excluded.sends_today"_s,
            {subjects.at(i).key, subjects.at(i).userId, stamp, today, sendsToday.at(i) + 1});
    db.exec(u"INSERT INTO phone_link_codes (user_id, phone, code_hash, expires_at, wrong_attempts) "
            u"VALUES (?, ?, ?, ?, 0) ON CONFLICT (user_id) DO UPDATE SET phone = excluded.phone, "
            u"code_hash = excluded.code_hash, expires_at = excluded.expires_at, wrong_attempts = 0"_s,
        {caller.userId, *phone, codeHash(caller.userId, code), expires});
    db.exec(u"INSERT INTO inbound_phone_links (user_id, phone, verified_at, otp_expires_at, wrong_attempts, "
            u"sends_today) VALUES (?, ?, NULL, ?, 0, 0) "
            u"ON CONFLICT (user_id) DO UPDATE SET phone = excluded.phone, verified_at = NULL, "
            u"otp_expires_at = excluded.otp_expires_at"_s,
        {caller.userId, *phone, expires});
    db.exec(
        u"INSERT INTO outbox (kind, recipient, subject, body, created_at, user_id) VALUES ('sms', ?, '', ?, ?, ?)"_s,
        {QString(u'+' + *phone), QString(u"Your Kirt code: "_s + code), stamp, caller.userId});
    return status(u"ok"_s);
}

HttpResponse verifyLink(BackendContext &ctx, const Caller &caller, const QJsonObject &body)
{
    Database &db = ctx.db();
    const std::optional<PendingCode> pending = loadPendingCode(db, caller.userId);
    if (!pending)
        return status(u"none"_s);
    // Checked before the row: a code that used up its tries stays void whatever became of it.
    if (pending->wrongAttempts >= maxWrongCodes)
        return status(u"locked"_s);
    const std::optional<Database::Row> row = db.selectOne(
        u"SELECT phone FROM inbound_phone_links WHERE user_id = ? AND verified_at IS NULL"_s, {caller.userId});
    if (!row || row->at(0).toString() != pending->phone)
        return status(u"none"_s);
    const std::optional<qint64> expires = parseTimestampMicros(pending->expiresAt);
    if (!expires || ctx.clock().nowMicros() > *expires)
        return status(u"expired"_s);
    QString code = body.value(u"code"_s).toString();
    code.remove(QRegularExpression(u"\\s"_s));
    if (!crypto::equalConstantTime(codeHash(caller.userId, code).toLatin1(), pending->codeHash.toLatin1())) {
        const qint64 attempts = pending->wrongAttempts + 1;
        db.exec(u"UPDATE phone_link_codes SET wrong_attempts = ? WHERE user_id = ?"_s, {attempts, caller.userId});
        return status(attempts >= maxWrongCodes ? u"locked"_s : u"wrong"_s);
    }
    if (takenByAnother(db, pending->phone, caller.userId))
        return status(u"taken"_s);
    db.exec(u"DELETE FROM phone_link_codes WHERE user_id = ?"_s, {caller.userId});
    db.exec(u"UPDATE inbound_phone_links SET verified_at = ?, otp_expires_at = NULL WHERE user_id = ?"_s,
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
    Database &db = ctx.db();
    for (const char16_t *statement : guardSchema)
        db.exec(QString::fromUtf16(statement));
    // Numbers stored before they were kept in their international form are brought to it, so
    // that a comparison with a newly typed number finds them.
    for (const Database::Row &row : db.select(u"SELECT user_id, phone FROM inbound_phone_links"_s)) {
        const std::optional<QString> phone = normalizePhone(u'+' + row.at(1).toString());
        if (phone && *phone != row.at(1).toString())
            db.exec(u"UPDATE inbound_phone_links SET phone = ? WHERE user_id = ?"_s, {*phone, row.at(0)});
    }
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
