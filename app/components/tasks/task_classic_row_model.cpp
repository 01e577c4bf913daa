/*
 * Gathers the facts the app state holds about one node, has computeTaskRowValues turn them into
 * display values, and keeps the result for QML to read. A changed input, a new state, and the
 * change signals of state and theme lead to recompute, which announces fresh values with changed.
 * The check circle, title and selection colours are not stored: their getters ask the theme on
 * each read and rely on changed to make QML read again.
 */
#include "components/tasks/task_classic_row_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "models/project.h"
#include "models/tag.h"
#include "support/clock.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {

TaskClassicRowModel::TaskClassicRowModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &TaskClassicRowModel::recompute);
}

void TaskClassicRowModel::setState(AppState *state)
{
    // The old state's connections must go first, or a replaced state would keep triggering
    // recompute on this row.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    connect(_state, &AppState::changed, this, &TaskClassicRowModel::recompute);
    recompute();
}

AppState &TaskClassicRowModel::state() const
{
    return *_state;
}

void TaskClassicRowModel::setNodeId(const QString &id)
{
    if (id == _nodeId)
        return;
    _nodeId = id;
    // At this signal the derived values still belong to the previous id; they are replaced in
    // recompute, which sends changed.
    emit inputsChanged();
    recompute();
}

void TaskClassicRowModel::setChildCount(int count)
{
    if (count == _childCount)
        return;
    _childCount = count;
    emit inputsChanged();
    // The two counts arrive through separate setters, so going from 0 of 0 to 3 of 3 recomputes
    // twice, and a known node briefly shows 0/3.
    recompute();
}

void TaskClassicRowModel::setDoneChildCount(int count)
{
    if (count == _doneChildCount)
        return;
    _doneChildCount = count;
    emit inputsChanged();
    recompute();
}

void TaskClassicRowModel::recompute()
{
    const AppState &appState = state();
    const Node *node = _nodeId.isEmpty() ? nullptr : appState.findNodeById(_nodeId);
    // With no id or an unknown one the last values stay as they are and changed is not sent.
    if (!node)
        return;
    const ThemeTokens *theme = ThemeTokens::instance();
    TaskRowFacts facts;
    facts.node = *node;
    facts.childCount = _childCount;
    facts.doneChildCount = _doneChildCount;
    facts.commentCount = int(appState.getCommentsForNode(node->id).size());
    // A node's own estimate takes precedence in taskListEffort, so the total is looked up only
    // when there is none.
    facts.totalEstimate = node->estimateMin ? 0 : appState.totalEstimateMinutes(*node);
    // The project id is preferred over the project text; if the lookup fails, the text serves as
    // the name, and with neither the row gets no project item.
    const QString projectKey = node->projectId ? *node->projectId : node->project.value_or(QString());
    if (!projectKey.isEmpty()) {
        const std::optional<Project> project = appState.getProjectById(projectKey);
        facts.projectName = project ? project->name : node->project.value_or(QString());
        facts.projectColor = appState.getProjectColor(projectKey);
    }
    _tags.clear();
    for (const Tag &tag : appState.tagsOf(*node)) {
        // Tags leave in two forms: the names are joined into one meta item, while the name and
        // icon maps feed the tags property.
        facts.tagNames.append(tag.name);
        _tags.append(QVariantMap {{u"name"_s, tag.name}, {u"icon"_s, tag.icon}});
    }
    if (const Node *goal = appState.linkedGoalOf(*node))
        facts.linkedGoalTitle = goal->title;
    const ContainerScoreInfo info = appState.getContainerScoreInfo(*node);
    facts.score = info.score;
    facts.unranked = info.breakdown.inactive;
    const TaskRowColors colors {theme->textMuted(), theme->danger(), theme->warning(), theme->success(),
                                theme->textPrimary()};
    // acceptsFiles reads this flag, whereas goal() reads the kind comparison made in
    // computeTaskRowValues.
    _isGoal = node->isGoal();
    _goalColor = appState.getFacetColor(u"goal"_s);
    _v = computeTaskRowValues(facts, colors, appState.isGerman(), Clock::current().now());
    emit changed();
}

QString TaskClassicRowModel::scoreTooltip() const
{
    // Uses the rounded score from the values, so the tooltip and scoreText give the same number.
    return AppTranslations::t(u"list_view_score_tooltip"_s, state().isGerman(), {{u"score"_s, _v.score}});
}

QVariantList TaskClassicRowModel::meta() const
{
    QVariantList out;
    for (const TaskRowMetaItem &item : _v.meta)
        out.append(QVariantMap {
            {u"kind"_s, item.kind},
            {u"icon"_s, item.icon},
            {u"text"_s, item.text},
            {u"color"_s, item.color.isValid() ? QVariant(item.color) : QVariant()},
            {u"stars"_s, item.stars},
        });
    return out;
}

QColor TaskClassicRowModel::checkBorder() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    // Done is tested before in progress, so a node for which both hold gets the success colour,
    // matching checkFill.
    if (_v.done)
        return theme->success();
    if (_v.inProgress)
        return theme->primaryAccent();
    return theme->alpha(theme->textMuted(), 0.6);
}

QColor TaskClassicRowModel::checkFill() const
{
    return _v.done ? ThemeTokens::instance()->success() : QColor(Qt::transparent);
}

QColor TaskClassicRowModel::titleColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return _v.done ? theme->textMuted() : theme->textPrimary();
}

QColor TaskClassicRowModel::selectedFill() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return theme->alpha(theme->primaryAccent(), theme->isDarkMode() ? 0.14 : 0.07);
}

} // namespace kirt
