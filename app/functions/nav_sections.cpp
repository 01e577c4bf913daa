#include "functions/nav_sections.h"

using namespace Qt::StringLiterals;

namespace kirt {

const QStringList &navSectionKeys()
{
    static const QStringList keys {u"band"_s, u"board"_s, u"list"_s, u"notes"_s, u"insights"_s};
    return keys;
}

QStringList normalizeNavOrder(const QStringList &order)
{
    QStringList normalized;
    for (const QString &key : order) {
        if (navSectionKeys().contains(key) && !normalized.contains(key))
            normalized.append(key);
    }
    for (const QString &key : navSectionKeys()) {
        if (!normalized.contains(key))
            normalized.append(key);
    }
    return normalized;
}

QString effectiveStartSectionOf(const QString &start, const QStringList &enabled)
{
    const bool available = start == u"board"_s || enabled.contains(start);
    return navSectionKeys().contains(start) && available ? start : u"board"_s;
}

} // namespace kirt
