#pragma once

#include <QStringList>

namespace kirt {

// The five main sections of the app, in their default navigation order.
const QStringList &navSectionKeys();

// A navigation order that names every section once: the known section keys of order in their
// given order without repeats, then the missing ones in the default order.
QStringList normalizeNavOrder(const QStringList &order);

// The section to open: start when it is a section key and available, else the board. The
// board is always available, the others when enabled names them.
QString effectiveStartSectionOf(const QString &start, const QStringList &enabled);

} // namespace kirt
