#pragma once

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kirt {

// One of the board's two filter buttons, projects or tags, with its menu: the label and marks
// of the button, and the menu's rows with their check state and counts.
class BoardFilterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // "project" or "tag".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    // The rows act on the day plan's filter instead of the board's.
    Q_PROPERTY(bool dayPlan READ dayPlan WRITE setDayPlan NOTIFY changed)
    // The chosen ids as the state holds them, unknown ids included.
    Q_PROPERTY(QStringList chosen READ chosen NOTIFY changed)
    // Counts are worked out while the menu is open only.
    Q_PROPERTY(bool menuOpen READ menuOpen WRITE setMenuOpen NOTIFY changed)

    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(bool hasChoice READ hasChoice NOTIFY changed)
    // Project button: the colours of the first three chosen projects.
    Q_PROPERTY(QVariantList dotColors READ dotColors NOTIFY changed)
    // The leading icon: the project icon, the chosen tag's icon, or the generic tag icon.
    Q_PROPERTY(QString leadingIcon READ leadingIcon NOTIFY changed)
    // The menu's entries by position; the keys ("type:id") change only when entries come or
    // go, so the menu keeps its rows while their check marks and counts change.
    Q_PROPERTY(QStringList menuKeys READ menuKeys NOTIFY menuKeysChanged)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)
    Q_PROPERTY(int menuWidth READ menuWidth NOTIFY changed)

public:
    explicit BoardFilterModel(QObject *parent = nullptr);

    const QString &kind() const { return _kind; }
    void setKind(const QString &kind);
    bool dayPlan() const { return _dayPlan; }
    void setDayPlan(bool on);
    QStringList chosen() const;
    bool menuOpen() const { return _menuOpen; }
    void setMenuOpen(bool open);

    QString label() const;
    QString tooltip() const;
    bool hasChoice() const;
    QVariantList dotColors() const;
    QString leadingIcon() const;
    const QStringList &menuKeys() const { return _menuKeys; }
    QVariantList menuEntries() const;
    int menuWidth() const;

    // A row's click: adds the id when absent, removes it when present, in the board's or the
    // day plan's filter.
    Q_INVOKABLE void toggle(const QString &id);
    // The "all" entry and the clear button; they always act on the board's filter.
    Q_INVOKABLE void clear();
    // A menu value: "all", "__manage__" or a row's id.
    Q_INVOKABLE void choose(const QString &value);

signals:
    void changed();
    void menuKeysChanged();
    void openSettings(const QString &key);

private:
    bool isProject() const { return _kind != u"tag"; }
    QStringList chosenInOrder() const;
    QSet<QString> chosenSet() const;
    QStringList listIds() const;
    QVariantList buildMenuEntries() const;
    // Drops the cached entries, updates the keys and notifies.
    void refresh();

    QString _kind = QStringLiteral("project");
    bool _dayPlan = false;
    bool _menuOpen = false;
    QStringList _menuKeys;
    mutable std::optional<QVariantList> _menuEntries;
};

} // namespace kirt
