#pragma once

#include "testing/backend_fixture.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace kirt::testing {

// Runs a real CalDAV server (Radicale) for integration tests: on a free loopback port, over TLS
// with a certificate made for "localhost" and 127.0.0.1, with a fresh folder and a password file
// holding one user. The backend trusts the certificate through its "proxy.extra_ca_file" setting.
//
//   CaldavServer caldav;
//   ASSERT_TRUE(caldav.start());
//   ASSERT_TRUE(caldav.createCalendar(u"work"_s));
//   ASSERT_TRUE(caldav.put(u"work"_s, u"standup.ics"_s, icsText));
//   LocalBackend backend({{u"proxy.extra_ca_file"_s, caldav.certificateFile()}});
//
// The destructor stops the server and removes the folder.
class CaldavServer {
public:
    CaldavServer();
    ~CaldavServer();
    CaldavServer(const CaldavServer &) = delete;
    CaldavServer &operator=(const CaldavServer &) = delete;

    // Makes the certificate, writes the configuration and starts the server; waits until it
    // answers. False (with a test failure recorded) when it did not come up.
    bool start();
    void stop();

    quint16 port() const { return _port; }
    // "https://localhost:<port>/", the address a user types for the whole account.
    QString baseUrl() const;
    // The address of one of the user's calendars, with a trailing slash.
    QString calendarUrl(const QString &calendar) const;
    // The server's certificate (PEM), its own issuer.
    QString certificateFile() const;
    const QString &user() const { return _user; }
    const QString &password() const { return _password; }

    // Makes a calendar collection of events (MKCALENDAR).
    bool createCalendar(const QString &calendar);
    // Stores one iCalendar file in a calendar (PUT), replacing one of the same name.
    bool put(const QString &calendar, const QString &fileName, const QByteArray &ics);
    // Writes iCalendar files straight into a calendar's folder, for tests that need thousands
    // of them; the server reads them on its next request.
    bool storeDirectly(const QString &calendar, const QString &fileName, const QByteArray &ics);
    // Reads every event of a calendar once (a REPORT), waiting up to timeoutMs. The server reads
    // files stored directly only on the first request that needs them, which is slow for
    // thousands; benchmarks call this first so that they measure a server with its cache filled.
    bool readCalendar(const QString &calendar, int timeoutMs);

private:
    int request(const QByteArray &method, const QString &url, const QByteArray &body, const QByteArray &type,
        int timeoutMs = 20000, const QByteArray &depth = {});

    QTemporaryDir _root;
    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
    QString _user = QStringLiteral("alice");
    QString _password = QStringLiteral("calendar-pass-4f9c");
};

// iCalendar files for tests, one VCALENDAR each. A daily event "Daily" (uid "daily@test") at
// 09:00 to 09:30 Berlin time on three days from day, the second moved to 15:00 ("Daily
// (moved)") and the third cancelled; an all-day event "Day off" (uid "day-off@test") on day.
QByteArray dailySeriesIcs(const QDate &day);
QByteArray allDayIcs(const QDate &day);

// Makes a "calendar_accounts" row of the user in the workspace and, when a password is given,
// stores it on the server with "set_account_secret". Answers the account's id ("" with a test
// failure recorded when the server refused).
QString addCalendarAccount(LocalBackend &backend, const BackendUser &user, const QString &workspaceId,
    const QString &serverUrl, const QString &username, const QString &password);

} // namespace kirt::testing
