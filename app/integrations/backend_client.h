#pragma once

#include "integrations/auth_session.h"
#include "integrations/backend_config.h"
#include "integrations/http_exchange.h"
#include "integrations/rest_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <memory>

#include <chrono>
#include <exception>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class ClockTimer;
class SecretStore;

// What happened to the session, for the listeners of the auth state.
enum class AuthChangeEvent {
    InitialSession, // a stored session was restored at start
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery, // a password-reset link of ours came back; the user may set a new password
    MfaChallengeVerified,
};

// The answer of a sign-in or sign-up: the session, when one was opened, and the user.
struct AuthResponse {
    std::optional<AuthSession> session;
    QJsonObject user;
};

// The answer of an edge function: its status and its data, decoded by content type.
struct FunctionResponse {
    enum class Kind { Empty, Json, Bytes, Text };
    int status = 0;
    Kind kind = Kind::Empty;
    QJsonValue json;  // Kind::Json
    QByteArray bytes; // Kind::Bytes
    QString text;     // Kind::Text
};

struct UploadOptions {
    QString contentType;
    qint64 cacheControlSeconds = 3600;
    bool upsert = false;
};

struct ListOptions {
    qint64 limit = 100;
    qint64 offset = 0;
    QString sortColumn = QStringLiteral("name");
    bool ascending = true;
};

// Which credentials a request carries.
enum class RequestAuth {
    Session,   // the session's access token (renewed first when due), else the anonymous key
    Anonymous, // the anonymous key only (auth calls that open a session)
    None,      // nothing (signed storage addresses)
};

// Our client of the backend's HTTP protocol: tables and RPC (/rest/v1), auth (/auth/v1),
// storage (/storage/v1) and edge functions (/functions/v1), over QNetworkAccessManager.
//
// It holds the session: restored from the secret store at start, renewed before the access
// token expires (and once more when the backend answers 401), replaced by sign-in and by auth
// links that answer a flow this app started, cleared by sign-out or when the backend no
// longer accepts the refresh token. authStateChanged tells listeners.
//
// Failures are exceptions: BackendError (tables, RPC, storage), AuthError (auth),
// EdgeFunctionError (functions); status 0 when no answer arrived.
// The end of one session renewal. Those who wait for it hold it, so it outlives a client
// destroyed while they wait and still wakes them.
class RenewalEnd : public QObject {
    Q_OBJECT
signals:
    void reached();
};

class BackendClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        BackendConfig config;
        // Where the session and the sign-in flows are kept between runs; without one they
        // live in memory only. Not owned.
        SecretStore *secrets = nullptr;
        // A request without progress for this long fails with status 0.
        std::chrono::milliseconds transferTimeout {30000};
    };

    // Throws BackendConfigError for an address that checkBackendAddress refuses.
    explicit BackendClient(Options options, QObject *parent = nullptr);
    ~BackendClient() override;

    const BackendConfig &config() const { return _options.config; }
    // The full address of a path below the base ("/rest/v1/nodes") with an encoded query.
    QUrl endpoint(const QString &path, const QString &query = {}) const;

    // --- Session
    // Reads the stored session and the pending sign-in flows. A session whose access token is
    // due is renewed in the background; requests wait for that renewal.
    QCoro::Task<void> restoreSession();
    const std::optional<AuthSession> &session() const { return _session; }
    bool hasSession() const { return _session.has_value(); }
    QString userId() const;
    bool isAnonymousSession() const;
    // The assurance level of the session's access token ("aal1", "aal2"), empty without one.
    QString currentAal() const;

    // --- Tables, RPC, edge functions
    RestQuery from(const QString &table);
    // An RPC with named parameters; its JSON answer (null for an answer without body).
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params = {});
    // A POST to the function; with a body it is sent as JSON, without one the request has
    // no body. Extra headers go over the client's own.
    QCoro::Task<FunctionResponse> invokeFunction(
        QString name, std::optional<QJsonObject> body = std::nullopt, HttpHeaders headers = {});
    // The request invokeFunction sends.
    static HttpRequest functionRequest(
        const QString &name, const std::optional<QJsonObject> &body, const HttpHeaders &headers);

    // --- Storage
    // Answers the stored key ("bucket/path").
    QCoro::Task<QString> uploadObject(QString bucket, QString path, QByteArray bytes, UploadOptions options);
    QCoro::Task<QUrl> createSignedUrl(QString bucket, QString path, qint64 expiresInSeconds);
    QCoro::Task<QJsonArray> listObjects(QString bucket, QString prefix, ListOptions options = {});
    // Answers the objects removed; missing paths are skipped.
    QCoro::Task<QJsonArray> removeObjects(QString bucket, QStringList paths);
    QCoro::Task<void> copyObject(QString bucket, QString fromPath, QString toPath);
    // The bytes behind a signed address of this backend (other addresses are refused).
    QCoro::Task<QByteArray> downloadSigned(QUrl signedUrl);
    QUrl publicObjectUrl(const QString &bucket, const QString &path) const;

    // --- Auth
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // Starts a PKCE flow: the confirmation link comes back with a code for this app only.
    QCoro::Task<AuthResponse> signUp(QString email, QString password, QJsonObject data, QString redirectTo);
    QCoro::Task<AuthResponse> signInAnonymously(QJsonObject data = {});
    QCoro::Task<AuthResponse> signInWithIdToken(QString provider, QString idToken, QString nonce);
    // language ("de" or "en", or empty) is the language the mail is written in.
    QCoro::Task<void> resendSignup(QString email, QString redirectTo, QString language = {});
    QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo, QString language = {});
    QCoro::Task<QJsonObject> getUser();
    // attributes: any of "email", "password", "data". A new e-mail address starts a PKCE
    // flow; redirectTo (when given) is where its link leads.
    QCoro::Task<QJsonObject> updateUser(QJsonObject attributes, QString redirectTo = {});
    // Ends the session on the backend (best effort) and here (always).
    QCoro::Task<void> signOut();
    // Renews the session now. A refresh token that the backend no longer accepts ends the
    // session (signed out); an unreachable backend leaves it as it is.
    QCoro::Task<AuthSession> refreshSession();
    // Exchanges the code of an auth link for a session, with the verifier of a flow we started.
    QCoro::Task<AuthSession> exchangeCodeForSession(QString authCode);
    // Handles an incoming link that isSupabaseAuthCallbackLink accepts: errors become
    // authCallbackFailed, a code is exchanged, tokens are taken only when they answer a flow
    // we started. False for any other link, which is left to the caller. Never throws.
    QCoro::Task<bool> handleIncomingLink(QUrl link);
    const QList<AuthFlow> &pendingFlows() const { return _flows; }

    // Two-factor (TOTP) factors of the user.
    QCoro::Task<QJsonObject> enrollTotp(QString issuer, QString friendlyName = {});
    QCoro::Task<QJsonObject> challengeFactor(QString factorId);
    // A verified code lifts the session to "aal2".
    QCoro::Task<AuthSession> verifyFactor(QString factorId, QString challengeId, QString code);
    QCoro::Task<void> unenrollFactor(QString factorId);

    // The OAuth authorisation server (consent for assistant clients).
    QCoro::Task<QJsonObject> oauthAuthorizationDetails(QString authorizationId);
    QCoro::Task<QJsonObject> oauthConsent(QString authorizationId, bool approve);
    QCoro::Task<QJsonArray> oauthGrants();
    QCoro::Task<void> revokeOAuthGrant(QString clientId);

    // --- The layer the calls above are made of
    // Sends a request and answers what came back, whatever its status (status 0: no
    // answer). With RequestAuth::Session a 401 renews the session and sends once more. A
    // request begun in a user's session that has changed when it would be sent fails with a
    // BackendError of status 0 and code sessionChangedCode instead. A read (GET, HEAD) that the
    // backend throttles (429) is sent again after the pause its answer names ("Retry-After",
    // else a second), a few times at most; writes are never repeated here.
    static inline const QString sessionChangedCode = QStringLiteral("session_changed");
    static constexpr int throttledReadRetries = 3;
    QCoro::Task<HttpReply> send(HttpRequest request, RequestAuth auth = RequestAuth::Session);
    // send, then BackendError for anything but 2xx.
    QCoro::Task<HttpReply> restCall(HttpRequest request);
    // An auth call: its JSON answer, or AuthError.
    QCoro::Task<QJsonValue> authCall(HttpRequest request, RequestAuth auth);

signals:
    void authStateChanged(kirt::AuthChangeEvent event);
    // An auth link carried an error, or its code or tokens could not be used.
    void authCallbackFailed(const QString &code, const QString &message);
    // The session's user changed (empty: no user any more).
    void userChanged(const QString &userId);
    void refreshDone();
    // A request leaves for the backend (each try of a request, renewals and retries included).
    void requestSent(const kirt::HttpRequest &request);
    // The backend answered a request with this status (0: no answer came).
    void answered(const kirt::HttpRequest &request, int status);

private:
    QCoro::Task<HttpReply> sendOnce(HttpRequest request, RequestAuth auth);
    QCoro::Task<HttpReply> transmit(HttpRequest request, QString bearer, bool withApiKey);
    QCoro::Task<QString> bearerForRequest();
    QCoro::Task<void> ensureRefreshed();
    QCoro::Task<void> renewSession();
    QCoro::Task<AuthResponse> openSession(HttpRequest request, AuthChangeEvent event);
    QCoro::Task<bool> takeLinkTokens(QJsonObject params);
    QCoro::Task<void> handleLinkCode(QString code);

    void setSession(AuthSession session, AuthChangeEvent event);
    void clearSession();
    void scheduleRefresh();
    void armRefreshTimer(std::chrono::milliseconds wait);
    void persistSession();
    AuthFlow startFlow(const QString &kind, const QString &email);
    void forgetFlow(const QString &verifier);
    void persistFlows();
    bool isClosed() const { return _closing; }
    void endRenewal(std::exception_ptr error);

    Options _options;
    QNetworkAccessManager *_network = nullptr;
    QSet<QNetworkReply *> _inFlight;
    std::optional<AuthSession> _session;
    QList<AuthFlow> _flows;
    QPointer<ClockTimer> _refreshTimer;
    bool _refreshing = false;
    std::shared_ptr<RenewalEnd> _renewalEnd;
    std::exception_ptr _refreshError;
    bool _closing = false;
};

// Throws the error a non-2xx answer of tables, RPC or storage stands for.
[[noreturn]] void throwBackendError(const HttpReply &reply);
// Throws the AuthError of a non-2xx auth answer.
[[noreturn]] void throwAuthError(const HttpReply &reply);
// The answer of an edge function, or its EdgeFunctionError.
FunctionResponse decodeFunctionReply(const HttpReply &reply);

} // namespace kirt
