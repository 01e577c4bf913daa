#pragma once

#include "support/liveness.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// A set-up of two-factor sign-in that waits for its first code.
struct MfaEnrollment {
    QString factorId;
    QString sharedSecret; // for typing into an authenticator by hand
    QString otpauthUri;   // what the QR code shows

    friend bool operator==(const MfaEnrollment &, const MfaEnrollment &) = default;
};

// The second sign-in factor: a six-digit code (TOTP) from an authenticator app, kept as a
// factor of the user by the auth service. The status getters read the current session and
// never fail; the operations pass the auth service's errors on with their codes.
class MfaService {
public:
    static constexpr const char16_t *issuer = u"Kirt";

    // The process's service, on the process's backend client.
    static MfaService &instance();
    // A service on the given client (the process's client when null).
    explicit MfaService(BackendClient *client = nullptr);

    // True while a session with a verified factor has not yet proved the code ("aal1" while
    // "aal2" is due). The getters read the given client, or the process's one when null.
    static bool isChallengePending(const BackendClient *client = nullptr);
    static bool isEnabled(const BackendClient *client = nullptr);
    // When the verified factor was set up; none without one.
    static std::optional<QDateTime> enabledSince(const BackendClient *client = nullptr);

    // Proves the code of the verified factor, which lifts the session to "aal2"; does nothing
    // when the user has no verified factor.
    QCoro::Task<void> verifySignIn(QString code);
    // Drops set-ups never confirmed and starts a new one.
    QCoro::Task<MfaEnrollment> startEnrollment();
    QCoro::Task<void> confirmEnrollment(QString factorId, QString code);
    QCoro::Task<void> cancelEnrollment(QString factorId);
    // Removes every factor and renews the session. A verified factor goes only from a session
    // that proved a code: from "aal1" the current code must be given and is proved first;
    // without it the call fails with "insufficient_aal" before anything is removed.
    QCoro::Task<void> disable(std::optional<QString> currentCode = std::nullopt);

private:
    BackendClient &client() const;
    QCoro::Task<void> challengeAndVerify(QString factorId, QString code);

    QPointer<BackendClient> _client;
    // Last, so that it dies first: the steps of a flow wait for the backend one after another.
    Liveness _liveness;
};

// The first verified TOTP factor of a user object ({"factors": [...]}), or none.
std::optional<QJsonObject> verifiedTotpFactor(const QJsonObject &user);

} // namespace kirt
