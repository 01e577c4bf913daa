/*
 * Works out the figures shown beside a goal's chart and keeps them current for QML. Each recompute
 * looks the goal up in the app state, derives progress and burn-up from it, and hands both to a
 * free function that builds finished, translated texts. The results stay in members until the next
 * recompute, while colours are stored as tones and resolved when read. That split decides what
 * each signal must do: new data or a new language calls for a recompute, a new theme just for
 * another changed signal.
 */
#include "zoom_goal_stats_model.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// A figure that does not exist.
const QString kNone = u"–"_s;
// Paces that differ by less than this are equal.
constexpr double kPaceTolerance = 0.0001;

QString tr(const QString &key, bool german, const TextParams &params = {})
{
    return AppTranslations::t(key, german, params);
}

QString percentOf(double fraction, bool german)
{
    return tr(u"goal_percent"_s, german, {{u"count"_s, qint64(std::llround(fraction * 100))}});
}

QString ratio(const QString &done, const QString &total, bool german)
{
    return tr(u"goal_stat_ratio"_s, german, {{u"done"_s, done}, {u"total"_s, total}});
}

QString dayLabel(const QDate &day, bool german)
{
    return formatDateLabel(burnupLabelMoment(day), german);
}

// The local day a done subtask was completed: its completion time, else its last change.
QString completionLabel(const Node &node, bool german)
{
    const QDateTime at = node.completedAt ? *node.completedAt : node.updatedAt;
    return formatDateLabel(at.toLocalTime(), german);
}

} // namespace

QString goalStatNumber(bool isGerman, double value)
{
    // std::round rounds halves away from zero.
    const double rounded = std::round(value * 10) / 10;
    QString text = rounded == std::trunc(rounded) ? QString::number(qint64(rounded))
                                                  : QString::number(rounded, 'f', 1);
    if (isGerman)
        text.replace(u'.', u',');
    return text;
}

// Builds the texts from its arguments alone. The six tiles are appended in a fixed order whatever
// the goal's mode; a figure that cannot be given becomes a dash with a sub-label telling why.
ZoomGoalStats zoomGoalStats(const Node &goal, const GoalProgress &progress, const GoalBurnup &burnup,
    qint64 countedSubtasks, bool german)
{
    using Tone = ZoomGoalStats::Tone;
    ZoomGoalStats out;
    const QString mode = goal.goalModeOrDefault();
    const bool reached = burnup.current >= 1;
    const bool behind = progress.behind;
    const double target = goal.goalTarget.value_or(0);
    // Rates are shares of the whole goal, and this factor turns them into the goal's own unit.
    // With 12 counted subtasks a pace of 0.25 a week reads as 3; a metric goal multiplies by its
    // target, other modes by 100 points.
    const double scale = mode == u"subtasks" ? double(countedSubtasks) : mode == u"metric" ? target : 100.0;
    const QString unit = mode == u"subtasks" ? tr(u"goal_stat_unit_tasks"_s, german)
        : mode == u"metric"                 ? goal.goalUnit.value_or(QString())
                                            : tr(u"goal_stat_unit_points"_s, german);
    // A metric goal may have no unit, and trimming removes the space an empty one can leave at
    // either end.
    const QString perWeek = tr(u"goal_stat_per_week"_s, german, {{u"unit"_s, unit}}).trimmed();

    out.percent = percentOf(burnup.current, german);
    // Reached is tested before the window and the pace, so a finished goal is not reported as
    // behind.
    if (reached)
        out.status = tr(u"goal_stat_reached"_s, german);
    else if (progress.hasWindow)
        out.status = tr(behind ? u"goal_behind"_s : u"goal_on_track"_s, german);
    else
        out.status = tr(u"goal_no_window"_s, german);
    out.statusTone = reached ? Tone::Success : behind ? Tone::Warning : Tone::Muted;
    out.chart = burnupStatus(burnup.current, behind);
    out.idealLegend = burnup.startDay && burnup.endDay;
    out.forecastLegend = !reached && burnup.weeklyRate.value_or(0) > 0;
    out.noHistory = !burnup.isSubtasks;

    ZoomGoalStats::Tile done {u"done"_s, tr(u"goal_stat_done"_s, german), {}, unit, Tone::Default};
    // A manual goal shows a bare percentage, so the unit set as sub-label above is taken away
    // again.
    if (mode == u"manual") {
        done.value = percentOf(progress.progress, german);
        done.subLabel.clear();
    } else if (mode == u"subtasks") {
        done.value = ratio(QString::number(progress.doneSubtasks), QString::number(progress.totalSubtasks), german);
    } else {
        done.value = ratio(goalStatNumber(german, goal.goalCurrent.value_or(0)), goalStatNumber(german, target), german);
    }
    out.tiles << done;

    ZoomGoalStats::Tile time {u"time"_s, tr(u"goal_stat_time"_s, german), {}, {}, Tone::Default};
    if (burnup.plannedDays) {
        // Elapsed days are capped at the planned ones: day 100 of a 90-day goal reads 90 of 90.
        time.value = ratio(QString::number(std::min(burnup.elapsedDays, *burnup.plannedDays)),
            QString::number(*burnup.plannedDays), german);
        time.subLabel = tr(u"goal_stat_days_passed"_s, german);
    } else {
        time.value = QString::number(burnup.elapsedDays);
        time.subLabel = tr(u"goal_stat_days_since_start"_s, german);
    }
    out.tiles << time;

    const std::optional<double> &pace = burnup.weeklyRate;
    out.tiles << ZoomGoalStats::Tile {u"pace"_s, tr(u"goal_stat_rate"_s, german),
        pace ? goalStatNumber(german, *pace * scale) : kNone, pace ? perWeek : tr(u"goal_stat_no_pace"_s, german),
        Tone::Default};

    const std::optional<double> &needed = burnup.neededWeeklyRate;
    ZoomGoalStats::Tile neededTile {u"needed"_s, tr(u"goal_stat_needed"_s, german), kNone, {}, Tone::Default};
    if (reached)
        neededTile.subLabel = tr(u"goal_stat_reached"_s, german);
    else if (!needed)
        neededTile.subLabel = tr(burnup.endDay ? u"goal_overdue"_s : u"goal_stat_no_end"_s, german);
    else {
        neededTile.value = goalStatNumber(german, *needed * scale);
        neededTile.subLabel = perWeek;
    }
    // Warns when there is no pace at all or when it falls short by more than the tolerance:
    // 0.10005 needed against 0.1 does not warn.
    if (needed && (!pace || *needed > *pace + kPaceTolerance))
        neededTile.tone = Tone::Warning;
    out.tiles << neededTile;

    ZoomGoalStats::Tile forecast {u"forecast"_s, tr(u"goal_stat_forecast"_s, german), kNone, {}, Tone::Default};
    if (reached) {
        // The first entry of recentDone supplies the finish day. A goal without such entries keeps
        // the dash.
        if (!burnup.recentDone.isEmpty())
            forecast.value = completionLabel(burnup.recentDone.first(), german);
        forecast.subLabel = tr(u"goal_stat_reached"_s, german);
        forecast.tone = Tone::Success;
    } else if (burnup.projectedFinish) {
        forecast.value = dayLabel(*burnup.projectedFinish, german);
        forecast.subLabel = tr(u"goal_stat_expected_done"_s, german);
        // Finishing on the end day itself still counts as in time.
        if (burnup.endDay && *burnup.projectedFinish > *burnup.endDay)
            forecast.tone = Tone::Warning;
    } else {
        forecast.subLabel = tr(u"goal_stat_no_pace"_s, german);
    }
    out.tiles << forecast;

    ZoomGoalStats::Tile atEnd {u"atEnd"_s, tr(u"goal_stat_at_end"_s, german), kNone, {}, Tone::Default};
    // A projection below the whole goal is a warning. Without one, the sub-label names the first
    // cause that applies: no end day, goal reached, or no pace.
    if (burnup.projectedAtEnd) {
        atEnd.value = percentOf(*burnup.projectedAtEnd, german);
        atEnd.subLabel = tr(u"goal_stat_at_current_pace"_s, german);
        if (*burnup.projectedAtEnd < 1)
            atEnd.tone = Tone::Warning;
    } else if (!burnup.endDay) {
        atEnd.subLabel = tr(u"goal_stat_no_end"_s, german);
    } else {
        atEnd.subLabel = tr(reached ? u"goal_stat_reached"_s : u"goal_stat_no_pace"_s, german);
    }
    out.tiles << atEnd;

    for (const Node &node : burnup.recentDone) {
        // A row consists of title and date, so a subtask without a title is left out.
        if (node.title.isEmpty())
            continue;
        out.recent << ZoomGoalStats::Recent {node.id, node.title, completionLabel(node, german)};
    }
    return out;
}

ZoomGoalStatsModel::ZoomGoalStatsModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
    // The stored texts are already translated, so a new language has to rebuild them. A theme
    // change needs no rebuild, as readers fetch the colours again after changed.
    connect(TextLookup::instance(), &TextLookup::changed, this, &ZoomGoalStatsModel::recompute);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &ZoomGoalStatsModel::changed);
}

void ZoomGoalStatsModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &ZoomGoalStatsModel::recompute);
    // Also runs for a null state, which clears the figures of the former one.
    recompute();
}

void ZoomGoalStatsModel::setGoalId(const QString &id)
{
    if (id == _goalId)
        return;
    _goalId = id;
    recompute();
}

void ZoomGoalStatsModel::recompute()
{
    // An empty id, an absent state and an unknown id are treated alike: the figures are reset and
    // changed is still emitted, so views drop the old goal.
    const Node *goal = _state && !_goalId.isEmpty() ? _state->findNodeById(_goalId) : nullptr;
    _valid = goal != nullptr;
    if (!goal) {
        _burnup = {};
        _stats = {};
        _behind = false;
        emit changed();
        return;
    }
    // The goal is copied: reading its subtasks may rebuild the state's node tree.
    const Node current = *goal;
    const QList<Node> counted = _state->getCountedSubtasks(current.id);
    // The refs point into counted, so that list must stay alive and unchanged until
    // computeGoalBurnup has returned.
    NodeRefs refs;
    refs.reserve(counted.size());
    for (const Node &node : counted)
        refs << &node;
    const GoalProgress progress = _state->getGoalProgress(current);
    _burnup = computeGoalBurnup(current, refs, Clock::current().now());
    _behind = progress.behind;
    _stats = zoomGoalStats(current, progress, _burnup, counted.size(), TextLookup::instance()->isGerman());
    emit changed();
}

// Reads the colour at the time of the call, so stored tones follow the theme and the state.
// Without a state each tone gives the theme's primary text colour.
QColor ZoomGoalStatsModel::colorOf(ZoomGoalStats::Tone tone) const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    if (!_state)
        return theme->textPrimary();
    switch (tone) {
    case ZoomGoalStats::Tone::Success:
        return _state->successColor();
    case ZoomGoalStats::Tone::Warning:
        return _state->warningColor();
    case ZoomGoalStats::Tone::Muted:
        return _state->textMutedColor();
    case ZoomGoalStats::Tone::Default:
        break;
    }
    return theme->textPrimary();
}

// Follows the status in the stored figures, where reached takes precedence over behind. A goal
// that is neither gets the accent colour, from the theme if there is no state.
QColor ZoomGoalStatsModel::chartColor() const
{
    switch (_stats.chart) {
    case BurnupStatus::Reached:
        return colorOf(ZoomGoalStats::Tone::Success);
    case BurnupStatus::Behind:
        return colorOf(ZoomGoalStats::Tone::Warning);
    case BurnupStatus::Normal:
        break;
    }
    return _state ? _state->primaryAccentColor() : ThemeTokens::instance()->primaryAccent();
}

// Looks at the behind flag alone, unlike chartColor, which puts reached first.
QColor ZoomGoalStatsModel::forecastColor() const
{
    if (_behind)
        return colorOf(ZoomGoalStats::Tone::Warning);
    return _state ? _state->primaryAccentColor() : ThemeTokens::instance()->primaryAccent();
}

// QML gets plain maps, built anew on each read, with the tone already turned into a colour. The
// map keys are what the views bind to, so renaming one here means changing them too.
QVariantList ZoomGoalStatsModel::tiles() const
{
    QVariantList out;
    for (const ZoomGoalStats::Tile &tile : _stats.tiles)
        out << QVariantMap {{u"key"_s, tile.key}, {u"label"_s, tile.label}, {u"value"_s, tile.value},
            {u"subLabel"_s, tile.subLabel}, {u"valueColor"_s, colorOf(tile.tone)}};
    return out;
}

QVariantList ZoomGoalStatsModel::recent() const
{
    QVariantList out;
    for (const ZoomGoalStats::Recent &row : _stats.recent)
        out << QVariantMap {{u"id"_s, row.id}, {u"title"_s, row.title}, {u"date"_s, row.date}};
    return out;
}

} // namespace kirt
