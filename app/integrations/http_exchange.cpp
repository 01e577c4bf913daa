/*
 * Turns JSON values into request bodies and reply bodies back into JSON, counts the rows of a
 * page, and percent-encodes text for addresses. The two body readers differ on text that does not
 * parse: json() gives null, decodedBody() the text itself. Rows can be counted from the body or
 * from the Content-Range value, with -1 or an empty optional standing for no count. Nothing here
 * keeps state between calls.
 */
#include "integrations/http_exchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cctype>
#include <cstring>

using namespace Qt::StringLiterals;

namespace kirt {

HttpRequest HttpRequest::json(QByteArray method, QString path, const QJsonValue &body, QString query)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.headers.emplaceBack("Content-Type", "application/json");
    // QJsonDocument takes only an object or an array as its root, so another value is wrapped in
    // an array and the brackets are cut off again: 42 becomes [42], then 42.
    request.body = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
        : body.isArray()           ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(QJsonArray {body}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    return request;
}

bool HttpReply::isJson() const
{
    const QByteArray type = contentType.toLower();
    // Matching only the start lets parameters through, as in "application/json; charset=utf-8".
    return type.startsWith("application/json") || type.startsWith("application/vnd.pgrst") || type.contains("+json");
}

QJsonValue HttpReply::json() const
{
    if (body.trimmed().isEmpty())
        return QJsonValue::Null;
    QJsonParseError error;
    // An array or object is read as it stands: a page of rows is a megabyte, not worth copying.
    qsizetype first = 0;
    while (first < body.size() && std::isspace(uchar(body.at(first))))
        ++first;
    if (first < body.size() && (body.at(first) == '[' || body.at(first) == '{')) {
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError)
            return QJsonValue::Null;
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    // Wrapping in an array also reads scalar answers ("text", 42, true) that
    // QJsonDocument alone refuses.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // A body such as 1,2 turns into a valid array once wrapped; the size check rejects it, as it
    // was not one value.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return QJsonValue::Null;
    return document.array().first();
}

QJsonValue HttpReply::decodedBody() const
{
    if (body.trimmed().isEmpty())
        return QJsonValue::Null;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1)
        return document.array().first();
    return QString::fromUtf8(body);
}

// Counts the commas at depth 0 and adds one. In [1,[2,3],"a,b"] the comma inside the inner array
// is at depth 1 and the one inside the string is jumped over, which leaves two commas and so three
// elements.
qsizetype countJsonArrayElements(QByteArrayView json)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char *p = json.data();
    const char *const end = p + json.size();
    while (p < end && isBlank(*p))
        ++p;
    if (p == end || *p != '[')
        return -1;
    ++p;
    // Depth 0 is the level of the array's own elements.
    int depth = 0;
    qsizetype commas = 0;
    // Tells [ ] with 0 elements from [1] with 1, as neither has a comma.
    bool any = false;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            // A quote ends the string unless an odd run of backslashes escapes it.
            ++p;
            for (;;) {
                const auto *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
                if (!quote)
                    return -1;
                const char *run = quote;
                while (run > p && run[-1] == '\\')
                    --run;
                p = quote + 1;
                if ((quote - run) % 2 == 0)
                    break;
            }
            any = true;
            continue;
        }
        switch (c) {
        case '[':
        case '{':
            ++depth;
            any = true;
            break;
        case ']':
        case '}':
            // This bracket closes the outer array, so the scan stops here and does not look at
            // what follows.
            if (depth == 0)
                return c == ']' ? (any ? commas + 1 : 0) : -1;
            --depth;
            break;
        case ',':
            if (depth == 0)
                ++commas;
            break;
        default:
            if (!isBlank(c))
                any = true;
        }
        ++p;
    }
    // The text ended before the array was closed, as a body cut short does.
    return -1;
}

std::optional<qsizetype> rowsInContentRange(QByteArrayView contentRange)
{
    const qsizetype slash = contentRange.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const QByteArrayView range = contentRange.first(slash).trimmed();
    if (range == "*")
        return 0;
    const qsizetype dash = range.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool firstOk = false;
    bool lastOk = false;
    const qint64 first = range.first(dash).toLongLong(&firstOk);
    const qint64 last = range.sliced(dash + 1).toLongLong(&lastOk);
    if (!firstOk || !lastOk || first < 0 || last < first)
        return std::nullopt;
    return last - first + 1;
}

QString encodeQueryValue(const QString &value)
{
    // The second argument exempts "*" from escaping. The result is plain ASCII, so reading it as
    // Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "*"));
}

QString encodeObjectPath(const QString &path)
{
    // Empty segments survive split and join, so leading and doubled slashes stay: "/a b//c"
    // becomes "/a%20b//c".
    QStringList segments = path.split(u'/');
    for (QString &segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(u'/');
}

} // namespace kirt
