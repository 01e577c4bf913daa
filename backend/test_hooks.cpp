/*
 * Gives tests control over a running server: they can move its clock, read the outbox, create
 * users, load whole fixtures and make chosen requests fail. handleTestHook selects the action by
 * exact path and method. The hooks that create users, fixture rows, authorizations or calendar
 * data work inside a transaction that is committed just before the answer, so an exception leaves
 * before the commit. The texts for injected failures are the one state kept in memory here: one
 * request sets them and injectedFailure compares later requests with them.
 */
#include "test_hooks.h"

#include "account_rpcs.h"
#include "accounts.h"
#include "admin_dashboard.h"
#include "backend_context.h"
#include "calendar_connections.h"
#include "crypto.h"
#include "operator_rpcs.h"
#include "oauth_consent.h"
#include "rest_handler.h"
#include "rest_query.h"
#include "schema.h"
#include "storage_service.h"
#include "workspace_rpcs.h"

#include <QJsonArray>
#include <QMutex>
#include <QSaveFile>
#include <QUrl>

#include <atomic>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Also handed to readObjectBody as its error maker, so an unreadable body and a wrong field are
// reported in the same form.
HttpError badBody(const QString &reason)
{
    return jsonError(400, QJsonObject {{u"message"_s, reason}});
}

// One server runs per process, so the texts live with the process; any worker thread may
// read or set them.
QMutex failingTextsMutex;
// Read and written only with failingTextsMutex held.
QStringList failingTextsList;
// Set while the list holds texts: every request asks, and the workers need not queue for the
// lock to learn that it is empty.
std::atomic<bool> anyFailingTexts {false};

// Returns a copy, so the caller can go through the texts without holding the lock. A request that
// runs while the list is being changed may see either the old or the new one.
QStringList failingTexts()
{
    if (!anyFailingTexts.load(std::memory_order_acquire))
        return {};
    const QMutexLocker locker(&failingTextsMutex);
    return failingTextsList;
}

void setFailingTextsList(const QStringList &texts)
{
    const QMutexLocker locker(&failingTextsMutex);
    failingTextsList = texts;
    // Set after the list and still under the lock. Otherwise two calls at once, one with texts and
    // one with none, could leave the flag of one beside the list of the other.
    anyFailingTexts.store(!texts.isEmpty(), std::memory_order_release);
}

// Replaces the whole list; an empty or absent "containing" clears it. The list is set only after
// every entry has been checked, so a bad entry leaves the earlier texts in force.
HttpResponse setFailingTexts(const HttpRequest &request)
{
    QStringList texts;
    for (const QJsonValue &text : readObjectBody(request, badBody).value(u"containing"_s).toArray()) {
        // An empty text is contained in every string, so it would make every request fail.
        if (!text.isString() || text.toString().isEmpty())
            throw badBody(u"containing must be a list of non-empty texts"_s);
        texts.append(text.toString());
    }
    setFailingTextsList(texts);
    return HttpResponse::json(200, QJsonObject {{u"containing"_s, QJsonArray::fromStringList(texts)}});
}

QJsonObject readObject(const HttpRequest &request)
{
    return readObjectBody(request, badBody);
}

// Runs several statements that belong together, so the caller must have a transaction open, as
// both callers here do. Without other values in the spec a user is confirmed, and one without an
// email is anonymous.
QString createFixtureUser(BackendContext &ctx, const QJsonObject &spec)
{
    NewUser user;
    user.email = spec.value(u"email"_s).toString();
    user.password = spec.value(u"password"_s).toString();
    user.userMetadata = spec.value(u"user_metadata"_s).toObject();
    user.confirmed = spec.value(u"confirmed"_s).toBool(true);
    user.anonymous = spec.value(u"anonymous"_s).toBool(user.email.isEmpty());
    if (!user.email.isEmpty() && findUserByEmail(ctx, user.email))
        throw jsonError(409, QJsonObject {{u"message"_s, u"user_already_exists"_s}});
    QString id = createUser(ctx, user);
    const QString wanted = spec.value(u"id"_s).toString();
    // createUser picks the id itself, so a wanted id is written over it afterwards. This has to
    // come before the admin and workspace steps, which store or use the id, and the identity rows
    // must be moved along with the user.
    if (!wanted.isEmpty()) {
        ctx.db().exec(u"UPDATE users SET id = ? WHERE id = ?"_s, {wanted, id});
        ctx.db().exec(u"UPDATE identities SET user_id = ?, provider_id = ? WHERE user_id = ?"_s, {wanted, wanted, id});
        id = wanted;
    }
    if (spec.contains(u"created_at"_s))
        ctx.db().exec(u"UPDATE users SET created_at = ? WHERE id = ?"_s, {spec.value(u"created_at"_s).toString(), id});
    if (spec.value(u"admin"_s).toBool())
        grantAdmin(ctx, id, {});
    if (spec.value(u"personal_workspace"_s).toBool())
        ensurePersonalWorkspace(ctx, id);
    return id;
}

HttpResponse outbox(BackendContext &ctx)
{
    QJsonArray messages;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT id, kind, recipient, subject, body, created_at FROM outbox ORDER BY id"_s))
        messages.append(QJsonObject {{u"id"_s, row.at(0).toLongLong()}, {u"kind"_s, row.at(1).toString()},
            {u"to"_s, row.at(2).toString()}, {u"subject"_s, row.at(3).toString()}, {u"body"_s, row.at(4).toString()},
            {u"created_at"_s, row.at(5).toString()}});
    return HttpResponse::json(200, messages);
}

HttpResponse setClock(BackendContext &ctx, const HttpRequest &request)
{
    const QJsonValue offset = readObject(request).value(u"offset_seconds"_s);
    // Refuses a missing value as well as a number sent as text, such as "3600".
    if (!offset.isDouble())
        throw jsonError(400, QJsonObject {{u"message"_s, u"offset_seconds must be a number"_s}});
    // The new offset takes the place of the old one, so 0 returns to real time. Fractions are cut
    // off: 1.9 becomes 1.
    ctx.clock().setOffsetSeconds(qint64(offset.toDouble()));
    // The hourly work runs at once on the moved clock, as the hour would have brought it.
    deleteExpiredGuests(ctx);
    return HttpResponse::json(
        200, QJsonObject {{u"offset_seconds"_s, ctx.clock().offsetSeconds()}, {u"now"_s, ctx.now()}});
}

HttpResponse createTestUser(BackendContext &ctx, const HttpRequest &request)
{
    const QJsonObject spec = readObject(request);
    Transaction transaction(ctx.db());
    const QString id = createFixtureUser(ctx, spec);
    QJsonObject reply {{u"user"_s, userObject(ctx, *loadUser(ctx, id))}};
    // A session is started unless the spec says "session": false. It shares the transaction with
    // the user, so neither is committed without the other.
    if (spec.value(u"session"_s).toBool(true))
        reply.insert(u"session"_s, startSession(ctx, id, u"aal1"_s, {u"password"_s}));
    transaction.commit();
    return HttpResponse::json(200, reply);
}

} // namespace

// Loads users, rows, announcements, admin rows and stored objects in that order, under one
// transaction. Returns the new user ids by email, which lets a test refer to users whose ids it
// did not choose.
QJsonObject loadFixture(BackendContext &ctx, const QJsonObject &fixture)
{
    QJsonObject ids;
    Transaction transaction(ctx.db());
    int guest = 0;
    for (const QJsonValue &spec : fixture.value(u"users"_s).toArray()) {
        const QString id = createFixtureUser(ctx, spec.toObject());
        const QString email = spec.toObject().value(u"email"_s).toString();
        // Users without an email are numbered on their own: two of them become "guest0" and
        // "guest1", however many named users stand between them.
        ids.insert(email.isEmpty() ? u"guest%1"_s.arg(guest++) : email, id);
    }
    const QJsonObject rows = fixture.value(u"rows"_s).toObject();
    // Memberships and workspaces first, so later rows can rely on them.
    QStringList order = rows.keys();
    // The keys come in alphabetical order, and the stable sort keeps it within a rank. For example
    // app_settings, workspace_members, workspaces becomes workspaces, workspace_members,
    // app_settings.
    std::stable_sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
        const auto rank = [](const QString &t) { return t == u"workspaces" ? 0 : t == u"workspace_members" ? 1 : 2; };
        return rank(a) < rank(b);
    });
    for (const QString &tableName : order) {
        // The name comes from the request and later becomes part of an SQL text, so it must first
        // be found in the schema.
        const Table *table = Schema::instance().table(tableName);
        if (!table)
            throw jsonError(400, QJsonObject {{u"message"_s, QString(u"unknown table "_s + tableName)}});
        // The operators' single rows replace the ones a fresh server starts with.
        if (tableName == u"app_settings" || tableName == u"app_maintenance")
            ctx.db().exec(u"DELETE FROM "_s + quoteIdentifier(tableName));
        // Connection tokens are sealed on the way in, as a real connection stores them.
        const bool connection = tableName == u"google_connections" || tableName == u"m365_connections";
        for (const QJsonValue &row : rows.value(tableName).toArray()) {
            if (connection)
                insertConnectionRow(ctx, *table, row.toObject());
            else
                insertTableRow(ctx, *table, row.toObject(), {});
        }
    }
    for (const QJsonValue &announcement : fixture.value(u"announcements"_s).toArray())
        insertAnnouncement(ctx, announcement.toObject());
    insertAdminFixtureRows(ctx, fixture);
    for (const QJsonValue &value : fixture.value(u"objects"_s).toArray()) {
        const QJsonObject object = value.toObject();
        const QString bucket = object.value(u"bucket"_s).toString();
        const QString path = object.value(u"path"_s).toString();
        // Fixture objects bypass the upload handler, so the key rules are applied here. The bucket
        // must be one non-empty segment, but it is not compared with a list of known buckets.
        if (!isValidObjectPath(path) || bucket.contains(u'/') || bucket.isEmpty())
            throw jsonError(400, QJsonObject {{u"message"_s, u"bad object path"_s}});
        const QByteArray bytes = QByteArray::fromBase64(object.value(u"data_base64"_s).toString().toLatin1());
        const QString now = ctx.now();
        // Unlike an upload to node-files, a fixture may replace an object that is already there.
        // The row then gets a new id and has no owner.
        ctx.db().exec(u"INSERT OR REPLACE INTO storage_objects (bucket, path, id, owner, size, content_type, "
                      u"cache_control, created_at, updated_at) VALUES (?, ?, ?, NULL, ?, ?, 'max-age=3600', ?, ?)"_s,
            {bucket, path, crypto::uuid(), bytes.size(),
                object.value(u"content_type"_s).toString(u"application/octet-stream"_s), now, now});
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves an earlier file whole. The exception then also keeps the row above from being
        // committed.
        QSaveFile file(ctx.storageFilePath(bucket, path));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error("cannot write a fixture object");
    }
    transaction.commit();
    return ids;
}

HttpResponse handleTestHook(BackendContext &ctx, const HttpRequest &request, const QString &path)
{
    const QByteArray &method = request.method;
    if (path == u"health" && method == "GET")
        return HttpResponse::json(200, QJsonObject {{u"ok"_s, true}, {u"now"_s, ctx.now()}});
    if (path == u"outbox" && method == "GET")
        return outbox(ctx);
    if (path == u"clock" && method == "POST")
        return setClock(ctx, request);
    if (path == u"users" && method == "POST")
        return createTestUser(ctx, request);
    if (path == u"fail_requests" && method == "POST")
        return setFailingTexts(request);
    if (path == u"oauth/authorizations" && method == "POST") {
        Transaction transaction(ctx.db());
        const QJsonObject answer = createTestAuthorization(ctx, readObject(request));
        transaction.commit();
        return HttpResponse::json(200, answer);
    }
    // Both calendar paths share one handler, which receives the path to tell them apart.
    if ((path == u"calendar_connections" || path == u"calendar_provider") && method == "POST") {
        Transaction transaction(ctx.db());
        HttpResponse answer = handleCalendarTestHook(ctx, request, path);
        transaction.commit();
        return answer;
    }
    if (path == u"fixture" && method == "POST")
        return HttpResponse::json(200, QJsonObject {{u"users"_s, loadFixture(ctx, readObject(request))}});
    // A known path with the wrong method ends here too and gets 404.
    throw jsonError(404, QJsonObject {{u"message"_s, u"not_found"_s}});
}

// An empty result means that the request should be handled as usual.
std::optional<HttpResponse> injectedFailure(const HttpRequest &request)
{
    const QStringList texts = failingTexts();
    if (texts.isEmpty())
        return std::nullopt;
    // The query is decoded first, so a text can be given in readable form: "a b" matches "a%20b"
    // in the address. A plus sign stays a plus sign. The question mark is there even when the
    // query is empty.
    const QString address = request.path + u'?' + QUrl::fromPercentEncoding(request.rawQuery);
    const QString body = QString::fromUtf8(request.body);
    // A plain, case-sensitive search, in which one matching text is enough. Address and body are
    // searched separately, so a text cannot match across the two.
    for (const QString &text : texts) {
        if (address.contains(text) || body.contains(text))
            return restError(500, u"XX000"_s, u"injected failure"_s).response();
    }
    return std::nullopt;
}

} // namespace kirt::backend
