#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

// The rail range window: full day, work hours or a custom start and end. Every choice is stored
// at once through the application state; the start and end the user picked here stay shown even
// where nothing is stored (no workspace).
class TimeRailRangeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString workspaceLabel READ workspaceLabel NOTIFY changed)
    Q_PROPERTY(QString fullDayText READ fullDayText NOTIFY changed)
    Q_PROPERTY(QString fullDayHours READ fullDayHours CONSTANT)
    Q_PROPERTY(QString workHoursText READ workHoursText NOTIFY changed)
    Q_PROPERTY(QString workHoursRange READ workHoursRange NOTIFY changed)
    Q_PROPERTY(QString customText READ customText NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
    Q_PROPERTY(QString closeText READ closeText NOTIFY changed)
    Q_PROPERTY(bool fullDaySelected READ fullDaySelected NOTIFY changed)
    Q_PROPERTY(bool workHoursSelected READ workHoursSelected NOTIFY changed)
    Q_PROPERTY(bool customSelected READ customSelected NOTIFY changed)
    // "10 hrs", shown only while the custom range is selected.
    Q_PROPERTY(QString spanText READ spanText NOTIFY changed)
    Q_PROPERTY(int shownStart READ shownStart NOTIFY changed)
    Q_PROPERTY(int shownEnd READ shownEnd NOTIFY changed)
    Q_PROPERTY(QString shownStartText READ shownStartText NOTIFY changed)
    Q_PROPERTY(QString shownEndText READ shownEndText NOTIFY changed)
    // The hours 0 to 23 and 1 to 24, as "08:00".
    Q_PROPERTY(QStringList startChoices READ startChoices CONSTANT)
    Q_PROPERTY(QStringList endChoices READ endChoices CONSTANT)

public:
    explicit TimeRailRangeModel(QObject *parent = nullptr);

    QString title() const;
    QString workspaceLabel() const;
    QString fullDayText() const;
    QString fullDayHours() const;
    QString workHoursText() const;
    QString workHoursRange() const;
    QString customText() const;
    QString startLabel() const;
    QString endLabel() const;
    QString closeText() const;
    bool fullDaySelected() const { return _railStart == 0 && _railEnd == 24; }
    bool workHoursSelected() const { return _workStart == _railStart && _workEnd == _railEnd; }
    bool customSelected() const { return !fullDaySelected() && !workHoursSelected(); }
    QString spanText() const;
    int shownStart() const { return _customStart.value_or(_railStart); }
    int shownEnd() const { return _customEnd.value_or(_railEnd); }
    QString shownStartText() const;
    QString shownEndText() const;
    QStringList startChoices() const;
    QStringList endChoices() const;

    // The presets store their range and ask the window to close.
    Q_INVOKABLE void chooseFullDay();
    Q_INVOKABLE void chooseWorkHours();
    // Picks keep the window open; the other end moves when it would no longer follow.
    Q_INVOKABLE void pickStart(int hour);
    Q_INVOKABLE void pickEnd(int hour);

    void refresh();

signals:
    void changed();
    void closeRequested();

private:
    QString text(const QString &key) const;
    void store(int start, int end);

    bool _german = false;
    QString _workspaceName;
    int _railStart = 0;
    int _railEnd = 24;
    int _workStart = 8;
    int _workEnd = 18;
    std::optional<int> _customStart;
    std::optional<int> _customEnd;
};

} // namespace kirt
