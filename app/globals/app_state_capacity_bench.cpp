// Today's capacity on a workspace of 10,000 nodes with 500 meetings over 14 days: the free
// minutes and the fitting set after a meeting changed, the throughput after the node list was
// replaced, the outlook, and the composition of the meetings and the mailboxes that the
// calendar, mail and time-rail views read. Each should stay within one frame (16 ms).
#include "functions/insights.h"
#include "functions/throughput.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "models/email_account.h"
#include "models/email_message.h"
#include "models/m365_connection.h"
#include "models/meeting.h"
#include "models/workspace_account_link.h"

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int kNodes = 10000;
// The first 1,500 nodes have no parent; the others hang below them.
constexpr int kRoots = 1500;
constexpr int kMeetings = 500;
constexpr int kMeetingDays = 14;
constexpr int kMessages = 3000;

// Properties follow from the index with differing divisors, so the mix of kinds, states and dates
// is the same in each run, relative to the current day.
QList<Node> makeBoard()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    QList<Node> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        Node node;
        node.id = u"node-%1"_s.arg(i);
        node.title = u"Work item %1"_s.arg(i);
        node.kind = i % 11 == 0 ? u"note"_s : u"task"_s;
        node.facets = {node.kind};
        node.createdAt = now.addDays(-(i % 90));
        node.updatedAt = node.createdAt;
        node.touchedAt = node.createdAt;
        node.status = i % 9 == 0 ? u"done"_s : u"open"_s;
        // Completions lie 1 to 60 days back at 11:00, well inside the twelve weeks that the
        // throughput reads.
        if (node.status == u"done")
            node.completedAt = QDateTime(today.addDays(-(i % 60) - 1), QTime(11, 0));
        // The index is a multiple of five here, so deadlines fall 0, 5, 10 and so on up to 35 days
        // ahead.
        if (i % 5 == 0)
            node.deadline = QDateTime(today.addDays(i % 40), QTime(17, 0));
        // Due dates run from five days ago to seven days ahead, so some are overdue.
        if (i % 3 == 0)
            node.dueDate = QDateTime(today.addDays(i % 15 - 5), QTime(9, 0));
        // Every thirteenth node stays without an effort; the others get 5 to 124 minutes.
        if (i % 13 != 0)
            node.estimateMin = 5 + i % 120;
        if (i >= kRoots) {
            // Builds three levels. Nodes 1500 to 5999 hang below the roots, three to each: root 0
            // gets 1500, 3000 and 4500. From 6000 on the parent is one of those children, as in
            // 1500 + 6000 % 4500 = 3000.
            const int parent = i < 4 * kRoots ? i % kRoots : kRoots + (i % (3 * kRoots));
            node.parentId = u"node-%1"_s.arg(parent);
        }
        nodes.append(node);
    }
    return nodes;
}

// Spreads the meetings round robin, which gives each of the 14 days 35 or 36 of them.
QList<Meeting> makeMeetings()
{
    const QDate today = QDate::currentDate();
    QList<Meeting> meetings;
    meetings.reserve(kMeetings);
    for (int i = 0; i < kMeetings; ++i) {
        Meeting meeting;
        meeting.id = u"meeting-%1"_s.arg(i);
        meeting.title = u"Meeting %1"_s.arg(i % 40);
        meeting.uid = u"uid-%1"_s.arg(i);
        const QDate day = today.addDays(i % kMeetingDays);
        // Starts fall on quarter hours from 07:00 to 17:45 and lengths are 15, 30, 45 or 60
        // minutes, so many meetings overlap and some lie outside usual work hours.
        meeting.startTime = QDateTime(day, QTime(7 + i % 11, (i * 15) % 60));
        meeting.endTime = meeting.startTime.addSecs(60 * (15 + 15 * (i % 4)));
        meeting.isTentative = i % 17 == 0;
        meetings.append(meeting);
    }
    return meetings;
}

// One workspace with board, meetings and mail. The benchmarks build it before their loop, so the
// setup is not timed.
struct Loaded {
    Loaded()
    {
        state._setActiveWorkspaceId(u"ws"_s);
        state.calendarState().meetings = makeMeetings();
        state._nodes(makeBoard());
        state.toggleTodayCapacityOutline();

        EmailAccount imap;
        imap.id = u"imap"_s;
        imap.workspaceId = u"ws"_s;
        state.mailState().accounts = {imap};
        M365Connection connection;
        connection.id = u"m365-conn"_s;
        // The mail scope and the link below make the Microsoft inbox count as a mailbox of this
        // workspace, so the mailbox benchmark has two sources to merge.
        connection.scopeGranted = u"Mail.Read"_s;
        state.calendarState().m365Connection = connection;
        WorkspaceAccountLink link;
        link.workspaceId = u"ws"_s;
        link.accountKind = u"m365"_s;
        link.accountId = u"m365-conn"_s;
        state.accountLinks().replaceAll(QList<WorkspaceAccountLink> {link});
        QList<EmailMessage> messages;
        for (int i = 0; i < kMessages; ++i) {
            EmailMessage message;
            message.id = u"message-%1"_s.arg(i);
            // A third of the messages, 1,000 of 3,000, belong to the Microsoft inbox.
            message.accountId = i % 3 == 0 ? u"m365"_s : u"imap"_s;
            messages.append(message);
        }
        state.mailState().messages = messages;
        // Everything memoised is in place, as after the first frame.
        state.todayFittingNodeIds();
        state.throughput();
    }
    // Declared before the state, which keeps a pointer to it, and so destroyed after it.
    AppMessenger messenger;
    AppState state {{.messenger = &messenger}};
};

// A meeting moved: the free minutes differ, so the fitting is computed again.
void BM_CapacityAndFittingAfterAMeetingMoved(benchmark::State &bench)
{
    Loaded ws;
    int round = 0;
    for (auto _ : bench) {
        // Edited in place, so the number of meetings stays the same and the throughput memo holds;
        // the time measured is that of the meetings and the fitting.
        Meeting &moved = ws.state.calendarState().meetings.first();
        moved.startTime = QDateTime(QDate::currentDate(), QTime(9 + round % 6, 0));
        // Lengths cycle from 30 to 59 minutes. The round goes up only here, after the start time
        // has used it.
        moved.endTime = moved.startTime.addSecs(1800 + 60 * (round++ % 30));
        benchmark::DoNotOptimize(ws.state.totalFreeMinutesToday());
        benchmark::DoNotOptimize(ws.state.todayFittingNodeIds().size());
    }
}
BENCHMARK(BM_CapacityAndFittingAfterAMeetingMoved)->Unit(benchmark::kMillisecond);

// What the board reads on a rebuild with nothing changed.
void BM_CapacityReadUnchanged(benchmark::State &bench)
{
    Loaded ws;
    // The fitting comes from the memo, but each of the three calls still works out the free
    // minutes to check it.
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ws.state.totalFreeMinutesToday());
        benchmark::DoNotOptimize(ws.state.todayFittingNodeIds().size());
        benchmark::DoNotOptimize(ws.state.todayOutsideCapacityIds().size());
    }
}
BENCHMARK(BM_CapacityReadUnchanged)->Unit(benchmark::kMillisecond);

// The fitting alone over the kept ranking.
void BM_FittingSet(benchmark::State &bench)
{
    Loaded ws;
    for (auto _ : bench) {
        // The throughput memo stays, so the pace costs next to nothing here.
        ws.state._invalidateFitting();
        benchmark::DoNotOptimize(ws.state.todayFittingNodeIds().size());
    }
}
BENCHMARK(BM_FittingSet)->Unit(benchmark::kMillisecond);

// Twelve weeks of throughput over the 10,000 nodes, as after the list was replaced.
void BM_Throughput(benchmark::State &bench)
{
    Loaded ws;
    for (auto _ : bench) {
        // Without this drop each round after the first would only compare the key.
        ws.state._invalidateThroughput();
        benchmark::DoNotOptimize(ws.state.throughput().dataDays);
    }
}
BENCHMARK(BM_Throughput)->Unit(benchmark::kMillisecond);

void BM_Outlook(benchmark::State &bench)
{
    Loaded ws;
    // The outlook has no memo of its own, so each round walks all nodes and composes the meetings;
    // only the throughput is reused.
    for (auto _ : bench)
        benchmark::DoNotOptimize(ws.state.outlook().risks.size());
}
BENCHMARK(BM_Outlook)->Unit(benchmark::kMillisecond);

void BM_ComposeMeetings(benchmark::State &bench)
{
    Loaded ws;
    // One round composes both lists, so the time is that of two compositions.
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ws.state.meetings().size());
        benchmark::DoNotOptimize(ws.state.availabilityMeetings().size());
    }
}
BENCHMARK(BM_ComposeMeetings)->Unit(benchmark::kMillisecond);

void BM_MailboxesAndMessages(benchmark::State &bench)
{
    Loaded ws;
    // The time is the sum of all three reads, not that of one.
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ws.state.mailboxAccounts().size());
        benchmark::DoNotOptimize(ws.state.emailMessages().size());
        benchmark::DoNotOptimize(ws.state.connectedCalendarCount());
    }
}
BENCHMARK(BM_MailboxesAndMessages)->Unit(benchmark::kMillisecond);

} // namespace
