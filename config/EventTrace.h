#pragma once
// The operators' event trace: when the environment variable DRAWDRILL_TRACE
// names a file, every notable event of the running program (screen and phase
// changes, shots, clicks, recorded times, shown results, saved options, quit)
// is appended to it as one line, "<ms since start> <event>", flushed at once
// so a crash or a kill keeps every line written before it. Without the
// variable nothing is opened or written. Process-wide; main thread only.
//
// Lines callers write (the formats the readers of the trace rely on):
//   screen MainMenu|OptionsMenu|TargetMenu|InDrill
//   phase Waiting|Shooting|Results
//   shot camera|mouse X Y hit N      shot camera|mouse X Y miss
//   click X Y
//   time N S                         (S seconds with three decimals)
//   results T1 T2 T3 T4 T5           ("No Time" written as -)
//   options saved                    options save failed
//   rounds waiting N                 (rounds not yet in the results file)
//   quit

// Starts the clock the milliseconds count from and opens the file named by
// DRAWDRILL_TRACE (appending). Called once early in main; any trace call
// before it starts the clock itself.
void startEventTrace();

// True when a trace file is open (callers may skip formatting work).
bool eventTraceEnabled();

// Appends one line: the milliseconds since start, a blank, then the event
// formatted printf-style (without the newline). Does nothing when the trace
// is off.
void traceEvent(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Closes the file; a later call to startEventTrace() opens it again. For
// tests that point DRAWDRILL_TRACE elsewhere.
void stopEventTrace();
