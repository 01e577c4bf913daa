#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// What the project chip shows of a node's project fields, and its menu: the node's project is
// found by its id, else by the name it stores. A choice of the manage entry opens the projects
// section of the settings; the others go to the chip's caller.
class ProjectChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY inputsChanged)
    Q_PROPERTY(QString projectName READ projectName WRITE setProjectName NOTIFY inputsChanged)
    Q_PROPERTY(bool hasProject READ hasProject NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit ProjectChipModel(QObject *parent = nullptr);

    // The state read; the process's own unless set.
    void setState(AppState *state);

    QString projectId() const { return _projectId; }
    void setProjectId(const QString &id);
    QString projectName() const { return _projectName; }
    void setProjectName(const QString &name);

    bool hasProject() const { return !_currentId.isEmpty(); }
    QString label() const;
    QColor color() const;
    QVariantList entries() const { return _entries; }

    // True when the choice is for the caller (a project id, or "" for none); the manage entry
    // opens the settings and returns false.
    Q_INVOKABLE bool choose(const QString &value);

signals:
    void inputsChanged();
    void changed();

private:
    AppState &state() const;
    void refresh();

    QPointer<AppState> _state;
    QMetaObject::Connection _connection;
    QString _projectId;
    QString _projectName;
    QString _currentId;
    QString _currentName;
    QColor _currentColor;
    QVariantList _entries;
};

} // namespace kirt
