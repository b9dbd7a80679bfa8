#pragma once
// The requests from outside to end the program: Ctrl+C (SIGINT), a polite
// kill (SIGTERM) and a closed terminal (SIGHUP). While caught, each only sets
// one flag; the frame loop turns it into the stop sequence, and loops that
// read input poll it so no read can keep the program from stopping. A write
// to a pipe whose reader has gone (SIGPIPE) fails with an error instead of
// ending the process. Windows has no SIGHUP or SIGPIPE; its backend maps the
// console's close and break events onto the same flag.

namespace os
{

// Installs the handlers and clears the flag; the previous dispositions are
// kept for restoreStopSignals. Calling it again while caught only clears the flag.
void catchStopSignals();

// Puts back the dispositions catchStopSignals found, and clears the flag.
void restoreStopSignals();

// True once a stop signal arrived since the handlers were installed or the
// flag was last cleared. Safe to call at any rate: one load of a flag.
bool stopRequested();

// Clears the flag once the request has been acted on.
void clearStopRequest();

} // namespace os
