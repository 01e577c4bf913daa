/*
 * Finds the system's time-zone name and passes it on only when it has the shape of an IANA name.
 * The localIanaTimeZone without arguments gives systemIanaTimeZone as the source to its overload,
 * which tests the answer with isPlausibleIanaZone. On Windows the name comes through ICU and a raw
 * buffer that icuZoneNameFromBuffer reads; elsewhere Qt supplies it.
 */
#include "integrations/system_time_zone.h"

#include <QRegularExpression>
#include <QTimeZone>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr int kMaxZoneNameLength = 64;
// ICU's buffer holds 128 UTF-16 code units.
constexpr int kIcuCapacity = 128;

#ifdef Q_OS_WIN
// The system's ICU library and the COM allocator, loaded from the system folder only so that a
// library of the same name beside the program or in the working folder is never picked up.
std::optional<QString> windowsIanaTimeZone()
{
    using GetDefaultZone = int(__cdecl *)(char16_t *, int, int *);
    using TaskMemAlloc = void *(WINAPI *)(SIZE_T);
    using TaskMemFree = void(WINAPI *)(void *);

    HMODULE icu = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    HMODULE ole = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!icu || !ole)
        return std::nullopt;
    auto getDefaultZone = reinterpret_cast<GetDefaultZone>(GetProcAddress(icu, "ucal_getDefaultTimeZone"));
    auto alloc = reinterpret_cast<TaskMemAlloc>(GetProcAddress(ole, "CoTaskMemAlloc"));
    auto release = reinterpret_cast<TaskMemFree>(GetProcAddress(ole, "CoTaskMemFree"));
    if (!getDefaultZone || !alloc || !release)
        return std::nullopt;
    // One block holds both outputs: 128 code units of 2 bytes fill bytes 0 to 255, and the status
    // word starts at byte 256. A larger kIcuCapacity needs a larger block and offset.
    void *memory = alloc(264);
    if (!memory)
        return std::nullopt;
    auto *buffer = static_cast<char16_t *>(memory);
    // ICU does no work when the status word already holds an error on entry, so it must be 0
    // before the call.
    auto *status = reinterpret_cast<int *>(static_cast<char *>(memory) + 256);
    *status = 0;
    const int length = getDefaultZone(buffer, kIcuCapacity, status);
    // This copies the text out of the block, so it has to run before the release.
    std::optional<QString> name = icuZoneNameFromBuffer(buffer, kIcuCapacity, length, *status);
    release(memory);
    return name;
}
#endif

} // namespace

bool isPlausibleIanaZone(const QString &name)
{
    // Every slash needs a character after it: "Etc/GMT+5" passes, "Europe//Berlin" does not.
    static const QRegularExpression pattern(u"^[A-Za-z][A-Za-z0-9_+\\-]*(/[A-Za-z0-9_+\\-]+)*$"_s);
    return !name.isEmpty() && name.size() <= kMaxZoneNameLength && pattern.match(name).hasMatch();
}

std::optional<QString> icuZoneNameFromBuffer(const char16_t *buffer, int capacity, int length, int status)
{
    // ICU reports errors as positive status words; warnings are negative.
    if (status > 0 || length < 1 || length > capacity || !buffer)
        return std::nullopt;
    // The explicit length matters: a name that fills the whole buffer has no terminator.
    QString name = QString::fromUtf16(buffer, length);
    if (name == u"Etc/Unknown"_s)
        return std::nullopt;
    return name;
}

std::optional<QString> systemIanaTimeZone()
{
#ifdef Q_OS_WIN
    return windowsIanaTimeZone();
#else
    const QString id = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (id.isEmpty())
        return std::nullopt;
    return id;
#endif
}

std::optional<QString> localIanaTimeZone()
{
    return localIanaTimeZone(&systemIanaTimeZone);
}

std::optional<QString> localIanaTimeZone(const std::function<std::optional<QString>()> &systemZone)
{
    try {
        // No answer becomes an empty string, which the check below rejects.
        const QString name = systemZone().value_or(QString());
        if (isPlausibleIanaZone(name))
            return name;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace kirt
