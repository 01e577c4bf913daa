#pragma once

#include "functions/day_review.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
class DayReviewNoteModel;

// The timeline of a day's planning as one line: "ahead +3 · 09:15 +1 −1 · 14:00 −2".
QString dayReviewTimelineText(const QList<DayReviewStep> &steps, bool isGerman);

// One open task's state key in the review: done elsewhere, carried over, parked, or none while
// the review can still act on it.
std::optional<QString> dayReviewOpenStateKey(const Node &node, const DayLogEntry &entry);

// The view model of the day review panel and its card: which day is reviewed (the due one or
// the one the user stepped to), every line the card shows of it, and the card's actions, each
// handed to the application state.
class DayReviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("components/day_review/day_review_note_model.h")
    Q_PROPERTY(bool hasDay READ hasDay NOTIFY changed)
    Q_PROPERTY(QString isoDay READ isoDay NOTIFY changed)
    Q_PROPERTY(bool past READ past NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY changed)
    Q_PROPERTY(QColor nextColor READ nextColor NOTIFY changed)
    Q_PROPERTY(QColor actionIconColor READ actionIconColor NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString minutesLine READ minutesLine NOTIFY changed)
    Q_PROPERTY(QString timelineLine READ timelineLine NOTIFY changed)
    Q_PROPERTY(QVariantList donePlannedRows READ donePlannedRows NOTIFY changed)
    Q_PROPERTY(QVariantList doneBesidesRows READ doneBesidesRows NOTIFY changed)
    Q_PROPERTY(QVariantList openRows READ openRows NOTIFY changed)
    Q_PROPERTY(QVariantList rescheduledRows READ rescheduledRows NOTIFY changed)
    Q_PROPERTY(QString rescheduledTitle READ rescheduledTitle NOTIFY changed)
    // The card's note field, whose text is saved before the day is closed.
    Q_PROPERTY(kirt::DayReviewNoteModel *noteModel READ noteModel WRITE setNoteModel NOTIFY noteModelChanged)

public:
    explicit DayReviewModel(QObject *parent = nullptr);
    ~DayReviewModel() override;

    // The state the panel reads and changes; the process's own unless set.
    void setState(AppState *state);
    AppState &state() const;

    DayReviewNoteModel *noteModel() const { return _noteModel; }
    void setNoteModel(DayReviewNoteModel *note);

    QDate today() const;
    // The reviewed day: the chosen one, else the due one unless hidden; none shows the link.
    std::optional<QDate> shownDay() const;
    bool hasDay() const { return shownDay().has_value(); }
    QDate day() const { return shownDay().value_or(QDate()); }
    QString isoDay() const { return day().toString(Qt::ISODate); }
    bool past() const;
    QString title() const;
    bool closed() const;
    // Stepping forward only looks back at a past day; today's card has no day after it.
    bool nextEnabled() const { return past(); }
    QColor nextColor() const;
    // The primary colour, or the text colour in the grayscale preset.
    QColor actionIconColor() const;
    bool empty() const;
    // Empty when the review is empty.
    QString minutesLine() const;
    // Empty when the review is empty or nothing was planned during the day.
    QString timelineLine() const;
    // Rows as maps: "id", "title", "icon", "carried", "carriedText", "carriedWarning", "carriedColor",
    // "stateText", "actions" (each "kind", "label", "icon").
    QVariantList donePlannedRows() const;
    QVariantList doneBesidesRows() const;
    QVariantList openRows() const;
    QVariantList rescheduledRows() const;
    QString rescheduledTitle() const;

    // The link: opens today's card even when nothing is due.
    Q_INVOKABLE void openToday();
    // Loads the day before the shown one and moves there once it is loaded; a step that a
    // newer step overtook changes nothing.
    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    Q_INVOKABLE void hide();
    // Saves the note, records the closing time of the shown day and hides the card.
    Q_INVOKABLE void closeDay();
    Q_INVOKABLE void reopen();
    // An open task's action: "carry", "park" or "done".
    Q_INVOKABLE void act(const QString &kind, const QString &nodeId);

signals:
    void changed();
    void noteModelChanged();

private:
    QCoro::Task<void> _stepTo(QDate target, quint64 step);
    void _choose(std::optional<QDate> day);
    bool _german() const;
    DayReview _review() const;
    QVariantMap _row(const Node &node, const QString &icon, qint64 carried) const;

    QPointer<AppState> _state;
    QPointer<DayReviewNoteModel> _noteModel;
    std::optional<QDate> _chosenDay;
    bool _dismissed = false;
    // Counts the user's steps between days, so that a slow load never undoes a later step.
    quint64 _step = 0;
};

} // namespace kirt
