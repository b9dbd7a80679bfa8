#include "app/FatalFailure.h"

#include "app/Startup.h"
#include "config/EventTrace.h"
#include "framework/Logger.h"
#include "log/Log.h"
#include "os/DebugOutput.h"
#include "os/ErrorDialog.h"
#include "os/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

bool started = false;
unsigned flagsAtStart = 0;
// The engine's error text as it comes, in pieces; a line feed ends a line.
std::string engineLine;
std::string lastEngineLine;
bool reported = false;

// The log's error entries, in order. Each entry is six pieces after the
// three of the header; the fourth is the level's opening, the fifth the text.
std::vector<std::string> loggedErrors()
{
    std::vector<std::string> errors;
    if (!Log::exists())
        return errors;
    const std::vector<std::string>& pieces = Log::instance()->pieces();
    for (std::size_t i = 3; i + 5 < pieces.size(); i += 6)
        if (pieces[i + 3].find("Error: ") != std::string::npos)
            errors.push_back(pieces[i + 4]);
    return errors;
}

bool dialogWanted()
{
    const char* suppress = std::getenv("DRAWDRILL_NO_DIALOG");
    if (suppress != nullptr && suppress[0] != '\0')
        return false;
    return !((flagsAtStart & StartFlagTestMode) != 0 && os::errorStreamIsWatched());
}

void engineErrorText(engine::Logger::Level, const char* text)
{
    // What the engine has always written, where it has always gone.
    std::fputs(text, stderr);
    os::writeDebugOutput(text);
    engineLine += text;
    std::size_t end = 0;
    while ((end = engineLine.find('\n')) != std::string::npos)
    {
        std::string line = engineLine.substr(0, end);
        engineLine.erase(0, end + 1);
        if (!line.empty())
            lastEngineLine = std::move(line);
    }
}

void engineFatal()
{
    std::string reason = lastEngineLine;
    if (!engineLine.empty())
        reason = engineLine;
    if (reason.empty())
        reason = "an engine error";
    reportFatalFailure(reason);
    // Logger ends the process (status -1) when this returns; the page is
    // written by the log's process-exit handler on that road.
}

} // namespace

void reportFatalFailure(const std::string& reason)
{
    // An engine error inside the report (a box that cannot show) must not
    // come back here.
    if (reported)
        return;
    reported = true;
    const std::vector<std::string> errors = loggedErrors();
    if (std::find(errors.begin(), errors.end(), reason) == errors.end())
        logError("%s", reason.c_str());
    const char* what = started ? "drawdrill has stopped" : "drawdrill cannot start";
    std::fprintf(stderr, "%s: %s\n", what, reason.c_str());
    std::fflush(stderr);
    traceEvent("fatal %s", reason.c_str());
    if (!dialogWanted())
        return;
    std::string page = Log::pagePath();
    std::string absolute;
    if (os::absolutePath(page, absolute))
        page = absolute;
    os::showErrorDialog("drawdrill",
                        std::string(what) + ": " + reason + "\n\nThe log of this run is " + page);
}

void catchEngineErrors(unsigned startFlags)
{
    flagsAtStart = startFlags;
    engine::Logger::set(engine::Logger::LEVEL_ERROR, engineErrorText);
    engine::Logger::setFatalHandler(engineFatal);
}

void markStarted()
{
    started = true;
}

std::string firstLoggedError(const std::string& fallback, std::size_t from)
{
    const std::vector<std::string> errors = loggedErrors();
    return errors.size() <= from ? fallback : errors[from];
}

std::size_t loggedErrorCount()
{
    return loggedErrors().size();
}
