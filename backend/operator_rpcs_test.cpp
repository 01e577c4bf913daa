/*
 * Exercises the operators' RPCs, the tables behind them and the feedback function through requests
 * to a local backend, checking statuses, error codes and stored rows. The OperatorRpcs tests go
 * through the fixture's backend and its helpers for guests, maintenance rows and the next
 * announcement. The two plain tests start a LocalBackend of their own, one because it shifts the
 * clock and one because it needs a configured secret.
 */
#include "jwt.h"
#include "testing/backend_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// A complete and valid argument set, so a test can spoil one field and know that this field caused
// the refusal. The image address is empty by default, which the RPC accepts.
QJsonObject notice(bool enabled, const QString &imageUrl = {})
{
    return {{u"p_enabled"_s, enabled}, {u"p_title"_s, u"Wartung"_s}, {u"p_message"_s, u"Bis 14 Uhr"_s},
        {u"p_title_en"_s, u"Maintenance"_s}, {u"p_message_en"_s, u"Until 2 pm"_s}, {u"p_image_url"_s, imageUrl}};
}

// Negative values lie in the past: -120 is two hours ago. The time is UTC with milliseconds.
QString minutesFromNow(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(minutes * 60).toString(Qt::ISODateWithMs);
}

// Leaves out the bodies, the links and the image, so the insert has to fill them with empty texts.
// publishedAt is a JSON value so that a test can pass null for an unpublished announcement.
QJsonObject announcement(const QString &id, bool active, const QJsonValue &publishedAt)
{
    return {{u"id"_s, id}, {u"title"_s, QString(u"Neu: "_s + id)}, {u"title_en"_s, QString(u"New: "_s + id)},
        {u"is_active"_s, active}, {u"published_at"_s, publishedAt}};
}

class OperatorRpcs : public kirt::testing::BackendSuite {
protected:
    static QJsonArray maintenanceRows()
    {
        return backend->get(u"/rest/v1/app_maintenance?select=*"_s).array(); // anonymous key only
    }
    // Signing up without an email or password creates an anonymous user. Only the id, the access
    // token and the session are filled in, by position, so a change in the order of BackendUser's
    // fields must be followed here.
    static BackendUser guest()
    {
        const BackendReply reply = backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}});
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        const QJsonObject session = reply.object();
        return {session.value(u"user"_s).toObject().value(u"id"_s).toString(), {}, {},
            session.value(u"access_token"_s).toString(), {}, session};
    }
    // Returns an empty string when nothing is left to show, so a test can compare ids without
    // checking the list first.
    static QString nextId(const BackendUser &user)
    {
        const QJsonArray next = backend->rpc(u"next_announcement"_s, {}, user.accessToken).array();
        return next.isEmpty() ? QString() : next.first().toObject().value(u"id"_s).toString();
    }
};

// Checks that refused writes change nothing and that repeated accepted writes still leave a single
// row.
TEST_F(OperatorRpcs, OnlyAdminsReplaceTheSingleMaintenanceRow)
{
    const BackendUser user = backend->createUser();
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    // Kept whole, so the later comparison covers every column and not just the flag.
    const QJsonArray before = maintenanceRows();
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().toObject().value(u"enabled"_s), false);

    // The arguments are valid, so the 403 can only come from the missing admin right.
    const BackendReply refused = backend->rpc(u"admin_set_maintenance"_s, notice(true), user.accessToken);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.object().value(u"code"_s), u"42501"_s);
    EXPECT_EQ(refused.object().value(u"message"_s), u"admin_required"_s);
    // Nor can anyone write the table directly, admins included.
    EXPECT_EQ(
        backend->post(u"/rest/v1/app_maintenance"_s, QJsonObject {{u"enabled"_s, true}}, admin.accessToken).status,
        403);
    EXPECT_EQ(maintenanceRows(), before);

    // Three writes in a row would leave several rows if the old one were not deleted first. The
    // last value is true, which differs from the starting state and so proves that the final write
    // is the one kept.
    for (bool enabled : {true, false, true})
        ASSERT_EQ(
            backend->rpc(u"admin_set_maintenance"_s, notice(enabled, u"https://cdn.example/a.png"_s), admin.accessToken)
                .status,
            204);
    const QJsonArray after = maintenanceRows();
    ASSERT_EQ(after.size(), 1);
    const QJsonObject row = after.first().toObject();
    EXPECT_EQ(row.value(u"enabled"_s), true);
    EXPECT_EQ(row.value(u"title_en"_s), u"Maintenance"_s);
    EXPECT_EQ(row.value(u"image_url"_s), u"https://cdn.example/a.png"_s);
    EXPECT_EQ(row.value(u"updated_by"_s), admin.id);
}

// Two admins write the same key and language in turn. Each stores their own id as the value, so
// the remaining row shows whether value and updated_by both come from the second writer.
TEST_F(OperatorRpcs, TextOverrideNamesItsLastWriter)
{
    const BackendUser first = backend->createUser({}, {{u"admin"_s, true}});
    const BackendUser second = backend->createUser({}, {{u"admin"_s, true}});
    for (const BackendUser &admin : {first, second}) {
        // The merge-duplicates preference turns the second POST into an update of the existing row
        // instead of a conflict; both are answered with 201.
        const BackendReply written = backend->post(u"/rest/v1/translation_overrides"_s,
            QJsonObject {{u"key"_s, u"stamp_today"_s}, {u"lang"_s, u"en"_s}, {u"value"_s, admin.id}}, admin.accessToken,
            {{"Prefer", "resolution=merge-duplicates"}});
        ASSERT_EQ(written.status, 201) << written.body.toStdString();
    }
    const QJsonArray rows
        = backend->get(u"/rest/v1/translation_overrides?select=value,updated_by&key=eq.stamp_today"_s).array();
    EXPECT_EQ(rows, (QJsonArray {QJsonObject {{u"value"_s, second.id}, {u"updated_by"_s, second.id}}}));
}

// Each case breaks one argument of an otherwise valid call by an admin and expects the reason that
// names it. The final comparison shows that validation ends before the old notice is deleted.
TEST_F(OperatorRpcs, MaintenanceImageMustBeHttpsAndArgumentsTyped)
{
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    const QJsonArray before = maintenanceRows();
    struct Case {
        QJsonObject args;
        QString reason;
    };
    QJsonObject untyped = notice(true);
    // A number is neither null nor a text, so rpcTextArgument refuses it instead of converting it
    // to "7".
    untyped.insert(u"p_title"_s, 7);
    QJsonObject noFlag = notice(true);
    // An absent flag reads as undefined, which is not a boolean; it is refused rather than taken
    // as false.
    noFlag.remove(u"p_enabled"_s);
    const Case cases[] = {
        {notice(true, u"http://cdn.example/a.png"_s), u"image_url_not_https"_s},
        {notice(true, u"javascript:alert(1)"_s), u"image_url_not_https"_s},
        {untyped, u"invalid_title"_s},
        {noFlag, u"invalid_enabled"_s},
    };
    for (const Case &c : cases) {
        const BackendReply reply = backend->rpc(u"admin_set_maintenance"_s, c.args, admin.accessToken);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.object().value(u"code"_s), u"P0001"_s);
        EXPECT_EQ(reply.object().value(u"message"_s), c.reason);
    }
    EXPECT_EQ(maintenanceRows(), before);
}

// Follows one reader from the first unseen announcement, through marking it, to a scheduled one
// coming due, with a second user to show that marks are kept per user.
TEST(OperatorAnnouncements, NewestUnseenLiveAnnouncementUntilMarkedSeen)
{
    LocalBackend server;
    ASSERT_TRUE(server.start());
    const QString older = minutesFromNow(-48 * 60);
    const QString newer = minutesFromNow(-120);
    // Only "older" and "newer" are live. The draft fails on is_active, "unpublished" on its null
    // time, and "scheduled" lies 30 minutes ahead. The draft's time is later than that of "newer",
    // so it would be returned first if the active flag were ignored.
    server.loadFixture({{u"announcements"_s,
        QJsonArray {announcement(u"older"_s, true, older), announcement(u"newer"_s, true, newer),
            announcement(u"draft"_s, false, minutesFromNow(-60)),
            announcement(u"unpublished"_s, true, QJsonValue::Null),
            announcement(u"scheduled"_s, true, minutesFromNow(30))}}});
    const BackendUser reader = server.createUser();
    const BackendUser other = server.createUser();

    const QJsonArray first = server.rpc(u"next_announcement"_s, {}, reader.accessToken).array();
    ASSERT_EQ(first.size(), 1);
    const QJsonObject shown = first.first().toObject();
    EXPECT_EQ(shown.value(u"id"_s), u"newer"_s);
    EXPECT_EQ(shown.value(u"title_en"_s), u"New: newer"_s);
    // The fixture has no link_url, so this shows that a missing text comes back as "" and not as
    // null.
    EXPECT_EQ(shown.value(u"link_url"_s), u""_s);
    EXPECT_EQ(shown.value(u"is_active"_s), true);
    EXPECT_EQ(shown.value(u"seen_count"_s), QJsonValue(0));

    // Seen up to the newer one: the older one counts as seen too.
    const QString publishedAt = shown.value(u"published_at"_s).toString();
    // The mark equals the published time exactly, which is the boundary case: the query's strict
    // comparison must already hide the announcement.
    EXPECT_EQ(server.rpc(u"mark_announcements_seen"_s, {{u"p_until"_s, publishedAt}}, reader.accessToken).status, 204);
    EXPECT_TRUE(server.rpc(u"next_announcement"_s, {}, reader.accessToken).array().isEmpty());
    // An earlier time never moves the mark back.
    server.rpc(u"mark_announcements_seen"_s, {{u"p_until"_s, older}}, reader.accessToken);
    EXPECT_TRUE(server.rpc(u"next_announcement"_s, {}, reader.accessToken).array().isEmpty());

    // The other user has no mark and still gets "newer", whose count is now 1 because of the
    // reader's mark.
    const QJsonArray forOther = server.rpc(u"next_announcement"_s, {}, other.accessToken).array();
    ASSERT_EQ(forOther.size(), 1);
    EXPECT_EQ(forOther.first().toObject().value(u"seen_count"_s), QJsonValue(1));

    // The scheduled one shows once its time has come (within the access token's hour).
    server.setClockOffset(45 * 60);
    const QJsonArray later = server.rpc(u"next_announcement"_s, {}, reader.accessToken).array();
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later.first().toObject().value(u"id"_s), u"scheduled"_s);

    // "soon" is a text but not a time, so the refusal comes from the timestamp check.
    EXPECT_EQ(server.rpc(u"mark_announcements_seen"_s, {{u"p_until"_s, u"soon"_s}}, reader.accessToken)
                  .object()
                  .value(u"message"_s),
        u"invalid_until"_s);
    EXPECT_EQ(server.rpc(u"next_announcement"_s, {}, {}).status, 401); // the anonymous key alone
}

// A guest can see and mark announcements like anyone else, but the mark must not raise the count.
TEST_F(OperatorRpcs, GuestsAreNotCountedAsReaders)
{
    backend->loadFixture(
        {{u"announcements"_s, QJsonArray {announcement(u"for-guests"_s, true, u"2020-01-01T00:00:00Z"_s)}}});
    const BackendUser visitor = guest();
    const BackendUser user = backend->createUser();
    EXPECT_EQ(nextId(visitor), u"for-guests"_s);
    // The mark lies years after the published time, so the guest's row meets the time condition
    // and only the is_anonymous filter keeps the count at 0.
    backend->rpc(u"mark_announcements_seen"_s, {{u"p_until"_s, minutesFromNow(0)}}, visitor.accessToken);
    const QJsonArray next = backend->rpc(u"next_announcement"_s, {}, user.accessToken).array();
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next.first().toObject().value(u"seen_count"_s), QJsonValue(0));
}

// This backend has no board secret, which a signed-in user learns through status 200 and an error
// field. A request without a user's token gets 401 instead, so it is turned away before the secret
// is looked at.
TEST_F(OperatorRpcs, FeedbackIdentityNeedsAConfiguredSecretAndARealAccount)
{
    const BackendUser user = backend->createUser();
    const QJsonObject identify {{u"action"_s, u"identify"_s}};
    BackendReply reply = backend->post(u"/functions/v1/userjot"_s, identify, user.accessToken);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.object(), (QJsonObject {{u"error"_s, u"not_configured"_s}}));
    EXPECT_EQ(backend->post(u"/functions/v1/userjot"_s, identify).status, 401);
    // The action is checked before the secret, so an unknown one gives 400 even though nothing is
    // configured.
    EXPECT_EQ(
        backend->post(u"/functions/v1/userjot"_s, QJsonObject {{u"action"_s, u"other"_s}}, user.accessToken).status,
        400);
}

// Verifies the token with the configured secret and reads the claims back, then shows that a guest
// gets none.
TEST(OperatorFeedback, IdentityTokenIsSignedWithTheSharedSecret)
{
    // Plain ASCII, so the text in the configuration and the bytes used for verifying are the same
    // key.
    const QByteArray secret = "board-secret-for-tests";
    LocalBackend server({{u"userjot.secret"_s, QString::fromLatin1(secret)}});
    ASSERT_TRUE(server.start());
    // display_name is the first key that displayName tries, so it must arrive as the name claim.
    const BackendUser user
        = server.createUser({}, {{u"user_metadata"_s, QJsonObject {{u"display_name"_s, u"Ada Lovelace"_s}}}});
    const QJsonObject identify {{u"action"_s, u"identify"_s}};
    const BackendReply reply = server.post(u"/functions/v1/userjot"_s, identify, user.accessToken);
    ASSERT_EQ(reply.status, 200);
    const auto claims = kirt::backend::jwt::verify(reply.object().value(u"token"_s).toString(), secret);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->value(u"sub"_s), user.id);
    EXPECT_EQ(claims->value(u"email"_s), user.email);
    EXPECT_EQ(claims->value(u"name"_s), u"Ada Lovelace"_s);
    // Ten minutes in seconds, compared as a difference so that the test does not depend on the
    // current time.
    EXPECT_EQ(claims->value(u"exp"_s).toInteger() - claims->value(u"iat"_s).toInteger(), 600);

    const BackendReply signup = server.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}});
    ASSERT_EQ(signup.status, 200);
    // The secret is configured here, so the "guest" answer comes from the account being anonymous
    // and not from missing configuration.
    const BackendReply forGuest
        = server.post(u"/functions/v1/userjot"_s, identify, signup.object().value(u"access_token"_s).toString());
    EXPECT_EQ(forGuest.object(), (QJsonObject {{u"error"_s, u"guest"_s}}));
}

} // namespace
