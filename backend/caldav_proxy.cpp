/*
 * Answers calendar calls for a signed-in user: it tests a CalDAV login or fetches the events of a
 * saved account for a window. A call enters at caldavProxy, which picks the handler by "action"; a
 * saved account is looked up together with its user before its password is unsealed. The handlers
 * then build an outbound client and a DavSession, and davRequest sends the WebDAV requests through
 * them. A fetch first discovers the calendar collections, then queries them one by one and passes
 * the texts to calendarItems. Failures travel up as exceptions and become reply codes in
 * connectionTest and fetchEvents. Tests and fetches share one hourly budget per user.
 */
#include "caldav_proxy.h"

#include "account_secret.h"

#include "backend_context.h"
#include "calendar_mail_rpcs.h"
#include "database.h"
#include "ical_events.h"
#include "outbound_address.h"
#include "outbound_http.h"
#include "registries.h"
#include "timestamp.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <optional>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Elements are matched by namespace address and local name, so the prefixes a server picks ("D:",
// "d:" or none) make no difference.
const QString davNs = u"DAV:"_s;
const QString caldavNs = u"urn:ietf:params:xml:ns:caldav"_s;
// Used when the settings have no "proxy.tests_per_hour". Fetches to servers the user has not
// reached yet draw on the same number.
constexpr int defaultTestsPerHour = 20;
// A server that lists more calendars than this is read only as far as this.
constexpr int maxCollections = 50;
// A multistatus deeper or larger than any calendar server writes is refused before its
// elements pile up: the reader keeps a frame per open element.
constexpr qsizetype maxXmlDepth = 32;
// Counted per document: the start element after the 200000th ends the reading with an error.
constexpr qint64 maxXmlElements = 200000;
// Calendar texts of one fetch, all collections together.
constexpr qsizetype maxCalendarBytes = 16 * 1024 * 1024;

// The connection test and all steps of discovery send this same body. Since each answer can carry
// all four properties, discovery can stop as soon as one of them already tells enough.
const QByteArray propfindBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:prop>"
                                "<D:resourcetype/><D:current-user-principal/><C:calendar-home-set/>"
                                "<C:supported-calendar-component-set/></D:prop></D:propfind>";

// What one <response> of a multistatus says.
struct DavResource {
    // Links stay as the server wrote them, often a bare path such as "/cal/work/"; linked()
    // resolves them against the address that gave the answer.
    QString href;
    bool calendar = false;
    QString principal;
    QString home;
    // Empty when the server did not say which components the collection takes; holdsEvents reads
    // that as "events too".
    QStringList components;
    QByteArray calendarData;
};

// Walks the XML once. A "response" element starts a new DavResource and what follows fills the
// last one, so elements before the first response are ignored. The list "open" holds the names of
// the elements around the current one; its last entry is the parent, which decides what an href
// means.
QList<DavResource> readMultistatus(const QByteArray &xml)
{
    QList<DavResource> resources;
    QXmlStreamReader reader(xml);
    QStringList open;
    qint64 elements = 0;
    // atEnd() also turns true after a parse error, so the loop ends on broken XML and the check
    // after it tells the two endings apart.
    while (!reader.atEnd()) {
        reader.readNext();
        // The test comes before the element is added to "open": with 32 elements open, the next
        // start element is refused.
        if (reader.isStartElement()
            && (open.size() >= maxXmlDepth || ++elements > maxXmlElements))
            throw OutboundError(u"conn_error"_s, u"answer_too_complex"_s);
        if (reader.isEndElement()) {
            if (!open.isEmpty())
                open.removeLast();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QString ns = reader.namespaceUri().toString();
        const QString name = reader.name().toString();
        const QString parent = open.isEmpty() ? QString() : open.last();
        if (ns == davNs && name == u"response") {
            resources.append(DavResource {});
        } else if (!resources.isEmpty() && ns == davNs && name == u"href") {
            // Reads up to and including the end tag, so this element must not be put on "open":
            // nothing would take it off again, and later elements would see a wrong parent.
            const QString href = reader.readElementText().trimmed();
            // The same tag serves three properties. An href inside "current-user-principal"
            // becomes the principal, one directly under "response" the resource's own address. Of
            // several calendar homes the first non-empty one is kept.
            if (parent == u"response")
                resources.last().href = href;
            else if (parent == u"current-user-principal")
                resources.last().principal = href;
            else if (parent == u"calendar-home-set" && resources.last().home.isEmpty())
                resources.last().home = href;
            continue; // readElementText consumed the end element
        } else if (!resources.isEmpty() && ns == caldavNs && name == u"calendar" && parent == u"resourcetype") {
            resources.last().calendar = true;
        } else if (!resources.isEmpty() && ns == caldavNs && name == u"comp") {
            // Upper case, because holdsEvents compares with "VEVENT" exactly.
            resources.last().components.append(reader.attributes().value(u"name"_s).toString().toUpper());
        } else if (!resources.isEmpty() && ns == caldavNs && name == u"calendar-data") {
            resources.last().calendarData = reader.readElementText().toUtf8();
            continue;
        }
        open.append(name);
    }
    // Covers an answer that is not XML or breaks off midway. The resources read so far are
    // dropped, so a cut answer is not taken for a shorter calendar list.
    if (reader.hasError())
        throw OutboundError(u"conn_error"_s, u"The server's answer could not be read: "_s + reader.errorString());
    return resources;
}

// Joins the two with a colon and encodes the UTF-8 bytes: user "ab" with password "cd" gives
// "Basic YWI6Y2Q=".
QByteArray basicAuthorization(const QString &username, const QString &password)
{
    return "Basic " + (username + u':' + password).toUtf8().toBase64();
}

// The calendar server's side of one account: its address, its user and its password.
struct DavSession {
    // Only a reference: the client has to outlive the session, so both users of this struct
    // declare it first in the same scope.
    OutboundClient &client;
    // The address of the account as saved or typed. linked() compares with this one, not with the
    // page a link was found on.
    QUrl origin;
    QByteArray authorization;
};

// One WebDAV request; 401 and other failures of the server become the tests' reason codes.
OutboundResponse davRequest(
    DavSession &session, const QByteArray &method, const QUrl &url, const QByteArray &depth, const QByteArray &body)
{
    OutboundRequest request;
    request.method = method;
    request.url = url;
    // The credentials go along with the first request already, without waiting for a 401. Depth
    // "0" asks about the address alone, "1" about its direct members as well.
    request.headers = {{"Authorization", session.authorization}, {"Depth", depth},
        {"Content-Type", "application/xml; charset=utf-8"}, {"User-Agent", "Kirt-Backend CalDAV"}};
    request.body = body;
    OutboundResponse response = session.client.send(request);
    // Kept apart from other statuses so that the user learns the login is at fault. A 404 instead
    // gives conn_http_status with the detail "404", and so does a redirect status that comes back
    // here.
    if (response.status == 401)
        throw OutboundError(u"conn_auth_failed_401"_s, QString());
    if (response.status < 200 || response.status > 299)
        throw OutboundError(u"conn_http_status"_s, QString::number(response.status));
    return response;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

// A link from the server, only when it stays on the account's server: the password goes
// nowhere else.
std::optional<QUrl> linked(const DavSession &session, const QUrl &base, const QString &href)
{
    // An empty link would resolve to the base address itself and make a property the server left
    // out look like a found one.
    if (href.isEmpty())
        return std::nullopt;
    const QUrl url = base.resolved(QUrl(href));
    if (!url.isValid() || !sameOrigin(url, session.origin))
        return std::nullopt;
    return url;
}

// A collection for tasks alone, with only VTODO listed, is left out here and costs no query.
bool holdsEvents(const DavResource &resource)
{
    return resource.calendar && (resource.components.isEmpty() || resource.components.contains(u"VEVENT"_s));
}

// The calendar collections of the account: the address itself when it is one; otherwise its
// user's principal, the principal's calendar home, and the home's collections that hold events.
QList<QUrl> discoverCalendars(DavSession &session, const QUrl &start)
{
    // Follows the address whose answer is in "self"; the relative links of that answer resolve
    // against it.
    QUrl at = start;
    QList<DavResource> found = readMultistatus(davRequest(session, "PROPFIND", at, "0", propfindBody).body);
    if (!found.isEmpty() && holdsEvents(found.first()))
        return {at};
    // value(0) gives an empty resource when the answer lists none, which leads on to the
    // well-known address below.
    DavResource self = found.value(0);
    if (self.principal.isEmpty() && self.home.isEmpty()) {
        at = start.resolved(QUrl(u"/.well-known/caldav"_s));
        self = readMultistatus(davRequest(session, "PROPFIND", at, "0", propfindBody).body).value(0);
    }
    std::optional<QUrl> home = linked(session, at, self.home);
    if (!home) {
        // One more request, made only when the answer named no usable home. A principal on another
        // server is passed over like a missing one.
        if (const std::optional<QUrl> principal = linked(session, at, self.principal)) {
            const DavResource described
                = readMultistatus(davRequest(session, "PROPFIND", *principal, "0", propfindBody).body).value(0);
            home = linked(session, *principal, described.home);
        }
    }
    // With no home found, the last address asked is listed itself, which still finds calendars
    // lying directly below it.
    const QUrl listed = home.value_or(at);
    QList<QUrl> calendars;
    // A listing of depth 1 normally includes the listed collection itself; holdsEvents drops it
    // unless it is a calendar.
    for (const DavResource &resource :
        readMultistatus(davRequest(session, "PROPFIND", listed, "1", propfindBody).body)) {
        if (!holdsEvents(resource))
            continue;
        if (const std::optional<QUrl> url = linked(session, listed, resource.href)) {
            if (!calendars.contains(*url))
                calendars.append(*url);
        }
        // Counts the calendars kept, not the resources read, so folders and task lists do not use
        // up the limit.
        if (calendars.size() >= maxCollections)
            break;
    }
    return calendars;
}

// The compact UTC form the CalDAV query takes: 0 gives "19700101T000000Z".
QString basicUtc(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

// The events of one collection in the window, with the server asked to expand recurrences
// (servers that cannot send the master event with its rule; the reader expands those).
QList<QByteArray> queryCalendar(DavSession &session, const QUrl &collection, qint64 startSecs, qint64 endSecs)
{
    // basicUtc yields digits, "T" and "Z" for these times, so the values go into the XML
    // attributes unescaped.
    const QByteArray range = "start=\"" + basicUtc(startSecs).toLatin1() + "\" end=\"" + basicUtc(endSecs).toLatin1()
        + "\"";
    // The window stands in the query twice: the filter picks the events that touch it, and
    // "expand" limits the instances sent back for them.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<C:calendar-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                            "<D:prop><D:getetag/><C:calendar-data><C:expand "
        + range
        + "/></C:calendar-data></D:prop>"
          "<C:filter><C:comp-filter name=\"VCALENDAR\"><C:comp-filter name=\"VEVENT\"><C:time-range "
        + range + "/></C:comp-filter></C:comp-filter></C:filter></C:calendar-query>";
    QList<QByteArray> calendars;
    for (const DavResource &resource : readMultistatus(davRequest(session, "REPORT", collection, "1", body).body)) {
        if (!resource.calendarData.isEmpty())
            calendars.append(resource.calendarData);
    }
    return calendars;
}

// A failed test is still status 200; the app tells the cases apart by "success" and the reason
// code in "message".
HttpResponse outcome(bool success, const QString &message, const QString &detail = {})
{
    return HttpResponse::json(
        200, QJsonObject {{u"success"_s, success}, {u"message"_s, message}, {u"detail"_s, detail}});
}

struct StoredAccount {
    QString serverUrl;
    QString username;
};

// The user is part of the condition, so an id of somebody else and an id that does not exist give
// the same empty result.
std::optional<StoredAccount> ownedAccount(BackendContext &ctx, const Caller &caller, const QString &accountId)
{
    const std::optional<Database::Row> row
        = ctx.db().selectOne(u"SELECT server_url, username FROM calendar_accounts WHERE id = ? AND user_id = ?"_s,
            {accountId, caller.userId});
    if (!row)
        return std::nullopt;
    return StoredAccount {row->at(0).toString(), row->at(1).toString()};
}

// Also the key under which fetches are charged for new servers, which is why the two share one
// budget.
QString testKey(const Caller &caller)
{
    return u"caldav-test:"_s + caller.userId;
}

int testsPerHour(BackendContext &ctx)
{
    return int(ctx.config().integer(u"proxy.tests_per_hour"_s, defaultTestsPerHour));
}

// A PROPFIND of the address with the credentials: any 2xx answer means the server took them.
HttpResponse connectionTest(BackendContext &ctx, const Caller &caller, const QString &serverUrl,
    const QString &username, const QString &password)
{
    // Charged before any request goes out, so failed tests count too. Calls refused earlier, for a
    // missing password or an unknown account, do not get here and cost nothing.
    if (!ctx.limiter().allow(testKey(caller), testsPerHour(ctx), 3600, ctx.clock().nowMicros()))
        return outcome(false, u"conn_test_rate_limited"_s);
    OutboundPolicy policy = OutboundPolicy::fromConfig(ctx.config());
    // A test is charged as a test; the servers it reached are then known to later fetches.
    const QString userId = caller.userId;
    // Returns true without asking the limiter because the test was charged above. It has to be set
    // before the policy moves into the client.
    policy.admitTarget = [&ctx, userId](const QString &host, int port) {
        rememberOutboundTarget(ctx.limiter(), userId, host, port, ctx.clock().nowMicros());
        return true;
    };
    OutboundClient client(std::move(policy));
    // Strict parsing makes a malformed address invalid instead of letting QUrl repair it into a
    // different one.
    const QUrl url(serverUrl.trimmed(), QUrl::StrictMode);
    DavSession session {client, url, basicAuthorization(username, password)};
    try {
        davRequest(session, "PROPFIND", url, "0", propfindBody);
        return outcome(true, u"conn_ok"_s);
    } catch (const OutboundError &error) {
        return outcome(false, error.code, error.detail);
    }
}

// Missing or non-text fields read as empty strings and end at the check. The name is trimmed for
// that check only and sent as typed.
HttpResponse testTyped(FunctionCall &call, const QJsonObject &body)
{
    const QString serverUrl = body.value(u"serverUrl"_s).toString();
    const QString username = body.value(u"username"_s).toString();
    const QString password = body.value(u"password"_s).toString();
    if (username.trimmed().isEmpty() || password.isEmpty())
        return outcome(false, u"conn_missing_credentials"_s);
    return connectionTest(call.ctx, call.caller, serverUrl, username, password);
}

HttpResponse testStored(FunctionCall &call, const QJsonObject &body)
{
    const QString accountId = body.value(u"accountId"_s).toString();
    if (accountId.isEmpty())
        return outcome(false, u"conn_missing_account_id"_s);
    const std::optional<StoredAccount> account = ownedAccount(call.ctx, call.caller, accountId);
    if (!account)
        return outcome(false, u"conn_calendar_account_not_found"_s);
    const std::optional<QString> password = unsealAccountSecret(call.ctx, u"calendar"_s, accountId, call.caller.userId);
    if (!password)
        return outcome(false, u"conn_missing_credentials"_s);
    return connectionTest(call.ctx, call.caller, account->serverUrl, account->username, *password);
}

HttpResponse fetchFailure(const QString &code, const QString &detail = {})
{
    return HttpResponse::json(
        200, QJsonObject {{u"success"_s, false}, {u"message"_s, code}, {u"detail"_s, detail}});
}

// Checks everything it can before the first request: the id, the owner, the window, the password.
// The collections then count as one result; if one of them fails, the call fails and returns no
// partial events.
HttpResponse fetchEvents(FunctionCall &call, const QJsonObject &body)
{
    BackendContext &ctx = call.ctx;
    const QString accountId = body.value(u"accountId"_s).toString();
    if (accountId.isEmpty())
        return fetchFailure(u"conn_missing_account_id"_s);
    const std::optional<StoredAccount> account = ownedAccount(ctx, call.caller, accountId);
    if (!account)
        return fetchFailure(u"conn_calendar_account_not_found"_s);
    const std::optional<qint64> start = parseTimestampMicros(body.value(u"startDate"_s).toString());
    const std::optional<qint64> end = parseTimestampMicros(body.value(u"endDate"_s).toString());
    if (!start || !end || *end <= *start)
        return fetchFailure(u"conn_invalid_window"_s, u"startDate and endDate must be ISO times in order"_s);
    const std::optional<QString> password = unsealAccountSecret(ctx, u"calendar"_s, accountId, call.caller.userId);
    if (!password)
        return fetchFailure(u"conn_missing_credentials"_s);

    OutboundPolicy policy = OutboundPolicy::fromConfig(ctx.config());
    const QString budgetKey = testKey(call.caller);
    const int budget = testsPerHour(ctx);
    const QString userId = call.caller.userId;
    // Unlike a test, a fetch is charged only for a server new to this user; one already reached
    // stays reachable when the budget is spent.
    policy.admitTarget = [&ctx, budgetKey, budget, userId](const QString &host, int port) {
        return admitOutboundTarget(ctx.limiter(), budgetKey, budget, userId, host, port, ctx.clock().nowMicros());
    };
    OutboundClient client(std::move(policy));
    const QUrl url(account->serverUrl.trimmed(), QUrl::StrictMode);
    DavSession session {client, url, basicAuthorization(account->username, *password)};
    const qint64 startSecs = *start / 1000000;
    // The start is cut to the whole second and the end rounded up, so rounding does not lose part
    // of the window: 10.5 s to 20.000001 s becomes 10 to 21, while an end of exactly 20 s stays
    // 20.
    const qint64 endSecs = (*end + 999999) / 1000000;
    try {
    QList<QByteArray> calendars;
        qsizetype calendarBytes = 0;
        for (const QUrl &collection : discoverCalendars(session, url)) {
            for (QByteArray &calendar : queryCalendar(session, collection, startSecs, endSecs)) {
                // Added up across collections and checked before the text is kept, so many small
                // calendars meet the same limit as one large one.
                calendarBytes += calendar.size();
                if (calendarBytes > maxCalendarBytes)
                    throw OutboundError(u"conn_error"_s, u"answer_too_large"_s);
                calendars.append(std::move(calendar));
            }
        }
        // Expanding what the servers sent keeps to the call's deadline as well.
        ExpansionBudget budget;
        // Takes the shorter of what is left of the client's time and the budget's own deadline.
        budget.deadline = QDeadlineTimer(std::min<qint64>(client.remainingMs(), budget.deadline.remainingTime()));
        QJsonArray events;
        QStringList truncated;
        // The user name is handed over as the user's address, by which the reader finds their own
        // answer among the attendees.
        for (const CalendarItem &item :
            calendarItems(calendars, startSecs, endSecs, account->username.trimmed(), budget, &truncated))
            events.append(item.toJson());
        QJsonObject answer {{u"success"_s, true}, {u"events"_s, events}};
        // Series with more instances than one series may have arrive cut; the answer says which.
        if (!truncated.isEmpty())
            answer.insert(u"truncated_series"_s, QJsonArray::fromStringList(truncated));
        return HttpResponse::json(200, answer);
    } catch (const OutboundError &error) {
        return fetchFailure(error.code, error.detail);
    } catch (const CalendarLimitError &error) {
        return fetchFailure(u"conn_error"_s, error.reason);
    }
}

HttpResponse caldavProxy(FunctionCall &call)
{
    // The app shows its own text for this code, as for the mail proxy.
    if (!call.caller.isUser)
        return HttpResponse::json(401, QJsonObject {{u"message"_s, u"conn_not_signed_in"_s}});
    // A body that is no JSON object becomes an empty one, has no action and ends in the 400 below.
    const QJsonObject body = call.body.toObject();
    const QString action = body.value(u"action"_s).toString();
    if (action == u"fetch_events")
        return fetchEvents(call, body);
    if (action == u"test")
        return testTyped(call, body);
    if (action == u"test_stored")
        return testStored(call, body);
    return HttpResponse::json(400, QJsonObject {{u"message"_s, u"conn_unknown_action"_s}, {u"detail"_s, action}});
}

} // namespace

void registerCaldavProxy(BackendContext &ctx)
{
    EdgeFunction proxy;
    proxy.handler = caldavProxy;
    // Lets calls without a signed-in user reach the handler, which answers them with its own 401
    // text.
    proxy.handlesAnonymous = true;
    ctx.functions().add(u"caldav-proxy"_s, proxy);
}

} // namespace kirt::backend
