/*
 * Turns computed insight results into maps of ready text, colours and ratios, so the views need no
 * rules of their own. The functions share no state: language, palette, current moment and the
 * lookups for progress, forecasts, names and colours come in as arguments. Most rows follow the
 * order the caller gives, so lists that are cut or scaled here must arrive sorted; reached goals
 * are sorted here and flow weeks are turned round. Visible texts go through one translation helper
 * with named parameters, or through the shared date and number formatters.
 */
#include "insights_figures.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/goal_progress.h"
#include "functions/insights.h"
#include "models/node.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr int kRisksShown = 6;
constexpr int kReachedShown = 3;
constexpr int kProjectsShown = 8;
constexpr int kFlowWeeks = 8;
// The minimum comes on top of this area, so the tallest bar is 70 + 2 = 72 high. A view that lays
// out the bars needs room for both.
constexpr double kFlowBarArea = 70;
constexpr double kFlowMinBar = 2;
// Bounds the climb through the parents, so parent links that form a circle still come to an end.
constexpr int kMaxParentWalk = 32;

QString t(const QString &key, bool german, const TextParams &params = {})
{
    return AppTranslations::t(key, german, params);
}

// Gives a date without its year, such as "4. Mar".
QString dayMonth(const QDate &date, bool german)
{
    return QString::number(date.day()) + u". "_s + monthShort(date.month(), german);
}

} // namespace

QVariantMap insightsOutlook(const Outlook &outlook, const VelocityPalette &palette, bool isGerman, const QDateTime &now)
{
    const bool hasOpen = outlook.openTasks > 0;
    QString headline;
    // The optional is tested, not its number: 0 work days is a real answer and reads "0 work
    // days". The dash stands for open work with no known number of days.
    if (!hasOpen)
        headline = t(u"insights_outlook_none"_s, isGerman);
    else if (outlook.workDaysNeeded)
        headline = t(u"insights_outlook_days"_s, isGerman, {{u"count"_s, *outlook.workDaysNeeded}});
    else
        headline = u"–"_s;
    QString subline;
    if (hasOpen) {
        const TextParams common {{u"time"_s, formatMinutes(outlook.openMinutes)}, {u"count"_s, outlook.openTasks}};
        if (outlook.finishDate) {
            // The date joins a copy, since the text for a missing finish date takes only the two
            // common values.
            TextParams params = common;
            params << std::pair<QString, QVariant>(
                u"date"_s, formatDateLabel(localMidnight(*outlook.finishDate), isGerman));
            subline = t(u"insights_outlook_open"_s, isGerman, params);
        } else {
            subline = t(u"insights_outlook_open_far"_s, isGerman, common);
        }
    }
    QVariantList risks;
    // Takes the risks from the front without sorting, so they are the earliest ones only if the
    // outlook lists them by deadline.
    for (qsizetype i = 0; i < outlook.risks.size() && i < kRisksShown; ++i) {
        const OutlookRisk &risk = outlook.risks[i];
        risks << QVariantMap {
            {u"id"_s, risk.item.id},
            {u"title"_s, risk.item.title},
            {u"subtitle"_s,
             t(u"insights_outlook_risk_line"_s, isGerman,
                 {{u"needed"_s, formatMinutes(risk.needed)}, {u"available"_s, formatMinutes(risk.available)}})},
            {u"value"_s, formatRelativeDateLabel(risk.item.deadline, isGerman, now)},
            {u"valueColor"_s, palette.danger},
        };
    }
    // With no open tasks allFit is false although there are no risks, so the empty state isn't
    // shown as a success. The dash counts as a large headline, as it follows hasOpen.
    return {
        {u"hasOpen"_s, hasOpen},
        {u"headline"_s, headline},
        {u"headlineLarge"_s, hasOpen},
        {u"subline"_s, subline},
        {u"allFit"_s, hasOpen && outlook.risks.isEmpty()},
        {u"risks"_s, risks},
    };
}

// One pass splits the goals: done ones are collected for sorting, open ones become rows at once,
// and other kinds and statuses drop out. Both lookups run for open goals only.
QVariantMap insightsGoals(const QList<Node> &nodes, const GoalProgressOf &progressOf, const GoalFinishOf &finishOf,
    const VelocityPalette &palette, bool isGerman)
{
    QVariantList active;
    // Points into nodes, which stays unchanged for the whole call, so sorting moves pointers and
    // copies no nodes.
    QList<const Node *> reached;
    for (const Node &node : nodes) {
        if (node.kind != u"goal")
            continue;
        // A done goal without a completion time lands in neither list. The sort and the date label
        // below dereference completedAt and rely on this check.
        if (node.status == u"done" && node.completedAt)
            reached << &node;
        if (node.status != u"open")
            continue;
        const GoalProgress progress = progressOf(node);
        // The order decides: a goal at full progress is shown as a success even when it is behind
        // or overdue.
        const QColor color = progress.progress >= 1                 ? palette.success
            : progress.behind || progress.overdue ? palette.warning
                                                  : palette.goal;
        QStringList parts;
        // Without a window the line says nothing about the schedule, though behind can still
        // change the colour.
        if (progress.hasWindow)
            parts << t(progress.behind ? u"insights_goal_behind"_s : u"insights_goal_on_track"_s, isGerman);
        // Negative days lie past the end, so -4 is passed on as 4 days over. Only -1 and 1 have
        // singular texts; 0 takes the plural, "0 days left".
        if (progress.daysLeft) {
            const qint64 days = *progress.daysLeft;
            if (days == -1)
                parts << t(u"insights_goal_overdue_one"_s, isGerman);
            else if (days < -1)
                parts << t(u"insights_goal_overdue"_s, isGerman, {{u"count"_s, -days}});
            else if (days == 1)
                parts << t(u"insights_goal_days_left_one"_s, isGerman);
            else
                parts << t(u"insights_goal_days_left"_s, isGerman, {{u"count"_s, days}});
        }
        if (const std::optional<QDate> finish = finishOf(node))
            parts << t(u"insights_goal_forecast"_s, isGerman, {{u"date"_s, dayMonth(*finish, isGerman)}});
        // The ratio is clamped for drawing, while the percent text is made from the unclamped
        // progress. An expected value of -1 lies outside 0 to 1, so "no time progress" can't be
        // confused with 0.
        active << QVariantMap {
            {u"id"_s, node.id},
            {u"title"_s, node.title},
            {u"percent"_s, t(u"goal_percent"_s, isGerman, {{u"count"_s, percentOf(progress.progress)}})},
            {u"color"_s, color},
            {u"ratio"_s, std::clamp(progress.progress, 0.0, 1.0)},
            {u"expected"_s, progress.timeProgress ? std::clamp(*progress.timeProgress, 0.0, 1.0) : -1.0},
            {u"line"_s, parts.join(u" · "_s)},
        };
    }
    // Goals completed at the same moment keep the node order.
    std::stable_sort(reached.begin(), reached.end(),
        [](const Node *a, const Node *b) { return *a->completedAt > *b->completedAt; });
    QVariantList reachedRows;
    for (qsizetype i = 0; i < reached.size() && i < kReachedShown; ++i)
        reachedRows << QVariantMap {
            {u"id"_s, reached[i]->id},
            {u"title"_s, reached[i]->title},
            {u"value"_s, dayMonth(localDateOf(*reached[i]->completedAt), isGerman)},
            {u"valueColor"_s, palette.success},
        };
    return {{u"active"_s, active}, {u"reached"_s, reachedRows}};
}

// Expects the newest week first and walks backwards, which puts it last in the bars.
QVariantMap insightsFlow(const QList<FlowWeek> &weeks, bool isGerman)
{
    // Both bars of all weeks share this maximum, so their heights can be compared. Starting at 1
    // keeps the divisor positive when nothing happened.
    qint64 max = 1;
    qint64 net = 0;
    for (const FlowWeek &week : weeks) {
        max = std::max({max, week.created, week.completed});
        net += week.created - week.completed;
    }
    // With a maximum of 4, a count of 1 gives 1 * 70 / 4 + 2 = 19.5 and a count of 4 gives 72. An
    // empty week keeps a stub of 2.
    const auto barHeight = [&](qint64 count) {
        return count == 0 ? kFlowMinBar : double(count) * kFlowBarArea / double(max) + kFlowMinBar;
    };
    QVariantList bars;
    for (qsizetype i = weeks.size() - 1; i >= 0; --i) {
        const FlowWeek &week = weeks[i];
        const int number = isoWeekNumber(localMidnight(week.weekStart));
        bars << QVariantMap {
            {u"createdHeight"_s, barHeight(week.created)},
            {u"completedHeight"_s, barHeight(week.completed)},
            {u"week"_s, QString::number(number)},
            {u"tooltip"_s,
             t(u"insights_flow_tooltip"_s, isGerman,
                 {{u"week"_s, t(u"velocity_week_label"_s, isGerman, {{u"week"_s, number}})},
                  {u"created"_s, week.created}, {u"completed"_s, week.completed}})},
        };
    }
    // A net of 0 takes the second text, and a negative count is passed with its sign. The period
    // names kFlowWeeks, not the size of the list, so callers have to pass eight weeks for it to
    // hold.
    return {
        {u"period"_s,
         t(net > 0 ? u"insights_flow_net_up"_s : u"insights_flow_net_down"_s, isGerman,
             {{u"count"_s, net}, {u"weeks"_s, kFlowWeeks}})},
        {u"bars"_s, bars},
    };
}

QVariantMap insightsAdherence(const DeadlineAdherence &adherence, const VelocityPalette &palette, bool isGerman)
{
    // Leaves before the division by total. The map has the same keys as the full one, so a view
    // can read them in both cases.
    if (adherence.total == 0)
        return {{u"hasShare"_s, false}, {u"percent"_s, QString()}, {u"color"_s, palette.muted}, {u"line"_s, QString()},
                {u"late"_s, QString()}};
    const double share = double(adherence.onTime) / double(adherence.total);
    QString late;
    // The average is rounded to whole days: 1.5 becomes 2, while 0.4 rounds to 0 and shares the
    // text for one day.
    if (const std::optional<double> average = adherence.averageLateDays()) {
        const qint64 days = std::llround(*average);
        late = days > 1 ? t(u"insights_adherence_late"_s, isGerman, {{u"days"_s, days}})
                        : t(u"insights_adherence_late_one"_s, isGerman);
    }
    // Both limits belong to the better colour: 8 of 10 is a success and 5 of 10 a warning.
    return {
        {u"hasShare"_s, true},
        {u"percent"_s, percentText(share, isGerman)},
        {u"color"_s, share >= 0.8 ? palette.success : share >= 0.5 ? palette.warning : palette.danger},
        {u"line"_s,
         t(u"insights_adherence_line"_s, isGerman, {{u"on_time"_s, adherence.onTime}, {u"total"_s, adherence.total}})},
        {u"late"_s, late},
    };
}

QVariantMap insightsProjects(const QList<ProjectTime> &rows, const ProjectNameOf &nameOf,
    const ProjectColorOf &colorOf, const VelocityPalette &palette, bool isGerman)
{
    // The first row sets the scale, so the rows must come longest first; a longer one further down
    // would be clamped to 1. The lower bound of 1 prevents a division by zero.
    const double max = rows.isEmpty() ? 1 : double(std::max<qint64>(rows.first().minutes, 1));
    QVariantList out;
    for (qsizetype i = 0; i < rows.size() && i < kProjectsShown; ++i) {
        const ProjectTime &row = rows[i];
        const bool hasProject = row.projectKey.has_value();
        // There are two fallbacks: a row without a key reads "no project", and a key that finds no
        // project is shown itself.
        QString name = t(u"detail_no_project"_s, isGerman);
        if (hasProject)
            name = nameOf(*row.projectKey).value_or(*row.projectKey);
        const QColor none = withAlpha(palette.muted, 0.5);
        out << QVariantMap {
            {u"name"_s, name},
            {u"minutes"_s, formatMinutes(row.minutes)},
            {u"dotColor"_s, hasProject ? colorOf(*row.projectKey) : none},
            {u"fillColor"_s, hasProject ? palette.primary : none},
            {u"share"_s, std::clamp(double(row.minutes) / max, 0.0, 1.0)},
        };
    }
    return {{u"rows"_s, out}};
}

QString postponedProjectName(const Node &task, const NodeById &findNode, const ProjectNameOf &nameOf)
{
    const Node *node = &task;
    for (int walked = 0; node && walked < kMaxParentWalk; ++walked) {
        // An empty projectId counts as missing and gives way to project. If that is empty too, the
        // walk goes on to the parent.
        const QString key = node->projectId.value_or(QString()).isEmpty() ? node->project.value_or(QString())
                                                                          : *node->projectId;
        // The nearest key ends the walk even when no project matches it, so a task is never
        // labelled with the project of a node further up.
        if (!key.isEmpty())
            return nameOf(key).value_or(QString());
        node = node->parentId ? findNode(*node->parentId) : nullptr;
    }
    return {};
}

QVariantMap insightsPostponed(const QList<Node> &tasks, const NodeById &findNode, const ProjectNameOf &nameOf,
    const VelocityPalette &palette, bool isGerman)
{
    QVariantList out;
    // Keeps the tasks and their order as given; choosing and limiting them is up to the caller.
    // The warning colour starts at three postponements.
    for (const Node &task : tasks)
        out << QVariantMap {
            {u"id"_s, task.id},
            {u"title"_s, task.title},
            {u"subtitle"_s, postponedProjectName(task, findNode, nameOf)},
            {u"value"_s, t(u"deferred_count"_s, isGerman, {{u"count"_s, task.deferCount}})},
            {u"valueColor"_s, task.deferCount >= 3 ? palette.warning : palette.muted},
        };
    return {{u"tasks"_s, out}};
}

} // namespace kirt
