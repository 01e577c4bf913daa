/*
 * Declares the model that QML feeds with minutes and widths and reads bar segments, figures and
 * shares from. The writable properties are the only stored state; the read-only ones are worked
 * out on each read. All of them share one notify signal, so a new derived property needs no wiring
 * beyond naming that signal. The inputs arrive one at a time, and a reader may see a mix of old
 * and new values between two setters, so the getters must cope with sums that do not match.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// What the day overview shows: the four segments of the proportions bar (unused, meetings,
// tasks, free or excess) on one scale, the figures under it and the share of meetings against
// tasks. The colours follow the theme.
class DailyBandOverviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int windowMinutes READ windowMinutes WRITE setWindowMinutes NOTIFY changed)
    Q_PROPERTY(int meetingMinutes READ meetingMinutes WRITE setMeetingMinutes NOTIFY changed)
    Q_PROPERTY(int taskMinutes READ taskMinutes WRITE setTaskMinutes NOTIFY changed)
    Q_PROPERTY(int airMinutes READ airMinutes WRITE setAirMinutes NOTIFY changed)
    Q_PROPERTY(int overMinutes READ overMinutes WRITE setOverMinutes NOTIFY changed)
    Q_PROPERTY(int unusedMinutes READ unusedMinutes WRITE setUnusedMinutes NOTIFY changed)
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(bool german READ german WRITE setGerman NOTIFY changed)
    Q_PROPERTY(bool fits READ fits NOTIFY changed)
    Q_PROPERTY(int shownUnusedMinutes READ shownUnusedMinutes NOTIFY changed)
    // Four segments, in bar order: unused, meetings, tasks, free or excess.
    Q_PROPERTY(QVariantList segmentWidths READ segmentWidths NOTIFY changed)
    Q_PROPERTY(QVariantList segmentGaps READ segmentGaps NOTIFY changed)
    Q_PROPERTY(QColor meetingsColor READ meetingsColor NOTIFY changed)
    Q_PROPERTY(QColor tasksColor READ tasksColor NOTIFY changed)
    Q_PROPERTY(QColor lastColor READ lastColor NOTIFY changed)
    Q_PROPERTY(QColor hatchLineColor READ hatchLineColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor NOTIFY changed)
    // One map per figure: value, label, color, valueColor, hatched.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
    Q_PROPERTY(bool showShare READ showShare NOTIFY changed)
    Q_PROPERTY(int meetingsPercent READ meetingsPercent NOTIFY changed)
    Q_PROPERTY(int tasksPercent READ tasksPercent NOTIFY changed)
    Q_PROPERTY(bool showShareGap READ showShareGap NOTIFY changed)
    Q_PROPERTY(bool showMeetingsPart READ showMeetingsPart NOTIFY changed)
    Q_PROPERTY(bool showTasksPart READ showTasksPart NOTIFY changed)
    Q_PROPERTY(QString meetingsLabel READ meetingsLabel NOTIFY changed)
    Q_PROPERTY(QString tasksLabel READ tasksLabel NOTIFY changed)
    // At least 620 px: the share box stands at the right end of the figures' row.
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
public:
    static constexpr double kWideFrom = 620;
    // In the unit of barWidth. It is both the size of a gap and the width a segment must exceed to
    // get one.
    static constexpr double kSegmentGap = 2;

    explicit DailyBandOverviewModel(QObject *parent = nullptr);

    int windowMinutes() const { return _window; }
    void setWindowMinutes(int minutes);
    int meetingMinutes() const { return _meetings; }
    void setMeetingMinutes(int minutes);
    int taskMinutes() const { return _tasks; }
    void setTaskMinutes(int minutes);
    int airMinutes() const { return _air; }
    void setAirMinutes(int minutes);
    int overMinutes() const { return _over; }
    void setOverMinutes(int minutes);
    int unusedMinutes() const { return _unused; }
    void setUnusedMinutes(int minutes);
    double barWidth() const { return _barWidth; }
    void setBarWidth(double width);
    double availableWidth() const { return _availableWidth; }
    void setAvailableWidth(double width);
    bool german() const { return _german; }
    void setGerman(bool german);

    // Zero excess fits; one minute of it already does not.
    bool fits() const { return _over < 1; }
    // The free time when the day fits, else the excess.
    int lastMinutes() const { return fits() ? _air : _over; }
    // The unused time cut down to what the other segments leave free; unusedMinutes returns the
    // value as set.
    int shownUnusedMinutes() const;
    // Widths and gaps are both built from this list, so equal indexes mean the same segment. A
    // change of order here must be matched by whoever reads those lists.
    QList<int> segmentMinutes() const;
    // The number of minutes that the whole bar width stands for.
    double scale() const;
    // The widths need not fill the bar: 400 minutes on a scale of 480 cover 250 of 300 px.
    QVariantList segmentWidths() const;
    QVariantList segmentGaps() const;
    QColor meetingsColor() const;
    QColor tasksColor() const;
    QColor lastColor() const;
    QColor hatchLineColor() const;
    QColor trackColor() const;
    QVariantList figures() const;
    // A share needs both sides; with only meetings or only tasks there is nothing to compare.
    bool showShare() const { return _meetings >= 1 && _tasks > 0; }
    int meetingsPercent() const;
    // Taken as the remainder rather than rounded on its own, so the two always add up to 100. One
    // minute of meetings and seven of tasks give 13 and 87, where separate rounding would give 13
    // and 88.
    int tasksPercent() const { return 100 - meetingsPercent(); }
    // Goes by the rounded share, not the minutes: 1 minute of meetings against 400 of tasks rounds
    // to 0, so the meetings part and the gap both disappear although showShare is true.
    bool showShareGap() const { return meetingsPercent() > 0 && meetingsPercent() < 100; }
    bool showMeetingsPart() const { return meetingsPercent() > 0; }
    bool showTasksPart() const { return meetingsPercent() < 100; }
    QString meetingsLabel() const;
    QString tasksLabel() const;
    // The limit itself counts as wide.
    bool wide() const { return _availableWidth >= kWideFrom; }

signals:
    void changed();

private:
    void set(int &field, int value);

    int _window = 0;
    int _meetings = 0;
    int _tasks = 0;
    int _air = 0;
    // Free time and excess are kept side by side, and lastMinutes picks one; as soon as _over
    // reaches 1, _air no longer affects the bar.
    int _over = 0;
    int _unused = 0;
    // Until a width is set, all segments have width 0 and no gaps.
    double _barWidth = 0;
    double _availableWidth = 0;
    bool _german = true;
};

} // namespace kirt
