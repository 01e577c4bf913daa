#include "components/kit/shadow_image_provider.h"
#include "globals/theme_tokens.h"
#include "testing/view_harness.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(ShadowPicture, NinePatchFadesFromTheShapeOutwardAndStretchesEvenly)
{
    const QColor color = QColor::fromRgbF(0.1F, 0.2F, 0.3F, 0.5F);
    const double radius = 12;
    const double blur = 16;
    const int margin = ShadowImageProvider::margin(blur);
    const int border = ShadowImageProvider::border(radius, blur);
    EXPECT_EQ(border, 2 * margin + 12);

    const QImage image = ShadowImageProvider::shadow(radius, blur, color);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(2 * border + 1, 2 * border + 1)) << "two borders and a middle of one pixel";

    const int middle = image.height() / 2;
    EXPECT_LE(alphaAt(image, 0, middle), 3) << "nearly nothing where the blur ends";
    EXPECT_NEAR(alphaAt(image, middle, middle), 128, 2) << "the colour's own opacity under the shape";
    const int atEdge = alphaAt(image, margin, middle);
    EXPECT_GT(atEdge, 40);
    EXPECT_LT(atEdge, 90) << "about half at the shape's edge";
    for (int x = 1; x <= middle; ++x)
        EXPECT_GE(alphaAt(image, x, middle), alphaAt(image, x - 1, middle)) << "rises towards the shape, x " << x;
    // The corners end within the borders: the first stretched row and column are the middle's.
    for (int i = 0; i < image.width(); ++i) {
        EXPECT_NEAR(alphaAt(image, i, border), alphaAt(image, i, middle), 1) << i;
        EXPECT_NEAR(alphaAt(image, border, i), alphaAt(image, middle, i), 1) << i;
    }
    // The corner is rounder than the straight edge: fainter on the diagonal than beside the edge.
    EXPECT_LT(alphaAt(image, margin + 2, margin + 2), alphaAt(image, margin + 2, middle));

    const QRgb centre = image.pixel(middle, middle);
    EXPECT_NEAR(qRed(centre), 0.1 * 128, 1) << "premultiplied colour";
    EXPECT_NEAR(qBlue(centre), 0.3 * 128, 1);
}

TEST(ShadowPicture, SmallShapesArePaintedAtTheirSizeAndEveryPictureOnce)
{
    const QColor color(0, 0, 0, 80);
    // A 16 pixel dot under a blur of 16.
    const QImage small = ShadowImageProvider::shadow(8, 16, color, QSize(16, 16));
    const int margin = ShadowImageProvider::margin(16);
    ASSERT_EQ(small.size(), QSize(16 + 2 * margin, 16 + 2 * margin));
    const int centre = alphaAt(small, margin + 8, margin + 8);
    EXPECT_LT(centre, 70) << "the blur reaches across a shape this small";
    EXPECT_GT(centre, alphaAt(small, margin, margin + 8));

    const int painted = ShadowImageProvider::paintCount();
    const QImage again = ShadowImageProvider::shadow(8, 16, color, QSize(16, 16));
    EXPECT_EQ(again.cacheKey(), small.cacheKey()) << "kept, not painted again";
    EXPECT_EQ(ShadowImageProvider::paintCount(), painted);
    ShadowImageProvider::shadow(8, 16, QColor(0, 0, 0, 81), QSize(16, 16));
    EXPECT_EQ(ShadowImageProvider::paintCount(), painted + 1) << "another colour is another picture";
}

// A long shape too low (or too narrow) for a nine-patch: a strip of the nine-patch's length,
// stretched along the shape, gives the same shadow as a picture of the whole shape.
TEST(ShadowPicture, LongLowShapesStretchAStripOfTheirOwnHeight)
{
    const QColor color(0, 0, 0, 120);
    const double radius = 6;
    const double blur = 20;
    const int margin = ShadowImageProvider::margin(blur);
    const int border = ShadowImageProvider::border(radius, blur);
    struct Case {
        QSize asked;
        QSize whole;
        bool alongX;
    };
    for (const Case &c : {Case {QSize(0, 12), QSize(900, 12), true}, Case {QSize(12, 0), QSize(12, 700), false}}) {
        const QImage strip = ShadowImageProvider::shadow(radius, blur, color, c.asked);
        const QImage whole = ShadowImageProvider::shadow(radius, blur, color, c.whole);
        ASSERT_FALSE(strip.isNull());
        ASSERT_FALSE(whole.isNull());
        const int across = 12 + 2 * margin;
        EXPECT_EQ(strip.size(), c.alongX ? QSize(2 * border + 1, across) : QSize(across, 2 * border + 1));
        EXPECT_LT(qint64(strip.sizeInBytes()) * 5, qint64(whole.sizeInBytes())) << "a fraction of the whole";
        // The strip's ends are the whole picture's ends, its middle any of the whole's middle.
        const int length = c.alongX ? whole.width() : whole.height();
        for (int i = 0; i < across; ++i) {
            for (int along = 0; along <= border; ++along) {
                const auto at = [&](const QImage &image, int a) {
                    return c.alongX ? alphaAt(image, a, i) : alphaAt(image, i, a);
                };
                EXPECT_NEAR(at(strip, along), at(whole, along), 1) << along << " " << i;
                EXPECT_NEAR(at(strip, 2 * border - along), at(whole, length - 1 - along), 1) << along << " " << i;
            }
            const int stripMiddle = c.alongX ? alphaAt(strip, border, i) : alphaAt(strip, i, border);
            const int wholeMiddle = c.alongX ? alphaAt(whole, length / 2, i) : alphaAt(whole, i, length / 2);
            EXPECT_NEAR(stripMiddle, wholeMiddle, 1) << i;
        }
    }
}

// A shape that grows out of a small size in one step (a popup laid out as it opens) asks for
// the nine-patch, never for a picture of its whole new size.
TEST(ShadowView, AShapeGrowingAtOnceAsksForTheNinePatch)
{
    testing::ViewHarness harness;
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Item {
    property real shapeWidth: 10
    property real shapeHeight: 10
    UiShadow {
        objectName: "shadow"
        x: 40; y: 40
        width: parent.shapeWidth
        height: parent.shapeHeight
        radius: 16
        color: "#1a000000"
        blur: 24
    }
}
)",
        QSize(700, 500));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QObject *image = harness.findObject(u"shadow"_s)->findChild<QObject *>(u"shadowImage"_s);
    ASSERT_NE(image, nullptr);
    // Every source the picture is asked for, as it is set.
    QSignalSpy spy(image, SIGNAL(sourceChanged(QUrl)));
    ASSERT_TRUE(spy.isValid());
    root->setProperty("shapeWidth", 600);
    root->setProperty("shapeHeight", 400);
    harness.settle();
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().first().toUrl().toString(), u"image://shadow/16/24/1a000000"_s);
    for (const QList<QVariant> &call : std::as_const(spy)) {
        const QString source = call.first().toUrl().toString();
        EXPECT_FALSE(source.contains(u"600x"_s) || source.contains(u"x400"_s)) << source.toStdString();
    }
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST(ShadowPicture, ProviderReadsItsIdsAndRefusesOthers)
{
    ShadowImageProvider provider;
    QSize size;
    const QImage patch = provider.requestImage(u"8/16/14000000"_s, &size, {});
    EXPECT_EQ(size, QSize(2 * ShadowImageProvider::border(8, 16) + 1, 2 * ShadowImageProvider::border(8, 16) + 1));
    EXPECT_EQ(patch.cacheKey(), ShadowImageProvider::shadow(8, 16, QColor(0, 0, 0, 0x14)).cacheKey());
    const QImage sized = provider.requestImage(u"17/16/000000/34x34"_s, &size, {});
    EXPECT_EQ(size, QSize(34 + 2 * ShadowImageProvider::margin(16), 34 + 2 * ShadowImageProvider::margin(16)));
    EXPECT_EQ(sized.cacheKey(), ShadowImageProvider::shadow(17, 16, Qt::black, QSize(34, 34)).cacheKey());

    const QImage strip = provider.requestImage(u"17/16/000000/0x5"_s, &size, {});
    EXPECT_EQ(size.height(), 5 + 2 * ShadowImageProvider::margin(16));
    EXPECT_EQ(strip.cacheKey(), ShadowImageProvider::shadow(17, 16, Qt::black, QSize(0, 5)).cacheKey());

    for (const QString &bad : {u""_s, u"8/16"_s, u"x/16/000000"_s, u"8/16/zzzzzz"_s, u"8/-1/000000"_s,
                               u"8/16/000000/0x0"_s, u"8/16/000000/-3x5"_s, u"8/16/000000/5"_s,
                               u"8/16/000000/99999x99999"_s}) {
        size = QSize(7, 7);
        EXPECT_TRUE(provider.requestImage(bad, &size, {}).isNull()) << bad.toStdString();
        EXPECT_EQ(size, QSize(0, 0)) << bad.toStdString();
    }
}

// A card with the kit shadow, and a modal card (which brings its own), on a plain page.
constexpr const char *shadowedCards = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.isDarkMode ? "#303236" : "#ffffff"
    Rectangle {
        id: card
        objectName: "card"
        x: 40; y: 40; width: 160; height: 100
        radius: Theme.radiusCard
        color: Theme.card
        UiShadow {
            z: -1
            anchors.fill: parent
            radius: card.radius
            color: Theme.overlayShadow.color
            offsetX: Theme.overlayShadow.offsetX
            offsetY: Theme.overlayShadow.offsetY
            blur: Theme.overlayShadow.blur
        }
    }
    UiModalCard {
        objectName: "modal"
        x: 260; y: 40
        wantedWidth: 200
        windowWidth: 600
        content: Item { implicitHeight: 100 }
    }
    Rectangle {
        id: bar
        objectName: "bar"
        x: 40; y: 240; width: 440; height: 8
        radius: 4
        color: Theme.card
        UiShadow {
            objectName: "barShadow"
            z: -1
            anchors.fill: parent
            radius: bar.radius
            color: Theme.overlayShadow.color
            offsetX: Theme.overlayShadow.offsetX
            offsetY: Theme.overlayShadow.offsetY
            blur: Theme.overlayShadow.blur
        }
    }
}
)";

TEST(ShadowView, DrawsBesideTheCardsInBothThemes)
{
    ThemeTokens *theme = ThemeTokens::instance();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme->setDarkMode(dark);
        testing::ViewHarness harness;
        QQuickItem *root = harness.load(shadowedCards, QSize(520, 340));
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        const QImage shot = harness.grab();
        const auto lightness = [&](QPointF at) { return qGray(shot.pixel(at.toPoint())); };
        for (const QString &name : {u"card"_s, u"modal"_s}) {
            SCOPED_TRACE(name.toStdString());
            QQuickItem *card = harness.find(name);
            ASSERT_NE(card, nullptr);
            const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            const int far = lightness(QPointF(box.center().x(), 205));
            EXPECT_LT(lightness(QPointF(box.center().x(), box.bottom() + 4)), far - 3) << "darker just below";
            EXPECT_LT(lightness(QPointF(box.right() + 3, box.center().y())), far) << "darker beside";
            EXPECT_EQ(lightness(QPointF(box.center().x(), 8)), far) << "nothing above, beyond the blur";
        }
        // A long, low bar: a strip of its own height, stretched along it, and a shadow all along.
        QQuickItem *bar = harness.find(u"bar"_s);
        ASSERT_NE(bar, nullptr);
        const QObject *barShadow = harness.findObject(u"barShadow"_s)->findChild<QObject *>(u"shadowImage"_s);
        ASSERT_NE(barShadow, nullptr);
        EXPECT_TRUE(barShadow->property("source").toUrl().toString().endsWith(u"/0x8"_s))
            << barShadow->property("source").toUrl().toString().toStdString();
        const int farBelow = lightness(QPointF(260, 335));
        for (const qreal x : {60.0, 260.0, 460.0})
            EXPECT_LT(lightness(QPointF(x, 248 + 4)), farBelow - 3) << "darker just below the bar at " << x;
        const QColor cardColor = theme->card();
        EXPECT_EQ(QColor(shot.pixel(120, 90)).rgb(), cardColor.rgb()) << "the card covers its shadow";
        harness.screenshot(dark ? u"kit-shadow-dark"_s : u"kit-shadow-light"_s);
        EXPECT_EQ(harness.warnings(), QStringList());
    }
    theme->setDarkMode(false);
}

// A shadow whose colour no other test uses, under a card that starts hidden and of no size, as
// the content of a popup does.
constexpr const char *hiddenCard = R"(
import QtQuick
import Kirt
Rectangle {
    property bool big: false
    color: "#ffffff"
    Rectangle {
        objectName: "card"
        visible: false
        x: 40; y: 40
        width: parent.big ? 420 : 0
        height: parent.big ? 260 : 0
        radius: 12
        UiShadow {
            z: -1
            anchors.fill: parent
            radius: 12
            blur: 16
            color: "#17000000"
        }
    }
}
)";

TEST(ShadowView, PaintsOnlyWhileShownAndOnlyForSizesTheShapeHas)
{
    testing::ViewHarness harness;
    QQuickItem *root = harness.load(hiddenCard, QSize(520, 360));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    auto *card = harness.find(u"card"_s);
    auto *image = harness.find(u"shadowImage"_s);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(image, nullptr);
    const int before = ShadowImageProvider::paintCount();
    const QUrl ninePatch(u"image://shadow/12/16/17000000"_s);

    // A closed popup or a page not shown paints no shadow, whatever size it takes.
    root->setProperty("big", true);
    harness.settle();
    EXPECT_EQ(image->property("source").toUrl(), QUrl());
    EXPECT_EQ(ShadowImageProvider::paintCount(), before);

    // Shown while of no size: nothing yet. Both sides growing at once: the nine-patch alone,
    // and no picture of the full size for a moment when only one side had changed.
    root->setProperty("big", false);
    card->setVisible(true);
    harness.settle();
    EXPECT_EQ(image->property("source").toUrl(), QUrl());
    root->setProperty("big", true);
    EXPECT_EQ(image->property("source").toUrl(), ninePatch);
    harness.settle();
    EXPECT_EQ(ShadowImageProvider::paintCount(), before + 1);

    // Hidden and shown again, it has its shadow at once, from the kept picture.
    card->setVisible(false);
    EXPECT_EQ(image->property("source").toUrl(), QUrl());
    card->setVisible(true);
    EXPECT_EQ(image->property("source").toUrl(), ninePatch);
    harness.settle();
    EXPECT_EQ(ShadowImageProvider::paintCount(), before + 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

} // namespace
} // namespace kirt
