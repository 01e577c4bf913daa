#pragma once

#include <QJsonObject>
#include <QString>

namespace kirt {

// The notice that locks the app for everyone but administrators while it is enabled. The
// empty notice (disabled, no texts) stands until one is loaded.
struct MaintenanceNotice {
    bool enabled = false;
    QString title;
    QString message;
    QString titleEn;
    QString messageEn;
    QString imageUrl;

    // Only the boolean true enables it; texts are the values' text forms ("" when missing).
    static MaintenanceNotice fromJson(const QJsonObject &row);
    // {"enabled", "title", "message", "title_en", "message_en", "image_url"}.
    QJsonObject toJson() const;

    // Trimmed: the English text when English is wanted and it is not blank, else the German.
    QString titleFor(bool isGerman) const;
    QString messageFor(bool isGerman) const;

    friend bool operator==(const MaintenanceNotice &, const MaintenanceNotice &) = default;
};

} // namespace kirt
