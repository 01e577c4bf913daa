#pragma once

#include "time_rail_rules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class ClockTimer;

// Everything the time rail shows, read from the application state on every notification and
// every 30 seconds, so the now marker and the free time move on. Moves the shown day and starts
// the calendar sync only through the application state.
class TimeRailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's width: narrower than 720 gives the compact rail.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    // The band's width, which the view lays out; the band is laid out anew when it changes.
    Q_PROPERTY(double bandWidth READ bandWidth WRITE setBandWidth NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY changed)
    Q_PROPERTY(double dateBoxWidth READ dateBoxWidth NOTIFY changed)
    Q_PROPERTY(QString rangeLabel READ rangeLabel NOTIFY changed)
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    Q_PROPERTY(QString meetingText READ meetingText NOTIFY changed)
    Q_PROPERTY(QString paceText READ paceText NOTIFY changed)
    Q_PROPERTY(bool showPace READ showPace NOTIFY changed)
    Q_PROPERTY(QString summaryTooltip READ summaryTooltip NOTIFY changed)
    // Maps of "label", "color" and "tooltip".
    Q_PROPERTY(QVariantList badges READ badges NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString syncTooltip READ syncTooltip NOTIFY changed)
    Q_PROPERTY(QString rangeTooltip READ rangeTooltip NOTIFY changed)
    Q_PROPERTY(QString previousTooltip READ previousTooltip NOTIFY changed)
    Q_PROPERTY(QString nextTooltip READ nextTooltip NOTIFY changed)
    Q_PROPERTY(QStringList hourLabels READ hourLabels NOTIFY changed)
    Q_PROPERTY(int labelHeight READ labelHeight NOTIFY changed)
    Q_PROPERTY(int bandHeight READ bandHeight NOTIFY changed)
    // Band, labels and the line between them.
    Q_PROPERTY(int railHeight READ railHeight NOTIFY changed)
    Q_PROPERTY(int meetingCount READ meetingCount NOTIFY changed)

public:
    explicit TimeRailModel(QObject *parent = nullptr);
    ~TimeRailModel() override;

    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);
    double bandWidth() const { return _bandWidth; }
    void setBandWidth(double width);
    bool compact() const;
    QString dateLabel() const;
    double dateBoxWidth() const { return compact() ? 88 : 150; }
    QString rangeLabel() const { return railRangeLabel(_startHour, _endHour); }
    QString freeText() const { return _summary.freeText; }
    QString meetingText() const { return _summary.meetingText; }
    QString paceText() const { return _summary.paceText; }
    bool showPace() const { return !_summary.paceText.isEmpty(); }
    QString summaryTooltip() const { return _summary.tooltip; }
    QVariantList badges() const;
    bool syncing() const { return _syncing; }
    QString syncTooltip() const;
    QString rangeTooltip() const;
    QString previousTooltip() const;
    QString nextTooltip() const;
    QStringList hourLabels() const { return railHourLabels(_startHour, spanHours()); }
    int labelHeight() const { return _labelHeight; }
    int bandHeight() const { return railBandHeight(_blocks); }
    int railHeight() const { return bandHeight() + _labelHeight + 1; }
    int meetingCount() const { return int(_dayMeetings.size()); }

    int spanHours() const { return railSpanHours(_startHour, _endHour); }
    const QList<RailBlock> &blocks() const { return _blocks; }
    const RailBandLayout &bandLayout() const { return _layout; }
    bool german() const { return _german; }

    // The tooltip of what lies under a point of the band: a meeting, else the work hours.
    Q_INVOKABLE QString tooltipAt(double x, double y) const;
    // Opens the meeting under a point of the band; false when there is none.
    Q_INVOKABLE bool tapAt(double x, double y);
    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    Q_INVOKABLE void backToToday();
    // Starts the sync of every calendar, unless one is running.
    Q_INVOKABLE void syncCalendars();
    // Adds the meeting as an open task on the board, as the plain meeting window's add button
    // does (addMeetingTask), without waiting for the store.
    // The meeting as the request of meetingDetailsRequested carries it.
    Q_INVOKABLE void addMeetingAsTask(const QVariant &meeting);

    // Reads the state anew; the view's tick and the state's notices call it.
    void refresh();

signals:
    void changed();
    // Only the width switch between layouts, so that the layout is not chosen again while the
    // band of the new one reports its width.
    void compactChanged();
    // The band's drawing changed.
    void bandChanged();
    // A meeting of the rail was tapped. The request carries the "meeting" (a Meeting) and,
    // when the meeting stands for a synced Microsoft 365 or Google event, that "event" (a
    // CalendarEventItem): the event window shows the event, the plain meeting window the
    // meeting, whose add button calls addMeetingAsTask.
    void meetingDetailsRequested(const QVariantMap &request);

private:
    void layOut();

    double _windowWidth = 1280;
    double _bandWidth = 0;
    bool _german = false;
    QDate _day;
    int _startHour = 0;
    int _endHour = 24;
    int _workStartHour = 8;
    int _workEndHour = 18;
    std::optional<qint64> _nowMinute;
    int _labelHeight = 11;
    bool _syncing = false;
    QList<Meeting> _dayMeetings;
    QList<RailBlock> _blocks;
    RailBandLayout _layout;
    RailSummary _summary;
    QList<RailSourceBadge> _badges;
    QPointer<ClockTimer> _tick;
};

// The add-as-task rule of the plain meeting window: the meeting becomes an open task on the
// board, spotlighted; "… is on your board" shows once it is stored, a failure shows only the
// state's own error.
QCoro::Task<void> addMeetingTask(Meeting meeting);

} // namespace kirt

