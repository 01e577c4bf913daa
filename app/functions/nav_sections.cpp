/*
 * Keeps navigation orders and the start section valid against one fixed list of section keys.
 * Unknown keys are dropped when an order is normalized, and the board is the fallback that needs
 * no enabling.
 */
#include "functions/nav_sections.h"

#include <algorithm>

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

bool navSectionAvailable(const QString &section, const QStringList &enabled)
{
    return section == u"board"_s || enabled.contains(section);
}

QStringList moveNavSection(const QStringList &order, qsizetype from, qsizetype to)
{
    QStringList moved = order;
    if (from < 0 || from >= moved.size())
        return moved;
    const QString entry = moved.takeAt(from);
    // The target counts positions after the removal: of five entries four are left, so a target of
    // 9 becomes 4, the end.
    moved.insert(std::clamp<qsizetype>(to, 0, moved.size()), entry);
    return moved;
}

QString effectiveStartSectionOf(const QString &start, const QStringList &enabled)
{
    // Both checks are needed, since the enabled list may name a key that is no section.
    return navSectionKeys().contains(start) && navSectionAvailable(start, enabled) ? start : u"board"_s;
}

} // namespace kirt
