#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
class SyncCoordinator;

// The user's row of cloud preferences ("user_preferences") and the interface language kept in
// the user's metadata. Saves name only the columns they change; the others keep their values.
class SupabasePreferencesStore {
public:
    // client and sync default to the process's backend client and coordinator.
    explicit SupabasePreferencesStore(BackendClient *client = nullptr, SyncCoordinator *sync = nullptr);

    // The user's row, or none; tried three times (after 400 and 800 ms) before it fails.
    QCoro::Task<std::optional<QJsonObject>> loadUserPreferences(QString userId);
    // Upserts the given columns with "user_id" and "updated_at" through the sync guard; does
    // nothing without a signed-in user.
    QCoro::Task<void> saveUserPreferences(QJsonObject values);
    // Writes the language into the user's metadata when it differs from the stored one.
    QCoro::Task<void> syncLanguageMetadata(QString code);

private:
    BackendClient &client() const;
    SyncCoordinator &sync() const;

    QPointer<BackendClient> _client;
    QPointer<SyncCoordinator> _sync;
};

} // namespace kirt
