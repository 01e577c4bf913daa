// Which addresses the calendar and mail proxies may connect to, judged without connecting.

#include "outbound_address.h"
#include "outbound_http.h"
#include "rate_limiter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::backend::checkedAddresses;
using kirt::backend::embeddedIPv4;
using kirt::backend::OutboundError;
using kirt::backend::OutboundPolicy;

namespace {

// Judges a host under a default policy. The code is checked as well, so a failure for another
// reason, such as a lookup error, does not pass as a refusal.
bool allowed(const QString &host)
{
    try {
        checkedAddresses(OutboundPolicy {}, host);
        return true;
    } catch (const OutboundError &error) {
        EXPECT_EQ(error.code, u"conn_server_not_allowed"_s) << qPrintable(host);
        return false;
    }
}

TEST(OutboundAddress, AddressesInsideIPv6AreJudgedByTheIPv4AddressTheyCarry)
{
    struct Case {
        const char *host;
        bool allowed;
    };
    const Case cases[] {
        // IPv4-compatible, NAT64 (well-known and local-use prefix), 6to4 and Teredo forms of
        // 10.1.2.3, 192.168.1.1 and 127.0.0.1.
        {"::a01:203", false},
        {"::10.1.2.3", false},
        {"::7f00:1", false},
        {"64:ff9b::a01:203", false},
        {"64:ff9b::10.1.2.3", false},
        {"64:ff9b::c0a8:101", false},
        {"64:ff9b::7f00:1", false},
        {"64:ff9b:1::a01:203", false},
        {"64:ff9b:1:a01:2:300::", false},
        {"2002:a01:203::1", false},
        {"2002:7f00:1::", false},
        {"2001:0:4136:e378:8000:63bf:f5fe:fdfc", false}, // client 10.1.2.3 behind a public server
        {"2001:0:a01:203:8000:63bf:b7f7:f7f7", false},   // a private server
        // The same forms of a public address, and the plain ones.
        {"64:ff9b::808:808", true},
        {"::808:808", true},
        {"2002:808:808::1", true},
        {"2001:0:4136:e378:8000:63bf:f7f7:f7f7", true},
        {"::ffff:10.1.2.3", false},
        {"::ffff:127.0.0.1", true},
        {"::1", true},
        {"::", false},
        {"10.1.2.3", false},
        {"8.8.8.8", true},
        {"2a00:1450::1", true},
        {"fd00::1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(allowed(QString::fromLatin1(c.host)), c.allowed) << c.host;
}

// Checks the extraction alone, without a policy. For Teredo the order matters to the comparison:
// the server comes first, then the client. Mapped and ordinary addresses must give an empty list.
TEST(OutboundAddress, EmbeddedAddressesAreReadFromTheirPlaces)
{
    EXPECT_EQ(embeddedIPv4(QHostAddress(u"64:ff9b::a01:203"_s)), QList {QHostAddress(u"10.1.2.3"_s)});
    EXPECT_EQ(embeddedIPv4(QHostAddress(u"2002:a01:203::1"_s)), QList {QHostAddress(u"10.1.2.3"_s)});
    EXPECT_EQ(embeddedIPv4(QHostAddress(u"2001:0:4136:e378:8000:63bf:f5fe:fdfc"_s)),
        (QList {QHostAddress(u"65.54.227.120"_s), QHostAddress(u"10.1.2.3"_s)}));
    EXPECT_TRUE(embeddedIPv4(QHostAddress(u"::1"_s)).isEmpty());
    EXPECT_TRUE(embeddedIPv4(QHostAddress(u"::ffff:10.1.2.3"_s)).isEmpty());
    EXPECT_TRUE(embeddedIPv4(QHostAddress(u"10.1.2.3"_s)).isEmpty());
    EXPECT_TRUE(embeddedIPv4(QHostAddress(u"2a00:1450::1"_s)).isEmpty());
}

// Walks a budget of two new targets through spending, refusal, free reuse and expiry, on a limiter
// of its own and with made-up times, so no waiting is needed.
TEST(OutboundAddress, OnlyNewTargetsAreChargedToTheBudget)
{
    kirt::backend::RateLimiter limiter;
    const qint64 now = 1'000'000'000'000'000;
    // The host is in mixed case here and in lower case in the remember call below, so the test
    // also covers the normalised key.
    const auto admit = [&](const QString &user, int port, qint64 at) {
        return kirt::backend::admitOutboundTarget(limiter, u"budget:"_s + user, 2, user, u"Mail.Example"_s, port, at);
    };
    EXPECT_TRUE(admit(u"alice"_s, 993, now));
    EXPECT_TRUE(admit(u"alice"_s, 994, now));
    // Ports 993 and 994 have used up the budget of 2, so a third new port is refused.
    EXPECT_FALSE(admit(u"alice"_s, 995, now));
    EXPECT_TRUE(admit(u"alice"_s, 993, now)); // known targets cost nothing
    EXPECT_TRUE(admit(u"bob"_s, 995, now));   // every user has a budget of their own
    kirt::backend::rememberOutboundTarget(limiter, u"alice"_s, u"mail.example"_s, 143, now);
    // The budget is still spent, so port 143 can only pass because it was remembered.
    EXPECT_TRUE(admit(u"alice"_s, 143, now));
    // Times are in microseconds. 3601 seconds is one second past the window, so the earlier
    // charges no longer count and the port refused before is admitted.
    const qint64 hourLater = now + 3601LL * 1000000;
    EXPECT_TRUE(admit(u"alice"_s, 995, hourLater));
}

} // namespace
