/*
 * Checks how inbound tokens and phone links are read from JSON rows, how a stored phone number is
 * displayed, and when a consent request counts as already granted. Most checks are tables of cases
 * run through one parameterised test each, so a new case is usually one more table entry. Two
 * kinds of bad input are kept apart: text that is not a time is tolerated, while a value of the
 * wrong JSON kind must raise an error that names its key.
 */
#include "models/inbound_phone_link.h"
#include "models/inbound_token.h"
#include "models/oauth_consent_request.h"
#include "testing/case_name.h"
#include "testing/json_rows.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::jsonRow;
using kirt::testing::RowReadCase;
using kirt::testing::rowTypeErrorKey;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The creation time expected when a row has none or has one that cannot be read.
const QDateTime kEpoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
const QDateTime kUsed(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);

using TokenCase = RowReadCase<InboundToken>;

class TokenRead : public ::testing::TestWithParam<TokenCase> { };

TEST_P(TokenRead, Reads)
{
    EXPECT_EQ(InboundToken::fromJson(jsonRow(GetParam().row)), GetParam().expected);
}

// An unreadable creation time falls back to the epoch, while an unreadable last use reads like a
// missing one, so the last case leaves that value off.
INSTANTIATE_TEST_SUITE_P(CaptureChannels, TokenRead,
    ::testing::Values(TokenCase {"AllFields",
                          R"({"id":"t1","label":"Phone","created_at":"2024-03-01T10:00:00Z",
                                    "last_used_at":"2024-03-01T10:00:00Z","workspace_id":"w"})",
                          {u"t1"_s, u"Phone"_s, kUsed, kUsed, u"w"_s}},
        TokenCase {"NoCreationTimeIsTheEpoch", R"({"id":"t"})", {u"t"_s, u""_s, kEpoch}},
        TokenCase {"UnreadableTimes", R"({"created_at":"x","last_used_at":"yesterday"})", {u""_s, u""_s, kEpoch}}),
    CaseName());

// QDateTime compares moments, not zones, so the table above would also pass for a time converted
// to local time. The offset and the clock time have to be checked on their own.
TEST(TokenRead, KeepsTimesInTheirWrittenZone)
{
    const auto token = InboundToken::fromJson(jsonRow(R"({"created_at":"2024-03-01T10:00:00Z"})"));
    EXPECT_EQ(token.createdAt.offsetFromUtc(), 0);
    EXPECT_EQ(token.createdAt.time(), QTime(10, 0));
}

// The two fromJson functions return different types, so these wrappers drop the result to give the
// case table one common function pointer type.
void readToken(const QJsonObject &row)
{
    InboundToken::fromJson(row);
}
void readPhoneLink(const QJsonObject &row)
{
    InboundPhoneLink::fromJson(row);
}

// One reader, a row with a single value of the wrong kind, and the key that the error must name.
struct ChannelErrorCase {
    void (*read)(const QJsonObject &);
    const char *row;
    const char *key;
};

class ChannelTypeError : public ::testing::TestWithParam<ChannelErrorCase> { };

TEST_P(ChannelTypeError, NamesTheKey)
{
    EXPECT_EQ(rowTypeErrorKey(GetParam().read, GetParam().row), QString::fromUtf8(GetParam().key));
}

// The number given for created_at is the same moment as kUsed in epoch seconds, and it is still
// refused: a time must arrive as text.
INSTANTIATE_TEST_SUITE_P(CaptureChannels, ChannelTypeError,
    ::testing::Values(ChannelErrorCase {readToken, R"({"id":5})", "id"},
        ChannelErrorCase {readToken, R"({"label":[]})", "label"},
        ChannelErrorCase {readToken, R"({"created_at":1709287200})", "created_at"},
        ChannelErrorCase {readToken, R"({"last_used_at":true})", "last_used_at"},
        ChannelErrorCase {readToken, R"({"workspace_id":false})", "workspace_id"},
        ChannelErrorCase {readPhoneLink, R"({"phone":491511234567})", "phone"},
        ChannelErrorCase {readPhoneLink, R"({"verified_at":[]})", "verified_at"},
        ChannelErrorCase {readPhoneLink, R"({"otp_expires_at":1})", "otp_expires_at"},
        ChannelErrorCase {readPhoneLink, R"({"workspace_id":2})", "workspace_id"}));

TEST(PhoneLinkRead, ReadsTimesAsWrittenAndUnreadableAsNone)
{
    const auto link = InboundPhoneLink::fromJson(
        jsonRow(R"({"phone":"491511234567","verified_at":"2024-03-01T10:00:00Z","otp_expires_at":"soon"})"));
    EXPECT_EQ(link, (InboundPhoneLink {u"491511234567"_s, kUsed, std::nullopt, std::nullopt}));
    EXPECT_EQ(link.verifiedAt->offsetFromUtc(), 0);
    // A row without a phone number is no error; the number reads as empty text.
    EXPECT_EQ(InboundPhoneLink::fromJson(jsonRow(R"({"workspace_id":"w"})")),
        (InboundPhoneLink {u""_s, std::nullopt, std::nullopt, u"w"_s}));
}

struct PhoneCase {
    const char16_t *stored;
    const char16_t *shown;
};

class DisplayPhone : public ::testing::TestWithParam<PhoneCase> { };

TEST_P(DisplayPhone, GroupsKnownCountryCodes)
{
    EXPECT_EQ(
        InboundPhoneLink {QString::fromUtf16(GetParam().stored)}.displayPhone(), QString::fromUtf16(GetParam().shown));
}

// A known country code is followed by a group of three digits and the rest: 4366412345 becomes +43
// 664 12345. Two digits left over are enough for grouping (4915112), one is not (491511). Other
// country codes only get the plus sign, and so does an empty number.
INSTANTIATE_TEST_SUITE_P(CaptureChannels, DisplayPhone,
    ::testing::Values(PhoneCase {u"491511234567", u"+49 151 1234567"}, PhoneCase {u"4366412345", u"+43 664 12345"},
        PhoneCase {u"41791234567", u"+41 791 234567"}, PhoneCase {u"4915112", u"+49 151 12"},
        PhoneCase {u"491511", u"+491511"}, PhoneCase {u"15551234567", u"+15551234567"}, PhoneCase {u"", u"+"}));

TEST(ConsentRequest, AlreadyGrantedOnlyWithAReadyAddress)
{
    EXPECT_FALSE(OAuthConsentRequest {}.alreadyGranted());
    EXPECT_TRUE(OAuthConsentRequest {.redirectUrl = u"https://client/cb?code=1"_s}.alreadyGranted());
}

} // namespace
} // namespace kirt
