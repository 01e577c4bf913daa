/*
 * Runs a file import for a settings card and turns its result into one line of text. runImport
 * checks that nothing is running and starts pickAndImport, a coroutine that marks the card busy,
 * awaits the state's import and then stores the error flag and the message. The button label and
 * message colour are worked out when read, so signals from the state, the theme and the text
 * lookup are passed on as changed to make the view read them again.
 */
#include "settings_import_card_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/auth_failure.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

// The order of the cases decides the line: an error key wins over any count, and a cancelled
// import stays silent only if nothing was added. Three added and two skipped gives the skipped
// text with 3 and 2; an uncancelled import of nothing still reports 0.
QString importOutcomeText(const ImportOutcome &outcome, bool isGerman)
{
    if (outcome.errorKey)
        return AppTranslations::t(*outcome.errorKey, isGerman);
    if (outcome.cancelled && outcome.count < 1)
        return {};
    if (outcome.skipped > 0) {
        return AppTranslations::t(
            u"import_done_skipped"_s, isGerman, {{u"count"_s, outcome.count}, {u"skipped"_s, outcome.skipped}});
    }
    return AppTranslations::t(u"import_done"_s, isGerman, {{u"count"_s, outcome.count}});
}

SettingsImportCardModel::SettingsImportCardModel(QObject *parent)
    : SettingsImportCardModel(AppState::of(), parent)
{
}

SettingsImportCardModel::SettingsImportCardModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsImportCardModel::changed);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SettingsImportCardModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsImportCardModel::changed);
}

SettingsImportCardModel::~SettingsImportCardModel() = default;

QColor SettingsImportCardModel::messageColor() const
{
    return _isError ? ThemeTokens::instance()->danger() : ThemeTokens::instance()->success();
}

QString SettingsImportCardModel::buttonLabel() const
{
    const bool german = TextLookup::instance()->isGerman();
    return AppTranslations::t(_busy ? u"import_running"_s : u"import_pick_file"_s, german);
}

void SettingsImportCardModel::runImport()
{
    if (_busy || !_state)
        return;
    pickAndImport();
}

QCoro::Task<void> SettingsImportCardModel::pickAndImport()
{
    // The card can be destroyed while the import is awaited, so this guard is checked before any
    // member is touched again.
    const QPointer<SettingsImportCardModel> self(this);
    const bool german = TextLookup::instance()->isGerman();
    _busy = true;
    _isError = false;
    _message.clear();
    emit changed();
    ImportOutcome outcome;
    // The exception is carried out of the catch block so that failure and success share the same
    // check of self and the same reset of busy.
    std::exception_ptr failure;
    try {
        outcome = co_await _state->pickAndImportFile();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _busy = false;
    if (failure) {
        // A file that could not be read, say: the card is usable again and says why.
        _isError = true;
        _message = authErrorMessage(failure, german);
    } else if (!outcome.cancelled || outcome.count > 0) {
        _isError = outcome.errorKey.has_value();
        _message = importOutcomeText(outcome, german);
    }
    emit changed();
}

} // namespace kirt
