/*
 * Holds the state behind a form that connects a new CalDAV account or edits a stored one. The
 * setters keep the typed fields and emit fieldsChanged, which is forwarded to changed so that
 * derived texts, colours and hints are read again. testConnection() and save() start the
 * coroutines runTest() and runSave(), which trim the fields, refuse incomplete input, raise a busy
 * flag and wait for the service or the save action. The form can be destroyed during that wait, so
 * both check a QPointer to it before touching members again.
 */
#include "calendar_account_form_model.h"

#include "account_form_rules.h"

#include "app_translations.h"
#include "caldav_service.h"
#include "functions/color_utils.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Asked anew on each call, so a getter read again after TextLookup::changed returns the new
// language's text.
bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The parameters come by value because the coroutine outlives the call that starts it; its frame
// keeps the copies across the waits, where references could dangle. Only an edited account that
// has an id is updated, anything else is added as new.
QCoro::Task<void> saveThroughState(QPointer<AppState> state, std::optional<CalendarAccount> edited, QString name,
    QString serverUrl, QString username, QString password, QString accountType, QString color)
{
    if (!state)
        co_return;
    if (edited && edited->id) {
        // An empty password keeps the stored one.
        std::optional<QString> newPassword;
        if (!password.isEmpty())
            newPassword = password;
        // The form has no field for isActive, so the stored value is handed back unchanged.
        QCoro::Task<void> updating = state->updateCalendarAccount(
            accountType, color, *edited->id, edited->isActive, name, newPassword, serverUrl, username);
        co_await std::move(updating);
        co_return;
    }
    QCoro::Task<void> adding = state->addCalendarAccount(accountType, color, name, password, serverUrl, username);
    co_await std::move(adding);
}

} // namespace

// Starts as a form for a new account: the action made with nullopt adds one until setAccount()
// replaces it. Title, labels and hint colours notify through changed alone, so the theme,
// language, field and account signals all have to be forwarded to it.
CalendarAccountFormModel::CalendarAccountFormModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
    , _saveAction(stateSaveAction(AppState::of(), std::nullopt))
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &CalendarAccountFormModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &CalendarAccountFormModel::changed);
    connect(this, &CalendarAccountFormModel::fieldsChanged, this, &CalendarAccountFormModel::changed);
    connect(this, &CalendarAccountFormModel::accountChanged, this, &CalendarAccountFormModel::changed);
}

CalendarAccountFormModel::~CalendarAccountFormModel() = default;

// The action is bound to the account passed here, so it must be made again when the edited account
// changes, as setAccount() does.
CalendarAccountFormModel::SaveAction CalendarAccountFormModel::stateSaveAction(
    AppState *state, std::optional<CalendarAccount> edited)
{
    QPointer<AppState> guard(state);
    return [guard, edited](QString name, QString serverUrl, QString username, QString password, QString accountType,
               QString color) -> QCoro::Task<void> {
        // Not a coroutine itself: the closure would be gone at the first wait.
        return saveThroughState(guard, edited, std::move(name), std::move(serverUrl), std::move(username),
            std::move(password), std::move(accountType), std::move(color));
    };
}

// Once a caller brings its own action, setAccount() no longer replaces it. That action receives
// only field values and no account id, so it must know by itself which account it saves.
void CalendarAccountFormModel::setSaveAction(SaveAction action)
{
    _saveAction = std::move(action);
    _ownSaveAction = false;
}

QString CalendarAccountFormModel::accountId() const
{
    return _account ? _account->id.value_or(QString()) : QString();
}

// An id that is not among the loaded accounts leaves the form as it was. Setting the current id
// again is ignored, so it does not overwrite typed changes.
void CalendarAccountFormModel::setAccountId(const QString &id)
{
    if (id == accountId() || !_state)
        return;
    // Any of the user's accounts, shown in this workspace or not.
    for (const CalendarAccount &account : _state->calendarState().accounts) {
        if (account.id == id) {
            setAccount(account);
            return;
        }
    }
}

// Replaces whatever was typed with the stored values. _account remains the unedited copy that
// makes editing() true and that runTest() compares the fields with.
void CalendarAccountFormModel::setAccount(const CalendarAccount &account)
{
    _account = account;
    _name = account.name;
    _serverUrl = account.serverUrl;
    _username = account.username;
    _accountType = account.accountType;
    _color = account.color;
    if (_ownSaveAction)
        _saveAction = stateSaveAction(_state, account);
    // Emitted after all members are set, since a handler may read any property at once.
    emit accountChanged();
    emit fieldsChanged();
}

// Like the other setters, returns early on an equal value, so a binding that writes the value back
// does not set off another round of signals. The text is kept as typed; trimming waits for a test
// or save.
void CalendarAccountFormModel::setName(const QString &name)
{
    if (name == _name)
        return;
    _name = name;
    emit fieldsChanged();
}

void CalendarAccountFormModel::setServerUrl(const QString &url)
{
    if (url == _serverUrl)
        return;
    _serverUrl = url;
    emit fieldsChanged();
}

void CalendarAccountFormModel::setUsername(const QString &username)
{
    if (username == _username)
        return;
    _username = username;
    emit fieldsChanged();
}

QColor CalendarAccountFormModel::accountColor() const
{
    return hexToColor(_color);
}

bool CalendarAccountFormModel::icloudHint() const
{
    return showsIcloudCalendarHint(_accountType, _serverUrl);
}

QString CalendarAccountFormModel::icloudHintBody() const
{
    return AppTranslations::t(u"calendar_account_1_username_apple_id"_s, isGerman(), serviceAddressParams());
}

QColor CalendarAccountFormModel::hintFill() const
{
    ThemeTokens *theme = ThemeTokens::instance();
    return withAlpha(theme->primary(), theme->isDarkMode() ? 0.15 : 0.08);
}

QColor CalendarAccountFormModel::hintBorder() const
{
    return withAlpha(ThemeTokens::instance()->primary(), 0.30);
}

QString CalendarAccountFormModel::testKind() const
{
    return _testSuccess ? u"success"_s : u"error"_s;
}

// The message is kept as a key and turned into text here, so a result already on screen follows a
// change of language.
QString CalendarAccountFormModel::testText() const
{
    if (!_testMessage)
        return {};
    return accountMessageText(*_testMessage, _testDetail, isGerman());
}

QString CalendarAccountFormModel::title() const
{
    return AppTranslations::t(editing() ? u"calendar_account_edit_calendar_account"_s
                                        : u"calendar_account_connect_calendar_account"_s,
        isGerman());
}

QString CalendarAccountFormModel::passwordLabel() const
{
    return AppTranslations::t(
        editing() ? u"calendar_account_new_password_optional"_s : u"calendar_account_password_app_token"_s, isGerman());
}

void CalendarAccountFormModel::setWindowHeight(double height)
{
    if (height == _windowHeight)
        return;
    _windowHeight = height;
    emit windowChanged();
}

double CalendarAccountFormModel::cardMaxHeight() const
{
    return accountWindowMaxHeight(_windowHeight, 640);
}

void CalendarAccountFormModel::chooseColor(const QString &hex)
{
    if (hex == _color)
        return;
    _color = hex;
    emit fieldsChanged();
}

QString CalendarAccountFormModel::passwordToggleLabel() const
{
    return AppTranslations::t(
        _obscurePassword ? u"account_form_show_password"_s : u"account_form_hide_password"_s, isGerman());
}

void CalendarAccountFormModel::toggleObscurePassword()
{
    _obscurePassword = !_obscurePassword;
    emit changed();
}

// The task runs up to its first wait inside this call, so _testing is already set when a second
// click arrives. runTest() does not check the flag itself.
void CalendarAccountFormModel::testConnection(const QString &password)
{
    if (_testing)
        return;
    QCoro::connect(runTest(password), this, [] {});
}

void CalendarAccountFormModel::save(const QString &password)
{
    if (_saving)
        return;
    QCoro::connect(runSave(password), this, [] {});
}

void CalendarAccountFormModel::setTestOutcome(
    bool success, std::optional<QString> message, std::optional<QString> detail)
{
    _testSuccess = success;
    _testMessage = std::move(message);
    _testDetail = std::move(detail);
    emit changed();
}

QCoro::Task<void> CalendarAccountFormModel::runTest(QString password)
{
    const QString url = _serverUrl.trimmed();
    const QString user = _username.trimmed();
    const QString secret = password.trimmed();
    const QString id = accountId();
    // A blank password is accepted only together with a stored id: a new form with server and user
    // but no password stops here, an edited account goes on.
    if (url.isEmpty() || user.isEmpty() || (secret.isEmpty() && id.isEmpty())) {
        setTestOutcome(false, u"conn_missing_url_credentials"_s, std::nullopt);
        co_return;
    }
    // _account holds a value here: with a blank password the check above lets only a non-empty id
    // through, and accountId() takes that from _account.
    if (secret.isEmpty()
        && (url != _account->serverUrl.trimmed() || user != _account->username.trimmed())) {
        // The stored password only proves the stored server and user.
        setTestOutcome(false, u"conn_password_for_changed_test"_s, std::nullopt);
        co_return;
    }
    // Dropping the old message hides the previous result during the new test, as testShown()
    // depends on it alone.
    _testing = true;
    _testMessage.reset();
    _testDetail.reset();
    emit changed();

    QPointer<CalendarAccountFormModel> self(this);
    CaldavConnectionTestResult result;
    if (secret.isEmpty()) {
        QCoro::Task<CaldavConnectionTestResult> testing = CaldavService::testStoredConnection(id);
        result = co_await std::move(testing);
    } else {
        // The service drops the blanks inside the password, as the servers' app passwords are
        // often shown in groups.
        QCoro::Task<CaldavConnectionTestResult> testing = CaldavService::testConnectionDetailed(url, user, secret);
        result = co_await std::move(testing);
    }
    if (!self)
        co_return;
    // Cleared first, because setTestOutcome() emits the changed that announces both the end of the
    // test and its result.
    _testing = false;
    setTestOutcome(result.success, result.message, result.detail);
}

// Refused input is reported in a snack bar and leaves the form open. Once the save has begun, the
// form asks to be closed whether the action succeeded or threw a std::exception.
QCoro::Task<void> CalendarAccountFormModel::runSave(QString password)
{
    const QString name = _name.trimmed();
    const QString url = _serverUrl.trimmed();
    const QString user = _username.trimmed();
    const QString secret = password.trimmed();
    const bool german = isGerman();
    const QColor danger = _state ? _state->dangerColor() : ThemeTokens::instance()->danger();
    if (name.isEmpty() || url.isEmpty() || user.isEmpty()) {
        AppMessenger::instance().showSnackBar(AppTranslations::t(u"form_fill_required_fields"_s, german), danger);
        co_return;
    }
    if (!_account && secret.isEmpty()) {
        AppMessenger::instance().showSnackBar(AppTranslations::t(u"form_need_password"_s, german), danger);
        co_return;
    }
    _saving = true;
    emit changed();

    QPointer<CalendarAccountFormModel> self(this);
    if (_saveAction) {
        const QString type = _accountType;
        const QString color = _color;
        // An exception escaping here would skip the lines below and leave _saving set, so save()
        // would refuse later clicks.
        try {
            QCoro::Task<void> saving = _saveAction(name, url, user, secret, type, color);
            co_await std::move(saving);
        } catch (const std::exception &) {
            // The account operations report their own failures; the window closes either way.
        }
    }
    if (!self)
        co_return;
    _saving = false;
    emit changed();
    // Stays last, because a handler may destroy the form.
    emit closeRequested();
}

} // namespace kirt
