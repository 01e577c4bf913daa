#pragma once

#include "functions/subnode_order.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

class AppState;

// The two columns of group cards in the zoom window and the drag of one card between them: the
// saved columns split the groups, a dragged card leaves a gap where it would land, and a drop
// that changes the columns hands them on.
class ZoomGroupBoardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList groupIds READ groupIds WRITE setGroupIds NOTIFY groupIdsChanged)
    Q_PROPERTY(QStringList leftIds READ leftIds NOTIFY columnsChanged)
    Q_PROPERTY(QStringList rightIds READ rightIds NOTIFY columnsChanged)
    Q_PROPERTY(QString draggedId READ draggedId NOTIFY dragChanged)
    Q_PROPERTY(double gapHeight READ gapHeight NOTIFY dragChanged)
    // -1 while the dragged card is over no column.
    Q_PROPERTY(int targetColumn READ targetColumn NOTIFY dragChanged)
    Q_PROPERTY(int targetIndex READ targetIndex NOTIFY dragChanged)
    // Whether a drop now would change the columns; the gap shows only then.
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY dragChanged)
    // The card the gap stands before; empty while it stands after a column's last card, or
    // while there is none.
    Q_PROPERTY(QString gapBeforeId READ gapBeforeId NOTIFY dragChanged)
public:
    explicit ZoomGroupBoardModel(QObject *parent = nullptr);

    // The state whose saved columns are read; the app's own one unless a test gives another.
    void setState(AppState *state);

    QStringList groupIds() const { return _groupIds; }
    void setGroupIds(const QStringList &ids);
    QStringList leftIds() const { return _columns[0]; }
    QStringList rightIds() const { return _columns[1]; }
    QString draggedId() const { return _draggedId.value_or(QString()); }
    double gapHeight() const { return _gapHeight; }
    int targetColumn() const { return _targetColumn.value_or(-1); }
    int targetIndex() const { return int(_targetIndex); }
    bool previewShown() const { return preview().has_value(); }
    QString gapBeforeId() const;

    // The columns as a drop now would leave them, or none when it would change nothing.
    std::optional<GroupColumns> preview() const;
    const GroupColumns &columns() const { return _columns; }

    // The column (0, 1) of each of `count` views placed below the cards.
    Q_INVOKABLE QList<int> trailingColumns(int count) const;
    // The ids of a column without the dragged card, as the gap counts them.
    Q_INVOKABLE QStringList placedIds(int column) const;
    // A card's drag starts; `cardHeight` below 0 means its box was not found.
    Q_INVOKABLE void startDrag(const QString &groupId, double cardHeight);
    // The dragged card is over the board at window point (x, y); `boardWidth` is the board's
    // width and `boardX` the x of that point in the board's own coordinates. `boxes` holds, for
    // each id of placedIds(column), its card's [top, height] in window coordinates, or nothing
    // for a card without a box.
    Q_INVOKABLE void track(double boardX, double boardWidth, double y, const QVariantList &leftBoxes,
        const QVariantList &rightBoxes);
    Q_INVOKABLE void leave();
    // The card is dropped on the board: true when the columns changed and moveRequested went out.
    Q_INVOKABLE bool drop();
    // The drag ended, dropped or not.
    Q_INVOKABLE void endDrag();

signals:
    void groupIdsChanged();
    void columnsChanged();
    void dragChanged();
    void moveRequested(const QStringList &left, const QStringList &right);

private:
    void recompute();

    QPointer<AppState> _state;
    QStringList _groupIds;
    GroupColumns _columns;
    std::optional<QString> _draggedId;
    double _gapHeight = 0;
    std::optional<int> _targetColumn;
    qsizetype _targetIndex = 0;
};

} // namespace kirt
