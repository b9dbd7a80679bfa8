// The entry sequence: start flags, one drill at a time, range settings (read
// before the working directory moves), working directory, data folder,
// monitor, application object, window (kept on its monitor on the range),
// message loop, and on the way out the log and the launcher. Every failure
// that ends the program goes through reportFatalFailure.

#include "app/FatalFailure.h"
#include "app/MenuMain.h"
#include "app/Startup.h"
#include "config/DataFolder.h"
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
    // A second start leaves the first one's ring, options and log alone.
    if (!claimSingleInstance())
    {
        reportAlreadyRunning();
        return 0;
    }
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
    // A program folder that cannot be written keeps the files in the user's
    // data folder; the log's page follows them there.
    const std::string dataFolder = chooseDataFolder();
    setDataFolder(dataFolder);
    if (!dataFolder.empty())
        Log::setFolder(dataFolder);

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
        // On the range the window is the projector's picture: it stays there.
        if (!(flags & StartFlagTestMode))
            engine::Platform::keepOnMonitor(drillMonitor);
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
