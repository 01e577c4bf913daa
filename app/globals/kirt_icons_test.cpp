/*
 * Checks the two-stage icon lookup, the order of the common icons and the catalogue's glyphs
 * against the font package's own list. The loaded flag belongs to the process and is never reset,
 * so the first test has to run before anything else that reads the catalogue.
 */
#include "globals/kirt_icons.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

QString glyphOf(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

TEST(KirtIcons, CommonNamesNeverReadTheCatalogueOthersResolveThroughIt)
{
    // The order matters: the common lookup comes first and must not load the catalogue.
    EXPECT_EQ(KirtIcons::tagIcon(u"star"_s), glyphOf(0xE176));
    EXPECT_FALSE(KirtIcons::needsFullSet(u"star"_s));
    // Neither call above may have loaded the catalogue; needsFullSet must not do so either.
    EXPECT_FALSE(KirtIcons::catalogueLoaded());

    EXPECT_TRUE(KirtIcons::needsFullSet(u"alarm_clock"_s));
    EXPECT_EQ(KirtIcons::tagIcon(u"alarm_clock"_s), glyphOf(0xE03A));
    EXPECT_TRUE(KirtIcons::catalogueLoaded());

    const QString hash = KirtIcons::tagIcon(u"hash"_s);
    // The hyphenated "alarm-clock" counts as unknown although "alarm_clock" exists: names are
    // matched exactly, without converting separators.
    for (const QString &unknown : {QString(), u"no_such_icon"_s, u"alarm-clock"_s}) {
        EXPECT_EQ(KirtIcons::tagIcon(unknown), hash) << unknown.toStdString();
        EXPECT_TRUE(KirtIcons::needsFullSet(unknown));
    }
}

TEST(KirtIcons, TheEighteenPickerIconsComeFirstInOrder)
{
    const QStringList first {u"hash"_s, u"tag"_s, u"star"_s, u"flag"_s, u"bookmark"_s, u"lightbulb"_s, u"target"_s,
        u"rocket"_s, u"zap"_s, u"sparkles"_s, u"heart"_s, u"users"_s, u"briefcase"_s, u"house"_s, u"book"_s,
        u"graduation_cap"_s, u"code"_s, u"wrench"_s};
    QStringList names;
    for (const auto &[name, glyph] : KirtIcons::commonIcons())
        names << name;
    // Only the first eighteen places are fixed; icons after them may be added or reordered.
    EXPECT_EQ(names.mid(0, first.size()), first);
}

// The catalogue holds every published icon under its underscore name, with the glyph the font
// package gives it, and German search words beside the English ones where we added them.
TEST(KirtIcons, CatalogueMatchesTheFontPackage)
{
    QFile file(QStringLiteral(KIRT_LUCIDE_CODEPOINTS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << KIRT_LUCIDE_CODEPOINTS;
    const QJsonObject codepoints = QJsonDocument::fromJson(file.readAll()).object();
    const QList<KirtIcons::CatalogueEntry> &entries = KirtIcons::catalogue();
    // Without this an empty catalogue would pass, as the loop below would check nothing.
    ASSERT_GT(entries.size(), 1800);
    for (const KirtIcons::CatalogueEntry &entry : entries) {
        // The package joins words with hyphens, so "alarm_clock" is looked up as "alarm-clock".
        QString published = entry.name;
        published.replace(u'_', u'-');
        ASSERT_TRUE(codepoints.contains(published)) << entry.name.toStdString();
        EXPECT_EQ(entry.glyph, glyphOf(char32_t(codepoints.value(published).toInt()))) << entry.name.toStdString();
    }
    const auto activity = std::find_if(entries.begin(), entries.end(), [](const auto &e) { return e.name == u"activity"; });
    // Has to stop the test here, since the lines below read through the iterator.
    ASSERT_NE(activity, entries.end());
    // One English and one German word show that both languages reach the search words, and that
    // the umlaut survives the UTF-8 reading.
    EXPECT_TRUE(activity->searchWords.contains(u"pulse"_s));
    EXPECT_TRUE(activity->searchWords.contains(u"aktivität"_s));
}

} // namespace
} // namespace kirt
