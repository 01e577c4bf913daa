#pragma once

#include "functions/rail_layout.h"
#include "models/calendar_event_item.h"
#include "models/meeting.h"
#include "models/node.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kirt {

struct CalendarAccount;
struct GoogleConnection;
struct M365Connection;

// The time rail in the board's header: the shown day's meetings over the hours of the
// workspace's rail range. Everything it shows is derived here from plain values, so the view
// only paints and places what these rules give.

// The hours the rail covers: the end less the start, at least 1 and at most 24.
int railSpanHours(int startHour, int endHour);
// "24h" for the whole day, else "8–18h" (en dash).
QString railRangeLabel(int startHour, int endHour);
// The span + 1 hour labels ("08" … "18"); beyond 16 hours the odd ones stay empty, the first
// and the last excepted.
QStringList railHourLabels(int startHour, int spanHours);
// The summary's compact durations: "45m", "1h", "2h 5m".
QString railDurationText(qint64 minutes);
// The meetings that reach into the local day; one without length belongs to the day it starts.
QList<Meeting> meetingsOfRailDay(const QList<Meeting> &meetings, const QDate &day);
// "Monday, 5. January" (wide) or "Mon, 5. Jan" (compact), in both languages in this order.
QString railDateLabel(const QDate &day, bool compact, bool german);

// The height of the hour labels' row: the label size at the UI scale, plus one.
int railLabelHeight(double textScale);
// The band is 30 high for one lane, 42 for two and 60 for three.
int railBandHeight(const QList<RailBlock> &blocks);

// The band's drawing, in the band's own coordinates (0..width, 0..height).
struct RailBandLayout {
    struct Block {
        QRectF rect;
        // The block's position in the blocks the layout was made from.
        qsizetype index = 0;
        // No lane was left: a thin bar along the bottom edge.
        bool bar = false;
        // The title's size: 10, or 9 in a cluster of three lanes.
        int fontSize = 10;
        friend bool operator==(const Block &, const Block &) = default;
    };

    double width = 0;
    double height = 0;
    // Narrower than 40: nothing is drawn.
    bool empty = true;
    std::optional<QRectF> shadeBefore;
    std::optional<QRectF> shadeAfter;
    std::optional<QRectF> workTint;
    QList<double> halfHourTicks;
    QList<double> hourTicks;
    QList<Block> blocks;
    std::optional<double> nowX;

    // The drawn block under a point, topmost first; -1 for none.
    qsizetype blockAt(const QPointF &point) const;

    friend bool operator==(const RailBandLayout &, const RailBandLayout &) = default;
};

struct RailBandInputs {
    double width = 0;
    // The whole rail's height below the controls: band, labels and the line between.
    double availableHeight = 0;
    int labelHeight = 11;
    int startHour = 0;
    int spanHours = 24;
    int workStartHour = 8;
    int workEndHour = 18;
    // The minute of the day now when the shown day is today; none on other days.
    std::optional<qint64> nowMinuteOfDay;
};

RailBandLayout layoutRailBand(const QList<RailBlock> &blocks, const RailBandInputs &inputs);

// "Title\n09:00 - 09:30", with "Tentative" as a third line when asked and the meeting is.
QString railMeetingTooltip(const Meeting &meeting, bool withTentativeLine, bool german);

// The summary beside the band: free time, meeting time and, with enough pace data, the pace.
struct RailSummary {
    QString freeText;
    QString meetingText;
    // Empty while the pace is not shown.
    QString paceText;
    QString tooltip;
};
// pacePercent: the rounded pace when it is shown, else none.
RailSummary railSummary(qint64 freeMinutes, qint64 meetingMinutes, qsizetype meetingCount,
    std::optional<int> pacePercent, bool german);

// One calendar source shown beside the date.
struct RailSourceBadge {
    QString label;
    QColor color;
    QString tooltip;
    friend bool operator==(const RailSourceBadge &, const RailSourceBadge &) = default;
};
// In the order CalDAV, M365, Google, each only when it has something shown in the workspace.
// The CalDAV accounts and Google connections are those shown in the workspace's calendar.
QList<RailSourceBadge> railSourceBadges(const QList<CalendarAccount> &caldav,
    const std::optional<M365Connection> &m365, bool m365Shown, const QList<GoogleConnection> &google);

// The synced Microsoft 365 or Google event a meeting stands for: the first whose id is the
// meeting's, or whose source uid is the meeting's uid (Microsoft 365 events first).
std::optional<CalendarEventItem> syncedEventForMeeting(const Meeting &meeting,
    const QList<CalendarEventItem> &m365Events, const QList<CalendarEventItem> &googleEvents);

// The open task a meeting becomes: due on the meeting's day, its length as the estimate (30
// when it has none), its description or an "imported" line as the body.
Node meetingTaskNode(const Meeting &meeting, const QDateTime &now, bool german);

// The rail range after picking a start hour (the end moves past it) or an end hour (the start
// moves before it), as {start, end}.
std::pair<int, int> railRangeAfterStartPick(int startHour, int shownEndHour);
std::pair<int, int> railRangeAfterEndPick(int endHour, int shownStartHour);
// "08:00".
QString railHourText(int hour);

} // namespace kirt
