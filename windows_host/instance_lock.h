#pragma once

#include <QString>

namespace kirt {

// The user's claim to the one instance: a lock on a file only the user can reach. The system
// lets it go when the process ends, however it ends, so a crashed instance leaves no claim.
class InstanceLock {
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock without waiting; true when this object holds it (also when it already did).
    bool tryLock();
    bool isLocked() const;
    void unlock();

    const QString &path() const { return _path; }

private:
    QString _path;
#if defined(_WIN32)
    void *_handle = nullptr;
#else
    int _fd = -1;
#endif
};

} // namespace kirt
