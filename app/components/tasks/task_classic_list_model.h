#pragma once

#include "components/tasks/task_list_values.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// The classic task list: one list entry per row, the group of each row as its section, and
// the banners, headers and empty state around them. Rebuilt once per state notification and
// when the settled search text or the selection changes; the collapsed groups and the
// dismissed aging hint live as long as the model.
class TaskClassicListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool grouped READ grouped NOTIFY layoutChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY layoutChanged)
    Q_PROPERTY(int rowCount READ visibleRowCount NOTIFY layoutChanged)
    Q_PROPERTY(int agingCount READ agingCount NOTIFY layoutChanged)
    Q_PROPERTY(bool reviewMode READ reviewMode NOTIFY layoutChanged)
    Q_PROPERTY(bool hintShown READ hintShown NOTIFY layoutChanged)
    // Per group key: label, count, minutesText (empty for none), collapsed, overdue.
    Q_PROPERTY(QVariantMap groups READ groups NOTIFY layoutChanged)
    Q_PROPERTY(QString selectedNodeId READ selectedNodeId NOTIFY layoutChanged)
    // The empty state: the in-progress filter decides its icon, texts and the clear button.
    Q_PROPERTY(bool inProgressOnly READ inProgressOnly NOTIFY layoutChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY layoutChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY layoutChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY layoutChanged)
    Q_PROPERTY(QColor emptyCircleColor READ emptyCircleColor NOTIFY layoutChanged)
public:
    enum Role {
        NodeIdRole = Qt::UserRole + 1,
        // The row's group key; the list's sections.
        GroupRole,
        // "row", or "collapsed" for the one empty entry that keeps a collapsed group's header.
        KindRole,
        IsFirstRole,
        IsLastRole,
        SelectedRole,
        ChildCountRole,
        DoneChildCountRole,
    };

    explicit TaskClassicListModel(QObject *parent = nullptr);

    // The state the list reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool grouped() const { return _layout.grouped; }
    bool empty() const { return _layout.rows.isEmpty(); }
    int visibleRowCount() const { return int(_layout.rows.size()); }
    int agingCount() const { return _layout.agingCount; }
    bool reviewMode() const { return _settings.reviewAging; }
    bool hintShown() const;
    QVariantMap groups() const { return _groups; }
    QString selectedNodeId() const { return _selectedId; }
    bool inProgressOnly() const;
    QString emptyIcon() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    QColor emptyCircleColor() const;

    // The node ids of the rows in order, and the shown group keys, for checks.
    QStringList rowIds() const;
    QStringList groupKeys() const;

    Q_INVOKABLE void toggleGroup(const QString &key);
    Q_INVOKABLE void dismissHint();
    Q_INVOKABLE void setReviewAging(bool on);
    Q_INVOKABLE void select(const QString &nodeId);
    Q_INVOKABLE void toggleDone(const QString &nodeId);
    Q_INVOKABLE void partialDone(const QString &nodeId);
    Q_INVOKABLE void clearInProgressFilter();
    // Builds the list anew from the state now.
    Q_INVOKABLE void rebuild();

signals:
    void layoutChanged();

private:
    struct Entry {
        QString nodeId;
        QString group;
        bool collapsed = false;
        bool isFirst = false;
        bool isLast = false;
        int childCount = 0;
        int doneChildCount = 0;

        bool sameShape(const Entry &other) const
        {
            return nodeId == other.nodeId && group == other.group && collapsed == other.collapsed
                && isFirst == other.isFirst && isLast == other.isLast;
        }
    };

    AppState &state() const;
    void takeSelection();

    QPointer<AppState> _state;
    TaskListSettings _settings;
    TaskListLayout _layout;
    QList<Entry> _entries;
    QVariantMap _groups;
    QString _selectedId;
    QSet<QString> _collapsedGroups;
    bool _agingHintDismissed = false;
};

} // namespace kirt
