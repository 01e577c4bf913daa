/*
 * Forwards the state's account, workspace, inbound capture, consent and onboarding calls to the
 * controllers that do the work, so callers need to hold the state object alone. The coroutine
 * forwarders take their arguments by value, which keeps them alive in the coroutine frame while
 * the controller's task is awaited. The inbound and consent controllers are built here on first
 * use, each with the store it talks to, and stay with the state afterwards. Some account answers
 * come straight from the backend session, and the onboarding readers look at the stored controller
 * without asking for one to be made.
 */
#include "globals/app_state.h"

#include "globals/account_controller.h"
#include "globals/inbound_controller.h"
#include "globals/oauth_consent_controller.h"
#include "globals/onboarding_controller.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/backend_client.h"
#include "integrations/supabase_inbound_store.h"
#include "integrations/supabase_oauth_consent_store.h"

#include <QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

// --- Account

QCoro::Task<void> AppState::linkGuestEmail(QString email)
{
    // The argument lives in this coroutine's frame until the awaited task ends, so a controller
    // that takes it by reference can still read it after a suspension.
    co_await accountController().linkGuestEmail(email);
}

QCoro::Task<void> AppState::setPasswordAfterGuestLink(QString password)
{
    co_await accountController().setPasswordAfterGuestLink(password);
}

QCoro::Task<void> AppState::updateProfile(QString displayName, std::optional<QString> email)
{
    co_await accountController().updateProfile(displayName, email);
}

QCoro::Task<void> AppState::uploadAvatarImage(QByteArray bytes, QString fileName, QString contentType)
{
    co_await accountController().uploadAvatarImage(bytes, fileName, contentType);
}

QCoro::Task<void> AppState::removeAvatarImage()
{
    co_await accountController().removeAvatarImage();
}

QCoro::Task<void> AppState::deleteAccount()
{
    co_await accountController().deleteAccount();
}

QCoro::Task<void> AppState::refreshAdminStatus()
{
    co_await accountController().refreshAdminStatus();
}

QCoro::Task<QString> AppState::completeGoogleSignIn(QString code, QString state)
{
    // The controller's text is passed on unchanged; an exception it throws is rethrown by co_await
    // and reaches whoever awaits this task.
    co_return co_await accountController().completeGoogleSignIn(code, state);
}

QCoro::Task<QString> AppState::completeOAuthConnect(QString functionName, QString code, QString state)
{
    co_return co_await accountController().completeOAuthConnect(functionName, code, state);
}

bool AppState::isAdmin()
{
    return accountController().isAdmin();
}

QString AppState::userName()
{
    return accountController().displayName;
}

std::optional<QString> AppState::avatarSignedUrl()
{
    return accountController().avatarSignedUrl;
}

// The profile's address wins as soon as it is filled. Until then the session's copy is used, and
// without a client or a session the answer is empty.
QString AppState::userEmail()
{
    const QString &profileEmail = accountController().email;
    if (!profileEmail.isEmpty())
        return profileEmail;
    const BackendClient *backend = client();
    if (!backend || !backend->session())
        return {};
    // A user object without an email entry gives an undefined JSON value, which toString turns
    // into an empty text.
    return backend->session()->user.value(u"email"_s).toString();
}

bool AppState::hasOwnDisplayName() const
{
    const BackendClient *backend = client();
    // Without a session the answer is true: nobody is signed in, so there is no user whose name
    // could be missing.
    if (!backend || !backend->session())
        return true;
    // A missing user_metadata reads as an empty object, so the name is then undefined and the
    // answer false. An empty text also counts as no name, but one made of spaces counts as a name,
    // because nothing is trimmed.
    const QJsonValue name = backend->session()->user.value(u"user_metadata"_s).toObject().value(u"display_name"_s);
    return name.isString() && !name.toString().isEmpty();
}

bool AppState::needsPasswordAfterGuestLink() const
{
    const BackendClient *backend = client();
    // An anonymous session is ruled out before the flag is read, so a guest who has not been
    // linked gets false whatever the metadata holds.
    if (!backend || !backend->session() || backend->isAnonymousSession())
        return false;
    // Only a JSON boolean counts. A missing flag, or one stored as the text "true", falls back to
    // false.
    return backend->session()->user.value(u"user_metadata"_s).toObject().value(u"needs_password"_s).toBool(false);
}

// --- Workspaces

QCoro::Task<std::optional<Workspace>> AppState::createWorkspace(QString name, QString color)
{
    co_return co_await workspaceController().createWorkspace(name, color);
}

QCoro::Task<void> AppState::updateWorkspace(Workspace workspace)
{
    co_await workspaceController().updateWorkspace(workspace);
}

QCoro::Task<void> AppState::deleteWorkspace(QString id)
{
    co_await workspaceController().deleteWorkspace(id);
}

void AppState::toggleWorkDay(int weekday)
{
    workspaceController().toggleWorkDay(weekday);
}

void AppState::setWorkHours(int startHour, int endHour)
{
    workspaceController().setWorkspaceWorkHours(startHour, endHour);
}

void AppState::setWorkStartHour(int startHour)
{
    workspaceController().setWorkStartHour(startHour);
}

void AppState::setWorkEndHour(int endHour)
{
    workspaceController().setWorkEndHour(endHour);
}

void AppState::setWorkspaceRailRange(int startHour, int endHour)
{
    workspaceController().setWorkspaceRailRange(startHour, endHour);
}

int AppState::workStartHour()
{
    return workspaceController().workStartHour();
}

int AppState::workEndHour()
{
    return workspaceController().workEndHour();
}

QList<int> AppState::workDays()
{
    return workspaceController().workDays();
}

int AppState::railStartHour()
{
    return workspaceController().railStartHour();
}

int AppState::railEndHour()
{
    return workspaceController().railEndHour();
}

// --- Inbound capture

InboundController &AppState::inbound()
{
    // Built on the first call and reused after that. The store comes first because the
    // controller's constructor is handed it, and the state owns both.
    if (!_inboundCtl) {
        _inboundStore = std::make_unique<SupabaseInboundStore>(_services.client);
        InboundController::Callbacks callbacks;
        callbacks.state = sharedCallbacks();
        // The callbacks may be called after the state is gone. The QPointer turns null at that
        // moment, so they answer nothing or return instead of reaching into a destroyed object.
        const QPointer<AppState> self(this);
        callbacks.workspaceChoice = [self](bool sms) -> std::optional<QString> {
            if (!self)
                return std::nullopt;
            const auto &settings = self->preferences().settings();
            // The flag picks which of the two preferences is read: true takes the SMS workspace,
            // false the shortcut one. The reference avoids a copy here, and the return below hands
            // out a copy.
            const std::optional<QString> &choice = sms ? settings.inboundSmsWorkspaceId : settings.inboundShortcutWorkspaceId;
            // A preferred workspace that was deleted counts as none.
            if (!choice || !self->getWorkspaceById(*choice))
                return std::nullopt;
            return choice;
        };
        callbacks.setWorkspaceChoice = [self](bool sms, const std::optional<QString> &id) {
            if (!self)
                return;
            // The same flag goes back with the id, so a choice is written for the channel it is
            // read for; a null id is passed on as it is.
            self->preferences().setInboundWorkspaceChoice(sms, id);
        };
        _inboundCtl = std::make_unique<InboundController>(*_inboundStore, std::move(callbacks));
    }
    // The reference stays good across _clearCaptureAndConsent, which empties the controller but
    // does not replace it.
    return *_inboundCtl;
}

QCoro::Task<void> AppState::loadInboundChannels()
{
    co_await inbound().load();
}

QCoro::Task<std::optional<QString>> AppState::createInboundToken(QString label)
{
    co_return co_await inbound().createToken(label);
}

QCoro::Task<void> AppState::deleteInboundToken(QString id)
{
    co_await inbound().deleteToken(id);
}

QCoro::Task<void> AppState::setInboundTokensWorkspace(std::optional<QString> id)
{
    co_await inbound().setTokensWorkspace(id);
}

QCoro::Task<QString> AppState::startInboundPhoneLink(QString phone)
{
    co_return co_await inbound().startPhoneLink(phone);
}

QCoro::Task<QString> AppState::verifyInboundPhoneLink(QString code)
{
    co_return co_await inbound().verifyPhoneLink(code);
}

QCoro::Task<void> AppState::setInboundPhoneWorkspace(std::optional<QString> id)
{
    co_await inbound().setPhoneWorkspace(id);
}

QCoro::Task<bool> AppState::unlinkInboundPhone()
{
    co_return co_await inbound().unlinkPhone();
}

// Even a plain read goes through inbound(), which may have to build the controller first. That is
// why this reader and the ones below it cannot be const.
QList<InboundToken> AppState::inboundTokens()
{
    return inbound().tokens();
}

std::optional<InboundPhoneLink> AppState::inboundPhoneLink()
{
    return inbound().phoneLink();
}

bool AppState::inboundLoaded()
{
    return inbound().loaded();
}

bool AppState::inboundBusy()
{
    return inbound().busy();
}

std::optional<QString> AppState::inboundTokensWorkspaceId()
{
    return inbound().tokensWorkspaceId();
}

// What the state calls the SMS workspace is the controller's phone workspace; the tokens have
// their own, read just above.
std::optional<QString> AppState::inboundSmsWorkspaceId()
{
    return inbound().phoneWorkspaceId();
}

// --- Assistant consent

OAuthConsentController &AppState::oauthConsent()
{
    // Follows the same pattern as inbound(): store first, then the controller that is handed it,
    // both once. The shared callbacks are enough here, so no further ones are wired up.
    if (!_consentCtl) {
        _consentStore = std::make_unique<SupabaseOAuthConsentStore>(_services.client);
        _consentCtl = std::make_unique<OAuthConsentController>(*_consentStore, sharedCallbacks());
    }
    return *_consentCtl;
}

QCoro::Task<void> AppState::loadOAuthConsent(QString authorizationId)
{
    // Call this before approving or denying. Those two take no authorization id, so they can only
    // act on what the controller already holds.
    co_await oauthConsent().load(authorizationId);
}

QCoro::Task<QString> AppState::approveOAuthConsent(bool canWrite)
{
    // The answer concerns the request held by the controller; canWrite is the one thing the caller
    // adds to it.
    co_return co_await oauthConsent().approve(canWrite);
}

QCoro::Task<QString> AppState::denyOAuthConsent()
{
    co_return co_await oauthConsent().deny();
}

QCoro::Task<void> AppState::loadOAuthConnections()
{
    co_await oauthConsent().loadConnections();
}

QCoro::Task<bool> AppState::disconnectOAuthConnection(QString clientId)
{
    co_return co_await oauthConsent().disconnect(clientId);
}

QCoro::Task<bool> AppState::setOAuthConnectionCanWrite(QString clientId, bool canWrite)
{
    // Works on an existing connection by its client id, unlike the flag given to
    // approveOAuthConsent, which goes with the pending request.
    co_return co_await oauthConsent().setCanWrite(clientId, canWrite);
}

std::optional<OAuthConsentRequest> AppState::oauthConsentRequest()
{
    return oauthConsent().request();
}

bool AppState::oauthConsentLoading()
{
    return oauthConsent().loading();
}

bool AppState::oauthConsentBusy()
{
    return oauthConsent().busy();
}

QString AppState::oauthConsentErrorKey()
{
    return oauthConsent().errorKey();
}

QList<OAuthConnection> AppState::oauthConnections()
{
    return oauthConsent().connections();
}

bool AppState::oauthConnectionsLoaded()
{
    return oauthConsent().connectionsLoaded();
}

bool AppState::oauthConnectionsBusy()
{
    return oauthConsent().connectionsBusy();
}

// Looks at the members and not through inbound() and oauthConsent(), because those would build a
// controller just to empty it. The controllers themselves are kept, so references to them stay
// valid.
void AppState::_clearCaptureAndConsent()
{
    if (_inboundCtl)
        _inboundCtl->clear();
    if (_consentCtl)
        _consentCtl->clear();
}

// --- Onboarding

QCoro::Task<void> AppState::maybeSeedDemoBoard()
{
    co_await onboarding().maybeSeedDemoBoard();
}

QCoro::Task<void> AppState::completeOnboarding(QString choice)
{
    co_await onboarding().completeOnboarding(choice);
}

QCoro::Task<void> AppState::clearDemoBoard()
{
    co_await onboarding().clearDemoBoard();
}

QCoro::Task<void> AppState::keepDemoBoard()
{
    co_await onboarding().keepDemoBoard();
}

bool AppState::isOnboardingPending() const
{
    // Reads the stored pointer directly: before an onboarding controller exists the answer is
    // false, and asking does not create one.
    return _onboardingValue && _onboardingValue->pending();
}

// True while at least one of the remembered demo items is still found. With ids a and b, deleting
// a leaves the answer true, and deleting b as well makes it false although both ids are still
// listed.
bool AppState::demoBoardActive() const
{
    if (!_onboardingValue || _onboardingValue->demoNodeIds().isEmpty())
        return false;
    const QStringList &ids = _onboardingValue->demoNodeIds();
    return std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) { return findNodeById(id) != nullptr; });
}

} // namespace kirt
