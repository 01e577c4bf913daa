/*
 * Exercises the store against a real file in a fresh temporary folder for each test. Most checks
 * write through one store and then open another on the same path, so the answer comes from the
 * file and not from the first store's memory. Writing happens in three ways here: when a store is
 * destroyed, when the event loop runs, or through flush. The shared-store test works on a
 * process-wide pointer, so it clears that pointer before it checks anything.
 */
#include "support/device_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class DeviceStoreTest : public ::testing::Test {
protected:
    // The prefs folder is not created here, so the store has to make it before its first write can
    // succeed.
    QString path() const { return _dir.filePath(u"prefs/device_store.json"_s); }
    QTemporaryDir _dir;
};

TEST_F(DeviceStoreTest, ValuesKeepTheirTypeAcrossARestart)
{
    // Were the number to pass through a double on its way to the file, 9007199254740993 would come
    // back as 9007199254740992.
    const qint64 large = (qint64(1) << 53) + 1; // not representable as a double
    {
        DeviceStore store(path());
        store.setString(u"text"_s, u"Grüße \"quoted\""_s);
        store.setInt(u"int"_s, large);
        // A whole real could easily return as the integer 7, which getDouble would also accept.
        // Only the typeOf check below tells the two apart.
        store.setDouble(u"whole_real"_s, 7.0);
        store.setDouble(u"real"_s, 0.1);
        store.setDouble(u"infinite"_s, std::numeric_limits<double>::infinity());
        store.setBool(u"flag"_s, false);
        store.setStringList(u"list"_s, {u"a"_s, QString(), u"c"_s});
        store.setStringList(u"empty_list"_s, {});
    }
    // The first store went out of scope above, and its destructor wrote the file that this one
    // reads.
    DeviceStore reopened(path());
    EXPECT_EQ(reopened.getString(u"text"_s), u"Grüße \"quoted\""_s);
    EXPECT_EQ(reopened.getInt(u"int"_s), large);
    EXPECT_EQ(reopened.typeOf(u"whole_real"_s), DeviceStore::ValueType::Real);
    EXPECT_EQ(reopened.getDouble(u"whole_real"_s), 7.0);
    EXPECT_EQ(reopened.getDouble(u"real"_s), 0.1);
    EXPECT_TRUE(std::isinf(*reopened.getDouble(u"infinite"_s)));
    EXPECT_EQ(reopened.getBool(u"flag"_s), false);
    EXPECT_EQ(reopened.getStringList(u"list"_s), (QStringList {u"a"_s, QString(), u"c"_s}));
    EXPECT_EQ(reopened.getStringList(u"empty_list"_s), QStringList());
    EXPECT_EQ(reopened.keys(),
        (QStringList {
            u"empty_list"_s, u"flag"_s, u"infinite"_s, u"int"_s, u"list"_s, u"real"_s, u"text"_s, u"whole_real"_s}));
}

TEST_F(DeviceStoreTest, AReadOfAnotherTypeGivesNone)
{
    DeviceStore store(path());
    store.setInt(u"n"_s, 3);
    store.setString(u"s"_s, u"3"_s);
    EXPECT_EQ(store.getString(u"n"_s), std::nullopt);
    EXPECT_EQ(store.getBool(u"n"_s), std::nullopt);
    EXPECT_EQ(store.getInt(u"s"_s), std::nullopt);
    EXPECT_EQ(store.getDouble(u"n"_s), 3.0); // an integer also reads as a real
    EXPECT_EQ(store.getString(u"missing"_s), std::nullopt);
    EXPECT_EQ(store.typeOf(u"missing"_s), std::nullopt);
}

TEST_F(DeviceStoreTest, ChangesReachTheFileAtTheEndOfTheEventLoopTurn)
{
    DeviceStore store(path());
    store.setString(u"a"_s, u"1"_s);
    store.setString(u"b"_s, u"2"_s);
    EXPECT_FALSE(QFile::exists(path())); // nobody waited for the disk
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::exists(path()));
    // The temporary store changes nothing, so it leaves the file as it found it.
    EXPECT_EQ(DeviceStore(path()).getString(u"b"_s), u"2"_s);

    store.remove(u"a"_s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(DeviceStore(path()).containsKey(u"a"_s));
    store.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(DeviceStore(path()).keys().isEmpty());
}

TEST_F(DeviceStoreTest, TheFileIsReadableByTheUserOnly)
{
    DeviceStore store(path());
    store.setBool(u"x"_s, true);
    // Flushing makes the file exist now, without running the event loop.
    ASSERT_TRUE(store.flush());
    const QFileDevice::Permissions permissions = QFile::permissions(path());
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(permissions
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

TEST_F(DeviceStoreTest, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    {
        DeviceStore store(path());
        store.setString(u"a"_s, u"1"_s);
    }
    {
        // The first store is already gone, so it cannot write over the damaged text. This scope
        // closes the file before the next store reads it.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ not json");
    }
    DeviceStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_TRUE(QFile::exists(path() + u".unreadable"_s));
    // Setting the damaged file aside must leave the path free for new writes.
    store.setString(u"b"_s, u"2"_s);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(DeviceStore(path()).getString(u"b"_s), u"2"_s);
}

TEST_F(DeviceStoreTest, TheSharedStoreFailsUntilTheEntryPointSetsIt)
{
    setSharedPrefs(nullptr);
    EXPECT_FALSE(hasSharedPrefs());
    EXPECT_THROW(sharedPrefs(), DeviceStoreUnavailable);
    {
        DeviceStore store(path());
        // Nothing clears the pointer before the scope ends, so the store's destruction alone has
        // to do it.
        setSharedPrefs(&store);
        EXPECT_EQ(&sharedPrefs(), &store);
    }
    // A store that goes away is no longer handed out.
    EXPECT_FALSE(hasSharedPrefs());
}

} // namespace
} // namespace kirt
