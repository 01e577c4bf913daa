/*
 * Reads items from rows, copies them with changes and writes them out again. One template reader
 * serves both row views and one template writer serves three sinks, so a field is mapped once in
 * each direction and the views and sinks deal only with form. The writer's order of calls matters,
 * because the text sink sends each member straight to the output and needs a closing call
 * afterwards. The reader takes in more than the writer gives back: scores, lanes, facets and work
 * times are read but not written.
 */
#include "models/node.h"

#include "models/json_row_view.h"
#include "models/row_codec.h"
#include "support/clock.h"
#include "support/iso_date.h"
#include "support/json_text_writer.h"
#include "support/ordered_json.h"

#include <QJsonArray>

namespace kirt {

namespace {

// Stands in for a status that is missing when a row is read and for a blank one when it is
// written.
const QString kOpen = QStringLiteral("open");

// The key read first when it is present and not null, else the second.
template<typename Row> QString pick(const Row &row, const QString &first, const QString &second)
{
    // The second key is returned unchecked. When the row has neither key, the read that follows
    // simply finds nothing under it.
    return row.has(first) ? first : second;
}

// The work-on date and the deadline must arrive as text; the date rule then reads it, so a
// present but blank value still means "no date".
template<typename Row> std::optional<QDateTime> textThenDate(const Row &row, const QString &ownKey, const QString &key)
{
    // The key is picked once so that the text check and the date rule look at the same value. A
    // blank "own_due_date" is present and therefore wins: the item has no date, even if "due_date"
    // holds one.
    const QString used = pick(row, ownKey, key);
    const auto text = row::text(row, used);
    if (!text)
        return std::nullopt;
    return row::date(row, used);
}

bool isOneOf(const QString &value, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        // The comparison is exact, so callers pass text that is already in lower case.
        if (value == QStringView(word))
            return true;
    }
    return false;
}

// No value means "leave the field alone", so this form can replace a value but cannot clear one.
// Fields that can be cleared use the form with the unset flag.
template<typename T> void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

// The flag wins over the value: a change that carries both a new value and unset clears the field.
template<typename Field, typename T> void take(Field &field, const std::optional<T> &value, bool unset)
{
    if (unset)
        field.reset();
    else if (value)
        field = value;
}

// One reader for both forms a row arrives in: Qt's JSON values and a parsed page of text.
template<typename Row> Node readNode(const Row &row)
{
    Node n;
    n.id = row::requiredText(row, QStringLiteral("id"));
    n.title = row::requiredText(row, QStringLiteral("title"));
    n.body = row::text(row, QStringLiteral("body"));
    n.kind = row::sharedText(row, QStringLiteral("kind")).value_or(QStringLiteral("task"));
    n.filePath = row::text(row, QStringLiteral("file_path"));
    n.fileName = row::text(row, QStringLiteral("file_name"));
    n.fileMime = row::sharedText(row, QStringLiteral("file_mime"));
    n.fileSize = row::numberToInteger(row, QStringLiteral("file_size"));
    // The kind has to be read before this, because a row without facets gets its kind as the only
    // facet. A row of kind "note" without facets becomes an item with the facets {"note"}.
    if (auto facets = row::textList(row, QStringLiteral("facets")))
        n.facets = std::move(*facets);
    else
        n.facets = QStringList {n.kind};
    // An item's own value is preferred where the row also carries the plain one; "hold" and the
    // two dates follow the same rule. The writer uses only the plain key.
    n.stars = row::wholeNumber(row, pick(row, QStringLiteral("own_stars"), QStringLiteral("stars"))).value_or(0);
    n.status = row::sharedText(row, QStringLiteral("status")).value_or(kOpen);
    n.deferDate = row::date(row, QStringLiteral("defer_date"));
    n.deferCount = row::wholeNumber(row, QStringLiteral("defer_count")).value_or(0);
    n.dueDate = textThenDate(row, QStringLiteral("own_due_date"), QStringLiteral("due_date"));
    n.deadline = textThenDate(row, QStringLiteral("own_deadline"), QStringLiteral("deadline"));
    n.deadlineTime = row::sharedText(row, QStringLiteral("deadline_time"));
    n.estimateMin = row::numberToInteger(row, QStringLiteral("estimate_min"));
    n.nextStepEstimate = row::numberToInteger(row, QStringLiteral("next_step_estimate"));
    n.totalEstimate = row::numberToInteger(row, QStringLiteral("total_estimate"));
    n.laneOverride = row::sharedText(row, QStringLiteral("lane_override"));
    n.hold = row::boolean(row, pick(row, QStringLiteral("own_hold"), QStringLiteral("hold"))).value_or(false);
    n.hardStart = row::boolean(row, QStringLiteral("hard_start")).value_or(false);
    n.parentId = row::text(row, QStringLiteral("parent_id"));
    n.groupId = row::text(row, QStringLiteral("group_id"));
    n.goalId = row::text(row, QStringLiteral("goal_id"));
    n.reminderDays = row::numberToInteger(row, QStringLiteral("reminder_days"));
    n.projectId = row::sharedText(row, pick(row, QStringLiteral("project_id"), QStringLiteral("projectId")));
    n.project = row::sharedText(row, QStringLiteral("project"));
    // The check comes first because the list is dereferenced without a test. A value that is not a
    // list leaves the item's tags at their default.
    if (row::holdsList(row, QStringLiteral("tag_ids")))
        n.tagIds = *row::textList(row, QStringLiteral("tag_ids"));
    n.area = row::sharedText(row, QStringLiteral("area"));
    n.areaId = row::sharedText(row, QStringLiteral("area_id"));
    n.meetingId = row::text(row, QStringLiteral("meeting_id"));
    n.workspaceId = row::sharedText(row, QStringLiteral("workspace_id"));
    n.path = row::text(row, QStringLiteral("path"));
    n.sortOrder = row::numberToReal(row, QStringLiteral("sort_order")).value_or(0.0);
    {
        // The picks are nested from the weakest key to the strongest, so the order of preference
        // is "score", "container_score", "own_score". With a null "score", a "container_score" of
        // 4 and an "own_score" of 7, the first pick gives "container_score", the second keeps it,
        // and 4 is read.
        QString scoreKey = pick(row, QStringLiteral("container_score"), QStringLiteral("own_score"));
        scoreKey = pick(row, QStringLiteral("score"), scoreKey);
        n.dbScore = row::numberToReal(row, scoreKey);
    }
    n.dbLane = row::sharedText(row, QStringLiteral("lane"));
    n.percentile = row::numberToReal(row, pick(row, QStringLiteral("score_percentile"), QStringLiteral("percentile")));
    n.minScore = row::numberToReal(row, QStringLiteral("min_score"));
    n.maxScore = row::numberToReal(row, QStringLiteral("max_score"));
    n.recurrenceFreq = row::sharedText(row, QStringLiteral("recurrence_freq"));
    n.recurrenceInterval = row::numberToInteger(row, QStringLiteral("recurrence_interval")).value_or(1);
    n.recurrenceAnchor = row::sharedText(row, QStringLiteral("recurrence_anchor")).value_or(QStringLiteral("due_date"));
    n.recurrenceUntil = row::date(row, QStringLiteral("recurrence_until"));
    n.seriesId = row::text(row, QStringLiteral("series_id"));
    n.goalStart = row::date(row, QStringLiteral("goal_start"));
    n.goalEnd = row::date(row, QStringLiteral("goal_end"));
    n.goalMode = row::sharedText(row, QStringLiteral("goal_mode"));
    n.goalCurrent = row::numberToReal(row, QStringLiteral("goal_current"));
    n.goalTarget = row::numberToReal(row, QStringLiteral("goal_target"));
    n.goalUnit = row::sharedText(row, QStringLiteral("goal_unit"));
    const auto created = row::date(row, QStringLiteral("created_at"));
    const auto updated = row::date(row, QStringLiteral("updated_at"));
    const auto touched = row::date(row, QStringLiteral("touched_at"));
    // The clock is read once, so all the times missing from a row get the same moment and do not
    // differ by the time between two readings. When the row has all three, the clock is not read.
    if (!created || !updated || !touched) {
        const QDateTime now = clockNow();
        n.createdAt = created.value_or(now);
        n.updatedAt = updated.value_or(now);
        n.touchedAt = touched.value_or(now);
    } else {
        n.createdAt = *created;
        n.updatedAt = *updated;
        n.touchedAt = *touched;
    }
    n.completedAt = row::date(row, QStringLiteral("completed_at"));
    n.startedAt = row::date(row, QStringLiteral("started_at"));
    n.workedMin = row::numberToInteger(row, QStringLiteral("worked_min"));
    n.lastWorkedAt = row::date(row, QStringLiteral("last_worked_at"));
    n.estimateOriginalMin = row::numberToInteger(row, QStringLiteral("estimate_original_min"));
    return n;
}

} // namespace

Node Node::fromJson(const QJsonObject &object)
{
    // Every row is read with over sixty lookups; index it once.
    return readNode(RowView(object));
}

Node Node::fromJsonRow(const JsonRowView &row)
{
    return readNode(row);
}

QList<Node> Node::listFromJsonText(QByteArrayView text)
{
    // The rows and their elements point into the parsed document, so it has to live until the last
    // row has been read.
    const ParsedJson parsed(text);
    simdjson::dom::array rows;
    if (parsed.root().get(rows) != simdjson::SUCCESS)
        throw JsonShapeError("the text is not a list of rows");
    // One memo serves the whole list. It stands outside the loop because each row view holds a
    // pointer to it.
    JsonTextMemo memo;
    QList<Node> nodes;
    // The size only prepares the memory; the loop below decides how many rows are read.
    nodes.reserve(qsizetype(rows.size()));
    for (const simdjson::dom::element element : rows) {
        simdjson::dom::object row;
        // One element that is not an object fails the whole list. The rows read before it are
        // dropped with the exception, so a caller never gets part of a list.
        if (element.get(row) != simdjson::SUCCESS)
            throw JsonShapeError("a row is not an object");
        nodes.append(readNode(JsonRowView(row, &memo)));
    }
    return nodes;
}

// The keys a written row can hold, in the order writeRow puts them. The last seven depend on the
// item: six belong to goals and "workspace_id" needs a text that is not blank. A key added to
// writeRow belongs here too, since the ordered sink takes its reserve from this count. The list is
// built on the first call and shared afterwards.
const QStringList &Node::rowKeys()
{
    static const QStringList keys = {
        QStringLiteral("id"),
        QStringLiteral("title"),
        QStringLiteral("body"),
        QStringLiteral("kind"),
        QStringLiteral("stars"),
        QStringLiteral("status"),
        QStringLiteral("defer_count"),
        QStringLiteral("defer_date"),
        QStringLiteral("due_date"),
        QStringLiteral("deadline"),
        QStringLiteral("deadline_time"),
        QStringLiteral("estimate_min"),
        QStringLiteral("lane_override"),
        QStringLiteral("hold"),
        QStringLiteral("hard_start"),
        QStringLiteral("parent_id"),
        QStringLiteral("group_id"),
        QStringLiteral("goal_id"),
        QStringLiteral("reminder_days"),
        QStringLiteral("project_id"),
        QStringLiteral("project"),
        QStringLiteral("tag_ids"),
        QStringLiteral("area"),
        QStringLiteral("area_id"),
        QStringLiteral("meeting_id"),
        QStringLiteral("recurrence_freq"),
        QStringLiteral("recurrence_interval"),
        QStringLiteral("recurrence_anchor"),
        QStringLiteral("recurrence_until"),
        QStringLiteral("series_id"),
        QStringLiteral("sort_order"),
        QStringLiteral("completed_at"),
        QStringLiteral("created_at"),
        QStringLiteral("updated_at"),
        QStringLiteral("touched_at"),
        QStringLiteral("file_path"),
        QStringLiteral("file_name"),
        QStringLiteral("file_mime"),
        QStringLiteral("file_size"),
        QStringLiteral("goal_start"),
        QStringLiteral("goal_end"),
        QStringLiteral("goal_mode"),
        QStringLiteral("goal_current"),
        QStringLiteral("goal_target"),
        QStringLiteral("goal_unit"),
        QStringLiteral("workspace_id"),
    };
    return keys;
}

namespace {

// A text that a row holds trimmed; none, empty or blank is written as null. The text sink
// writes the trimmed part of the text in place.
struct TrimmedText {
    // Borrowed from the item being written; null stands for no value. The wrapper must not outlive
    // the item or a change to the field.
    const QString *value;
    std::optional<QString> text() const
    {
        if (!value)
            return std::nullopt;
        QString trimmed = value->trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
    }
};

// Takes the address of the text inside the field, so it must be given a field that outlives the
// put, not a temporary.
TrimmedText trimmedText(const CompactOptional<QString> &value)
{
    return {value ? &*value : nullptr};
}

// A moment that a row holds as UTC ISO text, and one that it holds as its local calendar date
// (YYYY-MM-DD); none is written as null. The text sink writes the common cases in place; every
// other case, and the other sinks, go through text().
struct UtcText {
    const QDateTime *moment;
    std::optional<QString> text() const
    {
        return moment ? std::optional<QString>(formatUtcIso(*moment)) : std::nullopt;
    }
};

struct LocalDayText {
    const QDateTime *moment;
    std::optional<QString> text() const
    {
        // The conversion comes before the date is taken, because the day depends on the zone:
        // 23:30 UTC on 4 March is already 5 March where local time is an hour ahead.
        return moment ? std::optional<QString>(formatIsoDate(moment->toLocalTime().date())) : std::nullopt;
    }
};

// For the times an item must have. The pointer is never null here, so the sinks need only one path
// for these and for the optional times.
UtcText asUtc(const QDateTime &moment)
{
    return {&moment};
}

UtcText asUtc(const CompactOptional<QDateTime> &moment)
{
    return {moment ? &*moment : nullptr};
}

LocalDayText asLocalDay(const CompactOptional<QDateTime> &moment)
{
    return {moment ? &*moment : nullptr};
}

// A field that may hold no value: a std::optional or a compact one; a sink writes either as its
// value or as null.
template<typename T>
concept MaybeValue = IsStdOptional<T>::value || IsCompactOptional<T>::value;

// The three forms a row is written in: a QJsonObject for the backend, an ordered object for
// files and stored texts, and the text of that ordered object written straight into a large
// document, since a large board's export writes thousands of rows.
struct JsonSink {
    // QJsonObject sorts its keys, so the order of the puts does not show in this form.
    QJsonObject row;

    void put(const QString &key, const QString &value) { row.insert(key, value); }
    void put(const QString &key, qint64 value) { row.insert(key, value); }
    void put(const QString &key, bool value) { row.insert(key, value); }
    void put(const QString &key, double value) { row.insert(key, value); }
    void put(const QString &key, const QStringList &value) { row.insert(key, QJsonArray::fromStringList(value)); }
    template<MaybeValue Maybe> void put(const QString &key, const Maybe &value)
    {
        // A field without a value is named with null and not left out, so the row tells an empty
        // field from one it does not mention.
        row.insert(key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    }
    // The wrappers turn into an optional text here and then take the path above, which writes null
    // for none.
    void put(const QString &key, const TrimmedText &text) { put(key, text.text()); }
    void put(const QString &key, const UtcText &moment) { put(key, moment.text()); }
    void put(const QString &key, const LocalDayText &moment) { put(key, moment.text()); }
};

struct OrderedSink {
    OrderedJson row = OrderedJson::object();

    // Makes room for the full set of keys at once, including those that only goals use.
    OrderedSink() { row.reserveMembers(Node::rowKeys().size()); }

    // Takes the plain values. For an optional field the constrained template below is the closer
    // match, and for the three wrappers the ordinary overloads win, so neither kind ends up here.
    template<typename T> void put(const QString &key, const T &value) { row.insert(key, OrderedJson(value)); }
    template<MaybeValue Maybe> void put(const QString &key, const Maybe &value)
    {
        row.insert(key, value ? OrderedJson(*value) : OrderedJson());
    }
    void put(const QString &key, const TrimmedText &text) { put(key, text.text()); }
    void put(const QString &key, const UtcText &moment) { put(key, moment.text()); }
    void put(const QString &key, const LocalDayText &moment) { put(key, moment.text()); }
};

constexpr qint64 kMsPerDay = 86400000;
// The Julian day of 1 January 1970.
constexpr qint64 kEpochJulianDay = 2440588;

// A whole number with leading zeros to width digits (0 <= value < 10^width).
char16_t *writePadded(char16_t *at, int value, int width)
{
    // Digits are filled from the right, and the places left over become zeros: 7 with width 3
    // writes 7, then 0, then 0, giving "007". A value with more digits than the width would lose
    // its leading ones.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// Writes a quote and YYYY-MM-DD, the start of both forms of a moment, for years of four digits;
// none for other years, which the general writers treat their own way.
char16_t *writeQuotedDate(char16_t *at, const QDate &date)
{
    // An invalid date gives zero for all three parts, so the check on the year turns it away as
    // well.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // Nothing has been written at this point, so the caller can drop the buffer and take the
    // general way.
    if (year < 1 || year > 9999)
        return nullptr;
    *at++ = u'"';
    at = writePadded(at, year, 4);
    *at++ = u'-';
    at = writePadded(at, month, 2);
    *at++ = u'-';
    return writePadded(at, day, 2);
}

// Writes members straight to the output as they are put, so nothing can be reordered or taken
// back. The opening brace comes with the first member, and end() must follow the last one to close
// the row.
struct TextSink {
    JsonTextWriter &out;
    int indent;
    // The depth of the row's own braces.
    int depth;
    // True until the first member is named. It decides both who opens the brace and whether the
    // writer treats a member as the first.
    bool empty = true;

    void name(const QString &key)
    {
        if (empty)
            out.raw(u'{');
        // The flag is cleared only after this call, which still needs to know whether the member
        // is the first. Members sit one level deeper than the braces.
        out.memberName(key, empty, indent, depth + 1);
        empty = false;
    }
    void end()
    {
        // Without a member no brace has been opened, so both are written together.
        if (empty) {
            out.raw(u"{}");
            return;
        }
        out.newline(indent, depth);
        out.raw(u'}');
    }

    void value(const QString &text) { out.string(text); }
    void value(qint64 number) { out.integer(number); }
    void value(bool flag) { out.boolean(flag); }
    void value(double number) { out.real(number); }
    // Lists are short (the tags of an item): the ordered writer lays them out.
    void value(const QStringList &texts) { OrderedJson(texts).appendJsonText(out, indent, depth + 1); }
    template<MaybeValue Maybe> void value(const Maybe &maybe)
    {
        if (maybe)
            value(*maybe);
        else
            out.null();
    }
    void value(const TrimmedText &text)
    {
        // The view trims without copying the text. A null pointer gives an empty view, so a
        // missing text and a blank one end in the same null.
        const QStringView trimmed = text.value ? QStringView(*text.value).trimmed() : QStringView();
        if (trimmed.isEmpty())
            out.null();
        else
            out.string(trimmed);
    }
    // The UTC text is written from the moment's instant, without a converted copy of the moment
    // or a text in between; moments in a named zone go the general way.
    void value(const UtcText &moment)
    {
        if (moment.moment && moment.moment->isValid() && moment.moment->timeSpec() != Qt::TimeZone) {
            const qint64 ms = moment.moment->toMSecsSinceEpoch();
            // Division rounds toward zero, but a day before 1970 needs rounding down. For -1 ms
            // the quotient is 0 and the remainder -1, so the day becomes -1 and the time of day
            // 86399999 ms: 1969-12-31T23:59:59.999Z.
            qint64 days = ms / kMsPerDay;
            if (ms % kMsPerDay < 0)
                --days;
            // Lies between 0 and 86399999 after the correction above, so it fits an int and the
            // hours stay below 24.
            const int msOfDay = int(ms - days * kMsPerDay);
            // The finished text takes 26 characters with its quotes, because the year is held to
            // four digits.
            char16_t text[32];
            if (char16_t *at = writeQuotedDate(text, QDate::fromJulianDay(days + kEpochJulianDay))) {
                *at++ = u'T';
                // Each part is cut from the same count: 45296789 ms gives 12 hours, 754 minutes of
                // which 34 remain, 45296 seconds of which 56 remain, and 789 ms, so 12:34:56.789.
                at = writePadded(at, msOfDay / 3600000, 2);
                *at++ = u':';
                at = writePadded(at, msOfDay / 60000 % 60, 2);
                *at++ = u':';
                at = writePadded(at, msOfDay / 1000 % 60, 2);
                *at++ = u'.';
                at = writePadded(at, msOfDay % 1000, 3);
                *at++ = u'Z';
                *at++ = u'"';
                // Digits and separators need no escaping, and the quotes are already in the
                // buffer, so the text goes out raw.
                out.raw(QStringView(text, at));
                return;
            }
        }
        // Reached for a missing or invalid moment, a named zone, or a year outside four digits. A
        // missing moment becomes null here.
        value(moment.text());
    }
    // A local time holds its own calendar date.
    void value(const LocalDayText &moment)
    {
        // Other kinds of time may carry a different calendar date from the local one, so they go
        // through text(), which converts first.
        if (moment.moment && moment.moment->isValid() && moment.moment->timeSpec() == Qt::LocalTime) {
            char16_t text[16];
            if (char16_t *at = writeQuotedDate(text, moment.moment->date())) {
                *at++ = u'"';
                out.raw(QStringView(text, at));
                return;
            }
        }
        value(moment.text());
    }

    template<typename T> void put(const QString &key, const T &written)
    {
        // The name must go out before the value, since both are written at once.
        name(key);
        value(written);
    }
};

// The single list of what a row holds and in which order; a field put here reaches all three
// forms. Facets are not written, so an item read back from its own row has only the written kind
// as its facet.
template<typename Sink> void writeRow(const Node &n, Sink &sink)
{
    // The kind comes from the primary facet and not from the kind field, and is one of five words.
    // The status and the goal fields below depend on this written kind, so a row agrees with
    // itself.
    const QString writtenKind = n.rowKind();
    // Notes, links and files have no status: their rows carry null there, whatever the item holds.
    const bool statusless = isOneOf(writtenKind, {u"note", u"link", u"file"});
    const QString anchor = n.recurrenceAnchor.trimmed();

    sink.put(QStringLiteral("id"), n.id);
    sink.put(QStringLiteral("title"), n.title);
    sink.put(QStringLiteral("body"), n.body);
    sink.put(QStringLiteral("kind"), writtenKind);
    sink.put(QStringLiteral("stars"), n.stars);
    sink.put(QStringLiteral("status"),
        statusless ? std::nullopt : std::optional<QString>(n.status.trimmed().isEmpty() ? kOpen : n.status));
    sink.put(QStringLiteral("defer_count"), n.deferCount);
    sink.put(QStringLiteral("defer_date"), asUtc(n.deferDate));
    sink.put(QStringLiteral("due_date"), asUtc(n.dueDate));
    sink.put(QStringLiteral("deadline"), asUtc(n.deadline));
    sink.put(QStringLiteral("deadline_time"), trimmedText(n.deadlineTime));
    sink.put(QStringLiteral("estimate_min"), n.estimateMin);
    sink.put(QStringLiteral("lane_override"), trimmedText(n.laneOverride));
    sink.put(QStringLiteral("hold"), n.hold);
    sink.put(QStringLiteral("hard_start"), n.hardStart);
    sink.put(QStringLiteral("parent_id"), trimmedText(n.parentId));
    sink.put(QStringLiteral("group_id"), trimmedText(n.groupId));
    sink.put(QStringLiteral("goal_id"), trimmedText(n.goalId));
    sink.put(QStringLiteral("reminder_days"), n.reminderDays);
    sink.put(QStringLiteral("project_id"), trimmedText(n.projectId));
    sink.put(QStringLiteral("project"), trimmedText(n.project));
    sink.put(QStringLiteral("tag_ids"), n.tagIds);
    sink.put(QStringLiteral("area"), trimmedText(n.area));
    sink.put(QStringLiteral("area_id"), trimmedText(n.areaId));
    sink.put(QStringLiteral("meeting_id"), trimmedText(n.meetingId));
    sink.put(QStringLiteral("recurrence_freq"), trimmedText(n.recurrenceFreq));
    sink.put(QStringLiteral("recurrence_interval"), n.recurrenceInterval);
    // A blank anchor is written as the same default the reader uses for a missing one.
    sink.put(QStringLiteral("recurrence_anchor"), anchor.isEmpty() ? QStringLiteral("due_date") : anchor);
    // The end of a recurrence, like the two goal dates below, is a calendar day and not an
    // instant, so it is written as the local date without a time.
    sink.put(QStringLiteral("recurrence_until"), asLocalDay(n.recurrenceUntil));
    sink.put(QStringLiteral("series_id"), trimmedText(n.seriesId));
    // "sort_order" is a real in every written row, even when it holds a whole number.
    sink.put(QStringLiteral("sort_order"), n.sortOrder);
    sink.put(QStringLiteral("completed_at"), asUtc(n.completedAt));
    sink.put(QStringLiteral("created_at"), asUtc(n.createdAt));
    sink.put(QStringLiteral("updated_at"), asUtc(n.updatedAt));
    sink.put(QStringLiteral("touched_at"), asUtc(n.touchedAt));
    sink.put(QStringLiteral("file_path"), trimmedText(n.filePath));
    sink.put(QStringLiteral("file_name"), trimmedText(n.fileName));
    sink.put(QStringLiteral("file_mime"), trimmedText(n.fileMime));
    sink.put(QStringLiteral("file_size"), n.fileSize);
    // Rows of other kinds do not name these keys at all, not even with null. An item that stops
    // being a goal keeps the values in memory, but its row no longer carries them.
    if (writtenKind == u"goal") {
        sink.put(QStringLiteral("goal_start"), asLocalDay(n.goalStart));
        sink.put(QStringLiteral("goal_end"), asLocalDay(n.goalEnd));
        sink.put(QStringLiteral("goal_mode"), n.goalModeOrDefault());
        sink.put(QStringLiteral("goal_current"), n.goalCurrent);
        sink.put(QStringLiteral("goal_target"), n.goalTarget);
        sink.put(QStringLiteral("goal_unit"), trimmedText(n.goalUnit));
    }
    // Unlike the other texts, a blank workspace is left out of the row instead of being written as
    // null.
    if (!isBlank(n.workspaceId))
        sink.put(QStringLiteral("workspace_id"), n.workspaceId->trimmed());
}

} // namespace

QJsonObject Node::toJson() const
{
    JsonSink sink;
    writeRow(*this, sink);
    return sink.row;
}

OrderedJson Node::toOrderedJson() const
{
    OrderedSink sink;
    writeRow(*this, sink);
    return sink.row;
}

// Adds the row at the writer's current position. The depth is that of the braces, so a row nested
// in a list is indented to match its surroundings.
void Node::appendJsonText(JsonTextWriter &out, int indent, int depth) const
{
    TextSink sink {out, indent, depth};
    writeRow(*this, sink);
    // Closes the brace that the first member opened; without it the document would stay
    // unbalanced.
    sink.end();
}

// Works on a copy and leaves this item as it is. Changes that are not given keep the old value,
// and that includes the times: the copy gets a new updatedAt or touchedAt only when the change
// names one.
Node Node::copyWith(const NodeChanges &c) const
{
    Node n = *this;
    take(n.id, c.id);
    take(n.title, c.title);
    take(n.body, c.body, c.unsetBody);
    // Keeps the kind and the facets in step when only one is given. Facets {"note", "task"} alone
    // make the kind "note"; an empty list alone leaves the kind as it was. If both are given, each
    // is taken as it stands.
    if (c.kind)
        n.kind = *c.kind;
    else if (c.facets && !c.facets->isEmpty())
        n.kind = c.facets->first();
    // Follows the kind because it may build on it: a change to the kind "goal" alone replaces all
    // old facets with {"goal"}.
    if (c.facets)
        n.facets = *c.facets;
    else if (c.kind)
        n.facets = QStringList {n.kind};
    take(n.stars, c.stars);
    take(n.status, c.status);
    // There is no unset flag for this date, so a change can move it but not clear it. The same
    // holds for the area, the workspace, the goal mode and the recorded work below.
    if (c.deferDate)
        n.deferDate = c.deferDate;
    take(n.deferCount, c.deferCount);
    take(n.dueDate, c.dueDate, c.unsetDueDate);
    take(n.deadline, c.deadline, c.unsetDeadline);
    take(n.estimateMin, c.estimateMin, c.unsetEstimateMin);
    // A change can drop this estimate and the total one, but cannot give them a new value.
    if (c.unsetNextStepEstimate)
        n.nextStepEstimate.reset();
    if (c.unsetTotalEstimate)
        n.totalEstimate.reset();
    take(n.hold, c.hold);
    take(n.hardStart, c.hardStart);
    take(n.parentId, c.parentId, c.unsetParentId);
    take(n.groupId, c.groupId, c.unsetGroupId);
    take(n.goalId, c.goalId, c.unsetGoalId);
    take(n.reminderDays, c.reminderDays, c.unsetReminderDays);
    take(n.projectId, c.projectId, c.unsetProjectId);
    take(n.project, c.project, c.unsetProject);
    take(n.tagIds, c.tagIds);
    if (c.area)
        n.area = c.area;
    if (c.workspaceId)
        n.workspaceId = c.workspaceId;
    take(n.sortOrder, c.sortOrder);
    take(n.dbScore, c.dbScore, c.unsetDbScore);
    take(n.dbLane, c.dbLane, c.unsetDbLane);
    take(n.recurrenceFreq, c.recurrenceFreq, c.unsetRecurrenceFreq);
    take(n.recurrenceInterval, c.recurrenceInterval);
    take(n.recurrenceAnchor, c.recurrenceAnchor);
    take(n.recurrenceUntil, c.recurrenceUntil, c.unsetRecurrenceUntil);
    take(n.goalStart, c.goalStart, c.unsetGoalStart);
    take(n.goalEnd, c.goalEnd, c.unsetGoalEnd);
    if (c.goalMode)
        n.goalMode = c.goalMode;
    take(n.goalCurrent, c.goalCurrent, c.unsetGoalCurrent);
    take(n.goalTarget, c.goalTarget, c.unsetGoalTarget);
    take(n.goalUnit, c.goalUnit, c.unsetGoalUnit);
    take(n.updatedAt, c.updatedAt);
    take(n.touchedAt, c.touchedAt);
    take(n.completedAt, c.completedAt, c.unsetCompletedAt);
    take(n.startedAt, c.startedAt, c.unsetStartedAt);
    if (c.workedMin)
        n.workedMin = c.workedMin;
    if (c.lastWorkedAt)
        n.lastWorkedAt = c.lastWorkedAt;
    if (c.estimateOriginalMin)
        n.estimateOriginalMin = c.estimateOriginalMin;
    return n;
}

// Case and outer blanks do not count, so " Metric " gives "metric". A missing, blank or unknown
// mode gives "subtasks", so callers deal with three words only.
QString Node::goalModeOrDefault() const
{
    if (goalMode) {
        const QString mode = goalMode->trimmed().toLower();
        if (mode == u"manual" || mode == u"metric")
            return mode;
    }
    return QStringLiteral("subtasks");
}

// Asks the primary facet, then the kind, then the remaining facets, and the first known word
// decides. An item whose primary facet is "note" is therefore not a task, even if "task" is among
// its facets.
bool Node::isTaskOrGoal() const
{
    const QString primary = primaryFacet().toLower();
    if (isOneOf(primary, {u"note", u"link", u"file"}))
        return false;
    if (isOneOf(primary, {u"task", u"goal"}))
        return true;
    const QString lowerKind = kind.toLower();
    if (isOneOf(lowerKind, {u"note", u"link", u"file"}))
        return false;
    if (isOneOf(lowerKind, {u"task", u"goal"}))
        return true;
    // Reached only when neither the primary facet nor the kind is a known word. Here one task or
    // goal facet is enough, wherever it stands in the list.
    for (const QString &facet : facets) {
        const QString lower = facet.toLower();
        if (lower == u"task" || lower == u"goal")
            return true;
    }
    return false;
}

// Anything but the four other words counts as a task, including an empty or unknown facet, so a
// written row never carries a kind outside these five.
QString Node::rowKind() const
{
    const QString primary = primaryFacet().trimmed().toLower();
    return isOneOf(primary, {u"goal", u"note", u"link", u"file"}) ? primary : QStringLiteral("task");
}

// This and the two checks below ignore case and outer blanks, as rowKind does, so they agree with
// the kind that is written.
bool Node::isNote() const
{
    return primaryFacet().trimmed().toLower() == u"note";
}
bool Node::isGoal() const
{
    return primaryFacet().trimmed().toLower() == u"goal";
}
bool Node::isFileItem() const
{
    return primaryFacet().trimmed().toLower() == u"file";
}

std::optional<QString> formatDateOnly(const std::optional<QDateTime> &moment)
{
    // No moment gives no value instead of an empty text, so a caller can tell a missing date
    // apart.
    if (!moment)
        return std::nullopt;
    return rowout::dateText(moment).toString();
}

} // namespace kirt
