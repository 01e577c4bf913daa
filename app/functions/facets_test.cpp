/*
 * Checks the three facet functions against one table, running the same test body once for each
 * row, with the label tried in both languages.
 */
#include "functions/facets.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The texts are pointers to string literals, which live as long as the program, so rows can be
// copied freely; the test body makes the QStrings.
struct FacetCase {
    const char16_t *facet;
    int icon;
    int rank;
    const char16_t *german;
    const char16_t *english;
};

class Facet : public ::testing::TestWithParam<FacetCase> { };

TEST_P(Facet, IconRankAndLabel)
{
    const QString facet = QString::fromUtf16(GetParam().facet);
    EXPECT_EQ(facetIcon(facet), GetParam().icon);
    EXPECT_EQ(facetSortPriority(facet), GetParam().rank);
    EXPECT_EQ(facetLabel(facet, true), QString::fromUtf16(GetParam().german));
    EXPECT_EQ(facetLabel(facet, false), QString::fromUtf16(GetParam().english));
}

// "Goal" and "LINK" repeat a row in other letter case to pin the case folding, and the empty facet
// pins the fallback with an empty label.
INSTANTIATE_TEST_SUITE_P(Facets, Facet,
    ::testing::Values(FacetCase {u"task", 58713, 1, u"Aufgabe", u"Task"},
        FacetCase {u"goal", 57553, 2, u"Ziel", u"Goal"}, FacetCase {u"Goal", 57553, 2, u"Ziel", u"Goal"},
        FacetCase {u"note", 57548, 3, u"Notiz", u"Note"}, FacetCase {u"link", 57602, 4, u"LINK", u"LINK"},
        FacetCase {u"LINK", 57602, 4, u"LINK", u"LINK"}, FacetCase {u"file", 57645, 5, u"Datei", u"File"},
        // A blank before the word makes it an unknown facet.
        FacetCase {u" goal", 58713, 6, u" GOAL", u" GOAL"}, FacetCase {u"meeting", 58713, 6, u"MEETING", u"MEETING"},
        FacetCase {u"", 58713, 6, u"", u""}));

} // namespace
} // namespace kirt
