#pragma once

#include "globals/state_callbacks.h"

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class GoogleCalendars;
class MailState;
class SupabaseCalendarStore;
class SupabaseMailStore;
class WorkspaceAccountLinks;
struct CalendarAccount;
struct CalendarSeriesRule;
struct CalendarState;
struct GoogleCalendarInfo;
struct CaldavEventItem;
struct EmailAccount;
struct Meeting;
struct WorkspaceAccountLink;

// Applies the user's calendar actions and the calendar steps of the load: the CalDAV accounts
// (with their passwords kept only on the backend), the sync of an account's events into
// meetings, the meetings of the active workspace, availability, and the home links of new
// accounts. Writes the calendar state, the mail state's account list and the account links;
// reaches the backend through the stores. No operation throws to its caller: failures are
// reported through the callbacks.
class CalendarController {
public:
    // The mail syncs a newly shown mail account or Microsoft 365 inbox asks for.
    struct MailSync {
        std::function<QCoro::Task<void>(EmailAccount account)> syncEmailAccount;
        std::function<QCoro::Task<void>()> syncM365Mail;
    };

    // What the connected calendars and the series rules reach beyond the calendar state. Each
    // member may be left empty: the browser then is the desktop's, a sync result without a
    // snack-bar host shows only as the success text, and nothing else happens.
    struct Services {
        // Reloads the active workspace's nodes, so tasks the backend made show.
        std::function<QCoro::Task<void>()> reloadNodes;
        std::function<bool(const QUrl &)> openUrl;
        // A floating snack bar on whatever screen is open.
        std::function<void(const QString &text, const QColor &background)> showSnackBar;
        // A Google ("google") or Microsoft 365 ("m365") sign-in was started at that address, so
        // that the link it comes back with is taken.
        std::function<void(const QString &provider, const QUrl &authorizeUrl)> connectStarted;
    };

    CalendarController(SupabaseCalendarStore &calendarStore, SupabaseMailStore &mailStore, CalendarState &calendar,
        GoogleCalendars &google, MailState &mail, WorkspaceAccountLinks &links, StateCallbacks callbacks,
        MailSync mailSync = {}, Services services = {});

    QCoro::Task<void> reloadAccountsAndLinks();
    QCoro::Task<void> loadAccountLinks();
    // Does not notify; its callers do.
    QCoro::Task<void> reloadMeetings();
    QCoro::Task<void> syncCalendarAccount(CalendarAccount account);
    QCoro::Task<void> addCalendarAccount(QString accountType, QString color, QString name, QString password,
        QString serverUrl, QString username);
    QCoro::Task<void> updateCalendarAccount(QString accountType, QString color, QString accountId, bool isActive,
        QString name, std::optional<QString> password, QString serverUrl, QString username);
    QCoro::Task<void> deleteCalendarAccount(QString accountId);
    QCoro::Task<void> setCalendarAvailability(QString accountId, bool useForAvailability);
    // Shows or hides an account of any kind ("calendar", "email", "google", "m365") in a
    // workspace; calendar: none for both inbox and calendar, true for the calendar only, false
    // for the inbox only. A failed save puts the links back as they were.
    QCoro::Task<void> setAccountShown(
        QString kind, QString accountId, QString workspaceId, bool shown, std::optional<bool> calendar);
    void addHomeLink(const QString &kind, const QString &accountId);
    void reportError(const QString &where, const std::exception_ptr &error,
        const std::optional<QString> &userKey = std::nullopt);

    // --- Google calendars and the Microsoft 365 connection
    QCoro::Task<void> loadGoogleData();
    QCoro::Task<void> requestGoogleSync(QString connectionId);
    bool isGoogleSyncing(const QString &connectionId) const;
    // None when the backend gave no list.
    QCoro::Task<std::optional<QList<GoogleCalendarInfo>>> listGoogleCalendars(QString connectionId);
    // An empty choice is never stored.
    QCoro::Task<void> setGoogleCalendars(QString connectionId, QStringList calendarIds);
    QCoro::Task<void> setGoogleDetails(QString connectionId, QString name, QString color);
    QCoro::Task<void> setGoogleAvailability(QString connectionId, bool useForAvailability);
    // True once the connection is gone; a failure is reported here and answers false, so a
    // caller tells of the disconnect only when it happened.
    QCoro::Task<bool> disconnectGoogle(QString connectionId);
    QCoro::Task<void> startGoogleAuth();
    QCoro::Task<void> loadM365Data();
    QCoro::Task<void> requestM365SyncManual();
    QCoro::Task<void> setM365Details(QString name, QString color);
    QCoro::Task<void> setM365Availability(bool useForAvailability);
    // As disconnectGoogle; false also when there is no connection.
    QCoro::Task<bool> disconnectM365();
    QCoro::Task<void> startM365Auth();
    // A silent run syncs only the CalDAV accounts and shows nothing.
    QCoro::Task<void> syncAllCalendars(bool silent = false);

    // --- Series rules and tasks from synced events
    QCoro::Task<void> loadSeriesRules();
    // True when saved; the backend then applies the rules.
    QCoro::Task<bool> saveSeriesRule(CalendarSeriesRule rule);
    QCoro::Task<void> deleteSeriesRule(QString ruleId);
    // The new task's id; the event may come from either synced source.
    QCoro::Task<std::optional<QString>> createTaskFromM365Event(QString eventId);

    // The failure a "google-sync" answer reports in its first result, or "" for success.
    static QString googleSyncError(const QJsonValue &reply);
    // The sign-in address of an "m365-auth-start" answer: "authorize_url", else "url", or the
    // answer itself when it is a text; "" otherwise.
    static QString m365AuthorizeUrl(const QJsonValue &reply);

    // The "meetings" rows of an account's fetched events, in the fetched order. A uid seen
    // before in the same list gets its position appended to its id, so no row overwrites another.
    static QJsonArray meetingRows(const CalendarAccount &account, const QList<CaldavEventItem> &events);

private:
    void replaceAccount(const CalendarAccount &account);
    // Puts back what a refused removal of a CalDAV account took from the view.
    void _restoreCalendarAccount(const std::optional<CalendarAccount> &account, qsizetype position,
        const QList<Meeting> &meetings, const QList<WorkspaceAccountLink> &links);
    // The cached account of that id as it is now, or none when it is gone.
    std::optional<CalendarAccount> cachedAccount(const QString &accountId) const;
    qint64 loadGeneration() const;
    // The user or the load generation changed since a read began: its result is dropped.
    bool sessionMoved(const QString &userId, qint64 generation) const;
    QCoro::Task<void> refreshAfterVisibilityChange(QString kind, QString accountId);
    std::optional<QString> activeWorkspace() const;
    QString text(const QString &key, const QList<std::pair<QString, QVariant>> &params = {}) const;
    QCoro::Task<QString> runGoogleSync(QString connectionId);
    QCoro::Task<QString> runM365Sync();
    QCoro::Task<void> awaitM365SyncResult(std::optional<QDateTime> before);
    void showSyncResult(const QString &text, bool success);
    QCoro::Task<void> applySeriesRules();
    bool openExternal(const QString &provider, const QUrl &address);

    SupabaseCalendarStore &_calendarStore;
    SupabaseMailStore &_mailStore;
    CalendarState &_calendar;
    GoogleCalendars &_google;
    MailState &_mail;
    WorkspaceAccountLinks &_links;
    StateCallbacks _callbacks;
    MailSync _mailSync;
    Services _services;
    // Reads and writes may still answer after the controller is gone (at sign-out or close):
    // every wait checks this before it touches the controller again.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kirt
