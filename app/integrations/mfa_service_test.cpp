// Two-factor sign-in against the real local backend, with codes computed from the secret as
// an authenticator app would.

#include "integrations/backend_errors.h"
#include "integrations/mfa_service.h"
#include "testing/auth_mail.h"
#include "testing/signed_in_backend.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// Each proof of a code moves the server's clock on by three 30-second steps, because a code
// once used is refused and the server accepts one step either way.
constexpr qint64 stepsApart = 90;

class MfaServiceTest : public ::testing::Test {
protected:
    // The code the authenticator shows now, on the server's moved clock.
    QString nextCode(const QString &secret)
    {
        _offset += stepsApart;
        backend.server().setClockOffset(_offset);
        return testing::totpCode(secret, QDateTime::currentSecsSinceEpoch() + _offset);
    }
    static QString wrongCode(const QString &right) { return right == u"000000" ? u"111111"_s : u"000000"_s; }
    QJsonArray factors() { return backend.run(backend.client.getUser()).value(u"factors"_s).toArray(); }
    // Enrols and confirms a factor; answers its secret.
    QString enable()
    {
        const MfaEnrollment enrollment = backend.run(mfa.startEnrollment());
        backend.run(mfa.confirmEnrollment(enrollment.factorId, nextCode(enrollment.sharedSecret)));
        return enrollment.sharedSecret;
    }

    SignedInBackend backend;
    MfaService mfa {&backend.client};

private:
    qint64 _offset = 0;
};

TEST_F(MfaServiceTest, EnrolConfirmAndProveTheCodeAtTheNextSignIn)
{
    EXPECT_FALSE(MfaService::isEnabled(&backend.client));
    const MfaEnrollment enrollment = backend.run(mfa.startEnrollment());
    EXPECT_EQ(enrollment.sharedSecret.size(), 32);
    EXPECT_TRUE(enrollment.otpauthUri.startsWith(u"otpauth://totp/Kirt:"_s));
    EXPECT_TRUE(enrollment.otpauthUri.contains(u"issuer=Kirt"_s));
    // An unconfirmed set-up neither counts nor asks for a code.
    backend.run(backend.client.getUser());
    EXPECT_FALSE(MfaService::isEnabled(&backend.client));
    EXPECT_FALSE(MfaService::isChallengePending(&backend.client));

    const QString code = nextCode(enrollment.sharedSecret);
    EXPECT_EQ(backend.authErrorCode(mfa.confirmEnrollment(enrollment.factorId, wrongCode(code))),
        u"mfa_verification_failed"_s);
    // Typed in two groups, as authenticators show it.
    backend.run(mfa.confirmEnrollment(enrollment.factorId, code.left(3) + u' ' + code.mid(3)));
    EXPECT_TRUE(MfaService::isEnabled(&backend.client));
    EXPECT_FALSE(MfaService::isChallengePending(&backend.client));
    const std::optional<QDateTime> since = MfaService::enabledSince(&backend.client);
    ASSERT_TRUE(since.has_value());
    EXPECT_LT(std::abs(since->secsTo(QDateTime::currentDateTime())), 300);

    backend.run(backend.client.signOut());
    backend.run(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    EXPECT_TRUE(MfaService::isChallengePending(&backend.client));
    const QString signInCode = nextCode(enrollment.sharedSecret);
    EXPECT_EQ(backend.authErrorCode(mfa.verifySignIn(wrongCode(signInCode))), u"mfa_verification_failed"_s);
    EXPECT_TRUE(MfaService::isChallengePending(&backend.client));
    backend.run(mfa.verifySignIn(signInCode));
    EXPECT_FALSE(MfaService::isChallengePending(&backend.client));
    EXPECT_EQ(backend.client.currentAal(), u"aal2"_s);
}

TEST_F(MfaServiceTest, SwitchingOffFromAal1TakesACurrentCode)
{
    const QString secret = enable();
    backend.run(backend.client.signOut());
    backend.run(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    ASSERT_EQ(backend.client.currentAal(), u"aal1"_s);
    backend.requests.clear();

    // Without a code nothing is removed.
    EXPECT_EQ(backend.authErrorCode(mfa.disable()), u"insufficient_aal"_s);
    EXPECT_TRUE(backend.takeRequests("DELETE", u"/auth/v1/factors/"_s + factors().at(0)[u"id"_s].toString()).isEmpty());
    // The backend refuses the removal too, whoever asks.
    EXPECT_EQ(backend.authErrorCode(backend.client.unenrollFactor(factors().at(0)[u"id"_s].toString())),
        u"insufficient_aal"_s);
    EXPECT_EQ(factors().size(), 1);
    EXPECT_EQ(backend.authErrorCode(mfa.disable(u"000000"_s == nextCode(secret) ? u"111111"_s : u"000000"_s)),
        u"mfa_verification_failed"_s);
    EXPECT_EQ(factors().size(), 1);

    backend.run(mfa.disable(nextCode(secret)));
    EXPECT_TRUE(factors().isEmpty());
    EXPECT_FALSE(MfaService::isEnabled(&backend.client));
    EXPECT_FALSE(MfaService::isChallengePending(&backend.client));
    // The renewed session no longer claims a second factor.
    EXPECT_EQ(backend.client.currentAal(), u"aal1"_s);
}

TEST_F(MfaServiceTest, AStartedSetUpReplacesUnconfirmedOnesAndKeepsTheVerifiedFactor)
{
    enable();
    const QString verifiedId = factors().at(0)[u"id"_s].toString();
    for (int i = 0; i < 2; ++i)
        backend.run(backend.client.enrollTotp(u"Kirt"_s));
    ASSERT_EQ(factors().size(), 3);

    const MfaEnrollment fresh = backend.run(mfa.startEnrollment());
    QStringList ids;
    for (const QJsonValue &factor : factors())
        ids.append(factor[u"id"_s].toString());
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(verifiedId));
    EXPECT_TRUE(ids.contains(fresh.factorId));

    backend.run(mfa.cancelEnrollment(fresh.factorId));
    EXPECT_EQ(factors().size(), 1);
    // From "aal2" the factor goes without another code.
    backend.run(mfa.disable());
    EXPECT_TRUE(factors().isEmpty());
}

TEST_F(MfaServiceTest, WithoutAFactorNothingIsAskedOrSent)
{
    backend.requests.clear();
    backend.run(mfa.verifySignIn(u"123456"_s));
    EXPECT_TRUE(backend.requests.isEmpty());

    backend.run(mfa.disable());
    ASSERT_EQ(backend.requests.size(), 2); // the factor list and the renewal
    EXPECT_EQ(backend.requests.at(0).path, u"/auth/v1/user"_s);
    EXPECT_EQ(backend.requests.at(1).query, u"grant_type=refresh_token"_s);

    backend.run(backend.client.signOut());
    EXPECT_FALSE(MfaService::isChallengePending(&backend.client));
    EXPECT_FALSE(MfaService::isEnabled(&backend.client));
    EXPECT_EQ(MfaService::enabledSince(&backend.client), std::nullopt);
}

TEST(MfaFactors, OnlyAVerifiedTotpFactorCounts)
{
    const auto factor = [](const char16_t *id, const char16_t *type, const char16_t *status) {
        return QJsonObject {{u"id"_s, QString::fromUtf16(id)}, {u"factor_type"_s, QString::fromUtf16(type)},
            {u"status"_s, QString::fromUtf16(status)}};
    };
    const QJsonObject user {{u"factors"_s,
        QJsonArray {factor(u"a", u"totp", u"unverified"), factor(u"b", u"phone", u"verified"),
            factor(u"c", u"totp", u"verified"), factor(u"d", u"totp", u"verified")}}};
    EXPECT_EQ(verifiedTotpFactor(user)->value(u"id"_s), u"c"_s);
    EXPECT_EQ(verifiedTotpFactor(QJsonObject {}), std::nullopt);
}

// A service let go while its enrolment waits for the backend: the flow ends with the client's
// closing error and takes no further step of its own (no factor is enrolled).
TEST_F(MfaServiceTest, LetGoWhileEnrollingEndsTheFlow)
{
    auto own = std::make_unique<MfaService>(&backend.client);
    QCoro::Task<MfaEnrollment> enrolling = own->startEnrollment();
    own.reset();
    try {
        backend.run(std::move(enrolling));
        ADD_FAILURE() << "the flow went on without its service";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.code(), u"client_closed"_s);
    }
    const QJsonObject user = backend.run(backend.client.getUser());
    EXPECT_TRUE(user.value(u"factors"_s).toArray().isEmpty());
}

} // namespace
} // namespace kirt
