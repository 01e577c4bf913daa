#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// The backend side of the connected calendars: CalDAV accounts and their meetings, the events
// the backend syncs from Google and Microsoft 365, the connections, the series rules, the
// per-workspace account links and the server-side password of an account. It only moves rows
// and keeps no state; failures pass on unchanged (only the link load degrades to null).
class SupabaseCalendarStore {
public:
    // client defaults to the process's backend client.
    explicit SupabaseCalendarStore(BackendClient *client = nullptr);

    QCoro::Task<QJsonArray> loadOwnCalendarAccounts(QString userId);
    // A row without "id" creates an account; the stored row is the answer.
    QCoro::Task<QJsonObject> upsertCalendarAccount(QJsonObject row);
    QCoro::Task<void> deleteCalendarAccount(QString accountId);
    QCoro::Task<void> setCalendarAvailability(QString accountId, bool useForAvailability);
    // Keeps the password on the backend; answers the stored secret's id.
    QCoro::Task<QString> setCalendarSecret(QString accountId, QString password);

    QCoro::Task<QJsonArray> loadMeetings(QString workspaceId);
    QCoro::Task<QJsonArray> loadMeetingsForCalendarAccounts(QStringList accountIds);
    // Makes the account's meetings in the workspace exactly the given rows. The new rows are
    // written first and only the stale ones deleted after, so a refused write leaves the old
    // meetings (and the busy time they stand for) in place.
    QCoro::Task<void> replaceCalendarMeetings(QString workspaceId, QString accountId, QJsonArray rows);

    // The user's synced events from 30 days ago to 90 days ahead, read in pages of 1000.
    QCoro::Task<QJsonArray> loadCalendarEvents(QString userId);

    QCoro::Task<QJsonArray> loadGoogleConnections(QString userId);
    // Sends only the arguments given; with neither, nothing is sent.
    QCoro::Task<void> updateGoogleConnection(QString connectionId,
        std::optional<QStringList> calendarIds = std::nullopt, std::optional<bool> useForAvailability = std::nullopt);
    QCoro::Task<void> setGoogleDetails(QString connectionId, std::optional<QString> name, QString color);

    QCoro::Task<std::optional<QJsonObject>> loadM365Connection(QString userId);
    QCoro::Task<void> setM365Details(QString connectionId, std::optional<QString> name, QString color);
    QCoro::Task<void> setM365Availability(QString connectionId, bool useForAvailability);
    QCoro::Task<void> deleteM365Connection(QString connectionId);

    QCoro::Task<QJsonArray> loadSeriesRules(QString userId);
    QCoro::Task<QJsonObject> upsertSeriesRule(QJsonObject row);
    QCoro::Task<void> deleteSeriesRule(QString ruleId);
    // The number of tasks the backend made from the rules (0 for any other answer).
    QCoro::Task<qint64> applySeriesRules();

    // Null after a failure (logged), so callers can tell "no links" from "unknown".
    QCoro::Task<std::optional<QJsonArray>> loadAccountLinks(QString userId);
    QCoro::Task<void> upsertAccountLink(QJsonObject row);
    QCoro::Task<void> deleteAccountLink(QString accountId, QString accountKind, QString workspaceId);

    // The id of the task the backend made from the event, or null.
    QCoro::Task<std::optional<QString>> createTaskFromEvent(QString eventId, QString workspaceId);

    // Calls one of the backend's calendar functions; answers its JSON, a text answer as a JSON
    // text, and null without a body. A status outside 2xx throws EdgeFunctionError.
    QCoro::Task<QJsonValue> callFunction(QString name, std::optional<QJsonObject> body);

    // Rows with the same "id" folded into one: the last content at the first position.
    static QJsonArray distinctById(const QJsonArray &rows);

private:
    BackendClient &client() const;
    QCoro::Task<std::optional<QJsonArray>> fetchAccountLinks(QString userId);

    QPointer<BackendClient> _client;
};

} // namespace kirt
