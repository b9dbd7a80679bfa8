#pragma once
// The system's own words for why its last call failed, for messages a person
// reads ("cannot open the shot ring: Access is denied."). POSIX keeps the
// reason in errno, Windows in the thread's last-error code; each backend
// reads its own, so a message never quotes the other system's "Success".

#include <string>

namespace os
{

// The reason the calling thread's last failed system call gave, in the
// system's language as UTF-8, without a trailing full stop or line break;
// "error N" when the system has no text for it. Read it right after the
// failure: later calls may replace the code.
std::string lastSystemError();

} // namespace os
