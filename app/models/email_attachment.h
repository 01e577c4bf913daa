#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class QJsonValue;

namespace kirt {

// One attachment of a mail, as the mail function lists it inside the message row. Whether it
// may be taken into the app is canTake (functions/file_types.h), since the allowed file types
// are a rule above the records.
struct EmailAttachment {
    QString id; // the attachment's id at the mail server
    QString name;
    QString mime;
    qint64 size = 0; // bytes

    // Reads the map; id, name and mime take any value's text form. Throws RowTypeError when
    // "size" is not a number.
    static EmailAttachment fromJson(const QJsonObject &map);
    // The attachments of a list, in order: elements that are not maps and attachments without
    // an id are dropped. None for a value that is not a list.
    static std::optional<QList<EmailAttachment>> listFromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const EmailAttachment &, const EmailAttachment &) = default;
};

} // namespace kirt
