/*
 * Account operations are handed to the account controller as coroutines, while questions about how
 * the user signs in are answered from the user JSON of the backend client's session. The provider
 * list is rebuilt on each call, so hasPassword and signsInWithGoogle follow a sign-in or sign-out
 * without cached state.
 */
#include "globals/app_state.h"

#include "functions/sign_in_providers.h"
#include "globals/account_controller.h"
#include "integrations/backend_client.h"

#include <QCoroTask>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kirt {

QCoro::Task<AuthResponse> AppState::signIn(QString email, QString password)
{
    co_return co_await accountController().signIn(email, password);
}

QCoro::Task<AuthResponse> AppState::signUp(QString email, QString password, bool updateMails)
{
    // Read before anything is awaited, so a language switch during the request does not change
    // what the sign-up carries.
    const QString chosenLanguage = language();
    co_return co_await accountController().signUp(email, password, chosenLanguage, updateMails);
}

QCoro::Task<void> AppState::resendSignupConfirmation(QString email)
{
    co_await accountController().resendSignupConfirmation(email);
}

QCoro::Task<void> AppState::sendPasswordResetEmail(QString email)
{
    co_await accountController().sendPasswordResetEmail(email);
}

QCoro::Task<void> AppState::updatePassword(QString password)
{
    co_await accountController().updatePassword(password);
}

QCoro::Task<AuthResponse> AppState::signInAsGuest()
{
    co_return co_await accountController().signInAsGuest();
}

QCoro::Task<QString> AppState::startGoogleSignIn()
{
    co_return co_await accountController().startGoogleSignIn();
}

QStringList AppState::signInProviders() const
{
    const BackendClient *backend = client();
    // Without a client or a session the list is empty, and signsInWithGoogle is then false.
    if (!backend || !backend->session())
        return {};
    const QJsonObject &user = backend->session()->user;
    QStringList identities;
    for (const QJsonValue &identity : user.value(u"identities"_s).toArray())
        identities << identity.toObject().value(u"provider"_s).toString();
    return signInProvidersFrom(user.value(u"app_metadata"_s).toObject(), identities);
}

bool AppState::hasPassword() const
{
    const BackendClient *backend = client();
    // With nobody signed in the answer is true, the opposite of a guest's.
    if (!backend || !backend->session())
        return true;
    // Missing or non-object metadata goes on as nullopt, which keeps it apart from an object
    // without entries.
    const QJsonValue metadata = backend->session()->user.value(u"user_metadata"_s);
    return accountHasPassword(signInProviders(),
        metadata.isObject() ? std::optional<QJsonObject>(metadata.toObject()) : std::nullopt);
}

bool AppState::signsInWithGoogle() const { return signInProviders().contains(u"google"_s); }

} // namespace kirt
