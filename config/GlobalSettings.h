#pragma once
// This program's view of the range-wide settings file that the launcher menu
// writes and every program of the range reads ("../../Settings/Settings.ini"
// from the start directory). Read once at start-up, never written back. Every
// key has a default, so a missing or broken file still gives a usable object.
// The start-up code owns the one instance through setInstance(); everyone
// else takes a copy with instance() and must accept an empty pointer.

#include <memory>
#include <string>

class GlobalSettings
{
public:
    // The path start-up reads, relative to the start directory.
    static const char* const defaultPath;

    // Defaults, isStandAlone, then load(path). Never empty (apart from a
    // failed allocation): the object is returned whether or not the file
    // could be read.
    static std::shared_ptr<GlobalSettings> create(const std::string& path);

    // Reads every key, each with the field's current value as its default;
    // a file that does not parse leaves every field as it is. Always true.
    bool load(const std::string& path);

    static std::shared_ptr<GlobalSettings> instance();
    static void setInstance(std::shared_ptr<GlobalSettings> settings);

    // shooter1X, shooter1Y, shooter2X, shooter2Y.
    float shooterPositions[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::string path;
    std::string language = "English";
    std::string defaultPrinter;
    std::string gunShotBoxPort;
    float shotDelay = 0.1f;
    float mouseHideTime = 1.25f;
    int cameraSetup = 0;
    bool secondaryMonitor = false;
    bool disableUpdates = false;
    bool disableButtons = false;
    bool fastDriver = false;
    bool previousDriver = false;
    bool RecoilTracking = false;
    bool showLeaderboard = true;
    bool showShots = true;
    bool isStandAlone = false;
    bool TopTracking = true;
    bool TriggerEventOnShot = false;

private:
    GlobalSettings() = default;
};
