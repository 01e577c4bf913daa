/*
 * Drives the calendars settings page: its connections with their disconnect question, the row of a
 * single Google connection, and the switch for tentative meetings. The page and the Google row
 * copy what they show out of AppState in rebuild(), which runs on state changes, language changes
 * and a timer. Actions go the other way: they check the state, start a task on AppState or its
 * controller without awaiting it, and see the result in a later rebuild. The page hands out Google
 * connections as ids, which the row model looks up itself.
 */
#include "settings_calendars_section_model.h"

#include "settings_calendar_rows.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/calendar_controller.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/calendar_account.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"
#include "support/clock.h"

#include <QCoroTask>

#include <chrono>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// "Last sync: 3m ago" moves on while the page is open.
constexpr std::chrono::seconds syncLineRefresh {30};

// The page's texts map holds these keys and no others, so a key that the page reads from it has to
// be listed here.
const QStringList pageTextKeys {u"settings_calendars_calendar_integration"_s,
    u"settings_calendars_credentials_encrypted_secured_aes"_s, u"settings_calendars_microsoft_365"_s,
    u"settings_calendars_google"_s, u"settings_calendars_caldav_calendar"_s,
    u"settings_calendars_calendar_connected_yet"_s, u"settings_calendars_choose_calendar_type_connect"_s,
    u"settings_calendars_sync_microsoft_365"_s, u"settings_calendars_sync_calendar"_s, u"detail_comments_edit"_s,
    u"settings_calendars_disconnect"_s, u"settings_calendars_delete"_s, u"settings_calendars_sync_error"_s};

const QStringList rowTextKeys {u"settings_google_sync"_s, u"settings_google_reconnect"_s,
    u"detail_comments_edit"_s, u"settings_calendars_disconnect"_s, u"settings_calendars_sync_error"_s};

bool german() { return TextLookup::instance()->isGerman(); }

QString text(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, german(), params);
}

QVariantMap textsOf(const QStringList &keys)
{
    const bool isGerman = german();
    QVariantMap texts;
    for (const QString &key : keys)
        texts.insert(key, AppTranslations::t(key, isGerman));
    return texts;
}

} // namespace

// A grayscale theme gets a fixed pair instead of its own primary colour: a light tone in dark mode
// and a dark one in light mode. integrationPageOnPrimaryColor() must stay in step, as it gives the
// colour drawn on top.
QColor integrationPagePrimaryColor()
{
    const ThemeTokens *theme = ThemeTokens::instance();
    if (!theme->isGrayscale())
        return theme->primary();
    return theme->isDarkMode() ? QColor(0xE4, 0xE6, 0xE3) : QColor(0x1B, 0x23, 0x25);
}

QColor integrationPageOnPrimaryColor()
{
    const ThemeTokens *theme = ThemeTokens::instance();
    // Only the light tone of dark grayscale needs dark text; the other combinations use white.
    return theme->isGrayscale() && theme->isDarkMode() ? QColor(0x1B, 0x23, 0x25) : QColor(Qt::white);
}

// --- The page

SettingsCalendarsSectionModel::SettingsCalendarsSectionModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsCalendarsSectionModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsCalendarsSectionModel::rebuild);
    // The question has its own signal, and its texts are looked up when read, so a language change
    // has to announce them separately from the rebuild.
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsCalendarsSectionModel::questionChanged);
    // The theme touches nothing that rebuild() stores, so passing the signal on is enough for the
    // colours to be read again.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SettingsCalendarsSectionModel::changed);
    Clock::current().periodic(syncLineRefresh, this, [this] { rebuild(); });
    rebuild();
}

void SettingsCalendarsSectionModel::rebuild()
{
    if (!_state)
        return;
    const bool isGerman = german();
    // Taken once, so that the ages in the different rows are measured from the same moment.
    const QDateTime now = Clock::current().now();
    _texts = textsOf(pageTextKeys);

    const CalendarState &calendar = _state->calendarState();
    const QList<GoogleConnection> google = _state->googleConnections();
    const std::optional<M365Connection> &m365 = calendar.m365Connection;
    // Counts the state's full account list, the same one the rows below are built from.
    // syncCalendar() and askCalDavRemoval() index into it too, so all of them have to change
    // together if it is ever filtered.
    _connectionCount = calendarConnectionCount(calendar.accounts.size(), m365.has_value(), google.size());
    _syncing = calendar.isSyncingAll || calendar.isM365Syncing || _state->isAnyGoogleSyncing();
    _hasM365 = m365.has_value();
    _m365Id = m365 ? m365->id : QString();
    _m365Row = m365 ? m365CalendarRowValues(*m365, isGerman, now).toMap() : QVariantMap();
    _m365Syncing = calendar.isM365Syncing;

    _googleIds.clear();
    for (const GoogleConnection &connection : google)
        _googleIds.append(connection.id);

    // Built in the order of the accounts, which makes a row's number its index in the state's
    // list.
    _calDavRows.clear();
    for (const CalendarAccount &account : calendar.accounts) {
        QVariantMap row = calDavRowValues(account, isGerman, now).toMap();
        // An account without an id gets an empty string here, the same form in which the row's id
        // is compared when it comes back from the page. hasId tells such a row apart.
        row.insert(u"id"_s, account.id.value_or(QString()));
        row.insert(u"hasId"_s, account.id && !account.id->isEmpty());
        // The row keeps its last sync; only its sync button tells that it runs.
        row.insert(u"isSyncing"_s, account.syncStatus == u"syncing");
        _calDavRows.append(row);
    }
    emit changed();
}

QString SettingsCalendarsSectionModel::connectionsTitle() const
{
    return text(u"settings_calendars_connected_calendars"_s, {{u"total_calendars_count"_s, _connectionCount}});
}

QString SettingsCalendarsSectionModel::syncAllLabel() const
{
    return text(_syncing ? u"settings_calendars_syncing"_s : u"settings_calendars_sync_all"_s);
}

QColor SettingsCalendarsSectionModel::m365Color() const
{
    return m365PageColor;
}

QColor SettingsCalendarsSectionModel::googleColor() const
{
    return googlePageColor;
}

// Looked up on each read rather than stored with the question, so an open question follows a
// change of language.
QString SettingsCalendarsSectionModel::questionTitle() const
{
    if (!_question)
        return {};
    switch (_question->asked) {
    case Asked::M365:
        return text(u"settings_calendars_disconnect_microsoft_365"_s);
    case Asked::Google:
        return text(u"settings_google_disconnect_title"_s);
    case Asked::CalDav:
        return text(u"settings_calendars_disconnect_calendar"_s);
    }
    return {};
}

QString SettingsCalendarsSectionModel::questionText() const
{
    if (!_question)
        return {};
    switch (_question->asked) {
    case Asked::M365:
        return text(u"settings_calendars_disconnect_microsoft_365_imported"_s);
    case Asked::Google:
        return text(u"settings_google_disconnect_body"_s, {{u"email"_s, _question->name}});
    case Asked::CalDav:
        return text(u"settings_calendars_remove_calendar_account_imported"_s, {{u"name"_s, _question->name}});
    }
    return {};
}

QString SettingsCalendarsSectionModel::questionConfirm() const
{
    if (!_question)
        return {};
    // A CalDAV account is deleted, while the other two are disconnected, hence the different word
    // on the button.
    return text(_question->asked == Asked::CalDav ? u"settings_calendars_delete"_s : u"settings_calendars_disconnect_2"_s);
}

void SettingsCalendarsSectionModel::syncAll()
{
    // Relies on the flag from the last rebuild, which is set while any of the calendars syncs.
    if (!_state || _syncing)
        return;
    // The empty callback hangs on the state, not on this model, as nothing on the page waits for
    // the end of the sync.
    QCoro::connect(_state->syncAllCalendars(), _state.data(), [] {});
}

void SettingsCalendarsSectionModel::syncM365()
{
    if (!_state || !_state->calendarState().m365Connection || _state->calendarState().isM365Syncing)
        return;
    QCoro::connect(_state->requestM365SyncManual(), _state.data(), [] {});
}

// Takes both the row's number and its id, because the list may have changed since the page drew
// it. If account "a" at row 0 is removed and "b" moves up, a click still carrying row 1 and "b"
// finds another account or none, and does nothing.
void SettingsCalendarsSectionModel::syncCalendar(int row, const QString &accountId)
{
    if (!_state)
        return;
    const QList<CalendarAccount> &accounts = _state->calendarState().accounts;
    if (row < 0 || row >= accounts.size())
        return;
    const CalendarAccount account = accounts.at(row);
    if (account.id.value_or(QString()) != accountId || account.syncStatus == u"syncing")
        return;
    QCoro::connect(_state->syncCalendarAccount(account), _state.data(), [] {});
}

void SettingsCalendarsSectionModel::connectM365()
{
    if (!_state)
        return;
    QCoro::connect(_state->startM365Auth(), _state.data(), [] {});
}

void SettingsCalendarsSectionModel::connectGoogle()
{
    if (!_state)
        return;
    QCoro::connect(_state->startGoogleAuth(), _state.data(), [] {});
}

void SettingsCalendarsSectionModel::askM365Disconnect()
{
    if (!_state || !_state->calendarState().m365Connection)
        return;
    // The id is kept so that the answer can be matched with the connection that exists by then.
    // The name stays empty, as the Microsoft 365 texts have no place for one.
    _question = Question {Asked::M365, _state->calendarState().m365Connection->id, {}};
    emit questionChanged();
}

void SettingsCalendarsSectionModel::askGoogleDisconnect(const QString &connectionId)
{
    if (!_state)
        return;
    const std::optional<GoogleConnection> connection = _state->googleConnectionById(connectionId);
    if (!connection)
        return;
    // The display name is kept with the question, so its text stays the same even if the
    // connection changes or goes while it is open.
    _question = Question {Asked::Google, connectionId, connection->displayName()};
    emit questionChanged();
}

void SettingsCalendarsSectionModel::askCalDavRemoval(int row, const QString &accountId)
{
    if (!_state)
        return;
    const QList<CalendarAccount> &accounts = _state->calendarState().accounts;
    // The same check of number and id as in syncCalendar(), so that the question cannot name a
    // different account from the one clicked.
    if (row < 0 || row >= accounts.size() || accounts.at(row).id.value_or(QString()) != accountId)
        return;
    _question = Question {Asked::CalDav, accountId, accounts.at(row).name};
    emit questionChanged();
}

void SettingsCalendarsSectionModel::answerQuestion(bool yes)
{
    if (!_question)
        return;
    // Copied and cleared before the signal goes out: listeners then find the question closed, and
    // a second answer returns at the top instead of starting the removal twice.
    const Question question = *_question;
    _question.reset();
    emit questionChanged();
    if (!yes || !_state)
        return;
    switch (question.asked) {
    case Asked::M365: {
        // Only the connection that was asked about; one made anew meanwhile stays.
        const std::optional<M365Connection> &current = _state->calendarState().m365Connection;
        if (!current || current->id != question.id)
            return;
        // The callback uses this model, so the model is its context: if the page is gone when the
        // disconnect ends, the callback is not run and no message is shown.
        QCoro::connect(_state->calendarController().disconnectM365(), this,
            [this](bool gone) { tellDisconnected(gone, u"settings_calendars_microsoft_365_disconnected"_s); });
        return;
    }
    case Asked::Google:
        QCoro::connect(_state->calendarController().disconnectGoogle(question.id), this,
            [this](bool gone) { tellDisconnected(gone, u"settings_google_disconnected"_s); });
        return;
    case Asked::CalDav:
        // An account that was never stored has nothing to remove.
        if (question.id.isEmpty())
            return;
        // Unlike the two disconnects, the removal shows no message of its own when it is done, so
        // its result is not looked at here.
        QCoro::connect(_state->deleteCalendarAccount(question.id), _state.data(), [] {});
        return;
    }
}

void SettingsCalendarsSectionModel::tellDisconnected(bool gone, const QString &key)
{
    // A refused disconnect was reported by the state already, with its reason.
    if (!gone || !_state)
        return;
    _state->showSnackBar(text(key), _state->successColor());
}

// --- One Google connection

SettingsGoogleAccountRowModel::SettingsGoogleAccountRowModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsGoogleAccountRowModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsGoogleAccountRowModel::rebuild);
    Clock::current().periodic(syncLineRefresh, this, [this] { rebuild(); });
    // No id is set yet, so this first build gives an empty row; setConnectionId() fills it.
    rebuild();
}

void SettingsGoogleAccountRowModel::setConnectionId(const QString &id)
{
    // The same id again needs no rebuild, as the state's changes and the timer keep the row up to
    // date.
    if (id == _connectionId)
        return;
    _connectionId = id;
    rebuild();
}

void SettingsGoogleAccountRowModel::rebuild()
{
    if (!_state)
        return;
    _texts = textsOf(rowTextKeys);
    // A connection that is not found, or an empty id, leaves the row in its blank form: it does
    // not exist, has an empty map, no syncing, no reconnect and a count of 0. The page can
    // therefore read each value without asking first.
    const std::optional<GoogleConnection> connection
        = _connectionId.isEmpty() ? std::nullopt : _state->googleConnectionById(_connectionId);
    _exists = connection.has_value();
    _row = connection ? googleRowValues(*connection, german(), Clock::current().now()).toMap() : QVariantMap();
    _needsReauth = connection && connection->needsReauth();
    _syncing = connection && _state->isGoogleSyncing(_connectionId);
    _chosenCount = connection ? int(connection->calendarIds.size()) : 0;
    emit changed();
}

QString SettingsGoogleAccountRowModel::chooseLabel() const
{
    return text(u"settings_google_choose_calendars"_s, {{u"count"_s, _chosenCount}});
}

QColor SettingsGoogleAccountRowModel::googleColor() const
{
    return googlePageColor;
}

void SettingsGoogleAccountRowModel::sync()
{
    // A grant that has to be renewed cannot sync, so it is left to reconnect(). Whether a sync
    // already runs is asked of the state directly, as the stored flag may be older.
    if (!_state || !_exists || _needsReauth || _state->isGoogleSyncing(_connectionId))
        return;
    QCoro::connect(_state->requestGoogleSync(_connectionId), _state.data(), [] {});
}

void SettingsGoogleAccountRowModel::reconnect()
{
    if (!_state)
        return;
    // Starts the same sign-in as connecting a new Google account; the id of this row is not passed
    // on.
    QCoro::connect(_state->startGoogleAuth(), _state.data(), [] {});
}

// --- Tentative meetings

SettingsTentativeMeetingsModel::SettingsTentativeMeetingsModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    // This model stores no values, so it has no rebuild: the signals are passed on and the getters
    // read the state afresh.
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsTentativeMeetingsModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsTentativeMeetingsModel::changed);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SettingsTentativeMeetingsModel::changed);
}

bool SettingsTentativeMeetingsModel::on() const
{
    // Without a state the switch reads as on.
    return !_state || _state->countTentativeMeetings();
}

QString SettingsTentativeMeetingsModel::title() const
{
    return text(u"settings_calendars_tentative_title"_s);
}

QString SettingsTentativeMeetingsModel::description() const
{
    return text(u"settings_calendars_tentative_desc"_s);
}

QString SettingsTentativeMeetingsModel::stateLabel() const
{
    return text(on() ? u"settings_calendars_tentative_on"_s : u"settings_calendars_tentative_off"_s);
}

void SettingsTentativeMeetingsModel::setOn(bool value)
{
    // Emits nothing itself: on() reads the state, whose changed signal is passed on by the
    // connection made in the constructor.
    if (_state)
        _state->setCountTentativeMeetings(value);
}

} // namespace kirt
