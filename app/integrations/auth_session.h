#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// The signed-in session: the access token that authorises requests, the refresh token that
// renews it, when the access token expires, and the user it belongs to.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    QDateTime expiresAt; // UTC
    QJsonObject user;

    QString userId() const;
    QString email() const;
    bool isAnonymous() const;
    // The claims of the access token ("sub", "aal", "exp", …), read without checking the
    // signature (the backend checks it); empty when the token is not a JWT.
    QJsonObject accessTokenClaims() const;

    // The session in an auth answer ({"access_token", "expires_in", "expires_at",
    // "refresh_token", "user", …}), received at the given moment; none when the answer holds
    // no session (a sign-up awaiting confirmation).
    static std::optional<AuthSession> fromAnswer(const QJsonObject &answer, const QDateTime &receivedAt);
    // The form kept in the secret store between runs.
    QJsonObject toStored() const;
    static std::optional<AuthSession> fromStored(const QJsonObject &stored);

    friend bool operator==(const AuthSession &, const AuthSession &) = default;
};

// One sign-in flow this app started by e-mail (sign-up, its resend, password recovery, a new
// address): the PKCE verifier that only this app knows, kept until the link comes back.
struct AuthFlow {
    QString verifier;
    QString kind; // "signup", "recovery", "email_change"
    QString email;
    QDateTime startedAt; // UTC

    QJsonObject toJson() const;
    static std::optional<AuthFlow> fromJson(const QJsonObject &json);
    friend bool operator==(const AuthFlow &, const AuthFlow &) = default;
};

// A fresh PKCE verifier: 32 bytes from the system's secure random source, base64url.
QString makePkceVerifier();
// The S256 challenge of a verifier: base64url of its SHA-256, without padding.
QString pkceChallenge(const QString &verifier);

} // namespace kirt
