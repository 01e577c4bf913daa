/*
 * Feeds the email settings page from the application state. rebuild() copies accounts, the
 * Microsoft 365 connection and the translated texts into plain fields and then emits changed(), so
 * the inline getters read one consistent snapshot. It runs on state and language changes and on a
 * timer; colours and a few labels are worked out when read instead. Actions start coroutines on
 * the state, and what those alter comes back through the state's own signal. A removal takes two
 * steps, askRemoval() and then answerRemoval(), and has its own signal.
 */
#include "settings_email_section_model.h"

#include "settings_account_row.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/email_account.h"
#include "models/m365_connection.h"
#include "support/clock.h"

#include <QCoroTask>

#include <chrono>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// "Last sync: 3m ago" moves on while the page is open.
constexpr std::chrono::seconds syncLineRefresh {30};

// The keys double as the names in the texts map, so a text the page looks up there has to be
// listed here. Texts with a filled-in value or a changing wording have their own getters.
const QStringList pageTextKeys {u"settings_email_email_integration"_s, u"settings_email_passwords_tokens_secured_aes"_s,
    u"settings_email_m365_connect"_s, u"settings_email_imap_account"_s,
    u"settings_email_email_account_connected_yet"_s, u"settings_email_click_add_account_connect"_s,
    u"settings_email_sync_mailbox"_s, u"detail_comments_edit"_s, u"settings_calendars_delete"_s,
    u"settings_calendars_sync_error"_s, u"settings_email_m365_fetch"_s, u"settings_email_m365_reconnect"_s,
    u"settings_email_disconnect_email_account"_s, u"cancel"_s};

bool german() { return TextLookup::instance()->isGerman(); }

} // namespace

int emailAccountCount(const MailState &mail, const std::optional<M365Connection> &m365)
{
    return int(mail.accounts.size()) + (m365 ? 1 : 0);
}

bool canSyncAllEmails(const MailState &mail, const std::optional<M365Connection> &m365)
{
    return !mail.accounts.isEmpty() || (m365 && m365->hasMailScope());
}

SettingsEmailSectionModel::SettingsEmailSectionModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    // Rows and texts are stored already translated, so a state or language change needs a full
    // rebuild. The colours are read from the theme in their getters, so a theme change needs just
    // the signal.
    connect(_state, &AppState::changed, this, &SettingsEmailSectionModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsEmailSectionModel::rebuild);
    // The removal text notifies through removalChanged, so rebuild's changed() would leave an open
    // question in the old language.
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsEmailSectionModel::removalChanged);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SettingsEmailSectionModel::changed);
    // Ages are worked out in rebuild, so without this timer "3m ago" would stand still until the
    // state changed.
    Clock::current().periodic(syncLineRefresh, this, [this] { rebuild(); });
    rebuild();
}

void SettingsEmailSectionModel::rebuild()
{
    if (!_state)
        return;
    const bool isGerman = german();
    // One time for the whole pass, so the rows' ages agree with each other.
    const QDateTime now = Clock::current().now();
    QVariantMap texts;
    for (const QString &key : pageTextKeys)
        texts.insert(key, AppTranslations::t(key, isGerman));
    _texts = texts;

    const MailState &mail = _state->mailState();
    const std::optional<M365Connection> &m365 = _state->calendarState().m365Connection;
    _accountCount = emailAccountCount(mail, m365);
    _canSyncAll = canSyncAllEmails(mail, m365);
    _syncingAll = mail.isSyncingAll;
    _hasM365 = m365.has_value();
    _m365HasMailScope = m365 && m365->hasMailScope();
    _m365Fetching = mail.isM365Syncing;
    _m365Id = m365 ? m365->id : QString();
    _m365Row = m365 ? m365MailRowValues(*m365, isGerman, now).toMap() : QVariantMap();

    _rows.clear();
    for (const EmailAccount &account : mail.accounts) {
        QVariantMap row = mailAccountRowValues(account, isGerman, now).toMap();
        // An account without an id gets an empty one; hasId lets the page tell it apart.
        row.insert(u"id"_s, account.id.value_or(QString()));
        row.insert(u"hasId"_s, account.id && !account.id->isEmpty());
        _rows.append(row);
    }
    // Sent last, so bindings never read a half-filled snapshot.
    emit changed();
}

QString SettingsEmailSectionModel::accountsTitle() const
{
    return AppTranslations::t(u"settings_email_connected_email_accounts"_s, german(), {{u"count"_s, _accountCount}});
}

QString SettingsEmailSectionModel::syncAllLabel() const
{
    return AppTranslations::t(_syncingAll ? u"settings_calendars_syncing"_s : u"settings_email_sync_all"_s, german());
}

QColor SettingsEmailSectionModel::primaryColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    if (!theme->isGrayscale())
        return theme->primary();
    return theme->isDarkMode() ? QColor(0xE4, 0xE6, 0xE3) : QColor(0x1B, 0x23, 0x25);
}

QColor SettingsEmailSectionModel::onPrimaryColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    // The dark grayscale primary is nearly white, so it alone takes dark text.
    return theme->isGrayscale() && theme->isDarkMode() ? QColor(0x1B, 0x23, 0x25) : QColor(Qt::white);
}

QColor SettingsEmailSectionModel::m365Color() const
{
    return m365PageColor;
}

QString SettingsEmailSectionModel::removalText() const
{
    if (!_removal)
        return {};
    return AppTranslations::t(u"settings_email_disconnect_email_account_2"_s, german(), {{u"name"_s, _removal->name}});
}

void SettingsEmailSectionModel::syncAll()
{
    // Asks the live state, since _syncingAll is as old as the last rebuild.
    if (!_state || _state->mailState().isSyncingAll)
        return;
    QCoro::connect(_state->syncAllEmails(), _state.data(), [] {});
}

void SettingsEmailSectionModel::syncAccount(const QString &accountId)
{
    if (!_state)
        return;
    for (const EmailAccount &account : std::as_const(_state->mailState().accounts)) {
        // A missing id equals no string, not even an empty one, so an unsaved account is never
        // synced.
        if (account.id == accountId && account.syncStatus != u"syncing") {
            QCoro::connect(_state->syncEmailAccount(account), _state.data(), [](const auto &) {});
            return;
        }
    }
}

void SettingsEmailSectionModel::fetchM365()
{
    if (!_state || _state->mailState().isM365Syncing)
        return;
    QCoro::connect(_state->syncM365Mail(), _state.data(), [] {});
}

void SettingsEmailSectionModel::connectM365()
{
    if (!_state)
        return;
    QCoro::connect(_state->startM365Auth(), _state.data(), [] {});
}

void SettingsEmailSectionModel::askRemoval(const QString &accountId)
{
    if (!_state)
        return;
    for (const EmailAccount &account : std::as_const(_state->mailState().accounts)) {
        // Unlike in syncAccount, a missing id matches an empty one here, so the question opens for
        // an unsaved account too.
        if (account.id.value_or(QString()) == accountId) {
            // The name is copied, so the question keeps its wording if the account list changes
            // meanwhile.
            _removal = Removal {accountId, account.name};
            emit removalChanged();
            return;
        }
    }
}

void SettingsEmailSectionModel::answerRemoval(bool remove)
{
    if (!_removal)
        return;
    // Copied and cleared before acting, so a second answer to the same question finds nothing and
    // returns.
    const Removal removal = *_removal;
    _removal.reset();
    emit removalChanged();
    // An account that was never stored has nothing to remove.
    if (!remove || removal.accountId.isEmpty() || !_state)
        return;
    QCoro::connect(_state->deleteEmailAccount(removal.accountId), _state.data(), [] {});
}

} // namespace kirt
