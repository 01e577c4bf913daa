/*
 * Checks the kit's pickers on two levels: first the plain functions and models behind the colour
 * swatches, icon search, formatted text and capture syntax table, then the QML views built on
 * them, driven by clicks and key presses. The model tests read rows as variant maps, by the same
 * keys the views use. Font state, language and dark mode are shared by the whole process, so tests
 * that change them set them first and put them back, German and light being the state left behind.
 * The last part renders the controls to pictures for each look.
 */
#include "components/dialogs/tag_icon_picker_host_model.h"
#include "components/kit/capture_syntax_model.h"
#include "components/kit/color_swatch_picker_model.h"
#include "components/kit/formatted_text_model.h"
#include "components/kit/tag_icon_picker_model.h"
#include "components/kit/tag_icon_search.h"
#include "font_manager.h"
#include "globals/modal_focus.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/opened_urls.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// --- Colour swatches

TEST(ColorSwatches, ALeadingPaletteColourInOtherCaseHidesItsPaletteEntry)
{
    // The palette has 22 colours. The leading one goes to the front and its palette twin is
    // dropped, so the count stays 22; a comparison that minded case would give 23.
    const QList<ColorSwatch> swatches = colorSwatches(QString(), u"#0e6470"_s);
    ASSERT_EQ(swatches.size(), 22);
    EXPECT_EQ(swatches[0].hex, u"#0e6470"_s) << "the leading text is reported as given";
    EXPECT_EQ(swatches[1].hex, u"#1F3A6E"_s);
    // The first swatch is skipped because it is the leading one; what follows must not hold the
    // same colour in the palette's own spelling.
    EXPECT_FALSE(swatches.mid(1).contains(ColorSwatch {u"#0E6470"_s, QColor(0x0E, 0x64, 0x70), false}));
}

TEST(ColorSwatches, ALeadingColourOutsideThePaletteAddsOne)
{
    // The colour is not in the palette, so nothing is dropped and 22 + 1 = 23. The selection
    // applies to the leading swatch as it does to a palette one.
    const QList<ColorSwatch> swatches = colorSwatches(u"#123456"_s, u"#123456"_s);
    ASSERT_EQ(swatches.size(), 23);
    EXPECT_EQ(swatches[0], (ColorSwatch {u"#123456"_s, QColor(0x12, 0x34, 0x56), true}));
    EXPECT_EQ(colorSwatches(QString(), std::nullopt).size(), 22);
    // Pins the palette's order as well as its size; the view test below clicks swatch 10 and
    // expects this same text.
    EXPECT_EQ(colorSwatches(QString(), std::nullopt)[10].hex, u"#0284C7"_s);
}

TEST(ColorSwatches, SelectionIgnoresCaseAndAColourInNeitherListSelectsNothing)
{
    // The palette writes its colours in capitals, so index 16 is found only when case is ignored.
    // The count then shows that no second swatch is marked.
    const QList<ColorSwatch> lower = colorSwatches(u"#ef4444"_s, std::nullopt);
    ASSERT_TRUE(lower[16].selected);
    EXPECT_EQ(std::count_if(lower.cbegin(), lower.cend(), [](const ColorSwatch &s) { return s.selected; }), 1);
    // The selected colour is neither the leading one nor in the palette, and it is not added as a
    // swatch of its own.
    const QList<ColorSwatch> none = colorSwatches(u"#abcdef"_s, u"#0e6470"_s);
    EXPECT_TRUE(std::none_of(none.cbegin(), none.cend(), [](const ColorSwatch &s) { return s.selected; }));
    // A text that is no colour shows the colour helper's fallback.
    EXPECT_EQ(colorSwatches(QString(), u"oops"_s)[0].color, QColor(0x02, 0x84, 0xC7));
}

// --- Icon search, on a small catalogue

const QList<KirtIcons::CatalogueEntry> &fixtureCatalogue()
{
    // The order matters: `clock_alert` stands between two names that start with "alarm", and
    // `warehouse` has "house" inside its name and not at the start, so ranking can be told from
    // plain catalogue order. Being static, the list outlives the call that returns a reference to
    // it.
    static const QList<KirtIcons::CatalogueEntry> entries {
        {u"alarm_clock"_s, {}, u"alarm clock morning wake up"_s},
        {u"clock_alert"_s, {}, u"clock alarm alert warning"_s},
        {u"alarm_clock_check"_s, {}, u"alarm clock check done todo"_s},
        {u"hammer"_s, {}, u"hammer tool build"_s},
        {u"house"_s, {}, u"house home haus living"_s},
        {u"house_plus"_s, {}, u"house home add new"_s},
        {u"warehouse"_s, {}, u"warehouse storage logistics house"_s},
        {u"palette"_s, {}, u"palette colours art paint"_s},
        {u"play"_s, {}, u"play start music"_s},
    };
    return entries;
}

QStringList search(const QString &query) { return searchTagIcons(fixtureCatalogue(), query); }

TEST(TagIconSearch, NamesStartingWithTheFirstWordComeFirstEachGroupInCatalogueOrder)
{
    // The hyphen splits the query into "alarm" and "clock", and all three entries have both. The
    // two names starting with "alarm" move ahead of `clock_alert`, which is second in the
    // catalogue.
    EXPECT_EQ(search(u"alarm-clock"_s), (QStringList {u"alarm_clock"_s, u"alarm_clock_check"_s, u"clock_alert"_s}));
    EXPECT_EQ(search(u"house"_s), (QStringList {u"house"_s, u"house_plus"_s, u"warehouse"_s}));
}

TEST(TagIconSearch, WordsArePartsOfKeywordsAndCaseDoesNotCount)
{
    // "art" is in "start" as well as in "art".
    EXPECT_EQ(search(u"art"_s), (QStringList {u"palette"_s, u"play"_s}));
    // An entry must match all words: three entries have "house", but of these only `house_plus`
    // has "add". The double blank makes no extra word that could spoil the match.
    EXPECT_EQ(search(u"HOUSE  Add"_s), QStringList {u"house_plus"_s});
    // The word stands among the keywords and not in the name, so keywords alone are enough for a
    // hit.
    EXPECT_EQ(search(u"haus"_s), QStringList {u"house"_s});
}

TEST(TagIconSearch, AQueryWithoutWordsFindsNothing)
{
    EXPECT_EQ(search(u""_s), QStringList());
    // Blanks, tabs, hyphens and underscores all separate words, so nothing is left to search for.
    // An empty word would be part of every keyword text and match the whole catalogue.
    EXPECT_EQ(search(u" _-_ \t-"_s), QStringList());
    EXPECT_EQ(search(u"zebra"_s), QStringList());
}

TEST(TagIconSearch, AllButSomeKeepsCatalogueOrder)
{
    EXPECT_EQ(allTagIconsExcept(fixtureCatalogue(), {}).size(), fixtureCatalogue().size());
    // The names come as a set of exclusions, and one that the catalogue lacks, here "nothing", has
    // no effect.
    EXPECT_EQ(allTagIconsExcept(fixtureCatalogue(), {u"alarm_clock"_s, u"hammer"_s, u"nothing"_s}),
              (QStringList {u"clock_alert"_s, u"alarm_clock_check"_s, u"house"_s, u"house_plus"_s, u"warehouse"_s,
                            u"palette"_s, u"play"_s}));
}

TEST(TagIconSearch, TheRealCatalogueOffersEveryIconOnceWithoutASearch)
{
    // The picker lists the common icons first and the others after them. The checks below prove
    // that the two lists share no name, that together they cover the catalogue, and that their
    // sizes add up to it.
    const qsizetype size = KirtIcons::catalogue().size();
    ASSERT_GT(size, 1800);
    EXPECT_EQ(allTagIconsExcept({}).size(), size);
    const QStringList common = commonTagIconNames();
    ASSERT_EQ(common.size(), 28);
    const QStringList others = allTagIconsExcept(QSet<QString>(common.cbegin(), common.cend()));
    QSet<QString> offered(common.cbegin(), common.cend());
    for (const QString &name : others)
        EXPECT_FALSE(offered.contains(name)) << name.toStdString() << " offered twice";
    // United only after the loop above, which needs `offered` to hold the common names alone.
    offered.unite(QSet<QString>(others.cbegin(), others.cend()));
    for (const KirtIcons::CatalogueEntry &entry : KirtIcons::catalogue())
        EXPECT_TRUE(offered.contains(entry.name)) << entry.name.toStdString() << " never offered";
    EXPECT_EQ(searchTagIcons(u"house"_s).first(), u"house"_s);
    // Every common icon is a catalogue icon (music had no entry once), so the common and the
    // further icons together are exactly the catalogue.
    for (const QString &name : common)
        EXPECT_TRUE(std::any_of(KirtIcons::catalogue().cbegin(), KirtIcons::catalogue().cend(),
                        [&](const KirtIcons::CatalogueEntry &entry) { return entry.name == name; }))
            << name.toStdString() << " is no catalogue icon";
    // The sets above hide repeats within one list; the sum of the list sizes does not.
    EXPECT_EQ(common.size() + others.size(), size);
}

TEST(TagIconGrid, CellsOfAtMostFortyPixelsFourApart)
{
    // The values follow width / 44 rounded up, a cell of 40 with its gap of 4, and at least 1: 44
    // gives 1, 45 gives 2 and 352 gives 8.
    EXPECT_EQ(tagIconGridColumns(0), 1);
    EXPECT_EQ(tagIconGridColumns(44), 1);
    EXPECT_EQ(tagIconGridColumns(45), 2);
    EXPECT_EQ(tagIconGridColumns(352), 8);
    // The values fit the window's width less 48, held between 280 and 400: 1200 is cut to 400, 400
    // leaves 352, and 200 is raised to 280.
    EXPECT_EQ(tagIconDialogContentWidth(1200), 400);
    EXPECT_EQ(tagIconDialogContentWidth(400), 352);
    EXPECT_EQ(tagIconDialogContentWidth(200), 280);
}

// --- The picker's model

class IconPickerModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The full icon font loads once for the process, so without the reset a test would depend
        // on those run before it. English is set because the tests compare heading texts.
        FontManager::resetForTesting();
        TextLookup::instance()->setGerman(false);
    }
    void TearDown() override
    {
        FontManager::resetForTesting();
        TextLookup::instance()->setGerman(true);
    }
    // Collects the heading texts in row order; an empty list means that the rows are shown without
    // headings.
    static QStringList headings(const TagIconPickerModel &model)
    {
        QStringList texts;
        for (const QVariant &row : model.rows()) {
            if (row.toMap().value(u"kind"_s).toString() == u"heading")
                texts << row.toMap().value(u"text"_s).toString();
        }
        return texts;
    }
    // Finds an icon's cell by name in the rows as they are at the time of the call, so a later
    // change of the model needs a new call. The map is empty when no row has the icon, and its
    // values then read as empty text and false.
    static QVariantMap cell(const TagIconPickerModel &model, const QString &name)
    {
        for (const QVariant &row : model.rows()) {
            for (const QVariant &c : row.toMap().value(u"cells"_s).toList()) {
                if (c.toMap().value(u"name"_s).toString() == name)
                    return c.toMap();
            }
        }
        return {};
    }
};

TEST_F(IconPickerModel, ABlankQueryShowsCommonThenAllUnderHeadings)
{
    TagIconPickerModel model;
    // This width makes 8 columns, on which the row count at the end depends: one heading, 28 / 8
    // rounded up to 4 rows, a second heading, and the others divided by 8, rounded up by adding 7.
    model.setGridWidth(352);
    model.setQuery(u"   "_s);
    const QStringList common = commonTagIconNames();
    const qsizetype others = allTagIconsExcept(QSet<QString>(common.cbegin(), common.cend())).size();
    const qsizetype total = common.size() + others;
    EXPECT_EQ(headings(model), (QStringList {u"COMMON"_s, u"ALL ("_s + QString::number(total) + u")"_s}));
    EXPECT_EQ(model.shownCount(), total);
    EXPECT_EQ(model.shownNames().mid(0, 3), (QStringList {u"hash"_s, u"tag"_s, u"star"_s}));
    EXPECT_FALSE(model.noResults());
    // The 28 common icons in rows of 8, then the others.
    EXPECT_EQ(model.rows().size(), 1 + 4 + 1 + (others + 7) / 8);
    EXPECT_EQ(model.enterPick(), QString()) << "Enter picks nothing without a search";
}

// The "All" heading counts the cells the grid lists under both headings, and that is the
// catalogue, in both languages.
TEST_F(IconPickerModel, TheAllHeadingCountsTheListedCells)
{
    struct Case { bool german; QString prefix; };
    // The language is set before the model is made, and each turn makes a new model, so no text of
    // the previous language can remain.
    for (const Case &c : {Case {false, u"ALL ("_s}, Case {true, u"ALLE ("_s}}) {
        TextLookup::instance()->setGerman(c.german);
        TagIconPickerModel model;
        model.setGridWidth(352);
        // Counted from the rows themselves and not taken from the model's own total, so that the
        // heading is held against what is really listed. Heading rows have no cells and add 0.
        qsizetype cells = 0;
        for (const QVariant &row : model.rows())
            cells += row.toMap().value(u"cells"_s).toList().size();
        const QStringList shown = headings(model);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown.at(1), c.prefix + QString::number(cells) + u")"_s);
        EXPECT_EQ(cells, KirtIcons::catalogue().size());
        EXPECT_EQ(model.shownCount(), cells);
    }
}

TEST_F(IconPickerModel, ASearchShowsResultsWithoutHeadingsOrTheNoResultText)
{
    TagIconPickerModel model;
    // The blanks around the word are ignored, and Enter picks the first name shown.
    model.setQuery(u" house "_s);
    EXPECT_EQ(headings(model), QStringList());
    EXPECT_EQ(model.shownNames().first(), u"house"_s);
    EXPECT_EQ(model.enterPick(), u"house"_s);
    // Hyphens and underscores make a query that is not blank yet has no words.
    model.setQuery(u"-_-"_s);
    // A blank query shows the whole catalogue, while this one counts as a search that finds
    // nothing, so Enter has nothing to pick.
    EXPECT_TRUE(model.noResults());
    EXPECT_EQ(model.enterPick(), QString());
}

TEST_F(IconPickerModel, CatalogueGlyphsStayBlankUntilTheFullFontHasLoaded)
{
    // An empty folder as asset root keeps the full font from being found, which holds the model in
    // the state before loading. The slash is added because `path()` ends without one.
    QTemporaryDir empty;
    FontManager::setAssetRoot(empty.path() + u'/');
    TagIconPickerModel model;
    model.setSelectedName(u"alarm_clock"_s);
    EXPECT_FALSE(FontManager::instance()->lucideFullLoaded());
    EXPECT_EQ(cell(model, u"alarm_clock"_s).value(u"glyph"_s).toString(), QString());
    // Also shows that the cell is listed, so the empty glyph above is that of a real cell and not
    // of a missing one.
    EXPECT_TRUE(cell(model, u"alarm_clock"_s).value(u"selected"_s).toBool());
    EXPECT_FALSE(cell(model, u"house"_s).value(u"glyph"_s).toString().isEmpty()) << "common icons need no load";

    FontManager::setAssetRoot(u":/"_s);
    // The root goes back to the resources before the request, or the load would look in the empty
    // folder again. Loading ends later, so the test waits for it.
    FontManager::instance()->requestLucideFull();
    ASSERT_TRUE(ViewHarness::waitFor([] { return FontManager::instance()->lucideFullLoaded(); }));
    // The same model is read again without a new query: its cells must take up the glyph and the
    // font family once the font is there.
    EXPECT_EQ(cell(model, u"alarm_clock"_s).value(u"glyph"_s).toString(), KirtIcons::tagIcon(u"alarm_clock"_s));
    EXPECT_EQ(cell(model, u"alarm_clock"_s).value(u"family"_s).toString(), u"lucide_full"_s);
}

// --- Formatted text

TEST(FormattedText, HeadingFactors)
{
    // Level 2 has the factor 1.28, and 14 * 1.28 = 17.92. Level 5 shares 1.06 with level 6; its
    // product is compared with a tolerance because of rounding.
    EXPECT_DOUBLE_EQ(14 * formattedHeadingFactor(2), 17.92);
    EXPECT_NEAR(14 * formattedHeadingFactor(5), 14.84, 1e-9);
    EXPECT_DOUBLE_EQ(formattedHeadingFactor(1), 1.45);
    EXPECT_DOUBLE_EQ(formattedHeadingFactor(3), 1.14);
    EXPECT_DOUBLE_EQ(formattedHeadingFactor(6), 1.06);
    // Level 0 stands for a line that is no heading and leaves the size as it is.
    EXPECT_DOUBLE_EQ(formattedHeadingFactor(0), 1);
}

// The font a line gets keeps the fraction of base × factor: 17.92 px is not drawn at 18.
struct HeadingSizeCase { double base; QString line; double pixels; };
class FormattedHeadingSizes : public ::testing::TestWithParam<HeadingSizeCase> {};
TEST_P(FormattedHeadingSizes, KeepTheirFractionalPixelSize)
{
    ThemeTokens *theme = ThemeTokens::instance();
    // Any other text scale would multiply the sizes expected below.
    theme->setTextScale(1);
    FormattedTextModel model;
    model.setBaseSize(GetParam().base);
    model.setText(GetParam().line);
    ASSERT_EQ(model.lines().size(), 1);
    // The base size reaches the font through `scale` alone, as the same body style is used for
    // bases 14 and 16. The scale therefore holds both the base and the heading's factor.
    const double scale = model.lines().first().toMap().value(u"scale"_s).toDouble();
    const QFont font = theme->styled(theme->bodyMedium(), {{u"weight"_s, 600}, {u"scale"_s, scale}});
    EXPECT_NEAR(ThemeTokens::pixelSizeOf(font), GetParam().pixels, 1e-9);
    // Chained changes keep the size.
    EXPECT_NEAR(ThemeTokens::pixelSizeOf(theme->styled(font, {{u"italic"_s, true}})), GetParam().pixels, 1e-9);
}
// The expected pixels are base times factor, such as 16 * 1.28 = 20.48 for a second level heading.
// Body lines keep the base, which shows that the base counts without a heading too.
INSTANTIATE_TEST_SUITE_P(FormattedText, FormattedHeadingSizes, ::testing::Values(
    HeadingSizeCase {14, u"# One"_s, 20.3}, HeadingSizeCase {14, u"## Two"_s, 17.92},
    HeadingSizeCase {14, u"### Three"_s, 15.96}, HeadingSizeCase {14, u"##### Five"_s, 14.84},
    HeadingSizeCase {14, u"Body"_s, 14}, HeadingSizeCase {16, u"# One"_s, 23.2},
    HeadingSizeCase {16, u"## Two"_s, 20.48}, HeadingSizeCase {16, u"#### Four"_s, 16.96},
    HeadingSizeCase {16, u"Body"_s, 16}));

TEST(FormattedText, LinesCarryTheirKindMarkerAndEscapedRuns)
{
    FormattedTextModel model;
    // Six lines come out of six lines of text: the blank one is kept as a gap, and the bullet, the
    // number and the quote sign are taken off and told by marker or kind.
    model.setText(u"## Plan\n\n- one\n12. twelve\n> quoted <b>x</b>\n**[site](example.org)**"_s);
    const QVariantList lines = model.lines();
    ASSERT_EQ(lines.size(), 6);
    const auto at = [&](int i, const char *key) { return lines[i].toMap().value(QString::fromLatin1(key)); };
    EXPECT_EQ(at(0, "weight").toInt(), 600);
    EXPECT_DOUBLE_EQ(at(0, "scale").toDouble(), 1.28);
    EXPECT_EQ(at(1, "kind").toString(), u"gap"_s);
    // The gap is 0.55 of the base size, which is 14 unless set: 7.7 px.
    EXPECT_DOUBLE_EQ(at(1, "height").toDouble(), 0.55 * 14);
    EXPECT_EQ(at(2, "marker").toString(), u"•"_s);
    // The typed number is kept; the list is not counted anew from 1.
    EXPECT_EQ(at(3, "marker").toString(), u"12."_s);
    EXPECT_EQ(at(4, "kind").toString(), u"quote"_s);
    EXPECT_TRUE(at(4, "html").toString().contains(u"&lt;b&gt;x&lt;/b&gt;"_s)) << "markup in the text stays text";
    EXPECT_TRUE(at(5, "html").toString().contains(u"font-weight:600"_s));
    // The address stays as typed here. The web scheme is added when the link is opened, as the
    // next test shows.
    EXPECT_EQ(model.linkAddresses(), QStringList {u"example.org"_s});
}

TEST(FormattedText, OnlyLinksOfTheCurrentBuildOpenAndOnlyWebAndMailAddresses)
{
    testing::OpenedUrls opened;
    FormattedTextModel model;
    model.setText(u"[a](https://example.org/a) and [b](b.example)"_s);
    const QString html = model.lines()[0].toMap().value(u"html"_s).toString();
    // The text refers to a link by a "link:" reference and not by its address. The reference is
    // cut from the markup, from "link:" up to the quote that closes the attribute.
    const qsizetype start = html.indexOf(u"link:"_s);
    const QString first = html.mid(start, html.indexOf(u'"', start) - start);
    EXPECT_TRUE(model.openLink(first));
    EXPECT_EQ(opened.urls, QList<QUrl> {QUrl(u"https://example.org/a"_s)});
    // The last part of the reference is the link's index, so 0 becomes 1 to reach the second link.
    EXPECT_TRUE(model.openLink(QString(first).replace(u":0"_s, u":1"_s)));
    EXPECT_EQ(opened.urls.last(), QUrl(u"https://b.example"_s)) << "a bare address gets the secure web scheme";

    // The text and its links are the same after this, yet the old reference must fail: an index
    // kept from an earlier build could otherwise open whichever link has that place now.
    model.setBaseSize(15); // a rebuild
    EXPECT_FALSE(model.openLink(first)) << "a link of the previous build is gone";
    EXPECT_FALSE(model.openLink(u"javascript:alert(1)"_s));
    EXPECT_FALSE(model.openLink(u"link:x:0"_s));
    // The three refused references added nothing to the two addresses opened above.
    EXPECT_EQ(opened.urls.size(), 2);

    // Other schemes never reach the system: an address without http, https or mailto is read as
    // a web address, and one that then does not parse is no link at all.
    model.setText(u"[x](file:///etc/passwd) [y](javascript:alert(1))"_s);
    // Two links are written but one address remains: the second does not parse as a web address
    // and gets no entry.
    EXPECT_EQ(model.linkAddresses(), QStringList {u"file:///etc/passwd"_s});
    const QString html2 = model.lines()[0].toMap().value(u"html"_s).toString();
    const qsizetype at2 = html2.indexOf(u"link:"_s);
    model.openLink(html2.mid(at2, html2.indexOf(u'"', at2) - at2));
    // The address opened before was https as well, so the scheme check below means something only
    // once a third address has arrived.
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls.last().scheme(), u"https"_s);
}

// --- Capture syntax

TEST(CaptureSyntax, RowsFollowTheNoteAndTextMessageFlags)
{
    // These eight rows are there with either setting and come first. The flags decide what
    // follows: one row for goals without the note flag, the note row with it, and two more rows
    // for text messages.
    const QStringList fixed {u"work_on"_s, u"deadline"_s, u"project"_s, u"tag"_s, u"goal_link"_s, u"stars"_s, u"effort"_s, u"escape"_s};
    EXPECT_EQ(captureSyntaxRowNames(false, false), (fixed + QStringList {u"goal"_s}));
    EXPECT_EQ(captureSyntaxRowNames(true, true), (fixed + QStringList {u"note"_s, u"sms_help"_s, u"sms_stop"_s}));
}

TEST(CaptureSyntax, CodesSplitAtTheMiddleDot)
{
    // The separator is the dot together with its blanks, and neither stays in the codes. A text
    // without one comes back as a single code.
    EXPECT_EQ(captureSyntaxCodes(u"! · !! · !!!"_s), (QStringList {u"!"_s, u"!!"_s, u"!!!"_s}));
    EXPECT_EQ(captureSyntaxCodes(u"/project"_s), QStringList {u"/project"_s});
    EXPECT_EQ(captureSyntaxCodes(u"a·b"_s), QStringList {u"a·b"_s}) << "only a dot between blanks splits";
}

// One example text with the pieces expected from it, where `true` marks a highlighted piece. The
// name becomes part of the test's name, so it may hold only letters and digits.
struct ExampleCase {
    const char *name;
    QString example;
    QList<CaptureExamplePiece> pieces;
};
class CaptureExamples : public ::testing::TestWithParam<ExampleCase> {};
TEST_P(CaptureExamples, BracketedPartsAreHighlightedWithoutTheirBrackets)
{
    EXPECT_EQ(captureExamplePieces(GetParam().example), GetParam().pieces);
}
// A highlight needs both brackets: in "a [b c" the opening one still splits the text and is
// dropped, but "b c" stays plain. Line breaks stay in the piece before the bracket, and an empty
// text gives no pieces at all.
INSTANTIATE_TEST_SUITE_P(CaptureSyntax, CaptureExamples, ::testing::Values(
    ExampleCase {"Trailing", u"File taxes [friday]"_s, {{u"File taxes "_s, false}, {u"friday"_s, true}}},
    ExampleCase {"Leading", u"[goal:] Run"_s, {{u"goal:"_s, true}, {u" Run"_s, false}}},
    ExampleCase {"Twice", u"[STOP], then [YES]"_s, {{u"STOP"_s, true}, {u", then "_s, false}, {u"YES"_s, true}}},
    ExampleCase {"UnclosedBracketDropped", u"a [b c"_s, {{u"a "_s, false}, {u"b c"_s, false}}},
    ExampleCase {"SecondLine", u"File taxes\n[bring receipts]"_s, {{u"File taxes\n"_s, false}, {u"bring receipts"_s, true}}},
    ExampleCase {"Empty", u""_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CaptureSyntax, WideFromFiveHundredTwentyAndTheNarrowFirstEntryHasNoLine)
{
    TextLookup::instance()->setGerman(false);
    CaptureSyntaxTableModel table;
    // 520 is the first wide width and 519 the last narrow one. When wide, the first row has a line
    // above it, which parts it from the headings; when narrow there are no headings, so the lines
    // start at the second row.
    table.setWidth(520);
    EXPECT_TRUE(table.wide());
    EXPECT_TRUE(table.rows().first().toMap().value(u"lineAbove"_s).toBool());
    table.setWidth(519);
    EXPECT_FALSE(table.wide());
    EXPECT_FALSE(table.rows().first().toMap().value(u"lineAbove"_s).toBool());
    EXPECT_TRUE(table.rows()[1].toMap().value(u"lineAbove"_s).toBool());
    // Stars are the sixth of the fixed rows, hence index 5, and their text splits into three
    // codes.
    const QVariantMap stars = table.rows()[5].toMap();
    EXPECT_EQ(stars.value(u"codes"_s).toStringList().size(), 3);
    EXPECT_EQ(table.rowPadding(), 8);
    table.setCompact(true);
    EXPECT_EQ(table.rowPadding(), 6);
    TextLookup::instance()->setGerman(true);
}

TEST(CaptureSyntax, TheSectionStartsCollapsedAndFlips)
{
    // The toggle texts are compared in English, so the language is set before the section is made
    // and put back at the end.
    TextLookup::instance()->setGerman(false);
    CaptureSyntaxSectionModel section;
    EXPECT_FALSE(section.expanded());
    EXPECT_EQ(section.toggleText(), u"Show input shorthands"_s);
    EXPECT_EQ(section.chevron(), QString(QChar(0xE06D)));
    // The label names what the next tap does, so text and chevron both change with the state.
    section.toggle();
    EXPECT_TRUE(section.expanded());
    EXPECT_EQ(section.toggleText(), u"Hide shorthands"_s);
    EXPECT_EQ(section.chevron(), QString(QChar(0xE070)));
    TextLookup::instance()->setGerman(true);
}

// --- The views, driven by real input; each fails on any QML warning.

class PickerViews : public ::testing::Test {
protected:
    // Starts without the full font loaded, whatever earlier tests did.
    void SetUp() override { FontManager::resetForTesting(); }
    void TearDown() override
    {
        // Checked after the body of each test, so a QML warning raised at any point of the test
        // makes it fail.
        EXPECT_EQ(harness.warnings(), QStringList());
        FontManager::resetForTesting();
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    // Puts the imports in front, so a scene given to it is only the root item. A failed load is
    // reported with the QML warnings and returns null; it uses EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QQuickItem *load(const char *body, QSize size = QSize(480, 420))
    {
        const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Kirt\n") + body;
        QQuickItem *root = harness.load(qml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    // Looks a control up by its object name in the loaded scene. A missing one fails the test by
    // name and still returns null.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Needs a loaded scene with an object named "root", as the scenes with a `chosen` list have.
    QVariant rootProperty(const char *name) const { return harness.findObject(u"root"_s)->property(name); }
    // Sends one press and release for each character to the window, which passes them to the item
    // with the focus. The events carry the text without a key code, so this serves for typing and
    // not for keys such as Enter.
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        harness.settle();
    }

    ViewHarness harness;
};

// The root plays the owner: it holds the selection and gathers the reported colours. `concat`
// makes a new array, as adding to the old one in place would not count as a change of the
// property.
constexpr const char *swatches = R"qml(
Item {
    id: root
    objectName: "root"
    property var chosen: []
    property string selected: "#abcdef"
    UiColorSwatchPicker {
        objectName: "plain"; x: 10; y: 10; width: 300
        selected: root.selected
        chooseAction: hex => root.chosen = root.chosen.concat([hex])
    }
    UiColorSwatchPicker {
        objectName: "led"; x: 10; y: 150; width: 300
        selected: "#0e6470"
        leading: "#0e6470"
    }
}
)qml";

TEST_F(PickerViews, SwatchTapsReportTheirColourAndTheOwnerSelects)
{
    load(swatches);
    QQuickItem *plain = item(u"plain"_s);
    // Searches within one picker, since both number their swatches from 0 and a search of the
    // whole scene could meet the wrong one.
    const auto swatch = [&](QQuickItem *picker, int i) {
        return ViewHarness::findItem(picker, u"swatch_"_s + QString::number(i));
    };
    ASSERT_NE(swatch(plain, 21), nullptr);
    EXPECT_EQ(swatch(plain, 22), nullptr);
    for (int i = 0; i < 22; ++i)
        EXPECT_FALSE(swatch(plain, i)->property("checked").toBool()) << "#abcdef is in neither list";
    // Nine 26 px swatches and eight 8 px gaps fill 298 of the 300 px; the tenth wraps.
    EXPECT_EQ(swatch(plain, 8)->y(), swatch(plain, 0)->y());
    EXPECT_EQ(swatch(plain, 9)->y(), swatch(plain, 0)->y() + 26 + 8);

    // A tap reports the colour and changes nothing in the picker: `checked` follows the bound
    // `selected`, so the mark appears only once the root's property is set.
    harness.click(swatch(plain, 10));
    EXPECT_EQ(rootProperty("chosen").toStringList(), QStringList {u"#0284C7"_s});
    EXPECT_FALSE(swatch(plain, 10)->property("checked").toBool()) << "the picker waits for its owner";
    harness.findObject(u"root"_s)->setProperty("selected", u"#0284C7"_s);
    EXPECT_TRUE(swatch(plain, 10)->property("checked").toBool());
    EXPECT_TRUE(ViewHarness::findItem(swatch(plain, 10), u"swatchMark"_s)->isVisible());

    QQuickItem *led = item(u"led"_s);
    EXPECT_NE(swatch(led, 21), nullptr);
    // The leading colour replaces its palette twin in the view too, so the last index is still 21.
    EXPECT_EQ(swatch(led, 22), nullptr);
    EXPECT_TRUE(swatch(led, 0)->property("checked").toBool());
    EXPECT_EQ(swatch(led, 0)->property("hex").toString(), u"#0e6470"_s);
}

// At this width the grid has 8 columns. As in the swatch scene, the root holds the selection and
// gathers the picks.
constexpr const char *iconPicker = R"qml(
Item {
    id: root
    objectName: "root"
    property var chosen: []
    property string selected: "star"
    UiTagIconPicker {
        objectName: "picker"; x: 10; y: 10; width: 352
        selectedName: root.selected
        chooseAction: name => root.chosen = root.chosen.concat([name])
    }
}
)qml";

TEST_F(PickerViews, IconPickerSearchesAsYouTypeAndEnterPicksOnlyAResult)
{
    TextLookup::instance()->setGerman(false);
    load(iconPicker);
    QQuickItem *search = item(u"iconSearch"_s);
    // Nothing was clicked yet: the search field takes the focus by itself, so one can type at
    // once.
    EXPECT_TRUE(search->hasActiveFocus());
    // The grid builds only the rows in sight.
    QQuickItem *area = item(u"iconArea"_s);
    // The content item holds the rows built so far. A common icon near the top has a cell, while
    // `zoom_out`, far down the catalogue, has none until it is scrolled to.
    QQuickItem *rows = area->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(rows, nullptr);
    EXPECT_LT(rows->childItems().size(), 40) << "of " << area->property("count").toInt() << " rows";
    EXPECT_EQ(ViewHarness::findItem(area, u"icon_zap"_s) != nullptr, true);
    EXPECT_EQ(ViewHarness::findItem(area, u"icon_zoom_out"_s), nullptr);

    // The star is selected at this point, and Enter must not report it again.
    harness.press(Qt::Key_Return);
    EXPECT_EQ(rootProperty("chosen").toStringList(), QStringList()) << "Enter without a search picks nothing";

    harness.click(ViewHarness::findItem(area, u"icon_rocket"_s));
    EXPECT_EQ(rootProperty("chosen").toStringList(), QStringList {u"rocket"_s});

    // Gives the field the focus back after the click on an icon, since typed text goes to the
    // focused item.
    search->forceActiveFocus();
    typeText(u"zzqq"_s);
    EXPECT_TRUE(item(u"iconSearchNone"_s)->isVisible());
    harness.press(Qt::Key_Return);
    // The one pick is still the rocket from the click; Enter without a result adds nothing.
    EXPECT_EQ(rootProperty("chosen").toStringList().size(), 1);
    EXPECT_EQ(search->property("text").toString(), u"zzqq"_s) << "Enter without results leaves the field";

    // Typing adds to what is there, so the old text is removed first, or the query would be
    // "zzqqhouse".
    search->setProperty("text", QString());
    typeText(u"house"_s);
    EXPECT_FALSE(item(u"iconSearchNone"_s)->isVisible());
    harness.press(Qt::Key_Return);
    EXPECT_EQ(rootProperty("chosen").toStringList().last(), u"house"_s);
}

// Waits for the dialog and stores its result. The outer optional tells whether the dialog has
// closed, the inner one whether an icon was picked. `current` is taken by value because the
// coroutine goes on after the caller's expression has ended, and `out` must point to something
// that lives until the dialog closes.
QCoro::Task<void> recordPick(QString current, std::optional<std::optional<QString>> *out)
{
    std::optional<QString> picked = co_await showTagIconPicker(current);
    out->emplace(picked);
}

TEST_F(PickerViews, TheIconDialogReturnsThePickOrNothing)
{
    load(R"qml(Item { TagIconPickerDialog { objectName: "host"; anchors.fill: parent } })qml", QSize(800, 600));
    std::optional<std::optional<QString>> closed;
    // The call opens the dialog and comes back at the `co_await`, so the test can go on and
    // operate it.
    QCoro::Task<void> first = recordPick(u"star"_s, &closed);
    harness.settle();
    // One modal level shows that the dialog is up before any key is sent.
    ASSERT_EQ(ModalFocus::instance()->depth(), 1);
    harness.press(Qt::Key_Return);
    EXPECT_FALSE(closed.has_value()) << "Enter with an empty search keeps the dialog open";
    harness.click(item(u"tagIconDialogClose"_s));
    // Lets the waiting coroutine run on and fill `closed` before it is read.
    harness.settle();
    ASSERT_TRUE(closed.has_value());
    // Closed without a pick: the outer optional is set and the inner one is empty.
    EXPECT_EQ(*closed, std::nullopt);

    std::optional<std::optional<QString>> escaped;
    QCoro::Task<void> second = recordPick(u"star"_s, &escaped);
    harness.settle();
    // Escape must give the same result as the close button.
    harness.press(Qt::Key_Escape);
    harness.settle();
    ASSERT_TRUE(escaped.has_value());
    EXPECT_EQ(*escaped, std::nullopt);

    std::optional<std::optional<QString>> picked;
    QCoro::Task<void> third = recordPick(u"star"_s, &picked);
    harness.settle();
    QQuickItem *search = item(u"iconSearch"_s);
    // The dialog is opened for the third time here, and no text of an earlier search may be left.
    EXPECT_EQ(search->property("text").toString(), QString()) << "every opening starts a fresh search";
    typeText(u"rocket"_s);
    harness.press(Qt::Key_Return);
    harness.settle();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, u"rocket"_s);
    harness.settle();
    // The result can arrive before the modal level is given back, so the depth is waited for and
    // not read once.
    EXPECT_TRUE(ViewHarness::waitFor([] { return ModalFocus::instance()->depth() == 0; }));
}

TEST_F(PickerViews, FormattedLinksOpenOnATapAndShowTheHand)
{
    testing::OpenedUrls opened;
    load(R"qml(
Item {
    UiFormattedText { objectName: "formatted"; x: 10; y: 10; width: 400; text: "[Open the site](example.org)" }
}
)qml");
    QQuickItem *block = ViewHarness::findItem(item(u"formatted"_s), u"formattedBlock"_s);
    ASSERT_NE(block, nullptr);
    // The link is the whole text, so a point 20 px from the left at half height lies on it.
    harness.moveMouse(block, QPointF(20, block->height() / 2));
    EXPECT_EQ(harness.window()->cursor().shape(), Qt::PointingHandCursor);
    harness.click(block, QPointF(20, block->height() / 2));
    // The bare address opens with the https scheme, here by way of a real click.
    EXPECT_EQ(opened.urls, QList<QUrl> {QUrl(u"https://example.org"_s)});
}

TEST_F(PickerViews, SyntaxTableHeadingsOnlyWhenWideAndTheSectionUnfolds)
{
    TextLookup::instance()->setGerman(false);
    // The two tables lie on either side of the 520 limit, next to each other in one window. The
    // section is told to include the text message rows and stands below them.
    load(R"qml(
Item {
    UiCaptureSyntaxTable { objectName: "wide"; x: 0; y: 0; width: 520 }
    UiCaptureSyntaxTable { objectName: "narrow"; x: 540; y: 0; width: 519 }
    UiCaptureSyntaxSection { objectName: "section"; x: 0; y: 700; width: 400; textMessages: true }
}
)qml", QSize(1100, 1000));
    EXPECT_TRUE(ViewHarness::findItem(item(u"wide"_s), u"syntaxHeadings"_s)->isVisible());
    EXPECT_FALSE(ViewHarness::findItem(item(u"narrow"_s), u"syntaxHeadings"_s)->isVisible());
    QQuickItem *firstNarrow = ViewHarness::findItem(item(u"narrow"_s), u"syntaxRow_work_on"_s);
    EXPECT_FALSE(ViewHarness::findItem(firstNarrow, u"syntaxLine"_s)->isVisible());
    QQuickItem *firstWide = ViewHarness::findItem(item(u"wide"_s), u"syntaxRow_work_on"_s);
    EXPECT_TRUE(ViewHarness::findItem(firstWide, u"syntaxLine"_s)->isVisible());
    // Without the note flag the table has the goal row.
    EXPECT_EQ(ViewHarness::findItem(item(u"wide"_s), u"syntaxRow_goal"_s) != nullptr, true);

    // The section's table is found while it is folded: it exists but is hidden, and the click only
    // has to show it.
    EXPECT_FALSE(item(u"syntaxTable"_s)->isVisible());
    harness.click(item(u"syntaxToggle"_s));
    EXPECT_TRUE(item(u"syntaxTable"_s)->isVisible());
    EXPECT_TRUE(item(u"syntaxNote"_s)->isVisible());
    // The section hands its text message setting on to the table inside it.
    EXPECT_NE(ViewHarness::findItem(item(u"syntaxTable"_s), u"syntaxRow_sms_stop"_s), nullptr);
}

// --- Pictures for review

using testing::Look;

// Adds the look as a parameter to the view fixture. `TestWithParam` would bring in a second test
// base class, so the plain parameter interface is used.
class PickerScreenshots : public PickerViews, public ::testing::WithParamInterface<Look> {};

// Puts the cases worth seeing side by side: a leading colour outside the palette and one inside
// it, each kind of formatted line, and the syntax table both wide and narrow.
constexpr const char *gallery = R"qml(
Rectangle {
    id: root
    color: Theme.card
    Column {
        x: 16; y: 16
        spacing: 16
        Row {
            spacing: 24
            UiColorSwatchPicker { width: 300; selected: "#F59E0B"; leading: "#123456" }
            UiColorSwatchPicker { width: 300; selected: "#0e6470"; leading: "#0e6470" }
        }
        Row {
            spacing: 24
            UiFormattedText {
                width: 420
                text: "# Heading one\n## Heading two\n### Heading three\n#### Heading four\nPlain with **bold**, *italic*, <u>under</u>, ~~struck~~ and `code`.\n\n- a bullet line\n- [a link](example.org) in a bullet\n9. a numbered line\n10. another one\n> a quoted line that is long enough to wrap onto a second line in this width"
            }
            UiCaptureSyntaxTable { width: 560; note: true; textMessages: true }
        }
        Row {
            spacing: 24
            UiCaptureSyntaxTable { width: 360; compact: true }
            UiCaptureSyntaxSection { width: 420; textMessages: true }
        }
    }
}
)qml";

TEST_P(PickerScreenshots, RenderEveryControl)
{
    const Look look = GetParam();
    // Theme and language are set before the scene is loaded; the fixture's `TearDown` puts both
    // back.
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // The look is part of the file name, such as "dark-de", so the pictures of different looks do
    // not overwrite each other.
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    QQuickItem *root = load(gallery, QSize(1240, 1500));
    ASSERT_NE(root, nullptr);
    // Unfolds the section, which starts collapsed, so that the picture shows its table.
    harness.click(item(u"syntaxToggle"_s));
    harness.screenshot(u"kit-pickers-"_s + name);

    const char *pickers = R"qml(
Rectangle {
    color: Theme.card
    Row {
        x: 16; y: 16
        spacing: 24
        UiTagIconPicker { objectName: "empty"; width: 352; selectedName: "rocket" }
        UiTagIconPicker { objectName: "results"; width: 352; selectedName: "house" }
        UiTagIconPicker { objectName: "none"; width: 352 }
    }
}
)qml";
    // First while the full icon font cannot load: the catalogue's cells stay blank.
    QTemporaryDir empty;
    FontManager::setAssetRoot(empty.path() + u'/');
    ASSERT_NE(load(pickers, QSize(1140, 400)), nullptr);
    // All three pickers have a field named `iconSearch`, so it is looked up within its own picker.
    // The text is set as a property because only one field can have the focus for typing.
    ViewHarness::findItem(item(u"results"_s), u"iconSearch"_s)->setProperty("text", u"house"_s);
    ViewHarness::findItem(item(u"none"_s), u"iconSearch"_s)->setProperty("text", u"zzqq"_s);
    harness.settle();
    harness.screenshot(u"tag-icon-picker-loading-"_s + name);
    // The scene stays loaded and is pictured a second time, now with the full font requested from
    // the resources, so the two pictures differ in the glyphs alone.
    FontManager::setAssetRoot(u":/"_s);
    FontManager::instance()->requestLucideFull();
    harness.settle();
    harness.screenshot(u"tag-icon-picker-"_s + name);
}

// Runs the rendering once for each look and names the tests after it.
INSTANTIATE_TEST_SUITE_P(Kit, PickerScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
