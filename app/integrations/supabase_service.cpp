#include "integrations/supabase_service.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/deep_link_source.h"
#include "integrations/secret_store.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kirt {

SupabaseService &SupabaseService::instance()
{
    static SupabaseService service;
    return service;
}

QCoro::Task<void> SupabaseService::initialize()
{
    BackendConfig config = BackendConfig::fromBuild();
    co_await initialize(std::move(config));
}

QCoro::Task<void> SupabaseService::initialize(BackendConfig config)
{
    if (_client)
        co_return;
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    _ownSecrets = std::make_unique<SecretStore>(u"Kirt"_s, QDir(dataFolder).filePath(u"secrets"_s));
    co_await initialize(std::move(config), _ownSecrets.get());
}

QCoro::Task<void> SupabaseService::initialize(BackendConfig config, SecretStore *secrets)
{
    if (_client)
        co_return;
    _client = std::make_unique<BackendClient>(BackendClient::Options {std::move(config), secrets, {}});
    co_await _client->restoreSession();
    if (_client)
        watchIncomingLinks(*_client);
}

void SupabaseService::watchIncomingLinks(BackendClient &client)
{
    // The client takes the auth callbacks among the links (a confirmation, a reset, a guest's
    // e-mail); it leaves every other link to the app's own flows.
    DeepLinkSource &links = DeepLinkSource::instance();
    QObject::connect(&links, &DeepLinkSource::linkReceived, &client, [backend = &client](const QUrl &link) {
        backend->handleIncomingLink(link);
    });
    if (const std::optional<QUrl> &initial = links.initialLink())
        client.handleIncomingLink(*initial);
}

BackendClient *SupabaseService::client()
{
    return instance()._client.get();
}

BackendClient &SupabaseService::requireClient()
{
    if (BackendClient *backend = client())
        return *backend;
    throw BackendError(0, u"not_initialized"_s, u"The backend client is not initialised"_s);
}

BackendClient &SupabaseService::requireClient(BackendClient *client)
{
    return client ? *client : requireClient();
}

bool SupabaseService::isGuestSession()
{
    const BackendClient *backend = client();
    return backend && backend->isAnonymousSession();
}

bool SupabaseService::hasSession()
{
    const BackendClient *backend = client();
    return backend && backend->hasSession();
}

QMetaObject::Connection SupabaseService::listenPasswordRecovery(std::function<void()> callback)
{
    BackendClient *backend = client();
    if (!backend)
        return {};
    return QObject::connect(
        backend, &BackendClient::authStateChanged, backend, [callback = std::move(callback)](AuthChangeEvent event) {
            if (event == AuthChangeEvent::PasswordRecovery)
                callback();
        });
}

void SupabaseService::shutdown()
{
    SupabaseService &service = instance();
    service._client.reset();
    service._ownSecrets.reset();
}

bool SupabaseService::isFinalFailure(const BackendError &error)
{
    // A client that is gone, before the request or while it ran, answers no later attempt
    // either, and waiting for one would leave the call pending after its caller. A request
    // whose session changed under it would be tried again as another user.
    return error.code() == u"client_closed" || error.message() == u"ClientClosed"
        || error.code() == BackendClient::sessionChangedCode;
}

} // namespace kirt
