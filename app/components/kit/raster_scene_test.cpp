#include "globals/theme_tokens.h"
#include "testing/view_harness.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// These views run where the windows draw with Qt Quick's raster renderer, as the app chooses on a
// machine whose OpenGL is a software rasteriser: it draws no shader effects, and a layer with one
// shows nothing at all. CTest runs them once more with that renderer; in the ordinary run, whose
// windows draw through OpenGL, they stand aside.
class RasterScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ThemeTokens::effects())
            GTEST_SKIP() << "the windows draw with effects here";
    }
};

// A dialog open over a screen: the backdrop, a modal card with its content, and a help card with
// its rows, each a colour no theme uses.
constexpr const char *dialogScene = R"(
import QtQuick
import Kirt
Item {
    UiModalBackdrop {
        anchors.fill: parent
        strength: 1
        Rectangle { objectName: "screenPatch"; x: 10; y: 10; width: 60; height: 60; color: "#0000ff" }
    }
    UiModalCard {
        objectName: "modal"
        x: 100; y: 20
        wantedWidth: 200
        windowWidth: 600
        content: Rectangle { objectName: "modalContent"; implicitHeight: 120; color: "#00c000" }
    }
    UiHelpCard {
        objectName: "help"
        x: 340; y: 20; width: 200
        icon: "\ue05f"; title: "Docs"; subtitle: "Guides"
        Rectangle { objectName: "helpPatch"; width: 200; height: 40; color: "#ff8000" }
    }
}
)";

TEST_F(RasterScene, DialogCardsShowTheirContentOverAScreenThatStaysVisible)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeTokens::instance()->setDarkMode(dark);
        testing::ViewHarness views;
        QQuickItem *root = views.load(dialogScene, QSize(580, 260));
        ASSERT_NE(root, nullptr) << views.warnings().join(u'\n').toStdString();
        views.settle();
        const QImage shot = views.grab();
        const auto colourAt = [&](const QString &name) {
            QQuickItem *item = views.find(name);
            EXPECT_NE(item, nullptr) << name.toStdString();
            if (!item)
                return QColor();
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            return QColor(shot.pixel(centre.toPoint()));
        };
        const QColor content = colourAt(u"modalContent"_s);
        EXPECT_EQ(content, QColor(u"#00c000"_s)) << "the modal card's content, unmasked: " << content.name().toStdString();
        const QColor help = colourAt(u"helpPatch"_s);
        EXPECT_EQ(help, QColor(u"#ff8000"_s)) << "the help card's row: " << help.name().toStdString();
        // Under the shade, not blurred away: still blue, only darker.
        const QColor screen = colourAt(u"screenPatch"_s);
        EXPECT_GT(screen.blue(), 60) << screen.name().toStdString();
        EXPECT_LT(screen.blue(), 255) << "darkened by the shade";
        EXPECT_LT(screen.red() + screen.green(), 30) << screen.name().toStdString();
        views.screenshot(dark ? u"kit-raster-dialog-dark"_s : u"kit-raster-dialog-light"_s);
        EXPECT_EQ(views.warnings(), QStringList());
    }
    ThemeTokens::instance()->setDarkMode(false);
}

// The user's picture is painted into its circle, cropped from the middle of a wide picture.
TEST_F(RasterScene, UserPictureIsPaintedIntoItsCircle)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Red in the middle third, green at the sides that the crop cuts off.
    QImage picture(90, 30, QImage::Format_RGB32);
    picture.fill(QColor(u"#00ff00"_s));
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 60; ++x)
            picture.setPixelColor(x, y, QColor(u"#ff0000"_s));
    const QString path = folder.filePath(u"avatar.png"_s);
    ASSERT_TRUE(picture.save(path));

    testing::ViewHarness harness;
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: "#ffffff"
    HomeUserAvatarCircle { objectName: "circle"; x: 10; y: 10; width: 60; height: 60; pictureSize: Qt.size(90, 30) }
}
)",
                                    QSize(80, 80));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.find(u"circle"_s)->setProperty("source", QUrl::fromLocalFile(path));
    const auto red = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; };
    ASSERT_TRUE(harness.waitFor([&] { return red(harness.grab().pixel(40, 40)); })) << "the picture's middle";
    const QImage shot = harness.grab();
    for (const QPoint side : {QPoint(13, 40), QPoint(66, 40), QPoint(40, 13), QPoint(40, 66)})
        EXPECT_TRUE(red(shot.pixel(side))) << "red to the circle's edge at " << side.x() << "," << side.y();
    for (const QPoint corner : {QPoint(12, 12), QPoint(67, 12), QPoint(12, 67), QPoint(67, 67)})
        EXPECT_EQ(QColor(shot.pixel(corner)), QColor(Qt::white)) << "outside the circle at " << corner.x() << "," << corner.y();
    EXPECT_EQ(harness.warnings(), QStringList());
}

} // namespace
} // namespace kirt
