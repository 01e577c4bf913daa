/*
 * Resolves icon names in two stages: a small built-in table, then a catalogue parsed from the
 * app's resources. Lists keep the order for display, and hashes built from them serve the lookups.
 * Each table is a function-local static, built once on first use, so asking for a common icon
 * never costs the parsing of the catalogue.
 */
#include "globals/kirt_icons.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Indexes commonIcons by name, since a hash does not keep the order the list carries.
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

// Set when the catalogue is first asked for, even if its file then fails to open.
bool _catalogueLoaded = false;

// Built on the first lookup that misses the common icons and kept for the run.
const QHash<QString, QString> &catalogueMap()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        const QList<KirtIcons::CatalogueEntry> &entries = KirtIcons::catalogue();
        m.reserve(entries.size());
        for (const KirtIcons::CatalogueEntry &entry : entries)
            m.insert(entry.name, entry.glyph);
        return m;
    }();
    return map;
}

} // namespace

const QList<KirtIcons::CatalogueEntry> &KirtIcons::catalogue()
{
    // The result is kept whatever happens: if the file cannot be opened, the list stays empty for
    // the whole run and the warning appears once.
    static const QList<CatalogueEntry> entries = [] {
        _catalogueLoaded = true;
        QList<CatalogueEntry> list;
        QFile file(u":/assets/icons/lucide_catalogue.tsv"_s);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << u"The icon catalogue is missing: "_s + file.errorString();
            return list;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        list.reserve(lines.size());
        for (const QString &line : lines) {
            const QStringList fields = line.split(u'\t');
            bool ok = false;
            // The second field is hexadecimal, so "e176" becomes 0xE176. On a line without tabs
            // value(1) is an empty string, which fails to parse, so the line is skipped instead of
            // read out of range.
            const char32_t codePoint = fields.value(1).toUInt(&ok, 16);
            if (fields.size() != 3 || !ok)
                continue;
            // A code point above 0xFFFF takes two UTF-16 units, which is why a catalogue glyph is
            // a string and not a single QChar.
            list.append({fields[0], QString::fromUcs4(&codePoint, 1), fields[2]});
        }
        return list;
    }();
    return entries;
}

bool KirtIcons::catalogueLoaded() { return _catalogueLoaded; }

KirtIcons::KirtIcons(QObject *parent)
    : QObject(parent)
{
}

// The QML engine takes ownership of the singleton it gets here.
KirtIcons *KirtIcons::create(QQmlEngine *, QJSEngine *) { return new KirtIcons; }

// "hash" has to stay in this list, as tagIcon falls back to it for unknown names.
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
    // This lookup must come first: touching catalogueMap reads and parses the file.
    const auto common = commonMap().constFind(name);
    if (common != commonMap().constEnd())
        return QString(*common);
    const auto full = catalogueMap().constFind(name);
    if (full != catalogueMap().constEnd())
        return *full;
    return QString(commonMap().value(u"hash"_s));
}

// Asks the common table alone, so it never loads the catalogue and is also true for names that
// exist nowhere.
bool KirtIcons::needsFullSet(const QString &name) { return !commonMap().contains(name); }

} // namespace kirt
