/*
 * Keeps a copy of the node being edited and tells listeners when it changes. The copy comes from
 * the host's node if one is set, otherwise from the state by id. Setters, edits and the state's
 * changed signal all end in refresh, which reads the node, calls nodeRead and only then emits
 * changed.
 */
#include "node_editor_model.h"

#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

namespace kirt {

NodeEditorModel::NodeEditorModel(QObject *parent) :
    QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &NodeEditorModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &NodeEditorModel::changed);
    // This refreshes during construction, when a subclass's nodeRead cannot be reached yet, so the
    // base version runs.
    setState(AppState::of());
}

NodeEditorModel::~NodeEditorModel() = default;

void NodeEditorModel::setState(AppState *state)
{
    disconnect(_stateConnection);
    _state = state;
    if (_state)
        _stateConnection = connect(_state, &AppState::changed, this, &NodeEditorModel::refresh);
    refresh();
}

AppState &NodeEditorModel::state() const
{
    return _state ? *_state : *AppState::of();
}

void NodeEditorModel::setEditedNode(std::optional<Node> node, ChangeCallback onChanged)
{
    _hostNode = std::move(node);
    _onChanged = std::move(onChanged);
    refresh();
}

void NodeEditorModel::replaceEditedNode(Node node)
{
    _hostNode = std::move(node);
    refresh();
}

void NodeEditorModel::setNodeId(const QString &id)
{
    if (id == _nodeId)
        return;
    _nodeId = id;
    emit nodeIdChanged();
    refresh();
}

void NodeEditorModel::refresh()
{
    if (_hostNode) {
        _node = _hostNode;
    } else {
        // An unknown id, an empty id or a missing state all leave the model without a node, and
        // exists turns false.
        const Node *found = _state && !_nodeId.isEmpty() ? _state->findNodeById(_nodeId) : nullptr;
        _node = found ? std::optional<Node>(*found) : std::nullopt;
    }
    const QString id = _node ? _node->id : QString();
    const bool otherNode = id != _readId;
    _readId = id;
    nodeRead(otherNode);
    emit changed();
}

void NodeEditorModel::edit(Node node)
{
    if (_hostNode) {
        // The copy is stored before the callback runs. If the host answers with replaceEditedNode,
        // its version overwrites this one, and the refresh at the end shows the host's version.
        _hostNode = node;
        if (_onChanged)
            _onChanged(std::move(node));
    } else {
        // The state holds the edited copy at once; the next edit starts from it.
        state().updateNode(std::move(node));
    }
    refresh();
}

QDateTime NodeEditorModel::now() const
{
    return Clock::current().now();
}

bool NodeEditorModel::isGerman() const
{
    return TextLookup::instance()->isGerman();
}

bool NodeEditorModel::isDark() const
{
    return ThemeTokens::instance()->isDarkMode();
}

} // namespace kirt
