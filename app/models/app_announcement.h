#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// A message the operators publish once to every user. German is the main language; the
// English fields are optional twins.
struct AppAnnouncement {
    QString id;
    QString title;
    QString body;
    QString titleEn;
    QString bodyEn;
    QString imageUrl;
    QString linkUrl;
    QString linkLabel;
    QString linkLabelEn;
    bool isActive = false;
    std::optional<QDateTime> publishedAt;
    std::optional<QDateTime> createdAt;
    qint64 seenCount = 0;

    // Reads an announcement row. Texts are the values' text forms ("" when missing); only
    // the boolean true makes it active; times are local, and anything but readable ISO text
    // gives none. Throws RowTypeError when "seen_count" is not a number.
    static AppAnnouncement fromJson(const QJsonObject &row);
    // What the admin console sends to save it; republish shows it again to users who have
    // seen it. Times and the seen count are not sent.
    QJsonObject toSaveJson(bool republish) const;

    // The German text, or for English the English twin unless that is blank; untrimmed.
    QString titleFor(bool isGerman) const;
    QString bodyFor(bool isGerman) const;
    QString linkLabelFor(bool isGerman) const;

    friend bool operator==(const AppAnnouncement &, const AppAnnouncement &) = default;
};

} // namespace kirt
