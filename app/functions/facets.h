#pragma once

#include <QString>

namespace kirt {

// How a facet (a node kind name) is shown. Facets are compared lower-cased and untrimmed, so
// "Goal" is a goal but " goal" is an unknown facet.

// The glyph code point of the facet's icon in the app's outline icon font.
int facetIcon(const QString &facet);
// The rank by which the node picker orders its hits: task 1, goal 2, note 3, link 4, file 5,
// anything else 6.
int facetSortPriority(const QString &facet);
// The kind label of the detail panel; an unknown facet shows itself in upper case.
QString facetLabel(const QString &facet, bool isGerman);

} // namespace kirt
