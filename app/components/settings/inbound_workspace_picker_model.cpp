/*
 * Decides which loaded workspace a picker line shows, whether its menu opens and what a pick
 * reports. The three free functions make these decisions from their arguments alone; the model
 * feeds them from the application state and its own two inputs. A change of the state, the id or
 * the enabled flag runs refresh(), which rebuilds the derived values and then signals once. A pick
 * is only reported: the line keeps its workspace until setWorkspaceId() is called.
 */
#include "inbound_workspace_picker_model.h"

#include "globals/app_state.h"

#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

std::optional<Workspace> inboundShownWorkspace(
    const QList<Workspace> &loaded, const std::optional<QString> &personalId, const std::optional<QString> &chosenId)
{
    const auto byId = [&loaded](const std::optional<QString> &id) -> std::optional<Workspace> {
        if (!id)
            return std::nullopt;
        for (const Workspace &workspace : loaded) {
            if (workspace.id == *id)
                return workspace;
        }
        return std::nullopt;
    };
    // With p (personal) and a loaded, choosing a gives a; choosing x, which is not loaded, finds
    // nothing here and falls through to p.
    if (std::optional<Workspace> chosen = byId(chosenId ? chosenId : personalId))
        return chosen;
    return byId(personalId);
}

bool inboundPickerOpens(qsizetype loadedCount, bool enabled)
{
    return enabled && loadedCount >= 2;
}

std::optional<QString> inboundPickedId(const QString &picked, const std::optional<QString> &personalId)
{
    // While the personal id is unset it equals no string, so a non-empty pick is passed on as it
    // is.
    if (picked.isEmpty() || picked == personalId)
        return std::nullopt;
    return picked;
}

InboundWorkspacePickerModel::InboundWorkspacePickerModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &InboundWorkspacePickerModel::refresh);
    refresh();
}

void InboundWorkspacePickerModel::setWorkspaceId(const QString &id)
{
    if (id == _workspaceId)
        return;
    _workspaceId = id;
    refresh();
}

void InboundWorkspacePickerModel::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    refresh();
}

void InboundWorkspacePickerModel::refresh()
{
    const QList<Workspace> loaded = _state ? _state->workspaces() : QList<Workspace>();
    const std::optional<QString> personal = _state ? _state->personalWorkspaceId() : std::nullopt;
    const std::optional<QString> chosen = _workspaceId.isEmpty() ? std::nullopt : std::optional(_workspaceId);
    const std::optional<Workspace> shown = inboundShownWorkspace(loaded, personal, chosen);
    _name = shown ? shown->name : QString();
    _dotColor = !_state ? QColor() : _state->getWorkspaceColor(shown ? shown->id : personal.value_or(QString()));
    _opens = inboundPickerOpens(loaded.size(), _enabled);
    _entries.clear();
    // Without a state the list is empty, so the body never runs and can use _state unchecked.
    for (const Workspace &workspace : loaded)
        _entries << QVariantMap {{u"id"_s, workspace.id}, {u"name"_s, workspace.name},
            {u"color"_s, _state->getWorkspaceColor(workspace.id)}, {u"current"_s, shown && shown->id == workspace.id}};
    emit changed();
}

void InboundWorkspacePickerModel::pick(const QString &id)
{
    emit picked(inboundPickedId(id, _state ? _state->personalWorkspaceId() : std::nullopt).value_or(QString()));
}

} // namespace kirt
