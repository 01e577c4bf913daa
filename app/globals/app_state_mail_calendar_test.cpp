// The calendar side of the mail and calendar facade, through the application state against
// the local backend.

#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "globals/calendar_state.h"
#include "globals/mail_state.h"
#include "models/email_message.h"
#include "testing/signed_in_backend.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Gives a UTC time that many hours from now, as ISO text with milliseconds. Fractions work, since
// the hours are turned into seconds first: 1.5 becomes 5400.
QString inHours(double hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(hours * 3600)).toString(Qt::ISODateWithMs);
}

class CalendarConnectionsFacade : public ::testing::Test {
protected:
    // Prepares the backend before the state reads from it: the connection and its event first,
    // then the link that shows the account in this workspace, and loadM365Data last. The active
    // workspace is set by hand because no session is started here.
    CalendarConnectionsFacade()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        const QString userId = backend.user.id;
        const auto loaded = backend.server().post(u"/_test/calendar_connections"_s,
            QJsonObject {
                {u"m365_connections"_s,
                    QJsonArray {QJsonObject {{u"id"_s, QString(u"m365-"_s + userId)}, {u"user_id"_s, userId},
                        {u"scope_granted"_s, u"Calendars.Read Mail.Read"_s}}}},
                {u"calendar_events"_s,
                    QJsonArray {QJsonObject {{u"id"_s, QString(u"ev-"_s + userId)}, {u"user_id"_s, userId}, {u"source"_s, u"m365"_s},
                        {u"source_uid"_s, u"series"_s}, {u"starts_at"_s, inHours(20)}, {u"ends_at"_s, inHours(21)},
                        {u"subject"_s, u"Quarterly review"_s}}}},
            });
        EXPECT_EQ(loaded.status, 200);
        // Shown in this workspace's inbox (the workspace list itself is not loaded here).
        backend.seed(u"workspace_account_links"_s,
            QJsonArray {QJsonObject {{u"workspace_id"_s, backend.workspace}, {u"account_kind"_s, u"m365"_s},
                {u"account_id"_s, QString(u"m365-"_s + userId)}, {u"user_id"_s, userId}}});
        backend.run(state.loadM365Data());
    }

    // The state keeps pointers to the members above it, so it stays last and is destroyed first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

// Checks the new task in three places: on the board, on the event it came from, and in the
// backend.
TEST_F(CalendarConnectionsFacade, ATaskFromASyncedEventShowsOnTheBoardAndOnASecondClient)
{
    ASSERT_TRUE(state.calendarState().m365Connection);
    const std::optional<QString> taskId = backend.run(state.createTaskFromM365Event(u"ev-"_s + backend.user.id));
    ASSERT_TRUE(taskId);
    const Node *task = state.findNodeById(*taskId);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title, u"Quarterly review"_s);
    // The event must carry the new task's id, as the link from event to task is what
    // seriesRuleForTask searches by.
    EXPECT_EQ(state.calendarState().m365Events.first().taskId, taskId);

    // A client of its own, signed in as the same user, shares no memory with the state. A row it
    // can read must have reached the backend.
    BackendClient second(BackendClient::Options {{QUrl(backend.server().baseUrl()), backend.server().anonKey()}});
    backend.run(second.signInWithPassword(backend.user.email, backend.user.password));
    const QJsonArray rows = backend.run(second.from(u"nodes"_s).eq(u"id"_s, *taskId).fetchAllPages(1000));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()[u"workspace_id"_s], backend.workspace);
}

TEST_F(CalendarConnectionsFacade, DisconnectingMicrosoft365TakesItsMailboxOutOfTheInbox)
{
    EmailMessage message;
    message.id = u"m365mail-1"_s;
    // This is the id mailboxAccounts gives its built entry, so the message counts as belonging to
    // the Microsoft 365 inbox.
    message.accountId = u"m365"_s;
    state.mailState().messages = {message};
    // Both sizes are checked before the disconnect; otherwise the empty lists afterwards would
    // prove nothing.
    ASSERT_EQ(state.emailMessages().size(), 1);
    ASSERT_EQ(state.mailboxAccounts().size(), 1);

    backend.run(state.disconnectM365());
    EXPECT_TRUE(state.emailMessages().isEmpty());
    // The message must leave the mail state too, not just the filtered view, which would be empty
    // anyway once the mailbox is gone.
    EXPECT_TRUE(state.mailState().messages.isEmpty());
    EXPECT_TRUE(state.mailboxAccounts().isEmpty());
    EXPECT_EQ(state.connectedCalendarCount(), 0);
}

} // namespace
} // namespace kirt
