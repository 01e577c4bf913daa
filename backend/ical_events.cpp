#include "ical_events.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr qint64 secondsPerDay = 86400;
// A rule that would give more instances than this before the window ends (a minutely rule
// started years ago) is cut there.
constexpr int maxInstancesPerSeries = 100000;

struct ComponentDeleter {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

QDate dateOf(const icaltimetype &time)
{
    return QDate(time.year, time.month, time.day);
}

// An instant in UTC seconds; a date counts from its midnight in UTC, a floating time as UTC.
// (The zone handed to libical is the one the time is written in.)
qint64 secondsOf(const icaltimetype &time)
{
    if (time.is_date)
        return dateOf(time).startOfDay(QTimeZone::utc()).toSecsSinceEpoch();
    return qint64(icaltime_as_timet_with_zone(time, time.zone));
}

// The property's time with its TZID resolved. Zone names the system's zone data knows (the
// IANA names) are read from it: libical keeps those zones once per process, while a VTIMEZONE
// sent with every event (as servers that re-serialise their items do) would have its rules
// expanded again for each event, which costs far more than the rest of reading a calendar.
// Other names are resolved against the calendar's own VTIMEZONEs.
icaltimetype resolvedTime(icalproperty *property, icalcomponent *event)
{
    icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    icalvalue *value = icalproperty_get_value(property);
    if (tzid && value) {
        const icalvalue_kind kind = icalvalue_isa(value);
        if (kind == ICAL_DATETIME_VALUE || kind == ICAL_DATE_VALUE) {
            icaltimetype time = kind == ICAL_DATE_VALUE ? icalvalue_get_date(value) : icalvalue_get_datetime(value);
            if (time.is_date)
                return time;
            if (icaltimezone *zone = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tzid)))
                return icaltime_set_timezone(&time, zone);
        }
    }
    icalcomponent *calendar = icalcomponent_get_parent(event);
    return icalproperty_get_datetime_with_component(property, calendar ? calendar : event);
}

icaltimetype propertyTime(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(event, kind);
    if (!property)
        return icaltime_null_time();
    return resolvedTime(property, event);
}

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString basicUtc(qint64 key, bool date)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(key, QTimeZone::utc());
    return date ? time.toString(u"yyyyMMdd"_s) : time.toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

// How long each occurrence of an event lasts: whole days for all-day events, seconds otherwise.
struct Length {
    bool allDay = false;
    qint64 days = 1;
    qint64 seconds = 0;
};

std::optional<Length> lengthOf(icalcomponent *event, const icaltimetype &start)
{
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
        return std::nullopt;
    Length length;
    length.allDay = start.is_date;
    const icaltimetype end = propertyTime(event, ICAL_DTEND_PROPERTY);
    icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY);
    if (!icaltime_is_null_time(end)) {
        if (length.allDay)
            length.days = std::max<qint64>(1, dateOf(start).daysTo(dateOf(end)));
        else
            length.seconds = std::max<qint64>(0, secondsOf(end) - secondsOf(start));
    } else if (duration) {
        const qint64 seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        if (length.allDay)
            length.days = std::max<qint64>(1, (seconds + secondsPerDay - 1) / secondsPerDay);
        else
            length.seconds = std::max<qint64>(0, seconds);
    }
    return length;
}

bool isTentative(icalcomponent *event, const QString &attendee)
{
    if (icalcomponent_get_status(event) == ICAL_STATUS_TENTATIVE)
        return true;
    if (attendee.isEmpty())
        return false;
    for (icalproperty *property = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); property;
        property = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        QString address = text(icalproperty_get_attendee(property));
        if (address.startsWith(u"mailto:"_s, Qt::CaseInsensitive))
            address = address.mid(7);
        if (address.compare(attendee, Qt::CaseInsensitive) != 0)
            continue;
        icalparameter *partstat = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
        if (partstat && icalparameter_get_partstat(partstat) == ICAL_PARTSTAT_TENTATIVE)
            return true;
    }
    return false;
}

bool isCancelled(icalcomponent *event)
{
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

struct Window {
    qint64 start;
    qint64 end;
};

// One occurrence starting at start, with the event's texts; none when it misses the window.
std::optional<CalendarItem> occurrence(
    icalcomponent *event, const icaltimetype &start, const Length &length, const Window &window)
{
    CalendarItem item;
    item.allDay = length.allDay;
    if (length.allDay) {
        item.startDate = dateOf(start);
        item.endDate = item.startDate.addDays(length.days);
        // A day belongs to different instants in different zones; a day's worth of slack keeps
        // the days at the window's edges, whatever zone the app shows them in.
        const qint64 first = item.startDate.startOfDay(QTimeZone::utc()).toSecsSinceEpoch();
        const qint64 after = item.endDate.startOfDay(QTimeZone::utc()).toSecsSinceEpoch();
        if (first >= window.end + secondsPerDay || after <= window.start - secondsPerDay)
            return std::nullopt;
    } else {
        item.startSecs = secondsOf(start);
        item.endSecs = item.startSecs + length.seconds;
        const bool overlaps = item.startSecs < window.end
            && (item.endSecs > window.start || (item.endSecs == item.startSecs && item.startSecs >= window.start));
        if (!overlaps)
            return std::nullopt;
    }
    item.uid = text(icalcomponent_get_uid(event));
    item.title = text(icalcomponent_get_summary(event));
    item.description = text(icalcomponent_get_description(event));
    item.location = text(icalcomponent_get_location(event));
    return item;
}

// The master event and its overrides of one UID.
struct Series {
    icalcomponent *master = nullptr;
    QList<icalcomponent *> overrides;
};

void collectEvents(icalcomponent *component, QHash<QString, Series> &series, QStringList &order, int &anonymous)
{
    if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
        QString uid = text(icalcomponent_get_uid(component));
        // Events without a UID stand alone; the app gives them an id of its own.
        if (uid.isEmpty())
            uid = u"\n"_s + QString::number(anonymous++);
        if (!series.contains(uid))
            order.append(uid);
        Series &entry = series[uid];
        if (icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY))
            entry.overrides.append(component);
        else if (!entry.master)
            entry.master = component;
        return;
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
        child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        collectEvents(child, series, order, anonymous);
    }
}

void addOccurrence(QList<CalendarItem> &items, std::optional<CalendarItem> item, icalcomponent *event,
    const QString &attendee, const QString &uid)
{
    if (!item)
        return;
    item->tentative = isTentative(event, attendee);
    item->uid = uid;
    items.append(std::move(*item));
}

void expandSeries(const Series &entry, const Window &window, const QString &attendee, QList<CalendarItem> &items)
{
    icalcomponent *master = entry.master;
    const QString uid = text(icalcomponent_get_uid(master ? master : entry.overrides.first()));
    const auto instanceUid = [&](qint64 key, bool date) -> QString { return uid + u'_' + basicUtc(key, date); };

    QSet<qint64> excluded;
    if (master) {
        if (isCancelled(master))
            return;
        for (icalproperty *property = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); property;
            property = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
            excluded.insert(secondsOf(resolvedTime(property, master)));
        }
    }
    QSet<qint64> overridden;
    for (icalcomponent *override : entry.overrides) {
        const icaltimetype recurrenceId = propertyTime(override, ICAL_RECURRENCEID_PROPERTY);
        if (icaltime_is_null_time(recurrenceId))
            continue;
        const qint64 key = secondsOf(recurrenceId);
        overridden.insert(key);
        if (excluded.contains(key) || isCancelled(override))
            continue;
        const icaltimetype start = propertyTime(override, ICAL_DTSTART_PROPERTY);
        const std::optional<Length> length = lengthOf(override, start);
        if (length) {
            addOccurrence(items, occurrence(override, start, *length, window), override, attendee,
                instanceUid(key, recurrenceId.is_date));
        }
    }
    if (!master)
        return;

    const icaltimetype start = propertyTime(master, ICAL_DTSTART_PROPERTY);
    const std::optional<Length> length = lengthOf(master, start);
    if (!length)
        return;
    icalproperty *rule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
    if (!rule) {
        addOccurrence(items, occurrence(master, start, *length, window), master, attendee, uid);
        return;
    }
    icalrecur_iterator *iterator = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
    if (!iterator)
        return;
    const qint64 lastStart = length->allDay ? window.end + secondsPerDay : window.end;
    for (int count = 0; count < maxInstancesPerSeries; ++count) {
        icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        if (!next.is_date)
            next.zone = start.zone;
        const qint64 key = secondsOf(next);
        if (key >= lastStart)
            break;
        if (excluded.contains(key) || overridden.contains(key))
            continue;
        addOccurrence(items, occurrence(master, next, *length, window), master, attendee,
            instanceUid(key, next.is_date));
    }
    icalrecur_iterator_free(iterator);
}

} // namespace

qint64 CalendarItem::sortKey() const
{
    return allDay ? startDate.startOfDay(QTimeZone::utc()).toSecsSinceEpoch() : startSecs;
}

QJsonObject CalendarItem::toJson() const
{
    const auto instant = [](qint64 secs) {
        return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
    };
    QJsonObject object {
        {u"title"_s, title},
        {u"start_time"_s, allDay ? startDate.toString(u"yyyyMMdd"_s) : instant(startSecs)},
        {u"end_time"_s, allDay ? endDate.toString(u"yyyyMMdd"_s) : instant(endSecs)},
        {u"is_all_day"_s, allDay},
        {u"is_tentative"_s, tentative},
    };
    if (!uid.isEmpty())
        object.insert(u"uid"_s, uid);
    if (!description.isEmpty())
        object.insert(u"description"_s, description);
    if (!location.isEmpty())
        object.insert(u"location"_s, location);
    return object;
}

QList<CalendarItem> calendarItems(
    const QList<QByteArray> &calendars, qint64 windowStartSecs, qint64 windowEndSecs, const QString &attendee)
{
    // A malformed text is skipped, never the end of the server.
    icalerror_set_errors_are_fatal(0);
    std::vector<ComponentPtr> roots;
    QHash<QString, Series> series;
    QStringList order;
    int anonymous = 0;
    for (const QByteArray &calendar : calendars) {
        ComponentPtr root(icalparser_parse_string(calendar.constData()));
        if (!root)
            continue;
        collectEvents(root.get(), series, order, anonymous);
        roots.push_back(std::move(root));
    }
    const Window window {windowStartSecs, windowEndSecs};
    QList<CalendarItem> items;
    for (const QString &key : order)
        expandSeries(series.value(key), window, attendee, items);
    std::stable_sort(items.begin(), items.end(),
        [](const CalendarItem &a, const CalendarItem &b) { return a.sortKey() < b.sortKey(); });
    return items;
}

} // namespace kirt::backend
