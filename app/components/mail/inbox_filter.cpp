#include "inbox_filter.h"

#include "models/email_message.h"

namespace kirt {
namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

QList<EmailMessage> filterInboxMessages(
    const QList<EmailMessage> &messages, const QString &accountFilter, const QString &search)
{
    const QString needle = search.toLower();
    const bool asciiNeedle = isAscii(needle);
    // For ASCII on both sides a case-blind search means exactly the lower-cased one and needs no
    // copy of the text; anything else is lower-cased as the rule says.
    const auto holds = [&needle, asciiNeedle](const QString &text) {
        if (asciiNeedle && isAscii(text))
            return text.contains(needle, Qt::CaseInsensitive);
        return text.toLower().contains(needle);
    };
    QList<EmailMessage> shown;
    shown.reserve(messages.size());
    for (const EmailMessage &message : messages) {
        if (!accountFilter.isEmpty() && message.accountId != accountFilter)
            continue;
        if (!needle.isEmpty() && !holds(message.subject) && !holds(message.senderName) && !holds(message.senderEmail)
            && !holds(message.snippet))
            continue;
        shown.append(message);
    }
    return shown;
}

} // namespace kirt
