/*
 * Lists the connected accounts that one workspace can show, each with switches for its inbox, its
 * calendar or both, and hands a flipped switch on to the app state. workspaceAccountEntries
 * gathers the accounts in a fixed order, and switchOf works out how each switch stands. The list
 * model turns these entries into maps for QML and rebuilds them all when the state, the texts or
 * the workspace id change. setShown does not touch the rows itself; they follow the state's change
 * signal.
 */
#include "workspace_accounts_model.h"

#include "app_translations.h"
#include "components/chrome/account_menu_rules.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"

#include <QCoroTask>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

const QString googleColor = u"#4285F4"_s;
const QString m365Color = u"#0078D4"_s;

// The calendar flag tells apart two channels under one account id: false is the inbox, true the
// calendar. Email and calendar accounts pass no value. An unticked switch is always enabled; a
// ticked one is enabled only if the state lets the account be hidden, so a shown account that may
// not be hidden gets a switch that is on and locked.
WorkspaceAccountSwitch switchOf(AppState &state, const QString &workspaceId, const QString &labelKey,
    const QString &kind, const QString &id, std::optional<bool> calendar)
{
    WorkspaceAccountSwitch out;
    out.labelKey = labelKey;
    out.accountKind = kind;
    out.accountId = id;
    out.calendar = calendar;
    // This query takes a plain bool, so a missing flag goes in as false, while canHideAccountIn
    // receives the optional itself.
    out.ticked = state.isAccountShown(kind, id, calendar.value_or(false), workspaceId);
    out.enabled = !out.ticked || state.canHideAccountIn(kind, id, workspaceId, calendar);
    return out;
}

// Brings a colour to the form #RRGGBB in capitals, without alpha. QColor::name writes lower-case
// digits, so #0284C7 would come out as #0284c7 without toUpper.
QString storedColor(const QString &hex)
{
    return workspaceColorOr(hex, QColor(u"#0284C7"_s)).name(QColor::HexRgb).toUpper();
}

// Keeps a row from showing the same text twice when the account is named after its address or user
// name.
QString subtitleOf(const QString &subtitle, const QString &title)
{
    return subtitle == title ? QString() : subtitle;
}

QString iconOf(const QString &kind)
{
    if (kind == u"email")
        return u"\ue10f"_s; // mail
    if (kind == u"calendar")
        return u"\ue063"_s; // calendar
    if (kind == u"google")
        return u"\ue0e8"_s; // globe
    // Reached by m365 and by any kind not matched above.
    return u"\ue290"_s; // building-2
}

} // namespace

QList<WorkspaceAccountEntry> workspaceAccountEntries(AppState &state, const QString &workspaceId)
{
    QList<WorkspaceAccountEntry> entries;
    if (const std::optional<M365Connection> &m365 = state.calendarState().m365Connection) {
        WorkspaceAccountEntry entry;
        entry.kind = u"m365"_s;
        entry.color = m365Color;
        entry.title = m365->accountEmail && !m365->accountEmail->isEmpty() ? *m365->accountEmail : u"Microsoft 365"_s;
        // With the mail scope the connection has two switches under the same id, inbox and
        // calendar; without it, the calendar one alone.
        if (m365->hasMailScope())
            entry.switches.append(switchOf(state, workspaceId, u"workspace_accounts_inbox"_s, u"m365"_s, m365->id, false));
        entry.switches.append(switchOf(state, workspaceId, u"workspace_accounts_calendar"_s, u"m365"_s, m365->id, true));
        entries.append(entry);
    }
    // as_const keeps the range loop from detaching, and so copying, a shared Qt list.
    for (const GoogleConnection &google : std::as_const(state.googleCalendars().connections)) {
        WorkspaceAccountEntry entry;
        entry.kind = u"google"_s;
        entry.color = googleColor;
        entry.title = google.name && !google.name->isEmpty() ? *google.name : google.displayName();
        entry.switches.append(switchOf(state, workspaceId, u"workspace_accounts_calendar"_s, u"google"_s, google.id, true));
        entries.append(entry);
    }
    for (const EmailAccount &account : std::as_const(state.mailState().accounts)) {
        // A switch addresses its account by kind and id, so an account without an id has nothing
        // to switch by and is left out.
        if (!account.id || account.id->isEmpty())
            continue;
        WorkspaceAccountEntry entry;
        entry.kind = u"email"_s;
        entry.color = storedColor(account.color);
        entry.title = account.name;
        entry.subtitle = subtitleOf(account.emailAddress, account.name);
        entry.switches.append(
            switchOf(state, workspaceId, u"workspace_accounts_inbox"_s, u"email"_s, *account.id, std::nullopt));
        entries.append(entry);
    }
    for (const CalendarAccount &account : std::as_const(state.calendarState().accounts)) {
        if (!account.id || account.id->isEmpty())
            continue;
        WorkspaceAccountEntry entry;
        entry.kind = u"calendar"_s;
        entry.color = storedColor(account.color);
        entry.title = account.name;
        entry.subtitle = subtitleOf(account.username, account.name);
        entry.switches.append(
            switchOf(state, workspaceId, u"workspace_accounts_calendar"_s, u"calendar"_s, *account.id, std::nullopt));
        entries.append(entry);
    }
    return entries;
}

WorkspaceAccountsListModel::WorkspaceAccountsListModel(QObject *parent)
    : QObject(parent)
{
    // The app state must exist before this model is built, because rebuild dereferences it without
    // a check.
    connect(AppState::of(), &AppState::changed, this, &WorkspaceAccountsListModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &WorkspaceAccountsListModel::rebuild);
    rebuild();
}

void WorkspaceAccountsListModel::setWorkspaceId(const QString &workspaceId)
{
    if (workspaceId == _workspaceId)
        return;
    _workspaceId = workspaceId;
    rebuild();
}

void WorkspaceAccountsListModel::rebuild()
{
    const bool german = TextLookup::instance()->isGerman();
    _rows.clear();
    for (const WorkspaceAccountEntry &entry : workspaceAccountEntries(*AppState::of(), _workspaceId)) {
        QVariantList switches;
        for (const WorkspaceAccountSwitch &toggle : entry.switches) {
            // A missing channel goes to QML as null, not as false, which would mean the inbox;
            // setShown turns null back into no value.
            switches.append(QVariantMap {{u"label"_s, AppTranslations::t(toggle.labelKey, german)},
                {u"kind"_s, toggle.accountKind}, {u"id"_s, toggle.accountId},
                {u"calendar"_s, toggle.calendar ? QVariant(*toggle.calendar) : QVariant::fromValue(nullptr)},
                {u"ticked"_s, toggle.ticked}, {u"enabled"_s, toggle.enabled}});
        }
        _rows.append(QVariantMap {{u"kind"_s, entry.kind}, {u"icon"_s, iconOf(entry.kind)},
            {u"color"_s, QColor(entry.color)}, {u"title"_s, entry.title}, {u"subtitle"_s, entry.subtitle},
            {u"switches"_s, switches}});
    }
    emit changed();
}

void WorkspaceAccountsListModel::setShown(const QString &kind, const QString &accountId, const QVariant &calendar, bool show)
{
    AppState &state = *AppState::of();
    std::optional<bool> channel;
    if (calendar.isValid() && !calendar.isNull())
        channel = calendar.toBool();
    // Applies the same rule as the enabled flag in switchOf, for calls that do not come from an
    // enabled switch. Only hiding a shown account can be refused; showing one, or hiding one
    // already hidden, goes through to the state.
    if (!show && state.isAccountShown(kind, accountId, channel.value_or(false), _workspaceId)
        && !state.canHideAccountIn(kind, accountId, _workspaceId, channel))
        return;
    QCoro::connect(state.setAccountShown(kind, accountId, _workspaceId, show, channel), &state, [] {});
}

} // namespace kirt
