#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace kirt {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request to the backend, below its base address.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;     // "/rest/v1/nodes", already percent-encoded where needed
    QUrl absoluteUrl; // instead of path and query: a full address of the backend (signed objects)
    QString query;    // encoded query string without "?", or empty
    HttpHeaders headers;
    std::optional<QByteArray> body; // none: no body at all

    // A JSON body with its content type.
    static HttpRequest json(QByteArray method, QString path, const QJsonValue &body, QString query = {});
};

// What came back. Status 0 means no HTTP answer arrived; transportError then says why, in
// words that never contain the address (signed addresses carry tokens).
struct HttpReply {
    int status = 0;
    QString reasonPhrase;
    QByteArray contentType;
    // "first-last/total" of a table read ("*/total" for no rows); empty when not sent.
    QByteArray contentRange;
    QByteArray body;
    QString transportError;
    // The "Retry-After" header of a throttled or unavailable answer, as sent.
    QByteArray retryAfter;

    bool isSuccess() const { return status >= 200 && status < 300; }
    bool isJson() const;
    // The body as JSON; null for an empty or non-JSON body.
    QJsonValue json() const;
    // The body as JSON when it parses, else as text (null when empty).
    QJsonValue decodedBody() const;
};

// The number of elements of a JSON array text, counted without building it: a light scan
// that knows strings and nesting. -1 when the text is not an array that can be counted.
qsizetype countJsonArrayElements(QByteArrayView json);
// The number of rows a Content-Range value ("0-999/*", "*/0") announces; none for anything else.
std::optional<qsizetype> rowsInContentRange(QByteArrayView contentRange);

// The percent-encoded form of one query value or path segment: everything but letters,
// digits and "-._~*" is escaped, so "+" travels as "%2B" and "," as "%2C".
QString encodeQueryValue(const QString &value);
// A storage object path with each segment encoded and the "/" between them kept.
QString encodeObjectPath(const QString &path);

} // namespace kirt
