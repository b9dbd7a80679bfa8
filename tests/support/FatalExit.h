#pragma once
// The exit status a death test sees when the engine ends the process on a
// fatal error (status -1): its low eight bits where the system keeps only
// those (POSIX), the whole value on Windows.
//
// Death-test messages are matched by POSIX extended regular expressions on
// POSIX and by GoogleTest's own simple syntax on Windows, which has no
// bracket expressions and whose '.' never matches a line end.

namespace testsupport
{
#ifdef _WIN32
constexpr int fatalExitStatus = -1;
// One or more decimal digits.
constexpr const char* digitsPattern = "\\d+";
#else
constexpr int fatalExitStatus = 255;
constexpr const char* digitsPattern = "[0-9]+";
#endif
} // namespace testsupport
