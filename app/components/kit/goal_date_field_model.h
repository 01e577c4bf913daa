#pragma once

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class DatePickerModel;

// One date field of a goal's time window: the date as "5.3.2025" or, with none, the label again
// as placeholder; the clear glyph only with a date; and the picker's range, from 1825 days back
// to 3650 days ahead of today.
class GoalDateFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    // A date or a date and time (read as its local day), or undefined.
    Q_PROPERTY(QVariant date READ date WRITE setDate NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool german READ german WRITE setGerman NOTIFY changed)
    Q_PROPERTY(bool hasDate READ hasDate NOTIFY changed)
    Q_PROPERTY(QString boxText READ boxText NOTIFY changed)
    Q_PROPERTY(QColor boxTextColor READ boxTextColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
public:
    static constexpr int daysBack = 1825;
    static constexpr int daysAhead = 3650;

    explicit GoalDateFieldModel(QObject *parent = nullptr);

    QString label() const { return _label; }
    void setLabel(const QString &label);
    QVariant date() const { return _date.isValid() ? QVariant(_date) : QVariant(); }
    void setDate(const QVariant &date);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    bool german() const { return _german; }
    void setGerman(bool german);

    bool hasDate() const { return _date.isValid(); }
    QString boxText() const;
    QColor boxTextColor() const;
    QColor secondaryColor() const;
    QColor borderColor() const;

    // Opens the picker's range around today, on the field's date or else today.
    Q_INVOKABLE void preparePicker(kirt::DatePickerModel *picker) const;
    // The picker's chosen day at the start of that day in local time, for the pick callback.
    Q_INVOKABLE QVariant pickedDate(kirt::DatePickerModel *picker) const;

signals:
    void changed();

private:
    QString _label;
    QDate _date;
    bool _dark = false;
    bool _german = true;
};

} // namespace kirt
