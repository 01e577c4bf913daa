#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

struct NavEntry;

// The entries of the section rail and of the bottom bar: the user's sections in their order,
// which one is marked, and the rail's foot with the mode and width switches.
// The entry lists are kept and announced only when they differ, so the bars keep their
// buttons (and their hover) across the state's many unrelated changes.
class SectionNavModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(QString boardMode READ boardMode WRITE setBoardMode NOTIFY changed)

    Q_PROPERTY(QVariantList railEntries READ railEntries NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList footEntries READ footEntries NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList bottomEntries READ bottomEntries NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList moreEntries READ moreEntries NOTIFY entriesChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(int railWidth READ railWidth NOTIFY changed)
    Q_PROPERTY(QColor idleColor READ idleColor NOTIFY changed)
    Q_PROPERTY(QColor edgeColor READ edgeColor NOTIFY changed)
    Q_PROPERTY(QString moreLabel READ moreLabel NOTIFY changed)

public:
    explicit SectionNavModel(QObject *parent = nullptr);

    const QString &section() const { return _section; }
    void setSection(const QString &section);
    const QString &boardMode() const { return _boardMode; }
    void setBoardMode(const QString &mode);

    const QVariantList &railEntries() const { return _railEntries; }
    const QVariantList &footEntries() const { return _footEntries; }
    const QVariantList &bottomEntries() const { return _bottomEntries; }
    const QVariantList &moreEntries() const { return _moreEntries; }
    bool expanded() const;
    int railWidth() const { return expanded() ? 208 : 60; }
    QColor idleColor() const;
    QColor edgeColor() const;
    QString moreLabel() const;

    // Runs an entry: a section's action, or the rail's and the menu's switches.
    Q_INVOKABLE void activate(const QString &id);

signals:
    void changed();
    void entriesChanged();
    void board();
    void list();
    void notes();
    void insights();
    void dayPlan();
    void help();
    void admin();
    void openSettings(const QString &key);

private:
    static QVariantList toList(const QList<NavEntry> &entries);
    void refresh();

    QString _section = QStringLiteral("canvas");
    QString _boardMode = QStringLiteral("canvas");
    QVariantList _railEntries;
    QVariantList _footEntries;
    QVariantList _bottomEntries;
    QVariantList _moreEntries;
};

} // namespace kirt
