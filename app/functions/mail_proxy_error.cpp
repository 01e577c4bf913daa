/*
 * Turns a mail function's JSON reply into an error text or code, using the caller's fallback when
 * the reply has no usable message.
 */
#include "functions/mail_proxy_error.h"

#include <QRegularExpression>

namespace kirt {

QString mailProxyBodyText(const QJsonObject &body, const QString &fallback)
{
    const QJsonValue message = body.value(QStringLiteral("message"));
    const QString key = message.isString() && !message.toString().isEmpty() ? message.toString() : fallback;
    const QJsonValue detail = body.value(QStringLiteral("detail"));
    if (detail.isString() && !detail.toString().isEmpty())
        return key + u'|' + detail.toString();
    return key;
}

QString mailFunctionCode(const QJsonValue &reply, const QString &fallback)
{
    if (!reply.isObject())
        return fallback;
    static const QRegularExpression code(QStringLiteral("^[a-z0-9_]{1,60}$"));
    const QJsonValue message = reply.toObject().value(QStringLiteral("message"));
    // A numeric message is turned into text first: 404 passes as "404", while 1.5 fails on its
    // dot. Other types become empty, which the pattern refuses.
    const QString text = message.isString() ? message.toString() : message.isDouble() ? QString::number(message.toDouble()) : QString();
    return code.match(text).hasMatch() ? text : fallback;
}

} // namespace kirt
