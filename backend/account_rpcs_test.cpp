// Account deletion, product events and the guest's example board on the real local backend.

#include "testing/backend_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;

namespace {

// Helpers for the tests that share one running backend. Those tests create users of their own
// there, so they don't depend on rows another test left; tests about admins, the outbox or the
// clock start a separate server, as these concern the whole server.
class AccountRpcs : public kirt::testing::BackendSuite {
protected:
    static BackendReply uploadAvatar(const BackendUser &user, const QString &path)
    {
        return backend->send({"POST", u"/storage/v1/object/avatars/"_s + path, "png bytes",
            {{"Content-Type", "image/png"}, {"x-upsert", "true"}}, user.accessToken});
    }
    // Signing up with neither address nor password makes a guest. EXPECT is used because ASSERT
    // can't stand in a function that returns a value.
    static QString guestToken()
    {
        const BackendReply guest = backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}});
        EXPECT_EQ(guest.status, 200);
        return guest.object().value(u"access_token"_s).toString();
    }
    // Sorted by sort_order, which the seeding sets to each item's position, so first and last mean
    // the ends of the board.
    static QJsonArray seededNodes(const QString &token)
    {
        return backend->get(u"/rest/v1/nodes?select=id,kind,title,goal_id,due_date,stars&order=sort_order.asc"_s, token)
            .array();
    }
};

// Gives two users the same kinds of data, deletes the first account and then checks both sides:
// the first user's data is gone and the second's is still there.
TEST_F(AccountRpcs, DeletingAnAccountRemovesEverythingOfItsOwnAndNothingElse)
{
    const BackendUser alice = backend->createUser();
    const BackendUser bob = backend->createUser();
    const QString aliceWs = backend->personalWorkspace(alice);
    const QString bobWs = backend->personalWorkspace(bob);
    for (const auto &[user, ws] : {std::pair {alice, aliceWs}, std::pair {bob, bobWs}}) {
        ASSERT_EQ(backend
                      ->post(u"/rest/v1/nodes"_s,
                          QJsonObject {{u"id"_s, QString(u"node-"_s + user.id)}, {u"title"_s, u"Mine"_s},
                              {u"workspace_id"_s, ws}},
                          user.accessToken)
                      .status,
            201);
        ASSERT_EQ(
            backend
                ->post(u"/rest/v1/user_preferences"_s, QJsonObject {{u"display_name"_s, user.email}}, user.accessToken)
                .status,
            201);
        ASSERT_EQ(uploadAvatar(user, user.id + u"/avatar_1.png").status, 200);
        ASSERT_EQ(backend->rpc(u"log_product_event"_s, {{u"p_event"_s, u"signup"_s}}, user.accessToken).status, 204);
    }
    // The signed address is fetched while the picture exists, because after the deletion the user
    // has no session to ask with.
    const QString aliceAvatar = backend
                                    ->post(u"/storage/v1/object/sign/avatars/"_s + alice.id + u"/avatar_1.png",
                                        QJsonObject {{u"expiresIn"_s, 3600}}, alice.accessToken)
                                    .object()
                                    .value(u"signedURL"_s)
                                    .toString();

    EXPECT_EQ(backend->rpc(u"delete_user_account"_s, {}, alice.accessToken).status, 204);

    // The session is gone at once, and so are the sign-in, the picture and the rows.
    EXPECT_EQ(backend->get(u"/rest/v1/nodes?select=id"_s, alice.accessToken).status, 401);
    // The password is the right one, so this refusal comes from the missing user row.
    const BackendReply signIn = backend->post(u"/auth/v1/token?grant_type=password"_s,
        QJsonObject {{u"email"_s, alice.email}, {u"password"_s, alice.password}});
    EXPECT_EQ(signIn.object().value(u"error_code"_s), u"invalid_credentials"_s);
    // A signed address is opened without an access token, so the 404 speaks for the missing
    // picture and not for the ended session.
    EXPECT_EQ(backend->send({"GET", u"/storage/v1"_s + aliceAvatar, {}, {}, {}, false}).status, 404);
    // The address is free again, and the new user gets a new id; the empty lists show that nothing
    // was carried over to it.
    const BackendUser again = backend->createUser(alice.email);
    EXPECT_TRUE(backend->get(u"/rest/v1/user_preferences?select=*"_s, again.accessToken).array().isEmpty());
    EXPECT_TRUE(backend->get(u"/rest/v1/workspace_members?select=*"_s, again.accessToken).array().isEmpty());

    EXPECT_EQ(backend->get(u"/rest/v1/nodes?select=id"_s, bob.accessToken).array(),
        (QJsonArray {QJsonObject {{u"id"_s, QString(u"node-"_s + bob.id)}}}));
    EXPECT_EQ(backend->get(u"/rest/v1/user_preferences?select=display_name"_s, bob.accessToken).array().size(), 1);
    EXPECT_EQ(uploadAvatar(bob, bob.id + u"/avatar_2.png").status, 200);
}

// Whatever the user kept anywhere (secrets, capture tokens, announcement marks, consent) goes with
// the account; only the refused-request counts stay, for the operators' security figures.
TEST_F(AccountRpcs, DeletingAnAccountLeavesNoRowOfTheUserInAnyTable)
{
    const BackendUser carol = backend->createUser();
    // The workspace and the calendar account come first, since the secret and the capture token
    // below refer to them.
    const QString ws = backend->personalWorkspace(carol);
    ASSERT_EQ(backend
                  ->post(u"/rest/v1/calendar_accounts"_s,
                      QJsonObject {{u"id"_s, QString(u"cal-"_s + carol.id)}, {u"workspace_id"_s, ws}, {u"name"_s, u"Work"_s}},
                      carol.accessToken)
                  .status,
        201);
    const QList<std::pair<QString, QJsonObject>> calls {
        {u"set_account_secret"_s,
            {{u"p_kind"_s, u"calendar"_s}, {u"p_account_id"_s, QString(u"cal-"_s + carol.id)}, {u"p_secret"_s, u"pw"_s}}},
        {u"create_inbound_token"_s, {{u"p_label"_s, u"Phone"_s}, {u"p_workspace_id"_s, ws}}},
        {u"mark_announcements_seen"_s, {{u"p_until"_s, u"2030-01-01T00:00:00Z"_s}}},
        {u"log_product_event"_s, {{u"p_event"_s, u"signup"_s}}},
    };
    for (const auto &[name, args] : calls) {
        const BackendReply reply = backend->rpc(name, args, carol.accessToken);
        ASSERT_LT(reply.status, 300) << name.toStdString() << ": " << reply.body.constData();
    }
    ASSERT_EQ(backend->rpc(u"delete_user_account"_s, {}, carol.accessToken).status, 204);

    QStringList left;
    {
        // Reads the database file itself, as the deleted user's token opens nothing any more. The
        // connection lives in a block of its own: removeDatabase warns about a connection that a
        // QSqlDatabase or QSqlQuery still uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"leftovers"_s);
        db.setDatabaseName(backend->dataDir() + u"/kirt.sqlite"_s);
        ASSERT_TRUE(db.open());
        // The tables come from sqlite_master, so a new one is covered without a change here.
        // security_events is left out because the deletion keeps its rows.
        QSqlQuery tables(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'security_events'"_s, db);
        QStringList names;
        while (tables.next())
            names.append(tables.value(0).toString());
        for (const QString &table : std::as_const(names)) {
            QSqlQuery hasUser(db);
            hasUser.prepare(u"SELECT 1 FROM pragma_table_info(?) WHERE name = 'user_id'"_s);
            hasUser.addBindValue(table);
            if (!hasUser.exec() || !hasUser.next())
                continue;
            QSqlQuery rows(db);
            // Counts workspace tables as well, which the deletion by user_id skips: this user was
            // the sole member, so their rows went with the workspace.
            rows.prepare(u"SELECT COUNT(*) FROM \"%1\" WHERE user_id = ?"_s.arg(table));
            rows.addBindValue(carol.id);
            if (rows.exec() && rows.next() && rows.value(0).toInt() > 0)
                left.append(table);
        }
    }
    QSqlDatabase::removeDatabase(u"leftovers"_s);
    EXPECT_TRUE(left.isEmpty()) << left.join(u", "_s).toStdString();
}

// Walks the edges of the name pattern: 64 letters pass and 65 fail, and so do an empty name, a
// capital, a hyphen, a space, a number and null.
TEST_F(AccountRpcs, ProductEventNamesAreShortLowerCaseWords)
{
    const BackendUser user = backend->createUser();
    struct Case {
        QJsonValue name;
        int status;
    };
    for (const Case &c : {Case {u"onboarding_done"_s, 204}, Case {QString(64, u'a'), 204},
             Case {QString(65, u'a'), 400}, Case {u""_s, 400}, Case {u"Signup"_s, 400}, Case {u"sign-up"_s, 400},
             Case {u"first task"_s, 400}, Case {7, 400}, Case {QJsonValue::Null, 400}}) {
        const BackendReply reply = backend->rpc(u"log_product_event"_s, {{u"p_event"_s, c.name}}, user.accessToken);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        if (c.status == 400)
            EXPECT_EQ(reply.object().value(u"message"_s), u"invalid_event"_s);
    }
    EXPECT_EQ(backend->rpc(u"log_product_event"_s, {{u"p_event"_s, u"signup"_s}}, {}).status, 401);
}

TEST_F(AccountRpcs, AGuestGetsTheExampleBoardOnceInItsLanguage)
{
    const QString token = guestToken();
    const BackendReply seeded = backend->rpc(u"seed_guest_board"_s, {{u"p_lang"_s, u"en"_s}}, token);
    ASSERT_EQ(seeded.status, 200);
    const QJsonArray nodes = seededNodes(token);
    // The answer is the number of items written, so it has to match the rows read back.
    ASSERT_EQ(seeded.json(), QJsonValue(nodes.size()));
    ASSERT_GE(nodes.size(), 5);

    const QJsonObject goal = nodes.at(0).toObject();
    EXPECT_EQ(goal.value(u"kind"_s), u"goal"_s);
    EXPECT_TRUE(goal.value(u"id"_s).toString().startsWith(u"node-seed-"_s));
    // Each comparison adds 0 or 1. linked counts nodes whose goal_id is the id given to the first
    // goal, which shows that the board's keys were turned into the new ids.
    qsizetype linked = 0, dated = 0, notes = 0;
    for (const QJsonValue &value : nodes) {
        const QJsonObject node = value.toObject();
        linked += node.value(u"goal_id"_s) == goal.value(u"id"_s);
        dated += node.value(u"due_date"_s).isString();
        notes += node.value(u"kind"_s) == u"note"_s;
    }
    EXPECT_GE(linked, 2);
    EXPECT_GE(dated, 3);
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(nodes.last().toObject().value(u"title"_s), u"Welcome"_s);

    // A board that holds something is never seeded again.
    EXPECT_EQ(backend->rpc(u"seed_guest_board"_s, {{u"p_lang"_s, u"en"_s}}, token).json(), QJsonValue(0));
    EXPECT_EQ(seededNodes(token).size(), nodes.size());
}

// A full account gets 0 although its board is empty, and a language other than en falls back to
// de.
TEST_F(AccountRpcs, OnlyGuestsGetTheExampleBoardAndUnknownLanguagesReadAsGerman)
{
    const BackendUser user = backend->createUser();
    EXPECT_EQ(backend->rpc(u"seed_guest_board"_s, {{u"p_lang"_s, u"en"_s}}, user.accessToken).json(), QJsonValue(0));
    EXPECT_TRUE(seededNodes(user.accessToken).isEmpty());

    const QString token = guestToken();
    ASSERT_EQ(backend->rpc(u"seed_guest_board"_s, {{u"p_lang"_s, u"fr"_s}}, token).status, 200);
    // The last item's title tells the boards apart: Welcome in English, Willkommen in German.
    EXPECT_EQ(seededNodes(token).last().toObject().value(u"title"_s), u"Willkommen"_s);
}

// The limit counts admins on the whole server, so this test starts one of its own where the number
// of admins is known.
TEST(AccountLife, TheLastAdminCannotDeleteTheirAccount)
{
    kirt::testing::LocalBackend server;
    ASSERT_TRUE(server.start());
    const BackendUser admin = server.createUser(u"admin@example.com"_s, {{u"admin"_s, true}});
    const BackendUser member = server.createUser(u"member@example.com"_s);
    const BackendReply refused = server.rpc(u"delete_user_account"_s, {}, admin.accessToken);
    EXPECT_EQ(refused.status, 400) << refused.body.constData();
    EXPECT_EQ(refused.object().value(u"code"_s), u"P0001"_s);
    EXPECT_EQ(refused.object().value(u"message"_s), u"last_admin"_s);
    // The refusal comes before the first delete, so session and admin rights are still there.
    EXPECT_EQ(server.get(u"/auth/v1/user"_s, admin.accessToken).status, 200);
    EXPECT_EQ(server.rpc(u"is_admin"_s, {}, admin.accessToken).json(), QJsonValue(true));

    // With a second admin appointed, the first may go; then the second is the last one.
    ASSERT_EQ(
        server.rpc(u"admin_set_admin"_s, {{u"p_user"_s, member.id}, {u"p_is_admin"_s, true}}, admin.accessToken).status,
        204);
    // Two admins now, so the count of 2 lets the first go. Their admin_users row goes with them,
    // the count drops to 1, and the same call by the second is refused.
    EXPECT_EQ(server.rpc(u"delete_user_account"_s, {}, admin.accessToken).status, 204);
    EXPECT_EQ(
        server.rpc(u"delete_user_account"_s, {}, member.accessToken).object().value(u"message"_s), u"last_admin"_s);
    EXPECT_EQ(server.rpc(u"is_admin"_s, {}, member.accessToken).json(), QJsonValue(true));
}

// Sends mail to two users and text messages to two numbers of the first, then checks that only the
// second user's mail is left, both as outbox row and as file.
TEST(AccountLife, DeletingAnAccountClearsItsMailsAndMessagesFromTheOutbox)
{
    kirt::testing::LocalBackend server;
    ASSERT_TRUE(server.start());
    const BackendUser carol = server.createUser(u"carol@example.com"_s);
    const BackendUser dave = server.createUser(u"dave@example.com"_s);
    for (const BackendUser &user : {carol, dave}) {
        ASSERT_EQ(server.post(u"/auth/v1/recover"_s, QJsonObject {{u"email"_s, user.email}}).status, 200);
    }
    ASSERT_EQ(server
                  .post(u"/functions/v1/inbound-link"_s,
                      QJsonObject {{u"action"_s, u"start"_s}, {u"phone"_s, u"+49 171 5550002"_s}}, carol.accessToken)
                  .object()
                  .value(u"status"_s),
        u"ok"_s);
    // Carol's number changes before she goes: the first message names her all the same.
    server.setClockOffset(61);
    // From here the outbox holds messages to two numbers. The row of the first is tied to the user
    // by its user_id, whatever number is on record now.
    ASSERT_EQ(server
                  .post(u"/functions/v1/inbound-link"_s,
                      QJsonObject {{u"action"_s, u"start"_s}, {u"phone"_s, u"+49 171 5550003"_s}}, carol.accessToken)
                  .object()
                  .value(u"status"_s),
        u"ok"_s);
    const auto mailFiles
        = [&] { return QDir(server.dataDir() + u"/outbox"_s).entryList({u"*.eml"_s}, QDir::Files).size(); };
    // Two mails, one per recovery; the text messages add no eml file.
    ASSERT_EQ(mailFiles(), 2);
    ASSERT_EQ(server.rpc(u"delete_user_account"_s, {}, carol.accessToken).status, 204);

    const QJsonArray left = server.outbox();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().toObject().value(u"to"_s), dave.email);
    // Searches the whole outbox as text, so the old number would be found in any field.
    EXPECT_FALSE(QJsonDocument(left).toJson().contains("5550002"));
    // Files are removed after the commit, and that has happened by the time the reply is here.
    EXPECT_EQ(mailFiles(), 1);
    for (const QString &name : QDir(server.dataDir() + u"/outbox"_s).entryList({u"*.eml"_s}, QDir::Files)) {
        QFile file(server.dataDir() + u"/outbox/"_s + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(carol.email.toUtf8()));
    }
}

// A guest is gone seven days after coming, with everything of theirs; nobody else is touched.
TEST(AccountLife, GuestsAreDeletedSevenDaysAfterTheyCame)
{
    kirt::testing::LocalBackend server;
    ASSERT_TRUE(server.start());
    struct Guest {
        QString id;
        QString refreshToken;
    };
    // The workspace gives the guest a membership row, which the counts at the end look for.
    const auto signUpGuest = [&] {
        const BackendReply guest = server.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}});
        EXPECT_EQ(guest.status, 200);
        const QJsonObject session = guest.object();
        EXPECT_EQ(
            server.rpc(u"ensure_personal_workspace"_s, {}, session.value(u"access_token"_s).toString()).status, 200);
        return Guest {session.value(u"user"_s).toObject().value(u"id"_s).toString(),
            session.value(u"refresh_token"_s).toString()};
    };
    // A refresh tells whether the user still exists, whatever the access token's age.
    const auto refresh = [&](QString &token) {
        const BackendReply reply
            = server.post(u"/auth/v1/token?grant_type=refresh_token"_s, QJsonObject {{u"refresh_token"_s, token}});
        // A refresh hands out a new token, so the caller's copy is replaced for the next call;
        // after a refusal it is left as it was.
        if (reply.status == 200)
            token = reply.object().value(u"refresh_token"_s).toString();
        return reply.status;
    };
    const BackendUser member = server.createUser();
    QString memberToken = member.refreshToken;
    Guest early = signUpGuest();
    // The second guest comes on day 3 and is four days old when the first reaches seven.
    server.setClockOffset(3 * 86400);
    Guest later = signUpGuest();

    // 604,740 seconds after the first guest came, still under the limit of 604,800; the next
    // offset of 604,801 is past it.
    server.setClockOffset(7 * 86400 - 60);
    EXPECT_EQ(refresh(early.refreshToken), 200) << "a minute short of seven days";
    server.setClockOffset(7 * 86400 + 1);
    EXPECT_EQ(refresh(early.refreshToken), 400);
    EXPECT_EQ(refresh(later.refreshToken), 200) << "four days old";
    // The full account is as old as the first guest but isn't anonymous, so the search for expired
    // guests passes it by.
    EXPECT_EQ(refresh(memberToken), 200);

    // Nothing of the early guest is left; the other guest keeps their workspace.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"guests"_s);
    db.setDatabaseName(server.dataDir() + u"/kirt.sqlite"_s);
    ASSERT_TRUE(db.open());
    // Gives -1 when the query fails, so an error can't pass for a count of 0.
    const auto count = [&db](const QString &sql, const QString &id) {
        QSqlQuery query(db);
        query.prepare(sql);
        query.addBindValue(id);
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    };
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM users WHERE id = ?"_s, early.id), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM workspace_members WHERE user_id = ?"_s, early.id), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM workspace_members WHERE user_id = ?"_s, later.id), 1);
    db.close();
    // Assigning an empty QSqlDatabase lets go of the connection; removeDatabase would otherwise
    // warn that it is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"guests"_s);
}

TEST(AccountLife, GuestsOlderThanSevenDaysAreDeletedAtStart)
{
    kirt::testing::LocalBackend server;
    ASSERT_TRUE(server.start());
    const BackendReply old = server.post(
        u"/_test/users"_s, QJsonObject {{u"anonymous"_s, true}, {u"created_at"_s, u"2020-01-01T00:00:00.000000Z"_s}});
    ASSERT_EQ(old.status, 200) << old.body.constData();
    // An empty token could be refused for its own sake, so it is checked before the restart.
    const QString token = old.object().value(u"session"_s).toObject().value(u"refresh_token"_s).toString();
    ASSERT_FALSE(token.isEmpty());
    // Expired guests are deleted at start, so the restart alone has to remove this one, with no
    // clock moved.
    ASSERT_TRUE(server.restart());
    EXPECT_EQ(
        server.post(u"/auth/v1/token?grant_type=refresh_token"_s, QJsonObject {{u"refresh_token"_s, token}}).status,
        400);
}

} // namespace
