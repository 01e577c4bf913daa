/*
 * Feeds one board tile: on a change of grid, node, theme or language, recompute fetches the node's
 * facts, fills _look with the surroundings, has computeNodeTileValues turn both into _v, and emits
 * changed only if something shown differs. recomputeMiddle then fits sub-items and preview into
 * the height the view reports, and also runs alone when just that height changes. Taps go back to
 * the grid; completing a node takes two steps, toggleTapped and later finishCompleting, with
 * _completing holding the state between them.
 */
#include "components/board/node_tile_model.h"

#include "app_translations.h"
#include "components/board/board_grid_model.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QVariantMap>

namespace kirt {

NodeTileModel::NodeTileModel(QObject *parent)
    : QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &NodeTileModel::recompute);
    connect(TextLookup::instance(), &TextLookup::changed, this, &NodeTileModel::recompute);
}

void NodeTileModel::setGrid(BoardGridModel *grid)
{
    if (_grid == grid)
        return;
    // Drops the old grid's connections, or its changes would go on recomputing a tile that now
    // reads from another grid.
    if (_grid)
        disconnect(_grid, nullptr, this, nullptr);
    _grid = grid;
    if (_grid) {
        connect(_grid, &BoardGridModel::boardChanged, this, &NodeTileModel::recompute);
        connect(_grid, &BoardGridModel::geometryChanged, this, &NodeTileModel::recompute);
    }
    emit inputsChanged();
    recompute();
}

void NodeTileModel::setNodeId(const QString &id)
{
    if (_nodeId == id)
        return;
    _nodeId = id;
    // The fade belongs to the former node; left set, it would draw the next one as done.
    _completing = false;
    emit inputsChanged();
    recompute();
}

void NodeTileModel::setMiddleHeight(double height)
{
    // qFuzzyCompare is relative, so against the initial 0 every nonzero height counts as a change.
    if (qFuzzyCompare(height, _middleHeight))
        return;
    _middleHeight = height;
    recomputeMiddle();
}

void NodeTileModel::recompute()
{
    const std::optional<NodeTileFacts> facts = _grid ? _grid->facts(_nodeId) : std::nullopt;
    // A tile whose node has left the board keeps what it showed while it goes away.
    if (!facts)
        return;
    // Every tile hears every change of the board; one whose values stay as they were tells its
    // view nothing, so an edit rebuilds only the tiles it touches.
    const NodeTileLook was = _look;
    const NodeTileValues shown = _v;
    const ZoomBadge badge = _badge;
    const QString title = _title;
    const QStringList openChildTitles = _openChildTitles;
    const QStringList tags = _tags;
    const QStringList tagIcons = _tagIcons;
    const ThemeTokens *theme = ThemeTokens::instance();
    const AppState *state = AppState::of();
    _look.dark = theme->isDarkMode();
    _look.german = TextLookup::instance()->isGerman();
    _look.selected = _grid->isSelected(_nodeId);
    _look.spotlighted = _grid->isSpotlighted(_nodeId);
    _look.completing = _completing;
    _look.dense = _grid->dense();
    _look.projectTint = state->tileProjectTint();
    _look.vividColors = state->vividColors();
    _look.textScale = theme->textScale();
    _look.now = clockNow();
    _look.danger = theme->danger();
    _look.warning = theme->warning();
    _look.success = theme->success();
    _look.primaryAccent = theme->primaryAccent();
    _look.muted = theme->textMuted();
    _look.goalFacet = state->getFacetColor(QStringLiteral("goal"));
    _look.taskFacet = state->getFacetColor(QStringLiteral("task"));
    _v = computeNodeTileValues(*facts, _look);
    _badge = zoomBadgeFor(_v.badgeCount, _look.textScale);
    _title = facts->node.title;
    _openChildTitles = facts->openChildTitles;
    _tags = facts->tagNames;
    _tagIcons = facts->tagIcons;
    // german is compared because badgeTooltip reads it at call time; the theme colours and now are
    // left out, as they matter only through _v.
    const bool same = _computed && _v == shown && _badge == badge && _title == title
        && _openChildTitles == openChildTitles && _tags == tags && _tagIcons == tagIcons && _look.selected == was.selected
        && _look.spotlighted == was.spotlighted && _look.completing == was.completing && _look.dense == was.dense
        && _look.german == was.german && _look.textScale == was.textScale;
    // The first result counts as a change even if it equals the default values.
    _computed = true;
    if (same)
        return;
    emit changed();
    // The middle depends on _v and the child titles just stored, so it follows them.
    recomputeMiddle();
}

void NodeTileModel::recomputeMiddle()
{
    // A goal's ring counts as sub-item content too, though tileMiddleLayout adds rows only if
    // there are open children.
    const bool subItemsShown = _v.subItemsWanted || (_v.goal && _v.ringShown);
    _middle = tileMiddleLayout(_middleHeight, hasChips(), _v.small, subItemsShown, int(_openChildTitles.size()),
                               !_v.preview.isEmpty());
    emit middleChanged();
}

QVariantList NodeTileModel::tags() const
{
    QVariantList list;
    // value(i) gives an empty icon where _tagIcons is shorter than _tags; a plain index would be
    // out of range there.
    for (qsizetype i = 0; i < _tags.size(); ++i)
        list << QVariantMap {{QStringLiteral("name"), _tags[i]}, {QStringLiteral("icon"), _tagIcons.value(i)}};
    return list;
}

QStringList NodeTileModel::subItemTitles() const { return _openChildTitles.mid(0, _middle.subItemRows); }

bool NodeTileModel::middleBlockShown() const
{
    // Extra small tiles also have small set, so they must be ruled out first.
    if (_v.extraSmall)
        return false;
    if (_v.small)
        return _v.subItemsWanted || (_v.goal && _v.ringShown) || !_v.preview.isEmpty();
    return true;
}

QVariantList NodeTileModel::metaItems() const
{
    QVariantList items;
    for (const TileMetaItem &item : _v.meta)
        items << QVariantMap {{QStringLiteral("kind"), item.kind},           {QStringLiteral("icon"), item.icon},
                              {QStringLiteral("text"), item.text},           {QStringLiteral("secondText"), item.secondText},
                              {QStringLiteral("color"), item.color},         {QStringLiteral("semiBold"), item.semiBold},
                              {QStringLiteral("tooltip"), item.tooltip},     {QStringLiteral("deferrals"), item.deferrals},
                              {QStringLiteral("arrows"), item.arrows},
                              {QStringLiteral("maxWidth"), item.maxWidth}};
    return items;
}

QString NodeTileModel::badgeTooltip() const
{
    return AppTranslations::t(QStringLiteral("node_tile_open_subtasks"), _look.german,
                              {{QStringLiteral("count"), _v.badgeCount}});
}

void NodeTileModel::toggleTapped()
{
    // Must come before the done test: during the fade _v.done is already true, and a second tap
    // would call toggleDone early.
    if (_completing || !_grid)
        return;
    if (_v.done) {
        _grid->toggleDone(_nodeId);
        return;
    }
    _completing = true;
    recompute();
}

void NodeTileModel::finishCompleting()
{
    // Does nothing unless toggleTapped started a fade. _completing stays set until setNodeId
    // clears it, so the view calls this once per fade; a second call would toggle again.
    if (_completing && _grid)
        _grid->toggleDone(_nodeId);
}

void NodeTileModel::toggleLongPressed()
{
    if (!_completing && _grid)
        _grid->requestPartialDone(_nodeId);
}

void NodeTileModel::tapped()
{
    if (_grid)
        _grid->select(_nodeId);
}

} // namespace kirt
