/*
 * Keeps what the card shows in step with one node of the app state. A change of the state object,
 * of its data or of the node id leads to a fresh lookup and one changed signal. No node pointer is
 * kept between calls, so a node that is gone leaves the card hidden with an empty body.
 */
#include "zoom_description_card_model.h"

#include "components/detail/detail_rules.h"
#include "globals/app_state.h"
#include "support/clock.h"

using namespace Qt::StringLiterals;

namespace kirt {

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
    // The facet is lowered first, so "Link" hides the card as "link" does.
    _shown = node && node->primaryFacet().toLower() != u"link";
    _body = node && node->body ? *node->body : QString();
    emit changed();
}

QJsonObject ZoomDescriptionCardModel::described(const QString &text) const
{
    const Node *node = _state && !_nodeId.isEmpty() ? _state->findNodeById(_nodeId) : nullptr;
    if (!node)
        return {};
    return withEditedBody(*node, text, Clock::current().now()).toJson();
}

} // namespace kirt
