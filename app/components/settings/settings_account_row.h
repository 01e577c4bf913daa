#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kirt {

struct EmailAccount;
struct M365Connection;

// What the one row of a connected account on the mail and calendar pages shows, every text
// already in the current language. An empty line is not shown.
struct SettingsAccountRowValues {
    QColor color;
    QString title;
    QString badge;
    QString subtitle;
    // "Last sync: …" or "Syncing…"; empty when the row shows no last sync.
    QString syncLine;
    bool isSyncing = false;
    bool hasError = false;
    // "Error: …" in the danger colour.
    QString errorLine;
    QString note;

    // {color, title, badge, subtitle, syncLine, isSyncing, hasError, errorLine, note}
    QVariantMap toMap() const;
    friend bool operator==(const SettingsAccountRowValues &, const SettingsAccountRowValues &) = default;
};

// The colour that marks a mail account that has none of its own that reads.
inline const QColor mailAccountFallbackColor {0x38, 0xBD, 0xF8};
// Microsoft 365 on the mail and calendar pages.
inline const QColor m365PageColor {0x00, 0xA4, 0xEF};

// "Syncing…" while a sync runs, else "Last sync:" and how long ago.
QString accountSyncLine(const std::optional<QDateTime> &lastSyncAt, bool isSyncing, bool isGerman, const QDateTime &now);
// A stored sync error as the row shows it: "key|detail" becomes the key's text with the detail,
// a bare key its text, anything else stays as stored; all after "Error: ". Empty without one.
QString accountErrorLine(const std::optional<QString> &message, bool isGerman);

// The row of an IMAP account.
SettingsAccountRowValues mailAccountRowValues(const EmailAccount &account, bool isGerman, const QDateTime &now);
// The row of the Microsoft 365 mailbox; without the mail scope it asks for a reconnect instead
// of telling a last sync.
SettingsAccountRowValues m365MailRowValues(const M365Connection &connection, bool isGerman, const QDateTime &now);

} // namespace kirt
