/*
 * Backs the settings page that lists the OAuth clients holding a grant. AppState owns the list;
 * refresh() turns it into ready-made row maps and emits the one changed() signal that the
 * notifying properties share, so a change of state or language updates the page as a whole.
 * viewShown() starts the load once, and write switches and disconnects go out through AppState,
 * whose changed signal brings the result back into the rows.
 */
#include "settings_assistants_model.h"

#include "app_translations.h"
#include "first_frame.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/product_addresses.h"
#include "integrations/supabase_service.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

bool german() { return TextLookup::instance()->isGerman(); }

} // namespace

QString assistantConnectionLine(const OAuthConnection &connection, bool german)
{
    // Trimming only decides whether the host counts as missing; a host with blanks around it is
    // shown with them.
    const QString host = connection.redirectHost.trimmed().isEmpty() ? u"–"_s : connection.redirectHost;
    return AppTranslations::t(u"assistants_line"_s, german,
        {{u"host"_s, host}, {u"date"_s, formatDayMonthYear(connection.grantedAt.toLocalTime())}});
}

QString assistantConnectionName(const OAuthConnection &connection, bool german)
{
    return connection.clientName.trimmed().isEmpty() ? AppTranslations::t(u"oauth_consent_unnamed_client"_s, german)
                                                     : connection.clientName;
}

SettingsAssistantsModel::SettingsAssistantsModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsAssistantsModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsAssistantsModel::refresh);
    refresh();
}

QString SettingsAssistantsModel::endpoint()
{
    return ProductAddresses::fromBuild().assistantEndpoint;
}

QString SettingsAssistantsModel::copyLabel() const
{
    return AppTranslations::t(_copied ? u"assistants_copied"_s : u"assistants_copy"_s, german());
}

bool SettingsAssistantsModel::showNone() const
{
    // The loaded flag has to be asked as well, because _rows is just as empty before the list
    // arrives.
    return _state && _state->oauthConnectionsLoaded() && _rows.isEmpty();
}

bool SettingsAssistantsModel::busy() const
{
    return _state && _state->oauthConnectionsBusy();
}

void SettingsAssistantsModel::refresh()
{
    // The rows hold finished texts in one language, so a language change needs this full rebuild
    // too. The state's order is kept.
    _rows.clear();
    const QList<OAuthConnection> connections = _state ? _state->oauthConnections() : QList<OAuthConnection>();
    for (const OAuthConnection &connection : connections)
        _rows << QVariantMap {{u"clientId"_s, connection.clientId}, {u"name"_s, assistantConnectionName(connection, german())},
            {u"line"_s, assistantConnectionLine(connection, german())}, {u"canWrite"_s, connection.canWrite}};
    emit changed();
}

void SettingsAssistantsModel::viewShown(QQuickItem *view)
{
    if (_shown)
        return;
    // Set before the load is scheduled, so a second call before the first frame cannot queue
    // another one.
    _shown = true;
    afterFirstFrame(view, this, [this] { load(); });
}

void SettingsAssistantsModel::load()
{
    if (!_state || SupabaseService::isGuestSession())
        return;
    // Not awaited: the page follows the state when the list arrives.
    QCoro::connect(_state->loadOAuthConnections(), this, [] {});
}

void SettingsAssistantsModel::copy()
{
    QGuiApplication::clipboard()->setText(endpoint());
    // Nothing here sets it back, so the copied label stays for the life of the model.
    _copied = true;
    emit changed();
}

void SettingsAssistantsModel::setCanWrite(const QString &clientId, bool canWrite)
{
    // A change asked for while another runs is dropped, not queued.
    if (!_state || busy())
        return;
    // Not awaited: the state refuses a second change and reports a failure itself.
    QCoro::connect(_state->setOAuthConnectionCanWrite(clientId, canWrite), this, [](bool) {});
}

void SettingsAssistantsModel::disconnectClient(const QString &clientId)
{
    if (!_state || busy())
        return;
    QCoro::connect(_state->disconnectOAuthConnection(clientId), this, [](bool) {});
}

} // namespace kirt
