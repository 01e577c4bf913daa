#pragma once

#include "integrations/backend_errors.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QMetaObject>

#include <chrono>
#include <functional>
#include <memory>

namespace kirt {

class BackendClient;
class SecretStore;
struct BackendConfig;

// The process's one door to the backend: sets the backend client up once at start and
// answers questions about the current session. Every member but initialize is static and
// reads the client's present state.
class SupabaseService {
public:
    static SupabaseService &instance();

    // Sets the client up with this build's backend, the secret store in the app's data folder
    // and the system's secret service, restores any stored session and starts handing the
    // incoming deep links to the client. Called once by the
    // entry point; a second call does nothing. Fails for a backend address the client refuses.
    QCoro::Task<void> initialize();
    // The same with a given backend.
    QCoro::Task<void> initialize(BackendConfig config);
    // The same with a given backend and secret store (the store is not owned).
    QCoro::Task<void> initialize(BackendConfig config, SecretStore *secrets);

    // The client; null before initialize.
    static BackendClient *client();
    // The client; throws BackendError ("not_initialized") before initialize.
    static BackendClient &requireClient();
    // The given client, or the process's one when null (stores take an optional client).
    static BackendClient &requireClient(BackendClient *client);

    // Runs operation up to three times, waiting 400 ms before the second attempt and 800 ms
    // before the third; the first result wins, the third failure is rethrown. The failure of a
    // closed client, or of a request whose session changed under it, is rethrown at once.
    template<typename T> static QCoro::Task<T> retryRefused(std::function<QCoro::Task<T>()> operation);

    // True when the session's user is an anonymous (guest) user; false without a session or
    // before initialize.
    static bool isGuestSession();
    // True when the client holds a session; false before initialize.
    static bool hasSession();
    // Calls callback each time a password-reset link of ours opens a session. The returned
    // connection is the subscription (disconnect it to stop); it is invalid before
    // initialize.
    static QMetaObject::Connection listenPasswordRecovery(std::function<void()> callback);

    // Frees the client (the end of the process, and tests that start afresh).
    static void shutdown();

private:
    SupabaseService() = default;
    // True for a failure that no later attempt can mend.
    static bool isFinalFailure(const BackendError &error);
    // Hands every incoming link, the one the app started with first, to the client.
    static void watchIncomingLinks(BackendClient &client);
    std::unique_ptr<SecretStore> _ownSecrets;
    std::unique_ptr<BackendClient> _client;
};

template<typename T> QCoro::Task<T> SupabaseService::retryRefused(std::function<QCoro::Task<T>()> operation)
{
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            co_return co_await operation();
        } catch (const BackendError &error) {
            if (attempt >= attempts || isFinalFailure(error))
                throw;
        } catch (...) {
            if (attempt >= attempts)
                throw;
        }
        co_await Clock::current().delay(std::chrono::milliseconds(400 * attempt));
    }
}

} // namespace kirt
