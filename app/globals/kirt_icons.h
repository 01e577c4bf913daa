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

    // The glyph of `name`: from the common icons, else the "hash" glyph.
    Q_INVOKABLE static QString tagIcon(const QString &name);
    // True when `name` is not a common icon, so that showing it needs the full icon font.
    Q_INVOKABLE static bool needsFullSet(const QString &name);

    static KirtIcons *create(QQmlEngine *, QJSEngine *);

private:
    explicit KirtIcons(QObject *parent = nullptr);
};

} // namespace kirt
