/*
 * Checks how mail accounts, messages, attachments and links are read from JSON, written back and
 * copied. The row suites run from tables: a case pairs a JSON row with a function that builds the
 * expected record, or leaves that function empty and names the key the reading must fail on. The
 * plain tests cover what a table cannot show, such as round trips through toJson and fromJson and
 * the flags of copyWith. Records are compared whole, so a field that is lost or altered on the way
 * makes the comparison fail.
 */
#include "models/email_account.h"
#include "models/email_attachment.h"
#include "models/email_link.h"
#include "models/email_message.h"
#include "support/iso_date.h"
#include "testing/case_name.h"
#include "testing/moments.h"
#include "testing/row_cases.h"
#include "testing/test_clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::jsonRow;
using testing::localAt;
using testing::RowCase;
using testing::RowReading;
using testing::rowReadingMoment;
using testing::TestClock;
using testing::utcAt;

// QJsonDocument reads an object or an array at the top level, so the text is wrapped in brackets
// and the first element taken out again. That lets a case be a bare string as well. Text that does
// not parse gives an undefined value, not an error.
QJsonValue jsonValueOf(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// ---- EmailAccount ------------------------------------------------------------------------

using EmailAccountRows = RowReading<EmailAccount>;

TEST_P(EmailAccountRows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &EmailAccount::fromJson);
}

// Fields left out of an expected record stand for the member defaults, so "OnlyId" also checks
// that reading a sparse row agrees with default construction. An account may lack its id, unlike a
// message below. A real port is accepted and cut toward zero, 587.6 to 587, while a port given as
// text fails.
INSTANTIATE_TEST_SUITE_P(EmailAccount, EmailAccountRows,
    ::testing::Values(RowCase<EmailAccount> {"OnlyId", R"({"id":"a"})", [] { return EmailAccount {.id = u"a"_s}; }},
        RowCase<EmailAccount> {"WholeRealPort", R"({"id":"a","server_port":143.0})",
            [] { return EmailAccount {.id = u"a"_s, .serverPort = 143}; }},
        RowCase<EmailAccount> {
            "FractionOfPortCut", R"({"server_port":587.6})", [] { return EmailAccount {.serverPort = 587}; }},
        // A row that still carries a password column gives the record no password to hold.
        RowCase<EmailAccount> {"FullRow",
            R"({"id":"a","user_id":"u","workspace_id":"w","name":"Work","email_address":"me@example.com",
                "account_type":"imap","server_host":"imap.example.com","server_port":993,"use_ssl":false,
                "username":"me","password":"hunter2","password_secret_id":"sec","color":"#101010",
                "is_active":false,"sync_status":"ok","last_synced_at":"2025-03-05T08:00:00Z",
                "error_message":null,"created_at":"2025-01-01T00:00:00Z","updated_at":"2025-03-05T08:00:00+01:00"})",
            [] {
                // The port is left out here, so the row's 993 must equal the member's default. The
                // last stamp, 08:00 at +01:00, is expected as 07:00 UTC.
                return EmailAccount {.id = u"a"_s,
                    .userId = u"u"_s,
                    .workspaceId = u"w"_s,
                    .name = u"Work"_s,
                    .emailAddress = u"me@example.com"_s,
                    .serverHost = u"imap.example.com"_s,
                    .useSsl = false,
                    .username = u"me"_s,
                    .passwordSecretId = u"sec"_s,
                    .color = u"#101010"_s,
                    .isActive = false,
                    .syncStatus = u"ok"_s,
                    .lastSyncedAt = utcAt(2025, 3, 5, 8, 0),
                    .createdAt = utcAt(2025, 1, 1),
                    .updatedAt = utcAt(2025, 3, 5, 7, 0)};
            }},
        RowCase<EmailAccount> {"PortAsText", R"({"server_port":"143"})", {}, "server_port"},
        RowCase<EmailAccount> {"NumericHost", R"({"server_host":1})", {}, "server_host"},
        RowCase<EmailAccount> {"TextFlag", R"({"use_ssl":"true"})", {}, "use_ssl"},
        RowCase<EmailAccount> {"NumericTime", R"({"updated_at":5})", {}, "updated_at"}),
    testing::CaseName());

TEST(EmailAccountRow, NeverWritesSecretsAndReadsBackTheRest)
{
    // The row has no updated_at and is expected to be written with the clock's moment, so the
    // clock must be fixed before the record is read and written.
    TestClock clock(rowReadingMoment());
    EmailAccount account = EmailAccount::fromJson(jsonRow(R"({"password":"hunter2","password_secret_id":"s"})"));
    const QJsonObject fresh = account.toJson();
    // The row gave no id, so none may be written; the saved record further down has one and must
    // write it.
    EXPECT_FALSE(fresh.contains(u"id"_s));
    EXPECT_FALSE(fresh.contains(u"password_secret_id"_s));
    EXPECT_FALSE(fresh.contains(u"password"_s));
    // Searching the whole serialized text finds the password under any key, where the checks by
    // key would miss it.
    EXPECT_FALSE(QJsonDocument(fresh).toJson().contains("hunter2"));
    EXPECT_EQ(fresh.value(u"updated_at"_s).toString(), formatUtcIso(rowReadingMoment()));
    // A missing key would come back as undefined, for which isNull() is false, so this demands
    // that error_message be written as an explicit null.
    EXPECT_TRUE(fresh.value(u"error_message"_s).isNull());

    // No passwordSecretId is set here: toJson leaves it out, so the round trip would lose it and
    // the comparison would fail.
    const EmailAccount saved {.id = u"a"_s,
        .userId = u"u"_s,
        .workspaceId = u"w"_s,
        .name = u"Home"_s,
        .emailAddress = u"me@example.com"_s,
        .serverHost = u"imap.example.com"_s,
        .serverPort = 143,
        .useSsl = false,
        .username = u"me"_s,
        .isActive = false,
        .syncStatus = u"error"_s,
        .lastSyncedAt = utcAt(2025, 3, 4, 7, 0),
        .errorMessage = u"email_error_auth"_s,
        .createdAt = utcAt(2025, 1, 1),
        .updatedAt = utcAt(2025, 3, 4, 7, 5)};
    EXPECT_TRUE(saved.toJson().contains(u"id"_s));
    EXPECT_EQ(EmailAccount::fromJson(saved.toJson()), saved);
}

TEST(EmailAccountCopy, UnsetErrorWinsAndIdentityStays)
{
    const EmailAccount account {
        .id = u"a"_s, .userId = u"u"_s, .errorMessage = u"old"_s, .createdAt = utcAt(2025, 1, 1)};
    // A field not given to copyWith keeps its old value, as the empty call at the end shows, so
    // none cannot clear one. The separate flag does that, and it must win even over the "x" passed
    // beside it.
    const EmailAccount copy = account.copyWith(
        {.serverPort = 143, .passwordSecretId = u"s"_s, .errorMessage = u"x"_s, .unsetErrorMessage = true});
    EXPECT_EQ(copy.errorMessage, std::nullopt);
    EXPECT_EQ(copy.serverPort, 143);
    EXPECT_TRUE(copy.hasVaultSecret());
    EXPECT_FALSE(account.hasVaultSecret());
    EXPECT_EQ(copy.id, account.id);
    EXPECT_EQ(copy.createdAt, account.createdAt);
    EXPECT_EQ(account.copyWith({}), account);
}

// ---- EmailMessage ------------------------------------------------------------------------

using EmailMessageRows = RowReading<EmailMessage>;

TEST_P(EmailMessageRows, ReadsDefaultsAndFailures)
{
    testing::expectRowCase(GetParam(), &EmailMessage::fromJson);
}

// A missing or unreadable received_at becomes the present moment, hence rowReadingMoment() in the
// expected records, but a numeric one fails. Attachments and links that are not lists read as none
// without failing, whereas a wrong type inside a listed attachment, such as a size given as text,
// fails the whole message.
INSTANTIATE_TEST_SUITE_P(EmailMessage, EmailMessageRows,
    ::testing::Values(RowCase<EmailMessage> {"OnlyIdUsesTheGermanFallbacks", R"({"id":"m"})",
                          [] { return EmailMessage {.id = u"m"_s, .receivedAt = rowReadingMoment()}; }},
        RowCase<EmailMessage> {"FullRow",
            R"({"id":"m","account_id":"a","account_name":"Work","account_color":"#000000","sender_name":"Ann",
                "sender_email":"ann@example.com","recipient":"me@example.com","subject":"Hi","snippet":"Hello",
                "body_text":"Hello there","received_at":"2025-03-05T08:00:00Z","is_starred":true,
                "has_attachments":true,"related_node_id":"n1",
                "attachments":[{"id":"a1","name":"plan.pdf","mime":"application/pdf","size":2048}],
                "links":[{"url":"https://example.com/x","text":"Example"}]})",
            [] {
                return EmailMessage {.id = u"m"_s,
                    .accountId = u"a"_s,
                    .accountName = u"Work"_s,
                    .accountColor = u"#000000"_s,
                    .senderName = u"Ann"_s,
                    .senderEmail = u"ann@example.com"_s,
                    .recipient = u"me@example.com"_s,
                    .subject = u"Hi"_s,
                    .snippet = u"Hello"_s,
                    .bodyText = u"Hello there"_s,
                    .receivedAt = utcAt(2025, 3, 5, 8, 0),
                    .isStarred = true,
                    .hasAttachments = true,
                    .relatedNodeId = u"n1"_s,
                    .attachments = QList<EmailAttachment> {{u"a1"_s, u"plan.pdf"_s, u"application/pdf"_s, 2048}},
                    .links = QList<EmailLink> {{u"https://example.com/x"_s, u"Example"_s}}};
            }},
        RowCase<EmailMessage> {"UnreadableReceiptIsNowAndExtrasNotListsAreNone",
            R"({"id":"m","received_at":"someday","attachments":{"id":"a"},"links":"x"})",
            [] { return EmailMessage {.id = u"m"_s, .receivedAt = rowReadingMoment()}; }},
        RowCase<EmailMessage> {"MissingId", R"({"subject":"x"})", {}, "id"},
        RowCase<EmailMessage> {"NumericReceipt", R"({"id":"m","received_at":1700000000})", {}, "received_at"},
        RowCase<EmailMessage> {"TextFlag", R"({"id":"m","is_starred":"1"})", {}, "is_starred"},
        RowCase<EmailMessage> {
            "AttachmentSizeAsText", R"({"id":"m","attachments":[{"id":"a","size":"12"}]})", {}, "size"}),
    testing::CaseName());

TEST(EmailMessageRow, WritesUtcAndOnlyTheExtrasThatAreSet)
{
    TestClock clock(rowReadingMoment());
    const EmailMessage plain {.id = u"m"_s, .receivedAt = localAt(2025, 3, 5, 10, 0)};
    const QJsonObject row = plain.toJson();
    // 10:00 local time is expected as 09:00 UTC, which holds only when the local zone is one hour
    // ahead of UTC on that date.
    EXPECT_EQ(row.value(u"received_at"_s).toString(), u"2025-03-05T09:00:00.000Z"_s);
    for (const char16_t *key : {u"body_text", u"related_node_id", u"attachments", u"links"})
        EXPECT_FALSE(row.contains(QString::fromUtf16(key))) << QString::fromUtf16(key).toStdString();
    EXPECT_EQ(EmailMessage::fromJson(row), plain);

    // The empty body text and the empty attachment list are set, not absent. Writing only
    // non-empty values would bring them back as none and break the comparison below. The link
    // needs a web scheme and a host to survive the reading.
    const EmailMessage full {.id = u"m"_s,
        .accountId = u"a"_s,
        .bodyText = u""_s,
        .receivedAt = utcAt(2025, 2, 1, 12, 30),
        .isStarred = true,
        .relatedNodeId = u"n"_s,
        .attachments = QList<EmailAttachment> {},
        .links = QList<EmailLink> {{u"http://example.org"_s, u""_s}}};
    EXPECT_TRUE(full.toJson().value(u"attachments"_s).isArray());
    EXPECT_EQ(EmailMessage::fromJson(full.toJson()), full);
}

TEST(EmailMessageCopy, UnsetRelatedNodeWinsAndContentStays)
{
    const EmailMessage message {.id = u"m"_s, .subject = u"S"_s, .relatedNodeId = u"n"_s};
    // An empty list of links is a value of its own and replaces the old state, while attachments,
    // which the call does not mention, stay none.
    const EmailMessage copy = message.copyWith({.accountName = u"Box"_s,
        .isStarred = true,
        .relatedNodeId = u"other"_s,
        .unsetRelatedNodeId = true,
        .links = QList<EmailLink> {}});
    EXPECT_EQ(copy.relatedNodeId, std::nullopt);
    EXPECT_EQ(copy.accountName, u"Box"_s);
    EXPECT_TRUE(copy.isStarred);
    EXPECT_EQ(copy.links, QList<EmailLink> {});
    EXPECT_EQ(copy.attachments, std::nullopt);
    EXPECT_EQ(copy.subject, u"S"_s);
    // Without the flag, a given value replaces the old one.
    EXPECT_EQ(message.copyWith({.relatedNodeId = u"x"_s}).relatedNodeId, u"x"_s);
}

// ---- EmailAttachment and EmailLink lists -------------------------------------------------

TEST(EmailAttachmentList, DropsNonMapsAndAttachmentsWithoutId)
{
    // Two of the four entries survive: the bare text and the map without an id are dropped. The
    // size 12.9 is cut to 12. The numeric id 7 is accepted as "7", and its null name, absent mime
    // and absent size become empty texts and 0.
    const auto list = EmailAttachment::listFromJson(
        jsonValueOf(R"(["text", {"name":"x.pdf"}, {"id":"a1","name":"a.pdf","mime":"application/pdf","size":12.9},
                       {"id":7,"name":null}])"));
    // These two stop the test on failure, since the lines after them dereference the list and
    // index into it.
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0), (EmailAttachment {u"a1"_s, u"a.pdf"_s, u"application/pdf"_s, 12}));
    EXPECT_EQ(list->at(1), (EmailAttachment {u"7"_s, u""_s, u""_s, 0}));
    // A value that is not a list gives none, whereas an empty list stays an empty list; the two
    // must remain distinct.
    EXPECT_EQ(EmailAttachment::listFromJson(jsonValueOf(R"({"id":"a1"})")), std::nullopt);
    EXPECT_EQ(EmailAttachment::listFromJson(jsonValueOf("[]")), QList<EmailAttachment> {});
}

// One link together with what each of its accessors must answer.
struct LinkCase {
    const char *name;
    const char *url;
    const char *text;
    // Also decides whether the link survives listFromJson.
    bool isWebLink;
    // Empty when the address has no host.
    const char *host;
    const char *label;
};

class EmailLinks : public ::testing::TestWithParam<LinkCase> { };

TEST_P(EmailLinks, OnlyWebLinksWithAHostStay)
{
    const auto &c = GetParam();
    const EmailLink link {QString::fromUtf8(c.url), QString::fromUtf8(c.text)};
    EXPECT_EQ(link.isWebLink(), c.isWebLink);
    EXPECT_EQ(link.host(), QString::fromUtf8(c.host));
    EXPECT_EQ(link.label(), QString::fromUtf8(c.label));

    // The link is written out and read back beside an entry that is not a map and must be dropped,
    // so the list ends with one link for a web address and none otherwise.
    QJsonArray raw {link.toJson(), u"not a map"_s};
    const auto kept = EmailLink::listFromJson(raw);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->size(), c.isWebLink ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EmailLink, EmailLinks,
    ::testing::Values(LinkCase {"Https", "https://example.com/a?b=1", "Read more", true, "example.com", "Read more"},
        LinkCase {"EmptyTextShowsTheHost", "https://www.example.com/a", "  ", true, "example.com", "example.com"},
        LinkCase {"UpperCaseScheme", "HTTP://Example.org", "", true, "example.org", "example.org"},
        LinkCase {"Mailto", "mailto:ann@example.com", "Mail", false, "", "Mail"},
        LinkCase {"NoHost", "https:///path", "x", false, "", "x"},
        LinkCase {"Ftp", "ftp://files.example.com/a", "", false, "files.example.com", "files.example.com"},
        LinkCase {"Script", "javascript:alert(1)", "Click", false, "", "Click"},
        LinkCase {"Relative", "/inbox", "", false, "", ""}),
    testing::CaseName());

TEST(EmailLinkList, NotAListIsNone)
{
    // Neither a bare address nor a null value is taken as a list of one or as an empty list.
    EXPECT_EQ(EmailLink::listFromJson(jsonValueOf(R"("https://example.com")")), std::nullopt);
    EXPECT_EQ(EmailLink::listFromJson(QJsonValue()), std::nullopt);
}

} // namespace
} // namespace kirt
