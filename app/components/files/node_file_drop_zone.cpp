/*
 * Turns files dropped on a node's view into an upload, and tells QML when to show the general drop
 * hint. The base zone hands the files to takeFiles, which picks the state and messenger and starts
 * dropFilesOnNodeWithFeedback without waiting for it. Colours are computed from the theme at each
 * read, so QML depends on themeChanged to read them again.
 */
#include "node_file_drop_zone.h"

#include "node_file_actions.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"

#include <QCoroTask>

namespace kirt {

namespace {

constexpr double darkOverlayAlpha = 0.18;
constexpr double lightOverlayAlpha = 0.10;

} // namespace

NodeFileDropZone::NodeFileDropZone(QQuickItem *parent) : FileDropZone(parent)
{
    target()->onFiles = [this](QList<DroppedFile> files) { takeFiles(std::move(files)); };
    if (ThemeTokens *theme = ThemeTokens::instance())
        connect(theme, &ThemeTokens::changed, this, &NodeFileDropZone::themeChanged);
}

void NodeFileDropZone::setNodeId(const QString &id)
{
    if (id == _nodeId)
        return;
    _nodeId = id;
    emit nodeIdChanged();
}

void NodeFileDropZone::setGroupId(const QString &id)
{
    if (id == _groupId)
        return;
    _groupId = id;
    emit groupIdChanged();
}

QColor NodeFileDropZone::accent() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return theme ? theme->primaryAccent() : QColor();
}

QColor NodeFileDropZone::overlayFill() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return overlayFillFor(accent(), theme && theme->isDarkMode());
}

QColor NodeFileDropZone::overlayFillFor(const QColor &accent, bool dark)
{
    QColor fill = accent;
    fill.setAlphaF(dark ? darkOverlayAlpha : lightOverlayAlpha);
    return fill;
}

void NodeFileDropZone::takeFiles(QList<DroppedFile> files)
{
    // Without a node id there is nothing to attach to, so the drop is ignored.
    if (_nodeId.isEmpty() || !acceptsFiles())
        return;
    FileActionContext context = FileActionContext::app();
    if (_state)
        context.state = _state;
    AppState *state = context.state;
    // An empty group id becomes no value, so the upload is not given a group with an empty id.
    std::optional<QString> group;
    if (!_groupId.isEmpty())
        group = _groupId;
    // The upload goes on when the zone is gone: the state and the messenger outlive it.
    QCoro::connect(dropFilesOnNodeWithFeedback(context, std::move(files), _nodeId, std::move(group)), state, [] {});
}

FileDropHintModel::FileDropHintModel(QObject *parent) : QObject(parent)
{
    FileDropHub &hub = FileDropHub::instance();
    // The hint depends on both hub values, so a change of either is announced; with one connection
    // missing it could stay on screen after a zone is entered or the drag ends.
    connect(&hub, &FileDropHub::draggingChanged, this, &FileDropHintModel::shownChanged);
    connect(&hub, &FileDropHub::hoveredTargetChanged, this, &FileDropHintModel::shownChanged);
}

bool FileDropHintModel::shown() const
{
    const FileDropHub &hub = FileDropHub::instance();
    return hub.dragging() && !hub.hoveredTarget();
}

} // namespace kirt
