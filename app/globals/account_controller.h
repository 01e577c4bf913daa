#pragma once

#include "globals/state_callbacks.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <chrono>
#include <optional>

class QRandomGenerator;

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class ClockTimer;

class BackendClient;
class DeepLinkSource;
class SupabaseAccountStore;
class SupabasePreferencesStore;
struct AuthResponse;

// What the account controller asks of the application state besides the shared callbacks.
// The calendar loads and syncs may be left empty while the calendar side is not there; the
// controller then skips that step.
struct AccountControllerCallbacks {
    StateCallbacks state;
    // Empties the undo history and the selection, then clears all local data of the user.
    std::function<void()> clearSession;
    // The ids of the loaded Google calendar connections, oldest first.
    std::function<QStringList()> googleConnectionIds;
    std::function<QCoro::Task<void>()> loadGoogleData;
    std::function<QCoro::Task<void>(QString connectionId)> requestGoogleSync;
    std::function<QCoro::Task<void>()> loadM365Data;
    std::function<QCoro::Task<void>()> syncM365Mail;
    // Shows a floating snack bar on whatever screen is open; does nothing while no snack-bar
    // host is mounted.
    std::function<void(const QString &text, const QColor &background)> showSnackBar;
    // Navigates the app's router to a location (path and query); the router's guard applies.
    std::function<void(const QString &location)> openRoute;
};

// The platform services the account controller reaches: the backend client for edge functions
// and the auth server, the browser, a secure random source and the stream of deep links.
// Every member defaults to the process's own.
struct AccountControllerPlatform {
    BackendClient *client = nullptr;
    std::function<bool(const QUrl &)> openUrl;
    QRandomGenerator *random = nullptr;
    DeepLinkSource *deepLinks = nullptr;
};

// The facts of the signed-in account the screens show (name, address, avatar, administrator
// hint) and every account operation: sign-in and sign-up, guests, password and profile,
// avatar, deletion and the check that the account still exists. It also takes in the app's
// deep links and finishes the desktop Google sign-in and the Google and Microsoft 365
// calendar connections that come back through them.
//
// A sign-in or connect link is acted on only when it answers a flow this app started: its
// state matches the one stored at the start, which is valid for 15 minutes and used once.
// Anything else is ignored with a log line, so a page that opens a "kirt:" link can neither
// start a sync nor show a message of its choosing.
class AccountController : public QObject {
    Q_OBJECT
public:
    // How long a started sign-in or connection waits for its answer.
    static constexpr qint64 flowValidityMs = 15 * 60 * 1000;
    // The account re-check on resume runs at most this often.
    static constexpr qint64 accountCheckIntervalMs = 60 * 1000;

    AccountController(SupabaseAccountStore &store, SupabasePreferencesStore &prefsStore,
        AccountControllerCallbacks callbacks, AccountControllerPlatform platform = {}, QObject *parent = nullptr);
    ~AccountController() override;

    // --- Profile facts, filled by the settings load and the session load
    QString displayName;
    QString email;
    std::optional<QString> avatarPath;
    std::optional<QString> avatarSignedUrl;
    // The administrator flag read from the backend in this run.
    const std::optional<bool> &adminFlag() const { return _adminFlag; }
    // Whether to show the administrator's screens. Only a display hint: the backend checks the
    // right on every administrator call.
    bool isAdmin() const;
    // Forgets the profile facts (sign-out, account deletion).
    void clearProfile();

    // --- Forwarded to the account store; failures reach the caller
    QCoro::Task<AuthResponse> signIn(QString email, QString password);
    QCoro::Task<AuthResponse> signUp(QString email, QString password, QString language, std::optional<bool> updateMails);
    QCoro::Task<void> signOut();
    QCoro::Task<AuthResponse> signInAsGuest();
    QCoro::Task<void> resendSignupConfirmation(QString email);
    QCoro::Task<void> linkGuestEmail(QString email);
    QCoro::Task<void> setPasswordAfterGuestLink(QString password);

    // --- Reported, then rethrown
    QCoro::Task<void> updatePassword(QString password);
    QCoro::Task<void> sendPasswordResetEmail(QString email);
    QCoro::Task<void> uploadAvatarImage(QByteArray bytes, QString fileName, QString contentType = {});
    QCoro::Task<void> removeAvatarImage();

    // --- Never throw
    // A changed, non-empty address is sent for confirmation; the name always. A failure is
    // reported through the error display; the answer says whether the save went through, so
    // that a screen shows its success line only then.
    QCoro::Task<bool> updateProfile(QString name, std::optional<QString> newEmail = std::nullopt);
    // Stores the avatar's address only while the load generation is still the given one, and
    // asks for a new one before it runs out, while that generation lasts.
    QCoro::Task<void> loadAvatarSignedUrl(qint64 generation);
    // How long after signing the avatar's address is renewed: well inside its hour.
    static constexpr std::chrono::minutes avatarRenewAfter {50};
    QCoro::Task<void> refreshAdminStatus();

    // --- Deep links
    // Subscribes to incoming links and handles the one the app was started with.
    void initDeepLinks();
    // Ends the subscription (the state's disposal).
    void cancelDeepLinks();
    QCoro::Task<void> handleIncomingUri(QUrl uri);

    // --- Google sign-in and the calendar connections
    // Empty when the browser opened, else "request_failed".
    QCoro::Task<QString> startGoogleSignIn();
    // Empty on success, else the reason. Consumes the stored start whatever the outcome.
    QCoro::Task<QString> completeGoogleSignIn(QString code, QString state);
    // Empty on success, else the reason.
    QCoro::Task<QString> completeOAuthConnect(QString functionName, QString code, QString state);
    // Remembers that a Google ("google") or Microsoft 365 ("m365") calendar connection was
    // started with this authorisation address, so that its answer is accepted when it comes
    // back as a deep link. Call it right before the address is opened in the browser.
    void rememberConnectStart(const QString &provider, const QUrl &authorizeUrl);

    // --- Account existence and deletion
    QCoro::Task<void> dropSessionOfDeletedAccount();
    void checkAccountOnResume();
    // Failures of the deletion itself reach the caller.
    QCoro::Task<void> deleteAccount();

    void reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey = std::nullopt);

    // The device keys of a started desktop Google sign-in.
    static inline const QString verifierKey = QStringLiteral("google_login_verifier");
    static inline const QString nonceKey = QStringLiteral("google_login_nonce");
    static inline const QString stateKey = QStringLiteral("google_login_state");
    static inline const QString startedAtKey = QStringLiteral("google_login_started_at");
    // The device keys of a started calendar connection.
    static QString connectStateKey(const QString &provider);
    static QString connectStartedAtKey(const QString &provider);

private:
    enum class FlowMatch { None, Mismatch, Expired, Matches };
    // What a connect link comes to: "ok" or "error" with a reason, "confirm" already exchanged.
    struct ConnectAnswer {
        QString status;
        QString reason;
    };
    // None when the link answers no connection started here.
    QCoro::Task<std::optional<ConnectAnswer>> connectAnswer(QUrl uri, QString provider);
    // Whether a link's state answers the flow stored under these keys.
    FlowMatch matchFlow(const QString &stateKeyName, const QString &startedKeyName, const QString &linkState) const;
    void forgetConnectStart(const QString &provider);
    void forgetGoogleSignIn();
    void _armAvatarRenewal(qint64 generation);
    bool isExpired(std::optional<qint64> startedAtMs) const;
    QCoro::Task<void> handleGoogleLogin(QUrl uri);
    QCoro::Task<void> handleGoogleConnect(QUrl uri);
    QCoro::Task<void> handleM365Connect(QUrl uri);
    void handleConsentLink(const QUrl &uri);
    void showDanger(const QString &text);
    void showSuccess(const QString &text);
    void notify();
    BackendClient &client() const;

    SupabaseAccountStore &_store;
    SupabasePreferencesStore &_prefsStore;
    AccountControllerCallbacks _callbacks;
    AccountControllerPlatform _platform;
    std::optional<bool> _adminFlag;
    QPointer<DeepLinkSource> _deepLinkSource;
    QMetaObject::Connection _deepLinkSubscription;
    std::optional<QDateTime> _lastAccountCheck;
    // Renews the avatar's signed address before it runs out.
    QPointer<ClockTimer> _avatarRenewal;
};

} // namespace kirt
