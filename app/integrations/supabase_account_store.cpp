/*
 * Carries out account actions as requests to the auth service, the avatar bucket and the user's
 * preferences. Single-request actions mostly hand on the client's task, while the longer ones
 * await several requests in turn. The name and the avatar path are written both to the user's
 * metadata and to the preferences, one after the other, so a failure part way leaves the earlier
 * writes in place. The store may be destroyed while a request runs, so a token taken from
 * _liveness beforehand is checked before members are used again.
 */
#include "integrations/supabase_account_store.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString avatarBucket = u"avatars"_s;

// The auth service takes the user's metadata under "data"; password and email belong beside it, at
// the top level, which is why callers insert them afterwards.
QJsonObject userData(const QJsonObject &data)
{
    return {{u"data"_s, data}};
}

// No value becomes an explicit JSON null instead of a missing key. removeAvatar needs this: the
// null overwrites the stored path, while a missing key would say nothing about it.
QJsonObject nullableText(const QString &key, const std::optional<QString> &value)
{
    return {{key, value ? QJsonValue(*value) : QJsonValue()}};
}

} // namespace

const QString SupabaseAccountStore::emailRedirect = u"kirt://login-callback"_s;

SupabaseAccountStore::SupabaseAccountStore(BackendClient *client, SyncCoordinator *sync) :
    _client(client), _preferences(client, sync)
{ }

// Looked up anew on each call: _client is a QPointer, which turns null when the client is
// destroyed, and a null is left to requireClient to deal with.
BackendClient &SupabaseAccountStore::client() const
{
    return SupabaseService::requireClient(_client);
}

QString SupabaseAccountStore::requireUserId() const
{
    const QString userId = client().userId();
    if (userId.isEmpty())
        throw AuthError(401, u"not_signed_in"_s, u"User is not logged in"_s);
    return userId;
}

QString SupabaseAccountStore::avatarExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name that ends in a dot has an empty extension, not "jpg": in "odd." the dot is at 3 and
    // mid(4) is empty.
    return dot < 0 ? u"jpg"_s : fileName.mid(dot + 1).toLower();
}

// Compares exactly, so it expects the lower-case form that avatarExtension gives; "PNG" would come
// out as image/jpeg.
QString SupabaseAccountStore::avatarContentType(const QString &extension)
{
    if (extension == u"png")
        return u"image/png"_s;
    if (extension == u"webp")
        return u"image/webp"_s;
    if (extension == u"gif")
        return u"image/gif"_s;
    return u"image/jpeg"_s;
}

// Tells the two kinds of avatar reference apart: whatever does not start with one of these
// prefixes, in lower case, is taken for a path in the bucket.
bool SupabaseAccountStore::isWebAddress(const QString &reference)
{
    return reference.startsWith(u"http://"_s) || reference.startsWith(u"https://"_s);
}

QCoro::Task<AuthResponse> SupabaseAccountStore::signIn(QString email, QString password)
{
    // Not a coroutine: the client's task is handed on, so no code of this store runs after the
    // request and no liveness check is needed.
    return client().signInWithPassword(email, password);
}

QCoro::Task<AuthResponse> SupabaseAccountStore::signUp(
    QString email, QString password, QString language, bool updateMails)
{
    const QJsonObject data {{u"language"_s, language}, {u"update_mails"_s, updateMails}};
    return client().signUp(email, password, data, emailRedirect);
}

QCoro::Task<AuthResponse> SupabaseAccountStore::signInAsGuest()
{
    return client().signInAnonymously();
}

QCoro::Task<AuthResponse> SupabaseAccountStore::signInWithGoogleIdToken(QString idToken, QString rawNonce)
{
    return client().signInWithIdToken(u"google"_s, idToken, rawNonce);
}

QCoro::Task<void> SupabaseAccountStore::resendSignupConfirmation(QString email, QString language)
{
    return client().resendSignup(email, emailRedirect, language);
}

QCoro::Task<void> SupabaseAccountStore::resetPasswordForEmail(QString email, QString language)
{
    return client().resetPasswordForEmail(email, emailRedirect, language);
}

QCoro::Task<QJsonObject> SupabaseAccountStore::updatePassword(QString newPassword)
{
    // The flag and the password travel in one request, so there is no second step that could fail
    // between them.
    QJsonObject attributes = userData({{u"has_password"_s, true}});
    attributes.insert(u"password"_s, newPassword);
    return client().updateUser(attributes);
}

QCoro::Task<void> SupabaseAccountStore::linkGuestEmail(QString email, QString languageCode)
{
    // needs_password marks an account that has an address but no password yet;
    // setPasswordAfterGuestLink sets it back to false together with the password.
    QJsonObject attributes = userData({{u"needs_password"_s, true}, {u"language"_s, languageCode}});
    attributes.insert(u"email"_s, email);
    co_await client().updateUser(attributes, emailRedirect);
}

QCoro::Task<void> SupabaseAccountStore::setPasswordAfterGuestLink(QString password)
{
    QJsonObject attributes = userData({{u"needs_password"_s, false}, {u"has_password"_s, true}});
    attributes.insert(u"password"_s, password);
    co_await client().updateUser(attributes);
}

QCoro::Task<QJsonObject> SupabaseAccountStore::updateAccountData(QString name, std::optional<QString> email)
{
    // Called only for its exception: without a signed-in user it stops here, before session() is
    // dereferenced below.
    requireUserId();
    QJsonObject attributes = userData({{u"display_name"_s, name}, {u"name"_s, name}, {u"full_name"_s, name}});
    // The address goes along only when it changes; the auth service confirms it by its own mail.
    if (email && !email->isEmpty() && *email != client().session()->email())
        attributes.insert(u"email"_s, *email);
    // Taken before the first await, because afterwards _liveness itself may be gone.
    const Liveness::Token alive = _liveness.token();
    const QJsonObject user = co_await client().updateUser(attributes);
    // Must come before _preferences is touched, since that member goes with the store.
    throwWhenGone(alive);
    const QJsonObject preferences {{u"display_name"_s, name}};
    co_await _preferences.saveUserPreferences(preferences);
    co_return user;
}

QCoro::Task<bool> SupabaseAccountStore::isAdmin()
{
    const QJsonValue answer = co_await client().rpc(u"is_admin"_s);
    co_return answer.isBool() && answer.toBool();
}

QCoro::Task<QString> SupabaseAccountStore::uploadAvatar(QByteArray bytes, QString fileName, QString contentType)
{
    const QString userId = requireUserId();
    const QString extension = avatarExtension(fileName);
    UploadOptions options;
    // The caller's type wins; the extension decides only when none is given.
    options.contentType = contentType.isEmpty() ? avatarContentType(extension) : contentType;
    options.cacheControlSeconds = 3600;
    options.upsert = true;
    // For user "u1" and "Me.PNG" this gives something like u1/avatar_1700000000000.png. The
    // milliseconds give a later upload a new path, so a cached copy of an earlier picture is not
    // shown for it.
    const QString path = userId + u"/avatar_"_s + QString::number(clockNow().toMSecsSinceEpoch()) + u'.' + extension;
    const Liveness::Token alive = _liveness.token();
    // The upload comes first, so the path is recorded only once the object exists; if it fails,
    // preferences and metadata keep their old path.
    co_await client().uploadObject(avatarBucket, path, bytes, options);
    throwWhenGone(alive);
    const QJsonObject preferences = nullableText(u"avatar_path"_s, path);
    co_await _preferences.saveUserPreferences(preferences);
    throwWhenGone(alive);
    const QJsonObject metadata = userData(nullableText(u"avatar_path"_s, path));
    co_await client().updateUser(metadata);
    throwWhenGone(alive);
    const QUrl address = co_await client().createSignedUrl(avatarBucket, path, avatarUrlSeconds);
    co_return address.toString();
}

QCoro::Task<std::optional<QString>> SupabaseAccountStore::getAvatarSignedUrl(QString reference)
{
    if (reference.isEmpty())
        co_return std::nullopt;
    if (isWebAddress(reference))
        co_return reference;
    // A failure ends here and the caller just gets no address. No liveness check is needed, as
    // nothing after the await uses a member.
    try {
        const QUrl address = co_await client().createSignedUrl(avatarBucket, reference, avatarUrlSeconds);
        co_return address.toString();
    } catch (...) {
        logStoreFailure(u"Error getting avatar signed url: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> SupabaseAccountStore::removeAvatar(QString reference)
{
    const Liveness::Token alive = _liveness.token();
    // Only a stored path has an object to remove. If the removal fails, the exception leaves the
    // recorded path as it was.
    if (!reference.isEmpty() && !isWebAddress(reference)) {
        const QStringList paths {reference};
        co_await client().removeObjects(avatarBucket, paths);
        throwWhenGone(alive);
    }
    const QJsonObject preferences = nullableText(u"avatar_path"_s, std::nullopt);
    co_await _preferences.saveUserPreferences(preferences);
    throwWhenGone(alive);
    const QJsonObject metadata = userData(nullableText(u"avatar_path"_s, std::nullopt));
    co_await client().updateUser(metadata);
}

QCoro::Task<void> SupabaseAccountStore::deleteAccount()
{
    // The backend removes the avatar folder together with the account, after the deletion has
    // gone through; removing it here first would lose the picture of an account that stays.
    const Liveness::Token alive = _liveness.token();
    // A failure here throws past the sign-out, which keeps the session.
    co_await client().rpc(u"delete_user_account"_s);
    // The account is gone already; with the store gone too, the app is closing and ends the
    // session itself.
    if (!alive)
        co_return;
    // The deletion has already succeeded, so a failing sign-out is only logged; passed on, it
    // would look like a failed deletion.
    try {
        co_await client().signOut();
    } catch (...) {
        logStoreFailure(u"Sign-out after the account deletion failed: "_s, std::current_exception());
    }
}

QCoro::Task<void> SupabaseAccountStore::signOut()
{
    return client().signOut();
}

} // namespace kirt
