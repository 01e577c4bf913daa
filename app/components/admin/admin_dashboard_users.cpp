// The users tab's dialogs of the admin console.

#include "admin_dashboard_model.h"

#include "admin_dialog_runner.h"
#include "admin_user_dialogs.h"
#include "admin_user_table_values.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/admin_service.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQuickItem>

#include <exception>

namespace kirt {

using namespace Qt::StringLiterals;

// Empty when there is no app state to ask.
QString AdminDashboardModel::operatorEmail() const
{
    return _state ? _state->userEmail() : QString();
}

// Searches the registered users first, then the guests, and returns a copy of the first match, so
// callers can keep it while a dialog is open. An id in neither list gives nullopt.
std::optional<AdminUser> AdminDashboardModel::account(const QString &userId) const
{
    for (const QList<AdminUser> *list : {&_users, &_guests}) {
        for (const AdminUser &user : *list) {
            if (user.id == userId)
                return user;
        }
    }
    return std::nullopt;
}

void AdminDashboardModel::createAccount(QQuickItem *context, QQmlComponent *dialog)
{
    runDialog(context, dialog, {{u"dashboard"_s, QVariant::fromValue<QObject *>(this)}},
        u"admin_user_created_success"_s);
}

// An id that is no longer in either list opens no dialog. The target text is built once, in the
// language set at the moment of opening.
void AdminDashboardModel::deleteAccount(QQuickItem *context, QQmlComponent *dialog, const QString &userId)
{
    const std::optional<AdminUser> user = account(userId);
    if (!user)
        return;
    const bool german = TextLookup::instance()->isGerman();
    runDialog(context, dialog,
        {{u"dashboard"_s, QVariant::fromValue<QObject *>(this)}, {u"userId"_s, user->id},
            {u"target"_s, adminDeleteTarget(*user, german)}},
        u"admin_user_deleted_success"_s);
}

// The caller passes the role the account has now, and the request asks for the opposite: with
// isAdminNow true the dialog takes the remove texts and the work calls the service with false.
void AdminDashboardModel::setAdmin(QQuickItem *context, QQmlComponent *dialog, const QString &userId, bool isAdminNow)
{
    const std::optional<AdminUser> user = account(userId);
    if (!user)
        return;
    const bool german = TextLookup::instance()->isGerman();
    const QString titleKey = isAdminNow ? u"admin_role_remove"_s : u"admin_role_grant"_s;
    const QString messageKey = isAdminNow ? u"admin_role_remove_message"_s : u"admin_role_grant_message"_s;
    // Owned by the dashboard: the request may outlive the dialog that asked.
    auto *action = new AdminDialogAction(this);
    const QString id = user->id;
    const bool makeAdmin = !isAdminNow;
    // Captures the id and the flag by value, because the work runs after this method has returned
    // and its locals are gone.
    action->run = [id, makeAdmin] { return AdminService::setAdmin(id, makeAdmin); };
    // One text serves as both the heading and the confirm button, so the button names the change
    // it makes.
    const QString title = AppTranslations::t(titleKey, german);
    QVariantMap properties {{u"dashboard"_s, QVariant::fromValue<QObject *>(this)}, {u"title"_s, title},
        {u"confirmLabel"_s, title},
        {u"message"_s, AppTranslations::t(messageKey, german, {{u"email"_s, user->email}})},
        {u"action"_s, QVariant::fromValue<QObject *>(action)}};
    // The dialog's request holds its own copy of the work, so the action goes with the dialog.
    QCoro::connect(runDialogTask(context, dialog, std::move(properties), u"admin_role_saved"_s), this,
        [action](bool) { action->deleteLater(); });
}

// Starts the coroutine and returns at once; the outcome reaches the user only through the snack
// bar.
void AdminDashboardModel::resendConfirmation(QQuickItem *context, QQmlComponent *dialog, const QString &userId)
{
    QCoro::connect(resendConfirmationTask(context, dialog, userId), this, [] {});
}

// Takes userId by value, since a reference could dangle once the coroutine suspends. Asks first,
// then sends, then reports.
QCoro::Task<void> AdminDashboardModel::resendConfirmationTask(
    QQuickItem *context, QQmlComponent *dialog, QString userId)
{
    const std::optional<AdminUser> user = account(userId);
    if (!user)
        co_return;
    // The language as the question opened; the message appears even when the console was left.
    const bool german = TextLookup::instance()->isGerman();
    // Copied out before the first suspension: everything after it uses locals and singletons, not
    // members, so the rest doesn't depend on this model still existing.
    const QString email = user->email;
    QCoro::Task<bool> asking = runAdminDialog(context, dialog, {{u"email"_s, email}});
    const bool confirmed = co_await std::move(asking);
    if (!confirmed)
        co_return;
    // Stays empty when sending succeeds, and that emptiness picks the message below.
    QString failure;
    try {
        QCoro::Task<void> sending = AdminService::resendEmailConfirmation(email);
        co_await std::move(sending);
    } catch (const std::exception &error) {
        failure = AppTranslations::errorKey(error);
    }
    if (failure.isEmpty()) {
        AppMessenger::instance().showSnackBar(AppTranslations::t(u"admin_resend_confirmation_success"_s, german),
            ThemeTokens::instance()->textPrimary());
    } else {
        AppMessenger::instance().showSnackBar(failure, ThemeTokens::instance()->danger());
    }
}

} // namespace kirt
