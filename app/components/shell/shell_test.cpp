/*
 * Tests the mapping from language to locale name, then loads the app root in a view harness and
 * checks its sign-in route, text size, locale and theme. Tests that change a preference do so
 * after the load and let nextTurn run the event loop before they read the result. Theme tokens,
 * default locale and shared preferences outlive a single test, so the fixture and the theme test
 * put back what they change.
 */
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/case_name.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QFont>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The match is exact: upper-case DE, an empty string and other languages fall back to en_GB.
TEST(AppLocale, OnlyGermanGetsTheGermanLocale)
{
    EXPECT_EQ(appLocaleName(u"de"_s), u"de_DE"_s);
    for (const QString &language : {u"en"_s, QString(), u"fr"_s, u"DE"_s})
        EXPECT_EQ(appLocaleName(language), u"en_GB"_s) << language.toStdString();
}

// The app root over a state with its own device store; the process's router, which has no
// backend client here and so shows the sign-in route.
class AppRootView : public ::testing::Test {
protected:
    AppRootView() { setSharedPrefs(&prefs); }
    ~AppRootView() override
    {
        // Checked here so that a warning raised while a test runs fails it without a check in its
        // own body.
        EXPECT_EQ(harness.warnings(), QStringList());
        // The member prefs is still alive while this body runs, so the shared pointer is cleared
        // before the store goes.
        setSharedPrefs(nullptr);
        QLocale::setDefault(QLocale::c());
        ThemeTokens::instance()->setTextScale(1.0);
    }

    QQuickItem *load()
    {
        QQuickItem *root = harness.loadFile(u":/qt/qml/Kirt/components/shell/MyApp.qml"_s, QSize(720, 480));
        // ASSERT_NE needs a function returning void, so the failure is only recorded here and each
        // caller asserts the returned pointer itself.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    void nextTurn()
    {
        QCoreApplication::processEvents();
        // A second pass runs work that the first may leave queued.
        QCoreApplication::processEvents();
        harness.settle();
    }

    // The order matters: prefs takes its path from dir, and harness, declared last, is destroyed
    // first, while state and prefs still exist.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    ViewHarness harness;
};

TEST_F(AppRootView, SignedOutShowsTheSignInRoute)
{
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(AppRouter::instance()->location(), u"/auth"_s);
    EXPECT_EQ(AppRouter::instance()->screen(), u"AuthScreen"_s);
    QObject *screen = harness.findObject(u"routedScreen"_s);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->property("source").toUrl().toString().endsWith(u".qml"_s));
    EXPECT_EQ(screen->property("status").toInt(), 1) << "the screen is ready";
}

TEST_F(AppRootView, UiScaleEnlargesTextWhateverTheSystemScale)
{
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    const int base = root->property("font").value<QFont>().pixelSize();
    EXPECT_EQ(base, AppRoot::baseTextPixels);
    state.preferences().setUiScale(1.2);
    nextTurn();
    // A base of 15 px times 1.2 gives 18.
    EXPECT_EQ(root->property("font").value<QFont>().pixelSize(), 18);
    EXPECT_DOUBLE_EQ(ThemeTokens::instance()->textScale(), 1.2);
    EXPECT_EQ(ThemeTokens::instance()->textFont(u"titleMedium"_s).pixelSize(), 18);
}

TEST_F(AppRootView, LanguageSetsTheLocaleOnTheNextFrame)
{
    QQuickItem *root = load();
    ASSERT_NE(root, nullptr);
    state.preferences().setLanguage(u"de"_s);
    nextTurn();
    EXPECT_EQ(root->property("locale").value<QLocale>().name(), u"de_DE"_s);
    EXPECT_EQ(QLocale().name(), u"de_DE"_s);
    // Coming from German, an unsupported language must switch to en_GB and not keep de_DE.
    state.preferences().setLanguage(u"fr"_s);
    nextTurn();
    EXPECT_EQ(root->property("locale").value<QLocale>().name(), u"en_GB"_s);
}

TEST_F(AppRootView, ThemeFollowsTheStateInBothModesAndLanguages)
{
    ASSERT_NE(load(), nullptr);
    for (const bool dark : {false, true}) {
        for (const QString &language : {u"en"_s, u"de"_s}) {
            state.preferences().setDarkMode(dark);
            state.preferences().setLanguage(language);
            nextTurn();
            EXPECT_EQ(ThemeTokens::instance()->isDarkMode(), dark);
            // Every colour moves to the new theme over the transition, the page among them.
            EXPECT_TRUE(ViewHarness::waitFor([&] { return ThemeTokens::instance()->page() == state.theme().page; }));
            // The picture is taken once the 200 ms colour transition has arrived.
            QObject *background = harness.findObject(u"rootBackground"_s);
            ASSERT_NE(background, nullptr);
            EXPECT_TRUE(ViewHarness::waitFor([&] { return background->property("color").value<QColor>() == state.theme().page; }));
            harness.screenshot(u"app_root_sign_in_"_s + (dark ? u"dark_"_s : u"light_"_s) + language);
        }
    }
    // The fixture's destructor resets the text scale and the locale but not the theme, so light
    // mode is restored here.
    state.preferences().setDarkMode(false);
    nextTurn();
}

} // namespace
} // namespace kirt
