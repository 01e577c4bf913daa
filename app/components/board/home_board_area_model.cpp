/*
 * Works out which panel stands at the board's right and how wide it is, from the view mode, the
 * completed flag, the window width and the node selected in AppState. Nothing derived is stored:
 * panelWidth asks panelContent, which asks panelKey, so rightPanelKey alone makes the choice. One
 * changed signal covers the local setters and AppState alike, and bindings reread their getters on
 * it.
 */
#include "components/board/home_board_area_model.h"

#include "globals/app_state.h"
#include "globals/dialog_layout.h"

namespace kirt {

QString rightPanelKey(const std::optional<QString> &selectedNodeId, bool showCompleted, bool listMode)
{
    // A selection outranks the completed list, which shows again once the selection is cleared if
    // showCompleted still holds in grid mode.
    if (selectedNodeId)
        return u"sidebar-" + *selectedNodeId;
    if (showCompleted && !listMode)
        return QStringLiteral("sidebar-completed-tasks");
    return QStringLiteral("sidebar-panel-hidden");
}

HomeBoardAreaModel::HomeBoardAreaModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &HomeBoardAreaModel::changed);
    connect(AppState::of(), &AppState::selectedNodeChanged, this, &HomeBoardAreaModel::changed);
}

void HomeBoardAreaModel::setBoardViewMode(const QString &mode)
{
    if (_boardViewMode == mode)
        return;
    _boardViewMode = mode;
    emit changed();
}

void HomeBoardAreaModel::setShowCompleted(bool show)
{
    if (_showCompleted == show)
        return;
    _showCompleted = show;
    emit changed();
}

QString HomeBoardAreaModel::selectedNodeId() const
{
    const std::optional<Node> &selected = AppState::of()->_selectedNode();
    return selected ? selected->id : QString();
}

QString HomeBoardAreaModel::panelKey() const
{
    const std::optional<Node> &selected = AppState::of()->_selectedNode();
    return rightPanelKey(selected ? std::optional(selected->id) : std::nullopt, _showCompleted, !gridMode());
}

QString HomeBoardAreaModel::panelContent() const
{
    const QString key = panelKey();
    if (key == u"sidebar-completed-tasks")
        return QStringLiteral("completed");
    if (key == u"sidebar-panel-hidden")
        return QString();
    return QStringLiteral("detail");
}

void HomeBoardAreaModel::setWindowWidth(int width)
{
    if (width == _windowWidth)
        return;
    _windowWidth = width;
    emit changed();
}

int HomeBoardAreaModel::panelWidth() const
{
    if (isCompactLayout(_windowWidth))
        return _windowWidth;
    // A hidden panel also yields 440, as only the completed list is told apart.
    return panelContent() == u"completed" ? completedPanelWidth : detailPanelWidth;
}

bool HomeBoardAreaModel::showUpdateMailsBanner() const { return AppState::of()->showUpdateMailsBanner(); }

void HomeBoardAreaModel::closeDetail()
{
    // Without a selection nothing is sent to AppState.
    if (AppState::of()->_selectedNode())
        AppState::of()->selectNode(std::nullopt);
}

void HomeBoardAreaModel::selectNode(const QString &nodeId)
{
    // An id that finds no node leaves the current selection alone.
    if (const Node *node = AppState::of()->findNodeById(nodeId))
        AppState::of()->selectNode(*node);
}

} // namespace kirt
