/*
 * Checks the inbox's filter and the rules for its size, avatar letter, attachment text, minutes
 * and accent colour. Rules with many inputs run as parameterised tests: a struct holds the input
 * and the expected result, the fixture hands one to the test body, and the suite's list supplies
 * the cases. The tested functions need no app state, so the tests call them directly with values
 * made here.
 */
#include "inbox_filter.h"
#include "mail_window_rules.h"

#include "models/email_attachment.h"
#include "models/email_message.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct GeometryCase {
    double windowWidth;
    double windowHeight;
    double width;
    double height;
    bool narrow;
};

class InboxSize : public ::testing::TestWithParam<GeometryCase> { };

TEST_P(InboxSize, FollowsTheWindowUpToItsLimits)
{
    const GeometryCase c = GetParam();
    const InboxGeometry geometry = inboxGeometry(c.windowWidth, c.windowHeight);
    EXPECT_DOUBLE_EQ(geometry.width, c.width);
    EXPECT_DOUBLE_EQ(geometry.height, c.height);
    EXPECT_EQ(geometry.narrow, c.narrow);
}

// The cases sit on the edges. Window widths 672 and 671 fall on either side of the narrow limit, a
// height of 752 reaches exactly the full 720, and a 20 by 20 window must give 0, not a negative
// size.
INSTANTIATE_TEST_SUITE_P(MailWindows, InboxSize,
    ::testing::Values(GeometryCase {1000, 700, 968, 668, false}, GeometryCase {660, 752, 628, 720, true},
        GeometryCase {1400, 1200, 980, 720, false}, GeometryCase {672, 400, 640, 368, false},
        GeometryCase {671, 400, 639, 368, true}, GeometryCase {20, 20, 0, 0, true}));

// The address is built from the sender in lower case, so "Ben" gets an address starting with
// "ben@", which no other field holds. The body stays unset unless one is given.
EmailMessage messageOf(const QString &id, const QString &account, const QString &subject, const QString &sender,
    const QString &snippet, const QString &body = QString())
{
    EmailMessage message;
    message.id = id;
    message.accountId = account;
    message.subject = subject;
    message.senderName = sender;
    message.senderEmail = sender.toLower() + u"@example.org"_s;
    message.snippet = snippet;
    if (!body.isEmpty())
        message.bodyText = body;
    return message;
}

// Comparing ids checks both which messages were kept and their order.
QStringList idsOf(const QList<EmailMessage> &messages)
{
    QStringList ids;
    for (const EmailMessage &message : messages)
        ids.append(message.id);
    return ids;
}

struct FilterCase {
    // Becomes the end of the test's name, so it must be unique in its suite and hold only letters,
    // digits or underscores.
    const char *name;
    QString account;
    QString search;
    QStringList ids;
};

class InboxFilter : public ::testing::TestWithParam<FilterCase> { };

TEST_P(InboxFilter, KeepsTheMatchingMessagesInTheirOrder)
{
    // The word "report" sits in a different place each time: in the subject of 1, only in the body
    // of 2, in capitals in the snippet of 3, and inside a longer word after an accented one in 4.
    const QList<EmailMessage> all {
        messageOf(u"1"_s, u"work"_s, u"Quarterly Report"_s, u"Anna"_s, u"numbers attached"_s),
        messageOf(u"2"_s, u"home"_s, u"Dinner"_s, u"Ben"_s, u"see you at eight"_s, u"the report is in the body"_s),
        messageOf(u"3"_s, u"work"_s, u"Invoice"_s, u"Carla"_s, u"REPORT of March"_s),
        messageOf(u"4"_s, u"home"_s, u"ÖLPREISE steigen"_s, u"Dörte"_s, u"Café REPORTAGE"_s),
    };
    const FilterCase c = GetParam();
    EXPECT_EQ(idsOf(filterInboxMessages(all, c.account, c.search)), c.ids);
}

// "RePoRt" must leave out 2, whose body alone holds it. The umlaut and accent searches take the
// filter's lower-casing path, and so does the plain "PREISE STEIGEN", because the subject it meets
// is not ASCII. " dinner" finds nothing, since no space stands before the word in the subject.
INSTANTIATE_TEST_SUITE_P(MailWindows, InboxFilter,
    ::testing::Values(FilterCase {"Everything", QString(), QString(), {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        FilterCase {"OneMailbox", u"work"_s, QString(), {u"1"_s, u"3"_s}},
        FilterCase {"SubjectAndSnippetIgnoringCaseNotTheBody", QString(), u"RePoRt"_s, {u"1"_s, u"3"_s, u"4"_s}},
        FilterCase {"UmlautsIgnoringCase", QString(), u"ölpreise"_s, {u"4"_s}},
        FilterCase {"AccentedSearchIgnoringCase", QString(), u"cafÉ rep"_s, {u"4"_s}},
        FilterCase {"AsciiSearchInATextWithUmlauts", QString(), u"PREISE STEIGEN"_s, {u"4"_s}},
        FilterCase {"MailboxAndSearchTogether", u"home"_s, u"report"_s, {u"4"_s}},
        FilterCase {"SenderAddress", QString(), u"ben@"_s, {u"2"_s}},
        FilterCase {"TheSearchIsNotTrimmed", QString(), u" dinner"_s, {}},
        FilterCase {"NoMatch", QString(), u"zebra"_s, {}}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST(MailWindows, TheAvatarShowsTheFirstLetterOrAQuestionMark)
{
    EXPECT_EQ(senderAvatarLetter(QString()), u"?"_s);
    EXPECT_EQ(senderAvatarLetter(u"anna"_s), u"A"_s);
    EXPECT_EQ(senderAvatarLetter(u"ölkonzern"_s), u"Ö"_s);
    // The first letter takes two UTF-16 units, so cutting after one would leave half a pair; the
    // "bc" behind it shows that nothing more is taken.
    EXPECT_EQ(senderAvatarLetter(u"\U0001D400bc"_s), u"\U0001D400"_s) << "a letter beyond the basic plane stays whole";
}

struct AttachmentCase {
    const char *name;
    QString fileName;
    qint64 size;
    QString detailEn;
};

class AttachmentDetail : public ::testing::TestWithParam<AttachmentCase> { };

TEST_P(AttachmentDetail, SaysWhyAFileCannotBeTakenElseItsSize)
{
    const AttachmentCase c = GetParam();
    EmailAttachment attachment;
    attachment.id = u"a"_s;
    attachment.name = c.fileName;
    attachment.size = c.size;
    // The expected texts are the English ones, hence false for German.
    EXPECT_EQ(attachmentPickDetail(attachment, false), c.detailEn);
}

// A file of exactly the limit still shows its size, and one byte more is refused. The small
// program is refused for its type alone, while the capital extension of photo.PNG is accepted.
INSTANTIATE_TEST_SUITE_P(MailWindows, AttachmentDetail,
    ::testing::Values(AttachmentCase {"AtTheLimit", u"plan.pdf"_s, 10485760, u"10.0 MB"_s},
        AttachmentCase {"OneByteOver", u"plan.pdf"_s, 10485761, u"Larger than 10.0 MB"_s},
        AttachmentCase {"Program", u"setup.exe"_s, 2048, u"File type not supported"_s},
        AttachmentCase {"SmallImage", u"photo.PNG"_s, 512, u"512 B"_s}),
    [](const ::testing::TestParamInfo<AttachmentCase> &info) { return std::string(info.param.name); });

TEST(MailWindows, MinutesBetweenAreCutNotRounded)
{
    const QDateTime nine(QDate(2026, 12, 13), QTime(9, 0));
    EXPECT_EQ(wholeMinutesBetween(nine, nine.addSecs(45 * 60)), 45);
    // Rounding would give 46 here.
    EXPECT_EQ(wholeMinutesBetween(nine, nine.addSecs(45 * 60 + 59)), 45);
    // The end has the earlier clock time but the later date, so the dates must count as well.
    const QDateTime late(QDate(2026, 12, 13), QTime(23, 30));
    EXPECT_EQ(wholeMinutesBetween(late, QDateTime(QDate(2026, 12, 14), QTime(0, 15))), 45);
}

TEST(MailWindows, TheGreyPresetUsesItsOwnInkInPlaceOfThePrimaryColour)
{
    // Differs from both fixed inks, so a result that ignored the grey preset would fail below.
    const QColor primary(0x0E, 0x64, 0x70);
    EXPECT_EQ(mailAccentColor(false, true, primary), primary);
    EXPECT_EQ(mailAccentColor(true, true, primary), QColor(0xE4, 0xE6, 0xE3));
    EXPECT_EQ(mailAccentColor(true, false, primary), QColor(0x1B, 0x23, 0x25));
}

} // namespace
} // namespace kirt
