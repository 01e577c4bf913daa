/*
 * Runs the second sign-in factor against the auth service: setting it up, proving its code and
 * removing it. The status getters answer from the user held in the session, without a request,
 * while set-up and removal first fetch the user afresh. Sign-in, confirmation and removal from a
 * lower level share one step that opens a challenge and answers it with the code. Flows that go on
 * using the service after a wait take a liveness token first and check it after each such wait.
 */
#include "integrations/mfa_service.h"

#include "functions/totp_code.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/supabase_service.h"
#include "support/iso_date.h"

#include <QCoroTask>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString aal2 = u"aal2"_s;

// The result can still be null, so callers check it before use.
const BackendClient *clientOrProcess(const BackendClient *client)
{
    return client ? client : SupabaseService::client();
}

bool isTotp(const QJsonObject &factor)
{
    return factor.value(u"factor_type"_s).toString() == u"totp";
}

bool isVerified(const QJsonObject &factor)
{
    return factor.value(u"status"_s).toString() == u"verified";
}

// Reads the user stored in the session, so a factor changed elsewhere shows only once the session
// holds the newer user. No client or no session gives none.
std::optional<QJsonObject> sessionFactor(const BackendClient *client)
{
    client = clientOrProcess(client);
    if (!client || !client->session())
        return std::nullopt;
    return verifiedTotpFactor(client->session()->user);
}

} // namespace

// A user without a "factors" list gives an empty array and so none. Verified factors of another
// type are passed over.
std::optional<QJsonObject> verifiedTotpFactor(const QJsonObject &user)
{
    for (const QJsonValue &value : user.value(u"factors"_s).toArray()) {
        const QJsonObject factor = value.toObject();
        if (isVerified(factor) && isTotp(factor))
            return factor;
    }
    return std::nullopt;
}

MfaService &MfaService::instance()
{
    static MfaService service;
    return service;
}

MfaService::MfaService(BackendClient *client) : _client(client)
{ }

BackendClient &MfaService::client() const
{
    return SupabaseService::requireClient(_client);
}

bool MfaService::isChallengePending(const BackendClient *client)
{
    // Resolved here as well, so that the level below is read from the same client as the factor.
    client = clientOrProcess(client);
    if (!client || !client->session())
        return false;
    // The next level is "aal2" exactly when the user has a verified factor.
    return sessionFactor(client).has_value() && client->currentAal() != aal2;
}

bool MfaService::isEnabled(const BackendClient *client)
{
    return sessionFactor(client).has_value();
}

std::optional<QDateTime> MfaService::enabledSince(const BackendClient *client)
{
    const std::optional<QJsonObject> factor = sessionFactor(client);
    if (!factor)
        return std::nullopt;
    return parseIsoDateTime(factor->value(u"created_at"_s).toString());
}

// The code is checked against a challenge, so one is opened first and its id is sent along with
// the code. The parameters are taken by value because they must outlive the waits.
QCoro::Task<void> MfaService::challengeAndVerify(QString factorId, QString code)
{
    const Liveness::Token alive = _liveness.token();
    const QJsonObject challenge = co_await client().challengeFactor(factorId);
    // client() reads a member, so the service must still exist before the next step. The last wait
    // needs no check, as nothing of the service is used after it.
    throwWhenGone(alive);
    const QString challengeId = challenge.value(u"id"_s).toString();
    const QString normalizedCode = normalizeTotpCode(code);
    co_await client().verifyFactor(factorId, challengeId, normalizedCode);
}

QCoro::Task<void> MfaService::verifySignIn(QString code)
{
    // Goes through client() rather than the getters' lookup, so the factor comes from the same
    // client that verifies it.
    const std::optional<QJsonObject> factor = sessionFactor(&client());
    if (!factor)
        co_return;
    const QString factorId = factor->value(u"id"_s).toString();
    co_await challengeAndVerify(factorId, code);
}

QCoro::Task<MfaEnrollment> MfaService::startEnrollment()
{
    const Liveness::Token alive = _liveness.token();
    const QJsonObject user = co_await client().getUser();
    throwWhenGone(alive);
    for (const QJsonValue &value : user.value(u"factors"_s).toArray()) {
        const QJsonObject factor = value.toObject();
        // Goes by status alone, so an unconfirmed factor of another type is removed too; verified
        // ones stay.
        if (!isVerified(factor)) {
            const QString factorId = factor.value(u"id"_s).toString();
            co_await client().unenrollFactor(factorId);
            throwWhenGone(alive);
        }
    }
    const QString issuerName = QString::fromUtf16(issuer);
    const QJsonObject enrolled = co_await client().enrollTotp(issuerName);
    throwWhenGone(alive);
    const QString factorId = enrolled.value(u"id"_s).toString();
    const QJsonObject totp = enrolled.value(u"totp"_s).toObject();
    if (totp.isEmpty()) {
        // The factor already exists at this point. It is removed before the error is thrown, so
        // that a failed set-up leaves none behind.
        co_await client().unenrollFactor(factorId);
        throw AuthError(422, u"mfa_totp_enroll_not_enabled"_s, u"no totp data in the enroll answer"_s);
    }
    co_return MfaEnrollment {factorId, totp.value(u"secret"_s).toString(), totp.value(u"uri"_s).toString()};
}

// Confirming a set-up takes the same proof as signing in, only with the id of the new factor.
QCoro::Task<void> MfaService::confirmEnrollment(QString factorId, QString code)
{
    return challengeAndVerify(factorId, code);
}

QCoro::Task<void> MfaService::cancelEnrollment(QString factorId)
{
    return client().unenrollFactor(factorId);
}

QCoro::Task<void> MfaService::disable(std::optional<QString> currentCode)
{
    const Liveness::Token alive = _liveness.token();
    const QJsonObject user = co_await client().getUser();
    throwWhenGone(alive);
    const std::optional<QJsonObject> verified = verifiedTotpFactor(user);
    // Counts verified factors of any type, while verified above holds only a TOTP one. With just
    // another type verified, a session below "aal2" is refused even when a code is given, as there
    // is no TOTP factor to prove it with.
    bool anyVerified = false;
    for (const QJsonValue &value : user.value(u"factors"_s).toArray())
        anyVerified = anyVerified || isVerified(value.toObject());
    if (anyVerified && client().currentAal() != aal2) {
        // Switching the second factor off takes the second factor: a stolen password alone
        // must not be enough.
        if (!currentCode || !verified)
            throw AuthError(403, u"insufficient_aal"_s, u"A current code is needed to switch two-factor sign-in off"_s);
        const QString verifiedId = verified->value(u"id"_s).toString();
        co_await challengeAndVerify(verifiedId, *currentCode);
        throwWhenGone(alive);
    }
    // Works through the list fetched at the start, unconfirmed factors included. If one removal
    // fails, the error ends the loop: those before it are gone, and the session is not renewed.
    const QJsonArray factors = user.value(u"factors"_s).toArray();
    for (const QJsonValue &value : factors) {
        const QString factorId = value.toObject().value(u"id"_s).toString();
        co_await client().unenrollFactor(factorId);
        throwWhenGone(alive);
    }
    // Comes last because the getters read the session's user, which still lists the removed
    // factors until the session is renewed.
    co_await client().refreshSession();
}

} // namespace kirt
