#pragma once

#include <QPointer>
#include <QString>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// Product funnel events and the example board of a guest.
class SupabasePlanStore {
public:
    // client defaults to the process's backend client.
    explicit SupabasePlanStore(BackendClient *client = nullptr);

    // Records a funnel step; a failure is logged and swallowed, so callers need not wait.
    QCoro::Task<void> logProductEvent(QString name);
    // Fills a guest's empty board with the example board of the language; the number of items
    // made (0 when the backend made none or answered something else).
    QCoro::Task<qint64> seedGuestBoard(QString languageCode);

private:
    BackendClient &client() const;

    QPointer<BackendClient> _client;
};

} // namespace kirt
