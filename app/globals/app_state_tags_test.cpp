/*
 * Runs createTag() for a signed-in user and follows the tag to the places it ends up in: the
 * state's sorted list, the device store and the backend's table. The cases are a new name, a name
 * already taken or blank, a row the backend refuses, and no active workspace. The fixture sets a
 * workspace, since createTag() sends nothing without one; tests that need another situation
 * replace it first.
 */
#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "testing/signed_in_backend.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

QStringList namesOf(const QList<Tag> &tags)
{
    QStringList names;
    for (const Tag &tag : tags)
        names.append(tag.name);
    return names;
}

// Creating tags through the state of a signed-in user, on the local backend.
class CreateTagTest : public ::testing::Test {
protected:
    CreateTagTest()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
    }

    std::optional<Tag> create(const QString &name, const QString &icon = u"hash"_s)
    {
        // Runs the task to its end, so tests can check the outcome on the next line.
        return backend.run(state.createTag(name, icon));
    }
    QStringList storedOnDevice()
    {
        QStringList names;
        // Asks the state for the key, so the test reads the list of the current user and
        // workspace. An absent list reads as empty.
        for (const QString &entry : backend.prefs.getStringList(state._listKey(u"user_tags"_s)).value_or(QStringList()))
            names.append(QJsonDocument::fromJson(entry.toUtf8()).object().value(u"name"_s).toString());
        return names;
    }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    // Declared last and so destroyed first, while the backend and messenger it points to still
    // exist.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(CreateTagTest, ANewTagIsKeptSortedOnTheDeviceAndOnTheBackend)
{
    const std::optional<Tag> work = create(u"  work "_s);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->name, u"work"_s);
    EXPECT_EQ(work->icon, u"hash"_s);
    EXPECT_TRUE(work->id.startsWith(u"tag-"_s));
    // The first tag takes the clock's value unchanged, as no other tag holds that id yet.
    EXPECT_EQ(work->id, u"tag-"_s + QString::number(backend.clock->epochMicros()));

    // Made within the same microsecond of the test clock: each gets an id of its own.
    const std::optional<Tag> home = create(u"Home"_s, u"house"_s);
    ASSERT_TRUE(home);
    EXPECT_NE(home->id, work->id);
    EXPECT_EQ(home->icon, u"house"_s);

    EXPECT_EQ(namesOf(state.tags()), (QStringList {u"Home"_s, u"work"_s})) << "ordered by name without case";
    EXPECT_EQ(storedOnDevice(), (QStringList {u"Home"_s, u"work"_s}));
    const QJsonArray rows = backend.rows(u"tags?select=id,name,icon,workspace_id&order=name"_s);
    ASSERT_EQ(rows.size(), 2);
    // The query orders by name, so Home is row 0 and work is row 1.
    EXPECT_EQ(rows.at(0).toObject().value(u"id"_s).toString(), home->id);
    EXPECT_EQ(rows.at(0).toObject().value(u"icon"_s).toString(), u"house"_s);
    EXPECT_EQ(rows.at(1).toObject().value(u"workspace_id"_s).toString(), backend.workspace);
    EXPECT_EQ(state.lastError(), std::nullopt);
}

TEST_F(CreateTagTest, AnExistingNameGivesThatTagAndWritesNothing)
{
    const std::optional<Tag> work = create(u"Work"_s);
    ASSERT_TRUE(work);
    // Forgets the request that created "Work", so the check at the end sees only what the repeated
    // and blank names caused.
    backend.requests.clear();

    for (const QString &name : {u"work"_s, u"  WORK  "_s})
        EXPECT_EQ(create(name), work) << name.toStdString();
    EXPECT_EQ(create(u"   "_s), std::nullopt) << "a blank name gives none";
    EXPECT_EQ(state.tags().size(), 1);
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/tags"_s).isEmpty());
}

TEST_F(CreateTagTest, ARefusedUpsertIsReportedAndTheTagStaysLocal)
{
    // A workspace the user does not belong to: the backend refuses the row.
    state._setActiveWorkspaceId(u"ws-of-someone-else"_s);
    const std::optional<Tag> tag = create(u"urgent"_s);
    ASSERT_TRUE(tag) << "the tag is given all the same";
    EXPECT_EQ(namesOf(state.tags()), QStringList {u"urgent"_s});
    EXPECT_EQ(storedOnDevice(), QStringList {u"urgent"_s});
    // The error is kept as a message key, not as translated text.
    EXPECT_EQ(state.lastError(), u"app_state_error_save_tag"_s);
    EXPECT_TRUE(backend.rows(u"tags?select=id"_s).isEmpty());
}

TEST_F(CreateTagTest, WithoutAWorkspaceTheTagStaysInMemory)
{
    // createTag() returns before it builds a row when there is no workspace, so neither a request
    // nor an error may follow.
    state._setActiveWorkspaceId(std::nullopt);
    backend.requests.clear();
    ASSERT_TRUE(create(u"solo"_s));
    EXPECT_EQ(namesOf(state.tags()), QStringList {u"solo"_s});
    EXPECT_TRUE(backend.requests.isEmpty());
    EXPECT_EQ(state.lastError(), std::nullopt);
}

} // namespace
} // namespace kirt
