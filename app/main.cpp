// The entry sequence: start flags, range settings (read before the working
// directory moves), working directory, monitor, application object, window,
// message loop, and on the way out the log and the launcher. Every failure
// that ends the program goes through reportFatalFailure.

#include "app/FatalFailure.h"
#include "app/MenuMain.h"
#include "app/Startup.h"
#include "config/EventTrace.h"
#include "config/GlobalSettings.h"
#include "framework/Platform.h"
#include "log/Log.h"
#include "os/Signals.h"

#include <new>

namespace
{
void traceLogLine(const std::string& line)
{
    traceEvent("%s", line.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    startEventTrace();
    const unsigned flags = parseStartFlags(joinCommandLine(argc, argv));
    catchEngineErrors(flags);
    // Log.html belongs in the program's folder from the first report on,
    // also one made before that folder is the working directory (the range
    // settings are read from the start directory) or when it cannot become
    // it.
    Log::setFolder(programFolder());
    Log::setMirror(traceLogLine);

    std::shared_ptr<GlobalSettings> settings = GlobalSettings::create(rangeSettingsPath);
    GlobalSettings::setInstance(settings);
    const bool useSecondary = settings && settings->secondaryMonitor;

    if (!setWorkingDirectory())
    {
        logError("Unable to set working directory");
        reportFatalFailure(firstLoggedError("Unable to set working directory"));
        return 1;
    }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    chooseMonitor(useSecondary, x, y, width, height);

    MenuMain* menu = new (std::nothrow) MenuMain(x, y, width, height, flags);
    if (menu == nullptr)
    {
        logError("Unable to create main menu interface");
        reportFatalFailure("Unable to create main menu interface");
        return 1;
    }

    int exitCode = 1;
    engine::Platform* platform = engine::Platform::create(menu);
    if (platform == nullptr)
    {
        logError("Unable to initialize platform");
        reportFatalFailure(firstLoggedError("Unable to initialize platform"));
    }
    else
    {
        decorateWindow(menu->title());
        exitCode = platform->messageLoop();
        if (exitCode != 0)
            logError("System configuration error");
        // A part or a screen that did not load ends the run after its first
        // frame; that is a failed start, whose most particular message (the
        // file and why) was logged first. A stop signal that cut a load
        // short is an ordinary stop.
        if (menu->startFailed() && !os::stopRequested())
        {
            exitCode = 1;
            reportFatalFailure(firstLoggedError("Unable to initialize", menu->errorsBeforeStart()));
        }
    }

    // The round controller lets go of its textures and sounds while the
    // window's context still exists.
    delete menu;
    delete platform;

    if (Log::exists())
        Log::release();
    if (flags & StartFlagLauncher)
        returnToLauncher();
    return exitCode;
}
