#include "functions/import_file.h"

#include "functions/import_rows.h"

#include <QRegularExpression>

#include <cstring>

namespace kirt {

namespace {

// The delimiter is the one the first record holds more of, outside quotes; a tie is a comma.
QChar csvDelimiter(QStringView text)
{
    bool quoted = false;
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    return semicolons > commas ? QChar(u';') : QChar(u',');
}

bool isBlankRow(const QStringList &row)
{
    return std::all_of(row.begin(), row.end(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
}

std::optional<QDate> dayOf(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1970)
        return std::nullopt;
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

const QByteArrayView kMark("\xEF\xBB\xBF");

// The position of the first byte-order mark in UTF-8 bytes, or -1. Its first byte is rare in
// text, so a search for that one byte (which the C library does many bytes at a time) finds it
// in a fraction of the time a search for the whole mark takes.
qsizetype markAt(QByteArrayView bytes)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    for (const char *at = begin; at < end;) {
        at = static_cast<const char *>(std::memchr(at, kMark[0], size_t(end - at)));
        if (!at)
            break;
        if (QByteArrayView(at, end - at).startsWith(kMark))
            return at - begin;
        ++at;
    }
    return -1;
}

// The own JSON export, converted to UTF-8 as it stands, when it plainly is one: blanks and at most
// one byte-order mark before "{", and no mark inside (the first mark goes wherever it stands, so
// a text with one inside is read the long way). None for any other text.
std::optional<ImportBundle> plainKirtJson(const QString &content, const QString &stamp)
{
    qsizetype at = 0;
    bool marked = false;
    while (at < content.size()) {
        const QChar c = content[at];
        if (c == QChar(0xFEFF) && !marked)
            marked = true;
        else if (!c.isSpace())
            break;
        ++at;
    }
    if (at == content.size() || content[at] != u'{')
        return std::nullopt;
    const QByteArray utf8 = QStringView(content).sliced(at).toUtf8();
    if (!marked && markAt(utf8) >= 0)
        return std::nullopt;
    return parseKirtJsonImport(QByteArrayView(utf8), stamp);
}

} // namespace

QList<QStringList> parseCsvRows(QStringView text)
{
    const QChar delimiter = csvDelimiter(text);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    auto endRecord = [&] {
        row.append(cell);
        cell.clear();
        if (!isBlankRow(row))
            rows.append(row);
        row.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty()) {
            quoted = true;
        } else if (c == delimiter) {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else {
            cell += c;
        }
    }
    endRecord();
    return rows;
}

std::optional<QDate> importDate(const QString &text)
{
    static const QRegularExpression isoDay(QStringLiteral("\\A(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    static const QRegularExpression europeanDay(QStringLiteral("\\A(\\d{1,2})[./](\\d{1,2})[./](\\d{4})"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto m = isoDay.match(trimmed); m.hasMatch())
        return dayOf(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (const auto m = europeanDay.match(trimmed); m.hasMatch())
        return dayOf(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    return std::nullopt;
}

QString importProjectNameFromFile(const QString &fileName)
{
    QString name = fileName.trimmed();
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name.trimmed();
}

ImportBundle parseImportFile(
    const QString &content, const QString &fileName, const QDateTime &now, const QString &stamp)
{
    if (std::optional<ImportBundle> bundle = plainKirtJson(content, stamp))
        return std::move(*bundle);

    // The first byte-order mark goes, wherever it stands; only then do leading blanks.
    QString withoutMark;
    QStringView text = content;
    if (const qsizetype bom = content.indexOf(QChar(0xFEFF)); bom >= 0) {
        withoutMark = content;
        withoutMark.remove(bom, 1);
        text = withoutMark;
    }
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    text = text.mid(lead);

    const QString empty = QStringLiteral("import_error_empty");
    if (text.isEmpty())
        return import::errorBundle(QStringLiteral("csv"), empty);
    if (text.startsWith(u'{')) {
        const QByteArray utf8 = text.toUtf8();
        return parseKirtJsonImport(QByteArrayView(utf8), stamp);
    }

    QList<QStringList> rows = parseCsvRows(text);
    if (rows.size() < 2)
        return import::errorBundle(QStringLiteral("csv"), empty);

    // A TickTick backup begins with a preamble; its header can be any of the first records.
    for (qsizetype i = 0; i < std::min<qsizetype>(rows.size(), 12); ++i) {
        const QStringList header = import::lowered(rows[i]);
        if (header.contains(u"title") && header.contains(u"taskid"))
            return import::parseTickTickCsv(rows.mid(i), header, now, stamp);
    }
    const QStringList header = import::lowered(rows.first());
    if (header.contains(u"priority_stars") && header.contains(u"work_on_date"))
        return import::parseKirtCsv(rows, header, now, stamp);
    if (header.contains(u"type") && header.contains(u"content") && header.contains(u"indent"))
        return import::parseTodoistCsv(rows, header, fileName, now, stamp);
    return import::parseGenericCsv(rows, header, now, stamp);
}

ImportBundle parseImportFile(
    const QByteArray &content, const QString &fileName, const QDateTime &now, const QString &stamp)
{
    // The own JSON export is read from the bytes themselves when they plainly are one: a mark
    // at the very start at most (the text reader drops the first mark anywhere, even inside
    // the JSON), ASCII blanks, then "{". Everything else, and JSON that does not read (invalid
    // UTF-8 reads with replacement characters as text), goes the way of the text.
    QByteArrayView bytes(content);
    const qsizetype mark = markAt(bytes);
    if (mark <= 0) {
        if (mark == 0)
            bytes = bytes.sliced(kMark.size());
        qsizetype lead = 0;
        while (lead < bytes.size() && QChar::isSpace(uchar(bytes[lead])) && uchar(bytes[lead]) < 0x80)
            ++lead;
        bytes = bytes.sliced(lead);
        if (bytes.startsWith('{')) {
            ImportBundle bundle = parseKirtJsonImport(bytes, stamp);
            if (!bundle.errorKey)
                return bundle;
        }
    }
    return parseImportFile(QString::fromUtf8(content), fileName, now, stamp);
}

} // namespace kirt
