/*
 * Checks the ISO reader against a table of accepted and refused texts, then the zone of its
 * results and the writers. Accepted texts are compared through formatUtcIso, so local and zoned
 * results share one form, and a fault in that writer would show up here too. Expected values for
 * texts without a zone hold only in the Berlin time zone.
 */
#include "support/iso_date.h"

#include "testing/time_zone.h"

#include <gtest/gtest.h>

using namespace kirt;

namespace {

struct IsoCase {
    const char *text;
    // Expected instant as UTC ISO text, or nullptr when the text must be refused.
    const char *utc;
};

class IsoReader : public ::testing::TestWithParam<IsoCase> { };

} // namespace

// Test programs run under Europe/Berlin: a zone-less text is a local time there.
TEST_P(IsoReader, ReadsTheVariantsRecordsMeet)
{
    const IsoCase c = GetParam();
    const auto parsed = parseIsoDateTime(QString::fromUtf8(c.text));
    if (!c.utc) {
        EXPECT_FALSE(parsed.has_value()) << c.text;
        // Refused texts end here, as there is no value to compare.
        return;
    }
    // Stops the test when nothing was read, before the empty result is dereferenced below.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(formatUtcIso(*parsed), QString::fromLatin1(c.utc)) << c.text;
}

// Berlin is one hour ahead of UTC in winter and two in summer, so a bare 09:30 in July is expected
// as 07:30 and a March midnight as 23:00 the day before. Refused texts include half-dashed dates,
// a colon or decimal point with no digits after it, and a one-digit offset.
INSTANTIATE_TEST_SUITE_P(Iso, IsoReader,
    ::testing::Values(IsoCase {"2025-03-07", "2025-03-06T23:00:00.000Z"}, // bare date: local midnight
        IsoCase {"20250307", "2025-03-06T23:00:00.000Z"},                 // dashes left out
        IsoCase {"2025-07-01T09:30", "2025-07-01T07:30:00.000Z"},         // summer time
        IsoCase {"2025-07-01 0930", "2025-07-01T07:30:00.000Z"}, IsoCase {"2025-07-01T09", "2025-07-01T07:00:00.000Z"},
        IsoCase {"2025-03-07T10:15:30Z", "2025-03-07T10:15:30.000Z"},
        IsoCase {"2025-03-07T10:15:30.123456Z", "2025-03-07T10:15:30.123Z"}, // µs dropped
        IsoCase {"2025-03-07T10:15:30,5Z", "2025-03-07T10:15:30.500Z"},
        IsoCase {"2025-03-07T10:15:30.123+02:00", "2025-03-07T08:15:30.123Z"},
        IsoCase {"2025-03-07T10:15:30-0530", "2025-03-07T15:45:30.000Z"},
        IsoCase {"2025-03-07T10:15+01", "2025-03-07T09:15:00.000Z"},
        IsoCase {"  2025-03-07T10:15:30Z  ", "2025-03-07T10:15:30.000Z"},
        IsoCase {"2025-03-07T24:00Z", "2025-03-08T00:00:00.000Z"},
        IsoCase {"20250330 02", "2025-03-30T01:00:00.000Z"},      // skipped hour: 03:00 summer time
        IsoCase {"2025-03-30T02:30", "2025-03-30T01:30:00.000Z"}, // skipped hour: 03:30 summer time
        IsoCase {"2025-10-26T02:30", "2025-10-26T00:30:00.000Z"}, // repeated hour: the first one IsoCase {"", nullptr},
                                                                  // IsoCase {"   ", nullptr},
        IsoCase {"yesterday", nullptr}, IsoCase {"2025-13-01", nullptr}, IsoCase {"2025-02-30", nullptr},
        IsoCase {"2025-03-07T25:00", nullptr}, IsoCase {"2025-03-07T10:61", nullptr}, IsoCase {"2025-0307", nullptr},
        IsoCase {"2025-03-07T10:", nullptr}, IsoCase {"2025-03-07T10:15:30.Z", nullptr},
        IsoCase {"2025-03-07X10:15", nullptr}, IsoCase {"2025-03-07T10:15:30Zjunk", nullptr},
        IsoCase {"12345", nullptr}, IsoCase {"2025-03-07T10:15+2", nullptr}));

TEST(IsoReader, ZonelessTextIsLocalAndZonedTextIsAnInstant)
{
    // The table compares instants only, so it would not notice a local result turned into UTC.
    EXPECT_EQ(parseIsoDateTime(u"2025-03-07T10:00")->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(parseIsoDateTime(u"2025-03-07T10:00Z")->timeSpec(), Qt::UTC);
}

TEST(IsoWriter, WritesUtcWithMillisecondsWhateverTheZone)
{
    kirt::testing::ScopedTimeZone tz("America/New_York");
    // New York is five hours behind UTC in January, so 03:04 becomes 08:04.
    const QDateTime local(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime);
    EXPECT_EQ(formatUtcIso(local), QStringLiteral("2025-01-02T08:04:05.006Z"));
    // A three-digit year must still fill four places.
    EXPECT_EQ(formatIsoDate(QDate(987, 6, 5)), QStringLiteral("0987-06-05"));
}
