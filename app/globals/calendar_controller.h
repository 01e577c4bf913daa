#pragma once

#include "globals/state_callbacks.h"

#include <QJsonArray>
#include <QString>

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
struct CalendarState;
struct CaldavEventItem;
struct EmailAccount;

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

    CalendarController(SupabaseCalendarStore &calendarStore, SupabaseMailStore &mailStore, CalendarState &calendar,
        GoogleCalendars &google, MailState &mail, WorkspaceAccountLinks &links, StateCallbacks callbacks,
        MailSync mailSync = {});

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

    // The "meetings" rows of an account's fetched events, in the fetched order. A uid seen
    // before in the same list gets its position appended to its id, so no row overwrites another.
    static QJsonArray meetingRows(const CalendarAccount &account, const QList<CaldavEventItem> &events);

private:
    void replaceAccount(const CalendarAccount &account);
    // The cached account of that id as it is now, or none when it is gone.
    std::optional<CalendarAccount> cachedAccount(const QString &accountId) const;
    qint64 loadGeneration() const;
    // The user or the load generation changed since a read began: its result is dropped.
    bool sessionMoved(const QString &userId, qint64 generation) const;
    QCoro::Task<void> refreshAfterVisibilityChange(QString kind, QString accountId);
    std::optional<QString> activeWorkspace() const;

    SupabaseCalendarStore &_calendarStore;
    SupabaseMailStore &_mailStore;
    CalendarState &_calendar;
    GoogleCalendars &_google;
    MailState &_mail;
    WorkspaceAccountLinks &_links;
    StateCallbacks _callbacks;
    MailSync _mailSync;
    // Reads and writes may still answer after the controller is gone (at sign-out or close):
    // every wait checks this before it touches the controller again.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kirt
