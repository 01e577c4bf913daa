/*
 * Moves a calendar series rule between its JSON row and its typed form, and makes changed copies
 * of it. Reading fills in defaults but keeps numbers outside the limits below, and copyWith does
 * not check them either. The limits are applied only when toJson builds the row, so a rule in
 * memory can hold a value that differs from the one written.
 */
#include "models/calendar_series_rule.h"

#include "models/row_codec.h"

#include <algorithm>

namespace kirt {

namespace {

constexpr qint64 kMinEstimate = 5;
constexpr qint64 kMaxEstimate = 1440;
constexpr qint64 kMaxOffsetMinutes = 43200; // 30 days
constexpr qint64 kMaxLeadDays = 60;

} // namespace

CalendarSeriesRule CalendarSeriesRule::fromJson(const QJsonObject &row)
{
    CalendarSeriesRule r;
    r.id = row::text(row, QStringLiteral("id"));
    // The fallbacks in this method repeat the member defaults in the header. Change both together,
    // or a sparse row and a newly made rule will start out different.
    r.source = row::text(row, QStringLiteral("source")).value_or(QStringLiteral("m365"));
    r.sourceUid = row::text(row, QStringLiteral("source_uid")).value_or(QString());
    r.workspaceId = row::text(row, QStringLiteral("workspace_id")).value_or(QString());
    r.title = row::text(row, QStringLiteral("title"));
    r.estimateMin = row::numberToInteger(row, QStringLiteral("estimate_min")).value_or(30);
    r.projectId = row::text(row, QStringLiteral("project_id"));
    r.body = row::text(row, QStringLiteral("body"));
    r.dueOffsetMin = row::numberToInteger(row, QStringLiteral("due_offset_min")).value_or(0);
    r.leadDays = row::numberToInteger(row, QStringLiteral("lead_days")).value_or(3);
    r.enabled = row::boolean(row, QStringLiteral("enabled")).value_or(true);
    r.seriesLabel = row::text(row, QStringLiteral("series_label"));
    return r;
}

QJsonObject CalendarSeriesRule::toJson() const
{
    QJsonObject row;
    // A rule that was never saved leaves the key out altogether instead of writing an empty id.
    if (id && !id->isEmpty())
        row.insert(QStringLiteral("id"), *id);
    row.insert(QStringLiteral("source"), source);
    row.insert(QStringLiteral("source_uid"), sourceUid);
    row.insert(QStringLiteral("workspace_id"), workspaceId);
    row.insert(QStringLiteral("title"), rowout::trimOrNull(title));
    // An estimate of 2 is written as 5 and one of 2000 as 1440; the member itself keeps its value.
    row.insert(QStringLiteral("estimate_min"), std::clamp(estimateMin, kMinEstimate, kMaxEstimate));
    row.insert(QStringLiteral("project_id"), rowout::trimOrNull(projectId));
    row.insert(QStringLiteral("body"), rowout::orNull(body));
    row.insert(QStringLiteral("due_offset_min"), std::clamp(dueOffsetMin, -kMaxOffsetMinutes, kMaxOffsetMinutes));
    // std::clamp takes one type for all its arguments, so the zero has to be a qint64.
    row.insert(QStringLiteral("lead_days"), std::clamp(leadDays, qint64(0), kMaxLeadDays));
    row.insert(QStringLiteral("enabled"), enabled);
    row.insert(QStringLiteral("series_label"), rowout::orNull(seriesLabel));
    return row;
}

CalendarSeriesRule CalendarSeriesRule::copyWith(bool newEnabled, const CalendarSeriesRuleChanges &c) const
{
    CalendarSeriesRule r = *this;
    r.enabled = newEnabled;
    // The title has no clear flag: a copy can replace it but not reset it to none. A blank title
    // has that effect once written, since toJson turns it into null.
    if (c.title)
        r.title = c.title;
    r.estimateMin = c.estimateMin.value_or(estimateMin);
    if (c.clearProject)
        r.projectId.reset();
    else if (c.projectId)
        r.projectId = c.projectId;
    if (c.clearBody)
        r.body.reset();
    else if (c.body)
        r.body = c.body;
    r.dueOffsetMin = c.dueOffsetMin.value_or(dueOffsetMin);
    r.leadDays = c.leadDays.value_or(leadDays);
    return r;
}

} // namespace kirt
