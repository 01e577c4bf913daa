#pragma once

#include "integrations/supabase_preferences_store.h"
#include "support/liveness.h"

#include <QByteArray>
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
struct AuthResponse;

// The signed-in user's own account: sign-in and sign-up, the mails of the auth service,
// password and profile, a guest's way to an e-mail account, the administrator right, the
// avatar picture and the deletion of the account. Auth errors pass through with their codes,
// which the screens turn into texts.
class SupabaseAccountStore {
public:
    // Where every mail of the auth service sent for this store leads: the app's own link.
    static const QString emailRedirect;
    // Signed avatar addresses live this long; views ask again each time they show one.
    static constexpr qint64 avatarUrlSeconds = 3600;

    // client and sync default to the process's backend client and coordinator.
    explicit SupabaseAccountStore(BackendClient *client = nullptr, SyncCoordinator *sync = nullptr);

    QCoro::Task<AuthResponse> signIn(QString email, QString password);
    // The session is empty while the address is not confirmed.
    QCoro::Task<AuthResponse> signUp(QString email, QString password, QString language, bool updateMails);
    QCoro::Task<AuthResponse> signInAsGuest();
    QCoro::Task<AuthResponse> signInWithGoogleIdToken(QString idToken, QString rawNonce);
    // language: "de" or "en", the language of the mail.
    QCoro::Task<void> resendSignupConfirmation(QString email, QString language = {});
    QCoro::Task<void> resetPasswordForEmail(QString email, QString language = {});
    // Answers the updated user.
    QCoro::Task<QJsonObject> updatePassword(QString newPassword);
    // Sends the guest a link that turns the guest account into an e-mail account.
    QCoro::Task<void> linkGuestEmail(QString email, QString languageCode);
    QCoro::Task<void> setPasswordAfterGuestLink(QString password);
    // Writes the profile name (and a changed address, confirmed by the auth service's own
    // mail) and mirrors the name into the preferences row; answers the updated user.
    QCoro::Task<QJsonObject> updateAccountData(QString name, std::optional<QString> email);
    // True only when the backend answers the boolean true.
    QCoro::Task<bool> isAdmin();

    // Stores the picture in the user's avatar folder, records its path in the preferences
    // and the user's metadata, and answers a signed address of it.
    QCoro::Task<QString> uploadAvatar(QByteArray bytes, QString fileName, QString contentType);
    // A web address as it is, a stored path as a signed address; none for an empty reference
    // or on failure (logged).
    QCoro::Task<std::optional<QString>> getAvatarSignedUrl(QString reference);
    // Removes a stored picture and clears the path in the preferences and the metadata.
    QCoro::Task<void> removeAvatar(QString reference);

    // Deletes the account on the backend (which removes its pictures once the account is
    // gone), then signs out. A failed deletion leaves everything, the session included.
    QCoro::Task<void> deleteAccount();
    QCoro::Task<void> signOut();

    // The lower-case text after the last "." of the file name, "jpg" when there is none.
    static QString avatarExtension(const QString &fileName);
    // The image type of an extension, "image/jpeg" for anything unknown.
    static QString avatarContentType(const QString &extension);
    static bool isWebAddress(const QString &reference);

private:
    BackendClient &client() const;
    QString requireUserId() const;

    QPointer<BackendClient> _client;
    SupabasePreferencesStore _preferences;
    // Last, so that it dies first: the account's changes take several requests in a row.
    Liveness _liveness;
};

} // namespace kirt
