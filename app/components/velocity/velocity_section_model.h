#pragma once

#include "components/velocity/velocity_figures.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// The section keeps two columns from this width on.
inline constexpr double velocityTwoColumnWidth = 1040;
bool velocitySectionTwoColumns(double width);

// The meaningful colours of the current appearance.
VelocityPalette velocityPaletteOf(const AppState &state);

// The velocity section's view model: every figure of its cards, recomputed from the state at
// each read with the clock's current time, the open weeks and days of its week list, and the
// switch. It follows the state only while shown; showing it again opens the week list afresh.
class VelocitySectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool twoColumns READ twoColumns NOTIFY widthChanged)
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY changed)
    Q_PROPERTY(QVariantMap today READ today NOTIFY changed)
    Q_PROPERTY(bool switchOn READ switchOn NOTIFY changed)
    Q_PROPERTY(QVariantList chartValues READ chartValues NOTIFY changed)
    Q_PROPERTY(QStringList chartLabels READ chartLabels NOTIFY changed)
    Q_PROPERTY(QVariantList weekRows READ weekRows NOTIFY changed)
    Q_PROPERTY(QVariantMap outlook READ outlook NOTIFY changed)
    Q_PROPERTY(QVariantMap goals READ goals NOTIFY changed)
    Q_PROPERTY(QVariantMap flow READ flow NOTIFY changed)
    Q_PROPERTY(QVariantMap adherence READ adherence NOTIFY changed)
    Q_PROPERTY(QVariantMap projects READ projects NOTIFY changed)
    Q_PROPERTY(QVariantMap postponed READ postponed NOTIFY changed)
public:
    explicit VelocitySectionModel(QObject *parent = nullptr);

    // The state the section reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    bool shown() const { return _shown; }
    void setShown(bool shown);
    double width() const { return _width; }
    void setWidth(double width);
    bool twoColumns() const { return velocitySectionTwoColumns(_width); }

    QVariantMap headline() const;
    QVariantMap today() const;
    bool switchOn() const;
    QVariantList chartValues() const;
    QStringList chartLabels() const;
    QVariantList weekRows() const;
    QVariantMap outlook() const;
    QVariantMap goals() const;
    QVariantMap flow() const;
    QVariantMap adherence() const;
    QVariantMap projects() const;
    QVariantMap postponed() const;

    VelocityPalette palette() const;

    Q_INVOKABLE void setThroughputEnabled(bool on);
    // A week without days does not open.
    Q_INVOKABLE void toggleWeek(const QString &key);
    Q_INVOKABLE void toggleDay(const QString &key);
    // Asks the home page to open the node on the board; nothing for a node that has gone.
    Q_INVOKABLE void openTask(const QString &id);

signals:
    void shownChanged();
    void widthChanged();
    void changed();
    void openTaskRequested(const QString &id);

private:
    AppState &state() const;
    void seed() const;

    QPointer<AppState> _state;
    bool _shown = true;
    double _width = 0;
    mutable bool _seeded = false;
    mutable QSet<QString> _openWeeks;
    mutable QSet<QString> _openDays;
};

// The pace ring beside a task's paced time: its colour, how much of the ring is filled and
// the difference in minutes as a label.
class VelocityPaceRingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double pace READ pace WRITE setPace NOTIFY changed)
    Q_PROPERTY(int deltaMinutes READ deltaMinutes WRITE setDeltaMinutes NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
public:
    explicit VelocityPaceRingModel(QObject *parent = nullptr);

    double pace() const { return _pace; }
    void setPace(double pace);
    int deltaMinutes() const { return _deltaMinutes; }
    void setDeltaMinutes(int minutes);
    QColor color() const { return figures().value(QStringLiteral("color")).value<QColor>(); }
    QColor trackColor() const { return figures().value(QStringLiteral("trackColor")).value<QColor>(); }
    double fraction() const { return figures().value(QStringLiteral("fraction")).toDouble(); }
    QString label() const { return figures().value(QStringLiteral("label")).toString(); }

signals:
    void changed();

private:
    QVariantMap figures() const;

    double _pace = 1;
    int _deltaMinutes = 0;
};

} // namespace kirt
