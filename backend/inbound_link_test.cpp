// Capture tokens and the phone link by SMS code, against the real server.

#include "inbound_link.h"

#include "testing/backend_fixture.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// Each test gets a fresh server with two users, so send budgets, outbox and links start empty. A
// link runs in three steps: start() asks for an SMS, lastCode() reads it from the outbox, and
// verify() sends the code back. phoneRow() then shows what was stored, as the user may read it.
class InboundLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a server
        // that did not start.
        ASSERT_TRUE(backend.start());
        // Noon UTC today, so the day of the send limit never turns during a test; set before
        // the sessions are made, so their tokens hold on the server's clock.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Seconds from now to noon, negative in the afternoon: at 15:00 UTC it is -10800, at 09:00
        // it is 10800.
        noonOffset = now.secsTo(QDateTime(now.date(), QTime(12, 0), QTimeZone::utc()));
        moveClock(0);
        alice = backend.createUser(u"alice@example.com"_s);
        bob = backend.createUser(u"bob@example.com"_s);
        aliceWs = backend.personalWorkspace(alice);
        bobWs = backend.personalWorkspace(bob);
    }

    // Takes a step, not a point in time. The steps add up in elapsed because the server is given
    // one total offset: after moveClock(59) and moveClock(61) it stands at noonOffset + 120. A
    // step of 0 just applies noon.
    void moveClock(qint64 seconds)
    {
        elapsed += seconds;
        backend.setClockOffset(noonOffset + elapsed);
    }
    // Expects 200 for refusals such as "taken" or "locked" too, because the outcome is in the
    // "status" field of the body. Requests that should answer 400 or 401 must therefore post
    // directly.
    QString link(const BackendUser &user, const QJsonObject &body)
    {
        const BackendReply reply = backend.post(u"/functions/v1/inbound-link"_s, body, user.accessToken);
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return reply.object().value(u"status"_s).toString();
    }
    QString start(const BackendUser &user, const QString &phone)
    {
        return link(user, {{u"action"_s, u"start"_s}, {u"phone"_s, phone}});
    }
    QString verify(const BackendUser &user, const QString &code)
    {
        return link(user, {{u"action"_s, u"verify"_s}, {u"code"_s, code}});
    }
    // The code of the latest SMS to the number.
    QString lastCode(const QString &to)
    {
        QString code;
        // There is no break, so a later message overwrites an earlier one and the last in outbox
        // order wins. The number is given with its plus, as SMS are addressed, while the phone
        // column holds digits only. Without a matching message the result is empty.
        for (const QJsonValue &message : backend.outbox()) {
            const QJsonObject object = message.toObject();
            if (object.value(u"kind"_s) == u"sms"_s && object.value(u"to"_s) == to)
                code = QRegularExpression(u"\\d{6}"_s).match(object.value(u"body"_s).toString()).captured();
        }
        return code;
    }
    // With no row this gives an empty object, whose values are undefined and not null. A check
    // with isNull() thus fails on a missing row instead of passing by accident.
    QJsonObject phoneRow(const BackendUser &user)
    {
        return backend
            .get(u"/rest/v1/inbound_phone_links?select=phone,verified_at,otp_expires_at,workspace_id&user_id=eq."_s
                    + user.id,
                user.accessToken)
            .array()
            .first()
            .toObject();
    }

    // Asks without a user filter, so it is true only when the user can see no link at all.
    bool phoneRowMissing(const BackendUser &user)
    {
        return backend.get(u"/rest/v1/inbound_phone_links?select=phone"_s, user.accessToken).array().isEmpty();
    }

    LocalBackend backend;
    // Not constant after SetUp: a test that jumps a whole day signs in again and replaces the
    // access token.
    BackendUser alice;
    BackendUser bob;
    QString aliceWs;
    QString bobWs;
    qint64 noonOffset = 0;
    // The sum of all steps made by moveClock() in this test, in seconds after noon.
    qint64 elapsed = 0;
};

TEST(InboundPhone, NumbersAreReadWithTheirCountryCode)
{
    using kirt::backend::normalizePhone;
    // Plus, spaces, brackets, dashes and dots are dropped, so just the digits stay.
    EXPECT_EQ(normalizePhone(u"+49 (170) 123-45.67"_s), u"491701234567"_s);
    // A leading "00" stands for the plus.
    EXPECT_EQ(normalizePhone(u"0049 170 1234567"_s), u"491701234567"_s);
    // A single leading "0" marks a national number: the 0 goes and 49 comes in front, so 0170
    // becomes 49170.
    EXPECT_EQ(normalizePhone(u"0170/1234567"_s), u"491701234567"_s);
    EXPECT_EQ(normalizePhone(u"+1 415 555 0100"_s), u"14155550100"_s);
    // In order: nothing typed, too few digits, a letter among the digits, and sixteen digits,
    // which is one more than a number may have.
    for (const QString &bad : {u""_s, u"+49 12"_s, u"0170 12345x7"_s, u"+1234567890123456"_s})
        EXPECT_FALSE(normalizePhone(bad).has_value()) << qPrintable(bad);
}

// Follows one number through its whole life: asked for, verified, refused to another user, tied to
// a workspace, deleted and free again.
TEST_F(InboundLink, CodeBySmsVerifiesTheNumber)
{
    EXPECT_EQ(verify(alice, u"123456"_s), u"none"_s);
    // A refused number uses up no send, since the next start, at the same clock time, still
    // answers "ok".
    EXPECT_EQ(start(alice, u"not a number"_s), u"invalid_phone"_s);
    ASSERT_EQ(start(alice, u"0170 1234567"_s), u"ok"_s);
    const QString code = lastCode(u"+491701234567"_s);
    ASSERT_EQ(code.size(), 6);
    // The row exists before the number is verified, so its presence proves nothing; verified_at
    // tells the two states apart.
    QJsonObject row = phoneRow(alice);
    EXPECT_EQ(row.value(u"phone"_s), u"491701234567"_s);
    EXPECT_TRUE(row.value(u"verified_at"_s).isNull());
    EXPECT_TRUE(row.value(u"otp_expires_at"_s).isString());
    // The code and its hash are never readable.
    EXPECT_EQ(backend.get(u"/rest/v1/inbound_phone_links?select=code_hash"_s, alice.accessToken).status, 400);

    EXPECT_EQ(verify(bob, code), u"none"_s); // another user's code means nothing to Bob
    // Spaces in a typed code are ignored: 123456 is sent here as " 123 456".
    EXPECT_EQ(verify(alice, u" "_s + code.left(3) + u" "_s + code.mid(3)), u"ok"_s);
    // Success sets verified_at and clears the expiry in the same row.
    row = phoneRow(alice);
    EXPECT_TRUE(row.value(u"verified_at"_s).isString());
    EXPECT_TRUE(row.value(u"otp_expires_at"_s).isNull());
    EXPECT_EQ(verify(alice, code), u"none"_s); // used up

    // The number is Alice's now.
    EXPECT_EQ(start(bob, u"+49 170 1234567"_s), u"taken"_s);
    // The refused start left no row behind for Bob.
    EXPECT_TRUE(backend.get(u"/rest/v1/inbound_phone_links?select=phone"_s, bob.accessToken).array().isEmpty());

    // A link may point to a workspace of its owner; the same call with Bob's workspace is refused
    // below and answers 403.
    ASSERT_EQ(
        backend.rpc(u"set_inbound_phone_workspace"_s, {{u"p_workspace_id"_s, aliceWs}}, alice.accessToken).status, 204);
    EXPECT_EQ(phoneRow(alice).value(u"workspace_id"_s), aliceWs);
    EXPECT_EQ(
        backend.rpc(u"set_inbound_phone_workspace"_s, {{u"p_workspace_id"_s, bobWs}}, alice.accessToken).status, 403);
    EXPECT_EQ(backend.del(u"/rest/v1/inbound_phone_links?user_id=eq."_s + alice.id, alice.accessToken).status, 204);
    moveClock(61);                                        // one code a minute to a number, whoever asks
    EXPECT_EQ(start(bob, u"+49 170 1234567"_s), u"ok"_s); // free again
}

TEST(InboundPhone, EverySpellingOfANumberIsOneNumber)
{
    using kirt::backend::normalizePhone;
    // Plain char strings hold UTF-8 here, so the loop has to convert them with fromUtf8() or the
    // full-width characters would be misread.
    struct Case {
        const char *typed;
        const char *stored;
    };
    // The "0" used inside a country is dropped after the country code, in brackets or not, and
    // also when the plus is missing: 4901715550002 becomes 491715550002. Numbers with +39 are the
    // exception and keep it.
    const Case cases[] {
        {"+49 171 5550002", "491715550002"},
        {"+49 (0) 171 5550002", "491715550002"},
        {"+49 0171 5550002", "491715550002"},
        {"0049 (0)171 5550002", "491715550002"},
        {"0171 5550002", "491715550002"},
        {"491715550002", "491715550002"},
        {"4901715550002", "491715550002"},
        {"\uFF0B\uFF14\uFF19 171 5550002", "491715550002"}, // full-width plus and digits
        {"+44 (0)20 7946 0018", "442079460018"},
        {"+1 (415) 555-0100", "14155550100"},
        {"+7 (0) 912 345 6789", "79123456789"},
        {"+353 (0)87 123 4567", "353871234567"},
        // Here the "0" belongs to the number.
        {"+39 06 1234 5678", "390612345678"},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(normalizePhone(typed), QString::fromUtf8(c.stored)) << c.typed;
    }
    // In order: nothing left after the country code, a plus followed by zeros, a second "00" after
    // the first, and sixteen digits.
    for (const QString &bad : {u"+49 0"_s, u"+0049 171 5550002"_s, u"0000 171 5550002"_s, u"+49 171 555 0002 9999"_s})
        EXPECT_FALSE(normalizePhone(bad).has_value()) << qPrintable(bad);
}

// Ownership is compared on the normalized number, so a different way of typing it gives no second
// claim to it.
TEST_F(InboundLink, AnotherSpellingOfAVerifiedNumberIsTaken)
{
    ASSERT_EQ(start(alice, u"+49 171 5550002"_s), u"ok"_s);
    ASSERT_EQ(verify(alice, lastCode(u"+491715550002"_s)), u"ok"_s);
    for (const QString &spelling : {u"+49 (0) 171 5550002"_s, u"+49 0171 5550002"_s, u"0049 171 555 00 02"_s,
             u"0171/5550002"_s, u"4901715550002"_s}) {
        // Over a minute passes before each try, so the answer does not hang on the limit of one
        // code a minute.
        moveClock(61);
        EXPECT_EQ(start(bob, spelling), u"taken"_s) << qPrintable(spelling);
    }
    EXPECT_TRUE(backend.get(u"/rest/v1/inbound_phone_links?select=phone"_s, bob.accessToken).array().isEmpty());
    qsizetype sms = 0;
    // Each comparison adds 0 or 1. The one SMS is Alice's, so none of the five refused starts sent
    // anything.
    for (const QJsonValue &message : backend.outbox())
        sms += message.toObject().value(u"kind"_s) == u"sms"_s;
    EXPECT_EQ(sms, 1);
}

// Send counts must outlive the link row, or deleting it would be a way round the limits. Both the
// user and the number have a count of their own.
TEST_F(InboundLink, DeletingTheLinkKeepsTheSendLimitsOfUserAndNumber)
{
    // Expects 204 even when there is no row to delete, which is the case from the second round of
    // the loop on.
    const auto unlink = [this](const BackendUser &user) {
        EXPECT_EQ(backend.del(u"/rest/v1/inbound_phone_links?user_id=eq."_s + user.id, user.accessToken).status, 204);
    };
    ASSERT_EQ(start(alice, u"+491715550002"_s), u"ok"_s);
    // The ten refused starts in this loop must not count as sends, or the later sends up to the
    // fifth would not answer "ok".
    for (int round = 0; round < 5; ++round) {
        unlink(alice);
        EXPECT_EQ(start(alice, u"+491715550002"_s), u"too_soon"_s) << round;
        EXPECT_EQ(start(alice, u"+491715550003"_s), u"too_soon"_s) << round;
    }
    // Another user cannot send to that number either within the minute.
    EXPECT_EQ(start(bob, u"+49 171 5550002"_s), u"too_soon"_s);
    // Counts from 2 because the start at the top was the first send. The five sends fall at 0, 61,
    // 122, 183 and 244 seconds.
    for (int send = 2; send <= 5; ++send) {
        moveClock(61);
        unlink(alice);
        EXPECT_EQ(start(alice, u"+491715550002"_s), u"ok"_s) << send;
    }
    // At 305 seconds the minute is over, so only the daily count can refuse.
    moveClock(61);
    unlink(alice);
    EXPECT_EQ(start(alice, u"+491715550002"_s), u"limit"_s);
    EXPECT_EQ(start(bob, u"+491715550002"_s), u"limit"_s); // five a day to the number as well
    EXPECT_EQ(start(bob, u"+491715550009"_s), u"ok"_s);    // Bob's own budget is untouched
    qsizetype sms = 0;
    // Counts by number, so the SMS that Bob just got to his own number stays out of the sum.
    for (const QJsonValue &message : backend.outbox())
        sms += message.toObject().value(u"to"_s) == u"+491715550002"_s;
    EXPECT_EQ(sms, 5);
}

TEST_F(InboundLink, ALockedCodeStaysLockedAfterTheLinkIsDeleted)
{
    ASSERT_EQ(start(alice, u"+491715550002"_s), u"ok"_s);
    const QString code = lastCode(u"+491715550002"_s);
    // A wrong code must differ from the right one, which could by chance be all zeros.
    const QString wrong = code == u"000000" ? u"111111"_s : u"000000"_s;
    // Four wrong tries answer "wrong" and the fifth locks the code.
    for (int attempt = 1; attempt < 5; ++attempt)
        ASSERT_EQ(verify(alice, wrong), u"wrong"_s) << attempt;
    ASSERT_EQ(verify(alice, wrong), u"locked"_s);
    EXPECT_EQ(backend.del(u"/rest/v1/inbound_phone_links?user_id=eq."_s + alice.id, alice.accessToken).status, 204);
    // Even the right code is refused with the row gone, so the count of tries is not lost with the
    // link.
    EXPECT_EQ(verify(alice, code), u"locked"_s);
    EXPECT_EQ(start(alice, u"+491715550002"_s), u"too_soon"_s);
    EXPECT_EQ(verify(alice, code), u"locked"_s);
    EXPECT_TRUE(phoneRowMissing(alice));

    // A new code, a minute later, has tries of its own; the old one stays void.
    moveClock(61);
    ASSERT_EQ(start(alice, u"+491715550002"_s), u"ok"_s);
    const QString fresh = lastCode(u"+491715550002"_s);
    // Two codes can happen to be equal, and then the old one would be right. Otherwise this try
    // costs the new code one of its own tries, which still leaves enough for the next line.
    if (fresh != code)
        EXPECT_EQ(verify(alice, code), u"wrong"_s);
    EXPECT_EQ(verify(alice, fresh), u"ok"_s);
}

TEST_F(InboundLink, WrongCodesLockAndOldCodesExpire)
{
    ASSERT_EQ(start(alice, u"+491701234567"_s), u"ok"_s);
    const QString code = lastCode(u"+491701234567"_s);
    const QString wrong = code == u"000000" ? u"111111"_s : u"000000"_s;
    for (int attempt = 1; attempt < 5; ++attempt)
        EXPECT_EQ(verify(alice, wrong), u"wrong"_s) << attempt;
    EXPECT_EQ(verify(alice, wrong), u"locked"_s);
    EXPECT_EQ(verify(alice, code), u"locked"_s); // the right code is void now

    moveClock(61);
    // A locked code does not stop a new one from being sent once the minute is over.
    ASSERT_EQ(start(alice, u"+491701234567"_s), u"ok"_s);
    const QString fresh = lastCode(u"+491701234567"_s);
    // One second past ten minutes. The right code is sent, so only its age can be the reason for
    // the refusal.
    moveClock(601);
    EXPECT_EQ(verify(alice, fresh), u"expired"_s);
}

TEST_F(InboundLink, CodesAreSentAtMostOnceAMinuteAndFiveTimesADay)
{
    ASSERT_EQ(start(alice, u"+491701234567"_s), u"ok"_s);
    EXPECT_EQ(start(alice, u"+491701234567"_s), u"too_soon"_s);
    // Still within the minute, and to a different number, so this refusal comes from the limit of
    // the user.
    moveClock(59);
    EXPECT_EQ(start(alice, u"+491709999999"_s), u"too_soon"_s);
    // The sends fall at 0, 120, 181, 242 and 303 seconds; the sixth try comes at 364.
    for (int send = 2; send <= 5; ++send) {
        moveClock(61);
        EXPECT_EQ(start(alice, u"+491701234567"_s), u"ok"_s) << send;
    }
    moveClock(61);
    EXPECT_EQ(start(alice, u"+491701234567"_s), u"limit"_s);
    qsizetype sms = 0;
    for (const QJsonValue &message : backend.outbox())
        sms += message.toObject().value(u"kind"_s) == u"sms"_s;
    EXPECT_EQ(sms, 5);
    moveClock(24 * 3600);
    // The jump of a day outlives the access token, so Alice signs in again; with the old token the
    // start would be refused before any limit is looked at.
    const BackendReply signedIn = backend.post(u"/auth/v1/token?grant_type=password"_s,
        QJsonObject {{u"email"_s, alice.email}, {u"password"_s, alice.password}});
    alice.accessToken = signedIn.object().value(u"access_token"_s).toString();
    EXPECT_EQ(start(alice, u"+491701234567"_s), u"ok"_s); // a new day
}

TEST_F(InboundLink, RefusalsStillAnswerAStatus)
{
    // Posted directly because link() expects 200. The body carries a "status" even on an error, so
    // a caller that reads only that field still finds an answer.
    const BackendReply anonymous = backend.post(
        u"/functions/v1/inbound-link"_s, QJsonObject {{u"action"_s, u"start"_s}, {u"phone"_s, u"+491701234567"_s}});
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.object().value(u"status"_s), u"failed"_s);
    const BackendReply unknown
        = backend.post(u"/functions/v1/inbound-link"_s, QJsonObject {{u"action"_s, u"call"_s}}, alice.accessToken);
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.object().value(u"status"_s), u"failed"_s);
}

// Needs a server with its own setting, so it does without the fixture.
TEST(InboundSms, SwitchedOffTransportStoresNothing)
{
    LocalBackend backend(QJsonObject {{u"sms.mode"_s, u"off"_s}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const BackendReply reply = backend.post(u"/functions/v1/inbound-link"_s,
        QJsonObject {{u"action"_s, u"start"_s}, {u"phone"_s, u"+491701234567"_s}}, user.accessToken);
    EXPECT_EQ(reply.object().value(u"status"_s), u"sms_failed"_s);
    // A failed send leaves no row, so the user is not shown a number that waits for a code that
    // never came.
    EXPECT_TRUE(backend.get(u"/rest/v1/inbound_phone_links?select=phone"_s, user.accessToken).array().isEmpty());
}

TEST_F(InboundLink, TokensAreAnsweredOnceAndLimitedToTen)
{
    // The reply is the bare token as a JSON string, and this is the one time it can be read.
    const BackendReply created = backend.rpc(
        u"create_inbound_token"_s, {{u"p_label"_s, u"Phone"_s}, {u"p_workspace_id"_s, aliceWs}}, alice.accessToken);
    ASSERT_EQ(created.status, 200) << created.body.constData();
    const QString token = created.json().toString();
    EXPECT_EQ(token.size(), 43);
    const BackendReply listed = backend.get(u"/rest/v1/inbound_tokens?select=*"_s, alice.accessToken);
    // Searches the raw body with all columns selected, so the token would be found in whichever
    // column it stood.
    EXPECT_FALSE(listed.body.contains(token.toUtf8()));
    EXPECT_EQ(listed.array().first().toObject().value(u"label"_s), u"Phone"_s);

    EXPECT_EQ(
        backend
            .rpc(u"create_inbound_token"_s, {{u"p_label"_s, u"x"_s}, {u"p_workspace_id"_s, bobWs}}, alice.accessToken)
            .status,
        403);
    // Starts at 2 because the token above counts, while the one refused with 403 does not. The
    // workspace may be left out.
    for (int i = 2; i <= 10; ++i)
        ASSERT_EQ(backend.rpc(u"create_inbound_token"_s, {{u"p_label"_s, u"t"_s}}, alice.accessToken).status, 200);
    const BackendReply eleventh = backend.rpc(u"create_inbound_token"_s, {{u"p_label"_s, u"t"_s}}, alice.accessToken);
    EXPECT_EQ(eleventh.status, 400);
    EXPECT_EQ(eleventh.object().value(u"message"_s), u"inbound_token_limit"_s);

    // A null workspace is allowed, and one call changes all of the caller's tokens.
    ASSERT_EQ(
        backend.rpc(u"set_inbound_tokens_workspace"_s, {{u"p_workspace_id"_s, QJsonValue()}}, alice.accessToken).status,
        204);
    for (const QJsonValue &row :
        backend.get(u"/rest/v1/inbound_tokens?select=workspace_id"_s, alice.accessToken).array())
        EXPECT_TRUE(row.toObject().value(u"workspace_id"_s).isNull());
    EXPECT_TRUE(backend.get(u"/rest/v1/inbound_tokens?select=id"_s, bob.accessToken).array().isEmpty());
}

} // namespace
