#include "log/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "os/Clock.h"
#include "os/Files.h"
#include "os/ProcessExit.h"
#include "os/TimeOfDay.h"

namespace
{
const char* const logFileName = "Log.html";
// The page is stored as text, so this line feed is the system's line end
// (CR LF on Windows).
constexpr char pageEnd[] = "</BODY></HTML>\n";
constexpr std::size_t pageEndLength = sizeof(pageEnd) - 1;

// The page may take a tenth of the running time to write, after a reserve
// of half a second of writing at once (some two hundred and fifty reports in
// a row on a disk that needs two milliseconds to flush).
constexpr std::int64_t budgetShare = 10;
constexpr std::int64_t budgetReserveDivisor = 2;

// The process-wide log. Its destructor, run by whoever drops the last copy,
// writes the page.
std::shared_ptr<Log> globalLog;
bool exitHandlerRegistered = false;
bool pageHeld = false;
std::string pageFolder;
Log::Mirror mirrorTarget = nullptr;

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
    // The closing tags end the page in memory from the start, so every copy
    // on the disk is a whole page and writing it copies nothing.
    page_ = pageEnd;
    append("<HTML><HEAD><TITLE>");
    append("Log Output");
    append("</TITLE></HEAD><BODY BGCOLOR=#00001F>");
}

Log::~Log()
{
    addEntry(Information, "Logging ended");
    writePage();
    pieces_.clear();
}

void Log::append(std::string piece)
{
    page_.insert(page_.size() - pageEndLength, piece);
    pieces_.push_back(std::move(piece));
}

void Log::addEntry(int level, const std::string& text)
{
    append("<FONT COLOR=#FFFFFF>[");
    append(os::currentTimeOfDay());
    append("]</FONT> ");
    append(levelOpening(level));
    append(text);
    append("</FONT><BR>");
}

bool Log::writePage()
{
    if (os::replaceFileContents(pagePath(), page_.data(), page_.size(), os::StoredAs::Text))
        return true;
    // A report from here would only make a new log, so the failure is said
    // on the error stream and the mirror, once, and the reports made so far
    // follow it there; later ones are mirrored as they come.
    if (!unwritable_)
    {
        unwritable_ = true;
        const std::string notice = "log unwritable " + pagePath();
        std::fprintf(stderr, "drawdrill: %s cannot be written; its reports follow here\n",
                     pagePath().c_str());
        if (mirrorTarget != nullptr)
            mirrorTarget(notice);
        // Every entry is six pieces after the three of the header: the
        // fourth is the level's opening, the fifth the text.
        for (std::size_t i = 3; i + 5 < pieces_.size(); i += 6)
        {
            const int level = pieces_[i + 3].find("Error") != std::string::npos     ? Error
                              : pieces_[i + 3].find("Warning") != std::string::npos ? Warning
                                                                                    : Information;
            mirror(level, pieces_[i + 4]);
        }
    }
    return false;
}

void Log::mirror(int level, const std::string& text)
{
    // The markers are no reports.
    if (level == Information)
        return;
    std::fprintf(stderr, "%s: %s\n", level == Error ? "Error" : "Warning", text.c_str());
    if (mirrorTarget != nullptr)
        mirrorTarget("log " + text);
}

void Log::write(int level, const std::string& text)
{
    addEntry(level, text);
    if (unwritable_)
        mirror(level, text);
    if (pageHeld)
        return;
    // Each write rewrites the whole page and flushes it to the disk, which
    // a flood of reports would turn into quadratic work and a stalled
    // program. Writing may take at most a tenth of the running time, with
    // a reserve so a burst of ordinary size is on the disk report by
    // report; beyond it the page waits for the next report with time left,
    // or the end of the log.
    std::int64_t now = 0;
    std::int64_t frequency = 0;
    if (!os::queryPerformanceCounter(now) || !os::queryPerformanceFrequency(frequency) || frequency <= 0)
    {
        writePage();
        return;
    }
    const std::int64_t reserve = frequency / budgetReserveDivisor;
    if (budgetStamp_ == 0)
        budget_ = reserve;
    else
        budget_ = std::min(reserve, budget_ + (now - budgetStamp_) / budgetShare);
    budgetStamp_ = now;
    if (budget_ <= 0)
        return;
    writePage();
    std::int64_t after = now;
    if (os::queryPerformanceCounter(after))
    {
        budget_ -= after - now;
        budgetStamp_ = after;
    }
}

std::shared_ptr<Log> Log::instance()
{
    if (!globalLog)
    {
        std::shared_ptr<Log> log(new Log());
        // The report that made the log writes the page; a page with this
        // entry alone would be a write spent on nothing.
        log->addEntry(Information, "Logging started");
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

void Log::holdPage(bool held)
{
    pageHeld = held;
    if (!held && globalLog)
        globalLog->writePage();
}

void Log::setFolder(const std::string& folder)
{
    pageFolder = folder;
    while (pageFolder.size() > 1 && (pageFolder.back() == '/' || pageFolder.back() == '\\'))
        pageFolder.pop_back();
}

std::string Log::pagePath()
{
    return pageFolder.empty() ? std::string(logFileName) : pageFolder + "/" + logFileName;
}

void Log::setMirror(Mirror mirror)
{
    mirrorTarget = mirror;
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
