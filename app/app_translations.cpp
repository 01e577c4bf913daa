/*
 * Finds the app's texts by key and fills in their placeholders. The table is built once from
 * tab-separated files; a lookup notes the key in the capture set if one is open, then prefers an
 * override in the asked language to the built-in text. Counts and error values become a key with
 * placeholder values and take the same path, so overrides and capture reach them too. Overrides
 * and capture set are static and have no lock.
 */
#include "app_translations.h"

#include "support/ordered_json.h"

#include <QDir>
#include <QFile>

namespace kirt {

TextOverrides AppTranslations::overrides;
std::optional<QSet<QString>> AppTranslations::capturedKeys;

namespace {

// An unknown escape gives the character after the backslash, so a doubled backslash becomes one; a
// single backslash at the very end stays.
QString unescape(QStringView field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == u'\\' && i + 1 < field.size()) {
            const QChar next = field[++i];
            if (next == u'n')
                out += u'\n';
            else if (next == u't')
                out += u'\t';
            else
                out += next;
        } else {
            out += c;
        }
    }
    return out;
}

bool isEnglish(const QString &lang)
{
    return lang.compare(u"en", Qt::CaseInsensitive) == 0;
}

} // namespace

void TextTable::addRows(const QString &source, const QString &text)
{
    const auto lines = QStringView(text).split(u'\n');
    int lineNumber = 0;
    for (QStringView line : lines) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const auto fields = line.split(u'\t');
        const QString where = source + u':' + QString::number(lineNumber);
        // A real tab inside a text would make a fourth field and lose the row; it has to be
        // written as a backslash and "t", which is unescaped only after the split.
        if (fields.size() != 3 || fields[0].isEmpty() || fields[1].isEmpty() || fields[2].isEmpty()) {
            _problems << where + QStringLiteral(": a row needs a key, a German and an English text");
            continue;
        }
        const QString key = fields[0].toString();
        // The first row of a key wins, also across files, because every call adds to the same
        // table.
        if (_entries.contains(key)) {
            _problems << where + QStringLiteral(": duplicate key ") + key;
            continue;
        }
        _keys.append(key);
        _entries.insert(key, TextEntry {unescape(fields[1]), unescape(fields[2])});
    }
}

const TextTable &AppTranslations::translations()
{
    static const TextTable table = [] {
        TextTable built;
        QDir dir(QStringLiteral(":/texts"));
        // Sorting by name fixes the order of the keys and which file wins a duplicate.
        const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                built.addRows(name, QString::fromUtf8(file.readAll()));
        }
        return built;
    }();
    return table;
}

QString AppTranslations::get(const QString &key, const QString &lang)
{
    const bool english = isEnglish(lang);
    // Noted before the lookup, so keys the table lacks are captured as well.
    if (capturedKeys)
        capturedKeys->insert(key);
    const TextEntry *entry = translations().find(key);
    if (!entry)
        return key;
    const auto override = overrides.constFind(key);
    if (override != overrides.constEnd()) {
        const auto text = override->constFind(english ? QStringLiteral("en") : QStringLiteral("de"));
        if (text != override->constEnd())
            return *text;
    }
    const QString &text = english ? entry->en : entry->de;
    return text.isNull() ? key : text;
}

QString printedValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatJsonReal(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QString AppTranslations::t(const QString &key, bool isGerman, const TextParams &params)
{
    QString text = get(key, isGerman ? QStringLiteral("de") : QStringLiteral("en"));
    for (const auto &[name, value] : params)
        text.replace(u'{' + name + u'}', printedValue(value));
    return text;
}

QString AppTranslations::plural(const QString &key, qint64 count, bool isGerman, const TextParams &params)
{
    const QString singular = key + QStringLiteral("_one");
    // Only the built-in table decides; an override alone cannot introduce a singular form.
    const bool one = count == 1 && translations().contains(singular);
    // The count is filled first, so a "{count}" inside one of the caller's values stays as it is.
    TextParams values {{QStringLiteral("count"), count}};
    values.append(params);
    return t(one ? singular : key, isGerman, values);
}

// Reads past the overrides and the capture set, and tells an unknown key by an empty result
// instead of returning the key.
std::optional<QString> AppTranslations::compiled(const QString &key, const QString &lang)
{
    const TextEntry *entry = translations().find(key);
    if (!entry)
        return std::nullopt;
    return isEnglish(lang) ? entry->en : entry->de;
}

QString AppTranslations::errorKey(const QString &printedError)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return printedError.startsWith(prefix) ? printedError.mid(prefix.size()) : printedError;
}

QString AppTranslations::errorKey(const std::exception &error)
{
    return errorKey(QString::fromUtf8(error.what()));
}

QString AppTranslations::errorText(const QString &value, bool isGerman)
{
    // Splits at the first bar: "conn_http_status|a|b" gives that key and the detail "a|b". With
    // the bar in front, or an unknown key before it, the whole value is looked up and normally
    // comes back unchanged.
    const qsizetype bar = value.indexOf(u'|');
    if (bar >= 1) {
        const QString key = value.left(bar);
        if (translations().contains(key))
            return t(key, isGerman, {{QStringLiteral("detail"), value.mid(bar + 1)}});
    }
    return t(value, isGerman);
}

} // namespace kirt
