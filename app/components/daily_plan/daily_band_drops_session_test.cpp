#include "daily_band_drops.h"

#include "globals/daily_band_controller.h"
#include "testing/two_devices.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using Kind = DailyBandDropTarget::Kind;

// One user on two devices against the local backend, each through a full session load.
using DropSession = testing::TwoDevices;

TEST_F(DropSession, APlanChangedByDropsIsTheSameAfterAReload)
{
    first.startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return !first.isLoadingUserData(); }));
    for (const QString &id : {u"t1"_s, u"t2"_s, u"t3"_s})
        first.planOnDailyBand(id);
    // A task moved before another, a new break into a gap, a break before a task that no longer
    // fits, and a row dropped on itself.
    EXPECT_TRUE(dailyBandDrop(first, {Kind::Task, u"t1"_s, 480, 0}, u"t3"_s));
    EXPECT_TRUE(dailyBandDrop(first, {Kind::Air, QString(), 720, 735}, u"break:new:30"_s));
    EXPECT_TRUE(dailyBandDrop(first, {Kind::Task, u"t2"_s, std::nullopt, 0}, u"break:new:10"_s));
    EXPECT_FALSE(dailyBandDrop(first, {Kind::Task, u"t2"_s, 600, 0}, u"t2"_s));
    const QList<DailyBandEntry> planned = first.dailyBandEntries();
    ASSERT_EQ(planned.size(), 5);
    EXPECT_EQ(planned[0].id, u"t3"_s);
    EXPECT_EQ(planned[2].id.left(6), u"break:"_s);
    EXPECT_EQ(planned[3].id, u"t2"_s);
    EXPECT_EQ(planned[4].notBeforeMin, 735);
    ASSERT_TRUE(backend.waitUntil([&] { return !first.dailyBand().uploadsPending(); }));

    makeSecond().startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return second->dailyBandEntries().size() == planned.size(); }));
    EXPECT_EQ(second->dailyBandEntries(), planned);
    EXPECT_EQ(first.lastError(), std::nullopt);
    EXPECT_EQ(second->lastError(), std::nullopt);
}

} // namespace
} // namespace kirt
