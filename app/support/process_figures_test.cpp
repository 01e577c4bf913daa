#include "support/process_figures.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

TEST(ProcessFigures, ReadsThisProcess)
{
    const std::optional<qint64> age = millisSinceProcessStart();
    ASSERT_TRUE(age.has_value());
    // The test program has run for a moment, and certainly for less than a day.
    EXPECT_GE(*age, 0);
    EXPECT_LT(*age, 24LL * 3600 * 1000);
    const std::optional<qint64> resident = residentBytes();
    ASSERT_TRUE(resident.has_value());
    EXPECT_GT(*resident, 1024 * 1024);
}

} // namespace
} // namespace kirt
