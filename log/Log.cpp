#include "log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "os/Files.h"
#include "os/ProcessExit.h"
#include "os/TimeOfDay.h"

namespace
{
const char* const logFileName = "Log.html";

// The process-wide log. Its destructor, run by whoever drops the last copy,
// writes the page.
std::shared_ptr<Log> globalLog;
bool exitHandlerRegistered = false;

// After an early failure the process leaves through exit() without the
// entry point's release step; this writes the page then. It runs before the
// static pointer itself is destroyed because it is registered after that
// pointer was constructed.
void releaseAtExit()
{
    Log::release();
}

// One buffer for every error report; the program reports only from the main
// thread.
char errorBuffer[8192];

const char* levelOpening(int level)
{
    switch (level)
    {
    case Log::Warning:
        return "<FONT COLOR=#FFFF00>Warning: ";
    case Log::Error:
        return "<FONT COLOR=#FF0000>Error: ";
    default:
        return "<FONT COLOR=#00FF00>";
    }
}

void formatInto(char* buffer, size_t size, const char* format, va_list args)
{
    // vsnprintf never writes past size and always terminates, so an overlong
    // message is cut to size - 1 characters.
    int written = std::vsnprintf(buffer, size, format, args);
    if (written < 0)
        buffer[0] = '\0';
}
} // namespace

Log::Log()
{
    // An absent file is no error; one that cannot be deleted is overwritten
    // at release anyway.
    os::deleteFile(logFileName);
    pieces_.push_back("<HTML><HEAD><TITLE>");
    pieces_.push_back("Log Output");
    pieces_.push_back("</TITLE></HEAD><BODY BGCOLOR=#00001F>");
}

Log::~Log()
{
    write(Information, "Logging ended");
    // The text-mode stream stores this line feed as the system's line end:
    // CR LF on Windows, a plain line feed on Linux.
    pieces_.push_back("</BODY></HTML>\n");

    // A report from here would only create a new log, so a page that
    // cannot be written is dropped quietly.
    std::FILE* file = os::openFile(logFileName, "wt");
    if (file != nullptr)
    {
        for (const std::string& piece : pieces_)
            std::fwrite(piece.data(), 1, piece.size(), file);
        std::fclose(file);
    }
    pieces_.clear();
}

std::shared_ptr<Log> Log::instance()
{
    if (!globalLog)
    {
        std::shared_ptr<Log> log(new Log());
        log->write(Information, "Logging started");
        globalLog = log;
        // A fatal engine error leaves through quick_exit (no static
        // destructors), so the page must be written on that road too.
        if (!exitHandlerRegistered)
            exitHandlerRegistered = std::atexit(releaseAtExit) == 0 && os::atQuickExit(releaseAtExit);
    }
    return globalLog;
}

void Log::release()
{
    // Move the pointer out first so a report made while the page is being
    // written cannot find a half-destroyed log.
    std::shared_ptr<Log> log = std::move(globalLog);
    globalLog.reset();
    log.reset();
}

bool Log::exists()
{
    return static_cast<bool>(globalLog);
}

void Log::write(int level, const std::string& text)
{
    pieces_.push_back("<FONT COLOR=#FFFFFF>[");
    pieces_.push_back(os::currentTimeOfDay());
    pieces_.push_back("]</FONT> ");
    pieces_.push_back(levelOpening(level));
    pieces_.push_back(text);
    pieces_.push_back("</FONT><BR>");
}

void logError(const std::shared_ptr<Log>& log, const char* format, ...)
{
    if (!log || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    formatInto(errorBuffer, sizeof(errorBuffer), format, args);
    va_end(args);
    log->write(Log::Error, errorBuffer);
}

void logError(const char* format, ...)
{
    if (format == nullptr)
        return;
    std::shared_ptr<Log> log = Log::instance();
    va_list args;
    va_start(args, format);
    formatInto(errorBuffer, sizeof(errorBuffer), format, args);
    va_end(args);
    log->write(Log::Error, errorBuffer);
}

void logMessage(const std::shared_ptr<Log>& log, int level, const char* format, ...)
{
    if (!log || format == nullptr)
        return;
    char buffer[8192];
    va_list args;
    va_start(args, format);
    formatInto(buffer, sizeof(buffer), format, args);
    va_end(args);
    log->write(level, buffer);
}
