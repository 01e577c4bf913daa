#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// Records work on a task through the backend: a logged work session, and the "started" mark.
class SupabaseTaskSessionStore {
public:
    // client defaults to the process's backend client.
    explicit SupabaseTaskSessionStore(BackendClient *client = nullptr);

    // The reply of "log_task_session" when it is an object. Failures are logged and rethrown.
    QCoro::Task<std::optional<QJsonObject>> logSession(QString nodeId, qint64 minutes,
        std::optional<QDateTime> nextDate, std::optional<QString> note, std::optional<qint64> remainingMinutes,
        QDate workedOn);
    // The reply of "set_node_started" when it is an object. Failures are logged and rethrown.
    QCoro::Task<std::optional<QJsonObject>> setStarted(QString nodeId, bool started);

    // The parameters of "log_task_session".
    static QJsonObject sessionParameters(const QString &nodeId, qint64 minutes,
        const std::optional<QDateTime> &nextDate, const std::optional<QString> &note,
        const std::optional<qint64> &remainingMinutes, const QDate &workedOn);

private:
    BackendClient &client() const;

    QPointer<BackendClient> _client;
};

} // namespace kirt
