#include "globals/theme_tokens.h"
#include "testing/view_harness.h"

#include <QDirIterator>
#include <QFont>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The icon fonts (the common set and the full one loaded on demand) draw glyphs, not text: their
// items size themselves by the icon they show.
const QStringList iconFamilies {u"lucide"_s, u"lucide_full"_s};

bool isTextItem(const QObject *object)
{
    return object->inherits("QQuickText") || object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit");
}

// Every text item below `object`, found through both the visual and the object tree, so popups
// and delegates that are not yet parented visually are seen as well. A web view's page draws its
// own text; what the engine hangs below the view is its own and not walked.
void collectTexts(QObject *object, std::set<QObject *> &seen, QList<QObject *> &texts)
{
    if (!object || !seen.insert(object).second)
        return;
    if (object->inherits("QQuickWebEngineView"))
        return;
    if (isTextItem(object))
        texts << object;
    for (QObject *child : object->children())
        collectTexts(child, seen, texts);
    if (auto *item = qobject_cast<QQuickItem *>(object))
        for (QQuickItem *child : item->childItems())
            collectTexts(child, seen, texts);
}

QString describe(const QString &file, const QObject *text)
{
    const QString name = text->objectName().isEmpty() ? u"<unnamed>"_s : text->objectName();
    return file.section(u'/', -2) + u" " + name + u" \"" + text->property("text").toString().left(24) + u"\"";
}

class TextStyles : public ::testing::Test {
protected:
    ~TextStyles() override { ThemeTokens::instance()->setTextScale(1.0); }
    ViewHarness harness;
};

// Loads every view of the module, reads each text item's font at UI scale 1, raises the scale to
// 1.2 and reads it again: a text must use the theme's family and grow with the scale, which a
// literal size or family in a view breaks.
TEST_F(TextStyles, EveryViewTakesTheThemesFamilyAndFollowsTheUiScale)
{
    ThemeTokens *theme = ThemeTokens::instance();
    theme->setTextScale(1.0);
    const QString family = theme->fontFamily();
    ASSERT_FALSE(family.isEmpty());

    QDirIterator it(u":/qt/qml/Kirt"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    ASSERT_GT(files.size(), 50);

    QStringList faults;
    int checked = 0;
    for (const QString &file : files) {
        theme->setTextScale(1.0);
        harness.settle();
        QQmlComponent component(&harness.engine(), QUrl(u"qrc" + file));
        std::unique_ptr<QObject> object(component.isError() ? nullptr : component.create());
        ASSERT_NE(object, nullptr) << file.toStdString() << component.errorString().toStdString();
        harness.settle();
        std::set<QObject *> seen;
        QList<QObject *> texts;
        collectTexts(object.get(), seen, texts);
        // Sizes with a fraction of a pixel are held in points: read every size as pixels.
        QList<double> before;
        for (QObject *text : texts)
            before << ThemeTokens::pixelSizeOf(text->property("font").value<QFont>());
        // A list may make its delegates anew as the larger texts change its layout; those that
        // are gone by then are not read again.
        QList<QPointer<QObject>> kept(texts.begin(), texts.end());
        theme->setTextScale(1.2);
        harness.settle();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (!kept[i])
                continue;
            const QFont font = texts[i]->property("font").value<QFont>();
            if (iconFamilies.contains(font.family()))
                continue;
            ++checked;
            // A text that names a family and is drawn in it (the font choice) says so itself;
            // it still follows the scale.
            if (font.family() != family && !texts[i]->property("showsFamily").toBool())
                faults << describe(file, texts[i]) + u": family " + font.family();
            const double wanted = before[i] * 1.2;
            const double after = ThemeTokens::pixelSizeOf(font);
            if (before[i] <= 0 || std::abs(after - wanted) > 1.0)
                faults << describe(file, texts[i]) + u": " + QString::number(before[i]) + u" px became "
                        + QString::number(after) + u" px at scale 1.2";
        }
    }
    theme->setTextScale(1.0);
    harness.clearWarnings();
    EXPECT_GT(checked, 100);
    EXPECT_EQ(faults, QStringList());
}

// The styles themselves: the scale enlarges every size by the same factor, and a style changed in
// a trait keeps the family and the scaled size.
TEST_F(TextStyles, StyledFontsKeepFamilyAndScale)
{
    ThemeTokens *theme = ThemeTokens::instance();
    theme->setTextScale(1.2);
    struct Case {
        QFont font;
        int px;
    };
    const Case cases[] = {{theme->titleMedium(), 18}, {theme->titleSmall(), 17}, {theme->labelSmall(), 13},
                          {theme->bodySmall(), 14}, {theme->displayLarge(), 34}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.font.pixelSize(), c.px);
        EXPECT_EQ(c.font.family(), theme->fontFamily());
    }
    const QFont struck = theme->styled(theme->titleSmall(), {{u"strikeout"_s, true}, {u"weight"_s, 500}});
    EXPECT_TRUE(struck.strikeOut());
    EXPECT_EQ(struck.weight(), QFont::Medium);
    EXPECT_EQ(struck.pixelSize(), 17);
    EXPECT_EQ(struck.family(), theme->fontFamily());
    EXPECT_EQ(theme->styled(theme->labelSmall(), {{u"scale"_s, 2.0}}).pixelSize(), 26);
    EXPECT_EQ(theme->styled(theme->labelSmall(), {{u"scale"_s, -1.0}}).pixelSize(), 13) << "a scale that is not positive is ignored";
}

} // namespace
} // namespace kirt
