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
// A time zone with more observances or dates than this is no zone of this world; it is left
// out and the times that name it read as floating.
constexpr int maxObservances = 50;
constexpr int maxObservanceDates = 500;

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

// A series spent its own budget: it is cut where it stands.
struct SeriesCut { };

// Spends the budget's steps and time; throws once either is gone (SeriesCut when only the
// series' own share is).
class Spender {
public:
    explicit Spender(ExpansionBudget &budget) : _budget(budget) { }
    void beginSeries()
    {
        _seriesOccurrences = _budget.seriesOccurrences;
        _seriesSteps = _budget.seriesSteps;
    }
    void step()
    {
        if (--_seriesSteps < 0)
            throw SeriesCut {};
        if (--_budget.steps < 0)
            throw CalendarLimitError(u"calendar_too_complex"_s);
        // The clock is read every few hundred steps only.
        if ((++_sinceCheck & 0xff) == 0 && _budget.deadline.hasExpired())
            throw CalendarLimitError(u"expansion_time_exceeded"_s);
    }
    void occurrence()
    {
        if (--_seriesOccurrences < 0)
            throw SeriesCut {};
        if (--_budget.occurrences < 0)
            throw CalendarLimitError(u"too_many_occurrences"_s);
    }
    qint64 stepsLeft() const { return _budget.steps; }
    qint64 seriesStepsLeft() const { return _seriesSteps; }

private:
    ExpansionBudget &_budget;
    qint64 _seriesOccurrences = 0;
    qint64 _seriesSteps = 0;
    quint32 _sinceCheck = 0;
};

// Walks the tree with a stack of its own, so no nesting can exhaust the thread's stack.
void collectEvents(icalcomponent *root, QHash<QString, Series> &series, QStringList &order, int &anonymous)
{
    QList<icalcomponent *> stack {root};
    while (!stack.isEmpty()) {
        icalcomponent *component = stack.takeLast();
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
            continue;
        }
        // Children in reverse, so that they are taken in their written order.
        QList<icalcomponent *> children;
        for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
            child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
            children.append(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.append(*it);
    }
}

// The deepest nesting of BEGIN lines in an iCalendar text, read before libical builds (and
// later frees, recursively) its tree. Folded lines are joined as the format says.
int componentDepth(const QByteArray &text)
{
    int depth = 0;
    int deepest = 0;
    qsizetype at = 0;
    const qsizetype size = text.size();
    QByteArray line;
    const auto take = [&](const QByteArray &logical) {
        if (logical.size() >= 6 && qstrnicmp(logical.constData(), "BEGIN:", 6) == 0)
            deepest = std::max(deepest, ++depth);
        else if (logical.size() >= 4 && qstrnicmp(logical.constData(), "END:", 4) == 0)
            depth = std::max(0, depth - 1);
    };
    while (at < size) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = size;
        qsizetype stop = end;
        if (stop > at && text.at(stop - 1) == '\r')
            --stop;
        const char first = text.at(at);
        // Only the first few characters of a logical line decide; a continuation adds to them.
        const QByteArray piece = text.mid(at, std::min<qsizetype>(stop - at, 8));
        if ((first == ' ' || first == '\t') && stop > at) {
            if (line.size() < 8)
                line += piece.mid(1);
        } else {
            take(line);
            line = piece;
        }
        at = end + 1;
    }
    take(line);
    return deepest;
}

bool allEmpty(const short *values)
{
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

int countOf(const short *values, int size)
{
    int count = 0;
    while (count < size && values[count] != ICAL_RECURRENCE_ARRAY_MAX)
        ++count;
    return count;
}

// Time zones change their offsets once or twice a year: yearly rules by month and day. Any
// other rule (a minutely one from 1970, say) is dropped, and with it the observance repeats
// no more; a zone that lists absurdly many observances or dates is removed whole.
void tameTimeZones(icalcomponent *root)
{
    // The zones of the calendar, or of each calendar of a text that holds several.
    QList<icalcomponent *> containers {root};
    for (icalcomponent *child = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); child;
        child = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
        containers.append(child);
    QList<QPair<icalcomponent *, icalcomponent *>> zones;
    for (icalcomponent *container : containers) {
        for (icalcomponent *zone = icalcomponent_get_first_component(container, ICAL_VTIMEZONE_COMPONENT); zone;
            zone = icalcomponent_get_next_component(container, ICAL_VTIMEZONE_COMPONENT))
            zones.append(qMakePair(container, zone));
    }
    for (const auto &[container, zone] : zones) {
        int observances = 0;
        int dates = 0;
        for (icalcomponent *observance = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); observance;
            observance = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
            ++observances;
            dates += icalcomponent_count_properties(observance, ICAL_RDATE_PROPERTY);
            QList<icalproperty *> dropped;
            int rules = 0;
            for (icalproperty *rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); rule;
                rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
                const bool yearly = recurrence.freq == ICAL_YEARLY_RECURRENCE && recurrence.interval >= 1
                    && allEmpty(recurrence.by_second) && allEmpty(recurrence.by_minute)
                    && allEmpty(recurrence.by_hour) && allEmpty(recurrence.by_year_day)
                    && allEmpty(recurrence.by_week_no) && allEmpty(recurrence.by_set_pos)
                    && countOf(recurrence.by_day, ICAL_BY_DAY_SIZE) <= 7;
                if (!yearly || ++rules > 1)
                    dropped.append(rule);
            }
            for (icalproperty *rule : dropped) {
                icalcomponent_remove_property(observance, rule);
                icalproperty_free(rule);
            }
        }
        if (observances > maxObservances || dates > maxObservanceDates) {
            icalcomponent_remove_component(container, zone);
            icalcomponent_free(zone);
        }
    }
}

qint64 stepSeconds(icalrecurrencetype_frequency frequency)
{
    switch (frequency) {
    case ICAL_SECONDLY_RECURRENCE:
        return 1;
    case ICAL_MINUTELY_RECURRENCE:
        return 60;
    case ICAL_HOURLY_RECURRENCE:
        return 3600;
    default:
        return 0;
    }
}

// Rules that step finer than hours and then keep only some of those steps (by month, day,
// hour...) can search for years between two instances inside one call of libical, beyond the
// reach of any budget check; they are refused. Plain secondly or minutely rules stay, bounded
// by the steps of the window.
bool searchesWithoutBound(const icalrecurrencetype &rule)
{
    const bool filtered = !allEmpty(rule.by_month) || !allEmpty(rule.by_month_day) || !allEmpty(rule.by_year_day)
        || !allEmpty(rule.by_week_no) || !allEmpty(rule.by_day) || !allEmpty(rule.by_set_pos);
    if (rule.freq == ICAL_SECONDLY_RECURRENCE)
        return filtered || !allEmpty(rule.by_hour) || !allEmpty(rule.by_minute) || !allEmpty(rule.by_second);
    if (rule.freq == ICAL_MINUTELY_RECURRENCE)
        return filtered || !allEmpty(rule.by_hour) || !allEmpty(rule.by_minute);
    return false;
}

void addOccurrence(QList<CalendarItem> &items, std::optional<CalendarItem> item, icalcomponent *event,
    const QString &attendee, const QString &uid, Spender &spender)
{
    if (!item)
        return;
    spender.occurrence();
    item->tentative = isTentative(event, attendee);
    item->uid = uid;
    items.append(std::move(*item));
}

void expandSeries(
    const Series &entry, const Window &window, const QString &attendee, QList<CalendarItem> &items, Spender &spender)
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
                instanceUid(key, recurrenceId.is_date), spender);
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
        addOccurrence(items, occurrence(master, start, *length, window), master, attendee, uid, spender);
        return;
    }
    const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
    if (searchesWithoutBound(recurrence))
        throw CalendarLimitError(u"calendar_too_complex"_s);
    const qint64 lastStart = length->allDay ? window.end + secondsPerDay : window.end;
    // Rules that step by seconds, minutes or hours start at the window rather than at their
    // first instance, which may lie decades back; with a COUNT they must be walked from the
    // start, and the steps before the window count against the budget up front.
    const qint64 step = stepSeconds(recurrence.freq) * std::max<qint64>(1, recurrence.interval);
    std::optional<qint64> skipTo;
    if (step > 0 && !start.is_date) {
        const qint64 first = secondsOf(start);
        const qint64 from = window.start - length->seconds;
        if (recurrence.count > 0 && (lastStart - first) / step > spender.seriesStepsLeft())
            throw SeriesCut {};
        if (recurrence.count > 0 && (lastStart - first) / step > spender.stepsLeft())
            throw CalendarLimitError(u"calendar_too_complex"_s);
        if (recurrence.count == 0 && from > first)
            skipTo = first + (from - first) / step * step;
    }
    icalrecur_iterator *iterator = icalrecur_iterator_new(recurrence, start);
    if (!iterator)
        return;
    const std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator *)> owned(iterator, icalrecur_iterator_free);
    if (skipTo) {
        if (!icaltime_is_null_time(recurrence.until) && secondsOf(recurrence.until) < *skipTo)
            return;
        icaltimetype from = icaltime_from_timet_with_zone(time_t(*skipTo), 0, icaltimezone_get_utc_timezone());
        if (start.zone)
            from = icaltime_convert_to_zone(from, const_cast<icaltimezone *>(start.zone));
        else
            from.zone = nullptr;
        icalrecur_iterator_set_start(iterator, from);
    }
    for (;;) {
        spender.step();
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
            instanceUid(key, next.is_date), spender);
    }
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

CalendarLimitError::CalendarLimitError(const QString &reason) :
    std::runtime_error(reason.toStdString()), reason(reason)
{ }

QList<CalendarItem> calendarItems(const QList<QByteArray> &calendars, qint64 windowStartSecs, qint64 windowEndSecs,
    const QString &attendee, ExpansionBudget budget, QStringList *truncated)
{
    // A malformed text is skipped, never the end of the server.
    icalerror_set_errors_are_fatal(0);
    Spender spender(budget);
    std::vector<ComponentPtr> roots;
    QHash<QString, Series> series;
    QStringList order;
    int anonymous = 0;
    for (const QByteArray &calendar : calendars) {
        if (componentDepth(calendar) > maxComponentDepth)
            continue;
        ComponentPtr root(icalparser_parse_string(calendar.constData()));
        if (!root)
            continue;
        tameTimeZones(root.get());
        collectEvents(root.get(), series, order, anonymous);
        roots.push_back(std::move(root));
    }
    const Window window {windowStartSecs, windowEndSecs};
    QList<CalendarItem> items;
    for (const QString &key : order) {
        const Series entry = series.value(key);
        spender.beginSeries();
        try {
            expandSeries(entry, window, attendee, items, spender);
        } catch (const SeriesCut &) {
            if (truncated) {
                icalcomponent *component = entry.master ? entry.master : entry.overrides.value(0);
                truncated->append(component ? text(icalcomponent_get_uid(component)) : key);
            }
        }
    }
    std::stable_sort(items.begin(), items.end(),
        [](const CalendarItem &a, const CalendarItem &b) { return a.sortKey() < b.sortKey(); });
    return items;
}

} // namespace kirt::backend
