#include "integrations/http_exchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt {

HttpRequest HttpRequest::json(QByteArray method, QString path, const QJsonValue &body, QString query)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.headers.emplaceBack("Content-Type", "application/json");
    request.body = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
        : body.isArray()           ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(QJsonArray {body}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    return request;
}

bool HttpReply::isJson() const
{
    const QByteArray type = contentType.toLower();
    return type.startsWith("application/json") || type.startsWith("application/vnd.pgrst") || type.contains("+json");
}

QJsonValue HttpReply::json() const
{
    if (body.trimmed().isEmpty())
        return QJsonValue::Null;
    // Wrapping in an array also reads scalar answers ("text", 42, true) that
    // QJsonDocument alone refuses.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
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

QString encodeQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "*"));
}

QString encodeObjectPath(const QString &path)
{
    QStringList segments = path.split(u'/');
    for (QString &segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(u'/');
}

} // namespace kirt
