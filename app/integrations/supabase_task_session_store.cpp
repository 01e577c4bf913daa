/*
 * Turns a work session or a change of the started mark into a remote procedure call and passes on
 * the reply. Both calls take the same path: build the parameters, call through the client, keep
 * the reply if it is an object. Whatever fails on the way is logged here and thrown on to the
 * caller.
 */
#include "integrations/supabase_task_session_store.h"

#include "integrations/backend_client.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "support/iso_date.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// A null, array or scalar reply becomes nullopt, so callers can tell "no object" from an empty
// object.
std::optional<QJsonObject> objectReply(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    return reply.toObject();
}

// Built outside the coroutines: the compiler mishandles braced JSON objects inside them.
QJsonObject startedParameters(const QString &nodeId, bool started)
{
    return {{u"p_id"_s, nodeId}, {u"p_started"_s, started}};
}

// The day as year-month-day, the year padded to four digits.
QString workedOnText(const QDate &day)
{
    // 7 March 2025 gives "2025-03-07", and the year 987 gives "0987".
    return u"%1-%2-%3"_s.arg(day.year(), 4, 10, QChar(u'0'))
        .arg(day.month(), 2, 10, QChar(u'0'))
        .arg(day.day(), 2, 10, QChar(u'0'));
}

} // namespace

SupabaseTaskSessionStore::SupabaseTaskSessionStore(BackendClient *client) : _client(client)
{ }

BackendClient &SupabaseTaskSessionStore::client() const
{
    return SupabaseService::requireClient(_client);
}

// Absent values are sent as explicit JSON nulls, so all six parameters are present in each call.
// The next date goes out as a moment in UTC, but the day worked on as a plain calendar day, which
// no time zone can shift.
QJsonObject SupabaseTaskSessionStore::sessionParameters(const QString &nodeId, qint64 minutes,
    const std::optional<QDateTime> &nextDate, const std::optional<QString> &note,
    const std::optional<qint64> &remainingMinutes, const QDate &workedOn)
{
    return {{u"p_node_id"_s, nodeId}, {u"p_minutes"_s, minutes},
        {u"p_remaining_min"_s, remainingMinutes ? QJsonValue(*remainingMinutes) : QJsonValue()},
        {u"p_note"_s, note ? QJsonValue(*note) : QJsonValue()},
        {u"p_next_date"_s, nextDate ? QJsonValue(formatUtcIso(*nextDate)) : QJsonValue()},
        {u"p_worked_on"_s, workedOnText(workedOn)}};
}

QCoro::Task<std::optional<QJsonObject>> SupabaseTaskSessionStore::logSession(QString nodeId, qint64 minutes,
    std::optional<QDateTime> nextDate, std::optional<QString> note, std::optional<qint64> remainingMinutes,
    QDate workedOn)
{
    try {
        const QJsonObject params = sessionParameters(nodeId, minutes, nextDate, note, remainingMinutes, workedOn);
        // client() is called inside the try, so a missing client is logged and rethrown just like
        // a failed request.
        co_return objectReply(co_await client().rpc(u"log_task_session"_s, params));
    } catch (...) {
        logStoreFailure(u"Error logging task session: "_s, std::current_exception());
        throw;
    }
}

QCoro::Task<std::optional<QJsonObject>> SupabaseTaskSessionStore::setStarted(QString nodeId, bool started)
{
    try {
        const QJsonObject params = startedParameters(nodeId, started);
        co_return objectReply(co_await client().rpc(u"set_node_started"_s, params));
    } catch (...) {
        logStoreFailure(u"Error setting node started: "_s, std::current_exception());
        throw;
    }
}

} // namespace kirt
