/*
 * Works out what a day rail shows: labels and durations, the day's meetings, block geometry,
 * summaries, source badges and the range after a pick. The functions compute from their arguments
 * and keep nothing between calls, with language and current time passed in. At the centre is
 * layoutRailBand, which converts minutes counted from the rail's start into pixel rectangles, and
 * blockAt finds a block again in that result.
 */
#include "time_rail_rules.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "functions/date_utils.h"
#include "models/calendar_account.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Below this width a band could not show a single block readably.
constexpr double kMinBandWidth = 40;
constexpr double kMinBlockWidth = 28;
constexpr double kBarHeight = 3;
constexpr double kMinBlockHeight = 4;
constexpr qint64 kDefaultTaskEstimate = 30;
const QColor kM365Color {0x00, 0xA4, 0xEF};
const QColor kGoogleColor {0x42, 0x85, 0xF4};

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

// Never returns less than 1, so equal or reversed hours such as 18 to 8 still give a span that can
// be divided by.
int railSpanHours(int startHour, int endHour)
{
    return std::clamp(endHour - startHour, 1, 24);
}

QString railRangeLabel(int startHour, int endHour)
{
    if (startHour == 0 && endHour == 24)
        return u"24h"_s;
    return QString::number(startHour) + u'\u2013' + QString::number(endHour) + u'h';
}

// Returns one entry more than the span has hours. Above 16 hours the odd ones become empty strings
// instead of being left out, so they keep their place in the row. From 7 over 17 hours, 07 stays
// because it is first, 08 and 10 stay as even hours, and 09 is blank.
QStringList railHourLabels(int startHour, int spanHours)
{
    QStringList labels;
    labels.reserve(spanHours + 1);
    for (int i = 0; i <= spanHours; ++i) {
        const int hour = startHour + i;
        const bool keep = spanHours <= 16 || hour % 2 == 0 || i == 0 || i == spanHours;
        labels.append(keep ? twoDigits(hour) : QString());
    }
    return labels;
}

// 45 gives "45m", 120 gives "2h" and 95 gives "1h 35m".
QString railDurationText(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + u'h';
    return QString::number(minutes / 60) + u"h "_s + QString::number(minutes % 60) + u'm';
}

QList<Meeting> meetingsOfRailDay(const QList<Meeting> &meetings, const QDate &day)
{
    const QDateTime dayStart = localMidnight(day);
    // Taken from the next calendar day rather than by adding 24 hours, as a day with a clock
    // change is shorter or longer.
    const QDateTime dayEnd = localMidnight(day.addDays(1));
    QList<Meeting> result;
    for (const Meeting &meeting : meetings) {
        const QDateTime start = meeting.startTime.toLocalTime();
        const QDateTime end = meeting.endTime.toLocalTime();
        // A meeting with a duration belongs to each day it overlaps, so 23:30 to 00:30 counts for
        // both, while one ending exactly at midnight does not reach the next day. Without a
        // positive duration the start alone decides; the overlap test would lose a zero-length
        // meeting at midnight.
        const bool belongs = end > start ? end > dayStart && start < dayEnd : start >= dayStart && start < dayEnd;
        if (belongs)
            result.append(meeting);
    }
    return result;
}

QString railDateLabel(const QDate &day, bool compact, bool german)
{
    if (!day.isValid())
        return {};
    const QString weekday = compact ? weekdayShort(day.dayOfWeek(), german) : weekdayLong(day.dayOfWeek(), german);
    const QString month = compact ? monthShort(day.month(), german) : monthLong(day.month(), german);
    return weekday + u", "_s + QString::number(day.day()) + u". "_s + month;
}

// A scale of 1.25 gives 12.5, rounded up to 13, plus 1, so 14. A scale of zero or less counts as
// 1.
int railLabelHeight(double textScale)
{
    const double scale = textScale > 0 ? textScale : 1;
    return int(std::ceil(10 * scale)) + 1;
}

// Uses the largest lane count among the blocks that sit in a lane; those with a negative column
// are drawn as bars and need no room. Two lanes give 42 and three give 60, while a single lane
// gets 30 rather than the formula's 24.
int railBandHeight(const QList<RailBlock> &blocks)
{
    int lanes = 1;
    for (const RailBlock &block : blocks) {
        if (block.column >= 0)
            lanes = std::max(lanes, block.columns);
    }
    return lanes > 1 ? lanes * 18 + 6 : 30;
}

// Searches from the back because later blocks are painted on top. The result also fits the list
// given to layoutRailBand, which adds one drawn block for each input block in the same order.
qsizetype RailBandLayout::blockAt(const QPointF &point) const
{
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        if (blocks[i].rect.contains(point))
            return i;
    }
    return -1;
}

RailBandLayout layoutRailBand(const QList<RailBlock> &blocks, const RailBandInputs &in)
{
    RailBandLayout layout;
    const double w = in.width;
    layout.width = w;
    // An available height of 44 with labels of 11 leaves 31.4. The band keeps at least 8 pixels,
    // or whatever is available if that is less, and the upper bound of at least 0 keeps the
    // clamp's limits in order.
    layout.height = std::clamp(in.availableHeight - in.labelHeight - 1.6, std::min(8.0, in.availableHeight),
        std::max(in.availableHeight, 0.0));
    // Width and height are already set here, but the layout is not marked as filled, so
    // paintTimeRail skips it.
    if (w < kMinBandWidth)
        return layout;
    layout.empty = false;
    const double h = layout.height;
    const int span = std::max(1, in.spanHours);
    const double spanMinutes = span * 60.0;
    const auto xOf = [&](double minute) { return minute / spanMinutes * w; };

    // Work hours, counted from the rail's start and clipped to the rail.
    const double workFrom = std::clamp((in.workStartHour - in.startHour) * 60.0, 0.0, spanMinutes);
    const double workTo = std::clamp((in.workEndHour - in.startHour) * 60.0, 0.0, spanMinutes);
    // Work hours entirely outside the rail clamp to the same end, and then neither tint nor shade
    // is set. With work from 8 to 18 on a full-day rail 480 wide, the tint runs from 160 to 360.
    if (workFrom < workTo) {
        const double left = xOf(workFrom);
        const double right = xOf(workTo);
        if (left > 0)
            layout.shadeBefore = QRectF(0, 0, left, h);
        if (w - right > 0)
            layout.shadeAfter = QRectF(right, 0, w - right, h);
        layout.workTint = QRectF(left, 0, right - left, h);
    }

    for (int i = 0; i < span; ++i)
        layout.halfHourTicks.append(std::clamp((i + 0.5) / span * w - 0.5, 0.0, w - 1));
    // Both ends get a tick, hence one more than the hours. Ticks are a pixel wide and centred on
    // their hour; the clamp moves the first from -0.5 to 0 and the last from w - 0.5 to w - 1, so
    // they stay whole.
    for (int i = 0; i <= span; ++i)
        layout.hourTicks.append(std::clamp(double(i) / span * w - 0.5, 0.0, w - 1));

    // Keeps at least 4 pixels of a block inside the band, however late it starts.
    const double maxLeft = std::clamp(w - 4, 0.0, w);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const RailBlock &block = blocks[i];
        const int lanes = std::max(1, block.columns);
        // Short meetings are widened: 15 minutes on a ten-hour rail 600 wide would be 15 pixels
        // and become 28. The clamp needs w to be no smaller than kMinBlockWidth, which the check
        // against kMinBandWidth ensures.
        const double width = std::clamp((block.endMin - block.startMin) / spanMinutes * w, kMinBlockWidth, w);
        const double left = std::clamp(xOf(double(block.startMin)), 0.0, maxLeft);
        RailBandLayout::Block drawn;
        drawn.index = i;
        drawn.fontSize = lanes >= 3 ? 9 : 10;
        if (block.column < 0) {
            drawn.bar = true;
            drawn.rect = QRectF(left, h - kBarHeight, width, kBarHeight);
        } else {
            const double gap = lanes >= 2 ? 1 : 0;
            // Leaves 2 pixels above and below the lanes. At a height of 31.4 two lanes are 13.2
            // high each, starting at 2 and 16.2.
            const double laneHeight = (h - 4 - (lanes - 1) * gap) / lanes;
            const double top = block.column * (gap + laneHeight) + 2;
            // With many lanes in a low band the minimum height makes blocks overlap rather than
            // vanish.
            drawn.rect = QRectF(left, top, width, std::max(laneHeight, kMinBlockHeight));
        }
        layout.blocks.append(drawn);
    }

    if (in.nowMinuteOfDay) {
        // Converts from midnight to the rail's start: 9:30 is minute 570, or 90 on a rail starting
        // at 8. A time outside the rail leaves the marker unset, though both ends count as inside.
        const double t = double(*in.nowMinuteOfDay - qint64(in.startHour) * 60);
        if (t >= 0 && t <= spanMinutes)
            layout.nowX = std::clamp(xOf(t) - 1, 0.0, w - 2);
    }
    return layout;
}

QString railMeetingTooltip(const Meeting &meeting, bool withTentativeLine, bool german)
{
    QString text = meeting.title + u'\n' + formatTimeHm(meeting.startTime.toLocalTime()) + u" - "_s
        + formatTimeHm(meeting.endTime.toLocalTime());
    if (withTentativeLine && meeting.isTentative)
        text += u'\n' + AppTranslations::t(u"meeting_tentative_badge"_s, german);
    return text;
}

// For 95 free minutes and one meeting of 60, without a pace, the English tooltip reads "1h 35m
// free · 1 meeting, 1h". A pace replaces the tooltip's opening part but leaves freeText as it is;
// a count of 0 takes the plural.
RailSummary railSummary(qint64 freeMinutes, qint64 meetingMinutes, qsizetype meetingCount,
    std::optional<int> pacePercent, bool german)
{
    RailSummary summary;
    const QString free = railDurationText(freeMinutes);
    summary.freeText = free + (german ? u" frei"_s : u" free"_s);
    summary.meetingText = railDurationText(meetingMinutes);
    QString lead = summary.freeText;
    if (pacePercent) {
        summary.paceText = QString::number(*pacePercent) + u" %"_s;
        lead = AppTranslations::t(
            u"time_rail_free_paced"_s, german, {{u"free"_s, free}, {u"percent"_s, *pacePercent}});
    }
    const bool one = meetingCount == 1;
    const QString noun = german ? (one ? u"Termin"_s : u"Termine"_s) : (one ? u"meeting"_s : u"meetings"_s);
    summary.tooltip = lead + u" · "_s + QString::number(meetingCount) + u' ' + noun + u", "_s + summary.meetingText;
    return summary;
}

QList<RailSourceBadge> railSourceBadges(const QList<CalendarAccount> &caldav,
    const std::optional<M365Connection> &m365, bool m365Shown, const QList<GoogleConnection> &google)
{
    QList<RailSourceBadge> badges;
    QStringList caldavNames;
    // Takes the colour of the first active account and also records that there was one, so
    // inactive accounts alone produce no badge.
    std::optional<QColor> caldavColor;
    for (const CalendarAccount &account : caldav) {
        if (!account.isActive)
            continue;
        if (!caldavColor)
            caldavColor = hexToColor(account.color);
        caldavNames.append(account.name);
    }
    if (caldavColor)
        badges.append({u"CalDAV"_s, *caldavColor, caldavNames.join(u'\n')});
    if (m365 && m365Shown)
        badges.append({u"M365"_s, m365->color ? hexToColor(m365->color, kM365Color) : kM365Color, m365->calendarName()});
    if (!google.isEmpty()) {
        QStringList names;
        for (const GoogleConnection &connection : google)
            names.append(connection.calendarName());
        const GoogleConnection &first = google.first();
        badges.append({u"Google"_s, first.color ? hexToColor(first.color, kGoogleColor) : kGoogleColor,
            names.join(u'\n')});
    }
    return badges;
}

std::optional<CalendarEventItem> syncedEventForMeeting(const Meeting &meeting,
    const QList<CalendarEventItem> &m365Events, const QList<CalendarEventItem> &googleEvents)
{
    // A blank uid names no series, so it never joins a meeting to an event.
    const bool hasUid = meeting.uid && !meeting.uid->isEmpty();
    // Either the id or the series uid is enough, and the first event in list order that fits is
    // taken. The M365 list is searched first and wins when both lists hold a match.
    const auto matches = [&](const CalendarEventItem &event) {
        return event.id == meeting.id || (hasUid && event.sourceUid == *meeting.uid);
    };
    for (const QList<CalendarEventItem> *events : {&m365Events, &googleEvents}) {
        const auto found = std::find_if(events->cbegin(), events->cend(), matches);
        if (found != events->cend())
            return *found;
    }
    return std::nullopt;
}

Node meetingTaskNode(const Meeting &meeting, const QDateTime &now, bool german)
{
    const QDateTime start = meeting.startTime.toLocalTime();
    const QDateTime end = meeting.endTime.toLocalTime();
    // Whole minutes, with the rest dropped: 90 seconds count as 1. Anything under a minute, or an
    // end before the start, falls back to the default estimate below.
    const qint64 minutes = start.msecsTo(end) / 60000;
    Node node;
    node.id = u"task-"_s + QString::number(now.toMSecsSinceEpoch());
    node.title = meeting.title;
    if (meeting.description && !meeting.description->isEmpty())
        node.body = *meeting.description;
    else
        node.body = AppTranslations::t(u"time_rail_imported_from_calendar"_s, german,
            {{u"st"_s, formatTimeHm(start)}, {u"et"_s, formatTimeHm(end)}});
    node.kind = u"task"_s;
    node.facets = {u"task"_s};
    node.stars = 0;
    node.status = u"open"_s;
    node.deferCount = 0;
    node.dueDate = start;
    node.estimateMin = minutes >= 1 ? minutes : kDefaultTaskEstimate;
    node.hold = false;
    node.hardStart = false;
    node.sortOrder = 0;
    node.recurrenceInterval = 1;
    node.recurrenceAnchor = u"due_date"_s;
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    return node;
}

// Moves the end only when the start reaches or passes it. The start must be at most 23, as
// pickStart ensures, for the end to stay after it.
std::pair<int, int> railRangeAfterStartPick(int startHour, int shownEndHour)
{
    const int end = startHour >= shownEndHour ? std::min(startHour + 1, 24) : shownEndHour;
    return {startHour, end};
}

// The mirror case: the end must be at least 1, as pickEnd ensures, so that the start can move to
// the hour before it.
std::pair<int, int> railRangeAfterEndPick(int endHour, int shownStartHour)
{
    const int start = endHour <= shownStartHour ? std::clamp(endHour - 1, 0, 23) : shownStartHour;
    return {start, endHour};
}

QString railHourText(int hour)
{
    return twoDigits(hour) + u":00"_s;
}

} // namespace kirt
