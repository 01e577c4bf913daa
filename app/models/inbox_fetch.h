#pragma once

#include "models/email_message.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace kirt {

// What one inbox fetch brought: the messages of the reply in its order, the ids the server
// still lists in the fetched window (absent when the reply has no such list), and the port the
// proxy reached the server on.
struct InboxFetch {
    QList<EmailMessage> messages;
    std::optional<QStringList> presentIds;
    std::optional<qint64> effectivePort;
};

} // namespace kirt
