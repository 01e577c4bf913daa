/*
 * Stores, serves, signs, lists, copies and removes files kept in buckets. An object is a row in
 * storage_objects plus a file at ctx.storageFilePath(), and reading one needs both.
 * handleStorage() picks a handler from the path and the method; the handlers acting for a
 * signed-in user first authenticate, then check the key's form, then the caller's rights, and only
 * then touch the object. Signed links and the public bucket skip the sign-in: the first rest on a
 * token made by sign(), the second on the bucket's name. Refusals are thrown as HttpError values,
 * while success returns an HttpResponse.
 */
#include "storage_service.h"

#include "backend_context.h"
#include "crypto.h"
#include "form_data.h"
#include "jwt.h"
#include "request_auth.h"
#include "rest_query.h"
#include "timestamp.h"

#include <QFile>
#include <QJsonArray>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// This is 10485760 bytes; upload() refuses only what is larger, so a file of exactly this size
// passes.
constexpr qint64 maxObjectBytes = 10 * 1024 * 1024;

// Lower case, to match what extensionOf() returns. Each entry also has a type in
// contentTypeForExtension(); an extension added only here would be stored as
// application/octet-stream.
const QStringList nodeFileExtensions {u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"gif"_s, u"pdf"_s, u"doc"_s, u"docx"_s,
    u"xls"_s, u"xlsx"_s, u"ppt"_s, u"pptx"_s, u"txt"_s, u"md"_s, u"csv"_s, u"json"_s, u"zip"_s};
// Compared with the type after uploadedFile() has cut its parameters and lowered it, so
// "Image/PNG; x=1" matches as image/png.
const QStringList avatarTypes {u"image/png"_s, u"image/webp"_s, u"image/gif"_s, u"image/jpeg"_s};

// The buckets users can write to. "announcements" is left out, so the routes here can read it
// through public/ but cannot upload to it, sign, list, copy or remove in it.
bool isUserBucket(const QString &bucket)
{
    return bucket == u"avatars" || bucket == u"node-files";
}

// Looks at the last path segment only, so a dot in a folder name does not count: "ws/a.b/readme"
// gives an empty string, while "ws/x.tar.GZ" gives "gz". A name without a dot or ending in one
// also gives an empty string, which the list of allowed extensions does not hold.
QString extensionOf(const QString &path)
{
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The stored type of a node file follows its extension, whatever the client claimed.
QString contentTypeForExtension(const QString &extension)
{
    // Static, so the table is built on the first call and shared by later ones.
    static const QHash<QString, QString> types {
        {u"png"_s, u"image/png"_s},
        {u"jpg"_s, u"image/jpeg"_s},
        {u"jpeg"_s, u"image/jpeg"_s},
        {u"webp"_s, u"image/webp"_s},
        {u"gif"_s, u"image/gif"_s},
        {u"pdf"_s, u"application/pdf"_s},
        {u"doc"_s, u"application/msword"_s},
        {u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {u"xls"_s, u"application/vnd.ms-excel"_s},
        {u"xlsx"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
        {u"ppt"_s, u"application/vnd.ms-powerpoint"_s},
        {u"pptx"_s, u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s},
        {u"txt"_s, u"text/plain"_s},
        {u"md"_s, u"text/markdown"_s},
        {u"csv"_s, u"text/csv"_s},
        {u"json"_s, u"application/json"_s},
        {u"zip"_s, u"application/zip"_s},
    };
    return types.value(extension, u"application/octet-stream"_s);
}

// Answers a missing right in either bucket, for reading as well as writing, because checkRights()
// serves both.
HttpError denied()
{
    return storageError(403, u"Unauthorized"_s, u"new row violates row-level security policy"_s, SecurityKind::Denied);
}

HttpError notFound()
{
    return storageError(404, u"not_found"_s, u"Object not found"_s);
}

// Echoes at most 200 characters, since a refused key can be of any length.
HttpError invalidKey(const QString &path)
{
    return storageError(400, u"InvalidKey"_s, u"Invalid key: "_s + path.left(200));
}

// Has to run before checkRights() and storageFilePath(): the rights look only at the first
// segment, so a key such as "me/../other/x" must be refused before its owner is read.
void requirePath(const QString &path)
{
    if (!isValidObjectPath(path))
        throw invalidKey(path);
}

// Turns an authenticated caller that is no user into a 401, so the handlers can rely on
// caller.userId naming a user.
Caller requireUser(BackendContext &ctx, const HttpRequest &request)
{
    const Caller caller = authenticate(ctx, request, Family::Storage);
    if (!caller.isUser)
        throw storageError(401, u"Unauthorized"_s, u"sign in first"_s);
    return caller;
}

// Rights by the first path segment: the caller's own folder of avatars, a member workspace's
// folder of node files.
void checkRights(BackendContext &ctx, const Caller &caller, const QString &bucket, const QString &path)
{
    // For "u1/pic.png" this is "u1", read as a user id in avatars and as a workspace id in
    // node-files.
    const QString owner = path.section(u'/', 0, 0);
    if (bucket == u"avatars") {
        if (owner != caller.userId)
            throw denied();
    } else if (bucket == u"node-files") {
        if (!ctx.isMember(caller.userId, owner))
            throw denied();
    } else {
        // The handlers' callers have already filtered the bucket with isUserBucket(); this branch
        // keeps a bucket added there from being opened without a rule of its own here.
        throw storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
    }
}

// The columns of a storage_objects row that the handlers need. It is filled by position, so the
// order of the fields must match the order of the columns in findObject() and list().
struct StoredObject {
    QString id;
    qint64 size = 0;
    QString contentType;
    QString cacheControl;
    QString createdAt;
    QString updatedAt;
};

// Returns nothing when no row has this bucket and path; the caller decides whether that is an
// error, as in sign(), or simply a free name, as in upload() and copy().
std::optional<StoredObject> findObject(BackendContext &ctx, const QString &bucket, const QString &path)
{
    const auto row = ctx.db().selectOne(
        u"SELECT id, size, content_type, cache_control, created_at, updated_at FROM storage_objects "
        u"WHERE bucket = ? AND path = ?"_s,
        {bucket, path});
    if (!row)
        return std::nullopt;
    return StoredObject {row->at(0).toString(), row->at(1).toLongLong(), row->at(2).toString(), row->at(3).toString(),
        row->at(4).toString(), row->at(5).toString()};
}

// Also handed to readObjectBody() as a function, so a change to its parameters reaches those calls
// too.
HttpError invalidRequest(const QString &reason)
{
    return storageError(400, u"InvalidRequest"_s, reason);
}

void writeFile(const QString &filePath, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and moves it into place on commit(). A failed or short
    // write therefore leaves an earlier object at this path as it was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write a stored object");
}

// What upload() takes from a request, whichever of the two forms it came in. An empty cacheControl
// means the client gave none, and upload() then stores a default.
struct UploadedFile {
    QByteArray bytes;
    QString contentType;
    QString cacheControl;
};

// The file of an upload: the raw body with the request's own headers, or the first file of a
// multipart form, with its part's type and the form's "cacheControl" field (seconds).
UploadedFile uploadedFile(const HttpRequest &request)
{
    const QByteArray type = request.header("content-type");
    // Cuts parameters and case so that types can be compared: "Multipart/Form-Data; boundary=abc"
    // becomes "multipart/form-data".
    const auto mediaType
        = [](const QByteArray &text) { return QString::fromLatin1(text).section(u';', 0, 0).trimmed().toLower(); };
    if (mediaType(type) != u"multipart/form-data")
        return {request.body, mediaType(type), QString::fromLatin1(request.header("cache-control"))};
    // Gets the uncut header value, because the boundary that separates the parts is one of its
    // parameters.
    const std::optional<QList<FormPart>> parts = parseFormData(type, request.body);
    if (!parts)
        throw invalidRequest(u"the form is not well formed"_s);
    UploadedFile file;
    bool found = false;
    for (const FormPart &part : *parts) {
        // The first file wins and later ones are ignored. The loop still runs to the end, as the
        // cacheControl field may follow the file.
        if (part.isFile && !found) {
            found = true;
            file.bytes = part.body;
            file.contentType = mediaType(part.contentType);
        } else if (!part.isFile && part.name == "cacheControl") {
            bool isNumber = false;
            // Only a whole number of zero or more passes: "60" is stored as "max-age=60", while
            // "60s" or "-1" refuses the upload.
            const qint64 seconds = part.body.trimmed().toLongLong(&isNumber);
            if (!isNumber || seconds < 0)
                throw invalidRequest(u"cacheControl must be a number of seconds"_s);
            file.cacheControl = u"max-age=%1"_s.arg(seconds);
        }
    }
    if (!found)
        throw invalidRequest(u"the form holds no file"_s);
    return file;
}

// Serves POST and PUT, with updateOnly set for PUT. In avatars a PUT replaces an existing object
// or creates a new one; a POST replaces only if it sends "x-upsert: true". In node-files neither
// may replace, so a second upload to the same path is refused as a duplicate.
HttpResponse upload(
    BackendContext &ctx, const HttpRequest &request, const QString &bucket, const QString &path, bool updateOnly)
{
    const Caller caller = requireUser(ctx, request);
    requirePath(path);
    checkRights(ctx, caller, bucket, path);
    const UploadedFile file = uploadedFile(request);
    if (file.bytes.size() > maxObjectBytes)
        throw storageError(413, u"Payload too large"_s, u"The object exceeded the maximum allowed size"_s);
    // An avatar keeps the client's type once it is on the list; a node file has it replaced by the
    // type of its extension.
    QString contentType = file.contentType;
    if (bucket == u"avatars") {
        if (!avatarTypes.contains(contentType))
            throw storageError(415, u"invalid_mime_type"_s, u"mime type %1 is not supported"_s.arg(contentType));
    } else {
        const QString extension = extensionOf(path);
        if (!nodeFileExtensions.contains(extension))
            throw storageError(415, u"invalid_mime_type"_s, u"file type is not allowed"_s);
        contentType = contentTypeForExtension(extension);
    }
    // Node files are never overwritten: a path names one upload for good.
    const bool upsert
        = bucket == u"avatars" && (updateOnly || request.header("x-upsert").compare("true", Qt::CaseInsensitive) == 0);
    const std::optional<StoredObject> existing = findObject(ctx, bucket, path);
    if (existing && !upsert)
        throw storageError(400, u"Duplicate"_s, u"The resource already exists"_s, SecurityKind::None, u"409"_s);
    const QString now = ctx.now();
    // A replaced object keeps its id. The conflict clause below leaves id and created_at alone, so
    // the id in the answer has to be the stored one rather than a new one.
    const QString id = existing ? existing->id : crypto::uuid();
    const QString &cacheControl = file.cacheControl;
    // The row is written first, then the file, then the commit. If writeFile() throws, commit() is
    // never reached, so no new row is committed without its bytes.
    Transaction transaction(ctx.db());
    ctx.db().exec(u"INSERT INTO storage_objects (bucket, path, id, owner, size, content_type, cache_control, "
                  u"created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (bucket, path) DO "
                  u"UPDATE SET owner = excluded.owner, size = excluded.size, content_type = excluded.content_type, "
                  u"cache_control = excluded.cache_control, updated_at = excluded.updated_at"_s,
        {bucket, path, id, caller.userId, file.bytes.size(), contentType,
            cacheControl.isEmpty() ? u"max-age=3600"_s : cacheControl, now, now});
    writeFile(ctx.storageFilePath(bucket, path), file.bytes);
    transaction.commit();
    return HttpResponse::json(200, QJsonObject {{u"Key"_s, QString(bucket + u'/' + path)}, {u"Id"_s, id}});
}

// Encodes segment by segment, because encoding the whole path would turn its slashes into %2F as
// well. "ws/a b#1.png" becomes "ws/a%20b%231.png".
QString encodePath(const QString &path)
{
    QStringList segments;
    for (const QString &segment : path.split(u'/'))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return segments.join(u'/');
}

// Makes a link that works without a sign-in until it expires. The caller needs the same rights as
// for an upload, and the object must exist at the time of signing.
HttpResponse sign(BackendContext &ctx, const HttpRequest &request, const QString &bucket, const QString &path)
{
    const Caller caller = requireUser(ctx, request);
    requirePath(path);
    checkRights(ctx, caller, bucket, path);
    const QJsonValue expiresIn = readObjectBody(request, invalidRequest).value(u"expiresIn"_s);
    const qint64 maxSeconds = ctx.config().integer(u"storage.max_signed_seconds"_s, 31536000);
    // Anything but a JSON number falls back to -1 and is refused. The last test compares the value
    // with its whole part, so 60 passes and 1.5 does not.
    const double seconds = expiresIn.toDouble(-1);
    if (!expiresIn.isDouble() || seconds < 1 || seconds > double(maxSeconds) || seconds != qint64(seconds))
        throw storageError(400, u"InvalidRequest"_s, u"expiresIn must be between 1 and %1 seconds"_s.arg(maxSeconds));
    if (!findObject(ctx, bucket, path))
        throw notFound();
    const qint64 now = ctx.clock().nowSeconds();
    const QString url = bucket + u'/' + path;
    // The claim holds the plain path, while the address below holds the encoded one; fetchSigned()
    // compares the claim with the path it is given, so both functions must build this text alike.
    const QString token = jwt::sign(QJsonObject {{u"url"_s, url}, {u"iat"_s, now}, {u"exp"_s, now + qint64(seconds)}},
        ctx.config().storageSigningSecret());
    const QString address = u"/object/sign/"_s + bucket + u'/' + encodePath(path) + u"?token=" + token;
    return HttpResponse::json(200, QJsonObject {{u"signedURL"_s, address}});
}

// Makes no check of rights: download(), fetchSigned() and the public route each settle that, and
// the key's form, before they call it.
HttpResponse serveObject(BackendContext &ctx, const QString &bucket, const QString &path)
{
    const std::optional<StoredObject> object = findObject(ctx, bucket, path);
    QFile file(ctx.storageFilePath(bucket, path));
    // A row without its file and a file without its row both count as not found.
    if (!object || !file.open(QIODevice::ReadOnly))
        throw notFound();
    HttpResponse response;
    response.status = 200;
    response.body = file.readAll();
    response.setHeader("content-type", object->contentType.toUtf8());
    response.setHeader("cache-control", "max-age=3600");
    // Keeps browsers from guessing another type than the stored one, and the sandbox policy below
    // keeps an object opened as a page from running scripts.
    response.setHeader("x-content-type-options", "nosniff");
    response.setHeader("content-security-policy", "sandbox");
    // Images and PDF files open in the browser; any other type, such as text/plain, is offered as
    // a download.
    const bool inlineType = object->contentType.startsWith(u"image/") || object->contentType == u"application/pdf";
    // The name is the last path segment, percent-encoded because the "filename*" form of the
    // header carries UTF-8 that way.
    const QByteArray name = QUrl::toPercentEncoding(path.section(u'/', -1));
    response.setHeader(
        "content-disposition", (inlineType ? "inline" : "attachment") + QByteArray("; filename*=UTF-8''") + name);
    return response;
}

// Reading with the caller's own token: the rights of an upload to the same path.
HttpResponse download(BackendContext &ctx, const HttpRequest &request, const QString &bucket, const QString &path)
{
    const Caller caller = requireUser(ctx, request);
    requirePath(path);
    checkRights(ctx, caller, bucket, path);
    return serveObject(ctx, bucket, path);
}

// Needs no signed-in caller: the token stands in for one. It is checked for its signature, then
// for naming exactly this bucket and path, then for its time, so a link for one object does not
// open another.
HttpResponse fetchSigned(BackendContext &ctx, const HttpRequest &request, const QString &bucket, const QString &path)
{
    requirePath(path);
    const QString token = request.queryValue(u"token"_s).value_or(QString());
    const std::optional<QJsonObject> claims = jwt::verify(token, ctx.config().storageSigningSecret());
    if (!claims || claims->value(u"url"_s).toString() != bucket + u'/' + path)
        throw storageError(400, u"InvalidJWT"_s, u"invalid signature"_s, SecurityKind::BadSecret);
    // The second named by exp is already too late: a link signed at 1000 for 60 seconds works
    // through 1059 and is refused at 1060.
    if (qint64(claims->value(u"exp"_s).toDouble()) <= ctx.clock().nowSeconds())
        throw storageError(400, u"InvalidJWT"_s, u"jwt expired"_s, SecurityKind::BadSecret);
    return serveObject(ctx, bucket, path);
}

// The description of an object shared by list() and remove(). The name comes from the caller:
// list() gives the name within the folder, remove() the full path.
QJsonObject objectInfo(const QString &name, const StoredObject &object)
{
    return QJsonObject {{u"name"_s, name}, {u"id"_s, object.id}, {u"created_at"_s, object.createdAt},
        {u"updated_at"_s, object.updatedAt},
        {u"metadata"_s,
            QJsonObject {{u"size"_s, object.size}, {u"mimetype"_s, object.contentType},
                {u"cacheControl"_s, object.cacheControl}}}};
}

// Lists one folder, with the objects directly in it and its sub-folders. The prefix must name at
// least the owner's folder, since an empty one fails requirePath().
HttpResponse list(BackendContext &ctx, const HttpRequest &request, const QString &bucket)
{
    const Caller caller = requireUser(ctx, request);
    const QJsonObject body = readObjectBody(request, invalidRequest);
    QString prefix = body.value(u"prefix"_s).toString();
    // "ws/docs/" and "ws/docs" mean the same folder; the trailing slash has to go because
    // requirePath() refuses the empty segment after it.
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    requirePath(prefix);
    checkRights(ctx, caller, bucket, prefix);
    // A missing limit means 100, and any other is pulled into the range 1 to 1000, so 0 gives one
    // entry and 5000 gives a thousand.
    const qint64 limit = qBound(qint64(1), qint64(body.value(u"limit"_s).toDouble(100)), qint64(1000));
    const qint64 offset = qMax<qint64>(0, qint64(body.value(u"offset"_s).toDouble(0)));
    const QJsonObject sortBy = body.value(u"sortBy"_s).toObject();
    const bool descending = sortBy.value(u"order"_s).toString() == u"desc";
    const QString search = body.value(u"search"_s).toString();

    // Entries directly under the folder; deeper objects show as their sub-folder.
    QMap<QString, QJsonObject> entries;
    // The slash keeps neighbours apart: without it "ws/a" would also match "ws/ab.txt".
    const QString folder = prefix + u'/';
    // Comparing the start of the path with substr() takes the folder literally, whereas LIKE would
    // read "%" and "_" in a name as wildcards.
    for (const Database::Row &row : ctx.db().select(
             u"SELECT path, id, size, content_type, cache_control, created_at, updated_at FROM storage_objects "
             u"WHERE bucket = ? AND substr(path, 1, length(?)) = ?"_s,
             {bucket, folder, folder})) {
        // For the folder "ws/a/", the path "ws/a/b/c.txt" leaves "b/c.txt" and the name "b", shown
        // as a sub-folder; "ws/a/d.txt" leaves "d.txt", shown as an object.
        const QString rest = row.at(0).toString().mid(folder.size());
        const QString name = rest.section(u'/', 0, 0);
        if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive))
            continue;
        if (rest.contains(u'/')) {
            // A sub-folder has no row of its own; the null id tells the client that it is not an
            // object.
            entries.insert(name,
                QJsonObject {{u"name"_s, name}, {u"id"_s, QJsonValue::Null}, {u"created_at"_s, QJsonValue::Null},
                    {u"updated_at"_s, QJsonValue::Null}, {u"metadata"_s, QJsonValue::Null}});
        } else {
            entries.insert(name,
                objectInfo(name,
                    StoredObject {row.at(1).toString(), row.at(2).toLongLong(), row.at(3).toString(),
                        row.at(4).toString(), row.at(5).toString(), row.at(6).toString()}));
        }
    }
    QList<QJsonObject> sorted = entries.values();
    if (descending)
        std::reverse(sorted.begin(), sorted.end());
    QJsonArray out;
    // Paging happens after folding and sorting, so it counts entries rather than rows: offset 5
    // with limit 2 gives the sixth and seventh. An offset past the end gives an empty array.
    for (qsizetype i = offset; i < sorted.size() && i < offset + limit; ++i)
        out.append(sorted.at(i));
    return HttpResponse::json(200, out);
}

// Removes many objects in one request and answers with those that had a row. Paths without one are
// passed over without an error, and a missing or empty list gives an empty array.
HttpResponse remove(BackendContext &ctx, const HttpRequest &request, const QString &bucket)
{
    const Caller caller = requireUser(ctx, request);
    const QJsonArray prefixes = readObjectBody(request, invalidRequest).value(u"prefixes"_s).toArray();
    QStringList paths;
    // Checks every path before the first deletion, so one bad key or foreign folder refuses the
    // whole request with nothing removed. A value that is no string becomes an empty path and is
    // refused too.
    for (const QJsonValue &value : prefixes) {
        const QString path = value.toString();
        requirePath(path);
        checkRights(ctx, caller, bucket, path);
        paths.append(path);
    }
    QJsonArray removed;
    Transaction transaction(ctx.db());
    for (const QString &path : paths) {
        // A path named twice finds no row the second time, so it is reported once.
        const std::optional<StoredObject> object = findObject(ctx, bucket, path);
        if (!object)
            continue;
        ctx.db().exec(u"DELETE FROM storage_objects WHERE bucket = ? AND path = ?"_s, {bucket, path});
        QJsonObject info = objectInfo(path, *object);
        info.insert(u"bucket_id"_s, bucket);
        removed.append(info);
    }
    transaction.commit();
    // The files go only after the commit: if the database work throws, the rows still have their
    // bytes.
    for (const QString &path : paths)
        QFile::remove(ctx.storageFilePath(bucket, path));
    return HttpResponse::json(200, removed);
}

// Copies within one bucket; the caller needs rights to both folders, which for node files may
// belong to two workspaces. The copy gets a new id, the caller as its owner and fresh times, but
// keeps the size and cache setting of its source.
HttpResponse copy(BackendContext &ctx, const HttpRequest &request)
{
    const Caller caller = requireUser(ctx, request);
    const QJsonObject body = readObjectBody(request, invalidRequest);
    // A missing field reads as an empty string, which is refused below as an unknown bucket or an
    // invalid key.
    const QString bucket = body.value(u"bucketId"_s).toString();
    const QString source = body.value(u"sourceKey"_s).toString();
    const QString destination = body.value(u"destinationKey"_s).toString();
    if (!isUserBucket(bucket))
        throw storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
    requirePath(source);
    requirePath(destination);
    checkRights(ctx, caller, bucket, source);
    checkRights(ctx, caller, bucket, destination);
    const std::optional<StoredObject> object = findObject(ctx, bucket, source);
    if (!object)
        throw notFound();
    // The copy's name meets the upload's rules: a copy must not turn an allowed file into one
    // served under a type uploads refuse.
    QString contentType = object->contentType;
    if (bucket == u"node-files") {
        const QString extension = extensionOf(destination);
        if (!nodeFileExtensions.contains(extension))
            throw storageError(415, u"invalid_mime_type"_s, u"file type is not allowed"_s);
        contentType = contentTypeForExtension(extension);
    } else if (extensionOf(destination) != extensionOf(source)) {
        throw storageError(415, u"invalid_mime_type"_s, u"a copy keeps the file type of its source"_s);
    }
    if (findObject(ctx, bucket, destination))
        throw storageError(400, u"Duplicate"_s, u"The resource already exists"_s, SecurityKind::None, u"409"_s);
    QFile file(ctx.storageFilePath(bucket, source));
    if (!file.open(QIODevice::ReadOnly))
        throw notFound();
    const QString now = ctx.now();
    Transaction transaction(ctx.db());
    // Has no conflict clause, unlike the insert in upload(): a copy creates a new object and does
    // not replace one.
    ctx.db().exec(u"INSERT INTO storage_objects (bucket, path, id, owner, size, content_type, cache_control, "
                  u"created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {bucket, destination, crypto::uuid(), caller.userId, object->size, contentType, object->cacheControl, now,
            now});
    writeFile(ctx.storageFilePath(bucket, destination), file.readAll());
    transaction.commit();
    const QString key = bucket + u'/' + destination;
    return HttpResponse::json(200, QJsonObject {{u"Key"_s, key}});
}

} // namespace

namespace {

// Decides whether one spelling of a key is acceptable; isValidObjectPath() applies it to two. The
// length counts UTF-16 units, so a character outside the basic plane counts as two.
bool keyRulesHold(const QString &path)
{
    if (path.isEmpty() || path.size() > 1024 || path.startsWith(u'/') || path.contains(u'\\'))
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // Splitting keeps empty pieces, so "a//b" and "a/" fail here along with "." and "..", while a
    // name like "..a" passes.
    for (const QString &segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return false;
    }
    return true;
}

} // namespace

bool isValidObjectPath(const QString &path)
{
    // Unpaired surrogates are no text; and a key must not turn into a dot segment, a slash or a
    // backslash in any system that folds look-alike characters ("．．", "／") to plain ones.
    if (!path.isValidUtf16() || !keyRulesHold(path))
        return false;
    // Checked a second time because normalizing can also lengthen the text, and the 1024 limit
    // holds for both spellings. The result only decides; the key itself is used as it was sent.
    return keyRulesHold(path.normalized(QString::NormalizationForm_KC));
}

// The entry point. Special prefixes are tried first and the last branch reads the rest as
// "bucket/path". A known route with a method it does not serve falls through to the 405 at the
// end.
HttpResponse handleStorage(BackendContext &ctx, const HttpRequest &request, const QString &path)
{
    if (!request.pathIsUtf8)
        throw invalidKey(path);
    if (!path.startsWith(u"object/"))
        throw storageError(404, u"not_found"_s, u"Not found"_s);
    const QString rest = path.mid(7);
    const QByteArray &method = request.method;
    // Cuts at the first slash: "avatars/u1/a.png" gives "avatars" and "u1/a.png", while "avatars"
    // alone gives an empty path.
    const auto splitBucket = [](const QString &text) {
        const qsizetype slash = text.indexOf(u'/');
        return slash < 0 ? std::pair {text, QString()} : std::pair {text.left(slash), text.mid(slash + 1)};
    };
    if (rest.startsWith(u"sign/")) {
        const auto [bucket, objectPath] = splitBucket(rest.mid(5));
        if (!isUserBucket(bucket))
            throw storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
        if (method == "GET")
            return fetchSigned(ctx, request, bucket, objectPath);
        if (method == "POST")
            return sign(ctx, request, bucket, objectPath);
    } else if (rest.startsWith(u"public/")) {
        const auto [bucket, objectPath] = splitBucket(rest.mid(7));
        // Served without a caller, so it is tied to this one bucket. A wrong method, another
        // bucket, a bad key and a missing object all get the same 404.
        if (method == "GET" && bucket == u"announcements" && isValidObjectPath(objectPath))
            return serveObject(ctx, bucket, objectPath);
        throw notFound();
    } else if (rest.startsWith(u"authenticated/")) {
        const auto [bucket, objectPath] = splitBucket(rest.mid(14));
        if (!isUserBucket(bucket))
            throw storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
        if (method == "GET")
            return download(ctx, request, bucket, objectPath);
    } else if (rest.startsWith(u"list/") && method == "POST") {
        const QString bucket = rest.mid(5);
        if (!isUserBucket(bucket))
            throw storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
        return list(ctx, request, bucket);
    } else if (rest == u"copy" && method == "POST") {
        return copy(ctx, request);
    } else {
        const auto [bucket, objectPath] = splitBucket(rest);
        if (!isUserBucket(bucket))
            throw storageError(404, u"Bucket not found"_s, u"Bucket not found"_s);
        // DELETE works on the bare bucket, with the paths in the body; a DELETE with a path in the
        // address ends in the 405.
        if (objectPath.isEmpty() && method == "DELETE")
            return remove(ctx, request, bucket);
        if (method == "POST" || method == "PUT")
            return upload(ctx, request, bucket, objectPath, method == "PUT");
        if (method == "GET")
            return download(ctx, request, bucket, objectPath);
    }
    throw storageError(405, u"method_not_allowed"_s, u"Method not allowed"_s);
}

bool isAllowedNodeFileExtension(const QString &extension)
{
    // Compares with case and without a dot, so the caller passes "png", not "PNG" or ".png".
    return nodeFileExtensions.contains(extension);
}

} // namespace kirt::backend
