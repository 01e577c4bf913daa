/*
 * Reads version texts into lists of numbers and compares them position by position to decide
 * whether this build needs an update. Unreadable versions become an empty list, which compares as
 * equal, so a bad published value leads to no update state.
 */
#include "functions/app_version.h"

#include <algorithm>

namespace kirt {

namespace {

constexpr qsizetype kMaxParts = 4;

bool isAsciiDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString appVersion()
{
    // The macro must be a plain string literal, since QStringLiteral builds on the literal itself.
    return QStringLiteral(KIRT_APP_VERSION);
}

QList<qint64> versionParts(const QString &version)
{
    const QStringView trimmed = QStringView(version).trimmed();
    // Without a "+" indexOf gives -1, and left with a negative length keeps the whole text.
    const QStringView core = trimmed.left(trimmed.indexOf(u'+'));
    if (core.isEmpty())
        return {};
    const auto fields = core.split(u'.');
    if (fields.size() > kMaxParts)
        return {};
    QList<qint64> parts;
    for (const QStringView field : fields) {
        bool ok = false;
        // The digit check comes first because toLongLong alone would accept a sign; a number too
        // large for qint64 still leaves ok false.
        const qint64 number = isAsciiDigits(field) ? field.toLongLong(&ok, 10) : 0;
        if (!ok)
            return {};
        parts.append(number);
    }
    return parts;
}

int compareVersions(const QString &other, const QString &builtIn)
{
    const QList<qint64> mine = versionParts(builtIn);
    const QList<qint64> theirs = versionParts(other);
    if (mine.isEmpty() || theirs.isEmpty())
        return 0;
    for (qsizetype i = 0; i < kMaxParts; ++i) {
        const qint64 a = mine.value(i, 0);
        const qint64 b = theirs.value(i, 0);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

QString desktopUpdateStateName(DesktopUpdateState state)
{
    switch (state) {
    case DesktopUpdateState::Available:
        return QStringLiteral("available");
    case DesktopUpdateState::Required:
        return QStringLiteral("required");
    case DesktopUpdateState::None:
        break;
    }
    return QStringLiteral("none");
}

DesktopUpdateState desktopUpdateStateFor(const QString &latest, const QString &minimum, const QString &builtIn)
{
    if (versionParts(builtIn).isEmpty())
        return DesktopUpdateState::None;
    // The minimum is tested first: a build below both versions must report the stronger state.
    if (compareVersions(minimum, builtIn) < 0)
        return DesktopUpdateState::Required;
    if (compareVersions(latest, builtIn) < 0)
        return DesktopUpdateState::Available;
    return DesktopUpdateState::None;
}

} // namespace kirt
