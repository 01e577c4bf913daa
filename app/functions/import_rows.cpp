#include "functions/import_rows.h"

#include "models/row_codec.h"
#include "support/iso_date.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace kirt::import {

namespace {

const QString kItemPrefix = QStringLiteral("node-imp-");
const QString kProjectPrefix = QStringLiteral("project-imp-");
const QString kTagPrefix = QStringLiteral("tag-imp-");

std::optional<QString> textOrNone(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

QDateTime RowWriter::local(const QDateTime &moment)
{
    if (moment != _lastMoment || !_lastLocal.isValid()) {
        _lastMoment = moment;
        _lastLocal = moment.toLocalTime();
    }
    return _lastLocal;
}

std::optional<QDateTime> RowWriter::midnight(const std::optional<QDate> &day)
{
    if (!day)
        return std::nullopt;
    auto it = _midnights.find(*day);
    if (it == _midnights.end())
        it = _midnights.insert(*day, localDateTime(*day, QTime(0, 0)));
    return *it;
}

Node RowWriter::write(const Item &item)
{
    Node node;
    node.id = item.id;
    node.title = item.title.trimmed();
    node.body = textOrNone(item.body);
    node.kind = item.kind;
    node.facets = QStringList {item.kind};
    node.stars = item.stars;
    // Notes and links carry no status: theirs stays the default.
    if (item.kind != u"note" && item.kind != u"link")
        node.status = item.status;
    node.deferCount = item.deferCount;
    node.dueDate = midnight(item.workOn);
    node.deadline = midnight(item.deadline);
    node.deadlineTime = textOrNone(item.deadlineTime);
    node.estimateMin = item.estimateMin;
    node.hold = item.hold;
    node.hardStart = item.hardStart;
    node.parentId = item.parentId;
    node.projectId = item.projectId;
    node.area = textOrNone(item.area);
    node.sortOrder = double(item.sortOrder);
    if (item.completedAt)
        node.completedAt = local(*item.completedAt);
    const QDateTime stamp = local(item.time);
    node.createdAt = stamp;
    node.updatedAt = stamp;
    node.touchedAt = stamp;
    return node;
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
    if (const QString *id = _ids.find(name))
        return *id;
    const qint64 n = _rows.size();
    const QString id = projectId(_stamp, n);
    _ids.insert(name, id);
    _rows.append(projectRow(id, name, projectColor(n)));
    return id;
}

QList<Node> parentsFirst(QList<Node> items)
{
    const qsizetype n = items.size();
    TextMap<qsizetype> indexOf;
    indexOf.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        indexOf.insert(items[i].id.trimmed(), i);

    QList<qsizetype> parent(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<QString> &parentId = items[i].parentId;
        if (!parentId)
            continue;
        const QString key = parentId->trimmed();
        if (key.isEmpty())
            continue; // a blank parent is kept as it is: it names no node
        if (const qsizetype *at = indexOf.find(key))
            parent[i] = *at;
        else
            items[i].parentId.reset();
    }
    parentsFirst(items, parent);
    return items;
}

// Passes over the pending nodes, each placing the nodes whose parent is already placed, give the
// order. A node is placed in its parent's pass when the parent comes before it, else in the pass
// after; so the pass of every node follows from its parent's, and ordering by pass and position
// gives the same order without walking the list once per level.
void parentsFirst(QList<Node> &items, const QList<qsizetype> &parent)
{
    const qsizetype n = items.size();
    if (n == 0)
        return;
    constexpr qint64 kUnplaced = -1;
    constexpr qint64 kUnknown = -2;
    constexpr qint64 kVisiting = -3;
    QList<qint64> pass(n, kUnknown);
    QList<qsizetype> chain;
    for (qsizetype start = 0; start < n; ++start) {
        if (pass[start] != kUnknown)
            continue;
        // Walk up to a node whose pass is known (or to a root), then settle the chain downwards.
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

    // Passes run from 1 to at most n: counting the nodes per pass places each one directly, in
    // list order within its pass; the unplaced nodes follow at the end, in list order, without
    // their parents.
    QList<qsizetype> start(n + 2, 0);
    for (qsizetype i = 0; i < n; ++i) {
        if (pass[i] == kUnplaced) {
            pass[i] = n + 1;
            items[i].parentId.reset();
        }
        ++start[pass[i]];
    }
    qsizetype sum = 0;
    for (qsizetype p = 0; p < n + 2; ++p)
        sum += std::exchange(start[p], sum);
    // source[k]: the position the k-th node of the new order has now.
    QList<qsizetype> source(n);
    for (qsizetype i = 0; i < n; ++i)
        source[start[pass[i]]++] = i;

    // Nodes are large: each is moved once, along the cycles of the reordering, instead of into a
    // second list of the same size. A file already in order moves none.
    for (qsizetype k = 0; k < n; ++k) {
        if (source[k] == k || source[k] < 0)
            continue;
        Node held = std::move(items[k]);
        qsizetype at = k;
        while (source[at] != k) {
            const qsizetype from = source[at];
            items[at] = std::move(items[from]);
            source[at] = -1;
            at = from;
        }
        items[at] = std::move(held);
        source[at] = -1;
    }
}

ImportBundle errorBundle(const QString &source, const QString &key)
{
    ImportBundle bundle;
    bundle.source = source;
    bundle.errorKey = key;
    return bundle;
}

} // namespace kirt::import
