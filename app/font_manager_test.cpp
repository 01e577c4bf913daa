/*
 * Checks that font families load from the compiled resources, that missing or broken files are
 * logged and tried again, and that the icon fonts hold the expected code points. The tests steer
 * FontManager through its asset root, which is either the resources or a temporary folder, and
 * count its warnings with LogCapture. FontManager's state is static, so the fixture resets it
 * around each test. The reset does not take fonts out of the font database, nor does it clear the
 * record of registered paths, so a file registered once under a path is not read from there again
 * in the same process.
 */
#include "font_manager.h"

#include "testing/run_task.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>
#include <QRawFont>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using testing::runTask;

// Collects the warnings written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        current = this;
        // Qt takes a plain function pointer here, so the lambda can capture nothing and finds its
        // object through the static pointer, which is set beforehand. Messages are not passed on
        // to the previous handler.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg && current)
                current->lines << text;
        });
    }
    // Captures must not overlap: the end of an inner one clears the pointer, and the outer one
    // would collect nothing more. The tests therefore close each in its own block before opening
    // the next.
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList lines;

private:
    static inline LogCapture *current = nullptr;
    QtMessageHandler previous = nullptr;
};

// Resetting on both sides keeps loaded families and a changed asset root from leaking into or out
// of a test.
class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override { FontManager::resetForTesting(); }
    void TearDown() override { FontManager::resetForTesting(); }
};

TEST_F(FontManagerTest, ResolveKeepsKnownFamiliesByExactSpelling)
{
    EXPECT_EQ(FontManager::resolve(QStringLiteral("Lora")), QStringLiteral("Lora"));
    EXPECT_EQ(FontManager::resolve(QStringLiteral("JetBrains Mono")), QStringLiteral("JetBrains Mono"));
    // Spelling includes case, so "onest" is unknown and reaches Onest only as the default, just as
    // the empty name does.
    EXPECT_EQ(FontManager::resolve(QStringLiteral("onest")), QStringLiteral("Onest"));
    EXPECT_EQ(FontManager::resolve(QStringLiteral("Comic Sans")), QStringLiteral("Onest"));
    EXPECT_EQ(FontManager::resolve(QString()), QStringLiteral("Onest"));
}

TEST_F(FontManagerTest, UnknownFamilyLoadsNothingAndLogsNothing)
{
    LogCapture log;
    // A family outside the asset map ends the call before a file is touched, hence no warning
    // either.
    runTask(FontManager::ensureFontLoaded(QStringLiteral("Comic Sans")));
    EXPECT_FALSE(FontManager::isLoaded(QStringLiteral("Comic Sans")));
    EXPECT_EQ(log.lines, QStringList());
}

TEST_F(FontManagerTest, EveryFamilyLoadsFromTheCompiledResources)
{
    LogCapture log;
    runTask(FontManager::preloadAllFonts());
    EXPECT_EQ(log.lines, QStringList());
    const QStringList families = QFontDatabase::families();
    for (const auto &[family, assets] : FontManager::fontAssetMap()) {
        EXPECT_TRUE(FontManager::isLoaded(family)) << family.toStdString();
        EXPECT_TRUE(families.contains(family)) << family.toStdString();
    }
    // The medium and semi-bold faces are real faces, not synthesised ones.
    EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("Onest")).contains(QStringLiteral("SemiBold")));
    // Every face lies uncompressed in the resources, so it is handed over without a copy, and
    // a glyph of it draws from there.
    for (const auto &[family, assets] : FontManager::fontAssetMap()) {
        // A compressed font would still load, through the branch that reads a copy, so the checks
        // above would not notice it.
        for (const QString &asset : assets)
            EXPECT_EQ(QResource(u":/" + asset).compressionAlgorithm(), QResource::NoCompression) << asset.toStdString();
    }
    const QRawFont face = QRawFont::fromFont(QFont(QStringLiteral("Onest")));
    ASSERT_TRUE(face.isValid());
    // Font matching may hand back a substitute for a family it cannot find, so a valid face alone
    // proves little.
    EXPECT_EQ(face.familyName(), u"Onest");
    const QList<quint32> glyphs = face.glyphIndexesForString(QStringLiteral("K"));
    ASSERT_EQ(glyphs.size(), 1);
    EXPECT_FALSE(face.pathForGlyph(glyphs[0]).isEmpty());
}

TEST_F(FontManagerTest, MissingFontIsLoggedAndTriedAgainNextTime)
{
    QTemporaryDir empty;
    // The root and the asset path are joined as they are, so the root must end with a slash.
    FontManager::setAssetRoot(empty.path() + u'/');
    LogCapture log;
    runTask(FontManager::ensureFontLoaded(QStringLiteral("Poppins")));
    runTask(FontManager::ensureFontLoaded(QStringLiteral("Poppins")));
    // A family is marked as loaded only after success, so both calls try the file and each logs
    // one warning.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].startsWith(u"Error loading font Poppins: ")) << log.lines[0].toStdString();
    EXPECT_FALSE(FontManager::isLoaded(QStringLiteral("Poppins")));
}

TEST_F(FontManagerTest, FullIconFontFailsOncePerAttemptThenLoadsOnceAndStays)
{
    QTemporaryDir root;
    FontManager::setAssetRoot(root.path() + u'/');
    // The spy lives through the whole test, so the count of 1 at the end also shows that the
    // failed attempts sent no signal.
    QSignalSpy loaded(FontManager::instance(), &FontManager::lucideFullLoadedChanged);
    {
        LogCapture log;
        runTask(FontManager::ensureLucideFull());
        runTask(FontManager::ensureLucideFull());
        EXPECT_EQ(log.lines.size(), 2);
        EXPECT_TRUE(log.lines.value(0).startsWith(u"Error loading font lucide_full: "));
        EXPECT_FALSE(FontManager::instance()->lucideFullLoaded());
    }

    // A broken file is refused just the same.
    QDir(root.path()).mkpath(QStringLiteral("assets/fonts"));
    const QString target = root.path() + u'/' + FontManager::lucideFullAsset;
    {
        // The end of the block closes the file, so its bytes are written out before the loader
        // reads them.
        QFile broken(target);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a font");
    }
    {
        LogCapture log;
        runTask(FontManager::ensureLucideFull());
        // This time the file opens and the font database refuses its content. Its path must not be
        // recorded as registered, or the good file put in the same place below would be skipped.
        EXPECT_EQ(log.lines.size(), 1);
    }

    // QFile::copy does not overwrite, so the broken file has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(u":/" + FontManager::lucideFullAsset, target));
    runTask(FontManager::ensureLucideFull());
    EXPECT_TRUE(FontManager::instance()->lucideFullLoaded());
    EXPECT_EQ(loaded.count(), 1);

    // Later calls finish at once without reading the file again.
    ASSERT_TRUE(QFile::remove(target));
    LogCapture log;
    runTask(FontManager::ensureLucideFull());
    EXPECT_TRUE(FontManager::instance()->lucideFullLoaded());
    EXPECT_EQ(log.lines, QStringList());
    EXPECT_EQ(loaded.count(), 1);
}

// The icon font's code points must be those of the tag icon catalogue.
TEST(IconFont, CodePointsMatchTheCatalogue)
{
    QFile file(QStringLiteral(KIRT_LUCIDE_CODEPOINTS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << KIRT_LUCIDE_CODEPOINTS;
    const QJsonObject codepoints = QJsonDocument::fromJson(file.readAll()).object();
    const QList<std::pair<const char *, char16_t>> catalogue{
        {"list-tree", 0xE408}, {"pencil", 0xE1F9}, {"ruler", 0xE14B}, {"link", 0xE102},
        {"ban", 0xE051}, {"hourglass", 0xE296}, {"chevron-down", 0xE06D}, {"chevron-up", 0xE070},
        {"check", 0xE06C}, {"settings", 0xE154}, {"flag", 0xE0D1}, {"play", 0xE13C},
        {"x", 0xE1B2}, {"search", 0xE151}, {"construction", 0xE3B4}, {"mail-dot", 0xE79E}};
    QFile full(u":/" + FontManager::lucideFullAsset);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    // Both fonts are opened straight from their bytes, so the result does not depend on what is
    // registered.
    QRawFont fullFont(full.readAll(), 16);
    QFile common(QStringLiteral(":/assets/fonts/lucide.ttf"));
    ASSERT_TRUE(common.open(QIODevice::ReadOnly));
    QRawFont commonFont(common.readAll(), 16);
    // Registration refuses a file whose family name differs from the one asked for, so these names
    // must match FontManager's constants.
    EXPECT_EQ(fullFont.familyName(), QStringLiteral("lucide_full"));
    EXPECT_EQ(commonFont.familyName(), QStringLiteral("lucide"));
    for (const auto &[name, codePoint] : catalogue) {
        // A name absent from the JSON reads as 0 and fails here, since no catalogue entry is 0.
        EXPECT_EQ(codepoints.value(QLatin1String(name)).toInteger(), codePoint) << name;
        EXPECT_TRUE(fullFont.supportsCharacter(QChar(codePoint))) << name;
        EXPECT_TRUE(commonFont.supportsCharacter(QChar(codePoint))) << name;
    }
}

} // namespace
} // namespace kirt
