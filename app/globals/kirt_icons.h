#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// Turns the icon name stored on a tag into a glyph of the icon font.
class KirtIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The common icons, drawn from the always-present font "lucide", in the order the tag icon
    // picker lists them first.
    static const QList<std::pair<QString, QChar>> &commonIcons();

    // One icon of the full set: its name (words joined by "_"), its glyph in the full icon
    // font and its search words (English, German for the icons picked most).
    struct CatalogueEntry {
        QString name;
        QString glyph;
        QString searchWords;
    };
    // Every icon of the full set, in the icon package's order; read on first use.
    static const QList<CatalogueEntry> &catalogue();
    // Whether a lookup has needed the catalogue yet.
    static bool catalogueLoaded();

    // The glyph of `name`: from the common icons, else from the catalogue, else the "hash"
    // glyph.
    Q_INVOKABLE static QString tagIcon(const QString &name);
    // True when `name` is not a common icon, so that showing it needs the full icon font.
    Q_INVOKABLE static bool needsFullSet(const QString &name);

    static KirtIcons *create(QQmlEngine *, QJSEngine *);

private:
    explicit KirtIcons(QObject *parent = nullptr);
};

} // namespace kirt
