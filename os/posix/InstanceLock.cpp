#include "os/InstanceLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os
{

namespace
{

// Close-on-exec: the launcher and the updater the drill starts must not
// carry the lock on after it ends. O_NOFOLLOW: a link in the lock's place is
// not followed to some other file.
int openLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// A program folder it cannot write (an installation owned by root) keeps
// its lock in the user's runtime folder instead, named after the folder:
// private to the user, as the drills it has to keep apart are.
std::string runtimeLockPath(const std::string& folder)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return std::string();
    // FNV-1a: the same folder gives the same name in every run.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder)
        hash = (hash ^ c) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "/drawdrill-%016llx.lock", static_cast<unsigned long long>(hash));
    return runtime + std::string(name);
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::claim(const std::string&, const std::string& lockFolder,
                                                  Outcome& outcome)
{
    outcome = Outcome::Unavailable;
    std::string path = lockFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    const std::string folder = path;
    path += FILE_NAME;

    int file = openLockFile(path);
    if (file < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    {
        const std::string fallback = runtimeLockPath(folder);
        if (!fallback.empty())
            file = openLockFile(fallback);
    }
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
