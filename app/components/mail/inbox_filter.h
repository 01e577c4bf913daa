#pragma once

#include <QList>
#include <QString>

namespace kirt {

struct EmailMessage;

// The messages the inbox lists: those of one mailbox (an empty id keeps all), then those whose
// subject, sender or snippet holds the search, compared in lower case. Keeps the given order.
QList<EmailMessage> filterInboxMessages(
    const QList<EmailMessage> &messages, const QString &accountFilter, const QString &search);

} // namespace kirt
