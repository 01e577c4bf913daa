/*
 * Works out everything a child tile shows in one pass and keeps the result for the getters. Input
 * setters, theme and language changes and the state's own signal all lead to recompute(), which
 * copies the node, derives its values, fills in the look and derives the colours from both.
 * Getters read those stored members, and a few format text from them on demand. The actions at the
 * end check the same stored flags before they start work on the node.
 */
#include "zoom_subnode_tile_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_prompts.h"
#include "components/files/node_file_actions.h"
#include "functions/attention.h"
#include "functions/date_utils.h"
#include "functions/facets.h"
#include "functions/file_types.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QCoroTask>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The parameters are taken by value because the coroutine can outlive the call that started it;
// references could dangle after a suspension. The guarded pointers let it end quietly when the
// state or the tile is already gone.
QCoro::Task<void> detachedToggleDone(QPointer<AppState> state, QString nodeId, QPointer<QObject> tile)
{
    // A parent question after the last open child only comes while the tile still shows.
    if (!state || !tile)
        co_return;
    const CallerView caller(tile.data());
    CompletionAsker *const dialogHost = nullptr;
    co_await toggleDoneWithPrompt(*state, nodeId, dialogHost, caller);
}

QString glyph(int codePoint)
{
    return codePoint > 0 ? QString(QChar(char16_t(codePoint))) : QString();
}

} // namespace

// The three theme colours are starting values that their setters can replace. The closing
// setState() also runs the first recompute(), which has no node id yet and so leaves the tile
// invalid but with usable colours.
ZoomSubnodeTileModel::ZoomSubnodeTileModel(QObject *parent) : QObject(parent)
{
    const ThemeTokens *theme = ThemeTokens::instance();
    _plainBorder = theme->divider();
    _openTitle = theme->textPrimary();
    _muted = theme->textMuted();
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &ZoomSubnodeTileModel::recompute);
    connect(TextLookup::instance(), &TextLookup::changed, this, &ZoomSubnodeTileModel::recompute);
    setState(AppState::of());
}

void ZoomSubnodeTileModel::setState(AppState *state)
{
    // Drops every connection from the old state to this tile, so that a replaced state can no
    // longer trigger a recompute.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &ZoomSubnodeTileModel::recompute);
    recompute();
}

void ZoomSubnodeTileModel::setNodeId(const QString &id)
{
    // An unchanged value stops here, which saves a full recompute; the other input setters do the
    // same. Otherwise inputsChanged goes out at once, even between classBegin() and
    // componentComplete(), when recompute() itself returns early.
    if (id == _nodeId)
        return;
    _nodeId = id;
    emit inputsChanged();
    recompute();
}

void ZoomSubnodeTileModel::setParentId(const QString &id)
{
    if (id == _parentId)
        return;
    _parentId = id;
    emit inputsChanged();
    recompute();
}

void ZoomSubnodeTileModel::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    emit inputsChanged();
    recompute();
}

void ZoomSubnodeTileModel::setDragging(bool dragging)
{
    if (dragging == _dragging)
        return;
    _dragging = dragging;
    emit inputsChanged();
    recompute();
}

void ZoomSubnodeTileModel::setPlainBorderColor(const QColor &color)
{
    if (color == _plainBorder)
        return;
    _plainBorder = color;
    emit inputsChanged();
    recompute();
}

void ZoomSubnodeTileModel::setOpenTitleColor(const QColor &color)
{
    if (color == _openTitle)
        return;
    _openTitle = color;
    emit inputsChanged();
    recompute();
}

void ZoomSubnodeTileModel::setMutedColor(const QColor &color)
{
    if (color == _muted)
        return;
    _muted = color;
    emit inputsChanged();
    recompute();
}

void ZoomSubnodeTileModel::componentComplete()
{
    // Must be cleared before the call below, which would otherwise return without doing anything.
    _building = false;
    recompute();
}

// Rebuilds all derived members from the current inputs. A tile that never went through
// classBegin() does this on each changed input, so setting parent and node in turn costs two
// passes.
void ZoomSubnodeTileModel::recompute()
{
    if (_building)
        return;
    const Node *child = _state && !_nodeId.isEmpty() ? _state->findNodeById(_nodeId) : nullptr;
    _valid = child != nullptr;
    _german = TextLookup::instance()->isGerman();
    const ThemeTokens *theme = ThemeTokens::instance();
    _look.dark = theme->isDarkMode();
    _look.selected = _selected;
    _look.dragging = _dragging;
    _look.borderColor = _plainBorder;
    _look.titleColor = _openTitle;
    _look.mutedColor = _muted;
    // With no state, an empty id or an unknown node, the members are reset so that getters don't
    // show the previous child. Colours are still derived, from default values and the theme's
    // accent.
    if (!child) {
        _node = {};
        _parentIsGoal = false;
        _bodyLine.clear();
        _v = {};
        _look.accent = theme->primaryAccent();
        _colors = zoomSubnodeTileColors(_v, _look);
        emit changed();
        return;
    }
    // Copies: reading subtasks and scores may rebuild the state's indexes.
    _node = *child;
    const Node *parentNode = _parentId.isEmpty() ? nullptr : _state->findNodeById(_parentId);
    const std::optional<Node> parent = parentNode ? std::optional<Node>(*parentNode) : std::nullopt;
    _parentIsGoal = parent && parent->isGoal();
    // One moment is stored and shared, so the attention values and the later date labels agree on
    // what "now" is. The labels move on only with the next recompute.
    _now = Clock::current().now();
    _v = zoomSubnodeTileValues(*_state, _node, parent ? &*parent : nullptr, AttentionMoment(_now));
    // Collapses line breaks and runs of whitespace into single spaces, so the body fits on one
    // line.
    _bodyLine = _node.body ? _node.body->simplified() : QString();

    _look.accent = _state->primaryAccentColor();
    _look.danger = _state->dangerColor();
    _look.warning = _state->warningColor();
    _look.success = _state->successColor();
    // Needs the facet found above, which is why the values come before the look.
    _look.facetColor = _state->getFacetColor(_v.facet);
    _look.noteColor = _state->getFacetColor(u"note"_s);
    _look.linkColor = _state->getFacetColor(u"link"_s);
    _goalColor = _state->getFacetColor(u"goal"_s);
    // Comes last because it reads both the finished values and the finished look; changed is
    // emitted only after that, so listeners never read a half-updated tile.
    _colors = zoomSubnodeTileColors(_v, _look);
    emit changed();
}

QString ZoomSubnodeTileModel::facetGlyph() const
{
    return _valid ? glyph(kirt::facetIcon(_v.facet)) : QString();
}

QString ZoomSubnodeTileModel::facetLabel() const
{
    return _valid ? kirt::facetLabel(_v.facet, _german) : QString();
}

QString ZoomSubnodeTileModel::attachmentGlyph() const
{
    if (!_v.file)
        return {};
    // The title stands in when the file name is missing or empty, so the icon is still chosen from
    // some name.
    const QString name = _node.fileName && !_node.fileName->isEmpty() ? *_node.fileName : _node.title;
    return glyph(attachmentIcon(name));
}

QString ZoomSubnodeTileModel::scoreText() const
{
    // Halves away from zero, as the board rounds its scores.
    const qint64 rounded = qint64(std::round(_v.score));
    return AppTranslations::t(u"score_value"_s, _german, {{u"score"_s, rounded}});
}

QString ZoomSubnodeTileModel::postponedText() const
{
    return AppTranslations::t(u"deferred_count"_s, _german, {{u"count"_s, _node.deferCount}});
}

QString ZoomSubnodeTileModel::fileSizeText() const
{
    // An unknown size and a size of zero both give an empty text.
    if (!_v.file || !_node.fileSize || *_node.fileSize <= 0)
        return {};
    return formatFileSize(*_node.fileSize);
}

QVariant ZoomSubnodeTileModel::goalElapsed() const
{
    // An invalid QVariant reaches QML as undefined, which keeps "no time window" apart from an
    // elapsed share of 0.
    return _v.goalProgress.timeProgress ? QVariant(*_v.goalProgress.timeProgress) : QVariant();
}

QString ZoomSubnodeTileModel::effortText() const
{
    return _v.effort ? formatMinutes(*_v.effort) : QString();
}

QString ZoomSubnodeTileModel::workOnText() const
{
    return _node.dueDate ? formatRelativeDateLabel(*_node.dueDate, _german, _now) : QString();
}

QString ZoomSubnodeTileModel::deadlineText() const
{
    return _node.deadline ? formatRelativeDateLabel(*_node.deadline, _german, _now) : QString();
}

QColor ZoomSubnodeTileModel::workOnColor() const
{
    return _look.dark ? QColor(0xC9, 0xD1, 0xD1) : QColor(0x4A, 0x55, 0x57);
}

QJsonObject ZoomSubnodeTileModel::nodeRow() const
{
    return _valid ? _node.toJson() : QJsonObject();
}

void ZoomSubnodeTileModel::toggleDone()
{
    if (!_valid || !_v.task)
        return;
    // The tile is the context of the continuation and also the guarded view handed to the
    // coroutine. The empty callback is there because nothing has to follow here; the tile
    // refreshes through the state's changed signal.
    QCoro::connect(detachedToggleDone(_state, _nodeId, this), this, [] {});
}

void ZoomSubnodeTileModel::openFile()
{
    if (!_valid || !_v.file || !_state)
        return;
    FileActionContext context = FileActionContext::app();
    context.state = _state;
    // Here the state is the context instead of the tile, so the continuation is not tied to the
    // tile's lifetime.
    QCoro::connect(openNodeFile(context, _node), _state.data(), [] {});
}

void ZoomSubnodeTileModel::openLink()
{
    if (!_valid || !_v.link || !_state)
        return;
    FileActionContext context = FileActionContext::app();
    context.state = _state;
    openNodeLink(context, _node);
}

} // namespace kirt
