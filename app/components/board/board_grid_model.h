#pragma once

#include "components/board/board_input.h"
#include "components/board/board_layout.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

struct PlacedTile {
    // Position of the node in the input's ranked list.
    int entryIndex = 0;
    QRectF rect;
};

// The grid's layout of a ranked board: one tile per distinct node, in rank order.
struct BoardGridLayout {
    QList<PlacedTile> tiles;
    // The tile of each node id.
    QHash<QString, int> tileOfNode;
    int usedColumns = 0;
    // "row|column" of every cell covered by an open node that fits today, once each, in tile
    // order: the outline's walk depends on that order where two groups touch at a corner.
    QStringList capacityCells;
};

BoardGridLayout layoutBoardGrid(const QList<BoardEntry> &ranked, const BoardMetrics &metrics);

// Which of the grid's states shows: the loading state (even with nodes), the tiles, or one of
// the three empty states.
QString boardGridState(const BoardInput &input);

// What the loading and empty states show: icon, texts, button ("create", "clearFilter" or none)
// and colours.
struct BoardStateLook {
    QString icon;
    QString titleKey;
    QString hintKey;
    QString button;
    QColor titleColor;
    QColor hintColor;
    QColor circleColor;
    QColor createTextColor;
};
BoardStateLook boardStateLook(const QString &state, bool dark, bool grayscale, const QColor &primary);

// The board grid's view model: the tiles that intersect the visible part of the canvas (plus
// one screen around it; none while the grid is hidden or has no size), each keyed by its node id so that a tile keeps its state and moves
// when the ranking changes; the canvas geometry; and the grid's actions.
class BoardGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY geometryChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY geometryChanged)
    // Whether the grid is on screen at all; a hidden grid makes no tile and lays nothing out.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // The window the grid draws in: a grid that fills from nothing makes the tiles around the
    // view only after the window has drawn the visible ones.
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(double canvasWidth READ canvasWidth NOTIFY geometryChanged)
    Q_PROPERTY(double canvasHeight READ canvasHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool dense READ dense NOTIFY geometryChanged)
    // "loading", "grid", "inProgressEmpty", "noMatches" or "empty".
    Q_PROPERTY(QString boardState READ boardState NOTIFY boardChanged)
    Q_PROPERTY(QString stateIcon READ stateIcon NOTIFY boardChanged)
    Q_PROPERTY(QString stateTitleKey READ stateTitleKey NOTIFY boardChanged)
    Q_PROPERTY(QString stateHintKey READ stateHintKey NOTIFY boardChanged)
    Q_PROPERTY(QString stateButton READ stateButton NOTIFY boardChanged)
    Q_PROPERTY(QColor stateTitleColor READ stateTitleColor NOTIFY boardChanged)
    Q_PROPERTY(QColor stateHintColor READ stateHintColor NOTIFY boardChanged)
    Q_PROPERTY(QColor stateCircleColor READ stateCircleColor NOTIFY boardChanged)
    Q_PROPERTY(QColor createTextColor READ createTextColor NOTIFY boardChanged)
    Q_PROPERTY(QString selectedNodeId READ selectedNodeId NOTIFY boardChanged)
    Q_PROPERTY(QString spotlightNodeId READ spotlightNodeId NOTIFY boardChanged)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY boardChanged)
    Q_PROPERTY(int capacityCellCount READ capacityCellCount NOTIFY boardChanged)
    // Today's outline: shown while the outline and the throughput switch are on and a tile fits.
    Q_PROPERTY(bool showCapacityHull READ showCapacityHull NOTIFY boardChanged)
    Q_PROPERTY(QStringList capacityCells READ capacityCells NOTIFY boardChanged)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY geometryChanged)
    Q_PROPERTY(double cellHeight READ cellHeight NOTIFY geometryChanged)
    Q_PROPERTY(double cellGap READ cellGap NOTIFY geometryChanged)
    Q_PROPERTY(double insetX MEMBER insetX CONSTANT)
    Q_PROPERTY(double insetY MEMBER insetY CONSTANT)
    Q_PROPERTY(int moveMs MEMBER moveMs CONSTANT)
    Q_PROPERTY(int opacityMs MEMBER opacityMs CONSTANT)
    Q_PROPERTY(int revealMs MEMBER revealMs CONSTANT)

public:
    static constexpr double insetX = boardInsetX;
    static constexpr double insetY = boardInsetY;
    static constexpr int moveMs = 260;
    static constexpr int opacityMs = 200;
    static constexpr int revealMs = 450;

    enum Role { NodeIdRole = Qt::UserRole + 1, TileXRole, TileYRole, TileWidthRole, TileHeightRole, TileOpacityRole };

    // Follows the application state; the other constructor takes its boards from setInput only.
    explicit BoardGridModel(QObject *parent = nullptr);
    struct Detached { };
    BoardGridModel(Detached, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setInput(BoardInput input);
    const BoardInput &input() const { return _input; }
    const BoardGridLayout &layout() const { return _layout; }
    const BoardMetrics &metrics() const { return _metrics; }
    // The facts of a node on the board, looked up once per board; none for a node not on it.
    std::optional<NodeTileFacts> facts(const QString &nodeId) const;
    QRectF tileRect(const QString &nodeId) const;
    bool isSpotlighted(const QString &nodeId) const { return _input.spotlightNodeId == nodeId; }
    bool isSelected(const QString &nodeId) const { return _input.selectedNodeId == nodeId; }

    double viewWidth() const { return _viewWidth; }
    double viewHeight() const { return _viewHeight; }
    void setViewWidth(double width);
    void setViewHeight(double height);
    bool shown() const { return _shown; }
    void setShown(bool shown);
    QQuickWindow *window() const { return _window; }
    void setWindow(QQuickWindow *window);
    double canvasWidth() const { return _canvas.width(); }
    double canvasHeight() const { return _canvas.height(); }
    bool dense() const { return _metrics.isDense(); }
    QString boardState() const { return boardGridState(_input); }
    QString stateIcon() const { return stateLook().icon; }
    QString stateTitleKey() const { return stateLook().titleKey; }
    QString stateHintKey() const { return stateLook().hintKey; }
    QString stateButton() const { return stateLook().button; }
    QColor stateTitleColor() const { return stateLook().titleColor; }
    QColor stateHintColor() const { return stateLook().hintColor; }
    QColor stateCircleColor() const { return stateLook().circleColor; }
    QColor createTextColor() const { return stateLook().createTextColor; }
    QString selectedNodeId() const { return _input.selectedNodeId.value_or(QString()); }
    QString spotlightNodeId() const { return _input.spotlightNodeId.value_or(QString()); }
    int tileCount() const { return int(_layout.tiles.size()); }
    int capacityCellCount() const { return int(_layout.capacityCells.size()); }
    bool showCapacityHull() const
    {
        return _input.capacityOutlineShown && _input.throughputOn && !_layout.capacityCells.isEmpty();
    }
    QStringList capacityCells() const { return _layout.capacityCells; }
    double cellWidth() const { return _metrics.columnWidth; }
    double cellHeight() const { return _metrics.rowHeight; }
    double cellGap() const { return _metrics.gap; }

    // The visible part of the canvas, in canvas coordinates; tiles far outside it are not made.
    Q_INVOKABLE void setViewport(double x, double y, double width, double height);
    Q_INVOKABLE void select(const QString &nodeId);
    // A tap on the empty canvas.
    Q_INVOKABLE void clearSelection();
    // Completes an open node, reopens a done one.
    Q_INVOKABLE void toggleDone(const QString &nodeId);
    // A long press on a tile's toggle: ask how much of the node is done.
    Q_INVOKABLE void requestPartialDone(const QString &nodeId);
    Q_INVOKABLE void clearInProgressFilter();
    // Where one scroll axis moves to show [start, end]; the offset unchanged when it need not.
    Q_INVOKABLE double revealTarget(double offset, double viewport, double maxExtent, double start, double end,
                                    double inset) const;

signals:
    void geometryChanged();
    void shownChanged();
    void windowChanged();
    void boardChanged();
    // The spotlighted node's tile was laid out for the first time in this spotlight.
    void revealRequested(const QRectF &rect);
    // A search or filter changed the shown set: the view scrolls back to its start, where the
    // best of the new set lies.
    void scrollToStartRequested();
    void partialDoneRequested(const QString &nodeId);

private:
    BoardStateLook stateLook() const;
    void refreshFromState();
    // Follows the state: at once while shown, on the next show while hidden.
    void scheduleRefresh();
    void relayout();
    void syncRows(bool layoutChanged);

    BoardInput _input;
    BoardGridLayout _layout;
    BoardMetrics _metrics;
    QSizeF _canvas;
    mutable QHash<QString, NodeTileFacts> _factsCache;
    // The tiles by the column they start in, so a scroll looks only at the columns near the view.
    QList<QList<int>> _tilesByColumn;
    double _viewWidth = 0;
    double _viewHeight = 0;
    QRectF _viewport;
    // The node ids of the rows, in row order; rows keep their place while they stay visible.
    QList<QString> _rows;
    QString _lastRevealedId;
    QPointer<QQuickWindow> _window;
    // The grid filled from nothing and waits for the window's next frame before it makes the
    // tiles around the view.
    bool _aheadDeferred = false;
    bool _makingAhead = false;
    bool _refreshScheduled = false;
    bool _followsState = false;
    bool _shown = true;
    // The state changed while the grid was hidden; it catches up when shown.
    bool _stale = false;
};

} // namespace kirt
