/*
 * Keeps the phone shortcut page in step with the inbound tokens held by the state, and creates,
 * shows and revokes keys. refresh rebuilds the rows and the id list from the state whenever the
 * state or the language changes. Creation compares the ids from before and after the call to find
 * which row belongs to the new key, and showNewKey uses that id to decide whether the key is still
 * on show. Calls that change tokens or the workspace go to the state, and their results come back
 * through its changed signal.
 */
#include "settings_inbound_shortcut_model.h"

#include "app_translations.h"
#include "first_frame.h"
#include "functions/date_utils.h"
#include "globals/app_constants.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/file_dialogs.h"
#include "integrations/supabase_service.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

// Looks for ids in the new list that were not there before and gives up at the second one. With a
// and b before, a list of c, a, b yields c, while d, c, a, b yields none, because either could be
// the new key.
std::optional<QString> newInboundTokenId(const QStringList &idsBefore, const QList<InboundToken> &after)
{
    std::optional<QString> found;
    for (const InboundToken &token : after) {
        if (idsBefore.contains(token.id))
            continue;
        if (found)
            return std::nullopt;
        found = token.id;
    }
    return found;
}

QString inboundTokenLine(const InboundToken &token, bool german)
{
    // The last use is optional; without it a fixed text takes the place of the date. The finished
    // phrase is then inserted into the line as one value.
    const QString used = token.lastUsedAt
        ? AppTranslations::t(u"inbound_shortcut_used"_s, german, {{u"date"_s, formatDayMonthYear(token.lastUsedAt->toLocalTime())}})
        : AppTranslations::t(u"inbound_shortcut_never_used"_s, german);
    return AppTranslations::t(u"inbound_shortcut_token_line"_s, german,
        {{u"created"_s, formatDayMonthYear(token.createdAt.toLocalTime())}, {u"used"_s, used}});
}

SettingsInboundShortcutModel::SettingsInboundShortcutModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsInboundShortcutModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsInboundShortcutModel::refresh);
    refresh();
}

bool SettingsInboundShortcutModel::german() const
{
    return TextLookup::instance()->isGerman();
}

// Rows and ids are rebuilt together from the same tokens, so _ids matches the rows shown.
// showNewKey and createNow both rely on that. Without a state the lists are simply empty.
void SettingsInboundShortcutModel::refresh()
{
    _rows.clear();
    _ids.clear();
    const QList<InboundToken> tokens = _state ? _state->inboundTokens() : QList<InboundToken>();
    for (const InboundToken &token : tokens) {
        _ids << token.id;
        _rows << QVariantMap {{u"id"_s, token.id}, {u"line"_s, inboundTokenLine(token, german())}};
    }
    _workspaceId = _state ? _state->inboundTokensWorkspaceId().value_or(QString()) : QString();
    emit changed();
}

// A key whose row could not be identified stays on show until it is replaced or a row is revoked
// here. With a known id it disappears as soon as that id leaves the list, even if the token was
// removed elsewhere.
bool SettingsInboundShortcutModel::showNewKey() const
{
    return !_newKey.isEmpty() && (!_newKeyId || _ids.contains(*_newKeyId));
}

QString SettingsInboundShortcutModel::copyLabel() const
{
    return AppTranslations::t(_copied ? u"inbound_shortcut_copied"_s : u"inbound_shortcut_copy"_s, german());
}

bool SettingsInboundShortcutModel::canCreate() const
{
    return _state && !_creating && !SupabaseService::isGuestSession();
}

QString SettingsInboundShortcutModel::downloadAddress()
{
    // The desktop app is never served from a web address of its own: the configured one holds.
    return AppConstants::inboundShortcutDownloadUrlFor(QUrl());
}

void SettingsInboundShortcutModel::viewShown(QQuickItem *view)
{
    // The view may report itself more than once; the channels are loaded for the first report
    // alone.
    if (_shown)
        return;
    _shown = true;
    afterFirstFrame(view, this, [this] { load(); });
}

void SettingsInboundShortcutModel::load()
{
    if (!_state || SupabaseService::isGuestSession())
        return;
    // Not awaited: the page follows the state when the channels arrive.
    QCoro::connect(_state->loadInboundChannels(), this, [] {});
}

void SettingsInboundShortcutModel::create()
{
    if (!canCreate())
        return;
    QCoro::connect(createNow(), this, [] {});
}

// Expects a state, which create ensures through canCreate. Both the model and the state may be
// gone after the wait, so each is held by a guarded pointer.
QCoro::Task<void> SettingsInboundShortcutModel::createNow()
{
    const QPointer<SettingsInboundShortcutModel> self(this);
    const QPointer<AppState> state = _state;
    // Copied before the wait, since a change of state during it can run refresh and put the new
    // token into _ids already.
    const QStringList before = _ids;
    _creating = true;
    emit changed();
    const QString label = AppTranslations::t(u"inbound_shortcut_label_default"_s, state->isGerman());
    const std::optional<QString> key = co_await state->createInboundToken(label);
    if (!self)
        co_return;
    _creating = false;
    _copied = false;
    // A creation that returns no key leaves this empty, which also takes an earlier key off show.
    _newKey = key.value_or(QString());
    const QList<InboundToken> after = state ? state->inboundTokens() : QList<InboundToken>();
    // Set before refresh, whose changed signal makes the view read the key, its id and the updated
    // id list together.
    _newKeyId = newInboundTokenId(before, after);
    refresh();
}

void SettingsInboundShortcutModel::revoke(const QString &id)
{
    if (!_state)
        return;
    // The one-time key goes with its own row, or with any row when its row is not known.
    if (!_newKeyId || *_newKeyId == id) {
        _newKey.clear();
        _newKeyId.reset();
        _copied = false;
        emit changed();
    }
    // Not awaited: a failure is reported by the state, and the list follows it.
    QCoro::connect(_state->deleteInboundToken(id), this, [] {});
}

void SettingsInboundShortcutModel::copyKey()
{
    if (_newKey.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(_newKey);
    _copied = true;
    emit changed();
}

void SettingsInboundShortcutModel::setWorkspace(const QString &id)
{
    if (!_state)
        return;
    // An empty string from the view stands for no workspace, the reverse of the mapping in
    // refresh.
    const std::optional<QString> chosen = id.isEmpty() ? std::nullopt : std::optional(id);
    QCoro::connect(_state->setInboundTokensWorkspace(chosen), this, [] {});
}

bool SettingsInboundShortcutModel::openDownload()
{
    return openWithDesktop(downloadAddress());
}

} // namespace kirt
