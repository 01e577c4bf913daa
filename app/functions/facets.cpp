/*
 * Maps a facet name to its icon, sort rank and label through three independent chains of
 * comparisons, so a new facet has to be added to each of them.
 */
#include "functions/facets.h"

#include "app_translations.h"

namespace kirt {

namespace {

constexpr int kNoteIcon = 57548;
constexpr int kLinkIcon = 57602;
// The same glyph as the tag icon "flag".
constexpr int kFlagIcon = 57553;
constexpr int kFileIcon = 57645;
// Doubles as the icon of unknown facets.
constexpr int kTaskIcon = 58713;

} // namespace

int facetIcon(const QString &facet)
{
    const QString lower = facet.toLower();
    if (lower == u"note")
        return kNoteIcon;
    if (lower == u"link")
        return kLinkIcon;
    if (lower == u"goal")
        return kFlagIcon;
    if (lower == u"file")
        return kFileIcon;
    return kTaskIcon;
}

int facetSortPriority(const QString &facet)
{
    const QString lower = facet.toLower();
    if (lower == u"task")
        return 1;
    if (lower == u"goal")
        return 2;
    if (lower == u"note")
        return 3;
    if (lower == u"link")
        return 4;
    if (lower == u"file")
        return 5;
    return 6;
}

QString facetLabel(const QString &facet, bool isGerman)
{
    const QString lower = facet.toLower();
    if (lower == u"link")
        return QStringLiteral("LINK");
    // The key is built from the lower-cased name, so "Goal" looks up "facet_goal_upper". The list
    // of names keeps unknown facets from being turned into keys.
    if (lower == u"task" || lower == u"note" || lower == u"goal" || lower == u"file")
        return AppTranslations::t(u"facet_" + lower + u"_upper", isGerman);
    return facet.toUpper();
}

} // namespace kirt
