#include "os/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os
{

std::unique_ptr<InstanceLock> InstanceLock::claim(const std::string&, const std::string& lockFolder,
                                                  Outcome& outcome)
{
    outcome = Outcome::Unavailable;
    std::string path = lockFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += FILE_NAME;

    // Close-on-exec: the launcher and the updater the drill starts must not
    // carry the lock on after it ends. O_NOFOLLOW: a link in the lock's
    // place is not followed to some other file.
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file < 0)
        return nullptr;
    // flock, not fcntl locks: those belong to the process and vanish when
    // any descriptor of the file is closed, by any part of the program.
    int status = 0;
    do
        status = flock(file, LOCK_EX | LOCK_NB);
    while (status != 0 && errno == EINTR);
    if (status != 0)
    {
        outcome = errno == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
        close(file);
        return nullptr;
    }
    std::unique_ptr<InstanceLock> lock(new InstanceLock());
    lock->file_ = file;
    outcome = Outcome::Claimed;
    return lock;
}

InstanceLock::~InstanceLock()
{
    // The file stays: removing it could let a third start lock a new file
    // of the same name while a second still waits on the old one.
    if (file_ >= 0)
        close(file_);
}

} // namespace os
