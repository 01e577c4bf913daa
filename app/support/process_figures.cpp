#include "support/process_figures.h"

#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace kirt {
namespace {

QByteArray readAll(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

std::optional<qint64> millisSinceProcessStart()
{
    // Field 22 of the stat line is the start time in clock ticks after boot. The command name
    // (field 2) may hold spaces, so fields are counted after its closing parenthesis.
    const QByteArray stat = readAll("/proc/self/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    constexpr int startTimeAfterName = 22 - 3;
    if (fields.size() <= startTimeAfterName)
        return std::nullopt;
    bool ok = false;
    const qint64 startTicks = fields.at(startTimeAfterName).toLongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now {};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return nowMs - startTicks * 1000 / ticksPerSecond;
}

std::optional<qint64> residentBytes()
{
    for (const QByteArray &line : readAll("/proc/self/status").split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
        if (ok)
            return kib * 1024;
    }
    return std::nullopt;
}

} // namespace kirt
