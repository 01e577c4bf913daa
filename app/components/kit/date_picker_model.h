#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// The app's one date picker: a month calendar that offers only the days of a range, or a field
// for typing the date. Holds the shown month, the chosen day, whether a day can be chosen and
// the typed text with its error line. Months are counted from 0 as the calendar grid counts
// them.
class DatePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shownYear READ shownYear NOTIFY changed)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
    Q_PROPERTY(QString helpText READ helpText NOTIFY changed)
    Q_PROPERTY(bool hasHelp READ hasHelp NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY changed)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY changed)
    // Days as keys (year * 10000 + month * 100 + day) that the grid compares its days with.
    Q_PROPERTY(int selectedKey READ selectedKey NOTIFY changed)
    Q_PROPERTY(int firstKey READ firstKey NOTIFY changed)
    Q_PROPERTY(int lastKey READ lastKey NOTIFY changed)
    Q_PROPERTY(int todayKey READ todayKey NOTIFY changed)
    // Typed entry: the field instead of the calendar, its label and hint, the text typed so far,
    // and the line that says why it was not taken (empty while there is none).
    Q_PROPERTY(bool inputMode READ inputMode NOTIFY changed)
    Q_PROPERTY(QString modeButtonLabel READ modeButtonLabel NOTIFY changed)
    Q_PROPERTY(QString modeButtonIcon READ modeButtonIcon NOTIFY changed)
    Q_PROPERTY(QString inputLabel READ inputLabel NOTIFY changed)
    Q_PROPERTY(QString inputHint READ inputHint NOTIFY changed)
    Q_PROPERTY(QString typedText READ typedText WRITE setTypedText NOTIFY changed)
    Q_PROPERTY(QString inputError READ inputError NOTIFY changed)
public:
    explicit DatePickerModel(QObject *parent = nullptr);

    // Offers the days from `first` to `last` and chooses `initial`; a day outside the range
    // opens on the nearest day inside it. An empty help hides the help line. Starts in the
    // calendar.
    void setRange(const QDate &first, const QDate &last, const QDate &initial, const QString &help, bool isGerman,
                  const QDate &today);
    QDate selectedDate() const { return _selected; }
    QDate firstDate() const { return _first; }
    QDate lastDate() const { return _last; }

    int shownYear() const { return _shown.year(); }
    int shownMonth() const { return _shown.month() - 1; }
    QString monthTitle() const;
    QString selectedLabel() const;
    QString helpText() const { return _help; }
    bool hasHelp() const { return !_help.isEmpty(); }
    QString localeName() const { return _german ? QStringLiteral("de_DE") : QStringLiteral("en_GB"); }
    bool canShowPrevious() const;
    bool canShowNext() const;

    int selectedKey() const { return keyOf(_selected); }
    int firstKey() const { return keyOf(_first); }
    int lastKey() const { return keyOf(_last); }
    int todayKey() const { return keyOf(_today); }
    static int keyOf(const QDate &date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

    bool inputMode() const { return _inputMode; }
    QString modeButtonLabel() const;
    QString modeButtonIcon() const;
    QString inputLabel() const;
    QString inputHint() const;
    QString typedText() const { return _typed; }
    void setTypedText(const QString &text);
    QString inputError() const { return _inputError; }

    // Days as the grid names them: year, month from 0, day of the month.
    Q_INVOKABLE static int dayKey(int year, int month, int day) { return year * 10000 + (month + 1) * 100 + day; }
    bool isSelectable(int year, int month, int day) const;
    Q_INVOKABLE void select(int year, int month, int day);
    // Moves the chosen day by that many days, staying inside the range; the month follows.
    Q_INVOKABLE void moveSelection(int days);
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    // Switches between the calendar and the field. The field starts with the chosen day written
    // out; leaving it takes a typed day that is valid and in range, and drops anything else.
    Q_INVOKABLE void toggleInputMode();
    // Takes the typed day when it is a valid date inside the range and answers true; otherwise
    // sets the line that says why and answers false. In the calendar there is nothing to take.
    Q_INVOKABLE bool commitTyped();

signals:
    void changed();

private:
    enum class TypedResult { Taken, InvalidFormat, OutOfRange };
    TypedResult readTyped(QDate *date) const;
    void choose(const QDate &date);

    QDate _first;
    QDate _last;
    QDate _selected;
    QDate _today;
    // The first day of the month on screen.
    QDate _shown;
    QString _help;
    bool _german = true;
    bool _inputMode = false;
    QString _typed;
    QString _inputError;
};

} // namespace kirt
