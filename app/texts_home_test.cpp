/*
 * Pins the exact wording of selected rows by filling them through AppTranslations::t, or reading
 * them through get, and comparing the result with the full sentence or a fixed part of it. A
 * change of wording in the table has to be made here as well.
 */
#include "app_translations.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;

// The texts of the first run, help, the notices and the home frame whose exact wording and
// placeholders their views rely on.

namespace {

TEST(HomeTexts, CapacityTooltipSplitsTheFreeMinutes)
{
    // 125 minutes become 125 / 60 = 2 hours and 125 % 60 = 5 minutes; the row receives finished
    // numbers and does no arithmetic.
    const TextParams params {{u"count"_s, 3}, {u"hours"_s, 125 / 60}, {u"minutes"_s, 125 % 60}};
    EXPECT_EQ(AppTranslations::t(u"home_capacity_outline_on"_s, false, params),
        u"3 tasks fit into 2 h 5 min. Click to turn off."_s);
    EXPECT_EQ(AppTranslations::t(u"home_capacity_outline_on"_s, true, params),
        u"3 Aufgaben passen in 2 h 5 min. Klicken zum Ausschalten."_s);
}

TEST(HomeTexts, UpdateBodiesTakeAllThreeVersions)
{
    // Both bodies get the same three values though the required one shows no 1.12.3: a parameter
    // without a matching placeholder leaves the text unchanged.
    const TextParams params {{u"current"_s, u"1.11.0"_s}, {u"latest"_s, u"1.12.3"_s}, {u"minimum"_s, u"1.12"_s}};
    EXPECT_EQ(AppTranslations::t(u"desktop_update_body_required"_s, false, params),
        u"Installed is 1.11.0, at least 1.12 is needed. Older versions no longer work with the server. "
        u"Download the new version and install the downloaded file."_s);
    EXPECT_TRUE(AppTranslations::t(u"desktop_update_body_available"_s, true, params)
                    .startsWith(u"Kirt 1.12.3 ist da, installiert ist 1.11.0."_s));
}

// The app ships for Windows: the update texts speak of installing the download, never of a
// folder of applications.
TEST(HomeTexts, UpdateBodiesTellToInstallTheDownload)
{
    for (const QString key : {u"desktop_update_body_available"_s, u"desktop_update_body_required"_s}) {
        for (const bool german : {true, false}) {
            const QString body = AppTranslations::t(key, german);
            EXPECT_FALSE(body.contains(u"Applications"_s) || body.contains(u"Programme-Ordner"_s)) << body.toStdString();
            // In German the infinitive is required, so "installiert ist 1.11.0" alone would not
            // pass. The comparison is case-sensitive, so the "Installed" that opens the English
            // required text does not count either.
            EXPECT_TRUE(body.contains(german ? u"installieren"_s : u"install"_s)) << body.toStdString();
        }
    }
}

TEST(HomeTexts, QuotesKeepTheirLanguagesMarks)
{
    // get takes a language code where t takes a flag.
    EXPECT_EQ(AppTranslations::get(u"fenzo_grid_canvas_ready_create_first"_s, u"de"_s),
        u"Erste Aufgabe anlegen. Kirt sortiert nach Frist, „Bearbeiten am“, Priorität und Verschiebungen."_s);
    EXPECT_EQ(AppTranslations::get(u"fenzo_grid_canvas_ready_create_first"_s, u"en"_s),
        u"Create the first task. Kirt ranks by deadline, \"Work on\", priority and postponements."_s);
    EXPECT_EQ(AppTranslations::t(u"home_show_completed"_s, false, {{u"count"_s, 4}}), u"Show completed (4)"_s);
}

} // namespace
