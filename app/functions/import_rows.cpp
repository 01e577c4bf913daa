#include "functions/import_rows.h"

#include "models/row_codec.h"
#include "support/iso_date.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace kirt::import {

namespace {

const QString kItemPrefix = QStringLiteral("node-imp-");
const QString kProjectPrefix = QStringLiteral("project-imp-");
const QString kTagPrefix = QStringLiteral("tag-imp-");

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

RowWriter::RowWriter()
{
    for (const char *key : {"id", "title", "body", "kind", "stars", "status", "defer_count", "due_date", "deadline",
             "deadline_time", "estimate_min", "hold", "hard_start", "parent_id", "project_id", "area", "sort_order",
             "completed_at", "created_at", "updated_at", "touched_at"})
        _template.insert(QString::fromLatin1(key), QJsonValue::Null);
}

QString RowWriter::utcText(const QDateTime &moment)
{
    if (moment != _lastMoment || _lastText.isEmpty()) {
        _lastMoment = moment;
        _lastText = formatUtcIso(moment);
    }
    return _lastText;
}

QJsonValue RowWriter::midnight(const std::optional<QDate> &day)
{
    if (!day)
        return QJsonValue::Null;
    auto it = _midnights.find(*day);
    if (it == _midnights.end())
        it = _midnights.insert(*day, formatUtcIso(localDateTime(*day, QTime(0, 0))));
    return *it;
}

QJsonObject RowWriter::write(const Item &item)
{
    QJsonObject row = _template;
    row[QStringLiteral("id")] = item.id;
    row[QStringLiteral("title")] = item.title.trimmed();
    row[QStringLiteral("body")] = textOrNull(item.body);
    row[QStringLiteral("kind")] = item.kind;
    row[QStringLiteral("stars")] = item.stars;
    if (item.kind != u"note" && item.kind != u"link")
        row[QStringLiteral("status")] = item.status;
    row[QStringLiteral("defer_count")] = item.deferCount;
    row[QStringLiteral("due_date")] = midnight(item.workOn);
    row[QStringLiteral("deadline")] = midnight(item.deadline);
    row[QStringLiteral("deadline_time")] = textOrNull(item.deadlineTime);
    row[QStringLiteral("estimate_min")] = rowout::orNull(item.estimateMin);
    row[QStringLiteral("hold")] = item.hold;
    row[QStringLiteral("hard_start")] = item.hardStart;
    row[QStringLiteral("parent_id")] = rowout::orNull(item.parentId);
    row[QStringLiteral("project_id")] = rowout::orNull(item.projectId);
    row[QStringLiteral("area")] = textOrNull(item.area);
    row[QStringLiteral("sort_order")] = double(item.sortOrder);
    if (item.completedAt)
        row[QStringLiteral("completed_at")] = utcText(*item.completedAt);
    const QString stamp = utcText(item.time);
    row[QStringLiteral("created_at")] = stamp;
    row[QStringLiteral("updated_at")] = stamp;
    row[QStringLiteral("touched_at")] = stamp;
    return row;
}

QStringList lowered(const QStringList &row)
{
    QStringList out;
    out.reserve(row.size());
    for (const QString &cell : row)
        out.append(cell.trimmed().toLower());
    return out;
}

QString cellAt(const QStringList &row, qsizetype index)
{
    return index >= 0 && index < row.size() ? row[index].trimmed() : QString();
}

qsizetype findColumn(const QStringList &header, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        const qsizetype index = header.indexOf(QStringView(word));
        if (index >= 0)
            return index;
    }
    return -1;
}

bool isTruthy(const QString &text)
{
    const QString word = text.trimmed().toLower();
    return word == u"true" || word == u"yes" || word == u"ja" || word == u"1" || word == u"x";
}

bool needsCsvTextMarker(QChar first)
{
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r'
        || first == u'\'';
}

std::optional<qint64> readWholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A([+-]?)(?:0x([0-9A-Fa-f]+)|([0-9]+))\\z"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 magnitude = match.capturedLength(2) > 0 ? match.capturedView(2).toLongLong(&ok, 16)
                                                         : match.capturedView(3).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return match.capturedView(1) == u"-" ? -magnitude : magnitude;
}

std::optional<QDateTime> readImportDateTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A([+-]?\\d{4,6})-?(\\d{2})-?(\\d{2})"
        "(?:[T ](\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,](\\d+))?)?)?(?: ?([Zz]|[+-]\\d{2}(?::?\\d{2})?))?)?\\z"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    // Digits below a millisecond are dropped.
    const QString fraction = QString(m.captured(7) + QStringLiteral("000")).left(3);
    const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(), m.capturedView(6).toInt(), fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return localDateTime(date, time);
    int offset = 0;
    if (zone != u"Z" && zone != u"z") {
        const QString digits = zone.mid(1).remove(u':');
        offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        if (zone.startsWith(u'-'))
            offset = -offset;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

QString valueTextOf(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    return row::valueText(value).trimmed();
}

QString itemId(const QString &stamp, qint64 n)
{
    return kItemPrefix + stamp + u'-' + QString::number(n);
}
QString projectId(const QString &stamp, qint64 n)
{
    return kProjectPrefix + stamp + u'-' + QString::number(n);
}
QString tagId(const QString &stamp, qint64 n)
{
    return kTagPrefix + stamp + u'-' + QString::number(n);
}

QString projectColor(qint64 n)
{
    static const QStringList cycle = {QStringLiteral("#3B82F6"), QStringLiteral("#10B981"), QStringLiteral("#F59E0B"),
        QStringLiteral("#8B5CF6"), QStringLiteral("#EF4444"), QStringLiteral("#14B8A6")};
    return cycle[n % cycle.size()];
}

QJsonObject projectRow(const QString &id, const QString &name, const QString &color)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("color"), color}};
}

QString ProjectsByName::idFor(const QString &name)
{
    const auto it = _ids.constFind(name);
    if (it != _ids.constEnd())
        return *it;
    const qint64 n = _rows.size();
    const QString id = projectId(_stamp, n);
    _ids.insert(name, id);
    _rows.append(projectRow(id, name, projectColor(n)));
    return id;
}

// Passes over the pending rows, each placing the rows whose parent is already placed, give the
// order. A row is placed in its parent's pass when the parent comes before it, else in the pass
// after; so the pass of every row follows from its parent's, and sorting by pass and position
// gives the same order without walking the list once per level.
QList<QJsonObject> parentsFirst(QList<QJsonObject> items)
{
    const QString parentKey = QStringLiteral("parent_id");
    const qsizetype n = items.size();
    QHash<QString, qsizetype> indexOf;
    indexOf.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        indexOf.insert(valueTextOf(items[i].value(QStringLiteral("id"))), i);

    QList<qsizetype> parent(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        const QString parentId = valueTextOf(items[i].value(parentKey));
        if (parentId.isEmpty())
            continue;
        const auto it = indexOf.constFind(parentId);
        if (it == indexOf.constEnd())
            items[i].insert(parentKey, QJsonValue::Null);
        else
            parent[i] = *it;
    }

    constexpr qint64 kUnplaced = -1;
    constexpr qint64 kUnknown = -2;
    constexpr qint64 kVisiting = -3;
    QList<qint64> pass(n, kUnknown);
    QList<qsizetype> chain;
    for (qsizetype start = 0; start < n; ++start) {
        if (pass[start] != kUnknown)
            continue;
        // Walk up to a row whose pass is known (or to a root), then settle the chain downwards.
        chain.clear();
        qsizetype at = start;
        while (at >= 0 && pass[at] == kUnknown) {
            pass[at] = kVisiting;
            chain.append(at);
            at = parent[at];
        }
        qint64 above = at < 0 ? 0 : pass[at];
        qsizetype upper = at;
        if (above == kVisiting)
            above = kUnplaced; // the chain runs into itself: a cycle
        for (qsizetype k = chain.size() - 1; k >= 0; --k) {
            const qsizetype row = chain[k];
            if (above == kUnplaced)
                pass[row] = kUnplaced;
            else
                pass[row] = upper < 0 ? 1 : above + (upper > row ? 1 : 0);
            above = pass[row];
            upper = row;
        }
    }

    QList<qsizetype> order;
    order.reserve(n);
    QList<qsizetype> unplaced;
    for (qsizetype i = 0; i < n; ++i)
        (pass[i] == kUnplaced ? unplaced : order).append(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return pass[a] < pass[b]; });

    QList<QJsonObject> out;
    out.reserve(n);
    for (qsizetype i : order)
        out.append(items[i]);
    for (qsizetype i : unplaced) {
        items[i].insert(parentKey, QJsonValue::Null);
        out.append(items[i]);
    }
    return out;
}

ImportBundle errorBundle(const QString &source, const QString &key)
{
    ImportBundle bundle;
    bundle.source = source;
    bundle.errorKey = key;
    return bundle;
}

} // namespace kirt::import
