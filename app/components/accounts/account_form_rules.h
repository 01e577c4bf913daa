#pragma once

#include "app_translations.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kirt {

// The mail port as typed: the trimmed text as a whole number, 993 when it is none.
qint64 typedMailPort(const QString &portText);
// Port 143 means STARTTLS, which the mail proxy does not speak: the form says so.
bool showsPort143Note(const QString &portText);

// The well-known mail service whose setup box the form shows for this type and host:
// "google", "icloud", "m365" or empty. Google wins over the others, so a host naming
// several services shows a single box.
QString mailServiceHint(const QString &accountType, const QString &host);
// Whether the CalDAV form shows the iCloud box: the type is iCloud's, or the address names
// iCloud's CalDAV host as it is written (the hint names it in lower case).
bool showsIcloudCalendarHint(const QString &accountType, const QString &serverUrl);

// The service addresses that the hint and error texts name.
const TextParams &serviceAddressParams();

// A test or status message: the key's text with {detail} and the service addresses filled
// in; a key the table lacks is shown as it is.
QString accountMessageText(const QString &key, const std::optional<QString> &detail, bool isGerman);

// The look of a status line of the account forms ("success", "error", "progress"; anything
// else takes the accent colour and the alert icon).
struct AccountStatusLook {
    QColor color;
    QString glyph;
    bool progress = false;
};
AccountStatusLook accountStatusLook(const QString &kind);

// The window's greatest height: the window less a margin, or a fixed height when the window is
// too low for that to make sense.
double accountWindowMaxHeight(double windowHeight, double fallback);

} // namespace kirt
