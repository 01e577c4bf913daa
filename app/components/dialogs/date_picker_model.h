#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

struct WorkOnPickRange;

// A month calendar that offers only the days of a range: the shown month, the chosen day, and
// whether a day can be chosen. Months are counted from 0 as the calendar grid counts them.
class DatePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shownYear READ shownYear NOTIFY changed)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
    Q_PROPERTY(QString helpText READ helpText NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY changed)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY changed)
    // Days as keys (year * 10000 + month * 100 + day) that the grid compares its days with.
    Q_PROPERTY(int selectedKey READ selectedKey NOTIFY changed)
    Q_PROPERTY(int firstKey READ firstKey NOTIFY changed)
    Q_PROPERTY(int lastKey READ lastKey NOTIFY changed)
    Q_PROPERTY(int todayKey READ todayKey NOTIFY changed)
public:
    explicit DatePickerModel(QObject *parent = nullptr);

    void setRange(const WorkOnPickRange &range, bool isGerman, const QDate &today);
    QDate selectedDate() const { return _selected; }
    QDate firstDate() const { return _first; }
    QDate lastDate() const { return _last; }

    int shownYear() const { return _shown.year(); }
    int shownMonth() const { return _shown.month() - 1; }
    QString monthTitle() const;
    QString selectedLabel() const;
    QString helpText() const { return _help; }
    QString localeName() const { return _german ? QStringLiteral("de_DE") : QStringLiteral("en_GB"); }
    bool canShowPrevious() const;
    bool canShowNext() const;

    int selectedKey() const { return keyOf(_selected); }
    int firstKey() const { return keyOf(_first); }
    int lastKey() const { return keyOf(_last); }
    int todayKey() const { return keyOf(_today); }
    static int keyOf(const QDate &date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

    // Days as the grid names them: year, month from 0, day of the month.
    Q_INVOKABLE static int dayKey(int year, int month, int day) { return year * 10000 + (month + 1) * 100 + day; }
    bool isSelectable(int year, int month, int day) const;
    Q_INVOKABLE void select(int year, int month, int day);
    // Moves the chosen day by that many days, staying inside the range; the month follows.
    Q_INVOKABLE void moveSelection(int days);
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();

signals:
    void changed();

private:
    QDate _first;
    QDate _last;
    QDate _selected;
    QDate _today;
    // The first day of the month on screen.
    QDate _shown;
    QString _help;
    bool _german = true;
};

} // namespace kirt
