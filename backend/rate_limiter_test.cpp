#include "rate_limiter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::backend::RateLimiter;

namespace {

constexpr qint64 second = 1000000;

TEST(RateLimiter, CountsWithinTheWindowOnly)
{
    RateLimiter limiter;
    EXPECT_TRUE(limiter.allow(u"k"_s, 2, 60, 0));
    EXPECT_TRUE(limiter.allow(u"k"_s, 2, 60, 10 * second));
    EXPECT_FALSE(limiter.allow(u"k"_s, 2, 60, 59 * second));
    EXPECT_TRUE(limiter.allow(u"k"_s, 2, 60, 61 * second));
    EXPECT_EQ(limiter.count(u"k"_s, 60, 61 * second), 2);
}

// Keys come from outside input (every new e-mail address tried makes one): a stream of
// distinct keys must not be kept for good.
TEST(RateLimiter, ForgetsKeysADayAfterTheirLastEvent)
{
    RateLimiter limiter;
    for (int i = 0; i < 5000; ++i)
        limiter.hit(u"mail:%1@example.com"_s.arg(i), 0);
    EXPECT_EQ(limiter.keyCount(), 5000);
    limiter.allow(u"recent"_s, 10, 60, 86000 * second);
    for (int i = 0; i < 5000; ++i)
        limiter.hit(u"later:%1"_s.arg(i), 86401 * second);
    // The first keys went with a sweep; the recent one and the later ones stay.
    EXPECT_EQ(limiter.count(u"mail:0@example.com"_s, 86400, 86401 * second), 0);
    EXPECT_LE(limiter.keyCount(), 5001);
    EXPECT_EQ(limiter.count(u"recent"_s, 86400, 86401 * second), 1);
}

} // namespace
