#include "globals/app_state.h"

#include "globals/account_controller.h"
#include "integrations/backend_client.h"

#include <QCoroTask>

namespace kirt {

QCoro::Task<AuthResponse> AppState::signIn(QString email, QString password)
{
    co_return co_await accountController().signIn(email, password);
}

QCoro::Task<AuthResponse> AppState::signUp(QString email, QString password, bool updateMails)
{
    co_return co_await accountController().signUp(email, password, language(), updateMails);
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

} // namespace kirt
