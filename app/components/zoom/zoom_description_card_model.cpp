#include "zoom_description_card_model.h"

#include "globals/app_state.h"
#include "support/clock.h"

using namespace Qt::StringLiterals;

namespace kirt {

Node describedNode(const Node &node, const QString &text, const QDateTime &now)
{
    const QString trimmed = text.trimmed();
    NodeChanges changes;
    if (trimmed.isEmpty())
        changes.unsetBody = true;
    else
        changes.body = trimmed;
    changes.updatedAt = now;
    changes.touchedAt = now;
    return node.copyWith(changes);
}

ZoomDescriptionCardModel::ZoomDescriptionCardModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
}

void ZoomDescriptionCardModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &ZoomDescriptionCardModel::recompute);
    recompute();
}

void ZoomDescriptionCardModel::setNodeId(const QString &id)
{
    if (id == _nodeId)
        return;
    _nodeId = id;
    recompute();
}

void ZoomDescriptionCardModel::recompute()
{
    const Node *node = _state && !_nodeId.isEmpty() ? _state->findNodeById(_nodeId) : nullptr;
    _shown = node && node->primaryFacet().toLower() != u"link";
    _body = node && node->body ? *node->body : QString();
    emit changed();
}

QJsonObject ZoomDescriptionCardModel::described(const QString &text) const
{
    const Node *node = _state && !_nodeId.isEmpty() ? _state->findNodeById(_nodeId) : nullptr;
    if (!node)
        return {};
    return describedNode(*node, text, Clock::current().now()).toJson();
}

} // namespace kirt
