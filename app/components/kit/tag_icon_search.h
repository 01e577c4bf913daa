#pragma once

#include "globals/kirt_icons.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kirt {

// The two catalogue queries behind the tag icon grid. Both scan the catalogue in its order and
// return new lists; the catalogue is passed in so that a small one can stand in for it.

// Names whose search words hold every word of the query (lower-cased, split at blanks, "_" and
// "-"; a word may be part of a search word). Names that start with the first word come first;
// a query without words finds nothing.
QStringList searchTagIcons(const QList<KirtIcons::CatalogueEntry> &catalogue, const QString &query);
QStringList searchTagIcons(const QString &query);

// Every catalogue name that is not in `names`, in catalogue order.
QStringList allTagIconsExcept(const QList<KirtIcons::CatalogueEntry> &catalogue, const QSet<QString> &names);
QStringList allTagIconsExcept(const QSet<QString> &names);

// The names of the built-in common icons, in the order the picker shows them.
QStringList commonTagIconNames();

} // namespace kirt
