#pragma once
// The camera process's exit statuses, one home for what the usage text, the
// README and the tests promise.

namespace camera
{

enum ExitStatus : int
{
    EXIT_DONE = 0,
    EXIT_BAD_ARGUMENTS = 1,
    // The camera or the replay cannot be opened (a replay that is no regular
    // file included).
    EXIT_NO_SOURCE = 2,
    // The calibration is missing, damaged or could not be made, or calibrate
    // has no window size to make it for.
    EXIT_CALIBRATION = 3,
    // The shot ring cannot be opened, or another writer holds it.
    EXIT_NO_RING = 4,
};

} // namespace camera
