/*
 * Works out what the inbox window shows each time it is asked, from the shared AppState plus a few
 * fields of its own: window size, mailbox filter, search text, selection and the detail flag. The
 * getters cache nothing, so a setter stores its value and emits the one changed signal, on which
 * bound properties are read again. Changes of the theme, the texts or the app state are passed on
 * through that same signal. The app state may be absent, so code tests _state before it calls
 * state().
 */
#include "email_inbox_model.h"

#include "inbox_filter.h"
#include "mail_window_rules.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/email_account.h"
#include "models/email_message.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QColor darkSelectedRow(0x23, 0x26, 0x3B);

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

} // namespace

EmailInboxModel::EmailInboxModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &EmailInboxModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &EmailInboxModel::changed);
    // Without an app state at construction the model keeps showing its empty values, because
    // nothing here looks for one later.
    if (_state)
        connect(_state, &AppState::changed, this, [this] {
            // Selecting comes before the signal, so that views reading shownMessageId on it
            // already get the new choice, for example when the first mails reach an empty inbox.
            _selectFirstWhenNone();
            emit changed();
        });
    // Messages may already be loaded when the window opens; waiting for the next state change
    // would leave the detail pane empty until then.
    _selectFirstWhenNone();
}

AppState &EmailInboxModel::state() const
{
    // Dereferences without a check, so every caller has to test _state first.
    return *_state;
}

void EmailInboxModel::setWindowWidth(double width)
{
    if (width == _windowWidth)
        return;
    _windowWidth = width;
    emit changed();
}

void EmailInboxModel::setWindowHeight(double height)
{
    if (height == _windowHeight)
        return;
    _windowHeight = height;
    emit changed();
}

double EmailInboxModel::inboxWidth() const
{
    // Width, height and narrow all come from the same rule and the same stored size, so they
    // cannot disagree.
    return inboxGeometry(_windowWidth, _windowHeight).width;
}

double EmailInboxModel::inboxHeight() const
{
    return inboxGeometry(_windowWidth, _windowHeight).height;
}

bool EmailInboxModel::narrow() const
{
    return inboxGeometry(_windowWidth, _windowHeight).narrow;
}

QColor EmailInboxModel::accentColor() const
{
    if (!_state)
        return ThemeTokens::instance()->primary();
    return mailAccentColor(state().appearance().isGrayscale(), ThemeTokens::instance()->isDarkMode(), state().primaryColor());
}

QColor EmailInboxModel::selectedRowFill() const
{
    return ThemeTokens::instance()->isDarkMode() ? darkSelectedRow : QColor(Qt::white);
}

bool EmailInboxModel::syncing() const
{
    return _state && state().mailState().isSyncingAll;
}

QString EmailInboxModel::syncLabel() const
{
    return AppTranslations::t(syncing() ? u"email_inbox_syncing"_s : u"email_inbox_sync"_s, isGerman());
}

bool EmailInboxModel::showAccountMenu() const
{
    return _state && state().mailboxAccounts().size() > 1;
}

QVariantList EmailInboxModel::accountEntries() const
{
    QVariantList entries;
    // The entry for all mailboxes carries the empty id, which setAccountFilter takes as no filter.
    // It is listed even without an app state.
    entries.append(QVariantMap {{u"value"_s, QString()},
        {u"label"_s, AppTranslations::t(u"email_inbox_list_all_inboxes"_s, isGerman())}, {u"hasDot"_s, false},
        {u"dot"_s, QColor(Qt::transparent)}, {u"current"_s, _accountFilter.isEmpty()}});
    if (!_state)
        return entries;
    for (const EmailAccount &account : state().mailboxAccounts()) {
        const QString id = account.id.value_or(QString());
        // An account without an id falls back to the empty string, which equals an unset filter;
        // the extra test keeps it from being marked current beside the first entry.
        entries.append(QVariantMap {{u"value"_s, id}, {u"label"_s, account.name}, {u"hasDot"_s, true},
            {u"dot"_s, hexToAccentColor(account.color)}, {u"current"_s, !_accountFilter.isEmpty() && id == _accountFilter}});
    }
    return entries;
}

QString EmailInboxModel::accountMenuLabel() const
{
    for (const QVariant &entry : accountEntries()) {
        const QVariantMap map = entry.toMap();
        if (map.value(u"current"_s).toBool())
            return map.value(u"label"_s).toString();
    }
    // A mailbox that has gone meanwhile still narrows the list to nothing; the menu says so.
    return _accountFilter;
}

QColor EmailInboxModel::accountMenuDot() const
{
    // Two cases end in transparent: all mailboxes, whose entry is current but has no dot, and a
    // chosen mailbox that no longer has an entry.
    for (const QVariant &entry : accountEntries()) {
        const QVariantMap map = entry.toMap();
        if (map.value(u"current"_s).toBool() && map.value(u"hasDot"_s).toBool())
            return map.value(u"dot"_s).value<QColor>();
    }
    return QColor(Qt::transparent);
}

QVariantList EmailInboxModel::rows() const
{
    QVariantList rows;
    if (!_state)
        return rows;
    const QList<EmailMessage> shown = filterInboxMessages(state().emailMessages(), _accountFilter, _searchText);
    // Taken once, so that all rows are dated against the same moment even if midnight passes
    // during the loop.
    const QDateTime now = Clock::current().now();
    const bool german = isGerman();
    rows.reserve(shown.size());
    for (const EmailMessage &message : shown) {
        // The selected value tests _selectedId before dereferencing it, since nothing may be
        // selected yet.
        rows.append(QVariantMap {
            {u"id"_s, message.id},
            {u"sender"_s, message.senderName},
            {u"time"_s, formatEmailDate(message.receivedAt, german, now)},
            {u"subject"_s, message.subject},
            {u"snippet"_s, message.snippet},
            {u"accountName"_s, message.accountName},
            {u"accountColor"_s, hexToAccentColor(message.accountColor)},
            {u"linked"_s, message.relatedNodeId.has_value()},
            {u"hasAttachments"_s, message.hasAttachments},
            {u"starred"_s, message.isStarred},
            {u"selected"_s, _selectedId && *_selectedId == message.id},
        });
    }
    return rows;
}

bool EmailInboxModel::listEmpty() const
{
    // Filters with the same arguments as rows(), so the two agree on whether the list is empty.
    return !_state || filterInboxMessages(state().emailMessages(), _accountFilter, _searchText).isEmpty();
}

QString EmailInboxModel::shownMessageId() const
{
    if (!_state || !_selectedId)
        return QString();
    // The stored id can outlive its message. The result is then empty, while selectedMessageId()
    // still returns the old id.
    for (const EmailMessage &message : state().emailMessages()) {
        if (message.id == *_selectedId)
            return message.id;
    }
    return QString();
}

void EmailInboxModel::setSearchText(const QString &text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    // Has an effect only while nothing is selected; an existing selection stays even when the new
    // search hides it.
    _selectFirstWhenNone();
    emit changed();
}

void EmailInboxModel::setAccountFilter(const QString &accountId)
{
    if (accountId == _accountFilter)
        return;
    _accountFilter = accountId;
    _selectFirstWhenNone();
    emit changed();
}

void EmailInboxModel::select(const QString &messageId)
{
    _selectedId = messageId;
    // The wide layout shows both panes and leaves the flag alone, so a mail picked there does not
    // open the detail if the window becomes narrow later.
    if (narrow())
        _showDetail = true;
    emit changed();
}

void EmailInboxModel::back()
{
    if (!_showDetail)
        return;
    // Only the flag is cleared; the selection stays, so the row is still marked when the list
    // returns.
    _showDetail = false;
    emit changed();
}

void EmailInboxModel::sync()
{
    if (!_state || syncing())
        return;
    // The task is tied to this object, so its end does not call into a closed window. The callback
    // has nothing to do, because messages and sync state are read from the app state.
    QCoro::connect(state().syncAllEmails(), this, [] {});
    emit changed();
}

void EmailInboxModel::_selectFirstWhenNone()
{
    // An id that is set blocks a new choice even when its message is gone, so the selection does
    // not jump to another mail by itself. This method emits nothing; outside the constructor the
    // callers emit changed right after it.
    if (_selectedId || !_state)
        return;
    const QList<EmailMessage> shown = filterInboxMessages(state().emailMessages(), _accountFilter, _searchText);
    if (!shown.isEmpty())
        _selectedId = shown.first().id;
}

} // namespace kirt
