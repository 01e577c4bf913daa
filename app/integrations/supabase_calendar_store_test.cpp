// The calendar store against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_calendar_store.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// Gives a UTC time relative to now as ISO text with milliseconds; negative hours lie in the past,
// and fractions are cut to whole seconds (0.5 gives 1800). Times tied to the clock keep the rows
// in or out of the store's moving window on whatever day the tests run.
QString inHours(double hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(hours * 3600)).toString(Qt::ISODateWithMs);
}

// Collects one text column in row order. A missing or non-text value becomes an empty string, so
// the list is as long as the rows and a wrong column name shows up as blanks.
QStringList idsOf(const QJsonArray &rows, const QString &key = u"id"_s)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(key).toString());
    return ids;
}

// Each test gets its own signed-in backend and a store bound to it. The builders return bare rows
// without sending them, so a test can change a field before it stores the row.
class CalendarStoreTest : public ::testing::Test {
protected:
    // Has no "id", which is what makes the upsert create a new account.
    QJsonObject account(const QString &name) const
    {
        return {{u"user_id"_s, backend.user.id}, {u"workspace_id"_s, backend.workspace}, {u"name"_s, name},
            {u"server_url"_s, u"https://dav.example.com/"_s}, {u"username"_s, u"me"_s}};
    }
    QJsonObject meeting(const QString &id, const QString &title, const QString &accountId) const
    {
        return {{u"id"_s, id}, {u"title"_s, title}, {u"start_time"_s, inHours(1)}, {u"end_time"_s, inHours(2)},
            {u"workspace_id"_s, backend.workspace}, {u"calendar_account_id"_s, accountId}};
    }
    // Start and end are the same moment, so one argument decides whether the event lies inside the
    // loaded window, whichever end is compared.
    QJsonObject event(const QString &id, const QString &startsAt, bool cancelled = false) const
    {
        return {{u"id"_s, id}, {u"user_id"_s, backend.user.id}, {u"source"_s, u"google"_s}, {u"starts_at"_s, startsAt},
            {u"ends_at"_s, startsAt}, {u"is_cancelled"_s, cancelled}};
    }
    // Puts rows into a table through the server's fixture loader instead of the store. The events
    // and the Google and Microsoft connections need this, because the store has no method that
    // creates them.
    void addRows(const QString &table, const QJsonArray &rows)
    {
        backend.server().loadFixture(QJsonObject {{u"rows"_s, QJsonObject {{table, rows}}}});
    }
    QString newAccount(const QString &name)
    {
        return backend.run(store.upsertCalendarAccount(account(name))).value(u"id"_s).toString();
    }

    // Must stay declared before the store: members are built in this order, and the store is given
    // the address of this backend's client.
    SignedInBackend backend;
    SupabaseCalendarStore store {&backend.client};
};

// Takes one account through creation, a partial update, the availability switch, the password and
// deletion. A second account shows that the list order and the delete reach the right row.
TEST_F(CalendarStoreTest, AccountsAreCreatedReadBackAndStayTheirOwners)
{
    const QJsonObject created = backend.run(store.upsertCalendarAccount(account(u"Work"_s)));
    const QString id = created.value(u"id"_s).toString();
    ASSERT_FALSE(id.isEmpty()); // made by the backend
    EXPECT_EQ(created.value(u"use_for_availability"_s), true);
    // Sends just the id and the new name. The user name checked further down was sent only at
    // creation, so it shows whether an upsert keeps the columns it does not mention.
    backend.run(store.upsertCalendarAccount({{u"id"_s, id}, {u"name"_s, u"Office"_s}}));
    backend.run(store.setCalendarAvailability(id, false));
    // Created second on purpose: sorted by name, "Home" would come before "Office", so finding
    // "Office" first can only mean order of creation.
    newAccount(u"Home"_s);

    const QJsonArray accounts = backend.run(store.loadOwnCalendarAccounts(backend.user.id));
    ASSERT_EQ(idsOf(accounts, u"name"_s), (QStringList {u"Office"_s, u"Home"_s})); // oldest first
    EXPECT_EQ(accounts.first().toObject().value(u"use_for_availability"_s), false);
    EXPECT_EQ(accounts.first().toObject().value(u"username"_s), u"me"_s); // merged, not replaced

    // The id answered here must be the one the account row then points to, otherwise the account
    // could not be matched with its stored password.
    const QString secretId = backend.run(store.setCalendarSecret(id, u"hunter22"_s));
    EXPECT_FALSE(secretId.isEmpty());
    EXPECT_EQ(
        backend.run(store.loadOwnCalendarAccounts(backend.user.id)).first().toObject().value(u"password_secret_id"_s),
        secretId);

    const testing::BackendUser other = backend.server().createUser();
    // Reads the table with the other user's token and no filter, past the store. An empty answer
    // therefore comes from the backend's own access rules and not from a user filter in a query.
    EXPECT_TRUE(backend.server().get(u"/rest/v1/calendar_accounts?select=*"_s, other.accessToken).array().isEmpty());

    backend.run(store.deleteCalendarAccount(id));
    EXPECT_EQ(backend.run(store.loadOwnCalendarAccounts(backend.user.id)).size(), 1);
}

// Replaces one account's meetings while a second account in the same workspace holds its own, then
// looks at both the request sent and the rows left behind.
TEST_F(CalendarStoreTest, ReplacingMeetingsKeepsOtherAccountsAndFoldsRepeatedIds)
{
    const QString work = newAccount(u"Work"_s);
    const QString home = newAccount(u"Home"_s);
    backend.run(store.replaceCalendarMeetings(
        backend.workspace, work, {meeting(u"m1"_s, u"Old"_s, work), meeting(u"m2"_s, u"Kept"_s, work)}));
    backend.run(store.replaceCalendarMeetings(backend.workspace, home, {meeting(u"h1"_s, u"Home"_s, home)}));

    // Forgets the requests made during setup, so that those counted below belong to this one
    // replace.
    backend.requests.clear();
    // Against the stored m1 and m2, this list drops m1, keeps m2 and adds m3. It names m2 twice,
    // which must fold to the content "Second" in the first place, giving m2, m3.
    backend.run(store.replaceCalendarMeetings(backend.workspace, work,
        {meeting(u"m2"_s, u"First"_s, work), meeting(u"m3"_s, u"New"_s, work), meeting(u"m2"_s, u"Second"_s, work)}));
    const QList<HttpRequest> upserts = backend.takeRequests("POST", u"/rest/v1/meetings"_s);
    ASSERT_EQ(upserts.size(), 1);
    // Checks the body that was sent and not just the stored rows, because the folding has to
    // happen before the write: Postgres rejects an upsert that would touch the same row twice in
    // one statement.
    const QJsonArray sent = QJsonDocument::fromJson(upserts.first().body.value_or(QByteArray())).array();
    EXPECT_EQ(idsOf(sent), (QStringList {u"m2"_s, u"m3"_s}));
    EXPECT_EQ(idsOf(sent, u"title"_s), (QStringList {u"Second"_s, u"New"_s}));

    EXPECT_EQ(idsOf(backend.run(store.loadMeetingsForCalendarAccounts({work}))).size(), 2);
    QStringList all = idsOf(backend.run(store.loadMeetings(backend.workspace)));
    // Sorted because the order in which meetings are loaded is not under test here. h1 must still
    // be there, since the replace was for the other account.
    all.sort();
    EXPECT_EQ(all, (QStringList {u"h1"_s, u"m2"_s, u"m3"_s}));

    // An empty list clears the account's meetings and writes nothing.
    backend.requests.clear();
    backend.run(store.replaceCalendarMeetings(backend.workspace, work, {}));
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/meetings"_s).isEmpty());
    EXPECT_EQ(idsOf(backend.run(store.loadMeetings(backend.workspace))), QStringList {u"h1"_s});

    // An empty account list has to be answered without a request, so the empty result alone would
    // not be enough to check.
    backend.requests.clear();
    EXPECT_TRUE(backend.run(store.loadMeetingsForCalendarAccounts({})).isEmpty());
    EXPECT_TRUE(backend.requests.isEmpty());
}

// Pins the order inside the replace: write first, delete after. If the old rows were deleted
// first, the refused write would leave the account with no meetings at all.
TEST_F(CalendarStoreTest, RefusedMeetingWriteLeavesTheOldMeetingsInPlace)
{
    const QString work = newAccount(u"Work"_s);
    backend.run(store.replaceCalendarMeetings(
        backend.workspace, work, {meeting(u"m1"_s, u"Busy"_s, work), meeting(u"m2"_s, u"Busy too"_s, work)}));
    // Spoils just the start time of an otherwise complete row, so the refusal comes from the value
    // and not from a missing column.
    QJsonObject broken = meeting(u"m3"_s, u"Broken"_s, work);
    broken.insert(u"start_time"_s, u"not a time"_s);
    EXPECT_THROW(backend.run(store.replaceCalendarMeetings(backend.workspace, work, {broken})), BackendError);
    // Both old meetings are absent from the refused list, so they would be stale rows if the
    // replace went on to its delete.
    EXPECT_EQ(backend.run(store.loadMeetings(backend.workspace)).size(), 2);
}

// The number of events inside the window and the number of GET requests it should take to read
// them.
struct PagingCase {
    int events;
    qsizetype requests;
};

// Adds the parameter through WithParamInterface because the fixture is already a gtest Test;
// TestWithParam would bring in a second Test base.
class CalendarEventPaging : public CalendarStoreTest, public ::testing::WithParamInterface<PagingCase> { };

// Seeds the given number of readable events plus four that must be left out, then checks the
// count, the number of requests and the order across page borders.
TEST_P(CalendarEventPaging, ReadsTheWindowInPagesOfAThousand)
{
    QJsonArray rows;
    // The five-digit padding makes the ids sort as text in number order. The start hours repeat
    // after 48 events (ev-00000 and ev-00048 both begin about an hour from now), so the order of
    // insertion is not the order of start.
    for (int i = 0; i < GetParam().events; ++i)
        rows.append(event(u"ev-%1"_s.arg(i, 5, 10, QChar(u'0')), inHours(1 + i % 48)));
    // Outside the window, cancelled, or another user's: never read.
    rows.append(event(u"too-old"_s, inHours(-24 * 31)));
    // One day past the end of the 90 days ahead, just as the event before it lies one day before
    // the start of the 30 days back.
    rows.append(event(u"too-far"_s, inHours(24 * 91)));
    rows.append(event(u"cancelled"_s, inHours(3), true));
    QJsonObject foreign = event(u"foreign"_s, inHours(3));
    foreign.insert(u"user_id"_s, backend.server().createUser().id);
    rows.append(foreign);
    // The four unwanted rows are stored in each case, so the case with 0 events also proves that
    // they are filtered out and that the table was not simply empty.
    addRows(u"calendar_events"_s, rows);

    backend.requests.clear();
    const QJsonArray loaded = backend.run(store.loadCalendarEvents(backend.user.id));
    EXPECT_EQ(loaded.size(), GetParam().events);
    EXPECT_EQ(backend.takeRequests("GET", u"/rest/v1/calendar_events"_s).size(), GetParam().requests);
    const QStringList ids = idsOf(loaded);
    for (const QString &unseen : {u"cancelled"_s, u"too-old"_s, u"too-far"_s, u"foreign"_s})
        EXPECT_FALSE(ids.contains(unseen)) << qPrintable(unseen);
    // The strict comparison catches a repeated row as well as a wrong order, so an event read on
    // two pages would fail here. Comparing as text works because ISO times of one format sort by
    // time.
    for (qsizetype i = 1; i < loaded.size(); ++i) { // by start, then by id
        const QJsonObject a = loaded.at(i - 1).toObject();
        const QJsonObject b = loaded.at(i).toObject();
        EXPECT_TRUE(std::pair(a.value(u"starts_at"_s).toString(), a.value(u"id"_s).toString())
            < std::pair(b.value(u"starts_at"_s).toString(), b.value(u"id"_s).toString()));
    }
}

// A page with fewer than 1000 rows ends the reading, but a full one cannot tell whether more
// follow. So 999 events take one request, while exactly 1000 take a second one that comes back
// empty, and 1001 take two as well.
INSTANTIATE_TEST_SUITE_P(CalendarStore, CalendarEventPaging,
    ::testing::Values(PagingCase {0, 1}, PagingCase {999, 1}, PagingCase {1000, 2}, PagingCase {1001, 2}));

// Checks that each update touches just its own columns, by making several in a row and reading the
// connection once at the end.
TEST_F(CalendarStoreTest, GoogleAndMicrosoftConnectionsAreUpdatedByTheirColumns)
{
    addRows(u"google_connections"_s,
        {QJsonObject {{u"id"_s, u"g1"_s}, {u"user_id"_s, backend.user.id}, {u"google_sub"_s, u"sub"_s},
            {u"calendar_ids"_s, QJsonArray {u"primary"_s}}}});
    backend.requests.clear();
    // With neither argument there is nothing to change, and no request may go out.
    backend.run(store.updateGoogleConnection(u"g1"_s));
    EXPECT_TRUE(backend.requests.isEmpty());
    // This update and the next each give one of the two arguments. The calendar list must survive
    // the second one, where it is left out.
    backend.run(store.updateGoogleConnection(u"g1"_s, QStringList {u"primary"_s, u"team"_s}));
    backend.run(store.updateGoogleConnection(u"g1"_s, std::nullopt, false));
    backend.run(store.setGoogleDetails(u"g1"_s, std::nullopt, u"#112233"_s));
    const QJsonArray google = backend.run(store.loadGoogleConnections(backend.user.id));
    ASSERT_EQ(google.size(), 1);
    const QJsonObject connection = google.first().toObject();
    // Pins how many columns the load returns; selecting one more or one fewer has to be matched
    // here.
    EXPECT_EQ(connection.size(), 13);
    EXPECT_EQ(connection.value(u"calendar_ids"_s), (QJsonArray {u"primary"_s, u"team"_s}));
    EXPECT_EQ(connection.value(u"use_for_availability"_s), false);
    EXPECT_EQ(connection.value(u"color"_s), u"#112233"_s);
    // A column that was not loaded would be undefined, for which isNull() is false, so this also
    // shows that the name is present and null.
    EXPECT_TRUE(connection.value(u"name"_s).isNull());

    // A user without a connection gets an empty optional, not an exception.
    EXPECT_FALSE(backend.run(store.loadM365Connection(backend.user.id)).has_value());
    addRows(u"m365_connections"_s, {QJsonObject {{u"id"_s, u"ms1"_s}, {u"user_id"_s, backend.user.id}}});
    // Stored so that deleting the connection has an event to take along; the last check of this
    // test depends on it.
    addRows(u"calendar_events"_s,
        {QJsonObject {{u"id"_s, u"ms-ev"_s}, {u"user_id"_s, backend.user.id}, {u"source"_s, u"m365"_s},
            {u"starts_at"_s, inHours(2)}, {u"ends_at"_s, inHours(3)}}});
    backend.run(store.setM365Details(u"ms1"_s, u"Office"_s, u"#445566"_s));
    backend.run(store.setM365Availability(u"ms1"_s, false));
    const std::optional<QJsonObject> m365 = backend.run(store.loadM365Connection(backend.user.id));
    ASSERT_TRUE(m365.has_value());
    EXPECT_EQ(m365->value(u"name"_s), u"Office"_s);
    EXPECT_EQ(m365->value(u"use_for_availability"_s), false);
    backend.run(store.deleteM365Connection(u"ms1"_s));
    EXPECT_FALSE(backend.run(store.loadM365Connection(backend.user.id)).has_value());
    EXPECT_TRUE(backend.run(store.loadCalendarEvents(backend.user.id)).isEmpty()); // its events went with it
}

// Covers the two ways an event becomes a task: through a rule for its series and by a direct
// request for one event.
TEST_F(CalendarStoreTest, SeriesRulesAreKeyedBySourceAndMakeTasks)
{
    EXPECT_EQ(backend.run(store.applySeriesRules()), 0);
    // Only the first event has a source_uid and can match the rule below. The second stays outside
    // any series, for the direct request.
    addRows(u"calendar_events"_s,
        {QJsonObject {{u"id"_s, u"ev-1"_s}, {u"user_id"_s, backend.user.id}, {u"source"_s, u"google"_s},
             {u"source_uid"_s, u"weekly"_s}, {u"starts_at"_s, inHours(2)}, {u"ends_at"_s, inHours(3)}},
            QJsonObject {{u"id"_s, u"ev-2"_s}, {u"user_id"_s, backend.user.id}, {u"source"_s, u"google"_s},
                {u"starts_at"_s, inHours(4)}, {u"ends_at"_s, inHours(5)}, {u"subject"_s, u"Review"_s}}});
    const QJsonObject rule {{u"user_id"_s, backend.user.id}, {u"source"_s, u"google"_s}, {u"source_uid"_s, u"weekly"_s},
        {u"workspace_id"_s, backend.workspace}, {u"title"_s, u"Weekly"_s}, {u"lead_days"_s, 1}};
    // Neither upsert sends an id, so the backend has to recognise the series by the rule's other
    // columns; the title is the only one that differs between the two.
    const QJsonObject first = backend.run(store.upsertSeriesRule(rule));
    QJsonObject changed = rule;
    changed.insert(u"title"_s, u"Weekly sync"_s);
    const QJsonObject second = backend.run(store.upsertSeriesRule(changed));
    EXPECT_EQ(second.value(u"id"_s), first.value(u"id"_s)); // the same series, one rule
    EXPECT_EQ(backend.run(store.loadSeriesRules(backend.user.id)).size(), 1);

    // The one rule matches ev-1 and not ev-2, hence one task.
    EXPECT_EQ(backend.run(store.applySeriesRules()), 1);
    const std::optional<QString> task = backend.run(store.createTaskFromEvent(u"ev-2"_s, backend.workspace));
    ASSERT_TRUE(task.has_value());
    // Asking again for the same event must answer the task already made, so a repeated request
    // does not leave a duplicate.
    EXPECT_EQ(backend.run(store.createTaskFromEvent(u"ev-2"_s, backend.workspace)), task);
    // An event that does not exist is an error here and not a null answer.
    EXPECT_THROW(backend.run(store.createTaskFromEvent(u"missing"_s, backend.workspace)), BackendError);

    backend.run(store.deleteSeriesRule(first.value(u"id"_s).toString()));
    EXPECT_TRUE(backend.run(store.loadSeriesRules(backend.user.id)).isEmpty());
}

// Separates the two results a caller must not mix up: an empty list when there are no links, and
// null when the links could not be loaded.
TEST_F(CalendarStoreTest, AccountLinksAreNullOnlyWhenTheyCannotBeRead)
{
    const std::optional<QJsonArray> none = backend.run(store.loadAccountLinks(backend.user.id));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());

    const QString work = newAccount(u"Work"_s);
    const QJsonObject link {{u"workspace_id"_s, backend.workspace}, {u"account_kind"_s, u"calendar"_s},
        {u"account_id"_s, work}, {u"user_id"_s, backend.user.id}, {u"show_in_calendar"_s, false}};
    backend.run(store.upsertAccountLink(link));
    backend.run(store.upsertAccountLink(link)); // the same key: one row
    const std::optional<QJsonArray> links = backend.run(store.loadAccountLinks(backend.user.id));
    ASSERT_TRUE(links.has_value());
    ASSERT_EQ(links->size(), 1);
    EXPECT_EQ(links->first().toObject().value(u"show_in_calendar"_s), false);
    // The arguments are account, kind and workspace, in that order. All three are strings, so a
    // swapped pair would still compile.
    backend.run(store.deleteAccountLink(work, u"calendar"_s, backend.workspace));
    EXPECT_TRUE(backend.run(store.loadAccountLinks(backend.user.id))->isEmpty());

    // A second client whose address does not answer. The user id still comes from the signed-in
    // backend, since this client has nobody signed in.
    BackendClient down(BackendClient::Options {{testing::unreachableBackendAddress(), u"anon"_s}});
    SupabaseCalendarStore offline {&down};
    EXPECT_FALSE(backend.run(offline.loadAccountLinks(backend.user.id)).has_value());
    // The same broken connection makes the other loads throw; turning a failure into null is
    // particular to the links.
    EXPECT_THROW(backend.run(offline.loadOwnCalendarAccounts(backend.user.id)), BackendError);
}

} // namespace
} // namespace kirt
