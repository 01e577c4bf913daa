/*
 * Counts the accounts one workspace shows and serves the number, with a translated title and text,
 * to a fold-out line. The count is kept between reads: refresh takes it anew from the application
 * state when the state notifies or the workspace id changes. Title and count text are looked up in
 * the current language on each read, so a change of texts needs only the notification. Folding
 * flips a flag and leaves the count alone.
 */
#include "workspace_accounts_panel_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/workspace_account_links.h"

namespace kirt {

using namespace Qt::StringLiterals;

int workspaceAccountsVisibleCount(AppState &state, const QString &workspaceId)
{
    const WorkspaceAccountLinks &links = state.accountLinks();
    int count = 0;
    // Accounts with a missing or empty id are passed over, as the links are asked by id. The flag
    // false asks for the mail channel, true below for the calendar.
    for (const EmailAccount &account : std::as_const(state.mailState().accounts)) {
        if (account.id && !account.id->isEmpty() && links.isShown(u"email"_s, *account.id, false, workspaceId))
            ++count;
    }
    for (const CalendarAccount &account : std::as_const(state.calendarState().accounts)) {
        if (account.id && !account.id->isEmpty() && links.isShown(u"calendar"_s, *account.id, true, workspaceId))
            ++count;
    }
    // A connection adds one even when both its channels are shown, since only the presence of the
    // workspace in the list is tested.
    for (const GoogleConnection &google : std::as_const(state.googleCalendars().connections)) {
        if (links.workspaceIdsShowing(u"google"_s, google.id).contains(workspaceId))
            ++count;
    }
    if (const std::optional<M365Connection> &m365 = state.calendarState().m365Connection) {
        if (state.workspaceIdsShowingAccount(u"m365"_s, m365->id).contains(workspaceId))
            ++count;
    }
    return count;
}

WorkspaceAccountsPanelModel::WorkspaceAccountsPanelModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &WorkspaceAccountsPanelModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &WorkspaceAccountsPanelModel::changed);
    // Fills the count at once, still for an empty workspace id.
    refresh();
}

void WorkspaceAccountsPanelModel::setWorkspaceId(const QString &workspaceId)
{
    if (workspaceId == _workspaceId)
        return;
    _workspaceId = workspaceId;
    refresh();
}

QString WorkspaceAccountsPanelModel::title() const
{
    return AppTranslations::t(u"workspace_accounts_title"_s, TextLookup::instance()->isGerman());
}

QString WorkspaceAccountsPanelModel::countText() const
{
    return AppTranslations::t(u"workspace_accounts_count"_s, TextLookup::instance()->isGerman(), {{u"count"_s, _count}});
}

QString WorkspaceAccountsPanelModel::chevron() const
{
    return _expanded ? u"\ue070"_s : u"\ue06d"_s; // chevron up, chevron down
}

void WorkspaceAccountsPanelModel::toggle()
{
    _expanded = !_expanded;
    emit changed();
}

void WorkspaceAccountsPanelModel::refresh()
{
    _count = workspaceAccountsVisibleCount(*AppState::of(), _workspaceId);
    emit changed();
}

} // namespace kirt
