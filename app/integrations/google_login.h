#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

class QRandomGenerator;

namespace kirt {

// The pieces of the desktop Google sign-in: the app starts an OpenID Connect code flow with
// PKCE in the system browser, the product's web callback page hands the result back through a
// deep link, the backend exchanges the code for the ID token, and the app signs in with that
// token and the raw nonce it kept.

// The characters RFC 7636 allows in a code verifier.
inline const QString googleLoginAlphabet
    = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");

// length characters, each uniform over googleLoginAlphabet: one byte per try, bytes 198 to 255
// drawn again (so that the byte modulo 66 is unbiased).
QString googleLoginRandom(QRandomGenerator &random, int length);
// Base64url of the bytes, without "=" padding.
QString b64urlNoPad(const QByteArray &bytes);
// The lower-case hex SHA-256 of the nonce's UTF-8 bytes: what Google puts into the ID token,
// while the app keeps the raw nonce to prove it started the sign-in.
QString nonceHash(const QString &nonce);
// The state sent to Google: base64url without padding of {"org":null,"r":seed}.
QString googleLoginState(const QString &seed);

// The build's Google OAuth client id and the web callback page (https, path
// "/oauth/google/login/callback"), settings of the build.
QString googleClientId();
QUrl googleLoginRedirectUri();
// Google's authorisation address for this sign-in.
QUrl googleLoginAuthorizeUrl(const QString &challenge, const QString &nonceHash, const QString &state,
    const QString &clientId = googleClientId(), const QUrl &redirectUri = googleLoginRedirectUri());

// The ID token of the backend's code exchange: its "id_token" when the reply is an object with
// "status" "ok" and a non-empty token.
std::optional<QString> googleLoginIdToken(const QJsonValue &reply);
// The reason an OAuth completion reply gives: empty for "status" "ok"; else its "reason", else
// its "error", when that is a non-empty text; else "request_failed".
QString oauthCompleteReason(const QJsonValue &reply);

// A connection's failure reason as it may be shown: a code of 1 to 64 ASCII letters, digits and
// "_", else "" (the text of a link or a page is never shown as it came).
QString connectFailureCode(const QString &reason);
// The user's text for a failed Google sign-in, a failed Google calendar connection and a
// failed Microsoft 365 connection, in the given language. The connection texts show an unknown
// reason only through connectFailureCode, as "Unknown error" when that leaves nothing.
QString googleLoginErrorMessage(const QString &reason, bool isGerman);
QString googleConnectErrorMessage(const QString &reason, bool isGerman);
QString m365ConnectErrorMessage(const QString &reason, bool isGerman);
// The translation keys behind those texts.
QString googleLoginErrorKey(const QString &reason);
QString googleConnectErrorKey(const QString &reason);
QString m365ConnectErrorKey(const QString &reason);

} // namespace kirt
