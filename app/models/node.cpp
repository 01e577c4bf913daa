#include "models/node.h"

#include "models/row_codec.h"
#include "support/clock.h"
#include "support/ordered_json.h"

#include <QJsonArray>

namespace kirt {

namespace {

const QString kOpen = QStringLiteral("open");

// The key read first when it is present and not null, else the second.
QString pick(const RowView &row, const QString &first, const QString &second)
{
    return row.has(first) ? first : second;
}

// The work-on date and the deadline must arrive as text; the date rule then reads it, so a
// present but blank value still means "no date".
std::optional<QDateTime> textThenDate(const RowView &row, const QString &ownKey, const QString &key)
{
    const QString used = pick(row, ownKey, key);
    const auto text = row::text(row, used);
    if (!text)
        return std::nullopt;
    return row::date(row, used);
}

bool isOneOf(const QString &value, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        if (value == QStringView(word))
            return true;
    }
    return false;
}

template<typename T> void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

template<typename T> void take(std::optional<T> &field, const std::optional<T> &value, bool unset)
{
    if (unset)
        field.reset();
    else if (value)
        field = value;
}

} // namespace

Node Node::fromJson(const QJsonObject &object)
{
    // Every row is read with over sixty lookups; index it once.
    const RowView row(object);
    Node n;
    n.id = row::requiredText(row, QStringLiteral("id"));
    n.title = row::requiredText(row, QStringLiteral("title"));
    n.body = row::text(row, QStringLiteral("body"));
    n.kind = row::text(row, QStringLiteral("kind")).value_or(QStringLiteral("task"));
    n.filePath = row::text(row, QStringLiteral("file_path"));
    n.fileName = row::text(row, QStringLiteral("file_name"));
    n.fileMime = row::text(row, QStringLiteral("file_mime"));
    n.fileSize = row::numberToInteger(row, QStringLiteral("file_size"));
    n.facets = row::textList(row, QStringLiteral("facets")).value_or(QStringList {n.kind});
    n.stars = row::wholeNumber(row, pick(row, QStringLiteral("own_stars"), QStringLiteral("stars"))).value_or(0);
    n.status = row::text(row, QStringLiteral("status")).value_or(kOpen);
    n.deferDate = row::date(row, QStringLiteral("defer_date"));
    n.deferCount = row::wholeNumber(row, QStringLiteral("defer_count")).value_or(0);
    n.dueDate = textThenDate(row, QStringLiteral("own_due_date"), QStringLiteral("due_date"));
    n.deadline = textThenDate(row, QStringLiteral("own_deadline"), QStringLiteral("deadline"));
    n.deadlineTime = row::text(row, QStringLiteral("deadline_time"));
    n.estimateMin = row::numberToInteger(row, QStringLiteral("estimate_min"));
    n.nextStepEstimate = row::numberToInteger(row, QStringLiteral("next_step_estimate"));
    n.totalEstimate = row::numberToInteger(row, QStringLiteral("total_estimate"));
    n.laneOverride = row::text(row, QStringLiteral("lane_override"));
    n.hold = row::boolean(row, pick(row, QStringLiteral("own_hold"), QStringLiteral("hold"))).value_or(false);
    n.hardStart = row::boolean(row, QStringLiteral("hard_start")).value_or(false);
    n.parentId = row::text(row, QStringLiteral("parent_id"));
    n.groupId = row::text(row, QStringLiteral("group_id"));
    n.goalId = row::text(row, QStringLiteral("goal_id"));
    n.reminderDays = row::numberToInteger(row, QStringLiteral("reminder_days"));
    n.projectId = row::text(row, pick(row, QStringLiteral("project_id"), QStringLiteral("projectId")));
    n.project = row::text(row, QStringLiteral("project"));
    {
        const auto tags = row.present(QStringLiteral("tag_ids"));
        n.tagIds = tags && (*tags)->isArray() ? *row::textList(row, QStringLiteral("tag_ids")) : QStringList {};
    }
    n.area = row::text(row, QStringLiteral("area"));
    n.areaId = row::text(row, QStringLiteral("area_id"));
    n.meetingId = row::text(row, QStringLiteral("meeting_id"));
    n.workspaceId = row::text(row, QStringLiteral("workspace_id"));
    n.path = row::text(row, QStringLiteral("path"));
    n.sortOrder = row::numberToReal(row, QStringLiteral("sort_order")).value_or(0.0);
    {
        QString scoreKey = pick(row, QStringLiteral("container_score"), QStringLiteral("own_score"));
        scoreKey = pick(row, QStringLiteral("score"), scoreKey);
        n.dbScore = row::numberToReal(row, scoreKey);
    }
    n.dbLane = row::text(row, QStringLiteral("lane"));
    n.percentile = row::numberToReal(row, pick(row, QStringLiteral("score_percentile"), QStringLiteral("percentile")));
    n.minScore = row::numberToReal(row, QStringLiteral("min_score"));
    n.maxScore = row::numberToReal(row, QStringLiteral("max_score"));
    n.recurrenceFreq = row::text(row, QStringLiteral("recurrence_freq"));
    n.recurrenceInterval = row::numberToInteger(row, QStringLiteral("recurrence_interval")).value_or(1);
    n.recurrenceAnchor = row::text(row, QStringLiteral("recurrence_anchor")).value_or(QStringLiteral("due_date"));
    n.recurrenceUntil = row::date(row, QStringLiteral("recurrence_until"));
    n.seriesId = row::text(row, QStringLiteral("series_id"));
    n.goalStart = row::date(row, QStringLiteral("goal_start"));
    n.goalEnd = row::date(row, QStringLiteral("goal_end"));
    n.goalMode = row::text(row, QStringLiteral("goal_mode"));
    n.goalCurrent = row::numberToReal(row, QStringLiteral("goal_current"));
    n.goalTarget = row::numberToReal(row, QStringLiteral("goal_target"));
    n.goalUnit = row::text(row, QStringLiteral("goal_unit"));
    const auto created = row::date(row, QStringLiteral("created_at"));
    const auto updated = row::date(row, QStringLiteral("updated_at"));
    const auto touched = row::date(row, QStringLiteral("touched_at"));
    if (!created || !updated || !touched) {
        const QDateTime now = clockNow();
        n.createdAt = created.value_or(now);
        n.updatedAt = updated.value_or(now);
        n.touchedAt = touched.value_or(now);
    } else {
        n.createdAt = *created;
        n.updatedAt = *updated;
        n.touchedAt = *touched;
    }
    n.completedAt = row::date(row, QStringLiteral("completed_at"));
    n.startedAt = row::date(row, QStringLiteral("started_at"));
    n.workedMin = row::numberToInteger(row, QStringLiteral("worked_min"));
    n.lastWorkedAt = row::date(row, QStringLiteral("last_worked_at"));
    n.estimateOriginalMin = row::numberToInteger(row, QStringLiteral("estimate_original_min"));
    return n;
}

const QStringList &Node::rowKeys()
{
    static const QStringList keys = {
        QStringLiteral("id"),
        QStringLiteral("title"),
        QStringLiteral("body"),
        QStringLiteral("kind"),
        QStringLiteral("stars"),
        QStringLiteral("status"),
        QStringLiteral("defer_count"),
        QStringLiteral("defer_date"),
        QStringLiteral("due_date"),
        QStringLiteral("deadline"),
        QStringLiteral("deadline_time"),
        QStringLiteral("estimate_min"),
        QStringLiteral("lane_override"),
        QStringLiteral("hold"),
        QStringLiteral("hard_start"),
        QStringLiteral("parent_id"),
        QStringLiteral("group_id"),
        QStringLiteral("goal_id"),
        QStringLiteral("reminder_days"),
        QStringLiteral("project_id"),
        QStringLiteral("project"),
        QStringLiteral("tag_ids"),
        QStringLiteral("area"),
        QStringLiteral("area_id"),
        QStringLiteral("meeting_id"),
        QStringLiteral("recurrence_freq"),
        QStringLiteral("recurrence_interval"),
        QStringLiteral("recurrence_anchor"),
        QStringLiteral("recurrence_until"),
        QStringLiteral("series_id"),
        QStringLiteral("sort_order"),
        QStringLiteral("completed_at"),
        QStringLiteral("created_at"),
        QStringLiteral("updated_at"),
        QStringLiteral("touched_at"),
        QStringLiteral("file_path"),
        QStringLiteral("file_name"),
        QStringLiteral("file_mime"),
        QStringLiteral("file_size"),
        QStringLiteral("goal_start"),
        QStringLiteral("goal_end"),
        QStringLiteral("goal_mode"),
        QStringLiteral("goal_current"),
        QStringLiteral("goal_target"),
        QStringLiteral("goal_unit"),
        QStringLiteral("workspace_id"),
    };
    return keys;
}

QJsonObject Node::toJson() const
{
    using namespace rowout;
    QString writtenKind = primaryFacet().trimmed().toLower();
    if (!isOneOf(writtenKind, {u"goal", u"note", u"link", u"file"}))
        writtenKind = QStringLiteral("task");
    const bool statusless = isOneOf(writtenKind, {u"note", u"link", u"file"});
    const QString anchor = recurrenceAnchor.trimmed();

    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("title"), title);
    row.insert(QStringLiteral("body"), orNull(body));
    row.insert(QStringLiteral("kind"), writtenKind);
    row.insert(QStringLiteral("stars"), stars);
    row.insert(QStringLiteral("status"),
        statusless ? QJsonValue(QJsonValue::Null) : QJsonValue(status.trimmed().isEmpty() ? kOpen : status));
    row.insert(QStringLiteral("defer_count"), deferCount);
    row.insert(QStringLiteral("defer_date"), utcText(deferDate));
    row.insert(QStringLiteral("due_date"), utcText(dueDate));
    row.insert(QStringLiteral("deadline"), utcText(deadline));
    row.insert(QStringLiteral("deadline_time"), trimOrNull(deadlineTime));
    row.insert(QStringLiteral("estimate_min"), orNull(estimateMin));
    row.insert(QStringLiteral("lane_override"), trimOrNull(laneOverride));
    row.insert(QStringLiteral("hold"), hold);
    row.insert(QStringLiteral("hard_start"), hardStart);
    row.insert(QStringLiteral("parent_id"), trimOrNull(parentId));
    row.insert(QStringLiteral("group_id"), trimOrNull(groupId));
    row.insert(QStringLiteral("goal_id"), trimOrNull(goalId));
    row.insert(QStringLiteral("reminder_days"), orNull(reminderDays));
    row.insert(QStringLiteral("project_id"), trimOrNull(projectId));
    row.insert(QStringLiteral("project"), trimOrNull(project));
    row.insert(QStringLiteral("tag_ids"), QJsonArray::fromStringList(tagIds));
    row.insert(QStringLiteral("area"), trimOrNull(area));
    row.insert(QStringLiteral("area_id"), trimOrNull(areaId));
    row.insert(QStringLiteral("meeting_id"), trimOrNull(meetingId));
    row.insert(QStringLiteral("recurrence_freq"), trimOrNull(recurrenceFreq));
    row.insert(QStringLiteral("recurrence_interval"), recurrenceInterval);
    row.insert(QStringLiteral("recurrence_anchor"), anchor.isEmpty() ? QStringLiteral("due_date") : anchor);
    row.insert(QStringLiteral("recurrence_until"), dateText(recurrenceUntil));
    row.insert(QStringLiteral("series_id"), trimOrNull(seriesId));
    row.insert(QStringLiteral("sort_order"), sortOrder);
    row.insert(QStringLiteral("completed_at"), utcText(completedAt));
    row.insert(QStringLiteral("created_at"), utcText(createdAt));
    row.insert(QStringLiteral("updated_at"), utcText(updatedAt));
    row.insert(QStringLiteral("touched_at"), utcText(touchedAt));
    row.insert(QStringLiteral("file_path"), trimOrNull(filePath));
    row.insert(QStringLiteral("file_name"), trimOrNull(fileName));
    row.insert(QStringLiteral("file_mime"), trimOrNull(fileMime));
    row.insert(QStringLiteral("file_size"), orNull(fileSize));
    if (writtenKind == u"goal") {
        row.insert(QStringLiteral("goal_start"), dateText(goalStart));
        row.insert(QStringLiteral("goal_end"), dateText(goalEnd));
        row.insert(QStringLiteral("goal_mode"), goalModeOrDefault());
        row.insert(QStringLiteral("goal_current"), orNull(goalCurrent));
        row.insert(QStringLiteral("goal_target"), orNull(goalTarget));
        row.insert(QStringLiteral("goal_unit"), trimOrNull(goalUnit));
    }
    if (!isBlank(workspaceId))
        row.insert(QStringLiteral("workspace_id"), workspaceId->trimmed());
    return row;
}

OrderedJson Node::toOrderedJson() const
{
    OrderedJson out = OrderedJson::fromJson(toJson(), rowKeys());
    // "sort_order" is a real in every written row, even when it holds a whole number.
    if (const OrderedJson *sort = out.find(QStringLiteral("sort_order")))
        out.insert(QStringLiteral("sort_order"), OrderedJson(sort->toReal()));
    return out;
}

Node Node::copyWith(const NodeChanges &c) const
{
    Node n = *this;
    take(n.id, c.id);
    take(n.title, c.title);
    take(n.body, c.body, c.unsetBody);
    if (c.kind)
        n.kind = *c.kind;
    else if (c.facets && !c.facets->isEmpty())
        n.kind = c.facets->first();
    if (c.facets)
        n.facets = *c.facets;
    else if (c.kind)
        n.facets = QStringList {n.kind};
    take(n.stars, c.stars);
    take(n.status, c.status);
    if (c.deferDate)
        n.deferDate = c.deferDate;
    take(n.deferCount, c.deferCount);
    take(n.dueDate, c.dueDate, c.unsetDueDate);
    take(n.deadline, c.deadline, c.unsetDeadline);
    take(n.estimateMin, c.estimateMin, c.unsetEstimateMin);
    if (c.unsetNextStepEstimate)
        n.nextStepEstimate.reset();
    if (c.unsetTotalEstimate)
        n.totalEstimate.reset();
    take(n.hold, c.hold);
    take(n.hardStart, c.hardStart);
    take(n.parentId, c.parentId, c.unsetParentId);
    take(n.groupId, c.groupId, c.unsetGroupId);
    take(n.goalId, c.goalId, c.unsetGoalId);
    take(n.reminderDays, c.reminderDays, c.unsetReminderDays);
    take(n.projectId, c.projectId, c.unsetProjectId);
    take(n.project, c.project, c.unsetProject);
    take(n.tagIds, c.tagIds);
    if (c.area)
        n.area = c.area;
    if (c.workspaceId)
        n.workspaceId = c.workspaceId;
    take(n.sortOrder, c.sortOrder);
    take(n.dbScore, c.dbScore, c.unsetDbScore);
    take(n.dbLane, c.dbLane, c.unsetDbLane);
    take(n.recurrenceFreq, c.recurrenceFreq, c.unsetRecurrenceFreq);
    take(n.recurrenceInterval, c.recurrenceInterval);
    take(n.recurrenceAnchor, c.recurrenceAnchor);
    take(n.recurrenceUntil, c.recurrenceUntil, c.unsetRecurrenceUntil);
    take(n.goalStart, c.goalStart, c.unsetGoalStart);
    take(n.goalEnd, c.goalEnd, c.unsetGoalEnd);
    if (c.goalMode)
        n.goalMode = c.goalMode;
    take(n.goalCurrent, c.goalCurrent, c.unsetGoalCurrent);
    take(n.goalTarget, c.goalTarget, c.unsetGoalTarget);
    take(n.goalUnit, c.goalUnit, c.unsetGoalUnit);
    take(n.updatedAt, c.updatedAt);
    take(n.touchedAt, c.touchedAt);
    take(n.completedAt, c.completedAt, c.unsetCompletedAt);
    take(n.startedAt, c.startedAt, c.unsetStartedAt);
    if (c.workedMin)
        n.workedMin = c.workedMin;
    if (c.lastWorkedAt)
        n.lastWorkedAt = c.lastWorkedAt;
    if (c.estimateOriginalMin)
        n.estimateOriginalMin = c.estimateOriginalMin;
    return n;
}

QString Node::goalModeOrDefault() const
{
    if (goalMode) {
        const QString mode = goalMode->trimmed().toLower();
        if (mode == u"manual" || mode == u"metric")
            return mode;
    }
    return QStringLiteral("subtasks");
}

bool Node::isTaskOrGoal() const
{
    const QString primary = primaryFacet().toLower();
    if (isOneOf(primary, {u"note", u"link", u"file"}))
        return false;
    if (isOneOf(primary, {u"task", u"goal"}))
        return true;
    const QString lowerKind = kind.toLower();
    if (isOneOf(lowerKind, {u"note", u"link", u"file"}))
        return false;
    if (isOneOf(lowerKind, {u"task", u"goal"}))
        return true;
    for (const QString &facet : facets) {
        const QString lower = facet.toLower();
        if (lower == u"task" || lower == u"goal")
            return true;
    }
    return false;
}

bool Node::isNote() const
{
    return primaryFacet().trimmed().toLower() == u"note";
}
bool Node::isGoal() const
{
    return primaryFacet().trimmed().toLower() == u"goal";
}
bool Node::isFileItem() const
{
    return primaryFacet().trimmed().toLower() == u"file";
}

std::optional<QString> formatDateOnly(const std::optional<QDateTime> &moment)
{
    if (!moment)
        return std::nullopt;
    return rowout::dateText(moment).toString();
}

} // namespace kirt
