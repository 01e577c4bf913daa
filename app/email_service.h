#pragma once

#include "models/email_account.h"
#include "models/email_attachment.h"
#include "models/email_link.h"
#include "models/email_message.h"
#include "models/inbox_fetch.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <optional>
#include <stdexcept>

namespace kirt {

// A mail failure whose text is an error key, optionally followed by "|" and a detail
// ("conn_auth_failed_401|Authentication failed.").
class MailError : public std::runtime_error {
public:
    explicit MailError(const QString &keyText) : std::runtime_error(keyText.toStdString()) { }
    QString keyText() const { return QString::fromUtf8(what()); }
};

// What describing one message brought; never absent lists.
struct MailExtras {
    QList<EmailAttachment> attachments;
    QList<EmailLink> links;
};

struct EmailConnectionTestResult {
    bool success = false;
    QString message; // a text key, never empty
    std::optional<QString> detail;
    std::optional<qint64> effectivePort;
};

// The app's only door to mail servers: every mailbox operation is one call of the backend's
// "email-proxy" (IMAP accounts) or "m365-mail" (the Microsoft 365 mailbox, account id "m365").
// Holds no state.
class EmailService {
public:
    static QCoro::Task<InboxFetch> fetchInbox(EmailAccount account, QStringList knownIds);
    static QCoro::Task<InboxFetch> fetchM365Inbox(QString mailbox, QString accountName, QStringList knownIds);
    static QCoro::Task<MailExtras> describeMessage(EmailMessage message);
    static QCoro::Task<QByteArray> fetchAttachment(EmailMessage message, EmailAttachment attachment);
    static QCoro::Task<EmailConnectionTestResult> testConnectionDetailed(
        QString accountType, QString password, QString host, qint64 port, bool useSsl, QString username);
    static QCoro::Task<EmailConnectionTestResult> testStoredConnection(QString accountId);

    static QString functionFor(const EmailMessage &message);
    // A message id as text, whole numbers with every digit.
    static QString idText(const QJsonValue &value);
    static std::optional<QStringList> presentIdsOf(const QJsonValue &value);

    // One element of an inbox reply. The account fields come from the account (IMAP) or are
    // the Microsoft 365 mailbox's (account null).
    static EmailMessage readMessage(const QJsonObject &map, const EmailAccount *account, const QString &mailbox = {},
        const QString &accountName = {});

private:
    static QCoro::Task<EmailConnectionTestResult> _runTest(QJsonObject body);
    static QString _cleanHost(const QString &host);
};

// A failed mail call as an error key (see MailError): no answer from the function gives
// "conn_proxy_unreachable", a failure body its code and detail, anything else the fallback;
// an error that is no function error gives its own text.
QString mailProxyErrorText(const std::exception &error, const QString &fallback);

} // namespace kirt
