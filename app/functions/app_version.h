#pragma once

#include <QList>
#include <QString>

namespace kirt {

// How this build's version stands against the versions the operators publish.

// The build's own version, a setting of the build.
QString appVersion();

// The numbers of a version text of up to four dot-separated whole numbers, optionally
// followed by "+" and a build suffix that is ignored; empty for anything else.
QList<qint64> versionParts(const QString &version);

// -1 when builtIn is older than other, 1 when newer, 0 when equal or when either is not a
// valid version. Missing positions count as 0, so "1.11" equals "1.11.0".
int compareVersions(const QString &other, const QString &builtIn = appVersion());

enum class DesktopUpdateState { None, Available, Required };

// "none", "available" or "required".
QString desktopUpdateStateName(DesktopUpdateState state);

// Required when the build is older than the minimum, available when older than the latest.
// An empty or invalid version never asks for an update.
DesktopUpdateState desktopUpdateStateFor(
    const QString &latest, const QString &minimum, const QString &builtIn = appVersion());

} // namespace kirt
