/*
 * Shares an example day out over a strip of blocks and drives the three-step first-run dialog. The
 * dialog's actions guard themselves with the current step and the busy marks, then leave the slow
 * work to coroutines. A coroutine can outlive the model, so each holds a QPointer to it and checks
 * that after waiting, before touching members again. moveTo changes the step and clears marks and
 * errors, while finish ends the dialog through done().
 */
#include "onboarding_dialog_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/avatar_picture.h"

#include <QCoroTask>

#include <array>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The example day: free time and meetings in turn, in minutes, from 9:00 to 17:00.
constexpr std::array<int, 6> previewMinutes {40, 60, 90, 90, 90, 110};

const QString avatarFailed = u"onboarding_avatar_failed"_s;

} // namespace

QList<DayPreviewBlock> dayPreviewBlocks(double totalWidth, double gap)
{
    int minutes = 0;
    for (int block : previewMinutes)
        minutes += block;
    // Six blocks have five gaps between them; a width smaller than the gaps gives zero-width
    // blocks instead of negative ones. Width 500 with gap 4 leaves 480 for 480 minutes, one pixel
    // per minute.
    const double room = std::max(0.0, totalWidth - gap * double(previewMinutes.size() - 1));
    QList<DayPreviewBlock> blocks;
    for (std::size_t i = 0; i < previewMinutes.size(); ++i)
        blocks.append({room * previewMinutes[i] / minutes, i % 2 == 0});
    return blocks;
}

int dayPreviewFreeMinutes()
{
    int free = 0;
    // Even indexes are the free blocks, as in dayPreviewBlocks: 40 + 90 + 90 = 220.
    for (std::size_t i = 0; i < previewMinutes.size(); i += 2)
        free += previewMinutes[i];
    return free;
}

OnboardingDialogModel::OnboardingDialogModel(QObject *parent)
    : OnboardingDialogModel(AppState::of(), parent)
{
}

OnboardingDialogModel::OnboardingDialogModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (_state) {
        connect(_state, &AppState::changed, this, &OnboardingDialogModel::changed);
        // Copied once, so later state changes don't overwrite what the user is typing;
        // moveTo(Welcome) loads it again.
        _name = _state->userName();
    }
}

OnboardingDialogModel::~OnboardingDialogModel() = default;

int OnboardingDialogModel::step() const
{
    // Until the user moves, an account that already has a calendar starts at the choice.
    if (_step)
        return *_step;
    // Worked out on each call until the first moveTo, so a calendar that becomes connected before
    // then switches the step from Welcome to Start.
    return calendarConnected() ? Start : Welcome;
}

bool OnboardingDialogModel::calendarConnected() const
{
    return _state && _state->hasAnyCalendarConnection();
}

void OnboardingDialogModel::setName(const QString &name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged();
}

QString OnboardingDialogModel::avatarError() const
{
    // A refusal is stored as finished text and wins over the key. The key is translated on each
    // read and so follows the current language.
    if (_avatarErrorText)
        return *_avatarErrorText;
    if (!_avatarErrorKey)
        return {};
    return AppTranslations::t(*_avatarErrorKey, _state && _state->isGerman());
}

QString OnboardingDialogModel::avatarUrl() const
{
    if (!_state)
        return {};
    return _state->avatarSignedUrl().value_or(QString());
}

QString OnboardingDialogModel::startError() const
{
    if (!_startErrorKey)
        return {};
    return AppTranslations::t(*_startErrorKey, _state && _state->isGerman());
}

void OnboardingDialogModel::moveTo(Step step)
{
    // A step shown again starts afresh.
    _step = step;
    _saving = false;
    _uploading = false;
    _avatarErrorKey.reset();
    _avatarErrorText.reset();
    _busyService.clear();
    _busyChoice.clear();
    _startErrorKey.reset();
    // Drops an unsaved edit when the user comes back to the welcome step.
    if (step == Welcome && _state)
        setName(_state->userName());
    emit changed();
}

void OnboardingDialogModel::next()
{
    const int current = step();
    if (current == Calendar) {
        skip();
        return;
    }
    if (current != Welcome || _saving || !_state)
        return;
    const QString name = _name.trimmed();
    std::optional<QString> changedName;
    // A blank name is never saved, and the dialog simply moves on. An unchanged name is still
    // saved if the account has no display name of its own, which turns the suggested one into the
    // user's.
    if (!name.isEmpty() && (name != _state->userName() || !_state->hasOwnDisplayName()))
        changedName = name;
    saveNameAndMoveOn(changedName);
}

QCoro::Task<void> OnboardingDialogModel::saveNameAndMoveOn(std::optional<QString> name)
{
    const QPointer<OnboardingDialogModel> self(this);
    // Without a name to save nothing is awaited, and the step changes at once.
    if (name) {
        _saving = true;
        emit changed();
        // The state reports its own failure and returns normally.
        const QString newName = *name;
        co_await _state->updateProfile(newName);
        if (!self)
            co_return;
    }
    moveTo(Calendar);
}

void OnboardingDialogModel::skip()
{
    // A service start still under way holds the user on this step; next() comes through here too,
    // but back() is not held.
    if (step() != Calendar || !_busyService.isEmpty())
        return;
    moveTo(Start);
}

void OnboardingDialogModel::back()
{
    const int current = step();
    if (current == Calendar)
        moveTo(Welcome);
    else if (current == Start && _busyChoice.isEmpty())
        moveTo(Calendar);
}

void OnboardingDialogModel::startGoogle()
{
    if (step() == Calendar && _busyService.isEmpty() && _state)
        startService(u"google"_s);
}

void OnboardingDialogModel::startM365()
{
    if (step() == Calendar && _busyService.isEmpty() && _state)
        startService(u"m365"_s);
}

QCoro::Task<void> OnboardingDialogModel::startService(QString service)
{
    const QPointer<OnboardingDialogModel> self(this);
    _busyService = service;
    emit changed();
    // The start only opens the service's consent page; the state reports its failures.
    try {
        if (service == u"google")
            co_await _state->startGoogleAuth();
        else
            co_await _state->startM365Auth();
    } catch (...) {
    }
    // back() may have cleared the mark while this waited, and the other service may have been
    // started since. With "m365" now marked, a late "google" return must not clear it.
    if (!self || _busyService != service)
        co_return;
    _busyService.clear();
    emit changed();
}

void OnboardingDialogModel::pickAvatar()
{
    if (_uploading || !_state || step() != Welcome)
        return;
    pickAndUpload();
}

QCoro::Task<void> OnboardingDialogModel::pickAndUpload()
{
    const QPointer<OnboardingDialogModel> self(this);
    std::optional<PickedAttachment> picked;
    try {
        picked = co_await pickAvatarPicture();
    } catch (...) {
        if (self) {
            _avatarErrorKey = avatarFailed;
            _avatarErrorText.reset();
            emit changed();
        }
        co_return;
    }
    // Ending without a picture changes nothing, so an earlier error stays visible.
    if (!self || !picked)
        co_return;
    uploadAvatar(picked->bytes);
}

void OnboardingDialogModel::uploadAvatar(const QByteArray &bytes)
{
    if (_uploading || !_state)
        return;
    _avatarErrorKey.reset();
    _avatarErrorText.reset();
    const AvatarPicture picture = checkAvatarPicture(bytes);
    if (picture.refusalKey) {
        _avatarErrorText = avatarRefusalText(*picture.refusalKey, _state->isGerman());
        emit changed();
        return;
    }
    // Set before the coroutine starts, so a second call is turned away while this upload runs.
    _uploading = true;
    emit changed();
    upload(bytes, picture);
}

// Takes the bytes by value because the coroutine's frame must own them; the caller's reference may
// end before the upload does.
QCoro::Task<void> OnboardingDialogModel::upload(QByteArray bytes, AvatarPicture picture)
{
    const QPointer<OnboardingDialogModel> self(this);
    bool failed = false;
    try {
        co_await uploadAvatarPicture(_state.data(), bytes, picture);
    } catch (...) {
        // Only noted here, since the model may be gone; members are touched after the check below.
        failed = true;
    }
    if (!self)
        co_return;
    _uploading = false;
    if (failed)
        _avatarErrorKey = avatarFailed;
    emit changed();
}

void OnboardingDialogModel::choose(const QString &choice)
{
    if (step() != Start || !_busyChoice.isEmpty() || !_state)
        return;
    // Unknown choices are ignored before anything is marked busy. "import" is refused here as
    // well, because it has to go through importFile().
    if (choice != u"demo" && choice != u"empty")
        return;
    _busyChoice = choice;
    _startErrorKey.reset();
    emit changed();
    finish(choice);
}

QCoro::Task<void> OnboardingDialogModel::finish(QString choice)
{
    const QPointer<OnboardingDialogModel> self(this);
    // The state reports its own storage failures; the dialog closes when the call returns.
    try {
        co_await _state->completeOnboarding(choice);
    } catch (...) {
    }
    // Reached after an exception too. _busyChoice stays set, so choose(), importFile() and back()
    // remain blocked while the dialog closes.
    if (self)
        emit done();
}

void OnboardingDialogModel::importFile()
{
    if (step() != Start || !_busyChoice.isEmpty() || !_state)
        return;
    _busyChoice = u"import"_s;
    _startErrorKey.reset();
    emit changed();
    runImport();
}

QCoro::Task<void> OnboardingDialogModel::runImport()
{
    const QPointer<OnboardingDialogModel> self(this);
    ImportOutcome outcome;
    try {
        outcome = co_await _state->pickAndImportFile();
    } catch (...) {
        // Turns an exception into an ordinary failed outcome, so the branch below handles both
        // alike.
        outcome.errorKey = u"import_error_write"_s;
    }
    if (!self)
        co_return;
    // An import of zero entries doesn't finish the onboarding: the choices open again, with a
    // message only if the outcome carries an error key.
    if (outcome.errorKey || outcome.cancelled || outcome.count < 1) {
        _busyChoice.clear();
        _startErrorKey = outcome.errorKey;
        emit changed();
        co_return;
    }
    const QString choice = u"import"_s;
    // _busyChoice is still "import" here, so no other choice can slip in between the import and
    // the finish.
    co_await finish(choice);
}

} // namespace kirt
