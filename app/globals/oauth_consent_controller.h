#pragma once

#include "globals/state_callbacks.h"
#include "models/oauth_connection.h"
#include "models/oauth_consent_request.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class SupabaseOAuthConsentStore;

// The consent screen's request from an assistant client, its approval or denial, and the list
// of clients the user has let in, each with its write permission.
class OAuthConsentController {
public:
    OAuthConsentController(SupabaseOAuthConsentStore &store, StateCallbacks callbacks);
    ~OAuthConsentController();

    const std::optional<OAuthConsentRequest> &request() const { return _request; }
    bool loading() const { return _loading; }
    bool busy() const { return _busy; }
    // The translation key of the last consent failure, "" when none.
    const QString &errorKey() const { return _errorKey; }
    const QList<OAuthConnection> &connections() const { return _connections; }
    bool connectionsLoaded() const { return _connectionsLoaded; }
    bool connectionsBusy() const { return _connectionsBusy; }

    // Loads the request; an id of the wrong form is refused without asking the backend. Only
    // the last load started applies.
    QCoro::Task<void> load(QString authorizationId);
    // The address to send the browser to, or "" (nothing to decide, already running, failed).
    QCoro::Task<QString> approve(bool canWrite);
    QCoro::Task<QString> deny();
    QCoro::Task<void> loadConnections();
    // True when the client was revoked; the list is read again either way.
    QCoro::Task<bool> disconnect(QString clientId);
    QCoro::Task<bool> setCanWrite(QString clientId, bool canWrite);
    // Back to the start; running loads drop their results. No notification.
    void clear();

private:
    void _reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey = std::nullopt);

    SupabaseOAuthConsentStore &_store;
    StateCallbacks _callbacks;
    std::optional<OAuthConsentRequest> _request;
    bool _loading = false;
    bool _busy = false;
    QString _errorKey;
    qint64 _loadGeneration = 0;
    QList<OAuthConnection> _connections;
    bool _connectionsLoaded = false;
    bool _connectionsBusy = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kirt
