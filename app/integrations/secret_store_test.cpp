/*
 * Runs the secret store through writing, replacing, reading and removing, once per storage mode.
 * Each test drives the store's coroutines to their end with runTask and looks at the fallback
 * folder directly where the files matter. The folder lies in a temporary directory that goes away
 * with the fixture.
 */
#include "integrations/secret_store.h"

#include "testing/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::runTask;

namespace kirt {
namespace {

bool onlyTheUserCanRead(const QString &path)
{
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return permissions.testFlag(QFileDevice::ReadOwner)
        && !(permissions
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::WriteOther | QFileDevice::ExeOther));
}

class SecretStoreTest : public ::testing::TestWithParam<SecretStore::Mode> {
protected:
    // This subfolder does not exist at first, so the first write to a file also has to create it
    // and set its permissions.
    QString folder() const { return _dir.filePath(u"secrets"_s); }
    // A service name of its own, so that a secret service on the machine running the tests
    // never sees the app's real entries.
    SecretStore makeStore() const
    {
        return SecretStore(u"kirt-test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces), folder(), GetParam());
    }
    QTemporaryDir _dir;
};

TEST_P(SecretStoreTest, KeepsReplacesAndRemovesASecret)
{
    SecretStore store = makeStore();
    EXPECT_EQ(runTask(store.read(u"session"_s)), std::nullopt);
    EXPECT_TRUE(runTask(store.write(u"session"_s, u"first"_s)));
    EXPECT_TRUE(runTask(store.write(u"session"_s, u"second ✓"_s)));
    // The check mark is outside ASCII, so this also shows that the text survives the conversion to
    // bytes and back.
    EXPECT_EQ(runTask(store.read(u"session"_s)), u"second ✓"_s);
    runTask(store.remove(u"session"_s));
    EXPECT_EQ(runTask(store.read(u"session"_s)), std::nullopt);
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(u"session"_s)));
}

TEST_P(SecretStoreTest, AFileCopyIsReadableByTheUserOnly)
{
    SecretStore store = makeStore();
    ASSERT_TRUE(runTask(store.write(u"session"_s, u"token"_s)));
    const QString file = QDir(folder()).filePath(u"session"_s);
    // With FileOnly the file is there after a successful write; with SystemFirst it is missing if
    // a secret service took the secret.
    if (!QFile::exists(file))
        GTEST_SKIP() << "a secret service holds the secret on this machine";
    EXPECT_TRUE(onlyTheUserCanRead(file));
    EXPECT_TRUE(onlyTheUserCanRead(folder()));
}

TEST_P(SecretStoreTest, OperationsRunInTheOrderTheyWereAskedFor)
{
    SecretStore store = makeStore();
    // The tasks start when they are created, before runTask waits for them. If the removal ran
    // last, the final read would find nothing instead of "b". With FileOnly no operation has
    // anything to wait for, so queueing matters only where a keychain job is under way.
    auto first = store.write(u"flows"_s, u"a"_s);
    auto removal = store.remove(u"flows"_s);
    auto last = store.write(u"flows"_s, u"b"_s);
    runTask(std::move(first));
    runTask(std::move(removal));
    runTask(std::move(last));
    EXPECT_EQ(runTask(store.read(u"flows"_s)), u"b"_s);
    // Deleting the temporary directory would not clear an entry held by a secret service.
    runTask(store.remove(u"flows"_s));
}

TEST_P(SecretStoreTest, RefusesNamesThatCouldLeaveItsFolder)
{
    SecretStore store = makeStore();
    for (const QString &name : {u"../prefs"_s, u"a/b"_s, QString(), u"."_s})
        EXPECT_THROW(runTask(store.write(name, u"x"_s)), std::invalid_argument) << name.toStdString();
}

// On this machine no secret service runs: SystemFirst must fall back to the protected files.
INSTANTIATE_TEST_SUITE_P(Modes, SecretStoreTest,
    ::testing::Values(SecretStore::Mode::FileOnly, SecretStore::Mode::SystemFirst), [](const auto &info) {
        // Becomes the end of the test's name, as in AFileCopyIsReadableByTheUserOnly/FileOnly.
        return std::string(info.param == SecretStore::Mode::FileOnly ? "FileOnly" : "SystemFirst");
    });

} // namespace
} // namespace kirt
