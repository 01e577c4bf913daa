#include "globals/kirt_icons.h"

#include <QHash>
#include <QJSEngine>
#include <QQmlEngine>

namespace kirt {
namespace {

const QHash<QString, QChar> &commonMap()
{
    static const QHash<QString, QChar> map = [] {
        QHash<QString, QChar> m;
        for (const auto &[name, glyph] : KirtIcons::commonIcons())
            m.insert(name, glyph);
        return m;
    }();
    return map;
}

} // namespace

KirtIcons::KirtIcons(QObject *parent)
    : QObject(parent)
{
}

KirtIcons *KirtIcons::create(QQmlEngine *, QJSEngine *) { return new KirtIcons; }

const QList<std::pair<QString, QChar>> &KirtIcons::commonIcons()
{
    static const QList<std::pair<QString, QChar>> icons{
        {QStringLiteral("hash"), QChar(0xE0EF)},
        {QStringLiteral("tag"), QChar(0xE17F)},
        {QStringLiteral("star"), QChar(0xE176)},
        {QStringLiteral("flag"), QChar(0xE0D1)},
        {QStringLiteral("bookmark"), QChar(0xE060)},
        {QStringLiteral("lightbulb"), QChar(0xE1C2)},
        {QStringLiteral("target"), QChar(0xE180)},
        {QStringLiteral("rocket"), QChar(0xE286)},
        {QStringLiteral("zap"), QChar(0xE1B4)},
        {QStringLiteral("sparkles"), QChar(0xE412)},
        {QStringLiteral("heart"), QChar(0xE0F2)},
        {QStringLiteral("users"), QChar(0xE1A4)},
        {QStringLiteral("briefcase"), QChar(0xE062)},
        {QStringLiteral("house"), QChar(0xE0F5)},
        {QStringLiteral("book"), QChar(0xE05E)},
        {QStringLiteral("graduation_cap"), QChar(0xE234)},
        {QStringLiteral("code"), QChar(0xE093)},
        {QStringLiteral("wrench"), QChar(0xE1B1)},
        {QStringLiteral("palette"), QChar(0xE1DD)},
        {QStringLiteral("music"), QChar(0xE122)},
        {QStringLiteral("camera"), QChar(0xE064)},
        {QStringLiteral("plane"), QChar(0xE1DE)},
        {QStringLiteral("car"), QChar(0xE1D5)},
        {QStringLiteral("dumbbell"), QChar(0xE3A1)},
        {QStringLiteral("leaf"), QChar(0xE2DE)},
        {QStringLiteral("coffee"), QChar(0xE096)},
        {QStringLiteral("shopping_cart"), QChar(0xE15C)},
        {QStringLiteral("globe"), QChar(0xE0E8)},
    };
    return icons;
}

QString KirtIcons::tagIcon(const QString &name)
{
    const QChar glyph = commonMap().value(name, commonMap().value(QStringLiteral("hash")));
    return QString(glyph);
}

bool KirtIcons::needsFullSet(const QString &name) { return !commonMap().contains(name); }

} // namespace kirt
