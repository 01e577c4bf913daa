/*
 * Pins the dialog layout rules with worked numbers, on both sides of each threshold. The cases for
 * the action row use its default spacing of 8.
 */
#include "globals/dialog_layout.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

TEST(DialogLayout, DialogWidthKeepsAMarginAndNeverGoesNegative)
{
    // The margin is 32: 400 - 32 = 368, while 20 - 32 would be negative and gives 0.
    EXPECT_EQ(fitDialogWidth(400, 480), 368);
    EXPECT_EQ(fitDialogWidth(1200, 480), 480);
    EXPECT_EQ(fitDialogWidth(20, 480), 0);
    EXPECT_TRUE(isCompactLayout(719));
    EXPECT_FALSE(isCompactLayout(720));
}

TEST(DialogLayout, DraggableDialogIsCappedByTheWindowOnlyAboveThreeHundredPixels)
{
    // 301 - 32 = 269; from 300 down the window no longer counts.
    EXPECT_EQ(draggableDialogMaxHeight(301), 269);
    EXPECT_EQ(draggableDialogMaxHeight(300), 520);
    EXPECT_EQ(draggableDialogMaxHeight(120), 520);
}

TEST(DialogLayout, ActionsStandAtTheRightEndWhenTheyFit)
{
    // The group is 80 + 8 + 100 = 188 wide, so it starts at 400 - 188 = 212.
    const auto placement = placeActionRow(400, std::nullopt, {QSizeF(80, 32), QSizeF(100, 32)});
    EXPECT_EQ(placement.rects, (QList<QRectF>{QRectF(212, 0, 80, 32), QRectF(300, 0, 100, 32)}));
    EXPECT_EQ(placement.height, 32);
}

TEST(DialogLayout, LeadingButtonStandsAtTheLeftEnd)
{
    // The lower leading button is centred in the row: (32 - 28) / 2 = 2.
    const auto placement = placeActionRow(400, QSizeF(90, 28), {QSizeF(100, 32)});
    EXPECT_EQ(placement.rects, (QList<QRectF>{QRectF(0, 2, 90, 28), QRectF(300, 0, 100, 32)}));
    EXPECT_EQ(placement.height, 32);
}

TEST(DialogLayout, NarrowRowStacksItsPartsRightAligned)
{
    // The leading button and the group no longer fit side by side, but the group itself does.
    const auto stacked = placeActionRow(200, QSizeF(90, 28), {QSizeF(60, 32), QSizeF(60, 32)});
    // The group starts at 200 - 128 = 72, below the leading button at 28 + 8 = 36.
    EXPECT_EQ(stacked.rects,
              (QList<QRectF>{QRectF(110, 0, 90, 28), QRectF(72, 36, 60, 32), QRectF(140, 36, 60, 32)}));
    EXPECT_EQ(stacked.height, 68);

    // Too narrow for the group as well: one button per line.
    const auto single = placeActionRow(100, std::nullopt, {QSizeF(80, 32), QSizeF(90, 32)});
    EXPECT_EQ(single.rects, (QList<QRectF>{QRectF(20, 0, 80, 32), QRectF(10, 40, 90, 32)}));
    EXPECT_EQ(single.height, 72);
}

} // namespace
} // namespace kirt
