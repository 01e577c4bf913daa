/*
 * Turns one node's score breakdown into display rows and a total text. Both are built in capture
 * and then only read, so later state changes do not alter them until the next capture.
 */
#include "components/tasks/score_why_model.h"

#include "app_translations.h"
#include "components/tasks/task_list_values.h"
#include "globals/app_state.h"

#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

ScoreWhyModel::ScoreWhyModel(QObject *parent) : QObject(parent), _state(AppState::of()) {}

void ScoreWhyModel::capture(const QString &nodeId)
{
    const Node *node = _state ? _state->findNodeById(nodeId) : nullptr;
    // Cleared whatever the lookup found, so an unknown id or a missing state still notifies, with
    // empty values.
    _rows.clear();
    _totalText.clear();
    if (node) {
        const bool german = _state->isGerman();
        const ContainerScoreInfo info = _state->getContainerScoreInfo(*node);
        std::optional<QString> leaderTitle;
        // A node that is its own leader gets no leader title.
        if (info.leader && info.leader->id != node->id)
            leaderTitle = info.leader->title;
        // Points are rounded to whole numbers, so 11.6 reads +12.
        for (const ScoreWhyRow &row : scoreWhyRows(info.breakdown, leaderTitle, german))
            _rows.append(QVariantMap {
                {u"text"_s, row.text},
                {u"pointsText"_s, row.points ? u"+"_s + QString::number(qint64(std::round(*row.points))) : QString()},
            });
        _totalText = scoreWhyTotalText(info.score, info.breakdown.inactive, german);
    }
    emit changed();
}

} // namespace kirt
