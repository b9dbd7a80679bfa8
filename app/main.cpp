// The entry sequence: start flags, one drill at a time, range settings (read
// before the working directory moves), working directory, monitor,
// application object, window (kept on its monitor on the range), message
// loop, and on the way out the log and the launcher.

#include "app/MenuMain.h"
#include "app/Startup.h"
#include "config/DataFolder.h"
#include "config/EventTrace.h"
#include "config/GlobalSettings.h"
#include "framework/Platform.h"
#include "log/Log.h"

#include <new>

int main(int argc, char** argv)
{
    // Reports made before the program's folder is the working directory
    // wait for it, so no Log.html is written in the start directory.
    Log::holdPage(true);
    startEventTrace();
    const unsigned flags = parseStartFlags(joinCommandLine(argc, argv));
    // A second start leaves the first one's ring, options and log alone.
    if (!claimSingleInstance())
    {
        reportAlreadyRunning();
        return 0;
    }

    std::shared_ptr<GlobalSettings> settings = GlobalSettings::create(rangeSettingsPath);
    GlobalSettings::setInstance(settings);
    const bool useSecondary = settings && settings->secondaryMonitor;

    if (!setWorkingDirectory())
    {
        logError("Unable to set working directory");
        return 1;
    }
    // Chosen while the page is held, so the log's first copy on the disk
    // is already where every later one goes.
    const std::string dataFolder = chooseDataFolder();
    setDataFolder(dataFolder);
    Log::setFolder(dataFolder);
    Log::holdPage(false);

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    chooseMonitor(useSecondary, x, y, width, height);

    MenuMain* menu = new (std::nothrow) MenuMain(x, y, width, height, flags);
    if (menu == nullptr)
    {
        logError("Unable to create main menu interface");
        return 1;
    }

    int exitCode = 1;
    engine::Platform* platform = engine::Platform::create(menu);
    if (platform == nullptr)
    {
        logError("Unable to initialize platform");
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
