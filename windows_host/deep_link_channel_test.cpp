/*
 * Drives the single-instance channel over real local sockets, with both ends in one process and
 * one thread. Sending does not need the receiver's event loop, so a test first sends and then runs
 * the loop, where the channel accepts, reads and emits laterLaunch. Each test has its own
 * temporary folder, so no socket is shared between them.
 */
#include "deep_link_channel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class DeepLinkChannelTest : public ::testing::Test {
protected:
    QString socketPath() const { return QDir(_dir.path()).filePath(u"links"_s); }

    // Runs the event loop until the spy has count signals; the limit only ends a hang.
    static bool waitFor(QSignalSpy &spy, int count)
    {
        // Counts from the spy's creation, and one wait may bring just one signal, hence the loop.
        // Each round has its own ten seconds.
        while (spy.count() < count) {
            if (!spy.wait(10000))
                return false;
        }
        return true;
    }
    static std::optional<QUrl> linkOf(const QSignalSpy &spy, int index)
    {
        return spy.at(index).at(0).value<std::optional<QUrl>>();
    }

    QTemporaryDir _dir;
};

TEST_F(DeepLinkChannelTest, ALaterLaunchHandsItsLinkOrItsWishToSeeTheWindowOver)
{
    DeepLinkChannel running(socketPath());
    ASSERT_TRUE(running.listen());
    QSignalSpy launches(&running, &DeepLinkChannel::laterLaunch);

    // Succeeds before the channel has accepted anything: the system queues the connection and its
    // bytes until waitFor runs the loop.
    EXPECT_TRUE(DeepLinkChannel::handOver(socketPath(), u"kirt://login-callback?code=first"_s));
    ASSERT_TRUE(waitFor(launches, 1));
    EXPECT_EQ(linkOf(launches, 0), QUrl(u"kirt://login-callback?code=first"_s));

    // An empty message travels as a bare line end and arrives as a launch without a link.
    EXPECT_TRUE(DeepLinkChannel::handOver(socketPath(), QString()));
    ASSERT_TRUE(waitFor(launches, 2));
    EXPECT_EQ(linkOf(launches, 1), std::nullopt);
}

TEST_F(DeepLinkChannelTest, AMessageThatIsNoLinkOfOursChangesNothing)
{
    DeepLinkChannel running(socketPath());
    ASSERT_TRUE(running.listen());
    QSignalSpy launches(&running, &DeepLinkChannel::laterLaunch);

    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (const QByteArray message : {QByteArray("https://example.com/?code=1\n"), QByteArray("kirt://evil?code=1\n"),
             QByteArray("kirt://login-callback:99?code=1\n"), QByteArray("\n")}) {
        auto peer = std::make_unique<QLocalSocket>();
        peer->connectToServer(socketPath());
        ASSERT_TRUE(peer->waitForConnected(5000));
        peer->write(message);
        ASSERT_TRUE(peer->waitForBytesWritten(5000));
        // Kept open on this side, so a peer becomes unconnected through the channel's closing.
        peers.push_back(std::move(peer));
    }
    // The running instance closes each connection once it has read its line.
    QDeadlineTimer limit(10000);
    // The channel closes a connection and emits in the same call, so once every peer is closed,
    // all signals have been counted.
    while (std::any_of(peers.begin(), peers.end(), [](const auto &peer) { return peer->state() != QLocalSocket::UnconnectedState; })
           && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Only the empty message asks for the window; none of the others reaches anything.
    ASSERT_EQ(launches.count(), 1);
    EXPECT_EQ(linkOf(launches, 0), std::nullopt);
}

TEST_F(DeepLinkChannelTest, NobodyListeningMeansNoHandOver)
{
    EXPECT_FALSE(DeepLinkChannel::handOver(socketPath(), u"kirt://m365?status=ok"_s, 200));
}

TEST_F(DeepLinkChannelTest, TheSocketIsTheUsersAloneAndOneAnEndedInstanceLeftIsTakenOver)
{
    {
        // An instance that ended without closing: its socket file stays behind.
        QFile stale(socketPath());
        // A plain empty file is enough to occupy the path; listen() has to remove it before it can
        // bind there.
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    DeepLinkChannel running(socketPath());
    ASSERT_TRUE(running.listen());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_uid, ::getuid());
    // The mask picks the group and other bits: mode 0700 gives 0, while 0750 would give 050 and
    // fail.
    EXPECT_EQ(status.st_mode & 077, 0u);

    QSignalSpy launches(&running, &DeepLinkChannel::laterLaunch);
    EXPECT_TRUE(DeepLinkChannel::handOver(socketPath(), u"kirt://google?status=ok"_s));
    EXPECT_TRUE(waitFor(launches, 1));
}

} // namespace
} // namespace kirt
