// Account deletion, product events and the guest's example board on the real local backend.

#include "testing/backend_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;

namespace {

class AccountRpcs : public kirt::testing::BackendSuite {
protected:
    static BackendReply uploadAvatar(const BackendUser &user, const QString &path)
    {
        return backend->send({"POST", u"/storage/v1/object/avatars/"_s + path, "png bytes",
            {{"Content-Type", "image/png"}, {"x-upsert", "true"}}, user.accessToken});
    }
    static QString guestToken()
    {
        const BackendReply guest = backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}});
        EXPECT_EQ(guest.status, 200);
        return guest.object().value(u"access_token"_s).toString();
    }
    static QJsonArray seededNodes(const QString &token)
    {
        return backend->get(u"/rest/v1/nodes?select=id,kind,title,goal_id,due_date,stars&order=sort_order.asc"_s, token)
            .array();
    }
};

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
    const QString aliceAvatar = backend
                                    ->post(u"/storage/v1/object/sign/avatars/"_s + alice.id + u"/avatar_1.png",
                                        QJsonObject {{u"expiresIn"_s, 3600}}, alice.accessToken)
                                    .object()
                                    .value(u"signedURL"_s)
                                    .toString();

    EXPECT_EQ(backend->rpc(u"delete_user_account"_s, {}, alice.accessToken).status, 204);

    // The session is gone at once, and so are the sign-in, the picture and the rows.
    EXPECT_EQ(backend->get(u"/rest/v1/nodes?select=id"_s, alice.accessToken).status, 401);
    const BackendReply signIn = backend->post(u"/auth/v1/token?grant_type=password"_s,
        QJsonObject {{u"email"_s, alice.email}, {u"password"_s, alice.password}});
    EXPECT_EQ(signIn.object().value(u"error_code"_s), u"invalid_credentials"_s);
    EXPECT_EQ(backend->send({"GET", u"/storage/v1"_s + aliceAvatar, {}, {}, {}, false}).status, 404);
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
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"leftovers"_s);
        db.setDatabaseName(backend->dataDir() + u"/kirt.sqlite"_s);
        ASSERT_TRUE(db.open());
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
            rows.prepare(u"SELECT COUNT(*) FROM \"%1\" WHERE user_id = ?"_s.arg(table));
            rows.addBindValue(carol.id);
            if (rows.exec() && rows.next() && rows.value(0).toInt() > 0)
                left.append(table);
        }
    }
    QSqlDatabase::removeDatabase(u"leftovers"_s);
    EXPECT_TRUE(left.isEmpty()) << left.join(u", "_s).toStdString();
}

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
    ASSERT_EQ(seeded.json(), QJsonValue(nodes.size()));
    ASSERT_GE(nodes.size(), 5);

    const QJsonObject goal = nodes.at(0).toObject();
    EXPECT_EQ(goal.value(u"kind"_s), u"goal"_s);
    EXPECT_TRUE(goal.value(u"id"_s).toString().startsWith(u"node-seed-"_s));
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

TEST_F(AccountRpcs, OnlyGuestsGetTheExampleBoardAndUnknownLanguagesReadAsGerman)
{
    const BackendUser user = backend->createUser();
    EXPECT_EQ(backend->rpc(u"seed_guest_board"_s, {{u"p_lang"_s, u"en"_s}}, user.accessToken).json(), QJsonValue(0));
    EXPECT_TRUE(seededNodes(user.accessToken).isEmpty());

    const QString token = guestToken();
    ASSERT_EQ(backend->rpc(u"seed_guest_board"_s, {{u"p_lang"_s, u"fr"_s}}, token).status, 200);
    EXPECT_EQ(seededNodes(token).last().toObject().value(u"title"_s), u"Willkommen"_s);
}

} // namespace
