#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace kirt {

// A mail function's failure body as an error text: its "message" when that is a non-empty
// text, else the fallback key, followed by "|" and the "detail" when that is non-empty.
QString mailProxyBodyText(const QJsonObject &body, const QString &fallback);

// The reply's "message" when it has the form of a code ("^[a-z0-9_]{1,60}$"), else the
// fallback: a free-text server message never reaches the user as a key.
QString mailFunctionCode(const QJsonValue &reply, const QString &fallback);

} // namespace kirt
