#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace kirt {

class AppState;
struct Meeting;

// The window of one CalDAV meeting: the texts it shows, taken from the meeting it was opened
// with. Making a task of it is the caller's operation, which the window only calls.
class MeetingDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingId READ meetingId WRITE setMeetingId NOTIFY changed)
    Q_PROPERTY(bool hasMeeting READ hasMeeting NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
    Q_PROPERTY(bool tentative READ tentative NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)

public:
    explicit MeetingDetailModel(QObject *parent = nullptr);
    ~MeetingDetailModel() override;

    QString meetingId() const;
    // Takes the meeting of that id among the calendar's meetings, once.
    void setMeetingId(const QString &id);
    void setMeeting(const Meeting &meeting);

    bool hasMeeting() const { return _meeting != nullptr; }
    QColor color() const;
    QString title() const;
    // The name of the meeting's CalDAV account, among all of them; "Calendar" without one.
    QString accountName() const;
    bool tentative() const;
    QString timeText() const;
    QString durationText() const;
    QString location() const;
    QString description() const;

signals:
    void changed();

private:
    QPointer<AppState> _state;
    std::unique_ptr<Meeting> _meeting;
};

} // namespace kirt
