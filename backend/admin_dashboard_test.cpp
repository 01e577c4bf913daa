/*
 * Exercises the operators' console from outside, over HTTP, with the tokens of admins, ordinary
 * users and guests. A test makes its accounts first, sends a body built by action() or named RPC
 * arguments, and then reads the effect back by another route, such as a list action, the outbox or
 * a table. Tests on the suite's backend find their rows by id, take the first list entry or
 * compare with an earlier reading. Tests that need exact totals, another setting or a sole admin
 * start a LocalBackend of their own.
 */
#include "testing/backend_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// The smallest PNG signature the server's type check accepts.
const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, '\0');

// The body is taken by value, so the caller's object keeps its content. An "action" key already in
// it would be replaced by the name.
QJsonObject action(const QString &name, QJsonObject body = {})
{
    body.insert(u"action"_s, name);
    return body;
}

class AdminDashboard : public kirt::testing::BackendSuite {
protected:
    // Hands back the reply unjudged, so that refusals can be checked as well as successes. Use
    // ok() where anything but 200 is a failure.
    static BackendReply call(const QJsonObject &body, const BackendUser &user)
    {
        return backend->post(u"/functions/v1/admin-dashboard"_s, body, user.accessToken);
    }
    // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
    // value. After a failure the test therefore goes on with whatever object the reply held, and
    // later checks may fail as a consequence.
    static QJsonObject ok(const QJsonObject &body, const BackendUser &user)
    {
        const BackendReply reply = call(body, user);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.object();
    }
    // A signup without email and password yields a guest, whose session comes back in the same
    // reply.
    static BackendUser guest()
    {
        const QJsonObject session
            = backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}}).object();
        // The values are matched to the members of BackendUser by position, so a change in the
        // order of its fields must be followed here. The guest has no email to fill in.
        return {session.value(u"user"_s).toObject().value(u"id"_s).toString(), {}, {},
            session.value(u"access_token"_s).toString(), {}, session};
    }
    // Returns an empty object when the id is not in the list. Tests use isEmpty() on it to show
    // that an account is absent, while a value read from it is undefined and fails a comparison.
    static QJsonObject userIn(const QJsonArray &list, const QString &id)
    {
        for (const QJsonValue &entry : list) {
            if (entry.toObject().value(u"id"_s) == id)
                return entry.toObject();
        }
        return {};
    }
};

// One refused call. With rpc set, target is an RPC name and body its arguments; otherwise target
// is an action of the edge function. The name only labels failures.
struct RefusedCase {
    const char *name;
    bool rpc;
    QString target;
    QJsonObject body;
};

// What the console could change or read, tried by an ordinary user and by a guest. Nothing may
// change, and the answer tells nothing but the refusal.
TEST_F(AdminDashboard, EveryActionAndRpcRefusesNonAdmins)
{
    // The victim is both the target of the harmful cases and, further down, one of the two
    // callers, so it also tries to delete itself and to make itself admin.
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    const BackendUser victim = backend->createUser();
    // The empty id creates a new announcement. It has to exist so that the save and delete cases
    // below aim at a real row and a change to it would show in the snapshot.
    ok(action(u"save_announcement"_s, {{u"id"_s, u""_s}, {u"title"_s, u"Hallo"_s}, {u"is_active"_s, true}}), admin);
    const QString announcementId = ok(action(u"list_announcements"_s), admin)
                                       .value(u"announcements"_s)
                                       .toArray()
                                       .first()
                                       .toObject()
                                       .value(u"id"_s)
                                       .toString();
    // The guest must sign up before the first snapshot, because accounts() lists guests too and a
    // later signup would look like a change.
    const BackendUser visitor = guest();
    // Who exists and what they hold; sign-in and activity times move with every request.
    const auto accounts = [&] {
        // Each row is the id and the node count, for example "abc:2" for an account abc with two
        // nodes, so a deleted, added or emptied account alters the list.
        QStringList rows;
        const QJsonObject list = ok(action(u"list_users"_s), admin);
        for (const QString &group : {u"users"_s, u"guests"_s}) {
            for (const QJsonValue &user : list.value(group).toArray())
                rows.append(user.toObject().value(u"id"_s).toString() + u':'
                    + QString::number(user.toObject().value(u"total_nodes"_s).toInteger()));
        }
        // Sorting makes the comparison independent of the order in which the server lists the
        // accounts.
        rows.sort();
        return QJsonArray::fromStringList(rows);
    };
    // Gathers what the refused calls could alter: accounts, mail log, announcements, settings,
    // admins and the number of mails sent. The whole app_settings row is read as well, since the
    // release and maintenance RPCs have settings that get_settings need not show.
    const auto snapshot = [&] {
        return QJsonArray {accounts(), ok(action(u"mail_log"_s), admin), ok(action(u"list_announcements"_s), admin),
            ok(action(u"get_settings"_s), admin), backend->rpc(u"admin_list_admins"_s, {}, admin.accessToken).json(),
            backend->get(u"/rest/v1/app_settings?select=*"_s).json(), backend->outbox().size()};
    };
    // Taken after the set-up and before the first refused call; anything created between the two
    // snapshots would break the comparison at the end.
    const QJsonArray before = snapshot();

    // The bodies carry plausible arguments, so that the missing right is the reason for the
    // refusal and not a missing field. The unknown action belongs here too: a non-admin gets the
    // same 403 for it, whereas an admin is told unknown_action. A new action or RPC needs its own
    // row.
    const QList<RefusedCase> cases {
        {"get_settings", false, u"get_settings"_s, {}},
        {"set_version", false, u"set_version"_s, {{u"app_version"_s, u"9.9.9"_s}}},
        {"list_users", false, u"list_users"_s, {}},
        {"user_detail", false, u"user_detail"_s, {{u"user_id"_s, victim.id}}},
        {"metrics", false, u"metrics"_s, {}},
        {"mail_log", false, u"mail_log"_s, {}},
        {"send_email", false, u"send_email"_s,
            {{u"user_ids"_s, QJsonArray {victim.id}}, {u"subject"_s, u"S"_s}, {u"body"_s, u"B"_s}}},
        {"create_user", false, u"create_user"_s,
            {{u"email"_s, u"new@example.com"_s}, {u"password"_s, u"longenough"_s}}},
        {"delete_user", false, u"delete_user"_s, {{u"user_id"_s, victim.id}}},
        {"resend_confirmation", false, u"resend_confirmation"_s, {{u"email"_s, victim.email}}},
        {"list_announcements", false, u"list_announcements"_s, {}},
        {"save_announcement", false, u"save_announcement"_s,
            {{u"id"_s, announcementId}, {u"title"_s, u"Changed"_s}, {u"is_active"_s, false}}},
        {"delete_announcement", false, u"delete_announcement"_s, {{u"id"_s, announcementId}}},
        {"upload_announcement_image", false, u"upload_announcement_image"_s,
            {{u"mime_type"_s, u"image/png"_s}, {u"data_base64"_s, QString::fromLatin1(pngBytes.toBase64())}}},
        {"revenue", false, u"revenue"_s, {}},
        {"sync_paddle", false, u"sync_paddle"_s, {}},
        {"unknown", false, u"no_such_action"_s, {}},
        {"admin_list_admins", true, u"admin_list_admins"_s, {}},
        {"admin_set_admin", true, u"admin_set_admin"_s, {{u"p_user"_s, victim.id}, {u"p_is_admin"_s, true}}},
        {"admin_product_funnel", true, u"admin_product_funnel"_s, {{u"p_days"_s, 30}}},
        {"admin_set_windows_release", true, u"admin_set_windows_release"_s,
            {{u"p_latest"_s, u"9.0.0"_s}, {u"p_min"_s, u"9.0.0"_s}, {u"p_url"_s, u"https://x.example/w"_s}}},
        {"admin_set_mac_release", true, u"admin_set_mac_release"_s,
            {{u"p_latest"_s, u"9.0.0"_s}, {u"p_min"_s, u""_s}, {u"p_url"_s, u""_s}}},
        {"admin_set_maintenance", true, u"admin_set_maintenance"_s,
            {{u"p_enabled"_s, true}, {u"p_title"_s, u"T"_s}, {u"p_message"_s, u"M"_s}, {u"p_title_en"_s, u""_s},
                {u"p_message_en"_s, u""_s}, {u"p_image_url"_s, u""_s}}},
    };
    for (const BackendUser &caller : {victim, visitor}) {
        for (const RefusedCase &c : cases) {
            // Adds the case name to failure messages, since the assertions below share their lines
            // across the whole table.
            SCOPED_TRACE(c.name);
            const BackendReply reply
                = c.rpc ? backend->rpc(c.target, c.body, caller.accessToken) : call(action(c.target, c.body), caller);
            EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
            EXPECT_EQ(reply.object().value(u"message"_s), u"admin_required"_s);
            // The two routes differ in form: an RPC refusal also carries a code, while the edge
            // function's answer must have message as its sole key.
            if (c.rpc)
                EXPECT_EQ(reply.object().value(u"code"_s), u"42501"_s);
            else
                EXPECT_EQ(reply.object().keys(), QStringList {u"message"_s});
        }
    }
    EXPECT_EQ(snapshot(), before);
    // Each refusal is counted for the console's security card.
    const QJsonObject metrics = ok(action(u"metrics"_s), admin);
    // The counts are summed because the events arrive as a list in which the same kind may occur
    // more than once.
    qint64 adminDenied = 0;
    for (const QJsonValue &event : metrics.value(u"security_events"_s).toArray()) {
        if (event.toObject().value(u"kind"_s) == u"admin_denied"_s)
            adminDenied += event.toObject().value(u"count"_s).toInteger();
    }
    // With 23 cases and two callers at least 46 refusals must be counted. The check is a lower
    // bound because other refusals on the same server may add to the figure.
    EXPECT_GE(adminDenied, 2 * cases.size());
}

// With this setting the admin flag alone is not enough: an admin whose session lacks the second
// factor is refused by the edge function and by the RPCs alike.
TEST_F(AdminDashboard, SecondFactorIsRequiredWhenConfigured)
{
    // The setting is passed at construction and applies to the whole server, so the test uses its
    // own and leaves the suite's backend as it is.
    LocalBackend strict(QJsonObject {{u"admin.require_aal2"_s, true}});
    ASSERT_TRUE(strict.start());
    const BackendUser admin = strict.createUser({}, {{u"admin"_s, true}});
    const BackendReply reply = strict.post(u"/functions/v1/admin-dashboard"_s, action(u"metrics"_s), admin.accessToken);
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(strict.rpc(u"admin_list_admins"_s, {}, admin.accessToken).status, 403);
    // is_admin answers false here instead of refusing, so a client asking it sees the same result
    // as for an ordinary user.
    EXPECT_EQ(strict.rpc(u"is_admin"_s, {}, admin.accessToken).json(), QJsonValue(false));
}

TEST_F(AdminDashboard, ListsUsersAndGuestsApartWithIntegerCounts)
{
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    const BackendUser anna
        = backend->createUser({}, {{u"user_metadata"_s, QJsonObject {{u"display_name"_s, u"Anna"_s}}}});
    const QString workspace = backend->personalWorkspace(anna);
    // These two nodes are the source of each 2 expected below. They are posted without a kind or a
    // state, which the server counts as open tasks.
    for (const QString &id : {u"n-admin-1"_s, u"n-admin-2"_s})
        ASSERT_EQ(
            backend
                ->post(u"/rest/v1/nodes"_s,
                    QJsonObject {{u"id"_s, id}, {u"title"_s, u"T"_s}, {u"workspace_id"_s, workspace}}, anna.accessToken)
                .status,
            201);
    const BackendUser visitor = guest();
    const QJsonObject reply = ok(action(u"list_users"_s), admin);
    const QJsonObject row = userIn(reply.value(u"users"_s).toArray(), anna.id);
    EXPECT_EQ(row.value(u"name"_s), u"Anna"_s);
    EXPECT_EQ(row.value(u"total_nodes"_s), QJsonValue(2));
    // Checks the number's type besides its value: a whole number may come out of toVariant() as
    // LongLong or Int, while a Double fails.
    EXPECT_TRUE(row.value(u"total_nodes"_s).toVariant().typeId() == QMetaType::LongLong
        || row.value(u"total_nodes"_s).toVariant().typeId() == QMetaType::Int);
    EXPECT_EQ(row.value(u"nodes_changed_24h"_s), QJsonValue(2));
    EXPECT_EQ(row.value(u"is_email_confirmed"_s), true);
    EXPECT_EQ(row.value(u"is_guest"_s), false);
    // Only guests carry a deletion time: it is null for an account with an email and a text for
    // the guest further down.
    EXPECT_TRUE(row.value(u"delete_at"_s).isNull());
    EXPECT_TRUE(userIn(reply.value(u"users"_s).toArray(), visitor.id).isEmpty());
    const QJsonObject guestRow = userIn(reply.value(u"guests"_s).toArray(), visitor.id);
    EXPECT_EQ(guestRow.value(u"is_guest"_s), true);
    EXPECT_TRUE(guestRow.value(u"delete_at"_s).isString());

    // The detail view must agree with the list: two items, both open tasks, in the one personal
    // workspace.
    const QJsonObject detail
        = ok(action(u"user_detail"_s, {{u"user_id"_s, anna.id}}), admin).value(u"detail"_s).toObject();
    EXPECT_EQ(detail.value(u"items_total"_s), QJsonValue(2));
    EXPECT_EQ(detail.value(u"items_by_kind"_s).toObject().value(u"task"_s), QJsonValue(2));
    EXPECT_EQ(detail.value(u"tasks_open"_s), QJsonValue(2));
    EXPECT_EQ(detail.value(u"workspaces"_s), QJsonValue(1));
    // The series has a fixed length of 30 entries, and the newest comes last, so the nodes just
    // created appear in the final entry.
    EXPECT_EQ(detail.value(u"daily"_s).toArray().size(), 30);
    EXPECT_EQ(detail.value(u"daily"_s).toArray().last().toObject().value(u"created"_s), QJsonValue(2));
    // An unknown id gives 404, unlike the 403 for a caller without the right.
    EXPECT_EQ(call(action(u"user_detail"_s, {{u"user_id"_s, u"nobody"_s}}), admin).status, 404);
}

TEST_F(AdminDashboard, MetricsCountNoGuests)
{
    // Exact totals need a server with no other accounts. It gets an admin, a user and a guest, so
    // the expected count is 2 and would be 3 if guests were included.
    LocalBackend fresh;
    ASSERT_TRUE(fresh.start());
    const BackendUser admin = fresh.createUser({}, {{u"admin"_s, true}});
    fresh.createUser();
    fresh.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}});
    const BackendReply reply = fresh.post(u"/functions/v1/admin-dashboard"_s, action(u"metrics"_s), admin.accessToken);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject metrics = reply.object().value(u"metrics"_s).toObject();
    EXPECT_EQ(metrics.value(u"total_users"_s), QJsonValue(2));
    // Pins the number of figures, so adding or removing a metric on the server means changing this
    // line too.
    EXPECT_EQ(metrics.keys().size(), 12);
    // toInteger() returns 0 for a number that is not whole, so 2.5 would be compared with 0.0 and
    // fail. isDouble() is true for whole numbers as well, as JSON has one number type.
    for (const QJsonValue &value : metrics)
        EXPECT_TRUE(value.isDouble() && value.toDouble() == double(value.toInteger()));
    const QJsonArray series = reply.object().value(u"series"_s).toArray();
    // The accounts were registered just now, so the series holds a single entry. It leaves the
    // guest out as the total does.
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series.first().toObject().value(u"registered"_s), QJsonValue(2));
}

TEST_F(AdminDashboard, SendsMailsWithNamesAndLogsThem)
{
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    const BackendUser bob = backend->createUser({}, {{u"user_metadata"_s, QJsonObject {{u"name"_s, u"Bob"_s}}}});
    const BackendUser plain = backend->createUser();
    // The outbox may already hold mails, so the new ones are found at this offset and not at index
    // 0.
    const qsizetype mailsBefore = backend->outbox().size();
    // A subject of blanks counts as missing, and the later outbox size shows that no mail went out
    // for it.
    EXPECT_EQ(call(action(u"send_email"_s,
                       {{u"user_ids"_s, QJsonArray {bob.id}}, {u"subject"_s, u" "_s}, {u"body"_s, u"B"_s}}),
                  admin)
                  .object()
                  .value(u"message"_s),
        u"admin_mail_missing_fields"_s);
    // One request covers a user with a name, one without and an unknown id. The unknown id must
    // not stop the others: it is reported in failed, and sent counts only the two real recipients.
    const QJsonObject sent
        = ok(action(u"send_email"_s,
                 {{u"user_ids"_s, QJsonArray {bob.id, plain.id, u"ghost"_s}},
                     {u"subject"_s, u"News\r\nBcc: everyone@example.com"_s}, {u"body"_s, u"Hi {name}!"_s}}),
            admin);
    EXPECT_EQ(sent.value(u"sent"_s), QJsonValue(2));
    EXPECT_EQ(sent.value(u"failed"_s).toArray(), QJsonArray {u"ghost"_s});
    const QJsonArray outbox = backend->outbox();
    // Fatal on purpose, since the lines below index the two new entries.
    ASSERT_EQ(outbox.size(), mailsBefore + 2);
    // The placeholder {name} is filled in per recipient: "Hi {name}!" becomes "Hi Bob!", and for
    // an account without a name the email address takes its place. The mails follow the order of
    // user_ids.
    EXPECT_EQ(outbox.at(mailsBefore).toObject().value(u"body"_s), u"Hi Bob!"_s);
    EXPECT_EQ(outbox.at(mailsBefore + 1).toObject().value(u"body"_s), QString(u"Hi "_s + plain.email + u"!"_s));
    // A line break in the subject cannot add headers; answers go to the operator.
    EXPECT_EQ(outbox.at(mailsBefore).toObject().value(u"subject"_s), u"News  Bcc: everyone@example.com"_s);
    // The file name is the mail's id padded with zeros to six digits, so id 7 is read from
    // outbox/000007.eml.
    QFile eml(QDir(backend->dataDir())
                  .filePath(u"outbox/%1.eml"_s.arg(
                      outbox.at(mailsBefore).toObject().value(u"id"_s).toInteger(), 6, 10, QLatin1Char('0'))));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    // Keeps the part before the first empty line, which ends the headers of a mail, so text in the
    // body cannot satisfy or spoil the checks.
    const QString headers = QString::fromUtf8(eml.readAll()).section(u"\r\n\r\n"_s, 0, 0);
    EXPECT_TRUE(headers.contains(QString(u"Reply-To: "_s + admin.email + u"\r\n"_s))) << headers.toStdString();
    // "Bcc:" may still occur within the subject line; what must not occur is a line that starts
    // with it.
    EXPECT_FALSE(headers.contains(u"\r\nBcc:"_s));

    const QJsonObject log = ok(action(u"mail_log"_s), admin);
    EXPECT_EQ(log.value(u"available"_s), true);
    const QJsonObject newest = log.value(u"mails"_s).toArray().first().toObject();
    EXPECT_EQ(newest.value(u"subject"_s), u"News  Bcc: everyone@example.com"_s);
    // The log keeps the failed recipient as well, hence 3 and not 2, in the order of the request,
    // with the unknown id last.
    EXPECT_EQ(newest.value(u"recipients"_s).toArray().size(), 3);
    EXPECT_EQ(newest.value(u"recipients"_s).toArray().last().toObject().value(u"status"_s), u"failed"_s);
}

TEST_F(AdminDashboard, CreatesAndDeletesAccountsButNeverItsOwn)
{
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    struct Case {
        QString email;
        QString password;
        QString message;
    };
    // Each case has one fault only, so the message can be tied to it. The last one uses the
    // admin's own address, which is already taken.
    for (const Case &c : {Case {u"not-an-address"_s, u"longenough"_s, u"email_address_invalid"_s},
             Case {u"short@example.com"_s, u"short"_s, u"weak_password"_s},
             Case {admin.email, u"longenough"_s, u"email_exists"_s}}) {
        const BackendReply reply
            = call(action(u"create_user"_s, {{u"email"_s, c.email}, {u"password"_s, c.password}}), admin);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.object().value(u"message"_s), c.message);
    }
    // The address is given in mixed case and the sign-in below uses lower case, so the two must
    // lead to the same account. The sign-in also shows that an account made here needs no
    // confirmation first.
    ok(action(u"create_user"_s, {{u"email"_s, u"Made@Example.com"_s}, {u"password"_s, u"longenough"_s}}), admin);
    const BackendReply signIn = backend->post(u"/auth/v1/token?grant_type=password"_s,
        QJsonObject {{u"email"_s, u"made@example.com"_s}, {u"password"_s, u"longenough"_s}});
    ASSERT_EQ(signIn.status, 200) << signIn.body.toStdString();
    const QString madeId = signIn.object().value(u"user"_s).toObject().value(u"id"_s).toString();

    // The refusal depends on the target being the caller; the same action with another id succeeds
    // right after.
    const BackendReply self = call(action(u"delete_user"_s, {{u"user_id"_s, admin.id}}), admin);
    EXPECT_EQ(self.status, 400);
    EXPECT_EQ(self.object().value(u"message"_s), u"cannot_delete_self"_s);
    ok(action(u"delete_user"_s, {{u"user_id"_s, madeId}}), admin);
    EXPECT_TRUE(userIn(ok(action(u"list_users"_s), admin).value(u"users"_s).toArray(), madeId).isEmpty());
}

TEST_F(AdminDashboard, AnnouncementsPublishOnceAndImagesAreCheckedByContent)
{
    const BackendUser admin = backend->createUser({}, {{u"admin"_s, true}});
    // A title of blanks is treated as empty, and the request is refused before anything is stored.
    EXPECT_EQ(call(action(u"save_announcement"_s, {{u"id"_s, u""_s}, {u"title"_s, u"  "_s}}), admin)
                  .object()
                  .value(u"message"_s),
        u"admin_announcement_title_missing"_s);
    // The title is valid here, so the 400 comes from the link, which uses http and not https.
    EXPECT_EQ(call(action(u"save_announcement"_s,
                       {{u"id"_s, u""_s}, {u"title"_s, u"T"_s}, {u"link_url"_s, u"http://plain.example"_s}}),
                  admin)
                  .status,
        400);
    ok(action(u"save_announcement"_s, {{u"id"_s, u""_s}, {u"title"_s, u"Entwurf"_s}, {u"is_active"_s, false}}), admin);
    // The first entry is taken to be the announcement just saved, so the test relies on the newest
    // one leading the list.
    QJsonObject draft
        = ok(action(u"list_announcements"_s), admin).value(u"announcements"_s).toArray().first().toObject();
    EXPECT_TRUE(draft.value(u"published_at"_s).isNull());
    EXPECT_EQ(draft.value(u"seen_count"_s), QJsonValue(0));
    // Passing the existing id updates that row. The first switch to active is what sets
    // published_at.
    ok(action(
           u"save_announcement"_s, {{u"id"_s, draft.value(u"id"_s)}, {u"title"_s, u"Live"_s}, {u"is_active"_s, true}}),
        admin);
    const QJsonObject live
        = ok(action(u"list_announcements"_s), admin).value(u"announcements"_s).toArray().first().toObject();
    EXPECT_EQ(live.value(u"title"_s), u"Live"_s);
    EXPECT_TRUE(live.value(u"published_at"_s).isString());
    ok(action(
           u"save_announcement"_s, {{u"id"_s, draft.value(u"id"_s)}, {u"title"_s, u"Live"_s}, {u"is_active"_s, false}}),
        admin);
    // Switching the announcement off again must keep the time of its first publication; clearing
    // it would make this comparison fail.
    EXPECT_EQ(ok(action(u"list_announcements"_s), admin)
                  .value(u"announcements"_s)
                  .toArray()
                  .first()
                  .toObject()
                  .value(u"published_at"_s),
        live.value(u"published_at"_s));

    // The declared type is deliberately wrong. The upload still succeeds and the file gets the
    // ending .png, because the bytes decide and mime_type does not.
    const QJsonObject uploaded
        = ok(action(u"upload_announcement_image"_s,
                 {{u"mime_type"_s, u"text/plain"_s}, {u"data_base64"_s, QString::fromLatin1(pngBytes.toBase64())}}),
            admin);
    const QString url = uploaded.value(u"url"_s).toString();
    ASSERT_TRUE(url.startsWith(backend->baseUrl() + u"/storage/v1/object/public/announcements/"_s))
        << url.toStdString();
    EXPECT_TRUE(url.endsWith(u".png"_s));
    // get() takes a path, so the base address is cut off the front of the URL. No token is passed:
    // the image must be readable without signing in.
    const BackendReply image = backend->get(url.mid(backend->baseUrl().size()));
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.body, pngBytes);
    // The reverse case: the declared type is allowed but the content is not a PNG, so the answer
    // is 415.
    const BackendReply script = call(action(u"upload_announcement_image"_s,
                                         {{u"mime_type"_s, u"image/png"_s},
                                             {u"data_base64"_s, QString::fromLatin1(QByteArray("<svg/>").toBase64())}}),
        admin);
    EXPECT_EQ(script.status, 415);
    EXPECT_EQ(script.object().value(u"message"_s), u"image_type_not_allowed"_s);
}

TEST_F(AdminDashboard, RevenueSettingsAndProviderSync)
{
    LocalBackend fresh;
    ASSERT_TRUE(fresh.start());
    // The amounts fit together: 160 tax, 90 fee and 749 net make up the 999 gross. Both rows refer
    // to the same subscription, sub-1.
    fresh.loadFixture(
        QJsonObject {{u"billing_facts"_s,
                         QJsonArray {QJsonObject {{u"kind"_s, u"subscription"_s}, {u"amount_cents"_s, 999},
                             {u"started_at"_s, u"2025-01-31T10:00:00Z"_s}, {u"cycle"_s, u"month"_s},
                             {u"cycle_frequency"_s, 1}, {u"ref_id"_s, u"sub-1"_s}}}},
            {u"billing_transactions"_s,
                QJsonArray {QJsonObject {{u"billed_at"_s, u"2025-01-31T10:00:00Z"_s}, {u"gross_cents"_s, 999},
                    {u"tax_cents"_s, 160}, {u"fee_cents"_s, 90}, {u"net_cents"_s, 749}, {u"kind"_s, u"payment"_s},
                    {u"subscription_id"_s, u"sub-1"_s}}}}});
    const BackendUser admin = fresh.createUser({}, {{u"admin"_s, true}});
    const auto run = [&](const QJsonObject &body) {
        return fresh.post(u"/functions/v1/admin-dashboard"_s, body, admin.accessToken);
    };
    const QJsonObject revenue = run(action(u"revenue"_s)).object();
    ASSERT_EQ(revenue.value(u"facts"_s).toArray().size(), 1);
    EXPECT_EQ(revenue.value(u"facts"_s).toArray().first().toObject().value(u"amount_cents"_s), QJsonValue(999));
    EXPECT_EQ(revenue.value(u"transactions"_s).toArray().first().toObject().value(u"net_cents"_s), QJsonValue(749));

    // The blanks around the version are removed before it is stored, as the next line shows.
    EXPECT_EQ(run(action(u"set_version"_s, {{u"app_version"_s, u" 1.12.0 "_s}})).status, 200);
    EXPECT_EQ(run(action(u"get_settings"_s)).object().value(u"app_version"_s), u"1.12.0"_s);
    // This server has no payment provider set up, so the sync answers 503 with a reason of its
    // own.
    const BackendReply sync = run(action(u"sync_paddle"_s));
    EXPECT_EQ(sync.status, 503);
    EXPECT_EQ(sync.object().value(u"message"_s), u"payment_provider_not_configured"_s);
    // The admin passes the right check and so learns that the action does not exist; others get
    // admin_required for the same request.
    EXPECT_EQ(run(action(u"no_such_action"_s)).object().value(u"message"_s), u"unknown_action"_s);
}

TEST_F(AdminDashboard, AdminRpcsKeepOneAdminAndCheckReleases)
{
    // The last_admin rule can only be met with exactly one admin, which a server shared with other
    // tests' admins would not offer.
    LocalBackend fresh;
    ASSERT_TRUE(fresh.start());
    const BackendUser admin = fresh.createUser({}, {{u"admin"_s, true}});
    const BackendUser other = fresh.createUser();
    // Sends the RPC as the first admin, expects a 400 and returns the message, so each check below
    // names only the reason.
    const auto refusal = [&](const QString &name, const QJsonObject &args) {
        const BackendReply reply = fresh.rpc(name, args, admin.accessToken);
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        return reply.object().value(u"message"_s).toString();
    };
    // Has to come before the second admin is appointed; from then on the same call is allowed.
    EXPECT_EQ(refusal(u"admin_set_admin"_s, {{u"p_user"_s, admin.id}, {u"p_is_admin"_s, false}}), u"last_admin"_s);
    EXPECT_EQ(
        refusal(u"admin_set_admin"_s, {{u"p_user"_s, u"nobody"_s}, {u"p_is_admin"_s, true}}), u"user_not_found"_s);
    const QJsonObject visitor = fresh.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}}).object();
    EXPECT_EQ(refusal(u"admin_set_admin"_s,
                  {{u"p_user"_s, visitor.value(u"user"_s).toObject().value(u"id"_s)}, {u"p_is_admin"_s, true}}),
        u"guest_not_allowed"_s);
    EXPECT_EQ(
        fresh.rpc(u"admin_set_admin"_s, {{u"p_user"_s, other.id}, {u"p_is_admin"_s, true}}, admin.accessToken).status,
        204);
    const QJsonArray admins = fresh.rpc(u"admin_list_admins"_s, {}, admin.accessToken).array();
    EXPECT_EQ(admins.size(), 2);
    EXPECT_TRUE(admins.contains(other.id));

    EXPECT_EQ(
        refusal(u"admin_set_windows_release"_s, {{u"p_latest"_s, u"1.x"_s}, {u"p_min"_s, u""_s}, {u"p_url"_s, u""_s}}),
        u"invalid_version"_s);
    EXPECT_EQ(refusal(u"admin_set_mac_release"_s,
                  {{u"p_latest"_s, u"1.2"_s}, {u"p_min"_s, u""_s}, {u"p_url"_s, u"http://x.example"_s}}),
        u"url_not_https"_s);
    // The new admin uses the token issued before the promotion, so the right is looked up at the
    // time of the request and not read from the token.
    EXPECT_EQ(fresh
                  .rpc(u"admin_set_windows_release"_s,
                      {{u"p_latest"_s, u" 1.12.0 "_s}, {u"p_min"_s, u"1.10"_s}, {u"p_url"_s, u"https://x.example/w"_s}},
                      other.accessToken)
                  .status,
        204);
    // Missing arguments count as empty texts.
    EXPECT_EQ(fresh.rpc(u"admin_set_mac_release"_s, {{u"p_latest"_s, u"2.0"_s}}, other.accessToken).status, 204);
    const QJsonObject settings = fresh.get(u"/rest/v1/app_settings?select=*"_s).array().first().toObject();
    // The version was sent as " 1.12.0 " and is stored without the blanks.
    EXPECT_EQ(settings.value(u"win_latest_version"_s), u"1.12.0"_s);
    EXPECT_EQ(settings.value(u"win_min_version"_s), u"1.10"_s);
    EXPECT_EQ(settings.value(u"mac_latest_version"_s), u"2.0"_s);
    EXPECT_EQ(settings.value(u"mac_download_url"_s), u""_s);

    // Gives one account one event, which puts a 1 into the first_task step of the funnel.
    fresh.rpc(u"log_product_event"_s, {{u"p_event"_s, u"first_task"_s}}, other.accessToken);
    const QJsonArray funnel = fresh.rpc(u"admin_product_funnel"_s, {{u"p_days"_s, 30}}, other.accessToken).array();
    // The funnel has six steps in a fixed order. The first counts both accounts and leaves out the
    // guest signed up above; index 3 is first_task with the single account that logged it.
    ASSERT_EQ(funnel.size(), 6);
    EXPECT_EQ(funnel.at(0).toObject(), (QJsonObject {{u"step"_s, u"accounts"_s}, {u"accounts"_s, 2}}));
    EXPECT_EQ(funnel.at(3).toObject(), (QJsonObject {{u"step"_s, u"first_task"_s}, {u"accounts"_s, 1}}));

    // With a second admin the first may go; the one left keeps the console.
    EXPECT_EQ(
        fresh.rpc(u"admin_set_admin"_s, {{u"p_user"_s, admin.id}, {u"p_is_admin"_s, false}}, other.accessToken).status,
        204);
    // The right is lost at once: the first admin's token is unchanged and is now refused.
    EXPECT_EQ(fresh.rpc(u"admin_list_admins"_s, {}, admin.accessToken).status, 403);
    EXPECT_EQ(fresh.rpc(u"admin_list_admins"_s, {}, other.accessToken).array(), QJsonArray {other.id});
}

} // namespace
