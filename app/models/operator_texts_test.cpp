/*
 * Pins how announcements, maintenance notices and text overrides are read from JSON rows,
 * including missing, null and wrongly typed values. Notices and overrides go through a shared
 * helper for reading and writing back, while announcements have separate tests for reading and for
 * the map they save. A further table compares how announcements and notices choose between German
 * and English texts.
 */
#include "models/app_announcement.h"
#include "models/maintenance_notice.h"
#include "models/row_codec.h"
#include "models/text_override.h"
#include "testing/case_name.h"
#include "testing/json_rows.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::expectReadsAndWritesBack;
using kirt::testing::jsonRow;
using kirt::testing::RowReadCase;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using AnnouncementCase = RowReadCase<AppAnnouncement>;

class AnnouncementRead : public ::testing::TestWithParam<AnnouncementCase> { };

TEST_P(AnnouncementRead, Reads)
{
    // Only reading is checked here: the save map leaves out the times and the seen count and adds
    // a republish flag, so it does not mirror the row.
    EXPECT_EQ(AppAnnouncement::fromJson(jsonRow(GetParam().row)), GetParam().expected);
}

// Serves for both times of the full row: 11:00 at +01:00 is the same instant as 10:00 UTC, and
// QDateTime compares instants, not their written form.
const QDateTime kPublished(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);

// Expected values without field names are filled by position, so they depend on the member order
// of the struct. The odd rows show the leniency expected: numbers become text, null becomes empty,
// a flag given as text stays false, 3.9 is cut to 3 rather than rounded, and a time that cannot be
// read is left unset.
INSTANTIATE_TEST_SUITE_P(OperatorTexts, AnnouncementRead,
    ::testing::Values(AnnouncementCase {"AllFields",
                          R"({"id":"a1","title":"Neu","body":"Text","title_en":"New","body_en":"Body",
                             "image_url":"https://i","link_url":"https://l","link_label":"Mehr","link_label_en":"More",
                             "is_active":true,"published_at":"2024-03-01T10:00:00Z",
                             "created_at":"2024-03-01T11:00:00+01:00","seen_count":12})",
                          {u"a1"_s, u"Neu"_s, u"Text"_s, u"New"_s, u"Body"_s, u"https://i"_s, u"https://l"_s, u"Mehr"_s,
                              u"More"_s, true, kPublished, kPublished, 12}},
        AnnouncementCase {"EmptyRow", R"({})", {}},
        AnnouncementCase {"NumbersReadAsTheirDigits", R"({"id":17,"title":2.5,"link_label":null})",
            {.id = u"17"_s, .title = u"2.5"_s}},
        AnnouncementCase {"TextTrueIsInactive", R"({"is_active":"true"})", {}},
        AnnouncementCase {"WholeSeenCount", R"({"seen_count":3.0})", {.seenCount = 3}},
        AnnouncementCase {"FractionalSeenCountCut", R"({"seen_count":3.9})", {.seenCount = 3}},
        AnnouncementCase {"UnreadableTimes", R"({"published_at":"","created_at":"later"})", {}},
        AnnouncementCase {"TimeAsNumberIsNone", R"({"published_at":20240301})", {}}),
    CaseName());

// A plain test can share the fixture's name because the parameterised cases are registered under
// the OperatorTexts prefix.
TEST(AnnouncementRead, TimesAreLocal)
{
    const auto a = AppAnnouncement::fromJson(jsonRow(R"({"published_at":"2024-03-01T10:00:00Z"})"));
    ASSERT_TRUE(a.publishedAt);
    // Needs its own check, since comparing instants would not notice a time left in UTC.
    EXPECT_EQ(a.publishedAt->timeSpec(), Qt::LocalTime);
}

// Stricter than the flag: a count given as text throws, where "true" given as text just reads as
// inactive.
TEST(AnnouncementRead, SeenCountMustBeANumber)
{
    EXPECT_THROW(AppAnnouncement::fromJson(jsonRow(R"({"seen_count":"3"})")), RowTypeError);
}

TEST(Announcement, SaveMapCarriesTextsFlagAndRepublish)
{
    AppAnnouncement a {.id = u"a"_s, .title = u"T"_s, .isActive = true, .publishedAt = kPublished, .seenCount = 4};
    const QJsonObject saved = a.toSaveJson(true);
    // The whole object is compared, so empty texts must be written as "" and the publishing time
    // and seen count set above must not appear.
    EXPECT_EQ(saved, jsonRow(R"({"id":"a","title":"T","body":"","title_en":"","body_en":"","image_url":"",
                                 "link_url":"","link_label":"","link_label_en":"","is_active":true,"republish":true})"));
    // Holds for a stored false and for an absent key alike, as toBool() falls back to false.
    EXPECT_FALSE(a.toSaveJson(false).value(u"republish"_s).toBool());
}

// One pair of texts with the language wanted, followed by the result expected from an announcement
// and the one expected from a notice.
struct LanguageChoiceCase {
    const char *name;
    const char16_t *german;
    const char16_t *english;
    bool isGerman;
    const char16_t *announcement;
    const char16_t *notice;
};

class LanguageChoice : public ::testing::TestWithParam<LanguageChoiceCase> { };

TEST_P(LanguageChoice, AnnouncementKeepsBlanksNoticeTrims)
{
    const auto &c = GetParam();
    const QString german = QString::fromUtf16(c.german);
    const QString english = QString::fromUtf16(c.english);
    // Each text pair gets the same two values, so one expected result covers all the getters of a
    // model.
    const AppAnnouncement a {.title = german,
        .body = german,
        .titleEn = english,
        .bodyEn = english,
        .linkLabel = german,
        .linkLabelEn = english};
    const MaintenanceNotice n {.title = german, .message = german, .titleEn = english, .messageEn = english};
    const QString announcement = QString::fromUtf16(c.announcement);
    const QString notice = QString::fromUtf16(c.notice);
    EXPECT_EQ(a.titleFor(c.isGerman), announcement);
    EXPECT_EQ(a.bodyFor(c.isGerman), announcement);
    EXPECT_EQ(a.linkLabelFor(c.isGerman), announcement);
    EXPECT_EQ(n.titleFor(c.isGerman), notice);
    EXPECT_EQ(n.messageFor(c.isGerman), notice);
}

// With English wanted, an English text of two spaces counts as missing and the German one is used.
// The announcement then returns " Hallo " with its spaces, the notice "Hallo" without them.
INSTANTIATE_TEST_SUITE_P(OperatorTexts, LanguageChoice,
    ::testing::Values(LanguageChoiceCase {"GermanWanted", u" Hallo ", u" Hi ", true, u" Hallo ", u"Hallo"},
        LanguageChoiceCase {"EnglishGiven", u" Hallo ", u" Hi ", false, u" Hi ", u"Hi"},
        LanguageChoiceCase {"EnglishBlank", u" Hallo ", u"  ", false, u" Hallo ", u"Hallo"},
        LanguageChoiceCase {"EnglishEmpty", u"Hallo", u"", false, u"Hallo", u"Hallo"},
        LanguageChoiceCase {"BothEmpty", u"", u"", false, u"", u""}),
    CaseName());

using NoticeCase = RowReadCase<MaintenanceNotice>;

class NoticeRead : public ::testing::TestWithParam<NoticeCase> { };

TEST_P(NoticeRead, ReadsAndWritesBack)
{
    expectReadsAndWritesBack(GetParam());
}

// Only a JSON true enables the notice; the number 1 and the text "true" leave it off, although a
// number in a text field is accepted as its digits.
INSTANTIATE_TEST_SUITE_P(OperatorTexts, NoticeRead,
    ::testing::Values(NoticeCase {"AllFields",
                          R"({"enabled":true,"title":"Wartung","message":"Bald","title_en":"Maintenance",
                                     "message_en":"Soon","image_url":"https://i"})",
                          {true, u"Wartung"_s, u"Bald"_s, u"Maintenance"_s, u"Soon"_s, u"https://i"_s}},
        NoticeCase {"EmptyIsTheUnloadedNotice", R"({})", {}},
        NoticeCase {"OneIsNotEnabled", R"({"enabled":1,"title":5})", {.title = u"5"_s}},
        NoticeCase {"TextTrueIsNotEnabled", R"({"enabled":"true"})", {}}),
    CaseName());

using OverrideCase = RowReadCase<TextOverride>;

class OverrideRead : public ::testing::TestWithParam<OverrideCase> { };

TEST_P(OverrideRead, ReadsAndWritesBack)
{
    expectReadsAndWritesBack(GetParam());
}

// In these rows only the exact lower-case "en" reads as English; "EN", "fr" and a missing language
// all become "de". The expected values are positional: key, language, value, base value.
INSTANTIATE_TEST_SUITE_P(OperatorTexts, OverrideRead,
    ::testing::Values(OverrideCase {"English", R"({"key":"save","lang":"en","value":"Store","base_value":"Save"})",
                          {u"save"_s, u"en"_s, u"Store"_s, u"Save"_s}},
        OverrideCase {"UpperCaseLanguageIsGerman", R"({"key":"save","lang":"EN","value":"x"})",
            {u"save"_s, u"de"_s, u"x"_s, u""_s}},
        OverrideCase {"MissingLanguageIsGerman", R"({"key":"save"})", {u"save"_s, u"de"_s, u""_s, u""_s}},
        OverrideCase {
            "OtherLanguageIsGerman", R"({"key":"k","lang":"fr","value":"v"})", {u"k"_s, u"de"_s, u"v"_s, u""_s}},
        OverrideCase {
            "NumbersAsText", R"({"key":1,"lang":"de","value":2,"base_value":null})", {u"1"_s, u"de"_s, u"2"_s, u""_s}}),
    CaseName());

} // namespace
} // namespace kirt
