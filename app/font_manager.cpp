#include "font_manager.h"

#include "globals/qml_singleton.h"

#include <QFile>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QResource>

namespace kirt {

const QString FontManager::defaultFamily = QStringLiteral("Onest");
const QString FontManager::lucideFullFamily = QStringLiteral("lucide_full");
const QString FontManager::lucideFullAsset = QStringLiteral("assets/fonts/lucide_full.ttf");
const QString FontManager::commonIconFamily = QStringLiteral("lucide");
QSet<QString> FontManager::_loadedFonts;
QString FontManager::_assetRoot = QStringLiteral(":/");

namespace {

QStringList weights(const QString &stem, const QString &extension, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << u"assets/fonts/" + stem + u'-' + name + extension;
    return paths;
}

const QStringList regularMediumSemiBold{QStringLiteral("Regular"), QStringLiteral("Medium"),
                                        QStringLiteral("SemiBold")};

} // namespace

const QList<std::pair<QString, QStringList>> &FontManager::fontAssetMap()
{
    // Each family ships its regular, medium and semi-bold faces (Roboto has no semi-bold; its
    // bold serves weight 600), so that the weights 500 and 600 of the controls are real faces.
    static const QList<std::pair<QString, QStringList>> map{
        {QStringLiteral("Onest"), weights(QStringLiteral("Onest"), QStringLiteral(".ttf"), regularMediumSemiBold)},
        {QStringLiteral("Hanken Grotesk"), weights(QStringLiteral("HankenGrotesk"), QStringLiteral(".ttf"), regularMediumSemiBold)},
        {QStringLiteral("Inter"), weights(QStringLiteral("Inter"), QStringLiteral(".otf"), regularMediumSemiBold)},
        {QStringLiteral("Plus Jakarta Sans"), weights(QStringLiteral("PlusJakartaSans"), QStringLiteral(".ttf"), regularMediumSemiBold)},
        {QStringLiteral("Poppins"), weights(QStringLiteral("Poppins"), QStringLiteral(".ttf"), regularMediumSemiBold)},
        {QStringLiteral("Outfit"), weights(QStringLiteral("Outfit"), QStringLiteral(".ttf"), regularMediumSemiBold)},
        {QStringLiteral("Roboto"), weights(QStringLiteral("Roboto"), QStringLiteral(".ttf"),
                                           {QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("Bold")})},
        {QStringLiteral("Lora"), weights(QStringLiteral("Lora"), QStringLiteral(".ttf"), regularMediumSemiBold)},
        {QStringLiteral("JetBrains Mono"), weights(QStringLiteral("JetBrainsMono"), QStringLiteral(".ttf"), regularMediumSemiBold)},
    };
    return map;
}

FontManager::FontManager(QObject *parent)
    : QObject(parent)
{
}

FontManager *FontManager::instance()
{
    static FontManager *manager = new FontManager;
    return manager;
}

FontManager *FontManager::create(QQmlEngine *, QJSEngine *) { return sharedWithQml(instance()); }

QString FontManager::resolve(const QString &family)
{
    for (const auto &[name, assets] : fontAssetMap())
        if (name == family)
            return family;
    return defaultFamily;
}

bool FontManager::isLoaded(const QString &family) { return _loadedFonts.contains(family); }

void FontManager::setAssetRoot(const QString &root) { _assetRoot = root; }

void FontManager::resetForTesting()
{
    _loadedFonts.clear();
    _assetRoot = QStringLiteral(":/");
    if (instance()->_lucideFullLoaded) {
        instance()->_lucideFullLoaded = false;
        emit instance()->lucideFullLoadedChanged();
    }
}

// Reads and registers every file of a family; returns the error text, empty on success.
QString FontManager::_register(const QString &family, const QStringList &assets)
{
    // A font file enters the font database once per process: registering the same data again
    // gives a second face of the family that the font engines may mix up with the first.
    static QSet<QString> registered;
    QList<QByteArray> files;
    QStringList paths;
    for (const QString &asset : assets) {
        if (registered.contains(_assetRoot + asset))
            continue;
        paths << asset;
        // A font stored uncompressed in the app's resources is handed over where it lies: the
        // font engines read only the tables and glyphs they use, and no copy is kept beside it.
        const QResource resource(_assetRoot + asset);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data()) {
            files << QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
            continue;
        }
        QFile file(_assetRoot + asset);
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString() + u" (" + asset + u')';
        files << file.readAll();
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int id = QFontDatabase::addApplicationFontFromData(files[i]);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family))
            return u"not a font of the family " + family + u" (" + paths[i] + u')';
        registered.insert(_assetRoot + paths[i]);
    }
    return {};
}

QCoro::Task<void> FontManager::ensureFontLoaded(QString family)
{
    if (_loadedFonts.contains(family))
        co_return;
    const auto &map = fontAssetMap();
    const auto entry = std::find_if(map.begin(), map.end(), [&](const auto &e) { return e.first == family; });
    if (entry == map.end())
        co_return;
    const QString error = _register(family, entry->second);
    if (!error.isEmpty()) {
        qWarning().noquote() << u"Error loading font " + family + u": " + error;
        co_return;
    }
    _loadedFonts.insert(family);
}

QCoro::Task<void> FontManager::preloadAllFonts()
{
    for (const auto &[family, assets] : fontAssetMap())
        co_await ensureFontLoaded(family);
}

QCoro::Task<void> FontManager::ensureLucideFull()
{
    // The load finishes within this call, so there is never a second one pending beside it.
    FontManager *manager = instance();
    if (manager->_lucideFullLoaded)
        co_return;
    const QString error = _register(lucideFullFamily, {lucideFullAsset});
    if (!error.isEmpty()) {
        qWarning().noquote() << u"Error loading font " + lucideFullFamily + u": " + error;
        co_return;
    }
    manager->_lucideFullLoaded = true;
    emit manager->lucideFullLoadedChanged();
}

void FontManager::requestLucideFull() { QCoro::connect(ensureLucideFull(), this, [] {}); }

void FontManager::registerCommonIconFont()
{
    const QString error = _register(commonIconFamily, {QStringLiteral("assets/fonts/lucide.ttf")});
    if (!error.isEmpty())
        qWarning().noquote() << u"Error loading font " + commonIconFamily + u": " + error;
}

} // namespace kirt
