/*
 * Decides where a dragged child or group card may land and passes a child's move on to the
 * application state. The free functions hold the rules and work on plain values; the singleton's
 * methods look up the node, apply those rules and end in move(). An empty group id and a missing
 * one both mean ungrouped, and groupOf() and asGroup() bring them to one form before they are
 * compared or handed on. dropOnCard() checks again before it moves, while dropOnStrip() moves at
 * once.
 */
#include "zoom_group_drops.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "support/clock.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QSet>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString kPayloadPrefix = u"zoomgroup:"_s;
// The spacing between two entries of a column.
constexpr double kColumnSpacing = 16;

std::optional<QString> groupOf(const Node &node)
{
    if (!node.groupId || node.groupId->isEmpty())
        return std::nullopt;
    return node.groupId;
}

std::optional<QString> asGroup(const QString &groupId)
{
    if (groupId.isEmpty())
        return std::nullopt;
    return groupId;
}

} // namespace

QString zoomGroupPayload(const QString &groupId)
{
    return kPayloadPrefix + groupId;
}

bool isZoomGroupPayload(const QString &text)
{
    return text.startsWith(kPayloadPrefix);
}

bool zoomCardAccepts(const QString &cardGroupId, const std::optional<QString> &nodeGroupId)
{
    // An ungrouped card and an ungrouped child are both nullopt here and so count as equal. The
    // node's group has to come normalised, as groupOf() returns it; an optional holding an empty
    // string would differ.
    return asGroup(cardGroupId) != nodeGroupId;
}

bool zoomStripAccepts(const QString &stripGroupId, qsizetype index, const QStringList &itemIds,
    const QString &nodeId, const std::optional<QString> &nodeGroupId)
{
    if (asGroup(stripGroupId) != nodeGroupId)
        return true;
    // In x, y, z the child y is at 1, so strips 1 and 2 would leave it in place. A child that is
    // not listed gives -1 and may go on any strip.
    const qsizetype at = itemIds.indexOf(nodeId);
    return at < 0 || (index != at && index != at + 1);
}

QStringList zoomGroupIds(const QList<Node> &children, const QStringList &newGroupIds)
{
    QStringList ids;
    QSet<QString> seen;
    for (const Node &child : children) {
        const std::optional<QString> group = groupOf(child);
        // The set only answers whether an id was seen; the order comes from the list. A new group
        // that already has a child keeps that child's place.
        if (group && !seen.contains(*group)) {
            seen.insert(*group);
            ids << *group;
        }
    }
    for (const QString &id : newGroupIds) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

int zoomBoardColumnAt(double x, double boardWidth)
{
    return x >= boardWidth / 2 ? 1 : 0;
}

qsizetype zoomBoardIndexAt(double y, const QList<ZoomCardBox> &cards, bool gapShownHere, qsizetype gapIndex,
    double gapHeight)
{
    qsizetype index = 0;
    for (qsizetype k = 0; k < cards.size(); ++k) {
        double top = cards[k].top;
        // With a gap of 120 before it, a card drawn at 352 is judged at 352 - 136 = 216, so
        // opening the gap does not itself shift the target and make it flicker.
        if (gapShownHere && k >= gapIndex)
            top -= gapHeight + kColumnSpacing;
        if (y > top + cards[k].height / 2)
            index = k + 1;
    }
    return index;
}

QList<int> zoomTrailingColumns(qsizetype leftCards, qsizetype rightCards, qsizetype trailingCount)
{
    QList<int> columns;
    for (qsizetype i = 0; i < trailingCount; ++i) {
        // The counts are copies and serve as running totals: with 2 and 1 cards the first view
        // goes right, which makes a tie, and the second goes left.
        const int column = rightCards < leftCards ? 1 : 0;
        (column == 0 ? leftCards : rightCards) += 1;
        columns << column;
    }
    return columns;
}

ZoomGroupDrops::ZoomGroupDrops(QObject *parent) : QObject(parent) { }

ZoomGroupDrops *ZoomGroupDrops::instance()
{
    static ZoomGroupDrops *drops = new ZoomGroupDrops(QCoreApplication::instance());
    return drops;
}

ZoomGroupDrops *ZoomGroupDrops::create(QQmlEngine *, QJSEngine *)
{
    ZoomGroupDrops *drops = instance();
    // Without this the QML engine would own the object and delete it on its own end, leaving the
    // pointer in instance() dangling.
    QJSEngine::setObjectOwnership(drops, QJSEngine::CppOwnership);
    return drops;
}

bool ZoomGroupDrops::cardAccepts(const QString &cardGroupId, const QString &nodeId) const
{
    const Node *node = AppState::of()->findNodeById(nodeId);
    return node && zoomCardAccepts(cardGroupId, groupOf(*node));
}

void ZoomGroupDrops::dropOnCard(const QString &cardGroupId, const QString &nodeId) const
{
    if (cardAccepts(cardGroupId, nodeId))
        move(nodeId, cardGroupId, std::nullopt);
}

bool ZoomGroupDrops::stripAccepts(const QString &stripGroupId, int index, const QStringList &itemIds,
    const QString &nodeId) const
{
    const Node *node = AppState::of()->findNodeById(nodeId);
    return node && zoomStripAccepts(stripGroupId, index, itemIds, nodeId, groupOf(*node));
}

void ZoomGroupDrops::dropOnStrip(const QString &stripGroupId, int index, const QString &nodeId) const
{
    move(nodeId, stripGroupId, qsizetype(index));
}

QString ZoomGroupDrops::newGroupWith(const QString &nodeId) const
{
    AppState *state = AppState::of();
    const QString groupId = u"group-"_s + QString::number(Clock::current().now().toMSecsSinceEpoch());
    state->setGroupTitle(groupId, AppTranslations::t(u"zoom_view_new_group"_s, state->isGerman()));
    move(nodeId, groupId, std::nullopt);
    return groupId;
}

void ZoomGroupDrops::move(const QString &nodeId, const QString &groupId, std::optional<qsizetype> index) const
{
    AppState *state = AppState::of();
    // Connecting with an empty callback lets the task run on while this method returns. asGroup()
    // turns the ungrouped card's empty id into no group.
    QCoro::connect(state->moveNodeToGroup(nodeId, asGroup(groupId), index), state, [] {});
}

} // namespace kirt
