/*
 * Carries out the requests of the admin dialogs and keeps each dialog's busy, error and shown
 * state. A submit method checks its input and passes a request to the shared runRequest, which
 * starts it if the dialog is shown and idle. Success ends in finished(true); failure leaves the
 * dialog open with an error. A dialog closed during the wait reports nothing, but a request that
 * succeeded still reloads the dashboard.
 */
#include "admin_user_dialogs.h"

#include "admin_dashboard_model.h"

#include "app_translations.h"
#include "globals/text_lookup.h"
#include "integrations/admin_service.h"

#include <QCoroTask>

#include <exception>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// Counted in UTF-16 units after trimming: "  abc  " counts as 3 and is refused.
constexpr qsizetype kMinPasswordLength = 8;

} // namespace

AdminDialogAction::AdminDialogAction(QObject *parent)
    : QObject(parent)
{
}

AdminDialogAction::~AdminDialogAction() = default;

AdminDialogModel::AdminDialogModel(QObject *parent)
    : QObject(parent)
{
}

AdminDialogModel::~AdminDialogModel() = default;

void AdminDialogModel::setDashboard(AdminDashboardModel *dashboard)
{
    if (dashboard == _dashboard)
        return;
    _dashboard = dashboard;
    emit changed();
}

void AdminDialogModel::cancel()
{
    // This does not stop a running request; _run sees the cleared flag when the answer comes.
    _shown = false;
    emit finished(false);
}

void AdminDialogModel::markClosed()
{
    // Unlike cancel, this emits no finished signal.
    _shown = false;
}

void AdminDialogModel::setError(const QString &error)
{
    _error = error;
    emit changed();
}

void AdminDialogModel::runRequest(std::function<QCoro::Task<void>()> request)
{
    if (_busy || !_shown)
        return;
    QCoro::connect(_run(std::move(request)), this, [] {});
}

QCoro::Task<void> AdminDialogModel::_run(std::function<QCoro::Task<void>()> request)
{
    const QPointer<AdminDialogModel> self(this);
    // Taken before the wait: the dialog and its model may be gone when the answer comes.
    const QPointer<AdminDashboardModel> dashboard(_dashboard);
    _busy = true;
    _error.clear();
    emit changed();

    QString failure;
    bool succeeded = false;
    try {
        // The request is started inside the try, so an exception thrown before its first wait is
        // caught too. It lives in this coroutine's frame, which keeps its captures alive until the
        // task ends.
        QCoro::Task<void> running = request();
        co_await std::move(running);
        succeeded = true;
    } catch (const std::exception &error) {
        failure = AppTranslations::errorKey(error);
    }

    // After the wait the model is reached through self alone, as it may have been destroyed. An
    // error has nowhere to show by then and is dropped.
    if (!self || !self->_shown) {
        if (succeeded && dashboard)
            dashboard->reload();
        co_return;
    }
    self->_busy = false;
    if (succeeded) {
        // Both flags are settled before the signals, so handlers read the final state.
        self->_shown = false;
        emit self->changed();
        emit self->finished(true);
        co_return;
    }
    self->_error = failure;
    emit self->changed();
}

AdminCreateUserModel::AdminCreateUserModel(QObject *parent)
    : AdminDialogModel(parent)
    , create(&AdminService::createUser)
{
}

void AdminCreateUserModel::setEmail(const QString &email)
{
    if (email == _email)
        return;
    _email = email;
    emit changed();
}

void AdminCreateUserModel::setPassword(const QString &password)
{
    if (password == _password)
        return;
    _password = password;
    emit changed();
}

void AdminCreateUserModel::toggleObscurePassword()
{
    _obscurePassword = !_obscurePassword;
    emit changed();
}

void AdminCreateUserModel::submit()
{
    // runRequest checks this too, but by then setError could have put a message into a dialog
    // whose request is still running.
    if (busy())
        return;
    const bool german = TextLookup::instance()->isGerman();
    // Blanks at either end neither count nor are sent; the backend judges the address's form.
    const QString email = _email.trimmed();
    const QString password = _password.trimmed();
    if (email.isEmpty() || password.isEmpty()) {
        setError(AppTranslations::t(u"admin_create_user_missing"_s, german));
        return;
    }
    if (password.size() < kMinPasswordLength) {
        setError(AppTranslations::t(u"admin_create_user_short_password"_s, german));
        return;
    }
    // Copies are captured instead of the model, which may be gone before the request ends.
    const auto request = create;
    runRequest([request, email, password] { return request(email, password); });
}

AdminDeleteUserModel::AdminDeleteUserModel(QObject *parent)
    : AdminDialogModel(parent)
    , remove(&AdminService::deleteUser)
{
}

void AdminDeleteUserModel::setUserId(const QString &userId)
{
    if (userId == _userId)
        return;
    _userId = userId;
    emit changed();
}

void AdminDeleteUserModel::setTarget(const QString &target)
{
    if (target == _target)
        return;
    _target = target;
    emit changed();
}

void AdminDeleteUserModel::submit()
{
    const auto request = remove;
    const QString userId = _userId;
    runRequest([request, userId] { return request(userId); });
}

AdminConfirmModel::AdminConfirmModel(QObject *parent)
    : AdminDialogModel(parent)
{
}

void AdminConfirmModel::setAction(AdminDialogAction *action)
{
    if (action == _action)
        return;
    _action = action;
    emit changed();
}

void AdminConfirmModel::submit()
{
    // Without an action to run, nothing happens and the dialog stays open.
    if (!_action || !_action->run)
        return;
    runRequest(_action->run);
}

} // namespace kirt
