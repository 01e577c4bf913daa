#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// One of the user's personal keys for capturing tasks from a phone shortcut. The key itself
// is shown once, when it is made, and is never part of this record.
struct InboundToken {
    QString id;
    QString label;
    // The epoch's first instant when the row gives none.
    QDateTime createdAt;
    std::optional<QDateTime> lastUsedAt;
    std::optional<QString> workspaceId;

    // Reads a row of "inbound_tokens"; times stay in the zone they were written in, and one
    // that cannot be read is none. Throws RowTypeError when a field holds something other
    // than text.
    static InboundToken fromJson(const QJsonObject &row);

    friend bool operator==(const InboundToken &, const InboundToken &) = default;
};

} // namespace kirt
