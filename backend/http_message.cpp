/*
 * Builds the responses and errors that handlers answer with, and decodes the query and JSON body
 * of a request. The error builders differ in the JSON shape they produce; each wraps a response
 * from HttpResponse::json and carries the SecurityKind beside it, outside the body sent. They
 * return the error and leave throwing to the caller, whereas the body readers throw, using a
 * callback that turns a message into the caller's own error shape.
 */
#include "http_message.h"

#include "rest_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt::backend {

bool isUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call: a lone byte C3 is refused. Empty input passes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is taken; only whether it met an error counts here.
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Splits before decoding, so an encoded %26 or %3D stays inside its part. The first match wins:
// a=1&a=2 gives 1 for a. A name without an equals sign gives an empty string, which differs from
// nullopt for an absent name.
std::optional<QString> HttpRequest::queryValue(const QString &name) const
{
    for (const QByteArray &pair : rawQuery.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArrayView key = eq < 0 ? QByteArrayView(pair) : QByteArrayView(pair).first(eq);
        if (decodeQueryPart(key) == name)
            return eq < 0 ? QString() : decodeQueryPart(QByteArrayView(pair).sliced(eq + 1));
    }
    return std::nullopt;
}

HttpResponse HttpResponse::json(int status, const QJsonValue &value)
{
    HttpResponse response;
    response.status = status;
    response.setHeader("content-type", "application/json; charset=utf-8");
    if (value.isObject())
        response.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        response.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A scalar document: wrap it in an array and strip the brackets again.
        const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        // For the number 5, [5] is three bytes and the middle one is kept.
        response.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return response;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

HttpResponse HttpResponse::redirect(const QString &location)
{
    HttpResponse response;
    // 303 has the client fetch the location with GET, whatever method it used before.
    response.status = 303;
    response.setHeader("location", location.toUtf8());
    return response;
}

// Replaces the value of the first header whose name matches in any letter case, keeping the old
// spelling and place, so repeated calls add no second entry.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

// An absent header and one set to an empty value look the same to the caller.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString securityKindName(SecurityKind kind)
{
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // kind left without a name.
    switch (kind) {
    case SecurityKind::None:
        return {};
    case SecurityKind::BadSignature:
        return u"bad_signature"_s;
    case SecurityKind::ExpiredToken:
        return u"expired_token"_s;
    case SecurityKind::RevokedSession:
        return u"revoked_session"_s;
    case SecurityKind::Denied:
        return u"denied"_s;
    case SecurityKind::AdminDenied:
        return u"admin_denied"_s;
    case SecurityKind::InvalidCredentials:
        return u"invalid_credentials"_s;
    case SecurityKind::MfaFailed:
        return u"mfa_failed"_s;
    case SecurityKind::RateLimited:
        return u"rate_limited"_s;
    case SecurityKind::BadSecret:
        return u"bad_secret"_s;
    }
    return {};
}

HttpError restError(int status, const QString &code, const QString &message, const QJsonValue &details,
    const QJsonValue &hint, SecurityKind kind)
{
    return HttpError(
        HttpResponse::json(status,
            QJsonObject {{u"code"_s, code}, {u"message"_s, message}, {u"details"_s, details}, {u"hint"_s, hint}}),
        kind);
}

// Here code is the numeric HTTP status and the textual code goes in error_code, while restError
// puts its text in code.
HttpError authError(int status, const QString &errorCode, const QString &msg, SecurityKind kind)
{
    return HttpError(
        HttpResponse::json(status, QJsonObject {{u"code"_s, status}, {u"error_code"_s, errorCode}, {u"msg"_s, msg}}),
        kind);
}

// statusCode goes out as a string and may differ from the HTTP status; left empty, it repeats it,
// so 404 becomes "404".
HttpError storageError(
    int status, const QString &error, const QString &message, SecurityKind kind, const QString &statusCode)
{
    return HttpError(HttpResponse::json(status,
                         QJsonObject {{u"statusCode"_s, statusCode.isEmpty() ? QString::number(status) : statusCode},
                             {u"error"_s, error}, {u"message"_s, message}}),
        kind);
}

HttpError jsonError(int status, const QJsonObject &body, SecurityKind kind)
{
    return HttpError(HttpResponse::json(status, body), kind);
}

QJsonValue readBody(const HttpRequest &request, BodyFailure fail)
{
    try {
        return readJsonBody(request.body);
    } catch (const JsonBodyError &error) {
        // Only JsonBodyError is translated; other exceptions pass through unchanged.
        throw fail(error.message());
    }
}

QJsonObject readObjectBody(const HttpRequest &request, BodyFailure fail)
{
    const QJsonValue value = readBody(request, fail);
    // Valid JSON of another kind, such as [1], is refused through the same callback as a parse
    // error.
    if (!value.isObject())
        throw fail(u"the body must be one JSON object"_s);
    return value.toObject();
}

QString decodeQueryPart(QByteArrayView part)
{
    QByteArray bytes = part.toByteArray();
    // Plus signs must be replaced before percent decoding, or an encoded plus would become a space
    // too: a+b%2Bc gives "a b+c".
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

} // namespace kirt::backend
