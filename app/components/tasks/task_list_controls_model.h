#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// The task list's status segments and sort menu: the four status values with the number of
// tasks each would show, and the sort keys and directions, all read from and written to the
// state's list settings.
class TaskListControlsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList statusValues READ statusValues CONSTANT)
    Q_PROPERTY(QStringList statusLabels READ statusLabels NOTIFY changed)
    Q_PROPERTY(QVariantList statusCounts READ statusCounts NOTIFY changed)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY changed)
    Q_PROPERTY(bool ascending READ ascending NOTIFY changed)
    Q_PROPERTY(QString directionIcon READ directionIcon NOTIFY changed)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY changed)
    Q_PROPERTY(QString sortTooltip READ sortTooltip NOTIFY changed)
    // The menu's entries: value, label, icon, current; the seven keys, then the two directions.
    Q_PROPERTY(QVariantList sortEntries READ sortEntries NOTIFY changed)
    Q_PROPERTY(QVariantList directionEntries READ directionEntries NOTIFY changed)
public:
    explicit TaskListControlsModel(QObject *parent = nullptr);

    void setState(AppState *state);

    QStringList statusValues() const;
    QStringList statusLabels() const;
    QVariantList statusCounts() const { return _counts; }
    QString statusFilter() const;
    bool ascending() const;
    QString directionIcon() const;
    QString sortLabel() const;
    QString sortTooltip() const;
    QVariantList sortEntries() const;
    QVariantList directionEntries() const;

    Q_INVOKABLE void chooseStatus(const QString &value);
    // A sort key, or "__asc" / "__desc" for the direction.
    Q_INVOKABLE void chooseSort(const QString &value);

signals:
    void changed();

private:
    void recount();
    AppState &state() const;

    QPointer<AppState> _state;
    QVariantList _counts;
};

} // namespace kirt
