#include "components/board/board_grid_model.h"

#include "components/dialogs/completion_prompts.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"

#include <QCoroTask>

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kirt {

BoardGridLayout layoutBoardGrid(const QList<BoardEntry> &ranked, const BoardMetrics &metrics)
{
    BoardGridLayout layout;
    QList<TileSpan> spans;
    spans.reserve(ranked.size());
    layout.tiles.reserve(ranked.size());
    layout.tileOfNode.reserve(ranked.size());
    for (int i = 0; i < ranked.size(); ++i) {
        // A node listed twice keeps the place of its first occurrence.
        const qsizetype known = layout.tileOfNode.size();
        int &tile = layout.tileOfNode[ranked[i].id];
        if (layout.tileOfNode.size() == known)
            continue;
        tile = int(layout.tiles.size());
        spans << tileSpanForLane(ranked[i].lane);
        layout.tiles << PlacedTile {i, {}};
    }
    const BoardPlacement placement = placeBoardTiles(spans, metrics);
    QSet<QString> seenCells;
    layout.usedColumns = placement.usedColumns;
    for (int i = 0; i < layout.tiles.size(); ++i) {
        const QRectF &rect = placement.rects[i];
        layout.tiles[i].rect = rect;
        const BoardEntry &entry = ranked[layout.tiles[i].entryIndex];
        if (!entry.fitsToday || !entry.open)
            continue;
        const int column = int(std::lround(rect.x() / (metrics.columnWidth + metrics.gap)));
        const int row = int(std::lround(rect.y() / (metrics.rowHeight + metrics.gap)));
        for (int r = row; r < row + spans[i].rows && r < metrics.rows; ++r)
            for (int c = column; c < column + spans[i].columns; ++c) {
                const QString cell = QString::number(r) + u'|' + QString::number(c);
                if (!seenCells.contains(cell)) {
                    seenCells.insert(cell);
                    layout.capacityCells << cell;
                }
            }
    }
    return layout;
}

QString boardGridState(const BoardInput &input)
{
    if (input.loading)
        return QStringLiteral("loading");
    if (!input.ranked.isEmpty())
        return QStringLiteral("grid");
    // An empty board that could not be loaded is not an empty board.
    if (input.loadFailed)
        return QStringLiteral("loadFailed");
    if (input.inProgressOnly)
        return QStringLiteral("inProgressEmpty");
    if (input.hasBoardFilters)
        return QStringLiteral("noMatches");
    return QStringLiteral("empty");
}

BoardStateLook boardStateLook(const QString &state, bool dark, bool grayscale, const QColor &primary)
{
    BoardStateLook look;
    if (state == u"loading") {
        look.titleKey = QStringLiteral("fenzo_grid_loading_dashboard");
        look.hintKey = QStringLiteral("fenzo_grid_nodes_workspace_syncing");
    } else if (state == u"inProgressEmpty") {
        look.icon = QString(QChar(0xE345));
        look.titleKey = QStringLiteral("in_progress_filter_empty_title");
        look.hintKey = QStringLiteral("in_progress_filter_empty_hint");
        look.button = QStringLiteral("clearFilter");
    } else if (state == u"noMatches") {
        look.icon = QString(QChar(0xE4AD));
        look.titleKey = QStringLiteral("fenzo_grid_no_matches");
        look.hintKey = QStringLiteral("fenzo_grid_no_matches_hint");
    } else if (state == u"loadFailed") {
        look.icon = QString(QChar(0xE08D)); // cloud-off
        look.titleKey = QStringLiteral("app_state_error_load_board");
        look.hintKey = QStringLiteral("sync_offline_tooltip");
    } else if (state == u"empty") {
        look.icon = QString(QChar(0xE0FF));
        look.titleKey = QStringLiteral("fenzo_grid_canvas_empty");
        look.hintKey = QStringLiteral("fenzo_grid_canvas_ready_create_first");
        look.button = QStringLiteral("create");
    }
    look.titleColor = QColor(dark ? 0xF7F7F4 : 0x1B2325);
    look.hintColor = QColor(dark ? 0x93A0A1 : 0x5E696B);
    look.circleColor = primary;
    look.circleColor.setAlphaF(dark ? 0.16f : 0.10f);
    look.createTextColor = grayscale && dark ? QColor(0x1B2325) : QColor(Qt::white);
    return look;
}

BoardGridModel::BoardGridModel(QObject *parent)
    : BoardGridModel(Detached {}, parent)
{
    _followsState = true;
    AppState *state = AppState::of();
    connect(state, &AppState::changed, this, &BoardGridModel::scheduleRefresh);
    connect(state, &AppState::selectedNodeChanged, this, &BoardGridModel::scheduleRefresh);
    connect(state, &AppState::searchQueryChanged, this, &BoardGridModel::scheduleRefresh);
    // The first board is read on the next turn of the event loop, once the whole view is made
    // and has said whether the grid is shown (a stack hides its other sections only when it
    // is complete), so a grid created hidden never ranks the board.
    scheduleRefresh();
}

void BoardGridModel::scheduleRefresh()
{
    // A hidden board (another section shown, or list mode) ranks and lays out nothing until it
    // is shown again.
    _stale = true;
    if (!_shown || _refreshScheduled)
        return;
    _refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _refreshScheduled = false;
        if (_shown && _stale)
            refreshFromState();
    });
}

BoardGridModel::BoardGridModel(Detached, QObject *parent)
    : QAbstractListModel(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &BoardGridModel::boardChanged);
    relayout();
}

BoardStateLook BoardGridModel::stateLook() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return boardStateLook(boardState(), theme->isDarkMode(), theme->isGrayscale(), theme->primary());
}

void BoardGridModel::refreshFromState()
{
    _stale = false;
    setInput(boardInputFromState(*AppState::of()));
}

void BoardGridModel::setShown(bool shown)
{
    if (shown == _shown)
        return;
    _shown = shown;
    emit shownChanged();
    // Catching up at once lets the first frame of the shown board hold its tiles.
    if (_shown && _stale && _followsState)
        refreshFromState();
    else
        syncRows(false);
}

void BoardGridModel::setWindow(QQuickWindow *window)
{
    if (window == _window)
        return;
    _window = window;
    emit windowChanged();
}

int BoardGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant BoardGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const QString &id = _rows[index.row()];
    const int tile = _layout.tileOfNode.value(id, -1);
    if (tile < 0)
        return {};
    const QRectF &rect = _layout.tiles[tile].rect;
    switch (role) {
    case NodeIdRole:
        return id;
    case TileXRole:
        return rect.x();
    case TileYRole:
        return rect.y();
    case TileWidthRole:
        return rect.width();
    case TileHeightRole:
        return rect.height();
    case TileOpacityRole: {
        const BoardEntry &entry = _input.ranked[_layout.tiles[tile].entryIndex];
        return boardTileOpacity({_input.selectedNodeId.has_value() && *_input.selectedNodeId != id,
                                 _input.capacityOutlineShown && !_layout.capacityCells.isEmpty(),
                                 entry.fitsToday && entry.open, entry.outsideCapacity});
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> BoardGridModel::roleNames() const
{
    return {{NodeIdRole, "nodeId"},       {TileXRole, "tileX"},           {TileYRole, "tileY"},
            {TileWidthRole, "tileWidth"}, {TileHeightRole, "tileHeight"}, {TileOpacityRole, "tileOpacity"}};
}

void BoardGridModel::setInput(BoardInput input)
{
    const bool narrowed = input.narrowing != _input.narrowing;
    _input = std::move(input);
    _factsCache.clear();
    relayout();
    emit boardChanged();
    if (narrowed)
        emit scrollToStartRequested();
}

std::optional<NodeTileFacts> BoardGridModel::facts(const QString &nodeId) const
{
    if (!_layout.tileOfNode.contains(nodeId) || !_input.facts)
        return std::nullopt;
    if (const auto it = _factsCache.constFind(nodeId); it != _factsCache.cend())
        return *it;
    std::optional<NodeTileFacts> facts = _input.facts(nodeId);
    if (facts)
        _factsCache.insert(nodeId, *facts);
    return facts;
}

QRectF BoardGridModel::tileRect(const QString &nodeId) const
{
    const int tile = _layout.tileOfNode.value(nodeId, -1);
    return tile < 0 ? QRectF() : _layout.tiles[tile].rect;
}

void BoardGridModel::setViewWidth(double width)
{
    if (qFuzzyCompare(width, _viewWidth))
        return;
    _viewWidth = width;
    relayout();
}

void BoardGridModel::setViewHeight(double height)
{
    if (qFuzzyCompare(height, _viewHeight))
        return;
    _viewHeight = height;
    relayout();
}

void BoardGridModel::setViewport(double x, double y, double width, double height)
{
    const QRectF viewport(x, y, width, height);
    if (viewport == _viewport)
        return;
    _viewport = viewport;
    syncRows(false);
}

void BoardGridModel::relayout()
{
    const double available = boardAvailableHeight(_viewHeight);
    _metrics = boardMetricsFor(_input.compact, available);
    _layout = boardGridState(_input) == u"grid" ? layoutBoardGrid(_input.ranked, _metrics) : BoardGridLayout {};
    _tilesByColumn.clear();
    _tilesByColumn.resize(_layout.usedColumns);
    for (int i = 0; i < _layout.tiles.size(); ++i)
        _tilesByColumn[int(std::lround(_layout.tiles[i].rect.x() / (_metrics.columnWidth + _metrics.gap)))] << i;
    _canvas = boardCanvasSize(_layout.usedColumns, _metrics, _viewWidth, available);
    emit geometryChanged();
    syncRows(true);

    if (_input.spotlightNodeId && *_input.spotlightNodeId != _lastRevealedId
        && _layout.tileOfNode.contains(*_input.spotlightNodeId)) {
        _lastRevealedId = *_input.spotlightNodeId;
        emit revealRequested(tileRect(_lastRevealedId));
    }
}

void BoardGridModel::syncRows(bool layoutChanged)
{
    // Half a screen around the visible part is made ahead, so a scroll rarely makes a tile in
    // the frame it comes into view; every kept tile costs memory and is refreshed at each new
    // ranking, so no more are kept. A hidden grid, or one without a size or a viewport yet,
    // makes none.
    const bool nothing = !_shown || _viewport.width() <= 0 || _viewport.height() <= 0 || _viewWidth <= 0
        || _viewHeight <= 0;
    // A grid that fills from nothing (the board opened) draws the tiles in view first: the
    // others follow once that frame is on the screen, so opening the board waits for no more
    // tiles than it shows.
    if (!nothing && _rows.isEmpty() && !_layout.tiles.isEmpty() && _window && !_aheadDeferred && !_makingAhead) {
        _aheadDeferred = true;
        connect(_window, &QQuickWindow::frameSwapped, this, [this] {
            _aheadDeferred = false;
            // No second wait when the view holds no tile at all.
            _makingAhead = true;
            syncRows(false);
            _makingAhead = false;
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        _window->update();
    }
    const QRectF wanted = _aheadDeferred
        ? _viewport
        : _viewport.adjusted(-_viewport.width() / 2, -_viewport.height() / 2, _viewport.width() / 2, _viewport.height() / 2);
    QSet<QString> shown;
    QList<QString> added;
    const double pitch = _metrics.columnWidth + _metrics.gap;
    // A tile spans at most four columns, so one starting three columns left of the view can
    // still reach into it.
    const int firstColumn = std::max(0, int(std::floor(wanted.left() / pitch)) - 3);
    const int lastColumn = nothing ? -1 : std::min(int(_tilesByColumn.size()) - 1, int(std::floor(wanted.right() / pitch)));
    QList<int> candidates;
    for (int column = firstColumn; column <= lastColumn; ++column)
        candidates << _tilesByColumn[column];
    // Rank order, so the rows that enter together are made most urgent first.
    std::sort(candidates.begin(), candidates.end());
    for (const int tileIndex : std::as_const(candidates)) {
        const PlacedTile &tile = _layout.tiles[tileIndex];
        if (!wanted.intersects(tile.rect))
            continue;
        shown.insert(_input.ranked[tile.entryIndex].id);
    }
    for (int row = int(_rows.size()) - 1; row >= 0; --row) {
        if (shown.contains(_rows[row]))
            continue;
        beginRemoveRows({}, row, row);
        _rows.removeAt(row);
        endRemoveRows();
    }
    // A scroll moves no tile: only a new layout changes what the kept rows show.
    if (layoutChanged && !_rows.isEmpty())
        emit dataChanged(index(0), index(int(_rows.size()) - 1));
    const QSet<QString> kept(_rows.cbegin(), _rows.cend());
    for (const int tileIndex : std::as_const(candidates)) {
        const QString &id = _input.ranked[_layout.tiles[tileIndex].entryIndex].id;
        if (shown.contains(id) && !kept.contains(id))
            added << id;
    }
    if (added.isEmpty())
        return;
    beginInsertRows({}, int(_rows.size()), int(_rows.size() + added.size()) - 1);
    _rows << added;
    endInsertRows();
}

void BoardGridModel::select(const QString &nodeId)
{
    if (const Node *node = AppState::of()->findNodeById(nodeId))
        AppState::of()->selectNode(*node);
}

void BoardGridModel::clearSelection()
{
    AppState *state = AppState::of();
    if (state->_selectedNode())
        state->selectNode(std::nullopt);
}

void BoardGridModel::toggleDone(const QString &nodeId)
{
    // The board's one way to complete or reopen a node: completing the last open child asks
    // whether the parent is done too.
    QCoro::connect(toggleDoneWithPrompt(*AppState::of(), nodeId), this, [] {});
}

void BoardGridModel::requestPartialDone(const QString &nodeId)
{
    emit partialDoneRequested(nodeId);
    QCoro::connect(showPartialDoneDialog(*AppState::of(), nodeId), this, [] {});
}

void BoardGridModel::clearInProgressFilter()
{
    AppState::of()->setInProgressOnly(false);
}

double BoardGridModel::revealTarget(double offset, double viewport, double maxExtent, double start, double end,
                                    double inset) const
{
    return revealScrollTarget(offset, viewport, maxExtent, start, end, inset).value_or(offset);
}

} // namespace kirt
