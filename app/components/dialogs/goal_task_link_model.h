#pragma once

#include "models/node.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class QQuickItem;

namespace kirt {

class AppState;

// One task the goal-link dialog offers.
struct GoalLinkCandidate {
    Node task;
    // The title of the task's parent, when the parent exists.
    std::optional<QString> parentTitle;
    // How many of the task's descendants are linked to a goal, any goal.
    int linkedDescendants = 0;

    friend bool operator==(const GoalLinkCandidate &, const GoalLinkCandidate &) = default;
};

struct GoalLinkCandidates {
    QList<GoalLinkCandidate> open;
    QList<GoalLinkCandidate> done;
};

// The tasks that can still be linked to the goal: tasks by kind, not the goal, with no goal link
// of their own and none above them, whose title holds the search text (any case). Open ones
// (also dropped) and done ones apart, each with the top-level tasks before the subtasks.
GoalLinkCandidates goalLinkCandidates(const AppState &state, const QString &goalId, const QString &search);

// The task the dialog's create field makes: a new open task linked to the goal, id "task-" and
// the epoch milliseconds of `now`.
Node newGoalLinkedTask(const QString &title, const QString &goalId, const QDateTime &now);

// The goal-link dialog's list, rebuilt from the application state on every change.
class GoalTaskLinkModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString goalId READ goalId WRITE setGoalId NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    // Each row {id, title, done, details}: the open candidates, then the done ones.
    Q_PROPERTY(QVariantList openRows READ openRows NOTIFY changed)
    Q_PROPERTY(QVariantList doneRows READ doneRows NOTIFY changed)
    Q_PROPERTY(QString doneHeader READ doneHeader NOTIFY changed)
    // The task facet's icon and colour, which the open rows show.
    Q_PROPERTY(QString taskIcon READ taskIcon CONSTANT)
    Q_PROPERTY(QColor taskColor READ taskColor NOTIFY changed)
public:
    explicit GoalTaskLinkModel(QObject *parent = nullptr);

    QString goalId() const { return _goalId; }
    void setGoalId(const QString &goalId);
    QString search() const { return _search; }
    void setSearch(const QString &search);
    QVariantList openRows() const { return _openRows; }
    QVariantList doneRows() const { return _doneRows; }
    QString doneHeader() const;
    QString taskIcon() const;
    QColor taskColor() const;

    // Links the task to the goal; the dialog stays open and the task leaves the list.
    Q_INVOKABLE void link(const QString &taskId);
    // Makes a task of the trimmed title, linked to the goal; false (nothing made) for a blank
    // title or a goal that has gone.
    Q_INVOKABLE bool create(const QString &title);

signals:
    void changed();

private:
    void rebuild();

    QString _goalId;
    QString _search;
    QVariantList _openRows;
    QVariantList _doneRows;
};

// Opens the goal-link dialog for the goal over the window of `context` and returns at once.
void showGoalTaskLinkDialog(QQuickItem *context, const Node &goal);

} // namespace kirt
