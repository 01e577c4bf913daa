#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// The view model of a day's note field: takes the stored note when the field is idle, and
// saves what was typed under the day it was typed for, when the field loses the focus, moves
// to another day or goes away. A note that arrives from elsewhere never replaces text while
// the user is typing.
class DayReviewNoteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The day as ISO text ("2025-03-05"): a date crossing into QML would be read in a zone.
    Q_PROPERTY(QString isoDay READ isoDay WRITE setIsoDay NOTIFY dayChanged)
    // What the field shows; the field writes back what the user types.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    static constexpr int noteMaxLength = 4000;

    explicit DayReviewNoteModel(QObject *parent = nullptr);
    // Saves what is still unsaved: the field may go away with the focus in it (the card
    // hidden, the section left, the window closed).
    ~DayReviewNoteModel() override;

    void setState(AppState *state);

    QDate day() const { return _day; }
    void setDay(const QDate &day);
    QString isoDay() const { return _day.toString(Qt::ISODate); }
    void setIsoDay(const QString &day) { setDay(QDate::fromString(day, Qt::ISODate)); }
    QString text() const { return _text; }
    void setText(const QString &text);
    bool focused() const { return _focused; }
    void setFocused(bool focused);
    int maxLength() const { return noteMaxLength; }

    // Reads the day's stored note into the field (after the field's first frame).
    Q_INVOKABLE void takeFromState();
    // Saves the field's text under its day when it differs from what was last taken or saved,
    // ignoring spaces around it.
    Q_INVOKABLE void save();

signals:
    void dayChanged();
    void textChanged();
    void focusedChanged();

private:
    void _saveUnder(const QDate &day);
    void _stateChanged();
    QString _stored(const QDate &day) const;

    QPointer<AppState> _state;
    QDate _day;
    QString _text;
    QString _lastText;
    bool _focused = false;
    bool _taken = false;
};

} // namespace kirt
