#include "camera/StopWatchdog.h"

#include "camera/ExitStatus.h"
#include "os/Signals.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace camera
{

StopWatchdog::StopWatchdog()
{
    thread_ = std::thread(
        [this]()
        {
            const auto step = std::chrono::milliseconds(20);
            while (!done_ && !os::stopRequested())
                std::this_thread::sleep_for(step);
            for (int waited = 0; waited < GRACE_MS / 20 && !done_; ++waited)
                std::this_thread::sleep_for(step);
            if (done_)
                return;
            std::fprintf(stderr, "drawcam: stopped while waiting for input (a stalled pipe or device)\n");
            std::fflush(stderr);
            // Nothing of the frame loop can run any more: no destructors, no
            // exit handlers that might wait on it.
            std::_Exit(EXIT_DONE);
        });
}

StopWatchdog::~StopWatchdog()
{
    done_ = true;
    thread_.join();
}

} // namespace camera
