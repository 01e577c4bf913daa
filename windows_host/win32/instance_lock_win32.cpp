/*
 * Keeps an exclusive lock on a file through one open handle, without waiting for it. Other
 * launches can still open the file, as it is shared for reading and writing; it is the byte lock
 * that turns them away.
 */
#include "instance_lock.h"

#include <windows.h>

namespace kirt {

InstanceLock::InstanceLock(QString path) : _path(std::move(path)) { }

InstanceLock::~InstanceLock()
{
    unlock();
}

bool InstanceLock::tryLock()
{
    if (_handle)
        return true;
    // The file lives in the user's own folder; the lock goes with the process, however it ends.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(_path.utf16()), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The zeroed structure puts the range at offset 0, and its length is one byte. Windows allows
    // a lock past the end of a file, so an empty file will do.
    OVERLAPPED whole {};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        CloseHandle(file);
        return false;
    }
    _handle = file;
    return true;
}

bool InstanceLock::isLocked() const
{
    return _handle != nullptr;
}

void InstanceLock::unlock()
{
    if (!_handle)
        return;
    // Unlocking must name the same range that was locked: one byte at offset 0.
    OVERLAPPED whole {};
    UnlockFileEx(static_cast<HANDLE>(_handle), 0, 1, 0, &whole);
    CloseHandle(static_cast<HANDLE>(_handle));
    _handle = nullptr;
}

} // namespace kirt
