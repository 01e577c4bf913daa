/*
 * Pins down how version texts are read, how they compare, and which update state follows for a
 * build fixed at 1.11.0. Tables of cases drive the three rules, and a few single tests cover the
 * real build setting, invalid build versions and the state names. Fixing the build version in the
 * tables keeps their results independent of the version actually being built.
 */
#include "functions/app_version.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct PartsCase {
    const char16_t *version;
    QList<qint64> parts;
};

class VersionParts : public ::testing::TestWithParam<PartsCase> { };

TEST_P(VersionParts, ReadsUpToFourWholeNumbers)
{
    EXPECT_EQ(versionParts(QString::fromUtf16(GetParam().version)), GetParam().parts);
}

// "01.002" passes because leading zeros do not change a number, and "1.2+beta+3" is cut at its
// first plus. "1.2 +4" fails: trimming happens before the cut, so the blank stays in the field "2
// ". The non-ASCII digit fails too, as does the number of twenty nines, which does not fit qint64.
INSTANTIATE_TEST_SUITE_P(AppVersion, VersionParts,
    ::testing::Values(PartsCase {u"1.11.0", {1, 11, 0}}, PartsCase {u" 2.0.1+45 ", {2, 0, 1}},
        PartsCase {u"1.2.3.4", {1, 2, 3, 4}}, PartsCase {u"7", {7}}, PartsCase {u"01.002", {1, 2}},
        PartsCase {u"1.2+beta+3", {1, 2}}, PartsCase {u"1.2.3.4.5", {}}, PartsCase {u"1.2.x", {}},
        PartsCase {u"1.-2", {}}, PartsCase {u"", {}}, PartsCase {u"   ", {}}, PartsCase {u"+7", {}},
        PartsCase {u"1..2", {}}, PartsCase {u"1.2.", {}}, PartsCase {u".1", {}}, PartsCase {u"1.2 +4", {}},
        PartsCase {u"v1.2", {}}, PartsCase {u"1.٢", {}}, PartsCase {u"99999999999999999999", {}}));

struct CompareCase {
    const char16_t *other;
    int expected;
};

class CompareVersions : public ::testing::TestWithParam<CompareCase> { };

TEST_P(CompareVersions, BuildAgainstOther)
{
    EXPECT_EQ(compareVersions(QString::fromUtf16(GetParam().other), u"1.11.0"_s), GetParam().expected);
}

// 1.9.9 counts as older than 1.11.0 because 9 and 11 are compared as numbers, not as text. The
// sign is seen from the build, so a newer other version gives -1.
INSTANTIATE_TEST_SUITE_P(AppVersion, CompareVersions,
    ::testing::Values(CompareCase {u"1.11", 0}, CompareCase {u"1.11.0+99", 0}, CompareCase {u"1.11.1", -1},
        CompareCase {u"1.9.9", 1}, CompareCase {u"1.11.0.1", -1}, CompareCase {u"1.11.0.0", 0}, CompareCase {u"2", -1},
        CompareCase {u"0.99.99.99", 1}, CompareCase {u"beta", 0}, CompareCase {u"", 0}));

TEST(AppVersion, BuiltInVersionIsTheBuildSetting)
{
    EXPECT_EQ(appVersion(), QStringLiteral(KIRT_APP_VERSION));
    // An unreadable build setting would compare equal to everything and silence all update states.
    EXPECT_FALSE(versionParts(appVersion()).isEmpty());
    EXPECT_EQ(compareVersions(appVersion()), 0);
}

TEST(AppVersion, InvalidBuiltInVersionComparesEqual)
{
    EXPECT_EQ(compareVersions(u"9.9"_s, u"dev"_s), 0);
}

struct UpdateCase {
    const char16_t *latest;
    const char16_t *minimum;
    DesktopUpdateState expected;
};

class DesktopUpdate : public ::testing::TestWithParam<UpdateCase> { };

TEST_P(DesktopUpdate, StateForBuild1_11_0)
{
    EXPECT_EQ(desktopUpdateStateFor(
                  QString::fromUtf16(GetParam().latest), QString::fromUtf16(GetParam().minimum), u"1.11.0"_s),
        GetParam().expected);
}

// A build exactly at the minimum is still allowed, so with 1.11.0 as minimum and 1.12.0 as latest
// the update is merely available. The minimum also works alone: an empty latest version does not
// stop Required.
INSTANTIATE_TEST_SUITE_P(AppVersion, DesktopUpdate,
    ::testing::Values(UpdateCase {u"1.12.0", u"1.10.0", DesktopUpdateState::Available},
        UpdateCase {u"1.12.0", u"1.12.0", DesktopUpdateState::Required},
        UpdateCase {u"1.12.0", u"1.11.0", DesktopUpdateState::Available},
        UpdateCase {u"1.12.0", u"1.11.1", DesktopUpdateState::Required},
        UpdateCase {u"1.11.0", u"", DesktopUpdateState::None},
        UpdateCase {u"1.11.0", u"1.11.0+7", DesktopUpdateState::None},
        UpdateCase {u"", u"2.0", DesktopUpdateState::Required}, UpdateCase {u"", u"", DesktopUpdateState::None},
        UpdateCase {u"next", u"soon", DesktopUpdateState::None},
        UpdateCase {u"1.10", u"1.0", DesktopUpdateState::None}));

TEST(AppVersion, NoUpdateStateWithoutAValidBuildVersion)
{
    // Both published versions are valid here, so the result rests on the empty build version
    // alone.
    EXPECT_EQ(desktopUpdateStateFor(u"2.0"_s, u"2.0"_s, u""_s), DesktopUpdateState::None);
}

TEST(AppVersion, UpdateStateNames)
{
    EXPECT_EQ(desktopUpdateStateName(DesktopUpdateState::None), u"none"_s);
    EXPECT_EQ(desktopUpdateStateName(DesktopUpdateState::Available), u"available"_s);
    EXPECT_EQ(desktopUpdateStateName(DesktopUpdateState::Required), u"required"_s);
}

} // namespace
} // namespace kirt
