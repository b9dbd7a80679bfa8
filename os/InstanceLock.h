#pragma once
// One drill at a time: two programs reading the same shot ring would each
// take some of the camera's shots. The first start claims a lock for the
// whole run and a second start finds it taken. On Windows the lock is a
// named mutex of the session, named after the shot ring, so drills on other
// rings (tests, a second range on one PC) do not meet; the system drops it
// with the process however that ends. On Linux it is an advisory lock on a
// file beside the program (in the user's runtime folder, $XDG_RUNTIME_DIR,
// named after the program's folder, when that folder cannot be written),
// which the kernel likewise drops with the process; programs the drill
// starts do not inherit it.

#include <memory>
#include <string>

namespace os
{

class InstanceLock
{
public:
    enum class Outcome
    {
        Claimed,       // this process holds the lock now
        HeldElsewhere, // another running process holds it
        Unavailable    // the lock could not be made (a folder it cannot write): no answer
    };

    // ringName names the Windows mutex; lockFolder is where the Linux lock
    // file goes (the program's folder, with or without a trailing
    // separator). The object holds the claim until it is deleted.
    static std::unique_ptr<InstanceLock> claim(const std::string& ringName, const std::string& lockFolder,
                                               Outcome& outcome);

    // The file the Linux backend locks, inside lockFolder.
    static constexpr const char* FILE_NAME = "drawdrill.lock";

    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    InstanceLock() = default;
#if defined(_WIN32)
    void* mutex_ = nullptr; // HANDLE
#else
    int file_ = -1;
#endif
};

} // namespace os
