#pragma once
// A named lock that one process at a time holds, for a resource that must
// have a single owner across processes (the shot ring's writer). It is
// advisory: it binds only programs that ask for it. The holder's process id
// is kept with the lock, so a refused process can name the one in the way.
// The lock goes with the object, and with the process when it dies, however
// it dies.
//
// POSIX: a shared-memory object named "<name>.lock" beside the ring's own
// block, locked with flock (per open file, so two locks in one process also
// exclude each other) and holding the holder's id as text; the holder removes
// the name when it lets go. Windows: a named mutex "<name>.lock" whose
// existence is the lock (only the holder keeps a handle), with the id in a
// small named mapping "<name>.lock-holder" beside it.

#include <memory>
#include <string>

namespace os
{

class ProcessLock
{
public:
    // Takes the lock of that name without waiting. nullptr when another
    // holds it (holderId then gives its process id, or 0 when it could not
    // be read) or when the system refused (holderId -1, errno says why on
    // POSIX).
    static std::unique_ptr<ProcessLock> acquire(const std::string& name, long* holderId);

    ~ProcessLock();

    const std::string& name() const { return name_; }

private:
    ProcessLock() = default;
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    std::string name_;
#if defined(_WIN32)
    void* mutex_ = nullptr;  // HANDLE
    void* holder_ = nullptr; // HANDLE of the mapping with the id
#else
    int handle_ = -1;
    std::string objectName_;
#endif
};

} // namespace os
