#pragma once
// A message for the person at the machine that cannot wait for the log to be
// read: why the program cannot start, or that it is running already. On
// Windows the program has no console, so the text goes into a message box
// (which waits for OK); systems without one show nothing here and the caller's
// standard error stream carries the text. Tests and unattended runs set
// DRAWDRILL_NO_DIALOG, and then no box appears: a line on the standard error
// stream says which would have.

#include <string>

namespace os
{

enum class NoticeKind
{
    Information,
    Error
};

// The environment variable that keeps message boxes away (any value).
constexpr const char* NO_DIALOG_VARIABLE = "DRAWDRILL_NO_DIALOG";

// Shows caption and text (UTF-8) and returns once the person has closed the
// box. False when no box was shown: suppressed, or no such thing here.
bool showUserNotice(const std::string& caption, const std::string& text, NoticeKind kind);

} // namespace os
