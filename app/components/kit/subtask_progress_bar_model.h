#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// What the thin subtask bar shows: the done share, in the success colour only once every one
// of at least one subtask is done, and the counts as "done/total".
class SubtaskProgressBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int done READ done WRITE setDone NOTIFY changed)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QColor countColor READ countColor NOTIFY changed)
public:
    explicit SubtaskProgressBarModel(QObject *parent = nullptr);

    int done() const { return _done; }
    void setDone(int done);
    int total() const { return _total; }
    void setTotal(int total);
    bool dark() const { return _dark; }
    void setDark(bool dark);

    double fraction() const;
    QColor fillColor() const;
    QColor trackColor() const;
    QString countText() const;
    QColor countColor() const;

signals:
    void changed();

private:
    int _done = 0;
    int _total = 0;
    bool _dark = false;
};

} // namespace kirt
