/*
 * Turns JSON documents into text for a device store and back, so that a reader using the writer's
 * key gets the document again.
 */
#include "integrations/device_copy.h"

#include "support/device_store.h"

#include <QDebug>

namespace kirt {

std::optional<QJsonDocument> readDeviceCopy(const DeviceStore &store, const QString &key, const QString &logPrefix)
{
    // An absent key is treated like empty text and, unlike text that fails to parse, is not
    // logged.
    const QString text = store.getString(key).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << logPrefix + error.errorString();
        return std::nullopt;
    }
    return document;
}

void writeDeviceCopy(DeviceStore &store, const QString &key, const QJsonDocument &document)
{
    store.setString(key, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

} // namespace kirt
