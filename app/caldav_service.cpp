/*
 * Reads calendar events and tests calendar connections through the "caldav-proxy" edge function. A
 * fetch sends an account id and a time window and turns each object in the reply into an event;
 * errors come back as a text in the result, not as an exception. A test with given credentials
 * cleans them, asks the edge function and contacts the server directly only if that brings no
 * usable answer. The direct request's timeout and extra certificates are file-wide, so a change
 * holds for all later direct tests.
 */
#include "caldav_service.h"

#include "integrations/edge_function.h"
#include "integrations/root_certificates.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDebug>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimeZone>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr qint64 windowBackSeconds = 2592000;    // 30 days
constexpr qint64 windowAheadSeconds = 5184000;   // 60 days
const QString defaultTitle = u"Kalendertermin"_s; // in every language

std::chrono::milliseconds directTestTimeout {15000};
QList<QSslCertificate> directTestCertificates;

// Thrown for a reply field of an unexpected type and caught by the public calls, where it counts
// like a failed request.
class WrongType : public std::runtime_error {
public:
    explicit WrongType(const QString &key)
        : std::runtime_error("the field \"" + key.toStdString() + "\" has the wrong type")
    {
    }
};

// An absent or null field is empty, any other non-text throws. An empty string is still a value,
// so the callers' defaults do not replace it.
std::optional<QString> optionalText(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw WrongType(key);
    return value.toString();
}

// Unlike optionalText, a wrong type does not throw here; the value is converted as far as it can
// be.
QString looseText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    return value.toVariant().toString();
}

QJsonObject testBody(const QString &action)
{
    return QJsonObject {{u"action"_s, action}};
}

} // namespace

void CaldavService::setDirectTestTimeout(std::chrono::milliseconds timeout)
{
    directTestTimeout = timeout;
}

void CaldavService::setDirectTestCertificates(QList<QSslCertificate> certificates)
{
    directTestCertificates = std::move(certificates);
}

// Absent, empty or impossible dates give the fallback, while a value that is not text throws.
// Results are in local time: "20260302T090000Z" is 09:00 UTC converted, the same text without "Z"
// is 09:00 on the local clock.
QDateTime CaldavService::_parseDateTime(const QJsonValue &value, const QDateTime &fallback)
{
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw std::runtime_error("a date that is not text");
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return fallback;
    // The fixed widths are what the cuts below rely on: the "T" is at index 8, so hour, minute and
    // second start at 9, 11 and 13.
    static const QRegularExpression basicDateTime(u"^\\d{8}T\\d{6}Z?$"_s);
    static const QRegularExpression basicDate(u"^\\d{8}$"_s);
    if (basicDateTime.match(text).hasMatch()) {
        const QDate date(text.mid(0, 4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
        const QTime time(text.mid(9, 2).toInt(), text.mid(11, 2).toInt(), text.mid(13, 2).toInt());
        // The pattern checks only the digits' places: "20260302T250000" matches, but hour 25 is no
        // valid time.
        if (!date.isValid() || !time.isValid())
            return fallback;
        if (text.endsWith(u'Z'))
            return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
        return localDateTime(date, time);
    }
    if (basicDate.match(text).hasMatch()) {
        const QDate date(text.mid(0, 4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
        // The day's first moment is asked for instead of 00:00, which a clock change can skip in
        // some zones.
        return date.isValid() ? date.startOfDay() : fallback;
    }
    const std::optional<QDateTime> parsed = parseIsoDateTime(text);
    return parsed ? parsed->toLocalTime() : fallback;
}

// A boolean flag decides alone, so false wins even over a "TENTATIVE" status. Without one, either
// text may say it, in any case and within a longer text.
bool CaldavService::_parseTentative(const QJsonObject &item)
{
    const QJsonValue flag = item.value(u"is_tentative"_s);
    if (flag.isBool())
        return flag.toBool();
    if (looseText(item.value(u"status"_s)).toUpper().contains(u"TENTATIVE"_s))
        return true;
    return looseText(item.value(u"partstat"_s)).toUpper().contains(u"TENTATIVE"_s);
}

// A missing or unreadable start takes the window's start, a missing or unreadable end the window's
// end. A field of the wrong type throws and so ends the whole fetch.
CaldavEventItem CaldavService::_eventFrom(
    const QJsonObject &item, const QDateTime &windowStart, const QDateTime &windowEnd, qint64 nowMicros)
{
    CaldavEventItem event;
    event.uid = optionalText(item, u"uid"_s).value_or(u"evt-"_s + QString::number(nowMicros));
    event.title = optionalText(item, u"title"_s).value_or(defaultTitle);
    event.startTime = _parseDateTime(item.value(u"start_time"_s), windowStart);
    event.endTime = _parseDateTime(item.value(u"end_time"_s), windowEnd);
    event.description = optionalText(item, u"description"_s);
    event.location = optionalText(item, u"location"_s);
    const QJsonValue allDay = item.value(u"is_all_day"_s);
    // toBool(false) would quietly read a text or a number as false; this check makes it an error.
    if (!allDay.isUndefined() && !allDay.isNull() && !allDay.isBool())
        throw WrongType(u"is_all_day"_s);
    event.isAllDay = allDay.toBool(false);
    event.isTentative = _parseTentative(item);
    return event;
}

// Empty only when the reply is no object, which tells the caller that there was no answer. Any
// object is an answer: even "{}" gives a failure with "conn_error".
std::optional<CaldavConnectionTestResult> CaldavService::_testResultFrom(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    const QJsonObject object = reply.toObject();
    CaldavConnectionTestResult result;
    // Only the JSON value true counts; the text "true" or the number 1 does not.
    result.success = object.value(u"success"_s) == QJsonValue(true);
    result.message = optionalText(object, u"message"_s).value_or(result.success ? u"conn_ok"_s : u"conn_error"_s);
    result.detail = optionalText(object, u"detail"_s);
    return result;
}

QString CaldavService::_cleanUrl(const QString &url)
{
    const QString text = url.trimmed();
    // Plain HTTP is never used: the password goes with every request.
    for (const QString &scheme : {u"webcal://"_s, u"webcals://"_s, u"http://"_s}) {
        if (text.startsWith(scheme))
            return u"https://"_s + text.mid(scheme.size());
    }
    if (text.startsWith(u"https://"_s))
        return text;
    return u"https://"_s + text;
}

QString CaldavService::_cleanPassword(const QString &password)
{
    // Spaces inside go as well, so a password typed in groups, "abcd efgh", is sent as "abcdefgh".
    QString cleaned = password.trimmed();
    cleaned.remove(u' ');
    return cleaned;
}

// Drops the failure text: an empty list can mean no events or a failed fetch, which only
// fetchEventsChecked tells apart.
QCoro::Task<QList<CaldavEventItem>> CaldavService::fetchEvents(QString accountId)
{
    CaldavFetch fetch = co_await fetchEventsChecked(std::move(accountId));
    co_return fetch.events;
}

QCoro::Task<CaldavFetch> CaldavService::fetchEventsChecked(QString accountId)
{
    const QDateTime now = Clock::current().now();
    // Both ends come from one clock reading: on 31 March the window runs from 1 March to 30 May.
    // They are sent in UTC and also serve as fallbacks for the events' times.
    const QDateTime windowStart = now.addSecs(-windowBackSeconds);
    const QDateTime windowEnd = now.addSecs(windowAheadSeconds);
    try {
        QJsonObject body = testBody(u"fetch_events"_s);
        body.insert(u"accountId"_s, accountId);
        body.insert(u"startDate"_s, formatUtcIso(windowStart));
        body.insert(u"endDate"_s, formatUtcIso(windowEnd));
        const FunctionResponse response = co_await invokeEdgeFunction(u"caldav-proxy"_s, body);
        const QJsonObject reply = response.json.toObject();
        // All three must hold before the events are read. Reading from a reply that is no object
        // is harmless, since toObject() then gives an empty one.
        if (!response.json.isObject() || reply.value(u"success"_s) != QJsonValue(true)
            || !reply.value(u"events"_s).isArray()) {
            const QString message = reply.value(u"message"_s).toString();
            CaldavFetch failed;
            failed.failure = message.isEmpty() ? u"conn_error"_s : message;
            co_return failed;
        }
        CaldavFetch fetch;
        const qint64 nowMicros = Clock::current().epochMicros();
        for (const QJsonValue &item : reply.value(u"events"_s).toArray()) {
            // One bad item fails the whole fetch; the events read before it are dropped with the
            // local result, so no partial list gets out.
            if (!item.isObject())
                throw std::runtime_error("an event that is not an object");
            fetch.events.append(_eventFrom(item.toObject(), windowStart, windowEnd, nowMicros));
        }
        co_return fetch;
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Edge function fetchEvents error: "_s + QString::fromUtf8(error.what());
    }
    co_return CaldavFetch {{}, u"conn_error"_s};
}

QCoro::Task<CaldavConnectionTestResult> CaldavService::testConnectionDetailed(
    QString serverUrl, QString username, QString password)
{
    const QString user = username.trimmed();
    const QString secret = _cleanPassword(password);
    const QString url = _cleanUrl(serverUrl);
    // Checked after the cleaning, so a password of nothing but spaces counts as missing and no
    // request is sent.
    if (user.isEmpty() || secret.isEmpty())
        co_return CaldavConnectionTestResult {false, u"conn_missing_credentials"_s, std::nullopt};
    try {
        QJsonObject body = testBody(u"test"_s);
        body.insert(u"serverUrl"_s, url);
        body.insert(u"username"_s, user);
        body.insert(u"password"_s, secret);
        const FunctionResponse response = co_await invokeEdgeFunction(u"caldav-proxy"_s, body);
        // A reported failure is returned too; the direct test is not a second try after a refusal.
        if (std::optional<CaldavConnectionTestResult> result = _testResultFrom(response.json))
            co_return *result;
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Edge Function test error: "_s + QString::fromUtf8(error.what());
    }
    // Stands after the handler because C++ allows no co_await inside a catch block; an exception
    // and a reply without a result both arrive here.
    co_return co_await _testDirectly(url, user, secret);
}

// Only the account's id is known here, not its address or password, so no direct test can follow
// and every missing answer ends as "conn_failed_caldav".
QCoro::Task<CaldavConnectionTestResult> CaldavService::testStoredConnection(QString accountId)
{
    try {
        QJsonObject body = testBody(u"test_stored"_s);
        body.insert(u"accountId"_s, accountId);
        const FunctionResponse response = co_await invokeEdgeFunction(u"caldav-proxy"_s, body);
        if (std::optional<CaldavConnectionTestResult> result = _testResultFrom(response.json))
            co_return *result;
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Edge Function stored test error: "_s + QString::fromUtf8(error.what());
    }
    co_return CaldavConnectionTestResult {false, u"conn_failed_caldav"_s, std::nullopt};
}

QCoro::Task<CaldavConnectionTestResult> CaldavService::_testDirectly(QString url, QString username, QString password)
{
    // Declared before the reply so that it is destroyed after it: the manager is the reply's
    // parent and would otherwise delete it first, leaving the pointer below to delete it again.
    auto network = std::make_unique<QNetworkAccessManager>();
    trustRootCertificatesFor(QUrl(url));
    QNetworkRequest request {QUrl(url)};
    request.setRawHeader("User-Agent", "Kirt/1.0 CalDAV/1.0");
    // Sent with the first request, without waiting for the server to ask for it.
    request.setRawHeader("Authorization", "Basic " + (username + u':' + password).toUtf8().toBase64());
    // 15 seconds unless changed by the setter. A request cut off before a status arrives ends as
    // "conn_error" below.
    request.setTransferTimeout(int(directTestTimeout.count()));
    if (!directTestCertificates.isEmpty()) {
        // Starts from the default configuration, so the extra certificates add to the usual roots
        // instead of replacing them.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(directTestCertificates);
        request.setSslConfiguration(tls);
    }
    std::unique_ptr<QNetworkReply> reply(network->sendCustomRequest(request, "PROPFIND"));
    co_await reply.get();
    // Without an HTTP answer the attribute is unset and reads as 0, which separates a failed
    // connection from a server that refused.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A successful PROPFIND normally answers 207, so the whole 2xx range is accepted, not just
    // 200.
    if (status >= 200 && status <= 299)
        co_return CaldavConnectionTestResult {true, u"conn_ok"_s, std::nullopt};
    // The server was reached but did not accept the request, as with a 401 for a wrong password.
    if (status != 0)
        co_return CaldavConnectionTestResult {false, u"conn_failed_caldav"_s, std::nullopt};
    qDebug().noquote() << u"CalDAV test connection error: "_s + reply->errorString();
    co_return CaldavConnectionTestResult {false, u"conn_error"_s, std::nullopt};
}

} // namespace kirt
