#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The active workspace in the top bar and the menu to switch to another one. While a switch
// runs the state already names the target, so the button shows its name and colour with a
// spinner until the reload has finished.
class WorkspaceSwitcherModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QColor markColor READ markColor NOTIFY changed)
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(QString manageLabel READ manageLabel NOTIFY changed)
    // Announced only when it differs, so an open menu keeps its rows.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    // The switcher's own fixed colours for the two modes.
    Q_PROPERTY(QColor nameColor READ nameColor NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)
    Q_PROPERTY(QColor menuBorderColor READ menuBorderColor NOTIFY changed)
    Q_PROPERTY(QColor menuBackgroundColor READ menuBackgroundColor NOTIFY changed)

public:
    explicit WorkspaceSwitcherModel(QObject *parent = nullptr);

    bool visible() const;
    QString name() const;
    QColor markColor() const;
    bool switching() const;
    QString tooltip() const;
    QString manageLabel() const;
    const QVariantList &entries() const { return _entries; }
    QColor nameColor() const;
    QColor mutedColor() const;
    QColor menuBorderColor() const;
    QColor menuBackgroundColor() const;

    // The current id: the active id, else the id of the active workspace.
    QString currentId() const;

    // A menu value: "__manage__" or a workspace id.
    Q_INVOKABLE void choose(const QString &value);

signals:
    void changed();
    void entriesChanged();
    void openSettings(const QString &key);

private:
    QVariantList buildEntries() const;
    void refresh();

    QVariantList _entries;
    QCoro::Task<void> switchTo(QString id);
};

} // namespace kirt
