#pragma once
// Starting another program of the range (the launcher, the updater) without
// waiting for it. The program is started directly from an argument vector,
// never through a shell, so no word of it is interpreted.

#include <string>
#include <vector>

namespace os
{

// Starts arguments[0] (a path; no search of PATH) with the arguments, in a
// session of its own so it outlives us and gets none of our terminal signals,
// with standard input from the null device, in workingDirectory when that is
// not empty. Returns whether the program was started; its exit is collected
// in the background so it leaves no zombie behind.
bool startDetachedProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");

} // namespace os
