#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt::backend {

class BackendContext;

// A stored user, as the auth code reads it.
struct UserRecord {
    QString id;
    QString email;
    QString passwordHash;
    QString emailConfirmedAt;
    QString newEmail;
    QString lastSignInAt;
    QJsonObject appMetadata;
    QJsonObject userMetadata;
    bool isAnonymous = false;
    QString createdAt;
    QString updatedAt;
};

std::optional<UserRecord> loadUser(BackendContext &ctx, const QString &id);
std::optional<UserRecord> findUserByEmail(BackendContext &ctx, const QString &email);

struct NewUser {
    QString email;    // empty for a guest
    QString password; // empty: no password (guests)
    QJsonObject userMetadata;
    bool confirmed = false;
    bool anonymous = false;
    QString signupIp;
};
// Creates the user with its e-mail identity; the caller checks the address is free.
QString createUser(BackendContext &ctx, const NewUser &user);

// The user object of the auth API: identities, factors and metadata.
QJsonObject userObject(BackendContext &ctx, const UserRecord &user);

// Starts a session at the given assurance level and answers its session JSON (access token,
// rotated refresh token, user).
QJsonObject startSession(
    BackendContext &ctx, const QString &userId, const QString &aal, const QStringList &methods, const QString &ip = {});
// A new refresh token for an existing session plus a fresh access token.
QJsonObject renewSession(BackendContext &ctx, const QString &sessionId);
// The session JSON for a session whose refresh token is already known.
QJsonObject sessionJson(BackendContext &ctx, const QString &sessionId, const QString &refreshToken);
QString newRefreshToken(BackendContext &ctx, const QString &sessionId);

void endSession(BackendContext &ctx, const QString &sessionId);
void grantAdmin(BackendContext &ctx, const QString &userId, const QString &grantedBy);
bool hasVerifiedFactor(BackendContext &ctx, const QString &userId);

} // namespace kirt::backend
