/*
 * Feeds the goal chip of quick capture: whether it shows, its label, colour and icon, and the list
 * of goals to choose from. Nothing is cached; the getters read the state when called, and changed
 * tells the view to read them again after a new state, goal or language text.
 */
#include "quick_capture_goal_chip_model.h"

#include "app_translations.h"
#include "functions/facets.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

QuickCaptureGoalChipModel::QuickCaptureGoalChipModel(QObject *parent) :
    QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &QuickCaptureGoalChipModel::changed);
    setState(AppState::of());
}

void QuickCaptureGoalChipModel::setState(AppState *state)
{
    // Without this, an earlier state would go on triggering changed after its replacement.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &QuickCaptureGoalChipModel::changed);
    emit changed();
}

AppState &QuickCaptureGoalChipModel::state() const
{
    return _state ? *_state : *AppState::of();
}

void QuickCaptureGoalChipModel::setGoalId(const QString &id)
{
    if (id == _goalId)
        return;
    _goalId = id;
    emit changed();
}

bool QuickCaptureGoalChipModel::shown() const
{
    for (const Node &node : state().nodes()) {
        if (node.isGoal() && node.status == u"open")
            return true;
    }
    return false;
}

bool QuickCaptureGoalChipModel::active() const
{
    if (_goalId.isEmpty())
        return false;
    const Node *linked = state().findNodeById(_goalId);
    // A linked goal with an empty title does not count as active, so the label falls back to the
    // general text, yet offersNoGoal still lets the link be removed.
    return linked && !linked->title.isEmpty();
}

bool QuickCaptureGoalChipModel::offersNoGoal() const
{
    return !_goalId.isEmpty() && state().findNodeById(_goalId);
}

QString QuickCaptureGoalChipModel::label() const
{
    if (active())
        return state().findNodeById(_goalId)->title;
    return AppTranslations::t(u"quick_capture_goal"_s, TextLookup::instance()->isGerman());
}

QColor QuickCaptureGoalChipModel::tint() const
{
    return state().getFacetColor(u"goal"_s);
}

QString QuickCaptureGoalChipModel::icon()
{
    const char32_t point = char32_t(facetIcon(u"goal"_s));
    return QString::fromUcs4(&point, 1);
}

QVariantList QuickCaptureGoalChipModel::entries() const
{
    QList<Node> goals = state().openGoals();
    // Sorts regardless of case; goals with equal titles keep the order the state gave them.
    std::stable_sort(goals.begin(), goals.end(),
        [](const Node &a, const Node &b) { return a.title.toLower() < b.title.toLower(); });
    QVariantList list;
    for (const Node &goal : goals) {
        list.append(QVariantMap {{u"value"_s, goal.id}, {u"title"_s, goal.title}, {u"current"_s, goal.id == _goalId}});
    }
    return list;
}

} // namespace kirt
