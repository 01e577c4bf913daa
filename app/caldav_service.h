#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// One event as the backend's calendar proxy answers it, in local time.
struct CaldavEventItem {
    QString uid;
    QString title;
    QDateTime startTime;
    QDateTime endTime;
    std::optional<QString> description;
    std::optional<QString> location;
    bool isAllDay = false;
    bool isTentative = false;
};

// A fetch that tells a failure from an empty calendar: failure holds the proxy's reason code
// ("conn_auth_failed_401", ...) or "conn_error" when no usable answer came.
struct CaldavFetch {
    QList<CaldavEventItem> events;
    std::optional<QString> failure;
};

// The outcome of a connection test: a text key for the account form ("conn_ok", "conn_error",
// "conn_failed_caldav", "conn_missing_credentials") or the proxy's own reason code.
struct CaldavConnectionTestResult {
    bool success = false;
    QString message;
    std::optional<QString> detail;
};

// The app's only client of calendar data from CalDAV servers. Events and tests go through the
// backend's "caldav-proxy", which keeps the saved passwords; the one direct contact with a
// calendar server is a fallback connection test (a bodiless PROPFIND) when the proxy gives no
// usable answer. No operation throws: failures become an empty list or a failed result.
class CaldavService {
public:
    // The account's events from 30 days before now to 60 days after it.
    static QCoro::Task<QList<CaldavEventItem>> fetchEvents(QString accountId);
    // The same, with the failure kept, so that a sync can keep the old meetings.
    static QCoro::Task<CaldavFetch> fetchEventsChecked(QString accountId);
    // Tests settings as typed in the account form.
    static QCoro::Task<CaldavConnectionTestResult> testConnectionDetailed(
        QString serverUrl, QString username, QString password);
    // Tests a saved account with its stored password.
    static QCoro::Task<CaldavConnectionTestResult> testStoredConnection(QString accountId);

    // How long the direct test waits for a connection (15 s) and the certificates it trusts
    // besides the system's; tests shorten the one and add their server's certificate.
    static void setDirectTestTimeout(std::chrono::milliseconds timeout);
    static void setDirectTestCertificates(QList<QSslCertificate> certificates);

    // The date rule: a basic iCalendar date-time ("20240115T093000Z", with or without the Z),
    // a basic date ("20240115", local midnight) or ISO-8601 text, as local time; the fallback
    // for no value, an empty text or an unreadable one. Throws for a value that is not text.
    static QDateTime _parseDateTime(const QJsonValue &value, const QDateTime &fallback);
    static bool _parseTentative(const QJsonObject &item);
    // Reads one reply item; throws for a field of the wrong type.
    static CaldavEventItem _eventFrom(
        const QJsonObject &item, const QDateTime &windowStart, const QDateTime &windowEnd, qint64 nowMicros);
    // Reads a test reply; none for a reply that is not an object. Throws for a "message" or
    // "detail" that is present but not text.
    static std::optional<CaldavConnectionTestResult> _testResultFrom(const QJsonValue &reply);
    static QString _cleanUrl(const QString &url);
    static QString _cleanPassword(const QString &password);

private:
    static QCoro::Task<CaldavConnectionTestResult> _testDirectly(QString url, QString username, QString password);
};

} // namespace kirt
