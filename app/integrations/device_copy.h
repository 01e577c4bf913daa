#pragma once

#include <QJsonDocument>
#include <QString>

#include <optional>

namespace kirt {

class DeviceStore;

// What a service keeps on the device to show at once on the next start: JSON text under its
// own key of the device store.

// The kept document; none when the key is absent or empty. A text that is not JSON is logged
// with the prefix and read as none.
std::optional<QJsonDocument> readDeviceCopy(const DeviceStore &store, const QString &key, const QString &logPrefix);
// Keeps the document as compact JSON text; the write to disk is not awaited.
void writeDeviceCopy(DeviceStore &store, const QString &key, const QJsonDocument &document);

} // namespace kirt
