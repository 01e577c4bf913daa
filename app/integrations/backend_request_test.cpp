// The parts of the backend client that need no server: addresses, request forms, answer
// decoding, PKCE and the session's stored form.

#include "integrations/auth_session.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/edge_function.h"
#include "integrations/sync_coordinator.h"
#include "testing/case_name.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using kirt::testing::CaseName;

namespace kirt {
namespace {

// One address and whether checkBackendAddress must let it pass; a rejected one has to raise
// BackendConfigError and no other type.
struct AddressCase {
    const char *name;
    const char *address;
    bool accepted;
};

class BackendAddress : public ::testing::TestWithParam<AddressCase> { };

TEST_P(BackendAddress, PlainHttpOnlyToThisMachine)
{
    const AddressCase &c = GetParam();
    const QUrl url(QString::fromUtf8(c.address));
    if (c.accepted)
        EXPECT_NO_THROW(checkBackendAddress(url)) << c.address;
    else
        EXPECT_THROW(checkBackendAddress(url), BackendConfigError) << c.address;
}

INSTANTIATE_TEST_SUITE_P(Addresses, BackendAddress,
    ::testing::Values(AddressCase {"HttpsHost", "https://backend.example.org", true},
        AddressCase {"HttpsAddressWithPortAndPath", "https://10.1.2.3:8443/base", true},
        AddressCase {"HttpLoopback", "http://127.0.0.1:54321", true},
        AddressCase {"HttpLoopbackRange", "http://127.8.9.10", true},
        AddressCase {"HttpLoopbackV6", "http://[::1]:80", true},
        AddressCase {"HttpLocalhostInCapitals", "http://LOCALHOST:3000", true},
        AddressCase {"HttpHost", "http://backend.example.org", false},
        AddressCase {"HttpPrivateAddress", "http://10.0.0.1:54321", false},
        AddressCase {"HttpHostThatBeginsLikeLoopback", "http://127.0.0.1.example.org", false},
        AddressCase {"OtherScheme", "ftp://127.0.0.1", false}, AddressCase {"RelativeAddress", "/rest/v1", false},
        AddressCase {"Empty", "", false}),
    CaseName());

// TEST does not use the fixture class of the same name, so this case runs once, without a
// parameter. It proves that the constructor itself applies the address check, before a request can
// be made.
TEST(BackendAddress, TheClientRefusesAnAddressItMayNotUse)
{
    EXPECT_THROW(
        BackendClient(BackendClient::Options {{QUrl(u"http://backend.example.org"_s), u"key"_s}}), BackendConfigError);
}

TEST(BackendEndpoint, KeepsABasePathAndTheEncodedQuery)
{
    BackendClient client(BackendClient::Options {{QUrl(u"https://example.org/base/"_s), u"key"_s}});
    // The base ends in a slash and the path begins with one, yet a single slash must join them.
    // The query arrives already encoded: %2B must neither be encoded again to %252B nor decoded to
    // a plus sign.
    EXPECT_EQ(client.endpoint(u"/rest/v1/nodes"_s, u"id=eq.a%2Bb"_s).toString(QUrl::FullyEncoded),
        u"https://example.org/base/rest/v1/nodes?id=eq.a%2Bb"_s);
    // In an object path the space is encoded, but the slash stays a separator between folder and
    // file.
    EXPECT_EQ(client.publicObjectUrl(u"announcements"_s, u"a b/c.png"_s).toString(QUrl::FullyEncoded),
        u"https://example.org/base/storage/v1/object/public/announcements/a%20b/c.png"_s);
}

// A query built by a function, so that a case can chain several calls, and the exact encoded
// string expected from it.
struct FilterCase {
    const char *name;
    std::function<void(RestQuery &)> build;
    const char *query;
};

class RestQueryForm : public ::testing::TestWithParam<FilterCase> { };

TEST_P(RestQueryForm, EncodesFiltersSoValuesCannotChangeThem)
{
    // The null first argument is enough here, because these cases only build strings and send
    // nothing.
    RestQuery query(nullptr, u"nodes"_s);
    GetParam().build(query);
    EXPECT_EQ(query.queryString(true), QString::fromUtf8(GetParam().query)) << GetParam().name;
}

// The expected strings are compared whole, so the order of the parameters counts: select first,
// then the filters in the order of the calls, then order, offset and limit. In "a&b=c,d" a bare
// ampersand would start a new parameter, so it must travel as %26. A bare plus in a time is
// commonly read as a space, hence %2B.
INSTANTIATE_TEST_SUITE_P(Filters, RestQueryForm,
    ::testing::Values(FilterCase {"AllColumns", [](RestQuery &) {}, "select=*"},
        FilterCase {"ColumnList", [](RestQuery &q) { q.select(u"day, entries,released"_s); },
            "select=day%2C%20entries%2Creleased"},
        FilterCase {"EqualTextWithReservedCharacters", [](RestQuery &q) { q.eq(u"workspace_id"_s, u"a&b=c,d"_s); },
            "select=*&workspace_id=eq.a%26b%3Dc%2Cd"},
        FilterCase {"APlusInATimeTravelsEncoded",
            [](RestQuery &q) { q.gte(u"starts_at"_s, u"2025-03-04T10:00:00+01:00"_s); },
            "select=*&starts_at=gte.2025-03-04T10%3A00%3A00%2B01%3A00"},
        FilterCase {"BooleansAndNumbers",
            [](RestQuery &q) { q.eq(u"is_cancelled"_s, false).lte(u"stars"_s, 3).lt(u"sort_order"_s, 1.5); },
            "select=*&is_cancelled=eq.false&stars=lte.3&sort_order=lt.1.5"},
        FilterCase {"InListQuotesAndEscapesEveryValue",
            [](RestQuery &q) {
                // Each value is wrapped in quotes, so the comma in "b,c" and the bracket in "h)"
                // cannot end a value or the list. A quote or backslash inside a value gets a
                // backslash before it: f\g is sent as f\\g, encoded as f%5C%5Cg.
                q.in(u"id"_s, {u"a"_s, u"b,c"_s, u"d\"e"_s, u"f\\g"_s, u"h)"_s});
            },
            "select=*&id=in.%28%22a%22%2C%22b%2Cc%22%2C%22d%5C%22e%22%2C%22f%5C%5Cg%22%2C%22h%29%22%29"},
        FilterCase {"NullTests", [](RestQuery &q) { q.isNull(u"a"_s).notNull(u"goal_id"_s); },
            "select=*&a=is.null&goal_id=not.is.null"},
        FilterCase {"OrderOffsetAndLimit",
            [](RestQuery &q) {
                // Repeated calls add to a single order parameter, joined by encoded commas, with
                // the first call as the main sort key. Nulls come last unless the call says
                // otherwise.
                q.order(u"sort_order"_s).order(u"created_at"_s).order(u"received_at"_s, false, RestQuery::Nulls::First);
                // Both ends of the range are included, so the limit is 1999 - 1000 + 1 = 1000.
                q.range(1000, 1999);
            },
            "select=*&order=sort_order.asc.nullslast%2Ccreated_at.asc.nullslast%2Creceived_at.desc.nullsfirst"
            "&offset=1000&limit=1000"}),
    CaseName());

// Complements the encoded comparison above: after percent-decoding, the list must still hold its
// quotes and backslashes, including for a value with a non-ASCII letter, a space and brackets.
TEST(RestQueryForm, InListsSurviveTheRoundTripThroughTheQuery)
{
    const QStringList ids {u"a"_s, u"b,c"_s, u"d\"e"_s, u"f\\g"_s, u"ü (x)"_s};
    RestQuery query(nullptr, u"nodes"_s);
    query.in(u"id"_s, ids);
    const QString decoded = QUrlQuery(query.queryString(false)).queryItemValue(u"id"_s, QUrl::FullyDecoded);
    EXPECT_EQ(decoded, u"in.(\"a\",\"b,c\",\"d\\\"e\",\"f\\\\g\",\"ü (x)\")"_s);
}

TEST(RestQueryForm, UpsertsMergeOrIgnoreAndNameTheirConflictTarget)
{
    RestQuery query(nullptr, u"workday_capacity"_s);
    // With empty options the upsert merges duplicates, asks for no rows back and names no conflict
    // target, so the query stays empty.
    const HttpRequest merge = query.upsertRequest(QJsonObject {{u"id"_s, u"n"_s}}, {});
    EXPECT_EQ(merge.method, "POST");
    EXPECT_EQ(merge.path, u"/rest/v1/workday_capacity"_s);
    EXPECT_TRUE(merge.query.isEmpty());
    EXPECT_TRUE(merge.headers.contains(
        std::pair<QByteArray, QByteArray>("Prefer", "resolution=merge-duplicates,return=minimal")));

    // Here the body is an array of rows and the conflict target has three columns, whose commas
    // are encoded in the query. Existing rows are left as they are, and the answer is asked to
    // contain rows.
    const HttpRequest ignore = query.upsertRequest(
        QJsonArray {QJsonObject {{u"day"_s, u"2025-03-04"_s}}}, {u"workspace_id,user_id,day"_s, true, true});
    EXPECT_EQ(ignore.query, u"on_conflict=workspace_id%2Cuser_id%2Cday"_s);
    EXPECT_TRUE(ignore.headers.contains(
        std::pair<QByteArray, QByteArray>("Prefer", "resolution=ignore-duplicates,return=representation")));
    EXPECT_EQ(*ignore.body, "[{\"day\":\"2025-03-04\"}]");
}

TEST(EdgeFunctionRequest, BodilessPostStillCarriesTheRegion)
{
    const HttpRequest bare = BackendClient::functionRequest(u"m365-sync"_s, std::nullopt, edgeFunctionHeaders());
    EXPECT_EQ(bare.method, "POST");
    EXPECT_EQ(bare.path, u"/functions/v1/m365-sync"_s);
    EXPECT_FALSE(bare.body.has_value());
    // Comparing the full header list also proves that no Content-Type is added when there is no
    // body.
    EXPECT_EQ(bare.headers, (HttpHeaders {{"x-region", "eu-central-1"}}));

    const HttpRequest withBody = BackendClient::functionRequest(
        u"inbound-link"_s, QJsonObject {{u"action"_s, u"verify"_s}}, edgeFunctionHeaders());
    EXPECT_EQ(*withBody.body, "{\"action\":\"verify\"}");
    EXPECT_TRUE(withBody.headers.contains(std::pair<QByteArray, QByteArray>("Content-Type", "application/json")));
    EXPECT_TRUE(withBody.headers.contains(std::pair<QByteArray, QByteArray>("x-region", "eu-central-1")));
}

// Makes an answer as if it had arrived from the server. Cases without an answer build an HttpReply
// directly instead, leaving the status at its default and setting only transportError.
HttpReply reply(int status, QByteArray body, QByteArray contentType = "application/json", QString reason = {})
{
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    r.reasonPhrase = std::move(reason);
    return r;
}

TEST(BackendAnswers, TableAndStorageErrorsCarryStatusCodeAndMessage)
{
    try {
        throwBackendError(reply(404, R"({"code":"PGRST205","message":"no table","details":null,"hint":"h"})"));
        // FAIL records a failure and leaves the test, so a call that returns without throwing
        // cannot pass unnoticed.
        FAIL();
    } catch (const BackendError &e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.code(), u"PGRST205"_s);
        EXPECT_EQ(e.message(), u"no table"_s);
        EXPECT_EQ(e.hint(), u"h"_s);
        EXPECT_FALSE(e.isUnreachable());
    }
    try {
        // This form has no code field: the error text becomes the code, and the statusCode in the
        // body ends up in the details.
        throwBackendError(
            reply(400, R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})"));
        FAIL();
    } catch (const BackendError &e) {
        EXPECT_EQ(e.code(), u"Duplicate"_s);
        EXPECT_EQ(e.details(), u"409"_s);
    }
    // The untouched status must count as 0, which makes the failure unreachable. The free function
    // is asked too, as it has to find the BackendFailure behind a plain std::exception.
    HttpReply none;
    none.transportError = u"ConnectionRefusedError"_s;
    try {
        throwBackendError(none);
        FAIL();
    } catch (const BackendError &e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_TRUE(e.isUnreachable());
        EXPECT_TRUE(isUnreachableFailure(e));
    }
}

TEST(BackendAnswers, AuthErrorsCarryTheErrorCodeAndMessage)
{
    try {
        // The body holds both a numeric code and an error_code; the textual error_code must win,
        // and msg supplies the message.
        throwAuthError(
            reply(400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})"));
        FAIL();
    } catch (const AuthError &e) {
        EXPECT_EQ(e.code(), u"invalid_credentials"_s);
        EXPECT_EQ(e.message(), u"Invalid login credentials"_s);
    }
    try {
        // Without error_code and msg, the OAuth style fields error and error_description take
        // their place.
        throwAuthError(reply(404, R"({"error":"oauth_authorization_not_found","error_description":"gone"})"));
        FAIL();
    } catch (const AuthError &e) {
        EXPECT_EQ(e.code(), u"oauth_authorization_not_found"_s);
        EXPECT_EQ(e.message(), u"gone"_s);
    }
}

TEST(BackendAnswers, FunctionDataFollowsTheContentType)
{
    const FunctionResponse json = decodeFunctionReply(reply(200, R"({"token":"t"})"));
    EXPECT_EQ(json.kind, FunctionResponse::Kind::Json);
    EXPECT_EQ(json.json.toObject().value(u"token"_s).toString(), u"t"_s);
    // The length is passed explicitly and checked again afterwards, so binary content must come
    // through with its size unchanged.
    const FunctionResponse bytes = decodeFunctionReply(reply(200, QByteArray("\x89PNG", 4), "image/png"));
    EXPECT_EQ(bytes.kind, FunctionResponse::Kind::Bytes);
    EXPECT_EQ(bytes.bytes.size(), 4);
    // The charset parameter after the media type must not keep the answer from being read as text,
    // and a 201 counts as success with its status kept.
    const FunctionResponse text = decodeFunctionReply(reply(201, "ok", "text/plain; charset=utf-8"));
    EXPECT_EQ(text.kind, FunctionResponse::Kind::Text);
    EXPECT_EQ(text.text, u"ok"_s);
    EXPECT_EQ(text.status, 201);
}

TEST(BackendAnswers, FunctionFailuresCarryStatusDetailsAndReason)
{
    try {
        // A JSON body must reach the details decoded, so that callers can look up its message
        // field instead of parsing text.
        decodeFunctionReply(reply(401, R"({"message":"conn_not_signed_in"})", "application/json", u"Unauthorized"_s));
        FAIL();
    } catch (const EdgeFunctionError &e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.details().toObject().value(u"message"_s).toString(), u"conn_not_signed_in"_s);
        EXPECT_EQ(e.reasonPhrase(), u"Unauthorized"_s);
        EXPECT_FALSE(e.isUnreachable());
    }
    try {
        // A body that is not JSON becomes a string in the details. Status 502 is at least 500, so
        // the same request may be tried again, unlike the 401 above.
        decodeFunctionReply(reply(502, "upstream down", "text/plain"));
        FAIL();
    } catch (const EdgeFunctionError &e) {
        EXPECT_EQ(e.details().toString(), u"upstream down"_s);
        EXPECT_TRUE(e.isUnreachable());
    }
    // With no answer there is no body to decode, so the name of the transport error takes its
    // place in the details.
    HttpReply none;
    none.transportError = u"HostNotFoundError"_s;
    try {
        decodeFunctionReply(none);
        FAIL();
    } catch (const EdgeFunctionError &e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.details().toString(), u"HostNotFoundError"_s);
    }
}

// Answers may be a bare string or number, not only an object or array. An empty body and an
// unreadable one both give null, so a caller cannot tell them apart by this value.
TEST(BackendAnswers, ScalarAnswersDecode)
{
    EXPECT_EQ(reply(200, "\"ws-1\"").json().toString(), u"ws-1"_s);
    EXPECT_EQ(reply(200, "42").json().toInteger(), 42);
    EXPECT_TRUE(reply(204, "").json().isNull());
    EXPECT_TRUE(reply(200, "not json").json().isNull());
}

// A raw answer body and its number of top-level elements; -1 stands for a body that is not a
// complete array.
struct ArrayCount {
    QByteArray body;
    qsizetype elements;
};

class ArrayElements : public ::testing::TestWithParam<ArrayCount> {};

// The count decides whether the next page is asked for before a page is read: strings with
// brackets, commas and escaped quotes inside must not move it.
TEST_P(ArrayElements, AreCountedWithoutParsing)
{
    EXPECT_EQ(countJsonArrayElements(GetParam().body), GetParam().elements);
}

// Only commas at the outer level separate elements, so the nested list in the fourth case still
// leaves 2. In the fifth, the strings hold commas, brackets and an escaped quote, yet count as 3.
// In the sixth, the first string is one escaped backslash, so the quote after it closes the
// string. An object, an empty body, an unclosed array and an unclosed string all give -1.
INSTANTIATE_TEST_SUITE_P(BackendAnswers, ArrayElements,
    ::testing::Values(ArrayCount {"[]", 0}, ArrayCount {" [ ] ", 0}, ArrayCount {"[1]", 1},
        ArrayCount {"[{\"a\":[1,2,{\"b\":3}]},{\"c\":null}]", 2},
        ArrayCount {"[\"a,b\",\"],[\",\"\\\"},{\"]", 3}, ArrayCount {"[\"\\\\\",\"x\"]", 2},
        ArrayCount {"{\"a\":1}", -1}, ArrayCount {"", -1}, ArrayCount {"[1,2", -1}, ArrayCount {"[\"open", -1}));

TEST(BackendAnswers, ContentRangeGivesTheRowsOfAPage)
{
    // Both ends are included: 0-999 gives 999 - 0 + 1 = 1000 rows, and 1000-1000 gives 1. The
    // total after the slash does not change the result, and a star in place of the range means no
    // rows.
    EXPECT_EQ(rowsInContentRange("0-999/*"), 1000);
    EXPECT_EQ(rowsInContentRange("1000-1000/1001"), 1);
    EXPECT_EQ(rowsInContentRange("*/*"), 0);
    EXPECT_EQ(rowsInContentRange("*/0"), 0);
    // Malformed values must give nullopt rather than 0, because 0 is a valid count of an empty
    // page. They cover a missing total, a reversed range, letters and a negative start.
    for (const char *bad : {"", "0-999", "5-3/*", "a-b/*", "-1-4/*"})
        EXPECT_EQ(rowsInContentRange(bad), std::nullopt) << bad;
}

TEST(Pkce, ChallengeIsTheBase64urlOfTheVerifiersSha256)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
        u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    const QString a = makePkceVerifier();
    // 32 bytes take 43 characters in base64url without padding, which is also the shortest
    // verifier RFC 7636 allows.
    EXPECT_EQ(a.size(), 43);
    EXPECT_NE(a, makePkceVerifier());
    EXPECT_FALSE(a.contains(u'=') || a.contains(u'+') || a.contains(u'/'));
}

// Makes a token of the usual three parts, header, claims and signature. The signature is a fixed
// text, so it serves only code that reads the claims without verifying them.
QString jwt(const QJsonObject &claims)
{
    const auto part = [](const QJsonObject &o) {
        return QString::fromLatin1(QJsonDocument(o)
                                       .toJson(QJsonDocument::Compact)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part({{u"alg"_s, u"HS256"_s}}) + u'.' + part(claims) + u".sig"_s;
}

TEST(AuthSessionForm, LifetimeCountsFromReceiptAndTheStoredFormRoundTrips)
{
    const QDateTime received = QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);
    const QJsonObject answer {
        {u"access_token"_s, jwt({{u"sub"_s, u"user-1"_s}, {u"aal"_s, u"aal2"_s}})},
        {u"token_type"_s, u"bearer"_s},
        {u"expires_in"_s, 3600},
        {u"expires_at"_s, 1}, // a device clock far off must not matter
        {u"refresh_token"_s, u"r1"_s},
        {u"user"_s, QJsonObject {{u"id"_s, u"user-1"_s}, {u"email"_s, u"a@example.org"_s}, {u"is_anonymous"_s, true}}},
    };
    const auto session = AuthSession::fromAnswer(answer, received);
    ASSERT_TRUE(session);
    // Receipt at 10:00 plus 3600 seconds gives 11:00. Had expires_at been used, the session would
    // have ended in 1970.
    EXPECT_EQ(session->expiresAt, received.addSecs(3600));
    EXPECT_EQ(session->userId(), u"user-1"_s);
    EXPECT_TRUE(session->isAnonymous());
    // The aal claim stands only inside the access token, so this value proves that the token's
    // middle part was decoded.
    EXPECT_EQ(session->accessTokenClaims().value(u"aal"_s).toString(), u"aal2"_s);
    EXPECT_EQ(AuthSession::fromStored(session->toStored()), session);

    EXPECT_EQ(AuthSession::fromAnswer(QJsonObject {{u"id"_s, u"user-1"_s}}, received), std::nullopt)
        << "a sign-up awaiting confirmation has no session";
    // An access token alone does not make a stored session; the incomplete form is refused instead
    // of being filled with defaults.
    EXPECT_EQ(AuthSession::fromStored(QJsonObject {{u"access_token"_s, u"a"_s}}), std::nullopt);
}

TEST(NodeDeleteChunks, SplitIntoRequestsOfAtMost80Ids)
{
    QStringList ids;
    // 161 is two full chunks of 80 and one id over, so the last chunk shows that a remainder is
    // not lost.
    for (int i = 0; i < 161; ++i)
        ids.append(u"node-"_s + QString::number(i));
    const QList<QStringList> chunks = chunkIds(ids, SyncCoordinator::deleteChunkSize);
    // Stops the test on a wrong count, since the lines below index the chunks.
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].size(), 80);
    EXPECT_EQ(chunks[1].size(), 80);
    EXPECT_EQ(chunks[2], QStringList {u"node-160"_s});
    EXPECT_EQ(chunks[1].first(), u"node-80"_s);
    // No ids must give no chunk at all, not one empty chunk.
    EXPECT_TRUE(chunkIds({}, 80).isEmpty());
}

// The current time is passed in, so the waits computed from dates are exact and do not depend on
// the clock of the machine.
TEST(RetryAfter, ReadsSecondsAndDatesAndIgnoresTheRest)
{
    const QDateTime now(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(parseRetryAfter("3", now), std::chrono::milliseconds(3000));
    EXPECT_EQ(parseRetryAfter(" 0 ", now), std::chrono::milliseconds(0));
    EXPECT_EQ(parseRetryAfter("Tue, 04 Mar 2025 09:00:10 GMT", now), std::chrono::milliseconds(10000));
    // A date 60 seconds in the past still is a readable value, so it gives a wait of 0 and not
    // nullopt.
    EXPECT_EQ(parseRetryAfter("Tue, 04 Mar 2025 08:59:00 GMT", now), std::chrono::milliseconds(0));
    EXPECT_EQ(parseRetryAfter("99999999999", now), std::chrono::milliseconds(86400 * 1000));
    // One value for each way to be refused: empty, a negative number, and text that is neither a
    // number nor a date.
    for (const QByteArray &unreadable : {QByteArray(), QByteArray("-5"), QByteArray("soon")})
        EXPECT_EQ(parseRetryAfter(unreadable, now), std::nullopt) << unreadable.constData();
}

} // namespace
} // namespace kirt
