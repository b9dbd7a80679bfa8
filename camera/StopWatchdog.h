#pragma once
// Ends the process a second after a stop request (os::stopRequested) that
// the commands could not act on: a read that waits for ever (a stalled pipe
// on standard input, a hung driver) must not outlive SIGTERM. The commands
// poll the stop flag and end on their own well within that second; this is
// for the one call that never returns. While the object lives, a thread
// watches the flag; it ends with the object.

#include <atomic>
#include <thread>

namespace camera
{

class StopWatchdog
{
public:
    static constexpr int GRACE_MS = 1000;

    StopWatchdog();
    ~StopWatchdog();

private:
    StopWatchdog(const StopWatchdog&) = delete;
    StopWatchdog& operator=(const StopWatchdog&) = delete;

    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace camera
