/*
 * Turns the app state into maps and lists that QML can show as they are. A getter reads the state
 * when asked and hands its nodes or throughput, with palette and language where needed, to free
 * functions that do the arithmetic; no figure is kept here. The changed signal makes bindings read
 * again. It is held back while the section is hidden, so setShown sends it once on return. The
 * week list is the exception: its open weeks and days are held between reads and filled on the
 * first one.
 */
#include "velocity_section_model.h"

#include "components/velocity/insights_figures.h"
#include "functions/goal_progress.h"
#include "functions/insights.h"
#include "functions/throughput.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "models/node.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The result points into the given list, so that list must outlive it. Callers hold the nodes in a
// named local or use the references within the same expression.
NodeRefs refsOf(const QList<Node> &nodes)
{
    NodeRefs refs;
    refs.reserve(nodes.size());
    for (const Node &node : nodes)
        refs << &node;
    return refs;
}

QDateTime now()
{
    return Clock::current().now();
}

// Saves the switch without anyone awaiting it; the state reports a failed save itself.
QCoro::Task<void> detachedSetThroughput(QPointer<AppState> state, bool on)
{
    // The coroutine holds its own guarded pointer, so a state that has already gone is skipped.
    if (state)
        co_await state->setThroughputEnabled(on);
}

} // namespace

bool velocitySectionTwoColumns(double width)
{
    return width >= velocityTwoColumnWidth;
}

VelocitySectionModel::VelocitySectionModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, [this] {
        if (_shown)
            emit changed();
    });
}

void VelocitySectionModel::setState(AppState *state)
{
    // Without this the former state would go on refreshing the figures. The theme's connection
    // stays, as only those from that state are cut.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, [this] {
            if (_shown)
                emit changed();
        });
    // Sent even while hidden, since the figures now come from another state.
    emit changed();
}

AppState &VelocitySectionModel::state() const
{
    return *_state;
}

void VelocitySectionModel::setShown(bool shown)
{
    // The flag starts true, so a first setShown(true) stops here and sends nothing.
    if (shown == _shown)
        return;
    _shown = shown;
    // Coming back to the section opens the week list as on its first display.
    if (shown) {
        // The reset comes before the signals, so a binding that reads weekRows on changed seeds
        // the list again.
        _seeded = false;
        _openWeeks.clear();
        _openDays.clear();
    }
    emit shownChanged();
    if (shown)
        emit changed();
}

void VelocitySectionModel::setWidth(double width)
{
    // The comparison is relative: against the initial 0 only an exact 0 counts as equal, so the
    // first real width gets through.
    if (qFuzzyCompare(width, _width))
        return;
    _width = width;
    emit widthChanged();
}

VelocityPalette velocityPaletteOf(const AppState &s)
{
    // The values are matched by position, so their order must follow VelocityPalette.
    return {s.primaryAccentColor(), s.textMutedColor(), s.textPrimaryColor(), s.successColor(), s.warningColor(),
            s.dangerColor(), s.primaryColor(), s.getFacetColor(u"goal"_s)};
}

VelocityPalette VelocitySectionModel::palette() const
{
    return velocityPaletteOf(state());
}

QVariantMap VelocitySectionModel::headline() const
{
    return velocityHeadline(state().throughput(), palette(), state().isGerman());
}

QVariantMap VelocitySectionModel::today() const
{
    AppState &s = state();
    // The time is read once, so the lines below all speak of the same day, even around midnight.
    const QDateTime at = now();
    const QDate day = at.date();
    VelocityTodayInputs in;
    // Whole working hours as minutes: 9 to 17 gives 8 * 60 = 480.
    in.span = qint64(s.workEndHour() - s.workStartHour()) * 60;
    in.workDay = s.isWorkDay(day);
    in.free = s.freeMinutesOnDay(day);
    // The state's own figure for today applies only while the rail stands on today; otherwise the
    // day's free minutes take its place.
    in.rest = s.railDay().date() == day ? s.totalFreeMinutesToday() : in.free;
    in.switchOn = s.throughputEnabled();
    return velocityToday(in, s.throughput(), palette(), s.isGerman());
}

bool VelocitySectionModel::switchOn() const
{
    return state().throughputEnabled();
}

QVariantList VelocitySectionModel::chartValues() const
{
    return velocityChartValues(state().throughput());
}

QStringList VelocitySectionModel::chartLabels() const
{
    return velocityChartLabels(state().throughput(), state().isGerman());
}

void VelocitySectionModel::seed() const
{
    if (_seeded)
        return;
    // Runs from the const weekRows, hence the mutable members. From then on the sets follow the
    // user's toggles, so new data does not reopen a week that was closed.
    _seeded = true;
    seedOpenWeeks(state().throughput(), _openWeeks, _openDays);
}

QVariantList VelocitySectionModel::weekRows() const
{
    seed();
    return velocityWeekRows(state().throughput(), _openWeeks, _openDays, state().isGerman());
}

QVariantMap VelocitySectionModel::outlook() const
{
    return insightsOutlook(state().outlook(), palette(), state().isGerman(), now());
}

QVariantMap VelocitySectionModel::goals() const
{
    const AppState &s = state();
    const QDateTime at = now();
    const auto progressOf = [&s](const Node &goal) { return s.getGoalProgress(goal); };
    const auto finishOf = [&s, &at](const Node &goal) {
        // The finish is projected from the goal's subtasks together with its tombstones. The list
        // must live through the call below, which works on pointers into it.
        QList<Node> counted = s.getSubtaskDescendants(goal.id);
        counted += s.getGoalTombstones(goal.id);
        return computeGoalBurnup(goal, refsOf(counted), at).projectedFinish;
    };
    return insightsGoals(s.nodes(), progressOf, finishOf, palette(), s.isGerman());
}

QVariantMap VelocitySectionModel::flow() const
{
    const QList<Node> nodes = state().statNodes();
    return insightsFlow(computeTaskFlow(refsOf(nodes), now()), state().isGerman());
}

QVariantMap VelocitySectionModel::adherence() const
{
    const QList<Node> nodes = state().statNodes();
    return insightsAdherence(computeDeadlineAdherence(refsOf(nodes), now()), palette(), state().isGerman());
}

QVariantMap VelocitySectionModel::projects() const
{
    const AppState &s = state();
    const QList<Node> nodes = s.statNodes();
    const auto keyOf = [&s](const Node &node) { return s.projectKeyOf(node); };
    // A key without a project yields no value, which differs from a project whose name is empty.
    const auto nameOf = [&s](const QString &key) -> std::optional<QString> {
        const std::optional<Project> project = s.getProjectById(key);
        return project ? std::optional<QString>(project->name) : std::nullopt;
    };
    const auto colorOf = [&s](const QString &key) { return s.getProjectColor(key); };
    return insightsProjects(computeProjectTime(refsOf(nodes), keyOf, now()), nameOf, colorOf, palette(), s.isGerman());
}

QVariantMap VelocitySectionModel::postponed() const
{
    const AppState &s = state();
    const auto findNode = [&s](const QString &id) { return s.findNodeById(id); };
    const auto nameOf = [&s](const QString &key) -> std::optional<QString> {
        const std::optional<Project> project = s.getProjectById(key);
        return project ? std::optional<QString>(project->name) : std::nullopt;
    };
    // Starts from nodes(), unlike flow, adherence and projects, which use statNodes().
    return insightsPostponed(mostPostponed(refsOf(s.nodes())), findNode, nameOf, palette(), s.isGerman());
}

void VelocitySectionModel::setThroughputEnabled(bool on)
{
    // Returns without waiting for the save. No copy of the switch is kept here, as switchOn reads
    // it from the state.
    detachedSetThroughput(_state, on);
}

void VelocitySectionModel::toggleWeek(const QString &key)
{
    // The key is looked up among the known weeks, so an unknown one changes nothing and sends no
    // signal.
    for (const ThroughputWeek &week : state().throughput().weeks) {
        if (velocityDayKey(week.weekStart) != key)
            continue;
        if (week.days.isEmpty())
            return;
        // remove tells whether the week was open: true means it is now closed, false that it has
        // yet to be opened.
        if (!_openWeeks.remove(key))
            _openWeeks.insert(key);
        emit changed();
        return;
    }
}

void VelocitySectionModel::toggleDay(const QString &key)
{
    if (!_openDays.remove(key))
        _openDays.insert(key);
    emit changed();
}

void VelocitySectionModel::openTask(const QString &id)
{
    if (state().findNodeById(id))
        emit openTaskRequested(id);
}

VelocityPaceRingModel::VelocityPaceRingModel(QObject *parent) : QObject(parent)
{
    if (AppState *state = AppState::of())
        connect(state, &AppState::changed, this, &VelocityPaceRingModel::changed);
}

void VelocityPaceRingModel::setPace(double pace)
{
    if (qFuzzyCompare(pace, _pace))
        return;
    _pace = pace;
    emit changed();
}

void VelocityPaceRingModel::setDeltaMinutes(int minutes)
{
    if (minutes == _deltaMinutes)
        return;
    _deltaMinutes = minutes;
    emit changed();
}

QVariantMap VelocityPaceRingModel::figures() const
{
    const AppState *s = AppState::of();
    // Each figure's getter calls this anew. Without a state the empty map gives them invalid
    // colours, a fraction of 0 and an empty label.
    if (!s)
        return {};
    return velocityPaceRing(_pace, _deltaMinutes, velocityPaletteOf(*s), s->isGerman());
}

} // namespace kirt
