/*
 * Holds the state behind a form that connects or edits a mail account, tests its server settings
 * and saves it with a first sync. Typed fields and the account type feed the hints, while
 * _saveStage and _saveResult feed the status line, the button label and whether saving is allowed.
 * runTest() and runSave() are coroutines that copy the fields, refuse incomplete input and then
 * wait; after the wait they check a QPointer, since the form may be gone. A successful test can
 * change the port and SSL fields, and a save can leave an account id behind that turns the next
 * attempt into an update.
 */
#include "email_account_form_model.h"

#include "account_form_rules.h"

#include "app_translations.h"
#include "email_service.h"
#include "functions/color_utils.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QColor googleRed(0xEA, 0x43, 0x35);
const QColor microsoftBlue(0x00, 0x78, 0xD4);

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The id in the record decides between update and add; a missing or empty id means a new account.
// The parameters come by value so that the coroutine frame keeps them across the waits.
QCoro::Task<EmailAccountSaveResult> saveThroughState(
    QPointer<AppState> state, EmailAccount account, QString password, std::function<void()> onSyncStarted)
{
    EmailAccountSaveResult result;
    if (!state) {
        // No errorKey is set here; runSave() fills in one that fits adding or updating.
        result.status = QStringLiteral("save_failed");
        co_return result;
    }
    if (account.id && !account.id->isEmpty()) {
        // An empty password keeps the stored one.
        std::optional<QString> newPassword;
        if (!password.isEmpty())
            newPassword = password;
        // Only the update passes isActive on; the add below has no such argument.
        QCoro::Task<EmailAccountSaveResult> updating = state->updateEmailAccount(account.accountType, account.color,
            account.emailAddress, *account.id, account.isActive, account.name, newPassword, onSyncStarted,
            account.serverHost, account.serverPort, account.useSsl, account.username);
        result = co_await std::move(updating);
        co_return result;
    }
    QCoro::Task<EmailAccountSaveResult> adding = state->addEmailAccount(account.accountType, account.color,
        account.emailAddress, account.name, onSyncStarted, password, account.serverHost, account.serverPort,
        account.useSsl, account.username);
    result = co_await std::move(adding);
    co_return result;
}

} // namespace

EmailAccountFormModel::EmailAccountFormModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
    , _saveAction(stateSaveAction(AppState::of()))
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &EmailAccountFormModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &EmailAccountFormModel::changed);
    connect(this, &EmailAccountFormModel::fieldsChanged, this, &EmailAccountFormModel::changed);
    connect(this, &EmailAccountFormModel::accountChanged, this, &EmailAccountFormModel::changed);
}

EmailAccountFormModel::~EmailAccountFormModel() = default;

// The action needs only the state, because each record carries its own id. It therefore stays
// valid when setAccount() switches the form to another account. The QPointer lets the closure
// outlive the state.
EmailAccountFormModel::SaveAction EmailAccountFormModel::stateSaveAction(AppState *state)
{
    QPointer<AppState> guard(state);
    return [guard](EmailAccount account, QString password, std::function<void()> onSyncStarted)
               -> QCoro::Task<EmailAccountSaveResult> {
        // Not a coroutine itself: the closure would be gone at the first wait.
        return saveThroughState(guard, std::move(account), std::move(password), std::move(onSyncStarted));
    };
}

QString EmailAccountFormModel::accountId() const
{
    return _account ? _account->id.value_or(QString()) : QString();
}

// Setting the current id again is ignored, so typed changes survive it, and an id that is not
// among the loaded accounts changes nothing.
void EmailAccountFormModel::setAccountId(const QString &id)
{
    if (id == accountId() || !_state)
        return;
    for (const EmailAccount &account : _state->mailState().accounts) {
        if (account.id == id) {
            setAccount(account);
            return;
        }
    }
}

// Fills the fields from the stored account and keeps an unedited copy in _account, which runTest()
// compares with and runSave() takes the values from that the form does not show. The signals come
// last, when all members agree.
void EmailAccountFormModel::setAccount(const EmailAccount &account)
{
    _account = account;
    _name = account.name;
    _emailAddress = account.emailAddress;
    _host = account.serverHost;
    _portText = QString::number(account.serverPort);
    _username = account.username;
    _accountType = account.accountType;
    _useSsl = account.useSsl;
    _color = account.color;
    // A stored username counts as the user's own choice. With "ann" stored, a later change of the
    // address leaves "ann" in place; with an empty one, the username follows the address.
    _usernameEdited = !account.username.isEmpty();
    emit accountChanged();
    emit fieldsChanged();
}

void EmailAccountFormModel::setName(const QString &name)
{
    if (name == _name)
        return;
    _name = name;
    emit fieldsChanged();
}

void EmailAccountFormModel::setEmailAddress(const QString &address)
{
    if (address == _emailAddress)
        return;
    _emailAddress = address;
    // Most mailboxes sign in with the address itself, until the user says otherwise.
    if (!_usernameEdited)
        _username = address;
    emit fieldsChanged();
}

void EmailAccountFormModel::setHost(const QString &host)
{
    if (host == _host)
        return;
    _host = host;
    emit fieldsChanged();
}

// The port stays text while it is being typed, and typedMailPort() turns it into a number only for
// a test or save.
void EmailAccountFormModel::setPortText(const QString &text)
{
    if (text == _portText)
        return;
    _portText = text;
    emit fieldsChanged();
}

void EmailAccountFormModel::setUsername(const QString &username)
{
    // Clearing the field hands it back to the address.
    _usernameEdited = !username.isEmpty();
    // The flag above is set before this return on purpose of order: entering exactly the text that
    // was copied from the address still marks the username as edited, so it stops following the
    // address.
    if (username == _username)
        return;
    _username = username;
    emit fieldsChanged();
}

QStringList EmailAccountFormModel::palette()
{
    return {u"#38BDF8"_s, u"#0E6470"_s, u"#1F3A6E"_s, u"#EA4335"_s, u"#10B981"_s, u"#F59E0B"_s, u"#6366F1"_s,
        u"#8B5CF6"_s, u"#EC4899"_s, u"#06B6D4"_s, u"#84CC16"_s, u"#64748B"_s};
}

QColor EmailAccountFormModel::accountColor() const
{
    return hexToAccentColor(_color);
}

bool EmailAccountFormModel::port143Note() const
{
    return showsPort143Note(_portText);
}

// Worked out from the account type and host on each call, so the hint follows the typing. The
// getters below know google, icloud and m365; for another kind the title and body are empty.
QString EmailAccountFormModel::hintKind() const
{
    return mailServiceHint(_accountType, _host);
}

QString EmailAccountFormModel::hintTitle() const
{
    const QString kind = hintKind();
    if (kind == u"google")
        return AppTranslations::t(u"email_account_google_gmail_setup"_s, isGerman());
    if (kind == u"icloud")
        return AppTranslations::t(u"email_account_apple_icloud_mail"_s, isGerman());
    if (kind == u"m365")
        return AppTranslations::t(u"email_account_microsoft_365_exchange"_s, isGerman());
    return {};
}

QString EmailAccountFormModel::hintBody() const
{
    const QString kind = hintKind();
    if (kind == u"google")
        return AppTranslations::t(u"email_account_1_2fa_enabled_create"_s, isGerman(), serviceAddressParams());
    if (kind == u"icloud")
        return AppTranslations::t(u"email_account_1_username_apple_id"_s, isGerman(), serviceAddressParams());
    if (kind == u"m365")
        return AppTranslations::t(u"email_account_server_m365_host"_s, isGerman(), serviceAddressParams());
    return {};
}

// Only google and m365 have a colour of their own; icloud and the rest use the theme's primary
// colour. hintFill() and hintBorder() build on this one.
QColor EmailAccountFormModel::hintColor() const
{
    const QString kind = hintKind();
    if (kind == u"google")
        return googleRed;
    if (kind == u"m365")
        return microsoftBlue;
    return ThemeTokens::instance()->primary();
}

QColor EmailAccountFormModel::hintFill() const
{
    return withAlpha(hintColor(), ThemeTokens::instance()->isDarkMode() ? 0.15 : 0.08);
}

QColor EmailAccountFormModel::hintBorder() const
{
    return withAlpha(hintColor(), 0.30);
}

QString EmailAccountFormModel::testKind() const
{
    return _testSuccess ? u"success"_s : u"error"_s;
}

QString EmailAccountFormModel::testText() const
{
    if (!_testMessage)
        return {};
    return accountMessageText(*_testMessage, _testDetail, isGerman());
}

// A running sync comes before any result. The status "saved" gives an empty kind, since the window
// closes at once in that case. saveStatusText() tests the same cases in the same order, so a new
// status has to be added to both.
QString EmailAccountFormModel::saveStatusKind() const
{
    if (_saveStage == u"syncing")
        return u"progress"_s;
    if (!_saveResult)
        return {};
    if (_saveResult->status == u"synced")
        return u"success"_s;
    if (_saveResult->status == u"sync_failed" || _saveResult->status == u"save_failed")
        return u"error"_s;
    return {};
}

QString EmailAccountFormModel::saveStatusText() const
{
    const bool german = isGerman();
    if (_saveStage == u"syncing")
        return AppTranslations::t(u"email_account_syncing_hint"_s, german);
    if (!_saveResult)
        return {};
    if (_saveResult->status == u"synced")
        return AppTranslations::t(u"email_account_synced"_s, german, {{u"count"_s, _saveResult->syncedCount}});
    if (_saveResult->status == u"sync_failed") {
        // The error key is translated on its own first and then placed into the surrounding
        // sentence as its detail.
        const QString detail = AppTranslations::errorText(_saveResult->errorKey.value_or(QString()), german);
        return AppTranslations::t(u"email_account_sync_failed"_s, german, {{u"detail"_s, detail}});
    }
    if (_saveResult->status == u"save_failed")
        return accountMessageText(_saveResult->errorKey.value_or(QString()), std::nullopt, german);
    return {};
}

QString EmailAccountFormModel::saveLabel() const
{
    if (_saveStage == u"saving")
        return AppTranslations::t(u"email_account_saving"_s, isGerman());
    if (_saveStage == u"syncing")
        return AppTranslations::t(u"email_account_syncing"_s, isGerman());
    return AppTranslations::t(u"email_account_save_sync"_s, isGerman());
}

// After sync_failed or save_failed saving is allowed again, so the user can correct the settings
// and retry in the same window.
bool EmailAccountFormModel::saveEnabled() const
{
    // After a sync the window closes by itself; a second save meanwhile would race it.
    return !_saving && !(_saveResult && _saveResult->status == u"synced");
}

QString EmailAccountFormModel::title() const
{
    return AppTranslations::t(
        editing() ? u"email_account_edit_email_account"_s : u"email_account_connect_email_account"_s, isGerman());
}

QString EmailAccountFormModel::passwordLabel() const
{
    return AppTranslations::t(
        editing() ? u"calendar_account_new_password_optional"_s : u"email_account_password_app_password"_s, isGerman());
}

void EmailAccountFormModel::setWindowHeight(double height)
{
    if (height == _windowHeight)
        return;
    _windowHeight = height;
    emit windowChanged();
}

double EmailAccountFormModel::cardMaxHeight() const
{
    return accountWindowMaxHeight(_windowHeight, 680);
}

void EmailAccountFormModel::chooseColor(const QString &hex)
{
    if (hex == _color)
        return;
    _color = hex;
    emit fieldsChanged();
}

QString EmailAccountFormModel::passwordToggleLabel() const
{
    return AppTranslations::t(
        _obscurePassword ? u"account_form_show_password"_s : u"account_form_hide_password"_s, isGerman());
}

void EmailAccountFormModel::toggleObscurePassword()
{
    _obscurePassword = !_obscurePassword;
    emit changed();
}

void EmailAccountFormModel::testConnection(const QString &password)
{
    if (_testing)
        return;
    QCoro::connect(runTest(password), this, [] {});
}

// Checks saveEnabled() and not just _saving, so a call during the delay before closing is refused
// as well. runSave() does not repeat the check.
void EmailAccountFormModel::save(const QString &password)
{
    if (!saveEnabled())
        return;
    QCoro::connect(runSave(password), this, [] {});
}

void EmailAccountFormModel::setTestOutcome(bool success, std::optional<QString> message, std::optional<QString> detail)
{
    _testSuccess = success;
    _testMessage = std::move(message);
    _testDetail = std::move(detail);
    emit changed();
}

QCoro::Task<void> EmailAccountFormModel::runTest(QString password)
{
    const QString host = _host.trimmed();
    const qint64 port = typedMailPort(_portText);
    const QString user = _username.trimmed();
    const QString secret = password.trimmed();
    const QString id = accountId();
    const QString type = _accountType;
    const bool ssl = _useSsl;
    // A blank password passes only with a stored id. This also guarantees that _account holds a
    // value where the next block dereferences it.
    if (host.isEmpty() || user.isEmpty() || (secret.isEmpty() && id.isEmpty())) {
        setTestOutcome(false, u"conn_missing_server_credentials"_s, std::nullopt);
        co_return;
    }
    if (secret.isEmpty()) {
        // The stored password only proves the stored settings; anything else changed needs the
        // password typed again.
        const EmailAccount &stored = *_account;
        // The stored test below is given only the id, so it could not see typed changes. With 993
        // stored, 143 typed and a blank password, the form asks for the password instead of
        // testing the old port.
        if (host != stored.serverHost.trimmed() || port != stored.serverPort || ssl != stored.useSsl
            || user != stored.username.trimmed() || type != stored.accountType) {
            setTestOutcome(false, u"conn_password_for_changed_test"_s, std::nullopt);
            co_return;
        }
    }
    // Set before the first wait, so testConnection() refuses a second click. Clearing the message
    // removes the previous result meanwhile.
    _testing = true;
    _testMessage.reset();
    _testDetail.reset();
    emit changed();

    QPointer<EmailAccountFormModel> self(this);
    EmailConnectionTestResult result;
    if (secret.isEmpty()) {
        QCoro::Task<EmailConnectionTestResult> testing = EmailService::testStoredConnection(id);
        result = co_await std::move(testing);
    } else {
        QCoro::Task<EmailConnectionTestResult> testing =
            EmailService::testConnectionDetailed(type, secret, host, port, ssl, user);
        result = co_await std::move(testing);
    }
    // The form was destroyed during the wait, so no member may be touched any more.
    if (!self)
        co_return;
    _testing = false;
    // Set one by one and not through setTestOutcome(), which would emit changed before the port
    // check below can replace the message.
    _testSuccess = result.success;
    _testMessage = result.message;
    _testDetail = result.detail;
    // The proxy names the port it reached the server on after every test; only a port other
    // than the one tested means it fell back to 993 with SSL, which the form then takes over
    // for the next save.
    if (result.success && result.effectivePort && *result.effectivePort != port) {
        // Example: 143 was tested and effectivePort is 993, so the field becomes "993", SSL is
        // switched on and the message tells of the switch. The comparison uses the port copied
        // before the wait, which is the one really tested.
        _portText = QString::number(*result.effectivePort);
        _useSsl = true;
        _testMessage = u"conn_ok_port_switched"_s;
        emit fieldsChanged();
    }
    emit changed();
}

// Builds a full record from the fields, passes it to the save action and decides from the returned
// status whether the window closes. Refused input only shows a snack bar and leaves the save state
// untouched.
QCoro::Task<void> EmailAccountFormModel::runSave(QString password)
{
    const QString name = _name.trimmed();
    const QString address = _emailAddress.trimmed();
    const QString host = _host.trimmed();
    const qint64 port = typedMailPort(_portText);
    const QString typedUser = _username.trimmed();
    // A blank username falls back to the address, so the check below finds user empty only when
    // the address is empty too.
    const QString user = typedUser.isEmpty() ? address : typedUser;
    const QString secret = password.trimmed();
    const bool german = isGerman();
    const QColor danger = _state ? _state->dangerColor() : ThemeTokens::instance()->danger();
    if (name.isEmpty() || address.isEmpty() || host.isEmpty() || user.isEmpty()) {
        AppMessenger::instance().showSnackBar(AppTranslations::t(u"form_fill_email_fields"_s, german), danger);
        co_return;
    }
    // A new account needs a password, but not on a retry: _savedAccountId shows that an earlier
    // attempt already stored the account, and a blank password then keeps the stored one.
    if (!_account && !_savedAccountId && secret.isEmpty()) {
        AppMessenger::instance().showSnackBar(AppTranslations::t(u"form_need_token"_s, german), danger);
        co_return;
    }
    _saving = true;
    _saveStage = u"saving"_s;
    // Without this the error of the previous attempt would stay on screen while the new one is
    // saving.
    _saveResult.reset();
    emit changed();

    const QDateTime now = Clock::current().now();
    EmailAccount record;
    // The edited account's id comes first, then the one left by an earlier attempt in this form.
    // If neither exists the id stays unset and the record is added. Without _savedAccountId, a
    // retry after a failed sync would add the account a second time.
    record.id = _account ? _account->id : _savedAccountId;
    // The form has no fields for user, workspace, sync status and creation time, so they come from
    // the edited account or a fixed start value. saveThroughState() does not pass them on; another
    // save action receives them with the record.
    record.userId = _account ? _account->userId : u"current-user"_s;
    record.workspaceId = _account ? _account->workspaceId : u"current-workspace"_s;
    record.name = name;
    record.emailAddress = address;
    record.accountType = _accountType;
    record.serverHost = host;
    record.serverPort = port;
    record.useSsl = _useSsl;
    record.username = user;
    record.color = _color;
    record.isActive = _account ? _account->isActive : true;
    record.syncStatus = _account ? _account->syncStatus : u"idle"_s;
    record.createdAt = _account ? _account->createdAt : std::optional<QDateTime>(now);
    record.updatedAt = now;

    QPointer<EmailAccountFormModel> self(this);
    // Called from within the save when the account is stored and its sync begins. The closure
    // holds the QPointer and not this, because the sync may start after the form is gone.
    std::function<void()> onSyncStarted = [self] {
        if (!self)
            return;
        self->_saveStage = u"syncing"_s;
        emit self->changed();
    };
    // Noted before the save, as it selects the matching error key afterwards.
    const bool adding = !record.id.has_value();
    EmailAccountSaveResult result;
    if (_saveAction) {
        // An exception becomes an ordinary save_failed result, so the code below still clears
        // _saving and shows an error.
        try {
            QCoro::Task<EmailAccountSaveResult> saving = _saveAction(record, secret, onSyncStarted);
            result = co_await std::move(saving);
        } catch (const std::exception &) {
            result.status = u"save_failed"_s;
        }
    } else {
        result.status = u"save_failed"_s;
    }
    // A result that already names its error keeps it; the general key only fills the gap.
    if (result.status == u"save_failed" && !result.errorKey)
        result.errorKey = adding ? u"app_state_error_add_email_account"_s : u"app_state_error_update_email_account"_s;
    if (!self)
        co_return;
    _saving = false;
    _saveStage.clear();
    _saveResult = result;
    // A result without an id keeps the one from an earlier attempt, so later retries still update
    // that account.
    if (result.accountId)
        _savedAccountId = result.accountId;
    emit changed();
    // "saved" closes at once and "synced" after syncedCloseDelayMs. Any other status, such as
    // sync_failed, leaves the window open with its message and the button enabled for a retry.
    if (result.status == u"saved")
        emit closeRequested();
    else if (result.status == u"synced")
        // The success line stays readable for a moment before the window goes.
        Clock::current().singleShot(
            std::chrono::milliseconds(syncedCloseDelayMs), this, [this] { emit closeRequested(); });
}

} // namespace kirt
