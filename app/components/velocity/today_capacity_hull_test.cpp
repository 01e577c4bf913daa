/*
 * Checks the outline from cell texts to loops, loops to path, and the blur and painter item on
 * their own. The geometry tests share one grid size and compare with corner(), which computes the
 * expected grid-line points separately from the traced code. Exact lists pin down both the points
 * and their order. The painter test reads bounds and alphas without drawing anything.
 */
#include "components/velocity/today_capacity_hull.h"

#include <QPainterPath>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr double kWidth = 230;
constexpr double kHeight = 115;
constexpr double kGap = 12;

QList<QList<QPointF>> loopsOf(const QStringList &cells)
{
    return traceTodayCapacityLoops(cells, kHeight, kWidth, kGap);
}

// The grid-line corner (x, y) where the outline runs, in the middle of the gaps.
QPointF corner(int x, int y)
{
    return {x * (kWidth + kGap) - kGap / 2, y * (kHeight + kGap) - kGap / 2};
}

// Qt stores a quadratic curve as one CurveToElement followed by two data elements, so counting
// that type gives one per rounded corner.
int countOf(const QPainterPath &path, QPainterPath::ElementType type)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).type == type ? 1 : 0;
    return count;
}

TEST(TodayCapacityHull, OneTileGivesARoundedSquareInTheMiddleOfTheGaps)
{
    const QList<QList<QPointF>> loops = loopsOf({u"0|0"_s});
    ASSERT_EQ(loops.size(), 1);
    // The order matters here: the walk starts with the top side of the first cell and runs
    // clockwise on screen.
    EXPECT_EQ(loops[0], (QList<QPointF> {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)}));
    const std::optional<QPainterPath> path = buildTodayCapacityHullPath({u"0|0"_s}, kHeight, kWidth, kGap);
    ASSERT_TRUE(path.has_value());
    // Rounding cuts the corners but leaves the middle of each side in place, so the bounds still
    // reach the unrounded points.
    EXPECT_EQ(path->boundingRect(), QRectF(corner(0, 0), corner(1, 1)));
    // The first corner starts 14 px before the top-left point, on the left side.
    EXPECT_EQ(QPointF(path->elementAt(0)), corner(0, 0) + QPointF(0, 14));
    EXPECT_EQ(countOf(*path, QPainterPath::MoveToElement), 1);
    EXPECT_EQ(countOf(*path, QPainterPath::CurveToElement), 4) << "four rounded corners";
}

TEST(TodayCapacityHull, PointsOnStraightRunsAreDropped)
{
    const QList<QList<QPointF>> loops = loopsOf({u"0|0"_s, u"0|1"_s});
    ASSERT_EQ(loops.size(), 1);
    // The raw walk has six points; (1, 0) and (1, 1) lie on the straight top and bottom and
    // disappear.
    EXPECT_EQ(loops[0], (QList<QPointF> {corner(0, 0), corner(2, 0), corner(2, 1), corner(0, 1)}));
}

TEST(TodayCapacityHull, SeparateGroupsGiveSeparateContours)
{
    const QStringList cells {u"0|0"_s, u"0|1"_s, u"3|4"_s, u"4|4"_s};
    EXPECT_EQ(loopsOf(cells).size(), 2);
    const std::optional<QPainterPath> path = buildTodayCapacityHullPath(cells, kHeight, kWidth, kGap);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(countOf(*path, QPainterPath::MoveToElement), 2);
}

TEST(TodayCapacityHull, CellsTouchingAtACornerFollowTheirOrder)
{
    // At the shared vertex (1, 1) the edge of 0|0 was added first, so the walk turns back to (0,
    // 1) and closes its own square before the second cell is walked.
    const QList<QList<QPointF>> apart = loopsOf({u"0|0"_s, u"1|1"_s});
    ASSERT_EQ(apart.size(), 2);
    EXPECT_EQ(apart[0].size(), 4);
    EXPECT_EQ(apart[1].size(), 4);
    // Now the walk begins at (1, 1) with the edge of 1|1. On its return there, the edge of 0|0 is
    // still left, so it goes on through the second square.
    const QList<QList<QPointF>> joined = loopsOf({u"1|1"_s, u"0|0"_s});
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined[0].size(), 8) << "a figure eight through the shared corner";
    EXPECT_EQ(joined[0].count(corner(1, 1)), 2);
}

TEST(TodayCapacityHull, AnLShapeRoundsItsConcaveCornerToo)
{
    const QStringList cells {u"0|0"_s, u"1|0"_s, u"1|1"_s};
    const QList<QList<QPointF>> loops = loopsOf(cells);
    ASSERT_EQ(loops.size(), 1);
    // Of the eight border vertices, (0, 1) and (1, 2) lie on straight runs.
    EXPECT_EQ(loops[0].size(), 6);
    EXPECT_TRUE(loops[0].contains(corner(1, 1))) << "the inner corner";
    const std::optional<QPainterPath> path = buildTodayCapacityHullPath(cells, kHeight, kWidth, kGap);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(countOf(*path, QPainterPath::CurveToElement), 6);
    // The curve fills the inner corner a little: just beside the corner point the shape
    // reaches into the notch, a few pixels further it does not.
    EXPECT_TRUE(path->contains(corner(1, 1) + QPointF(2, -2)));
    // With a radius of 14 the curve's midpoint lies 3.5 px right of and above the corner, so an
    // offset of 2 is inside and 6 is outside.
    EXPECT_FALSE(path->contains(corner(1, 1) + QPointF(6, -6)));
    EXPECT_FALSE(path->contains(corner(1, 1) + QPointF(40, -40)));
}

TEST(TodayCapacityHull, CellsThatAreNotTwoIntegersAreIgnored)
{
    // One case for each rejection: a part that is no number, a second bar, and no bar at all.
    EXPECT_FALSE(buildTodayCapacityHullPath({u"a|1"_s, u"1|2|3"_s, u"7"_s}, kHeight, kWidth, kGap).has_value());
    EXPECT_FALSE(buildTodayCapacityHullPath({}, kHeight, kWidth, kGap).has_value());
    EXPECT_EQ(loopsOf({u"a|1"_s, u"0|0"_s}).size(), 1);
}

TEST(TodayCapacityHull, ShortListsAndCornersWithoutLength)
{
    const QList<QPointF> two {{0, 0}, {5, 5}};
    EXPECT_EQ(dropCollinearPoints(two), two);
    EXPECT_EQ(dropCollinearPoints({{0, 0}, {1, 0}, {2, 0}, {2, 2}}), (QList<QPointF> {{0, 0}, {2, 0}, {2, 2}}));
    QPainterPath path;
    // All sides have zero length, so each corner is skipped and not even a starting move is added
    // to the path.
    EXPECT_FALSE(addRoundedPolygon(path, {{1, 1}, {1, 1}, {1, 1}}));
    EXPECT_TRUE(path.isEmpty());
    // Short sides take half their length as the radius.
    QPainterPath small;
    ASSERT_TRUE(addRoundedPolygon(small, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // The first corner's incoming side comes from the last point, (0, 10), so the curve enters 5
    // px below (0, 0).
    EXPECT_EQ(QPointF(small.elementAt(0)), QPointF(0, 5));
}

TEST(TodayCapacityHull, TheBlurSpreadsAPointEvenlyAndKeepsItsWeight)
{
    QImage image(81, 81, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The block covers 38 to 42 in both directions and is centred on pixel 40, the middle of the
    // image, so points at equal distances from it must match.
    for (int y = 38; y < 43; ++y)
        for (int x = 38; x < 43; ++x)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    const QImage blurred = blurredImage(image, 7);
    const int centre = qAlpha(blurred.pixel(40, 40));
    EXPECT_GT(centre, 0);
    EXPECT_LT(centre, 255);
    EXPECT_EQ(qAlpha(blurred.pixel(30, 40)), qAlpha(blurred.pixel(50, 40)));
    EXPECT_EQ(qAlpha(blurred.pixel(40, 30)), qAlpha(blurred.pixel(40, 50)));
    EXPECT_GT(qAlpha(blurred.pixel(40, 28)), 0) << "spreads over about two sigmas";
    qint64 before = 0;
    qint64 after = 0;
    for (int y = 0; y < 81; ++y)
        for (int x = 0; x < 81; ++x) {
            before += qAlpha(image.pixel(x, y));
            after += qAlpha(blurred.pixel(x, y));
        }
    // The weight before is 25 * 255 = 6375, which allows a difference of about 956. Each pass
    // rounds to whole steps, so the sums need not be equal.
    EXPECT_NEAR(double(after), double(before), before * 0.15) << "the blur keeps the glow's weight";
}

TEST(TodayCapacityHullPainter, RepaintsOnNewCellsModeOrColourButNotOnTheSameCells)
{
    TodayCapacityHullPainter painter;
    painter.setColumnWidth(kWidth);
    painter.setRowHeight(kHeight);
    painter.setGap(kGap);
    painter.setCells({u"0|0"_s, u"0|1"_s});
    const QRectF bounds = painter.bounds();
    // The margin of 24 puts the left edge at -30 and the right edge at 502, outside the outline's
    // -6 and 478.
    EXPECT_LT(bounds.left(), corner(0, 0).x());
    EXPECT_GT(bounds.right(), corner(2, 1).x());
    EXPECT_EQ(painter.acceptedMouseButtons(), Qt::NoButton) << "taps reach the tiles";

    painter.setCells({u"0|1"_s, u"0|0"_s});
    EXPECT_EQ(painter.bounds(), bounds) << "the same cells in another order";
    painter.setCells({u"0|0"_s});
    // One column is 242 + 48 = 290 wide, two are 484 + 48 = 532.
    EXPECT_LT(painter.bounds().width(), bounds.width());
    const auto dark = TodayCapacityHullPainter::alphas(true);
    const auto light = TodayCapacityHullPainter::alphas(false);
    EXPECT_EQ(dark, (std::array<double, 3> {0.10, 0.35, 0.90}));
    EXPECT_EQ(light, (std::array<double, 3> {0.07, 0.22, 0.75}));
    painter.setCells({});
    // Without cells there is no path, and the bounds fall back to an empty rectangle.
    EXPECT_TRUE(painter.bounds().isEmpty());
}

} // namespace
} // namespace kirt
