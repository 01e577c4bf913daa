/*
 * Turns the admin console's operations into backend requests and their replies into model objects.
 * Most of them go through _call(), which posts an action name with its parameters to one edge
 * function and gives back the JSON object of a 200 reply. The rest are database RPCs on the shared
 * client: changes go through _callRefusable(), which turns a backend refusal into AdminError,
 * while the two reads call the client directly and handle failure in their own ways.
 * SupabaseService must have a client before these methods are used. Nothing is cached, so each
 * fetch asks the backend again.
 */
#include "integrations/admin_service.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/edge_function.h"
#include "integrations/picked_attachment.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "models/admin_dashboard_metrics.h"
#include "models/admin_mail.h"
#include "models/admin_revenue.h"
#include "models/admin_user.h"
#include "models/admin_user_detail.h"
#include "models/admin_values.h"
#include "models/app_announcement.h"
#include "models/row_codec.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString dashboardFunction = u"admin-dashboard"_s;
// The console looks at the last month of sign-ups.
constexpr qint64 funnelDays = 30;

// The objects of a reply list; an entry of any other kind fails the whole read.
QList<QJsonObject> objectsOf(const QJsonObject &reply, const QString &key)
{
    // A missing key, or a value that is not a list, reads as an empty list because toArray() then
    // returns an empty array. For example {"users": 5} gives no objects, whereas {"users": [{},
    // 3]} throws at the 3.
    QList<QJsonObject> objects;
    for (const QJsonValue &entry : reply.value(key).toArray()) {
        if (!entry.isObject())
            throw RowTypeError(key, u"a list of objects"_s);
        objects.append(entry.toObject());
    }
    return objects;
}

// Both platforms' release RPCs take the same three parameter names, so a change here affects
// Windows and Mac alike. Empty strings are passed on as they are and left to the backend to judge.
QJsonObject releaseParameters(const QString &latest, const QString &minimum, const QString &downloadUrl)
{
    return {{u"p_latest"_s, latest}, {u"p_min"_s, minimum}, {u"p_url"_s, downloadUrl}};
}

} // namespace

// The text is stored as UTF-8, which is what message() decodes again, so characters outside ASCII
// survive the trip through std::runtime_error.
AdminError::AdminError(const QString &message) : std::runtime_error(message.toStdString())
{ }

QString AdminService::authCallbackAddress()
{
    return SupabaseService::requireClient().endpoint(u"/auth/v1/callback"_s).toString();
}

// Returns normally for status 200 and throws otherwise, so callers that need no data can ignore
// the result. Both arguments are taken by value: the coroutine outlives the caller's expression
// and changes the parameters before sending them.
QCoro::Task<QJsonObject> AdminService::_call(QString action, QJsonObject parameters)
{
    // Inserted last, so the action replaces an entry of the same name that a caller might have put
    // into the parameters.
    parameters.insert(u"action"_s, action);
    FunctionResponse response;
    try {
        response = co_await invokeEdgeFunction(dashboardFunction, parameters);
    } catch (const EdgeFunctionError &error) {
        // The backend refuses with a status outside 2xx and its reason as "message"
        // ("admin_required", "cannot_delete_self"): the operator reads that reason, not the
        // transport's wording. Without a reason (no connection) the error passes unchanged.
        const QString reason = adminvalue::text(error.details().toObject(), u"message"_s);
        // A bare throw passes on the caught exception with its own type, so callers can still tell
        // a transport failure from a refusal.
        if (reason.isEmpty())
            throw;
        throw AdminError(reason);
    }
    // A body that is not a JSON object becomes an empty one. With status 200 that is no error at
    // this point: the caller gets an object without keys and decides what missing values mean.
    const QJsonObject reply = response.kind == FunctionResponse::Kind::Json && response.json.isObject()
        ? response.json.toObject()
        : QJsonObject();
    // Any other success status means the function did not do what the console asked.
    if (response.status == 200)
        co_return reply;
    // Reached for a success status other than 200. Without a message the text is composed, so
    // action "send_email" with status 202 gives "admin_send_email_failed_202".
    QString message = adminvalue::text(reply, u"message"_s);
    if (message.isEmpty())
        message = u"admin_"_s + action + u"_failed_"_s + QString::number(response.status);
    throw AdminError(message);
}

QCoro::Task<QString> AdminService::fetchAppVersion()
{
    const QJsonObject reply = co_await _call(u"get_settings"_s);
    co_return adminvalue::text(reply, u"app_version"_s);
}

QCoro::Task<void> AdminService::setAppVersion(QString version)
{
    const QJsonObject parameters {{u"app_version"_s, version}};
    co_await _call(u"set_version"_s, parameters);
}

QCoro::Task<QList<AdminUser>> AdminService::fetchUsers()
{
    const QJsonObject reply = co_await _call(u"list_users"_s);
    QList<AdminUser> users;
    // Both groups come from the same reply, and the order of this list decides the order of the
    // result. Because objectsOf() throws on a malformed entry, the caller gets the complete list
    // or an error, not a shortened one.
    for (const QString &group : {u"users"_s, u"guests"_s}) {
        for (const QJsonObject &entry : objectsOf(reply, group))
            users.append(AdminUser::fromJson(entry));
    }
    co_return users;
}

QCoro::Task<AdminUserDetail> AdminService::fetchUserDetail(QString userId)
{
    const QJsonObject parameters {{u"user_id"_s, userId}};
    const QJsonObject reply = co_await _call(u"user_detail"_s, parameters);
    // A reply without "detail" is decoded from an empty object and does not count as a failure
    // here.
    co_return AdminUserDetail::fromJson(reply.value(u"detail"_s).toObject());
}

QCoro::Task<std::optional<AdminDashboardMetrics>> AdminService::fetchMetrics()
{
    const QJsonObject reply = co_await _call(u"metrics"_s);
    const QJsonValue metrics = reply.value(u"metrics"_s);
    // The metrics object alone decides between a result and none. A missing "series" or
    // "security_events" turns into an empty array and still yields metrics.
    if (!metrics.isObject())
        co_return std::nullopt;
    co_return AdminDashboardMetrics::fromJson(
        metrics.toObject(), reply.value(u"series"_s).toArray(), reply.value(u"security_events"_s).toArray());
}

QCoro::Task<std::optional<QList<AdminMail>>> AdminService::fetchMailLog()
{
    const QJsonObject reply = co_await _call(u"mail_log"_s);
    // Compares with the JSON value true itself, so a missing key, the number 1 or the string
    // "true" all mean that there is no log. An available log without mails gives an empty list
    // instead.
    if (reply.value(u"available"_s) != QJsonValue(true))
        co_return std::nullopt;
    QList<AdminMail> mails;
    for (const QJsonObject &entry : objectsOf(reply, u"mails"_s))
        mails.append(AdminMail::fromJson(entry));
    co_return mails;
}

QCoro::Task<qint64> AdminService::sendEmail(QString subject, QString body, QStringList userIds)
{
    const QJsonObject parameters {
        {u"user_ids"_s, QJsonArray::fromStringList(userIds)}, {u"subject"_s, subject}, {u"body"_s, body}};
    const QJsonObject reply = co_await _call(u"send_email"_s, parameters);
    const qsizetype failed = reply.value(u"failed"_s).toArray().size();
    // Checked before the sent count is read, because a partial failure is reported as an error.
    // With two entries in "failed" the message ends in ":2". Repeating the call with the same list
    // would mail the successful recipients again.
    if (failed > 0)
        throw AdminError(u"admin_mail_partial_failure:"_s + QString::number(failed));
    co_return adminvalue::strictCount(reply, u"sent"_s);
}

// The reply's content is not needed: a return from _call() already means status 200, and a refusal
// such as "weak_password" arrives as AdminError.
QCoro::Task<void> AdminService::createUser(QString email, QString password)
{
    const QJsonObject parameters {{u"email"_s, email}, {u"password"_s, password}};
    co_await _call(u"create_user"_s, parameters);
}

QCoro::Task<void> AdminService::deleteUser(QString userId)
{
    const QJsonObject parameters {{u"user_id"_s, userId}};
    co_await _call(u"delete_user"_s, parameters);
}

QCoro::Task<void> AdminService::resendEmailConfirmation(QString email)
{
    // The address is built from the client's own endpoint, so the link in the mail leads to the
    // same backend that sent it.
    const QJsonObject parameters {{u"email"_s, email}, {u"redirect_to"_s, authCallbackAddress()}};
    co_await _call(u"resend_confirmation"_s, parameters);
}

QCoro::Task<QList<AppAnnouncement>> AdminService::fetchAnnouncements()
{
    const QJsonObject reply = co_await _call(u"list_announcements"_s);
    QList<AppAnnouncement> announcements;
    for (const QJsonObject &entry : objectsOf(reply, u"announcements"_s))
        announcements.append(AppAnnouncement::fromJson(entry));
    co_return announcements;
}

QCoro::Task<void> AdminService::saveAnnouncement(AppAnnouncement announcement, bool republish)
{
    // The announcement itself decides which fields are sent; the republish flag is handed to it
    // and travels in the same request.
    const QJsonObject parameters = announcement.toSaveJson(republish);
    co_await _call(u"save_announcement"_s, parameters);
}

QCoro::Task<void> AdminService::deleteAnnouncement(QString announcementId)
{
    const QJsonObject parameters {{u"id"_s, announcementId}};
    co_await _call(u"delete_announcement"_s, parameters);
}

QCoro::Task<QString> AdminService::uploadAnnouncementImage(PickedAttachment file)
{
    // JSON cannot carry raw bytes, so the image goes as Base64 text, four characters for three
    // bytes: a 16-byte file becomes 24 characters. Base64 is plain ASCII, so the Latin-1
    // conversion loses nothing.
    const QJsonObject parameters {
        {u"mime_type"_s, file.mimeType}, {u"data_base64"_s, QString::fromLatin1(file.bytes.toBase64())}};
    const QJsonObject reply = co_await _call(u"upload_announcement_image"_s, parameters);
    co_return adminvalue::text(reply, u"url"_s);
}

QCoro::Task<AdminRevenueSummary> AdminService::fetchRevenue()
{
    const QJsonObject reply = co_await _call(u"revenue"_s);
    // The summary is read from the whole reply, not from a nested key, and the current time is
    // handed in so that the parser does not have to read the clock.
    co_return AdminRevenueSummary::fromJson(reply, QDateTime::currentDateTime());
}

QCoro::Task<QJsonObject> AdminService::syncPaddle()
{
    co_return co_await _call(u"sync_paddle"_s);
}

// Calls the client directly, without the translation in _callRefusable(), so a refusal reaches the
// caller as BackendError and not as AdminError.
QCoro::Task<QSet<QString>> AdminService::fetchAdminIds()
{
    const QJsonValue result = co_await SupabaseService::requireClient().rpc(u"admin_list_admins"_s);
    QSet<QString> ids;
    // A null entry is kept as an empty string, and since the result is a set, several of them
    // count once.
    for (const QJsonValue &id : result.toArray())
        ids.insert(id.isNull() ? QString() : row::valueText(id));
    co_return ids;
}

// For RPCs whose refusal the operator should read. The reply is dropped, and failures other than
// BackendError pass through with their own type. Moving both arguments is fine because the
// coroutine owns them and uses them once.
QCoro::Task<void> AdminService::_callRefusable(QString rpc, QJsonObject parameters)
{
    try {
        co_await SupabaseService::requireClient().rpc(std::move(rpc), std::move(parameters));
    } catch (const BackendError &error) {
        // The operator reads the backend's own reason ("last_admin", "url_not_https").
        throw AdminError(error.message());
    }
}

QCoro::Task<void> AdminService::setAdmin(QString userId, bool makeAdmin)
{
    const QJsonObject parameters {{u"p_user"_s, userId}, {u"p_is_admin"_s, makeAdmin}};
    co_await _callRefusable(u"admin_set_admin"_s, parameters);
}

// Unlike the other reads, this one does not throw for a failed request or a malformed reply. The
// checks below throw inside the try block on purpose, so that they end in the same handler as a
// failed request and get logged.
QCoro::Task<std::optional<QList<std::pair<QString, qint64>>>> AdminService::fetchProductFunnel()
{
    const QJsonObject parameters {{u"p_days"_s, funnelDays}};
    try {
        const QJsonValue result = co_await SupabaseService::requireClient().rpc(u"admin_product_funnel"_s, parameters);
        if (!result.isArray())
            throw RowTypeError(u"admin_product_funnel"_s, u"a list"_s);
        QList<std::pair<QString, qint64>> steps;
        for (const QJsonValue &entry : result.toArray()) {
            if (!entry.isObject())
                throw RowTypeError(u"admin_product_funnel"_s, u"a list of objects"_s);
            const QJsonObject step = entry.toObject();
            const auto accounts = row::integerPart(step.value(u"accounts"_s));
            // One step without a usable number discards the steps already collected, so the
            // console does not show a funnel with a gap in it.
            if (!accounts)
                throw RowTypeError(u"accounts"_s, u"a number"_s);
            steps.append({adminvalue::text(step, u"step"_s), *accounts});
        }
        co_return steps;
    } catch (...) {
        // std::current_exception() has to be called inside the handler, where the exception is
        // still being handled. Control then leaves the block and reaches the empty result below.
        logStoreFailure(u"Error loading the product funnel: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> AdminService::setWindowsRelease(QString latest, QString minimum, QString downloadUrl)
{
    const QJsonObject parameters = releaseParameters(latest, minimum, downloadUrl);
    co_await _callRefusable(u"admin_set_windows_release"_s, parameters);
}

// Differs from the Windows variant in the RPC name alone; the two releases are set independently
// of each other.
QCoro::Task<void> AdminService::setMacRelease(QString latest, QString minimum, QString downloadUrl)
{
    const QJsonObject parameters = releaseParameters(latest, minimum, downloadUrl);
    co_await _callRefusable(u"admin_set_mac_release"_s, parameters);
}

} // namespace kirt
