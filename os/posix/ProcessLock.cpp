#include "os/ProcessLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

namespace
{

// The id written into the object, 0 when there is none yet (its holder has
// locked but not yet written) or it cannot be read.
long readHolder(int handle)
{
    char text[32] = {};
    const ssize_t got = pread(handle, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    const long id = std::strtol(text, nullptr, 10);
    return id > 0 ? id : 0;
}

bool sameObject(int handle, const std::string& objectName)
{
    const int named = shm_open(objectName.c_str(), O_RDONLY, 0);
    if (named < 0)
        return false;
    struct stat ours = {}, theirs = {};
    const bool same = fstat(handle, &ours) == 0 && fstat(named, &theirs) == 0 &&
                      ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino;
    close(named);
    return same;
}

} // namespace

std::unique_ptr<ProcessLock> ProcessLock::acquire(const std::string& name, long* holderId)
{
    *holderId = -1;
    if (name.empty())
    {
        errno = EINVAL;
        return nullptr;
    }
    std::unique_ptr<ProcessLock> lock(new ProcessLock());
    lock->name_ = name;
    lock->objectName_ = (name[0] == '/' ? name : "/" + name) + ".lock";
    // The holder removes the name as it lets go, so a process may lock an
    // object whose name is gone the moment after; it then tries again on the
    // object now under the name, or a new one.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const int handle = shm_open(lock->objectName_.c_str(), O_RDWR | O_CREAT, S_IRUSR | S_IWUSR);
        if (handle < 0)
            return nullptr;
        if (flock(handle, LOCK_EX | LOCK_NB) != 0)
        {
            const int reason = errno;
            if (reason != EWOULDBLOCK)
            {
                close(handle);
                errno = reason;
                return nullptr;
            }
            // A holder that has just locked writes its id a moment later.
            long id = 0;
            for (int wait = 0; wait < 50 && id == 0; ++wait)
            {
                id = readHolder(handle);
                if (id == 0)
                    usleep(1000);
            }
            close(handle);
            *holderId = id;
            return nullptr;
        }
        if (!sameObject(handle, lock->objectName_))
        {
            close(handle);
            continue;
        }
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
        if (ftruncate(handle, 0) != 0 || pwrite(handle, text, static_cast<size_t>(length), 0) != length)
        {
            const int reason = errno;
            close(handle);
            errno = reason;
            return nullptr;
        }
        lock->handle_ = handle;
        *holderId = 0;
        return lock;
    }
    errno = EAGAIN;
    return nullptr;
}

ProcessLock::~ProcessLock()
{
    if (handle_ >= 0)
    {
        // The name goes first, while the lock still keeps others out.
        shm_unlink(objectName_.c_str());
        close(handle_);
    }
}

} // namespace os
