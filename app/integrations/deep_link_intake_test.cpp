#include "integrations/deep_link_intake.h"

#include "integrations/deep_link_source.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct LinkCase {
    const char *name;
    QString text;
    bool accepted;
};

class DeepLinkCheck : public ::testing::TestWithParam<LinkCase> { };

TEST_P(DeepLinkCheck, TakesOnlyTheAppsOwnLinks)
{
    const std::optional<QUrl> link = acceptedDeepLink(GetParam().text);
    EXPECT_EQ(link.has_value(), GetParam().accepted);
    if (link)
        EXPECT_EQ(link->scheme(), u"kirt"_s);
}

INSTANTIATE_TEST_SUITE_P(Links, DeepLinkCheck,
    ::testing::Values(LinkCase {"Confirmation", u"kirt://login-callback?code=abc123"_s, true},
        LinkCase {"ResetInFragment", u"kirt://login-callback#access_token=a&type=recovery"_s, true},
        LinkCase {"GoogleSignIn", u"kirt://google-login?status=confirm&code=c&state=s"_s, true},
        LinkCase {"CalendarConnect", u"kirt://google?status=ok&state=s"_s, true},
        LinkCase {"MailConnect", u"kirt://m365?status=error&reason=wrong_account"_s, true},
        LinkCase {"AssistantConsent", u"kirt://oauth-consent?authorization_id=abcdefgh12345678"_s, true},
        LinkCase {"SurroundingSpaces", u"  kirt://login-callback?code=a \n"_s, true},
        LinkCase {"UpperCaseScheme", u"KIRT://login-callback?code=a"_s, true},
        LinkCase {"OtherScheme", u"https://login-callback?code=a"_s, false},
        LinkCase {"FileScheme", u"file:///etc/passwd"_s, false},
        LinkCase {"UnknownHost", u"kirt://settings?reset=1"_s, false},
        LinkCase {"NoHost", u"kirt:login-callback?code=a"_s, false},
        LinkCase {"WithUser", u"kirt://someone@login-callback?code=a"_s, false},
        LinkCase {"WithPort", u"kirt://login-callback:8080?code=a"_s, false},
        LinkCase {"Empty", QString(), false},
        LinkCase {"AnOption", u"--platform"_s, false},
        LinkCase {"TooLong", u"kirt://login-callback?code="_s + QString(maxDeepLinkLength, u'a'), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeepLinkArguments, TheFirstAcceptedArgumentIsTheLink)
{
    EXPECT_EQ(deepLinkFromArguments({}), std::nullopt);
    EXPECT_EQ(deepLinkFromArguments({u"--verbose"_s, u"https://example.com"_s}), std::nullopt);
    EXPECT_EQ(deepLinkFromArguments({u"--verbose"_s, u"kirt://m365?status=ok"_s, u"kirt://google?status=ok"_s}),
        QUrl(u"kirt://m365?status=ok"_s));
}

class DeepLinkChannelTest : public ::testing::Test {
protected:
    QString socketPath() const { return QDir(_dir.path()).filePath(u"links"_s); }

    // Runs the event loop until the spy has count signals; the limit only ends a hang.
    static bool waitFor(QSignalSpy &spy, int count)
    {
        while (spy.count() < count) {
            if (!spy.wait(10000))
                return false;
        }
        return true;
    }

    QTemporaryDir _dir;
    DeepLinkSource _source;
};

TEST_F(DeepLinkChannelTest, ALaterStartHandsItsLinkToTheRunningOne)
{
    DeepLinkChannel running(socketPath(), &_source);
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&_source, &DeepLinkSource::linkReceived);
    QSignalSpy activations(&running, &DeepLinkChannel::activationRequested);

    EXPECT_TRUE(DeepLinkChannel::handOver(socketPath(), QUrl(u"kirt://login-callback?code=first"_s)));
    ASSERT_TRUE(waitFor(links, 1));
    EXPECT_EQ(links.at(0).at(0).toUrl(), QUrl(u"kirt://login-callback?code=first"_s));

    // A start without a link only asks for the window.
    EXPECT_TRUE(DeepLinkChannel::handOver(socketPath(), std::nullopt));
    ASSERT_TRUE(waitFor(activations, 2));
    EXPECT_EQ(links.count(), 1);

    // A second listener on the same path is refused while the first one runs.
    DeepLinkChannel second(socketPath(), &_source);
    EXPECT_FALSE(second.listen());
}

TEST_F(DeepLinkChannelTest, AMessageThatIsNoLinkOfOursReachesNoFlow)
{
    DeepLinkChannel running(socketPath(), &_source);
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&_source, &DeepLinkSource::linkReceived);
    QSignalSpy activations(&running, &DeepLinkChannel::activationRequested);

    for (const QByteArray message : {QByteArray("https://example.com/?code=1\n"), QByteArray("kirt://evil?code=1\n")}) {
        QLocalSocket peer;
        peer.connectToServer(socketPath());
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(message);
        ASSERT_TRUE(peer.waitForBytesWritten(5000));
    }
    ASSERT_TRUE(waitFor(activations, 2));
    EXPECT_EQ(links.count(), 0);
}

TEST_F(DeepLinkChannelTest, NobodyListeningMeansThisStartRuns)
{
    EXPECT_FALSE(DeepLinkChannel::handOver(socketPath(), QUrl(u"kirt://m365?status=ok"_s), 200));
}

TEST_F(DeepLinkChannelTest, TheSocketOfAnEndedInstanceIsTakenOver)
{
    {
        // An instance that ended without closing: its socket file stays behind.
        QFile stale(socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    DeepLinkChannel running(socketPath(), &_source);
    ASSERT_TRUE(running.listen());
    QSignalSpy links(&_source, &DeepLinkSource::linkReceived);
    EXPECT_TRUE(DeepLinkChannel::handOver(socketPath(), QUrl(u"kirt://google?status=ok"_s)));
    EXPECT_TRUE(waitFor(links, 1));
}

} // namespace
} // namespace kirt
