// The brand marks, the legal footer and the update-mails option, in a real window.

#include "auth_legal_footer.h"
#include "brand_marks.h"

#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/opened_urls.h"
#include "testing/view_harness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The source is three pixels wide so that one row covers both ends of the blend and a value
// between them. Full red gives blend parts of 1, 0 and 0 for the three channels, so the third
// pixel's red value of 128 becomes 255 in red and stays 128 in green and blue.
TEST(BrandMarks, TheTintTurnsBlackIntoThePrimaryColourAndKeepsWhite)
{
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    source.setPixel(1, 0, qRgba(255, 255, 255, 255));
    source.setPixel(2, 0, qRgba(128, 17, 200, 90)); // only red counts; alpha stays
    const QImage tinted = tintMark(source, QColor(255, 0, 0));
    EXPECT_EQ(tinted.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(tinted.pixel(1, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(tinted.pixel(2, 0), qRgba(255, 128, 128, 90));
}

TEST(BrandMarks, WithoutPicturesTheDrawnWordMarkShowsInThePrimaryColour)
{
    // This build carries no logo picture, so the drawn word-mark stands in.
    const QImage logo = logoImage(36, QColor(u"#22AA44"_s));
    // The word-mark is 73.8 by 36 units at this height, and an image needs whole pixels, so the
    // width rounds to 74.
    EXPECT_EQ(logo.size(), QSize(74, 36));
    int inked = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const QColor pixel = logo.pixelColor(x, y);
            // Antialiased edge pixels are partly transparent, and their colour can be off by
            // rounding, so the exact comparison is kept to fully opaque ones.
            if (pixel.alpha() == 255) {
                ++inked;
                EXPECT_EQ(pixel.rgb(), QColor(u"#22AA44"_s).rgb()) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inked, 100) << "the name and the swoosh are drawn";
}

struct LegalCase {
    const char *slug;
    bool german;
    const char *path;
};

class LegalAddresses : public ::testing::TestWithParam<LegalCase> {};

TEST_P(LegalAddresses, LieOnTheProductSiteInTheLanguage)
{
    // Scheme and path are compared here, while the host is left out of the check.
    const QUrl address = legalUrl(QString::fromLatin1(GetParam().slug), GetParam().german);
    EXPECT_EQ(address.scheme(), u"https"_s);
    EXPECT_EQ(address.path(), QString::fromLatin1(GetParam().path));
}

// Four slugs are paired with both languages. The last row is a slug outside those four: it is
// expected to give the bare "/" although its language flag is false, where "site" gives "/en/".
INSTANTIATE_TEST_SUITE_P(Auth, LegalAddresses,
    ::testing::Values(LegalCase {"site", true, "/"}, LegalCase {"site", false, "/en/"},
        LegalCase {"terms", true, "/agb.html"}, LegalCase {"terms", false, "/en/terms.html"},
        LegalCase {"privacy", true, "/datenschutz.html"}, LegalCase {"privacy", false, "/en/privacy.html"},
        LegalCase {"imprint", true, "/impressum.html"}, LegalCase {"imprint", false, "/en/imprint.html"},
        LegalCase {"cookies", false, "/"}));


// Member order matters here. The preferences file path comes from dir, so dir is built first, and
// destruction runs in reverse, so the harness goes before the state and the preferences.
class AuthPartsView : public ::testing::Test {
protected:
    AuthPartsView() { setSharedPrefs(&prefs); }
    ~AuthPartsView() override
    {
        // The destructor body runs while the members still exist, so the warnings of the whole
        // test can be read, and the shared pointer is cleared before prefs is destroyed.
        EXPECT_EQ(harness.warnings(), QStringList());
        setSharedPrefs(nullptr);
    }
    QQuickItem *load(const char *body, QSize size = QSize(460, 260))
    {
        QQuickItem *root = harness.load(QByteArrayLiteral("import QtQuick\nimport Kirt\n") + body, size);
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded here with the harness warnings, and the tests stop themselves by asserting on
        // the returned pointer.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    ViewHarness harness;
};

TEST_F(AuthPartsView, LegalLinksOpenThePagesOfTheCurrentLanguage)
{
    // The list grows over the whole test: entry 0 comes from the German click, entries 1 and 2
    // from the two English ones.
    testing::OpenedUrls opened;
    state.setLanguage(u"de"_s);
    ASSERT_NE(load("AuthLegalFooter { objectName: \"footer\"; width: 420; isDark: false }"), nullptr);
    harness.settle();
    harness.click(harness.find(u"legalTerms"_s));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.last(), legalUrl(u"terms"_s, true));

    state.setLanguage(u"en"_s);
    // The footer stays loaded across the language change, so pending events are handled before the
    // next click relies on the new language.
    QCoreApplication::processEvents();
    harness.settle();
    harness.click(harness.find(u"legalTerms"_s));
    harness.click(harness.find(u"legalImprint"_s));
    ASSERT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls.at(1).path(), u"/en/terms.html"_s);
    EXPECT_EQ(opened.urls.at(2).path(), u"/en/imprint.html"_s);
    EXPECT_EQ(harness.find(u"legalIntro"_s)->property("color").value<QColor>(), QColor(u"#5E696B"_s));
}

TEST_F(AuthPartsView, TappingTheUpdateMailsTextTogglesLikeTheBox)
{
    // The handler writes the reported value back into checked, so each click starts from the
    // result of the one before: false, true, false, true.
    ASSERT_NE(load(R"(
AuthUpdateMailsOption {
    id: option
    objectName: "option"
    width: 420
    checked: false
    isGerman: true
    onToggled: value => option.checked = value
})"),
        nullptr);
    QQuickItem *option = harness.find(u"option"_s);
    harness.click(harness.find(u"updateMailsText"_s));
    EXPECT_TRUE(option->property("checked").toBool());
    harness.click(harness.find(u"updateMailsBox"_s));
    EXPECT_FALSE(option->property("checked").toBool());
    harness.click(harness.find(u"updateMailsText"_s));
    EXPECT_TRUE(option->property("checked").toBool());
}

TEST_F(AuthPartsView, MarksFollowThePrimaryColour)
{
    ASSERT_NE(load(R"(
Row {
    spacing: 12
    KirtMark { objectName: "mark"; size: 40 }
    KirtLogo { objectName: "logo"; size: 36 }
})"),
        nullptr);
    harness.settle();
    EXPECT_EQ(harness.find(u"mark"_s)->property("color").value<QColor>(), state.primaryColor());
    // The layout width keeps its fraction, 36 × 73.8 / 36 = 73.8, unlike the whole-pixel image
    // size.
    EXPECT_EQ(harness.find(u"logo"_s)->width(), 73.8);
    const QImage picture = harness.grab();
    // The mark's middle row is mostly the primary colour (the square), with its white drawing.
    int primary = 0;
    // Row 4 lies near the top of the 40-unit mark. On the drawn mark the swoosh ends at 0.20 × 40
    // = 8 with a half stroke of 1.2, so the row passes above it, and the rounded corners take just
    // a few pixels at each end. The limit of 20 leaves room for that.
    for (int x = 0; x < 40; ++x) {
        if (picture.pixelColor(x, 4) == state.primaryColor())
            ++primary;
    }
    EXPECT_GT(primary, 20);
    harness.screenshot(u"auth-marks"_s);
}

} // namespace
} // namespace kirt

