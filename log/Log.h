#pragma once
// The process's one failure log, written as the HTML page "Log.html" in the
// working directory. Entries are kept in memory during the run, and the
// whole page so far, closing tags included, replaces the file after each
// report, so the last report before a crash or a kill is on the disk; the
// replace is whole (the old page or the new one, never a torn one). A flood
// of reports is not written report by report: writing may take at most a
// tenth of the running time (after a reserve of half a second), and
// what waits goes out with the next report that has time left or at the end.
// The page is written a last time, with "Logging ended", when the log is
// released: by the entry point at the end of a normal run, or by a
// process-exit handler after an early failure. A run that reports nothing
// creates no log and leaves any earlier Log.html alone. The log is for the
// main thread only; it does not escape the messages it is given.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Log
{
public:
    enum Level
    {
        Information = 0,
        Warning = 1,
        Error = 2
    };

    // The process-wide log, made at the first call with the entry "Logging
    // started"; the first report then replaces any old Log.html.
    static std::shared_ptr<Log> instance();

    // Drops the process-wide pointer; when it was the last one the log
    // writes "Logging ended" and the file. Safe to call without a log.
    static void release();

    // True while the process-wide log exists (release does not create one).
    static bool exists();

    // While held, reports are kept in memory only. The entry point holds the
    // page until the program's folder is the working directory, so a report
    // made before (the range settings are read from the start directory)
    // lands in the program's Log.html and nowhere else. Ending the hold
    // writes the page at once when there is a log; release writes it held
    // or not.
    static void holdPage(bool held);

    // The folder Log.html is written in; empty (the default) is the working
    // directory. The entry point names the program's folder before it makes
    // that folder the working directory, so a report made before or without
    // the move (the working directory cannot be set) has its page there too,
    // and the user's data folder when the program's own cannot be written.
    static void setFolder(const std::string& folder);
    // The page's path as it is written: "Log.html" or "<folder>/Log.html".
    static std::string pagePath();

    // Where a page that cannot be written sends its reports besides the
    // error stream: the entry point hands them to the event trace. The
    // first failed write is said there and on the error stream once, with
    // the page's path; from then on every report goes to both as well.
    using Mirror = void (*)(const std::string& line);
    static void setMirror(Mirror mirror);

    ~Log();

    // Appends one entry (time stamp, the level's colour and prefix, the
    // text) and writes the page.
    void write(int level, const std::string& text);

    // The pieces of the page so far, in order (the page is their
    // concatenation); tests and the release step read them.
    const std::vector<std::string>& pieces() const { return pieces_; }

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

private:
    Log();
    void append(std::string piece);
    void addEntry(int level, const std::string& text);
    bool writePage();
    void mirror(int level, const std::string& text);

    std::vector<std::string> pieces_;
    std::string page_;
    // Writing time left, in performance-counter ticks, and when it was
    // last counted (0: not yet).
    std::int64_t budget_ = 0;
    std::int64_t budgetStamp_ = 0;
    // Set once a write of the page failed; reports are mirrored from then on.
    bool unwritable_ = false;
};

// Formats an error printf-style into one 8192-byte buffer shared by every
// caller (a longer message is cut to 8191 characters) and writes it at the
// error level. An empty log pointer writes nothing.
void logError(const std::shared_ptr<Log>& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same into the process-wide log, creating it if needed. This is how the
// program's parts report a failure.
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As logError with a chosen level and a buffer of its own.
void logMessage(const std::shared_ptr<Log>& log, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
