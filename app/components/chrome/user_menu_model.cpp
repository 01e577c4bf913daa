/*
 * Supplies the account menu with its name lines, avatar, colours and rows, and carries out the row
 * the user picks. The rows are rebuilt when the app state, the texts, the version or the guest
 * mark change, while names and colours are computed on each read. A pick becomes a signal, except
 * that a registered user's sign-out starts at once; a guest is asked first and the answer comes
 * back through answerSignOut. Both ways end in the same coroutine, which finally moves the router
 * to the auth route.
 */
#include "user_menu_model.h"

#include "account_menu_rules.h"
#include "chrome_texts.h"

#include "globals/account_controller.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/app_version_service.h"
#include "integrations/supabase_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>

namespace kirt {

namespace {

UserMenuTexts textsOf(bool guest)
{
    // The account is read anew on each call, so the getters need no stored copy, but a view sees
    // new values only when it reads again after the changed signal.
    AccountController &account = AppState::of()->accountController();
    return userMenuTexts(guest, account.displayName, account.email, UserMenuModel::placeholderEmail,
                         chromeText(QStringLiteral("guest_menu_name")), chromeText(QStringLiteral("guest_menu_hint")),
                         chromeText(QStringLiteral("user_menu_user")));
}

} // namespace

UserMenuModel::UserMenuModel(QObject *parent)
    : QObject(parent)
    , _guest(SupabaseService::isGuestSession())
{
    connect(AppState::of(), &AppState::changed, this, &UserMenuModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &UserMenuModel::refresh);
    connect(&AppInfoService::instance(), &AppInfoService::versionChanged, this, &UserMenuModel::refresh);
    refresh();
}

void UserMenuModel::setGuest(bool guest)
{
    if (guest == _guest)
        return;
    _guest = guest;
    refresh();
}

void UserMenuModel::readSession()
{
    // The constructor reads the session once; a later change of session reaches the guest mark
    // through this call or setGuest.
    setGuest(SupabaseService::isGuestSession());
}

QString UserMenuModel::displayName() const
{
    return textsOf(_guest).displayName;
}

QString UserMenuModel::secondLine() const
{
    return textsOf(_guest).secondLine;
}

bool UserMenuModel::showSecondLine() const
{
    return textsOf(_guest).showSecondLine;
}

QString UserMenuModel::initial() const
{
    return textsOf(_guest).initial;
}

QColor UserMenuModel::initialColor() const
{
    const AppState &state = *AppState::of();
    // Only grayscale together with dark mode gives the dark initial; the other combinations give
    // white.
    return state.isGrayscale() && state.isDarkMode() ? QColor(0x1B, 0x23, 0x25) : QColor(Qt::white);
}

QString UserMenuModel::avatarUrl() const
{
    // Without a signed URL the result is an empty string.
    return AppState::of()->accountController().avatarSignedUrl.value_or(QString());
}

double UserMenuModel::shadowOpacity() const
{
    return AppState::of()->isDarkMode() ? 0.5 : 0.14;
}

QVariantList UserMenuModel::buildEntries() const
{
    // Trimmed once here, so the row rules and the version text work with the same string.
    const QString version = AppInfoService::instance().version().trimmed();
    const UserMenuTexts texts = textsOf(_guest);
    QVariantList list;
    for (const UserMenuEntry &entry : userMenuEntries(_guest, version)) {
        QVariantMap row {{QStringLiteral("type"), entry.type}};
        if (entry.type == u"header") {
            row[QStringLiteral("text")] = texts.displayName;
            row[QStringLiteral("secondLine")] = texts.showSecondLine ? texts.secondLine : QString();
        }
        const AppState &state = *AppState::of();
        // Sign-out is drawn in the danger colour; the account rows have a muted icon.
        const bool danger = entry.type == u"logout";
        // Both colours are set before the type is examined, so each row carries them, including
        // types without a branch below.
        row[QStringLiteral("textColor")] = danger ? state.dangerColor() : state.textPrimaryColor();
        row[QStringLiteral("iconColor")] = danger ? state.dangerColor() : state.textMutedColor();
        if (entry.type == u"create_account") {
            row[QStringLiteral("text")] = chromeText(QStringLiteral("guest_banner_create_account"));
            row[QStringLiteral("icon")] = QStringLiteral("\ue1a2");
        } else if (entry.type == u"account") {
            row[QStringLiteral("text")] = chromeText(QStringLiteral("home_user_menu_account"));
            row[QStringLiteral("icon")] = QStringLiteral("\ue19f");
        } else if (entry.type == u"logout") {
            row[QStringLiteral("text")] = chromeText(QStringLiteral("home_user_menu_sign_out"));
            row[QStringLiteral("icon")] = QStringLiteral("\ue10e");
        } else if (entry.type == u"version") {
            row[QStringLiteral("text")] = chromeText(QStringLiteral("app_version_menu"), {{QStringLiteral("version"), version}});
        }
        list << row;
    }
    return list;
}

void UserMenuModel::choose(const QString &value)
{
    // The guest's "logout" branch must stay ahead of the general one, otherwise a guest would be
    // signed out without being asked. Values not named here do nothing.
    if (value == u"account")
        emit openSettings(QStringLiteral("account"));
    else if (value == u"create_account")
        emit createAccountRequested();
    else if (value == u"logout" && _guest)
        emit signOutConfirmationRequested();
    else if (value == u"logout")
        QCoro::connect(signOut(), this, [] {});
}

void UserMenuModel::answerSignOut(bool leave)
{
    // A refusal changes nothing and the session stays as it is.
    if (leave)
        QCoro::connect(signOut(), this, [] {});
}

QCoro::Task<void> UserMenuModel::signOut()
{
    // Taken before the coroutine suspends, because the model can be destroyed while the sign-out
    // is awaited and this would then dangle.
    const QPointer<UserMenuModel> self(this);
    try {
        co_await AppState::of()->signOut();
    } catch (const std::exception &error) {
        // A failed sign-out is reported but does not end the flow: if the model still exists, the
        // signal and the route change below follow all the same.
        AppState::of()->_reportError(QStringLiteral("signing out"), error);
    }
    // The menu may have left the screen with the session; then the router is not ours to move.
    if (!self)
        co_return;
    emit signedOut();
    AppRouter::instance()->go(QStringLiteral("/auth"));
}

void UserMenuModel::refresh()
{
    QVariantList entries = buildEntries();
    // Rows contain their texts and colours, so a new theme or language can replace the list, while
    // an unrelated state change leaves it alone.
    if (entries != _entries) {
        _entries = std::move(entries);
        emit entriesChanged();
    }
    // Sent in either case, because name, avatar and shadow are computed on read and take no part
    // in the comparison.
    emit changed();
}

} // namespace kirt
