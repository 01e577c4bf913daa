#pragma once

#include <QJsonValue>
#include <QSizeF>
#include <QString>
#include <QUrl>

namespace kirt {

// The web-view dialog's box in an app window of that size: 90 % of each side, the width kept
// between 320 and 1100, the height between 400 and 820.
QSizeF webViewBoxSize(QSizeF window);

// The text of a page's message: a text as it is, another value in its printed form, "" for
// none or null.
QString webMessageText(const QJsonValue &message);

// Scheme, host and port agree (ports by their scheme's default).
bool sameOrigin(const QUrl &a, const QUrl &b);

// The script the dialog puts into every page before the page's own scripts run: it offers
// `window.kirt.callHandler(name, ...args)`, which answers a promise, over the app's web channel
// object "kirtBridge".
QString webViewAdapterScript();

} // namespace kirt
