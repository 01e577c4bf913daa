#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

// The backlog's filter button and its menu: the day plan's own project and tag choices, apart
// from the board's. The button names what is chosen; the menu lists the workspace's projects
// and tags with check marks and stays open while they are toggled. An id whose project or tag
// is gone counts for nothing here.
class DailyBandPoolFilterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The workspace has projects or tags; without either there is no button.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // Something is chosen.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // Counts are worked out while the menu is open only.
    Q_PROPERTY(bool menuOpen READ menuOpen WRITE setMenuOpen NOTIFY changed)
    // The menu's entries by position ("heading", "row", "divider", "clear"); the keys change
    // only when entries come or go, so the open menu keeps its rows while their marks change.
    Q_PROPERTY(QStringList menuKeys READ menuKeys NOTIFY menuKeysChanged)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)

public:
    explicit DailyBandPoolFilterModel(QObject *parent = nullptr);

    bool available() const;
    bool active() const { return count() > 0; }
    int count() const;
    QString label() const;
    bool menuOpen() const { return _menuOpen; }
    void setMenuOpen(bool open);
    const QStringList &menuKeys() const { return _menuKeys; }
    QVariantList menuEntries() const;

    // A row's tap: the project or tag joins or leaves the day plan's choice.
    Q_INVOKABLE void toggle(const QString &kind, const QString &id);
    // The × and the menu's last entry: both choices emptied.
    Q_INVOKABLE void clear();

signals:
    void changed();
    void menuKeysChanged();

private:
    QStringList chosenProjectNames() const;
    QStringList chosenTagNames() const;
    QStringList entryKeys() const;
    QVariantList buildMenuEntries() const;
    void refresh();

    bool _menuOpen = false;
    QStringList _menuKeys;
    mutable std::optional<QVariantList> _menuEntries;
};

} // namespace kirt
