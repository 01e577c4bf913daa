#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// The goal chip of quick capture: the title of the goal a captured task will be linked to, and
// the menu of open goals by title. Without open goals the chip is not there at all; a link to a
// goal that is no longer open still shows its title and can be taken off.
class QuickCaptureGoalChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString goalId READ goalId WRITE setGoalId NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    // One entry per open goal, sorted by title: value (the id), title and current.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    // The menu ends with "No goal": while the link names an existing node.
    Q_PROPERTY(bool offersNoGoal READ offersNoGoal NOTIFY changed)

public:
    explicit QuickCaptureGoalChipModel(QObject *parent = nullptr);

    void setState(AppState *state);

    QString goalId() const { return _goalId; }
    void setGoalId(const QString &id);
    bool shown() const;
    QString label() const;
    bool active() const;
    QColor tint() const;
    static QString icon();
    QVariantList entries() const;
    bool offersNoGoal() const;

signals:
    void changed();

private:
    AppState &state() const;

    QPointer<AppState> _state;
    QString _goalId;
};

} // namespace kirt
