#pragma once

#include "components/tasks/task_list_values.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// Everything one row of the classic task list shows of its node, derived in C++; the row's QML
// only lays it out. The list hands in the child counts it worked out for the whole build.
class TaskClassicRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY inputsChanged)
    Q_PROPERTY(int childCount READ childCount WRITE setChildCount NOTIFY inputsChanged)
    Q_PROPERTY(int doneChildCount READ doneChildCount WRITE setDoneChildCount NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY changed)
    Q_PROPERTY(bool goal READ goal NOTIFY changed)
    // Files may be dropped on every row but a goal's.
    Q_PROPERTY(bool acceptsFiles READ acceptsFiles NOTIFY changed)
    Q_PROPERTY(QString dueLabel READ dueLabel NOTIFY changed)
    Q_PROPERTY(QColor dueColor READ dueColor NOTIFY changed)
    Q_PROPERTY(bool dueSemiBold READ dueSemiBold NOTIFY changed)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
    Q_PROPERTY(QString scoreTooltip READ scoreTooltip NOTIFY changed)
    // One map per meta item: kind, icon, text, color (undefined for the muted colour), stars.
    Q_PROPERTY(QVariantList meta READ meta NOTIFY changed)
    // The node's tags, {name, icon}, in the tag list's order.
    Q_PROPERTY(QVariantList tags READ tags NOTIFY changed)
    Q_PROPERTY(QColor goalColor READ goalColor NOTIFY changed)
    // The check circle: its border and fill.
    Q_PROPERTY(QColor checkBorder READ checkBorder NOTIFY changed)
    Q_PROPERTY(QColor checkFill READ checkFill NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)
    // The selected row's tint: the accent at 14 % in dark mode, 7 % in light mode.
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY changed)
public:
    explicit TaskClassicRowModel(QObject *parent = nullptr);

    void setState(AppState *state);

    QString nodeId() const { return _nodeId; }
    void setNodeId(const QString &id);
    int childCount() const { return _childCount; }
    void setChildCount(int count);
    int doneChildCount() const { return _doneChildCount; }
    void setDoneChildCount(int count);

    const TaskRowValues &values() const { return _v; }
    QString title() const { return _v.title; }
    bool done() const { return _v.done; }
    bool inProgress() const { return _v.inProgress; }
    bool goal() const { return _v.goal; }
    bool acceptsFiles() const { return !_isGoal; }
    QString dueLabel() const { return _v.dueLabel; }
    QColor dueColor() const { return _v.dueColor; }
    bool dueSemiBold() const { return _v.dueSemiBold; }
    QString scoreText() const { return QString::number(_v.score); }
    QString scoreTooltip() const;
    QVariantList meta() const;
    QVariantList tags() const { return _tags; }
    QColor goalColor() const { return _goalColor; }
    QColor checkBorder() const;
    QColor checkFill() const;
    QColor titleColor() const;
    QColor selectedFill() const;

signals:
    void inputsChanged();
    void changed();

private:
    void recompute();
    AppState &state() const;

    QPointer<AppState> _state;
    QString _nodeId;
    int _childCount = 0;
    int _doneChildCount = 0;
    bool _isGoal = false;
    TaskRowValues _v;
    QVariantList _tags;
    QColor _goalColor;
};

} // namespace kirt
