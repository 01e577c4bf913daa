#pragma once

#include <QByteArray>
#include <QString>

namespace kirt {

// A file the user handed to the app (picked in a dialog or dropped on a view): its name
// without folders, its MIME type and its whole content.
struct PickedAttachment {
    QString name;
    QString mimeType;
    QByteArray bytes;

    bool operator==(const PickedAttachment &) const = default;
};

} // namespace kirt
