#include "config/GlobalSettings.h"

#include <new>
#include <utility>

#include "config/Settings.h"
#include "os/Files.h"

namespace
{
std::shared_ptr<GlobalSettings> globalSettings;
} // namespace

const char* const GlobalSettings::defaultPath = "../../Settings/Settings.ini";

std::shared_ptr<GlobalSettings> GlobalSettings::create(const std::string& path)
{
    std::shared_ptr<GlobalSettings> settings(new (std::nothrow) GlobalSettings());
    if (!settings)
        return settings;
    settings->isStandAlone = os::isFile("StandAlone.ini");
    settings->load(path);
    settings->path = path;
    return settings;
}

bool GlobalSettings::load(const std::string& settingsPath)
{
    std::shared_ptr<Settings> settings = Settings::create(settingsPath);
    if (!settings)
        return true;
    const INIReader& ini = *settings->reader();
    // Every key stands before the first section header. The order of the
    // lookups is the order in which conversion errors reach the log.
    const std::string section;
    language = ini.GetValue(section, "language", language);
    defaultPrinter = ini.GetValue(section, "defaultPrinter", defaultPrinter);
    gunShotBoxPort = ini.GetValue(section, "gunShotBoxPort", gunShotBoxPort);
    mouseHideTime = static_cast<float>(ini.GetReal(section, "mouseHideTime", mouseHideTime));
    shotDelay = static_cast<float>(ini.GetReal(section, "shotDelay", shotDelay));
    cameraSetup = ini.GetInteger(section, "cameraSetup", cameraSetup);
    showShots = ini.GetFlag(section, "showShots", showShots);
    showLeaderboard = ini.GetFlag(section, "showLeaderboard", showLeaderboard);
    secondaryMonitor = ini.GetFlag(section, "secondaryMonitor", secondaryMonitor);
    disableUpdates = ini.GetFlag(section, "disableUpdates", disableUpdates);
    disableButtons = ini.GetFlag(section, "disableButtons", disableButtons);
    previousDriver = ini.GetFlag(section, "previousDriver", previousDriver);
    fastDriver = ini.GetFlag(section, "fastDriver", fastDriver);
    RecoilTracking = ini.GetFlag(section, "RecoilTracking", RecoilTracking);
    TopTracking = ini.GetFlag(section, "TopTracking", TopTracking);
    TriggerEventOnShot = ini.GetFlag(section, "TriggerEventOnShot", TriggerEventOnShot);
    for (int shooter = 0; shooter < 2; ++shooter)
    {
        std::string prefix = "shooter" + std::to_string(shooter + 1);
        float& x = shooterPositions[shooter * 2];
        float& y = shooterPositions[shooter * 2 + 1];
        x = static_cast<float>(ini.GetReal(section, prefix + "X", x));
        y = static_cast<float>(ini.GetReal(section, prefix + "Y", y));
    }
    return true;
}

std::shared_ptr<GlobalSettings> GlobalSettings::instance()
{
    return globalSettings;
}

void GlobalSettings::setInstance(std::shared_ptr<GlobalSettings> settings)
{
    globalSettings = std::move(settings);
}
