// Fetches a calendar of 2,000 events (50 of them daily series) from a real CalDAV server on
// loopback through the local backend's calendar proxy, as a sync of one account does.
#include "caldav_service.h"

#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "testing/backend_fixture.h"
#include "testing/caldav_fixture.h"
#include "testing/run_task.h"

#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

// Builds a calendar in a CalDAV server, connects a local backend and a signed-in client to it,
// then times the fetch of that account's events. The setup stays outside the timed loop and
// depends on its order: the backend needs the server's certificate file, the account needs the
// backend's user and workspace, and the fetch needs the signed-in client. A server that fails to
// start or to read its calendar skips the benchmark instead of timing an empty fetch.
constexpr int eventCount = 2000;
constexpr int seriesCount = 50;

// Series start 40 days ago, before the 30-day look-back, so they have to be expanded into the
// window. Single events spread over days -30 to +59: i = 100 falls 20 days ago (100 % 90 = 10), at
// 11:00 (100 % 9 = 1), in room 4.
QByteArray event(int i)
{
    const QDate today = QDate::currentDate();
    const bool series = i < seriesCount;
    const QDate day = series ? today.addDays(-40) : today.addDays(-30 + i % 90);
    const QByteArray date = day.toString(u"yyyyMMdd"_s).toLatin1();
    const QByteArray hour = QByteArray::number(10 + i % 9);
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kirt bench//EN\r\nBEGIN:VEVENT\r\nUID:event-"
        + QByteArray::number(i) + "@bench\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Event " + QByteArray::number(i)
        + "\r\nLOCATION:Room " + QByteArray::number(i % 12) + "\r\nDTSTART;TZID=Europe/Berlin:" + date + "T" + hour
        + "0000\r\nDTEND;TZID=Europe/Berlin:" + date + "T" + hour + "3000\r\n"
        + (series ? QByteArray("RRULE:FREQ=DAILY\r\n") : QByteArray()) + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void BM_FetchCalendarThroughProxy(benchmark::State &state)
{
    kirt::testing::CaldavServer caldav;
    if (!caldav.start() || !caldav.createCalendar(u"big"_s)) {
        state.SkipWithError("the CalDAV server did not start");
        return;
    }
    for (int i = 0; i < eventCount; ++i)
        caldav.storeDirectly(u"big"_s, u"event-%1.ics"_s.arg(i), event(i));
    // The server's first reading of files stored behind its back is its own cost, not the sync's.
    if (!caldav.readCalendar(u"big"_s, 600000)) {
        state.SkipWithError("the CalDAV server did not read its calendar");
        return;
    }
    kirt::testing::LocalBackend server(QJsonObject {{u"proxy.extra_ca_file"_s, caldav.certificateFile()}});
    if (!server.start()) {
        state.SkipWithError("the local backend did not start");
        return;
    }
    const kirt::testing::BackendUser user = server.createUser();
    const QString workspace = server.personalWorkspace(user);
    const QString account = kirt::testing::addCalendarAccount(
        server, user, workspace, caldav.calendarUrl(u"big"_s), caldav.user(), caldav.password());

    QTemporaryDir dir;
    SecretStore secrets(u"kirt-bench"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly);
    kirt::testing::runTask(SupabaseService::instance().initialize({QUrl(server.baseUrl()), server.anonKey()}, &secrets));
    kirt::testing::runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));

    qsizetype items = 0;
    // fetchEvents turns a failure into an empty list, so an items counter of 0 means that the last
    // pass measured no calendar.
    for (auto _ : state) {
        items = kirt::testing::runTask(CaldavService::fetchEvents(account)).size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(items);
    // The client was given a pointer to secrets, so it is shut down before that local goes out of
    // scope.
    SupabaseService::shutdown();
}

} // namespace

BENCHMARK(BM_FetchCalendarThroughProxy)->Unit(benchmark::kMillisecond)->Iterations(3);
