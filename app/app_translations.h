#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>
#include <utility>

namespace kirt {

// The German and English text of one key.
struct TextEntry {
    QString de;
    QString en;
};

// The built-in text table: keys in the order of their definition, with both texts.
class TextTable {
public:
    const QList<QString> &keys() const { return _keys; }
    const TextEntry *find(const QString &key) const
    {
        const auto it = _entries.constFind(key);
        return it == _entries.constEnd() ? nullptr : &it.value();
    }
    bool contains(const QString &key) const { return _entries.contains(key); }
    qsizetype size() const { return _keys.size(); }
    // Problems found while reading the data files (duplicate keys, rows without both texts).
    const QStringList &problems() const { return _problems; }

    // Reads rows of the form key TAB German TAB English; "#" starts a comment line.
    void addRows(const QString &source, const QString &text);

private:
    QList<QString> _keys;
    QHash<QString, TextEntry> _entries;
    QStringList _problems;
};

// Placeholder values, applied in the order the caller wrote them.
using TextParams = QList<std::pair<QString, QVariant>>;

// Override texts: key to language code to text.
using TextOverrides = QHash<QString, QHash<QString, QString>>;

// Every word the app shows comes from here, in German or English, with operator overrides
// laid over the built-in texts.
class AppTranslations {
public:
    AppTranslations() = delete;

    // The built-in table, read once on first use from the compiled-in text files.
    static const TextTable &translations();

    // The live overrides; replaced whole by the overrides service, never edited in place.
    static TextOverrides overrides;
    // Open while the in-place text editor collects the keys that the current screen shows.
    static std::optional<QSet<QString>> capturedKeys;

    static QString get(const QString &key, const QString &lang);
    static QString t(const QString &key, bool isGerman, const TextParams &params = {});
    // The text of a count: for exactly one the key's singular form (the key with "_one"), where
    // the table has one, else the key; the count fills "{count}", before the other values.
    static QString plural(const QString &key, qint64 count, bool isGerman, const TextParams &params = {});
    static std::optional<QString> compiled(const QString &key, const QString &lang);
    static QString errorKey(const QString &printedError);
    static QString errorKey(const std::exception &error);
    static QString errorText(const QString &value, bool isGerman);
};

// The plain text of a placeholder value: texts as they are, integers in decimal, reals in the
// stored-number form, an absent value as "null".
QString printedValue(const QVariant &value);

} // namespace kirt
