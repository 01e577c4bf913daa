/*
 * Filters the icon catalogue by plain scans that keep its order. The overloads without a catalogue
 * argument pass in KirtIcons::catalogue(), so both forms share one implementation.
 */
#include "components/kit/tag_icon_search.h"

#include <QRegularExpression>

namespace kirt {

QStringList searchTagIcons(const QList<KirtIcons::CatalogueEntry> &catalogue, const QString &query)
{
    // Static, so that the pattern is not built again for each keystroke. Empty parts are dropped:
    // "House  pl" gives "house" and "pl", and "house " just "house".
    static const QRegularExpression separators(QStringLiteral("[\\s_\\-]+"));
    const QStringList words = query.toLower().split(separators, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString &first = words.first();
    QStringList leading;
    QStringList rest;
    for (const KirtIcons::CatalogueEntry &entry : catalogue) {
        bool all = true;
        for (const QString &word : words) {
            if (!entry.searchWords.contains(word)) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        // Two lists keep catalogue order within each group. For "house", a matching "house-plus"
        // goes before a matching "warehouse", wherever they stand in the catalogue.
        if (entry.name.startsWith(first))
            leading << entry.name;
        else
            rest << entry.name;
    }
    return leading + rest;
}

QStringList searchTagIcons(const QString &query) { return searchTagIcons(KirtIcons::catalogue(), query); }

QStringList allTagIconsExcept(const QList<KirtIcons::CatalogueEntry> &catalogue, const QSet<QString> &names)
{
    QStringList out;
    out.reserve(catalogue.size());
    for (const KirtIcons::CatalogueEntry &entry : catalogue) {
        if (!names.contains(entry.name))
            out << entry.name;
    }
    return out;
}

QStringList allTagIconsExcept(const QSet<QString> &names) { return allTagIconsExcept(KirtIcons::catalogue(), names); }

QStringList commonTagIconNames()
{
    QStringList names;
    for (const auto &[name, glyph] : KirtIcons::commonIcons())
        names << name;
    return names;
}

} // namespace kirt
