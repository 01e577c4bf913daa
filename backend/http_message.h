#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

namespace kirt::backend {

// One request as the handlers see it: the method in upper case, the decoded path, the raw
// query text (still percent-encoded: the REST forms decode their parts themselves), header
// names in lower case.
struct HttpRequest {
    QByteArray method;
    QString path;
    // False when the percent-decoded path is no valid UTF-8 (path then holds replacement
    // characters): storage keys must be exactly what the client sent.
    bool pathIsUtf8 = true;
    QByteArray rawQuery;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
    QHostAddress remote;

    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
    // The decoded value of the first query parameter of that name, or none.
    std::optional<QString> queryValue(const QString &name) const;
};

// Whether bytes are well-formed UTF-8 (no overlong forms, no encoded surrogates).
bool isUtf8(const QByteArray &bytes);

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QJsonValue &value);
    static HttpResponse empty(int status);
    static HttpResponse redirect(const QString &location);
    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
};

// The kinds of refused requests counted for the operators' security card.
enum class SecurityKind {
    None,
    BadSignature,
    ExpiredToken,
    RevokedSession,
    Denied,
    AdminDenied,
    InvalidCredentials,
    MfaFailed,
    RateLimited,
    BadSecret
};
QString securityKindName(SecurityKind kind);

// A failure that already knows its reply. Each protocol family has its own error body, so the
// factories below build the right one; handlers throw, the server writes the reply.
class HttpError : public std::exception {
public:
    HttpError(HttpResponse response, SecurityKind kind = SecurityKind::None) :
        _response(std::move(response)), _kind(kind)
    { }
    const char *what() const noexcept override { return "http error"; }
    const HttpResponse &response() const { return _response; }
    SecurityKind securityKind() const { return _kind; }

private:
    HttpResponse _response;
    SecurityKind _kind;
};

// REST and RPC: {"code","message","details","hint"}.
HttpError restError(int status, const QString &code, const QString &message,
    const QJsonValue &details = QJsonValue::Null, const QJsonValue &hint = QJsonValue::Null,
    SecurityKind kind = SecurityKind::None);
// Auth: {"code": status, "error_code", "msg"}.
HttpError authError(int status, const QString &errorCode, const QString &msg, SecurityKind kind = SecurityKind::None);
// Storage: {"statusCode": text, "error", "message"}.
HttpError storageError(int status, const QString &error, const QString &message, SecurityKind kind = SecurityKind::None,
    const QString &statusCode = {});
// Edge functions and anything else: a JSON object as it stands.
HttpError jsonError(int status, const QJsonObject &body, SecurityKind kind = SecurityKind::None);

// The JSON body of a request (an object or an array; an empty body reads as {}). A body that
// does not parse, or (for readObjectBody) is not one object, throws the error that fail builds
// from the reason: each protocol family answers in its own shape.
using BodyFailure = HttpError (*)(const QString &reason);
QJsonValue readBody(const HttpRequest &request, BodyFailure fail);
QJsonObject readObjectBody(const HttpRequest &request, BodyFailure fail);

// Percent-decodes one part of a query text; "+" stands for a blank, as in form encoding, so
// a literal plus must arrive as %2B.
QString decodeQueryPart(QByteArrayView part);

} // namespace kirt::backend
