/*
 * Reads, writes and copies the link between a workspace and an account. Absent texts become empty,
 * and absent flags become true, so an account shows unless the row says otherwise.
 */
#include "models/workspace_account_link.h"

#include "models/row_codec.h"

namespace kirt {

WorkspaceAccountLink WorkspaceAccountLink::fromJson(const QJsonObject &row)
{
    WorkspaceAccountLink link;
    link.workspaceId = row::text(row, QStringLiteral("workspace_id")).value_or(QString());
    link.accountKind = row::text(row, QStringLiteral("account_kind")).value_or(QString());
    // Goes through valueText because a numeric id must become text, where row::text is for values
    // that are text already.
    link.accountId = row::valueText(row.value(QStringLiteral("account_id")));
    link.userId = row::text(row, QStringLiteral("user_id")).value_or(QString());
    link.showInInbox = row::boolean(row, QStringLiteral("show_in_inbox")).value_or(true);
    link.showInCalendar = row::boolean(row, QStringLiteral("show_in_calendar")).value_or(true);
    return link;
}

QJsonObject WorkspaceAccountLink::toJson() const
{
    return {
        {QStringLiteral("workspace_id"), workspaceId},
        {QStringLiteral("account_kind"), accountKind},
        {QStringLiteral("account_id"), accountId},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("show_in_inbox"), showInInbox},
        {QStringLiteral("show_in_calendar"), showInCalendar},
    };
}

WorkspaceAccountLink WorkspaceAccountLink::copyWith(const WorkspaceAccountLinkChanges &c) const
{
    WorkspaceAccountLink link = *this;
    // value_or tests whether a flag was given, not whether it is true, so an explicit false does
    // switch the display off.
    link.showInInbox = c.showInInbox.value_or(showInInbox);
    link.showInCalendar = c.showInCalendar.value_or(showInCalendar);
    return link;
}

} // namespace kirt
