/*
 * Checks the shared lookup with a real JavaScript engine: placeholder order, number formatting and
 * the change signal.
 */
#include "globals/text_lookup.h"

#include "app_translations.h"

#include <QJSEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kirt {
namespace {

class TextLookupTest : public ::testing::Test {
protected:
    // The overrides are static and the lookup is shared by the whole process, so each test puts
    // both back for the next one.
    void SetUp() override { saved = AppTranslations::overrides; }
    void TearDown() override
    {
        AppTranslations::overrides = saved;
        TextLookup::instance()->setGerman(true);
    }
    TextOverrides saved;
    QJSEngine js;
};

TEST_F(TextLookupTest, FillsPlaceholdersInTheOrderTheViewWroteThem)
{
    // Which key is used does not matter, because the override replaces its English text.
    const QString key = AppTranslations::translations().keys().value(0);
    ASSERT_FALSE(key.isEmpty());
    AppTranslations::overrides = {{key, {{QStringLiteral("en"), QStringLiteral("{b}|{a}|{n}|{r}")}}}};
    // "b" comes first, so its value's own placeholder is filled by "a" afterwards.
    const QJSValue params = js.evaluate(QStringLiteral("({b: '{a}', a: 'x', n: 3, r: 1.5})"));
    EXPECT_EQ(TextLookup::instance()->t(key, false, params), QStringLiteral("x|x|3|1.5"));
}

TEST_F(TextLookupTest, LanguageChangeNotifiesTheViews)
{
    TextLookup *lookup = TextLookup::instance();
    QSignalSpy changed(lookup, &TextLookup::changed);
    lookup->setGerman(false);
    // The repeated value must stay silent, so the two signals counted below are one for the
    // language and one for the overrides.
    lookup->setGerman(false);
    lookup->notifyOverridesChanged();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(lookup->isGerman());
}

} // namespace
} // namespace kirt
