#pragma once
// The exit status a death test sees when the engine ends the process on a
// fatal error (status -1): its low eight bits where the system keeps only
// those (POSIX), the whole value on Windows.

namespace testsupport
{
#ifdef _WIN32
constexpr int fatalExitStatus = -1;
#else
constexpr int fatalExitStatus = 255;
#endif
} // namespace testsupport
