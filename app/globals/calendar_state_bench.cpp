// Composing the meetings of a workspace from three sources, as every read of the day plan does.

#include "globals/calendar_state.h"
#include "globals/google_calendars.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The state is built once, outside the timed loop. Each iteration then turns the Google events
// into meetings and merges the three lists, since a read pays for both.
void composeFromThreeSources(benchmark::State &bench)
{
    // The argument is the total over the three sources: 5000 / 3 gives 1666 each, so 4998 entries
    // in all.
    const int perSource = int(bench.range(0)) / 3;
    const QDateTime start(QDate(2025, 3, 3), QTime(8, 0));
    CalendarState state;
    CalendarAccount account;
    account.id = u"acc-1"_s;
    state.accounts = {account};
    state.m365Connection = M365Connection {u"m365-1"_s, u"user-1"_s};
    QList<CalendarEventItem> googleEvents;
    GoogleConnection connection;
    connection.id = u"g-1"_s;
    for (int i = 0; i < perSource; ++i) {
        // Entries follow one another without a gap: number 3 starts 5400 seconds after 08:00, at
        // 09:30.
        const QDateTime at = start.addSecs(qint64(i) * 1800);
        Meeting meeting;
        meeting.id = u"cal-"_s + QString::number(i);
        meeting.calendarAccountId = u"acc-1"_s;
        meeting.uid = u"uid-"_s + QString::number(i);
        meeting.startTime = at;
        meeting.endTime = at.addSecs(1800);
        state.meetings.append(meeting);
        for (const QString &source : {u"m365"_s, u"google"_s}) {
            CalendarEventItem event;
            event.id = source + QString::number(i);
            event.source = source;
            // Every tenth occurrence is the same as a CalDAV one.
            event.sourceUid = i % 10 == 0 ? meeting.uid.value() : source + u"-uid-"_s + QString::number(i);
            event.startsAt = at;
            event.instanceStart = at;
            event.endsAt = at.addSecs(1800);
            // The part before the first colon has to equal the id of the connection above, or the
            // event would belong to no known connection.
            event.graphEventId = u"g-1:primary:"_s + QString::number(i);
            (source == u"m365"_s ? state.m365Events : googleEvents).append(event);
        }
    }
    GoogleCalendars google;
    google.replaceAll({connection}, googleEvents);
    const auto shown = [](const QString &) { return true; };
    for (auto _ : bench) {
        const QList<Meeting> googleMeetings = google.meetings(u"Google event"_s, false, shown);
        // Indices 0, 10 and so on up to 1660 repeat a CalDAV uid and start, 167 in each of the
        // other two sources, so 4998 - 334 = 4664 meetings remain.
        const QList<Meeting> meetings =
            state.compose(u"ws-1"_s, false, googleMeetings, shown, true, u"Microsoft 365 event"_s);
        benchmark::DoNotOptimize(meetings.size());
    }
}
BENCHMARK(composeFromThreeSources)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
