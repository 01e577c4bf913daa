/*
 * Carries the backend's HTTP traffic and builds the table, function and storage requests on top of
 * it. A request passes from send(), which repeats throttled reads, to sendOnce(), which picks the
 * credentials and renews a refused token, and on to transmit(), which does one exchange. A failed
 * transport travels back as status 0 in the reply; restCall(), authCall() and
 * decodeFunctionReply() turn refusals into exceptions. The layers share the session, the set of
 * replies in flight and the closing flag, and because the client can be destroyed during a wait,
 * they check a QPointer before touching members again.
 */
#include "integrations/backend_client.h"

#include "integrations/backend_errors.h"
#include "integrations/root_certificates.h"
#include "support/clock.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTask>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The backend counts requests per second; a throttled read that names no pause waits that long.
constexpr std::chrono::milliseconds defaultThrottledReadWait {1000};
// A longer pause is not waited out: send() hands the 429 to its caller at once.
constexpr std::chrono::milliseconds longestThrottledReadWait {10000};

// The words of a transport failure, without the address (signed addresses carry tokens).
QString transportErrorText(QNetworkReply::NetworkError error)
{
    const QMetaEnum meta = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const char *name = meta.valueToKey(error);
    // A value the enum has no name for is shown by its number, since valueToKey() returns null for
    // it.
    return name ? QString::fromLatin1(name) : u"NetworkError "_s + QString::number(int(error));
}

// Error fields come as text or numbers depending on the service: 404 and "404" both give "404".
// Missing, null and boolean values give an empty string, which the callers take as absent.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

// Compares parsed parts rather than text, so an https address without a port equals one that names
// 443, and a host that merely begins with the same letters does not match.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == u"https"_s ? 443 : 80) == b.port(b.scheme() == u"https"_s ? 443 : 80);
}

// The prefix is empty or ends in a slash ("sign/", "public/"). Bucket and path are encoded
// separately, and the result is ready for endpoint(), which does not encode again.
QString storageObjectPath(const QString &prefix, const QString &bucket, const QString &path)
{
    return u"/storage/v1/object/"_s + prefix + encodeQueryValue(bucket) + u'/' + encodeObjectPath(path);
}

} // namespace

// Always ends in a throw. Status 0 means that no HTTP answer came, so there is no body to read.
void throwBackendError(const HttpReply &reply)
{
    if (reply.status == 0)
        throw BackendError(0, u"network_error"_s, reply.transportError);
    const QJsonObject body = reply.json().toObject();
    // Tables and RPC answer {"code", "message", "details", "hint"}; storage answers
    // {"statusCode", "error", "message"}.
    QString code = textOf(body.value(u"code"_s));
    QString details = textOf(body.value(u"details"_s));
    // The storage form: "error" becomes the code and "statusCode" the details. With statusCode
    // "404" and error "not_found", the code is "not_found" and the details are "404".
    if (code.isEmpty() && body.contains(u"error"_s)) {
        code = textOf(body.value(u"error"_s));
        details = textOf(body.value(u"statusCode"_s));
    }
    // If the body is not a JSON object, such as a proxy's HTML page, its first 500 bytes serve as
    // the message. An object without a message falls back to the reason phrase.
    QString message = textOf(body.value(u"message"_s));
    if (message.isEmpty())
        message = body.isEmpty() ? QString::fromUtf8(reply.body.left(500)) : reply.reasonPhrase;
    BackendError error(reply.status, code, message, details, textOf(body.value(u"hint"_s)));
    error.setRetryAfter(parseRetryAfter(reply.retryAfter, Clock::current().now()));
    throw error;
}

// Always ends in a throw. Status and code must be passed on unchanged: ensureRefreshed() decides
// by the status whether the session ends, and exchangeCodeForSession() by the code whether to try
// another flow.
void throwAuthError(const HttpReply &reply)
{
    if (reply.status == 0)
        throw AuthError(0, u"network_error"_s, reply.transportError);
    const QJsonObject body = reply.json().toObject();
    // The auth service answers {"code": status, "error_code", "msg"}; OAuth-style answers
    // carry {"error", "error_description"}.
    QString code = textOf(body.value(u"error_code"_s));
    if (code.isEmpty())
        code = textOf(body.value(u"error"_s));
    QString message = textOf(body.value(u"msg"_s));
    if (message.isEmpty())
        message = textOf(body.value(u"error_description"_s));
    if (message.isEmpty())
        message = textOf(body.value(u"message"_s));
    if (message.isEmpty())
        message = reply.reasonPhrase;
    throw AuthError(reply.status, code, message);
}

// Failures throw EdgeFunctionError, with the decoded body for an HTTP refusal or the transport's
// error text under status 0. A success is sorted into one of four kinds, and only the field of
// that kind is filled.
FunctionResponse decodeFunctionReply(const HttpReply &reply)
{
    if (reply.status == 0)
        throw EdgeFunctionError(0, QJsonValue(reply.transportError), QString());
    if (!reply.isSuccess())
        throw EdgeFunctionError(reply.status, reply.decodedBody(), reply.reasonPhrase);
    FunctionResponse response;
    response.status = reply.status;
    const QByteArray type = reply.contentType.toLower();
    // Checked first, because an empty body may still be labelled JSON and would have nothing to
    // parse. A reply without a content type is treated as text.
    if (reply.body.isEmpty()) {
        response.kind = FunctionResponse::Kind::Empty;
    } else if (reply.isJson()) {
        response.kind = FunctionResponse::Kind::Json;
        response.json = reply.json();
    } else if (type.startsWith("text/") || type.isEmpty()) {
        response.kind = FunctionResponse::Kind::Text;
        response.text = QString::fromUtf8(reply.body);
    } else {
        response.kind = FunctionResponse::Kind::Bytes;
        response.bytes = reply.body;
    }
    return response;
}

BackendClient::BackendClient(Options options, QObject *parent) : QObject(parent), _options(std::move(options))
{
    // Reads the member, since the options parameter has already been moved from.
    checkBackendAddress(_options.config.baseUrl);
    _network = new QNetworkAccessManager(this);
    // Answers that redirect elsewhere are not followed: credentials stay with the backend.
    _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

BackendClient::~BackendClient()
{
    // Set before the aborts, because abort() finishes the reply and can resume a waiting
    // transmit() right here; it must already see the client closing.
    _closing = true;
    // Waiting requests resume with "no answer" and see the client closing.
    const auto replies = _inFlight;
    // Runs over a copy, since a resumed transmit() removes its reply from _inFlight.
    for (QNetworkReply *reply : replies)
        reply->abort();
    // Requests waiting for a renewal that can no longer end would wait forever.
    if (_refreshing)
        endRenewal(std::make_exception_ptr(BackendError(0, u"client_closed"_s, u"The backend client is gone"_s)));
}

// Joins the base address and a path that starts with a slash: base path "/api/" and
// "/auth/v1/user" give "/api/auth/v1/user". Strict mode takes path and query as already encoded,
// so callers encode their values first.
QUrl BackendClient::endpoint(const QString &path, const QString &query) const
{
    QUrl url = _options.config.baseUrl;
    QString basePath = url.path(QUrl::FullyEncoded);
    if (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::StrictMode);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    else
        url.setQuery(QString());
    return url;
}

// Empty without a session; sendOnce() relies on this to tell a signed-in sender from none.
QString BackendClient::userId() const
{
    return _session ? _session->userId() : QString();
}

bool BackendClient::isAnonymousSession() const
{
    return _session && _session->isAnonymous();
}

// Read from the claims inside the access token, so it changes when a new token arrives, not when a
// factor is added.
QString BackendClient::currentAal() const
{
    return _session ? _session->accessTokenClaims().value(u"aal"_s).toString() : QString();
}

// One exchange without retries. Transport failures are not thrown: they come back as status 0 with
// transportError set, and it is up to the layers above to throw.
QCoro::Task<HttpReply> BackendClient::transmit(HttpRequest request, QString bearer, bool withApiKey)
{
    // A request sent while the client is being destroyed would outlive its network manager
    // and never resume its caller.
    if (_closing) {
        HttpReply closed;
        closed.transportError = u"ClientClosed"_s;
        co_return closed;
    }
    // A valid absolute address wins over path and query; downloadSigned() uses this for addresses
    // that are already complete.
    const QUrl url = request.absoluteUrl.isValid() ? request.absoluteUrl : endpoint(request.path, request.query);
    trustRootCertificatesFor(url);
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(int(_options.transferTimeout.count()));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (withApiKey)
        networkRequest.setRawHeader("apikey", _options.config.anonKey.toUtf8());
    if (!bearer.isEmpty())
        networkRequest.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    // Applied last: setRawHeader() replaces a header of the same name, so the request's own
    // headers win over those set above.
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);

    emit requestSent(request);
    QNetworkReply *reply = request.body ? _network->sendCustomRequest(networkRequest, request.method, *request.body)
                                        : _network->sendCustomRequest(networkRequest, request.method);
    // Registered before the wait so that the destructor can find the reply and abort it.
    _inFlight.insert(reply);
    QPointer<BackendClient> self(this);
    co_await reply;
    HttpReply result;
    // The reply belongs to the network manager, which belongs to the client, so it must not be
    // touched once the client is gone.
    if (!self) {
        result.transportError = u"ClientClosed"_s;
        co_return result;
    }
    _inFlight.remove(reply);
    if (_closing) {
        reply->deleteLater();
        result.transportError = u"ClientClosed"_s;
        co_return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports an error for 4xx and 5xx answers too, so the status decides: a 404 keeps its
    // status and body, while a refused connection has no status and leaves only the error's name.
    if (status.isValid() && status.toInt() > 0) {
        result.status = status.toInt();
        result.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.contentType = reply->rawHeader("Content-Type");
        result.retryAfter = reply->rawHeader("Retry-After");
        result.contentRange = reply->rawHeader("Content-Range");
        result.body = reply->readAll();
    } else {
        result.transportError = transportErrorText(reply->error());
    }
    // Deleted later rather than now, because this code may be running inside the reply's own
    // finished signal.
    reply->deleteLater();
    emit answered(request, result.status);
    co_return result;
}

// Repeats a throttled read after the pause the backend asks for. Each attempt goes through
// sendOnce() again with a copy of the request, so the token is chosen afresh after the pause.
QCoro::Task<HttpReply> BackendClient::send(HttpRequest request, RequestAuth auth)
{
    QPointer<BackendClient> self(this);
    const bool read = request.method == "GET" || request.method == "HEAD";
    for (int attempt = 0;; ++attempt) {
        QCoro::Task<HttpReply> pending = sendOnce(request, auth);
        HttpReply reply = co_await std::move(pending);
        // Only GET and HEAD are repeated; a 429 for anything else goes straight to the caller. The
        // attempt count starts at 0, so throttledReadRetries is the number of repeats after the
        // first request.
        if (!self || _closing || !read || reply.status != 429 || attempt >= throttledReadRetries)
            co_return reply;
        // A Retry-After of 3 waits three seconds and a missing one waits one second; 20 is above
        // the limit, and the 429 is returned without waiting.
        const std::chrono::milliseconds wait
            = parseRetryAfter(reply.retryAfter, Clock::current().now()).value_or(defaultThrottledReadWait);
        // A pause longer than a user would wait for a screen is left to the caller's own tries.
        if (wait > longestThrottledReadWait)
            co_return reply;
        QCoro::Task<void> pause = Clock::current().delay(wait);
        co_await std::move(pause);
        // If the client goes away during the pause, the 429 already received is the answer.
        if (!self || _closing)
            co_return reply;
    }
}

// Chooses what identifies the request: nothing, the anonymous key, or the session's token with the
// key beside it. Only the last may renew the session and send a second time.
QCoro::Task<HttpReply> BackendClient::sendOnce(HttpRequest request, RequestAuth auth)
{
    QPointer<BackendClient> self(this);
    if (auth == RequestAuth::None) {
        const QString noBearer;
        co_return co_await transmit(std::move(request), noBearer, false);
    }
    if (auth == RequestAuth::Anonymous) {
        const QString anonKey = _options.config.anonKey;
        co_return co_await transmit(std::move(request), anonKey, true);
    }

    // A request made in one user's session never leaves under another's (or under none): the
    // session may change while the token is being renewed.
    const QString sender = userId();
    const QString bearer = co_await bearerForRequest();
    if (!self)
        throw BackendError(0, u"client_closed"_s, u"The backend client is gone"_s);
    // A request that began without a session has an empty sender and is let through with the
    // anonymous key.
    if (!sender.isEmpty() && userId() != sender)
        throw BackendError(0, sessionChangedCode, u"The session changed before the request was sent"_s);
    // Renewal can only help if the refused token was the session's. A 401 for the anonymous key is
    // returned as it is.
    const bool usedSession = _session && bearer == _session->accessToken;
    // Passes a copy, because the request is needed again if the token turns out to be refused.
    HttpReply reply = co_await transmit(request, bearer, true);
    if (!self || reply.status != 401 || !usedSession || !_session || userId() != sender)
        co_return reply;
    // The token expired early or the session was revoked: renew once and try again. When
    // the renewal fails, the first answer stands.
    try {
        co_await ensureRefreshed();
    } catch (const std::exception &) {
        co_return reply;
    }
    if (!self || !_session)
        co_return reply;
    // The second answer is final, even if it is another 401, so a token the backend keeps refusing
    // cannot cause a loop.
    co_return co_await transmit(std::move(request), _session->accessToken, true);
}

// Returns successful replies only, so callers can read the body without looking at the status.
QCoro::Task<HttpReply> BackendClient::restCall(HttpRequest request)
{
    HttpReply reply = co_await send(std::move(request), RequestAuth::Session);
    if (!reply.isSuccess())
        throwBackendError(reply);
    co_return reply;
}

// Refusals and transport failures become AuthError. With RequestAuth::Session, sendOnce() may also
// throw its own BackendError before any reply exists, when the session changed or the client is
// gone.
QCoro::Task<QJsonValue> BackendClient::authCall(HttpRequest request, RequestAuth auth)
{
    HttpReply reply = co_await send(std::move(request), auth);
    if (!reply.isSuccess())
        throwAuthError(reply);
    co_return reply.json();
}

RestQuery BackendClient::from(const QString &table)
{
    return RestQuery(this, table);
}

QCoro::Task<QJsonValue> BackendClient::rpc(QString name, QJsonObject params)
{
    HttpRequest request = HttpRequest::json("POST", u"/rest/v1/rpc/"_s + encodeQueryValue(name), params);
    const HttpReply reply = co_await restCall(std::move(request));
    co_return reply.json();
}

HttpRequest BackendClient::functionRequest(
    const QString &name, const std::optional<QJsonObject> &body, const HttpHeaders &headers)
{
    HttpRequest request;
    const QString path = u"/functions/v1/"_s + encodeQueryValue(name);
    if (body) {
        request = HttpRequest::json("POST", path, *body);
    } else {
        request.method = "POST";
        request.path = path;
    }
    // A caller's header replaces one of the same name in any letter case, so "content-type" takes
    // the place of "Content-Type" instead of being sent beside it.
    for (const auto &header : headers) {
        request.headers.removeIf(
            [&](const auto &existing) { return existing.first.compare(header.first, Qt::CaseInsensitive) == 0; });
        request.headers.append(header);
    }
    return request;
}

QCoro::Task<FunctionResponse> BackendClient::invokeFunction(
    QString name, std::optional<QJsonObject> body, HttpHeaders headers)
{
    HttpRequest request = functionRequest(name, body, headers);
    // Uses send() rather than restCall(), because a function's failure has to reach
    // decodeFunctionReply() with its body intact.
    const HttpReply reply = co_await send(std::move(request), RequestAuth::Session);
    co_return decodeFunctionReply(reply);
}

QCoro::Task<QString> BackendClient::uploadObject(QString bucket, QString path, QByteArray bytes, UploadOptions options)
{
    HttpRequest request;
    request.method = "POST";
    request.path = storageObjectPath(QString(), bucket, path);
    // The type falls back to plain bytes if none is given. Without upsert the backend refuses a
    // path that already exists, which arrives here as a thrown BackendError.
    request.headers = {
        {"Content-Type",
            options.contentType.isEmpty() ? QByteArray("application/octet-stream") : options.contentType.toUtf8()},
        {"Cache-Control", "max-age=" + QByteArray::number(options.cacheControlSeconds)},
        {"x-upsert", options.upsert ? "true" : "false"},
    };
    request.body = std::move(bytes);
    const HttpReply reply = co_await restCall(std::move(request));
    // Empty if the answer names no key; that is not treated as a failure.
    co_return reply.json().toObject().value(u"Key"_s).toString();
}

QCoro::Task<QUrl> BackendClient::createSignedUrl(QString bucket, QString path, qint64 expiresInSeconds)
{
    HttpRequest request = HttpRequest::json(
        "POST", storageObjectPath(u"sign/"_s, bucket, path), QJsonObject {{u"expiresIn"_s, expiresInSeconds}});
    const HttpReply reply = co_await restCall(std::move(request));
    const QString signedPath = reply.json().toObject().value(u"signedURL"_s).toString();
    if (signedPath.isEmpty())
        throw BackendError(reply.status, u"invalid_answer"_s, u"The signing answer holds no address"_s);
    if (signedPath.startsWith(u"http"_s))
        co_return QUrl(signedPath);
    // A relative answer counts from the storage root. "/object/sign/b/p?token=t" is split into the
    // path "/object/sign/b/p" and the query "token=t", because endpoint() takes the two apart.
    const qsizetype question = signedPath.indexOf(u'?');
    const QString objectPath = signedPath.left(question < 0 ? signedPath.size() : question);
    const QString query = question < 0 ? QString() : signedPath.mid(question + 1);
    const QUrl address = endpoint(u"/storage/v1"_s + objectPath, query);
    co_return address;
}

// Returns one page: limit and offset choose the part of the sorted list, and the caller asks again
// for more.
QCoro::Task<QJsonArray> BackendClient::listObjects(QString bucket, QString prefix, ListOptions options)
{
    const QJsonObject body {
        {u"prefix"_s, prefix},
        {u"limit"_s, options.limit},
        {u"offset"_s, options.offset},
        {u"sortBy"_s,
            QJsonObject {{u"column"_s, options.sortColumn}, {u"order"_s, options.ascending ? u"asc"_s : u"desc"_s}}},
    };
    HttpRequest request = HttpRequest::json("POST", u"/storage/v1/object/list/"_s + encodeQueryValue(bucket), body);
    const HttpReply reply = co_await restCall(std::move(request));
    co_return reply.json().toArray();
}

QCoro::Task<QJsonArray> BackendClient::removeObjects(QString bucket, QStringList paths)
{
    // The paths travel in the body of the DELETE request, so a single call can remove several
    // objects.
    HttpRequest request = HttpRequest::json("DELETE", u"/storage/v1/object/"_s + encodeQueryValue(bucket),
        QJsonObject {{u"prefixes"_s, QJsonArray::fromStringList(paths)}});
    const HttpReply reply = co_await restCall(std::move(request));
    co_return reply.json().toArray();
}

QCoro::Task<void> BackendClient::copyObject(QString bucket, QString fromPath, QString toPath)
{
    // One bucket is named for both keys, so the copy stays inside it.
    HttpRequest request = HttpRequest::json("POST", u"/storage/v1/object/copy"_s,
        QJsonObject {{u"bucketId"_s, bucket}, {u"sourceKey"_s, fromPath}, {u"destinationKey"_s, toPath}});
    co_await restCall(std::move(request));
}

QCoro::Task<QByteArray> BackendClient::downloadSigned(QUrl signedUrl)
{
    // The address comes from outside this class, so its origin and storage path are checked before
    // anything is sent. The prefix is built with endpoint() to include the base address's own
    // path.
    if (!sameOrigin(signedUrl, _options.config.baseUrl)
        || !signedUrl.path().startsWith(endpoint(u"/storage/v1/"_s).path()))
        throw BackendError(0, u"foreign_address"_s, u"Not a storage address of this backend"_s);
    HttpRequest request;
    request.method = "GET";
    request.absoluteUrl = signedUrl;
    // The signed address carries its own permission, so neither the key nor the user's token goes
    // along. As a GET it is still repeated by send() if throttled.
    const HttpReply reply = co_await send(std::move(request), RequestAuth::None);
    if (!reply.isSuccess())
        throwBackendError(reply);
    co_return reply.body;
}

// Only builds the address and sends nothing, so it does not tell whether the object exists or its
// bucket is public.
QUrl BackendClient::publicObjectUrl(const QString &bucket, const QString &path) const
{
    return endpoint(storageObjectPath(u"public/"_s, bucket, path));
}

} // namespace kirt
