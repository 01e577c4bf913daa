/*
 * Filters the links of a mail and derives what to show for them. isWebLink and host both go
 * through parsedUrl, so they agree on how an address is read, and label falls back to host.
 */
#include "models/email_link.h"

#include "models/row_codec.h"

#include <QJsonArray>
#include <QUrl>

namespace kirt {

namespace {

// An invalid address becomes an empty QUrl, whose scheme and host are empty, so callers need no
// validity check.
QUrl parsedUrl(const QString &address)
{
    QUrl url(address, QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

} // namespace

std::optional<QList<EmailLink>> EmailLink::listFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<EmailLink> out;
    const QJsonArray items = value.toArray();
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        const QJsonObject map = item.toObject();
        EmailLink link {
            row::valueText(map.value(QStringLiteral("url"))), row::valueText(map.value(QStringLiteral("text")))};
        if (link.isWebLink())
            out.append(std::move(link));
    }
    return out;
}

QJsonObject EmailLink::toJson() const
{
    return {{QStringLiteral("url"), url}, {QStringLiteral("text"), text}};
}

bool EmailLink::isWebLink() const
{
    const QUrl parsed = parsedUrl(url);
    const QString scheme = parsed.scheme();
    return (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

QString EmailLink::host() const
{
    QString host = parsedUrl(url).host();
    if (host.startsWith(QStringLiteral("www.")))
        host.remove(0, 4);
    return host;
}

QString EmailLink::label() const
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? host() : trimmed;
}

} // namespace kirt
