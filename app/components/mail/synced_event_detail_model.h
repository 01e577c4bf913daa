#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
struct CalendarEventItem;

// The window of one synced Google or Microsoft 365 event: its texts and the button that adds
// it as a task. It keeps the event it was opened with; later changes of the event do not show.
class SyncedEventDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY changed)
    Q_PROPERTY(bool hasEvent READ hasEvent NOTIFY changed)
    Q_PROPERTY(QColor brandColor READ brandColor NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString sourceLine READ sourceLine NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(bool showDuration READ showDuration NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString organizerLine READ organizerLine NOTIFY changed)
    Q_PROPERTY(bool recurring READ recurring NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString sourceUid READ sourceUid NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    Q_PROPERTY(bool hasWebLink READ hasWebLink NOTIFY changed)
    Q_PROPERTY(QString openLabel READ openLabel NOTIFY changed)
    Q_PROPERTY(bool linkedTask READ linkedTask NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY changed)
    Q_PROPERTY(QString buttonIcon READ buttonIcon NOTIFY changed)

public:
    explicit SyncedEventDetailModel(QObject *parent = nullptr);
    ~SyncedEventDetailModel() override;

    QString eventId() const;
    // Takes the event of that id among the synced Microsoft 365 and Google events, once.
    void setEventId(const QString &id);
    void setEvent(const CalendarEventItem &event);

    bool hasEvent() const { return _event != nullptr; }
    bool isGoogle() const;
    QColor brandColor() const;
    QString title() const;
    QString sourceLine() const;
    QString timeText() const;
    bool showDuration() const;
    QString durationText() const;
    QString location() const;
    QString organizerLine() const;
    bool recurring() const;
    QString source() const;
    QString sourceUid() const;
    QString subject() const;
    bool hasWebLink() const;
    QString openLabel() const;
    bool linkedTask() const;
    bool creating() const { return _creating; }
    QString buttonLabel() const;
    QColor buttonColor() const;
    // None while the spinner stands in its place.
    QString buttonIcon() const;

    // Opens the event's page with the desktop's handler (web and mail addresses only).
    Q_INVOKABLE void openWebLink();
    // The main button: the already-linked notice, or the conversion. Nothing while it runs.
    Q_INVOKABLE void activate();

    // The conversion; true when a task came back (the window then closes).
    QCoro::Task<bool> convert();

signals:
    void changed();
    // The task was made: the window closes.
    void closeRequested();

private:
    AppState &state() const { return *_state; }

    QPointer<AppState> _state;
    std::unique_ptr<CalendarEventItem> _event;
    bool _creating = false;
};

} // namespace kirt
