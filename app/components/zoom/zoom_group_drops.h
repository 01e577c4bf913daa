#pragma once

#include "functions/subnode_order.h"
#include "models/node.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// Where a dragged child or a dragged group card lands in the zoom window's grouped view. An
// empty group id stands for the ungrouped children throughout.

// The text a group card carries while it is dragged, and the only text the board takes.
QString zoomGroupPayload(const QString &groupId);
bool isZoomGroupPayload(const QString &text);

// A card takes a child of any other group (an ungrouped child counts as one of its own group);
// within its own group, order changes go through the strips.
bool zoomCardAccepts(const QString &cardGroupId, const std::optional<QString> &nodeGroupId);
// A strip at `index` (0 to the number of items) between the tiles of a card takes a child of
// another group anywhere, and one of its own group wherever it would move: not on the strips
// right above and right below it.
bool zoomStripAccepts(const QString &stripGroupId, qsizetype index, const QStringList &itemIds,
    const QString &nodeId, const std::optional<QString> &nodeGroupId);

// The group cards of a parent: the groups in the order of their first child, then the groups
// the window made that hold no child yet, in the window's order.
QStringList zoomGroupIds(const QList<Node> &children, const QStringList &newGroupIds);

// The box of one card on screen, in window coordinates.
struct ZoomCardBox {
    double top = 0;
    double height = 0;
};

// The column a dragged card is over: the right one from half the board's width on.
int zoomBoardColumnAt(double x, double boardWidth);
// The place in a column (counted without the dragged card) that a card dragged to window
// height `y` would take: after every card whose middle lies above y. `cards` are the column's
// other cards from top to bottom; while the gap shows in this column at `gapIndex`, the cards
// from there on stand lower by the gap and its spacing, which is taken back out.
qsizetype zoomBoardIndexAt(double y, const QList<ZoomCardBox> &cards, bool gapShownHere, qsizetype gapIndex,
    double gapHeight);
// The columns of the views below the cards, one each: the column with fewer entries so far,
// counting cards and the views already placed; the left one on a tie.
QList<int> zoomTrailingColumns(qsizetype leftCards, qsizetype rightCards, qsizetype trailingCount);

// What a drop on the grouped view's targets does to the state. Every change goes to the
// process's application state; none waits for the backend.
class ZoomGroupDrops : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ZoomGroupDrops *instance();
    static ZoomGroupDrops *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE bool cardAccepts(const QString &cardGroupId, const QString &nodeId) const;
    Q_INVOKABLE void dropOnCard(const QString &cardGroupId, const QString &nodeId) const;
    Q_INVOKABLE bool stripAccepts(const QString &stripGroupId, int index, const QStringList &itemIds,
        const QString &nodeId) const;
    Q_INVOKABLE void dropOnStrip(const QString &stripGroupId, int index, const QString &nodeId) const;
    // Makes a group "group-" and the epoch milliseconds titled "New group" in the user's
    // language, moves the child into it and returns the id, for the window to keep showing it.
    Q_INVOKABLE QString newGroupWith(const QString &nodeId) const;
    Q_INVOKABLE bool isGroupPayload(const QString &text) const { return isZoomGroupPayload(text); }
    Q_INVOKABLE QString groupPayload(const QString &groupId) const { return zoomGroupPayload(groupId); }

private:
    explicit ZoomGroupDrops(QObject *parent = nullptr);
    void move(const QString &nodeId, const QString &groupId, std::optional<qsizetype> index) const;
};

} // namespace kirt
