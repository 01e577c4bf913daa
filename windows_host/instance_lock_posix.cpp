/*
 * Keeps an exclusive flock on a file through one open descriptor, without ever waiting for it. The
 * descriptor is stored only when every check has passed, so a negative one means not locked.
 */
#include "instance_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kirt {

InstanceLock::InstanceLock(QString path) : _path(std::move(path)) { }

InstanceLock::~InstanceLock()
{
    unlock();
}

bool InstanceLock::tryLock()
{
    if (_fd >= 0)
        return true;
    // Never through a link someone put in its place, and readable by the user alone.
    const QByteArray name = QFile::encodeName(_path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    struct stat status {};
    // The checks look at the opened file, not at the path, which could change in between. fchmod
    // narrows a file that was already there with wider permissions, as open applies its mode only
    // when it creates one.
    if (::fstat(fd, &status) != 0 || status.st_uid != ::getuid() || !S_ISREG(status.st_mode)
        || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    return true;
}

bool InstanceLock::isLocked() const
{
    return _fd >= 0;
}

void InstanceLock::unlock()
{
    if (_fd < 0)
        return;
    ::flock(_fd, LOCK_UN);
    ::close(_fd);
    _fd = -1;
}

} // namespace kirt
