#pragma once

#include <QStringList>

namespace kirt {

// The five main sections of the app, in their default navigation order.
const QStringList &navSectionKeys();

// A navigation order that names every section once: the known section keys of order in their
// given order without repeats, then the missing ones in the default order.
QStringList normalizeNavOrder(const QStringList &order);

// The board is always available; any other section while enabled names it.
bool navSectionAvailable(const QString &section, const QStringList &enabled);

// The order with the entry at from moved to to (clamped to the list); unchanged when from lies
// outside the list.
QStringList moveNavSection(const QStringList &order, qsizetype from, qsizetype to);

// The section to open: start when it is a section key and available, else the board. The
// board is always available, the others when enabled names them.
QString effectiveStartSectionOf(const QString &start, const QStringList &enabled);

} // namespace kirt
