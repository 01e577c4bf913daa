#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// The zoom window's children of one parent in group cards: which groups show and in what order,
// what each card holds and says, the empty state, and whether the groups may be changed here.
class ZoomGroupedCardsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId NOTIFY inputsChanged)
    // Groups the window made in this level, shown while they hold no child yet.
    Q_PROPERTY(QStringList newGroupIds READ newGroupIds WRITE setNewGroupIds NOTIFY inputsChanged)

    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
    Q_PROPERTY(QStringList groupIds READ groupIds NOTIFY changed)
    // Per group id: title, itemIds, countText, emptyHint and dropLabel.
    Q_PROPERTY(QVariantMap groups READ groups NOTIFY changed)
    Q_PROPERTY(QStringList ungroupedIds READ ungroupedIds NOTIFY changed)
    Q_PROPERTY(QString ungroupedCountText READ ungroupedCountText NOTIFY changed)
    // A goal's children are tasks linked to it from elsewhere: their groups belong to their
    // own parents, so here they only show.
    Q_PROPERTY(bool editable READ editable NOTIFY changed)

    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)
public:
    explicit ZoomGroupedCardsModel(QObject *parent = nullptr);

    // The state the view reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString parentId() const { return _parentId; }
    void setParentId(const QString &id);
    QStringList newGroupIds() const { return _newGroupIds; }
    void setNewGroupIds(const QStringList &ids);

    bool empty() const { return _empty; }
    QString emptyTitle() const { return _emptyTitle; }
    QString emptyHint() const { return _emptyHint; }
    QStringList groupIds() const { return _groupIds; }
    QVariantMap groups() const { return _groups; }
    QStringList ungroupedIds() const { return _ungroupedIds; }
    QString ungroupedCountText() const { return _ungroupedCountText; }
    bool editable() const { return _editable; }
    QColor cardColor() const;
    QColor borderColor() const;
    QColor titleColor() const;
    QColor mutedColor() const;

    // The children of the group as they are now, for ungrouping.
    Q_INVOKABLE QStringList itemsNow(const QString &groupId) const;
    // Saves the columns the board handed over and orders the parent's groups by them.
    Q_INVOKABLE void moveGroups(const QStringList &left, const QStringList &right);

signals:
    void inputsChanged();
    void changed();

private:
    void recompute();

    QPointer<AppState> _state;
    QString _parentId;
    QStringList _newGroupIds;
    bool _empty = true;
    QString _emptyTitle;
    QString _emptyHint;
    QStringList _groupIds;
    QVariantMap _groups;
    QStringList _ungroupedIds;
    QString _ungroupedCountText;
    bool _editable = true;
    bool _dark = false;
};

// "{count} items", with its singular.
QString zoomGroupCountText(qsizetype count, bool german);

} // namespace kirt
