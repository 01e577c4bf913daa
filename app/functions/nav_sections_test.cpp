/*
 * Checks that orders and start sections stay valid for repeated, unknown, disabled and
 * out-of-range input.
 */
#include "functions/nav_sections.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

TEST(NavSections, OrderKeepsKnownEntriesOnceThenAddsTheMissingInBaseOrder)
{
    // "x" and the second "notes" drop out, then the three missing keys follow in default order.
    EXPECT_EQ(normalizeNavOrder({u"notes"_s, u"x"_s, u"notes"_s, u"board"_s}),
        (QStringList {u"notes"_s, u"board"_s, u"band"_s, u"list"_s, u"insights"_s}));
    EXPECT_EQ(normalizeNavOrder({}), (QStringList {u"band"_s, u"board"_s, u"list"_s, u"notes"_s, u"insights"_s}));
}

TEST(NavSections, StartSectionFallsBackToTheBoard)
{
    const QStringList enabled {u"list"_s, u"notes"_s};
    EXPECT_EQ(effectiveStartSectionOf(u"insights"_s, enabled), u"board"_s);
    EXPECT_EQ(effectiveStartSectionOf(u"list"_s, enabled), u"list"_s);
    // Being enabled is not enough: "nowhere" is no section key, so the board opens.
    EXPECT_EQ(effectiveStartSectionOf(u"nowhere"_s, {u"nowhere"_s}), u"board"_s);
    EXPECT_EQ(effectiveStartSectionOf(u"board"_s, {}), u"board"_s);
    EXPECT_TRUE(navSectionAvailable(u"board"_s, {}));
    EXPECT_FALSE(navSectionAvailable(u"band"_s, enabled));
}

TEST(NavSections, MoveClampsTheTargetAndIgnoresAnOutsideSource)
{
    const QStringList order = normalizeNavOrder({});
    // Target 9 is clamped to the end and, in the next check, -3 to the front.
    EXPECT_EQ(moveNavSection(order, 0, 9), (QStringList {u"board"_s, u"list"_s, u"notes"_s, u"insights"_s, u"band"_s}));
    EXPECT_EQ(moveNavSection(order, 4, -3), (QStringList {u"insights"_s, u"band"_s, u"board"_s, u"list"_s, u"notes"_s}));
    // With five entries the last valid source is 4, so 5 is the first one outside.
    EXPECT_EQ(moveNavSection(order, 5, 0), order);
    EXPECT_EQ(moveNavSection(order, -1, 0), order);
}

} // namespace
} // namespace kirt
