#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <utility>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// Registers the text font families and the full icon font with the text engine when something
// first asks for them, never at start: each family is read once after it loaded successfully.
// A missing or broken file is logged and never reaches the caller; the next call tries again.
class FontManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool lucideFullLoaded READ lucideFullLoaded NOTIFY lucideFullLoadedChanged)

public:
    // Known families and their font files (one per weight), in the order of the font choice.
    static const QList<std::pair<QString, QStringList>> &fontAssetMap();
    static const QString defaultFamily;
    static const QString lucideFullFamily;
    static const QString lucideFullAsset;

    // The family itself when it is known (exact spelling), else the default family.
    static QString resolve(const QString &family);
    static QCoro::Task<void> ensureFontLoaded(QString family);
    static QCoro::Task<void> preloadAllFonts();
    static QCoro::Task<void> ensureLucideFull();
    static bool isLoaded(const QString &family);

    // The common icon font: registered with the other assets before the first frame, since the
    // controls draw its glyphs without asking for it.
    static void registerCommonIconFont();
    static const QString commonIconFamily;

    // Where the asset paths are read from (":/" in the app); tests point it at a folder of
    // their own.
    static void setAssetRoot(const QString &root);
    static void resetForTesting();

    static FontManager *instance();
    static FontManager *create(QQmlEngine *, QJSEngine *);

    bool lucideFullLoaded() const { return _lucideFullLoaded; }
    // For views: starts loading the full icon font and does not wait for it.
    Q_INVOKABLE void requestLucideFull();

signals:
    void lucideFullLoadedChanged();

private:
    explicit FontManager(QObject *parent = nullptr);
    static QString _register(const QString &family, const QStringList &assets);

    bool _lucideFullLoaded = false;
    static QSet<QString> _loadedFonts;
    static QString _assetRoot;
};

} // namespace kirt
