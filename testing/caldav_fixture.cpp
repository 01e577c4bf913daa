/*
 * Makes a throwaway TLS calendar server in a temporary folder and talks to it over HTTP, so that
 * tests meet real CalDAV answers. start() has to succeed first: it fills the folder with key,
 * certificate, configuration and password file, and sets the port that the addresses are built
 * from. The calendar calls then go through one blocking request helper, which trusts that same
 * certificate, while direct storing bypasses HTTP and writes into the server's storage folder. The
 * free functions at the end build sample iCalendar texts and register a calendar account with the
 * backend.
 */
#include "testing/caldav_fixture.h"

#include "testing/child_process.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt::testing {

namespace {

// Limits only the wait for the port to answer; making the certificate and launching the process
// have limits of their own in start().
constexpr int startTimeoutMs = 20000;

// Listening on port 0 lets the system pick an unused port. The probe closes as it goes out of
// scope, which frees the number for radicale to bind. Answers 0 when listening failed.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Replaces what the file held before. A short write counts as failure, as does a file that cannot
// be opened, for instance because its folder does not exist.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// 5 March 2024 becomes "20240305", a complete iCalendar date; callers append a time such as
// "T090000" to get a date with time.
QByteArray icsDate(const QDate &date)
{
    return date.toString(u"yyyyMMdd"_s).toLatin1();
}

} // namespace

// Defined here and not in the header, where QProcess is only declared: the unique_ptr member needs
// the complete type to delete it.
CaldavServer::CaldavServer() = default;

CaldavServer::~CaldavServer()
{
    // Runs before the members are destroyed, so the server has ended while its folder still
    // exists.
    stop();
}

QString CaldavServer::baseUrl() const
{
    // Uses the name "localhost", which the certificate covers. The port is 0 until start() has
    // chosen one.
    return u"https://localhost:%1/"_s.arg(_port);
}

QString CaldavServer::calendarUrl(const QString &calendar) const
{
    // For the user "alice" and the calendar "work" the path is /alice/work/; put() appends the
    // file name right after the last slash.
    return baseUrl() + _user + u'/' + calendar + u'/';
}

QString CaldavServer::certificateFile() const
{
    return _root.filePath(u"cert.pem"_s);
}

bool CaldavServer::start()
{
    if (!_root.isValid()) {
        ADD_FAILURE() << "no temporary folder for the CalDAV server";
        return false;
    }
    const QString key = _root.filePath(u"key.pem"_s);
    QProcess openssl;
    // Self-signed, so the certificate is also the authority that clients have to trust. "-nodes"
    // leaves the key without a passphrase, which nobody could type here.
    openssl.start(u"openssl"_s,
        {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s,
            u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
            u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, certificateFile()});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        ADD_FAILURE() << "openssl could not make the test certificate: " << openssl.readAllStandardError().constData();
        return false;
    }
    // Chosen again on each start, so addresses taken before a restart may no longer hold; the
    // collections folder stays the same.
    _port = freeLoopbackPort();
    const QString users = _root.filePath(u"users"_s);
    const QString collections = _root.filePath(u"collections"_s);
    const QString config = _root.filePath(u"radicale.conf"_s);
    // The rights type "owner_only" fits calendarUrl(), which places calendars below the user's own
    // name. The storage folder given here is the one storeDirectly() writes into.
    const QByteArray text = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(_port)
        + "\nssl = True\ncertificate = " + certificateFile().toUtf8() + "\nkey = " + key.toUtf8()
        + "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + users.toUtf8()
        + "\nhtpasswd_encryption = plain\ndelay = 0\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = "
        + collections.toUtf8() + "\n[web]\ntype = none\n[logging]\nlevel = critical\n";
    if (!writeFile(config, text) || !writeFile(users, (_user + u':' + _password + u'\n').toUtf8())) {
        ADD_FAILURE() << "could not write the CalDAV server's files";
        return false;
    }
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process->setStandardOutputFile(QProcess::nullDevice());
    // Has to come before start(), as the modifier runs in the child process before it executes
    // radicale.
    endWithTestProgram(*_process);
    _process->start(u"radicale"_s, {u"--config"_s, config});
    // Tells only that the program was launched; whether it accepts connections yet is found out by
    // the loop below.
    if (!_process->waitForStarted(10000)) {
        ADD_FAILURE() << "radicale did not start: " << _process->errorString().toStdString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // A plain TCP connection is enough as a sign of life; no TLS handshake or login is tried. Each
    // round uses a fresh socket and pauses briefly after a refusal.
    while (timer.elapsed() < startTimeoutMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, _port);
        if (probe.waitForConnected(200))
            return true;
        if (_process->state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    ADD_FAILURE() << "radicale does not answer on port " << _port;
    return false;
}

// Asks the server to end and kills it only after ten seconds without effect. Resetting the pointer
// makes a second call, such as the destructor's after an explicit stop, do nothing.
void CaldavServer::stop()
{
    if (!_process)
        return;
    if (_process->state() != QProcess::NotRunning) {
        _process->terminate();
        if (!_process->waitForFinished(10000)) {
            _process->kill();
            _process->waitForFinished(5000);
        }
    }
    _process.reset();
}

// Blocks until the reply has finished or the time is up, and answers the HTTP status. A refusal
// such as 404 is returned for the caller to judge; only a request without any HTTP status answers
// 0 and records a test failure. Needs an application object, since it runs an event loop.
int CaldavServer::request(const QByteArray &method, const QString &url, const QByteArray &body, const QByteArray &type,
    int timeoutMs, const QByteArray &depth)
{
    QNetworkAccessManager network;
    QNetworkRequest request {QUrl(url)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Added to the default authorities for this request only; without it the handshake would fail
    // on the self-signed certificate.
    tls.addCaCertificates(QSslCertificate::fromPath(certificateFile()));
    request.setSslConfiguration(tls);
    request.setRawHeader("Authorization", "Basic " + (_user + u':' + _password).toUtf8().toBase64());
    if (!type.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    if (!depth.isEmpty())
        request.setRawHeader("Depth", depth);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when this function returns
    // is dropped with it.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        ADD_FAILURE() << method.constData() << " " << url.toStdString() << ": " << reply->errorString().toStdString();
    delete reply;
    return status;
}

bool CaldavServer::createCalendar(const QString &calendar)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop>"
                            "<D:displayname>"
        + calendar.toUtf8()
        + "</D:displayname><C:supported-calendar-component-set><C:comp name=\"VEVENT\"/>"
          "</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>";
    // 201 means created; other answers give false.
    return request("MKCALENDAR", calendarUrl(calendar), body, "application/xml; charset=utf-8") == 201;
}

bool CaldavServer::put(const QString &calendar, const QString &fileName, const QByteArray &ics)
{
    const int status = request("PUT", calendarUrl(calendar) + fileName, ics, "text/calendar; charset=utf-8");
    // 201 stands for a new file, 204 for a replaced one.
    return status == 201 || status == 204;
}

bool CaldavServer::readCalendar(const QString &calendar, int timeoutMs)
{
    // Asks for the full calendar data with no time range, so the server has to go through every
    // event file.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<C:calendar-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
                            "<D:prop><D:getetag/><C:calendar-data/></D:prop><C:filter>"
                            "<C:comp-filter name=\"VCALENDAR\"><C:comp-filter name=\"VEVENT\"/></C:comp-filter>"
                            "</C:filter></C:calendar-query>";
    // Depth "1" extends the query to the files inside the collection; 207 is WebDAV's Multi-Status
    // answer.
    return request("REPORT", calendarUrl(calendar), body, "application/xml; charset=utf-8", timeoutMs, "1") == 207;
}

bool CaldavServer::storeDirectly(const QString &calendar, const QString &fileName, const QByteArray &ics)
{
    const QString folder = _root.filePath(u"collections/collection-root/"_s + _user + u'/' + calendar);
    // The folder is not made here: createCalendar() comes first, and an unknown calendar answers
    // false.
    return QDir(folder).exists() && writeFile(folder + u'/' + fileName, ics);
}

// For 5 March 2024 the rule yields 09:00 on the 5th, 6th and 7th. The second entry names
// 20240306T090000 in RECURRENCE-ID but starts at 20240306T150000; the third cancels
// 20240307T090000. RECURRENCE-ID has to hold the original start, and the UID has to be the same,
// or the entries would not replace occurrences of the series.
QByteArray dailySeriesIcs(const QDate &day)
{
    const QByteArray zone = ";TZID=Europe/Berlin:";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kirt tests//EN\r\n"
           "BEGIN:VEVENT\r\nUID:daily@test\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Daily\r\n"
           "DTSTART"
        + zone + icsDate(day) + "T090000\r\nDTEND" + zone + icsDate(day)
        + "T093000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:daily@test\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Daily (moved)\r\n"
          "RECURRENCE-ID"
        + zone + icsDate(day.addDays(1)) + "T090000\r\nDTSTART" + zone + icsDate(day.addDays(1)) + "T150000\r\nDTEND"
        + zone + icsDate(day.addDays(1))
        + "T153000\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:daily@test\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Daily\r\nSTATUS:CANCELLED\r\n"
          "RECURRENCE-ID"
        + zone + icsDate(day.addDays(2)) + "T090000\r\nDTSTART" + zone + icsDate(day.addDays(2))
        + "T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QByteArray allDayIcs(const QDate &day)
{
    // Without DTEND, an event whose start is a bare date lasts that one day.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kirt tests//EN\r\n"
           "BEGIN:VEVENT\r\nUID:day-off@test\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Day off\r\n"
           "DTSTART;VALUE=DATE:"
        + icsDate(day) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QString addCalendarAccount(LocalBackend &backend, const BackendUser &user, const QString &workspaceId,
    const QString &serverUrl, const QString &username, const QString &password)
{
    // The "Prefer" header makes the backend send back the inserted row, which is where the new id
    // is read from.
    const BackendReply row = backend.post(u"/rest/v1/calendar_accounts"_s,
        QJsonObject {{u"workspace_id"_s, workspaceId}, {u"name"_s, u"Calendar"_s}, {u"server_url"_s, serverUrl},
            {u"username"_s, username}},
        user.accessToken, {{"Prefer", "return=representation"}});
    if (row.status != 201 || row.array().isEmpty()) {
        ADD_FAILURE() << "the calendar account was refused: " << row.body.constData();
        return {};
    }
    const QString id = row.array().first()[u"id"_s].toString();
    // An empty password leaves the account without a stored secret.
    if (password.isEmpty())
        return id;
    const BackendReply secret = backend.rpc(u"set_account_secret"_s,
        {{u"p_kind"_s, u"calendar"_s}, {u"p_account_id"_s, id}, {u"p_secret"_s, password}}, user.accessToken);
    // A refused password records a failure, yet the id is still returned because the row exists by
    // now.
    if (secret.status != 200)
        ADD_FAILURE() << "the calendar password was refused: " << secret.body.constData();
    return id;
}

} // namespace kirt::testing
