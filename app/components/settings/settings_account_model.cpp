/*
 * Runs the actions of an account page against the shared application state: picture, name and
 * address, sign-out, password, reset mail and deletion. A public action checks its guards and
 * starts a private coroutine, which awaits the work and then updates the page. Apart from signing
 * out, an operation holds a busy flag while it waits, and that flag turns away a second start.
 * Labels, colours and messages are computed when read, so changed() is enough to refresh them; the
 * typed fields have a signal of their own.
 */
#include "settings_account_model.h"

#include "app_translations.h"
#include "globals/account_controller.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/avatar_picture.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/auth_failure.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// A result line is kept as the way to say it, so that it follows a change of language.
SettingsAccountModel::TextMaker keyText(const QString &key, const TextParams &params = {})
{
    // Key and parameters are captured by value, because the maker is stored and called long after
    // this function has returned.
    return [key, params](bool isGerman) { return AppTranslations::t(key, isGerman, params); };
}

SettingsAccountModel::TextMaker failureText(const QString &key, const std::exception_ptr &error)
{
    // The captured pointer keeps the exception alive as long as the message is kept, so its text
    // can be made again in the other language.
    return [key, error](bool isGerman) {
        return AppTranslations::t(key, isGerman, {{u"error"_s, authErrorMessage(error, isGerman)}});
    };
}

} // namespace

std::optional<QString> passwordChangeRefusal(const QString &newPassword, const QString &confirmation)
{
    // Blanks at the ends do not count towards the length: four letters with a blank on either side
    // are six characters as typed, but four here, and are refused as too short. What comes back is
    // a translation key, not a finished text.
    const QString password = newPassword.trimmed();
    if (password.isEmpty())
        return u"settings_account_enter_new_password"_s;
    if (password.size() < SettingsAccountModel::minPasswordLength)
        return u"settings_account_new_password_must_at"_s;
    if (confirmation.trimmed() != password)
        return u"settings_account_passwords_match"_s;
    return std::nullopt;
}

std::optional<QString> profileEmailToSend(const QString &typed, const QString &current, bool hasPassword)
{
    const QString email = typed.trimmed();
    // The comparison is case-sensitive, so a change of letter case alone counts as a new address.
    if (email.isEmpty() || email == current || !hasPassword)
        return std::nullopt;
    return email;
}

QString avatarInitial(const QString &name, const QString &email)
{
    const QString source = !name.isEmpty() ? name : email;
    if (source.isEmpty())
        return u"U"_s;
    // A letter outside the basic plane is two code units; it stays whole.
    const qsizetype length = source.at(0).isHighSurrogate() && source.size() > 1 ? 2 : 1;
    // Upper-casing comes after the cut and can lengthen the result: "anna" gives "A", but a
    // leading "ß" gives "SS".
    return source.left(length).toUpper();
}

SignInMethodLines signInMethodLines(const QStringList &providers, bool hasPassword)
{
    const bool google = providers.contains(u"google"_s);
    // The second line depends on the first: without "google" among the providers both are false,
    // even when the account has no password.
    return {google, google && !hasPassword};
}

QString accountDeletionErrorText(const std::exception_ptr &error, bool isGerman)
{
    QString text = authFailureOf(error).text;
    // Removes the marker wherever it occurs in the text, not just at the start.
    text.remove(u"Exception: "_s);
    return AppTranslations::t(u"settings_account_error_delete"_s, isGerman, {{u"error"_s, text}});
}

SettingsAccountModel::SettingsAccountModel(QObject *parent)
    : SettingsAccountModel(AppState::of(), parent)
{
}

SettingsAccountModel::SettingsAccountModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (_state) {
        // Connects signal to signal: when the state changes, the properties that notify through
        // changed() are read again, and their getters ask the state anew.
        connect(_state, &AppState::changed, this, &SettingsAccountModel::changed);
        // Read once: a later change of the account does not refill what the user may be editing.
        _name = _state->userName();
        _email = _state->userEmail();
    }
    // The message colours and the texts are not stored, so a new theme or language reaches the
    // page only through these two connections.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SettingsAccountModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsAccountModel::changed);
}

SettingsAccountModel::~SettingsAccountModel() = default;

bool SettingsAccountModel::german() const
{
    return TextLookup::instance()->isGerman();
}

void SettingsAccountModel::setName(const QString &text)
{
    // Returning on an equal value keeps a two-way binding from signalling back and forth without
    // end; the other setters do the same.
    if (text == _name)
        return;
    _name = text;
    emit fieldsChanged();
}

void SettingsAccountModel::setEmail(const QString &text)
{
    if (text == _email)
        return;
    _email = text;
    emit fieldsChanged();
}

void SettingsAccountModel::setNewPassword(const QString &text)
{
    if (text == _newPassword)
        return;
    _newPassword = text;
    emit fieldsChanged();
}

void SettingsAccountModel::setConfirmPassword(const QString &text)
{
    if (text == _confirmPassword)
        return;
    _confirmPassword = text;
    emit fieldsChanged();
}

void SettingsAccountModel::setShowNewPassword(bool shown)
{
    if (shown == _showNewPassword)
        return;
    _showNewPassword = shown;
    // The show flags notify through changed(), not fieldsChanged(), as their properties declare.
    emit changed();
}

void SettingsAccountModel::setShowConfirmPassword(bool shown)
{
    if (shown == _showConfirmPassword)
        return;
    _showConfirmPassword = shown;
    emit changed();
}

QString SettingsAccountModel::displayName() const
{
    // Reads the account's name, not the _name field, so an edit does not show here before the
    // state has taken it over.
    const QString name = _state ? _state->userName() : QString();
    return name.isEmpty() ? AppTranslations::t(u"settings_account_name_set"_s, german()) : name;
}

QString SettingsAccountModel::emailLabel() const
{
    const QString email = _state ? _state->userEmail() : QString();
    return email.isEmpty() ? AppTranslations::t(u"settings_account_email"_s, german()) : email;
}

QString SettingsAccountModel::avatarUrl() const
{
    return _state ? _state->avatarSignedUrl().value_or(QString()) : QString();
}

QString SettingsAccountModel::initial() const
{
    return _state ? avatarInitial(_state->userName(), _state->userEmail()) : avatarInitial({}, {});
}

bool SettingsAccountModel::hasPassword() const
{
    return _state && _state->hasPassword();
}

QString SettingsAccountModel::passwordHint() const
{
    return AppTranslations::t(
        hasPassword() ? u"settings_account_set_new_password_at"_s : u"settings_account_set_password_hint"_s, german());
}

QString SettingsAccountModel::uploadLabel() const
{
    return AppTranslations::t(
        _uploadingAvatar ? u"settings_account_uploading"_s : u"settings_account_upload_image"_s, german());
}

QString SettingsAccountModel::saveLabel() const
{
    return AppTranslations::t(_savingAccount ? u"settings_account_saving"_s : u"settings_account_save_changes"_s, german());
}

QString SettingsAccountModel::passwordLabel() const
{
    if (_updatingPassword)
        return AppTranslations::t(u"settings_account_updating"_s, german());
    return AppTranslations::t(
        hasPassword() ? u"settings_account_update_password"_s : u"settings_account_set_password"_s, german());
}

QString SettingsAccountModel::resetLabel() const
{
    return AppTranslations::t(
        _sendingReset ? u"settings_account_sending"_s : u"settings_account_send_reset_link_email"_s, german());
}

QColor SettingsAccountModel::accountMessageColor() const
{
    return _accountMessageIsError ? ThemeTokens::instance()->danger() : ThemeTokens::instance()->success();
}

QColor SettingsAccountModel::passwordMessageColor() const
{
    return _passwordMessageIsError ? ThemeTokens::instance()->danger() : ThemeTokens::instance()->success();
}

QString SettingsAccountModel::accountMessage() const
{
    // An empty maker means that there is no message. It has to be tested first, since calling an
    // empty std::function throws.
    return _accountMessage ? _accountMessage(german()) : QString();
}

QString SettingsAccountModel::passwordMessage() const
{
    return _passwordMessage ? _passwordMessage(german()) : QString();
}

QString SettingsAccountModel::deleteError() const
{
    return _deleteError ? _deleteError(german()) : QString();
}

void SettingsAccountModel::setAccountMessage(TextMaker text, bool isError)
{
    // Text and error flag are both set before the signal, so a reader never sees a new text in the
    // old colour. Passing nullptr as the text clears the line.
    _accountMessage = text;
    _accountMessageIsError = isError;
    emit changed();
}

void SettingsAccountModel::setPasswordMessage(TextMaker text, bool isError)
{
    _passwordMessage = text;
    _passwordMessageIsError = isError;
    emit changed();
}

// --- The picture

void SettingsAccountModel::pickAndUploadAvatar()
{
    // Two flags cover the two waits: _picking while the dialog is open, _uploadingAvatar while a
    // picture is being uploaded or removed.
    if (_uploadingAvatar || _picking || !_state)
        return;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. Nobody awaits it, so a failure has to be turned into a message inside the coroutine.
    runPickAndUpload();
}

QCoro::Task<void> SettingsAccountModel::runPickAndUpload()
{
    // The model can be destroyed while the coroutine is suspended, and `this` would then dangle.
    // After a co_await, `self` has to be tested before a member is touched; the other run methods
    // follow the same rule.
    const QPointer<SettingsAccountModel> self(this);
    _picking = true;
    std::optional<PickedAttachment> picked;
    try {
        picked = co_await pickAvatarPicture();
    } catch (...) {
        if (!self)
            co_return;
        _picking = false;
        setAccountMessage(failureText(u"settings_account_error_error_uploading_avatar"_s, std::current_exception()),
            true);
        co_return;
    }
    if (!self)
        co_return;
    _picking = false;
    // No picture picked ends the action quietly and leaves an earlier message in place. The state
    // is tested again because it may have gone while the dialog was open.
    if (!picked || !_state)
        co_return;
    // While the model lives, each way out below has to lower this flag again, or uploading and
    // removing stay blocked.
    _uploadingAvatar = true;
    _accountMessage = nullptr;
    emit changed();
    const AvatarPicture picture = checkAvatarPicture(picked->bytes);
    if (picture.refusalKey) {
        _uploadingAvatar = false;
        // Copied out because the message maker outlives `picture`, which ends with this coroutine.
        const QString refusal = *picture.refusalKey;
        setAccountMessage([refusal](bool isGerman) { return avatarRefusalText(refusal, isGerman); }, true);
        co_return;
    }
    try {
        // The bytes and the checked picture are locals of the coroutine, so they stay alive until
        // the upload has ended.
        co_await uploadAvatarPicture(_state.data(), picked->bytes, picture);
    } catch (...) {
        if (!self)
            co_return;
        _uploadingAvatar = false;
        setAccountMessage(failureText(u"settings_account_error_error_uploading_avatar"_s, std::current_exception()),
            true);
        co_return;
    }
    if (!self)
        co_return;
    // The new picture shows through the state's change.
    _uploadingAvatar = false;
    // Clears the line and also sends the changed() that publishes the lowered busy flag, which is
    // why the flag is set first.
    setAccountMessage(nullptr, false);
}

void SettingsAccountModel::removeAvatar()
{
    if (_uploadingAvatar || !_state)
        return;
    runRemoveAvatar();
}

QCoro::Task<void> SettingsAccountModel::runRemoveAvatar()
{
    const QPointer<SettingsAccountModel> self(this);
    // Uses the upload's flag, so a new pick is refused until the removal has ended.
    _uploadingAvatar = true;
    _accountMessage = nullptr;
    emit changed();
    try {
        co_await _state->removeAvatarImage();
    } catch (...) {
        if (!self)
            co_return;
        _uploadingAvatar = false;
        setAccountMessage(failureText(u"settings_account_error_error_removing_avatar"_s, std::current_exception()),
            true);
        co_return;
    }
    if (!self)
        co_return;
    _uploadingAvatar = false;
    setAccountMessage(nullptr, false);
}

// --- Name and address

void SettingsAccountModel::saveAccountChanges()
{
    if (!_state || _savingAccount)
        return;
    const QString name = _name.trimmed();
    const QString email = _email.trimmed();
    // Also the name waits: the field cannot be left empty, and without a password it cannot
    // be edited at all.
    if (email.isEmpty()) {
        setAccountMessage(keyText(u"settings_account_email_address_cannot_empty"_s), true);
        return;
    }
    // Example: with the address unchanged this is empty and the name is saved alone; with a new
    // address and a password on the account both are sent.
    const std::optional<QString> changedEmail = profileEmailToSend(email, _state->userEmail(), _state->hasPassword());
    _savingAccount = true;
    _accountMessage = nullptr;
    emit changed();
    runSave(name, changedEmail);
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the caller has returned.
QCoro::Task<void> SettingsAccountModel::runSave(QString name, std::optional<QString> email)
{
    const QPointer<SettingsAccountModel> self(this);
    // The state reports a failure itself ("app_state_error_update_profile"): the card then
    // claims nothing.
    const bool saved = co_await _state->accountController().updateProfile(name, email);
    if (!self)
        co_return;
    _savingAccount = false;
    if (saved)
        setAccountMessage(keyText(u"settings_account_account_details_saved_successfully"_s), false);
    else
        setAccountMessage(nullptr, false);
}

void SettingsAccountModel::signOut()
{
    if (_state)
        runSignOut();
}

QCoro::Task<void> SettingsAccountModel::runSignOut()
{
    const QPointer<SettingsAccountModel> self(this);
    try {
        co_await _state->signOut();
    } catch (...) {
        // The page stays as it is; the state has told what went wrong.
        co_return;
    }
    // Goes to the sign-in route only if this model still exists; if it went away during the wait,
    // the route is left alone.
    if (self)
        AppRouter::instance()->go(u"/auth"_s);
}

// --- Password

void SettingsAccountModel::updatePassword()
{
    if (!_state || _updatingPassword)
        return;
    // Checked before the busy flag is raised, so a refusal has nothing to undo and both fields
    // keep what was typed.
    if (const std::optional<QString> refusal = passwordChangeRefusal(_newPassword, _confirmPassword)) {
        setPasswordMessage(keyText(*refusal), true);
        return;
    }
    _updatingPassword = true;
    _passwordMessage = nullptr;
    emit changed();
    // Sends the trimmed text, the same form that passed the check; the blanks around it are not
    // part of the password.
    runUpdatePassword(_newPassword.trimmed());
}

QCoro::Task<void> SettingsAccountModel::runUpdatePassword(QString password)
{
    const QPointer<SettingsAccountModel> self(this);
    try {
        co_await _state->updatePassword(password);
    } catch (...) {
        if (!self)
            co_return;
        _updatingPassword = false;
        setPasswordMessage(failureText(u"settings_account_error_error_updating_password"_s, std::current_exception()),
            true);
        co_return;
    }
    if (!self)
        co_return;
    _updatingPassword = false;
    // The fields are emptied only after success, so that a failed attempt can be repeated without
    // typing again. They need fieldsChanged(), because the changed() sent with the message does
    // not cover them.
    _newPassword.clear();
    _confirmPassword.clear();
    emit fieldsChanged();
    setPasswordMessage(keyText(u"settings_account_password_successfully_updated"_s), false);
}

void SettingsAccountModel::sendPasswordResetEmail()
{
    if (!_state || _sendingReset)
        return;
    const QString stored = _state->userEmail();
    // The account's own address wins over the field, so an unsaved edit does not redirect the
    // mail. The field counts only when the account has no address.
    const QString email = stored.isEmpty() ? _email.trimmed() : stored;
    if (email.isEmpty()) {
        setPasswordMessage(keyText(u"settings_account_email_address_registered"_s), true);
        return;
    }
    _sendingReset = true;
    _passwordMessage = nullptr;
    emit changed();
    runSendReset(email);
}

QCoro::Task<void> SettingsAccountModel::runSendReset(QString email)
{
    const QPointer<SettingsAccountModel> self(this);
    try {
        co_await _state->sendPasswordResetEmail(email);
    } catch (...) {
        if (!self)
            co_return;
        _sendingReset = false;
        setPasswordMessage(failureText(u"settings_account_error_error_sending_reset_email"_s, std::current_exception()),
            true);
        co_return;
    }
    if (!self)
        co_return;
    _sendingReset = false;
    // Names the address the request was made with, even if the account or the field has changed
    // during the wait.
    setPasswordMessage(keyText(u"settings_account_password_reset_link_sent"_s, {{u"email"_s, email}}), false);
}

// --- Deletion

void SettingsAccountModel::openDeleteDialog()
{
    if (_deleteDialogOpen || !_state)
        return;
    _deleteDialogOpen = true;
    // Starts each opening afresh, without the error of an earlier attempt.
    _deleting = false;
    _deleteError = nullptr;
    emit changed();
}

void SettingsAccountModel::cancelDelete()
{
    // Once the deletion is running the question cannot be closed; it stays until the attempt has
    // succeeded or failed.
    if (!_deleteDialogOpen || _deleting)
        return;
    _deleteDialogOpen = false;
    _deleteError = nullptr;
    emit changed();
}

void SettingsAccountModel::confirmDelete()
{
    // Deletes only from the open question, so openDeleteDialog() has to come first. The _deleting
    // test keeps a double click from starting a second deletion.
    if (!_deleteDialogOpen || _deleting || !_state)
        return;
    _deleting = true;
    _deleteError = nullptr;
    emit changed();
    runDelete();
}

QCoro::Task<void> SettingsAccountModel::runDelete()
{
    const QPointer<SettingsAccountModel> self(this);
    try {
        co_await _state->deleteAccount();
    } catch (...) {
        if (!self)
            co_return;
        // The question stays open with the reason; the user can try again or cancel.
        _deleting = false;
        const std::exception_ptr error = std::current_exception();
        // Does not use failureText(), because a failed deletion is worded by its own function,
        // which also strips the exception marker.
        _deleteError = [error](bool isGerman) { return accountDeletionErrorText(error, isGerman); };
        emit changed();
        co_return;
    }
    if (!self)
        co_return;
    // The state has signed out and told the user; the sign-in screen follows.
    _deleting = false;
    _deleteDialogOpen = false;
    emit changed();
    // Comes last, after the flags are lowered and signalled: nothing below touches the model, so
    // the change of route may take the page with it.
    AppRouter::instance()->go(u"/auth"_s);
}

// --- Sign-in method

SettingsSignInMethodModel::SettingsSignInMethodModel(QObject *parent)
    : SettingsSignInMethodModel(AppState::of(), parent)
{
}

SettingsSignInMethodModel::SettingsSignInMethodModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    // Nothing is cached here: both getters work out their line from the state when they are read.
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsSignInMethodModel::changed);
}

bool SettingsSignInMethodModel::shown() const
{
    // Example: "google" without a password shows both lines, "google" with a password only the
    // first.
    return _state && signInMethodLines(_state->signInProviders(), _state->hasPassword()).google;
}

bool SettingsSignInMethodModel::noPasswordShown() const
{
    return _state && signInMethodLines(_state->signInProviders(), _state->hasPassword()).noPassword;
}

} // namespace kirt
