#include "config/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "config/Settings.h"
#include "log/Log.h"
#include "os/Files.h"

namespace
{
std::shared_ptr<Options> globalOptions;

const char* const section = "Options";

// Narrows a value read as a double. One beyond the float range would become
// infinite and put the targets nowhere, so it keeps the default instead.
float narrowed(double value, float defaultValue)
{
    if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
        return defaultValue;
    return static_cast<float>(value);
}

// "%f" (six decimals) in the "C" locale whatever the process locale is, so
// the file reads back on every machine of the range.
std::string fixedSix(float value)
{
    char buffer[128];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                                std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(buffer, result.ptr);
}
} // namespace

const char* const Options::folder = "Options";
const char* const Options::path = "Options/Options.ini";
const char* const Options::badPath = "Options/Options.ini.bad";

std::shared_ptr<Options> Options::create()
{
    std::shared_ptr<Options> options(new (std::nothrow) Options());
    if (options)
        options->load();
    return options;
}

void Options::setDefaults()
{
    Shooters = 1;
    DelayOffset = 0.17f;
    TargetPosition = 700.0f;
    TargetScale = 0.5633803f;
    StartDelay = 3.0f;
    EndDelay = 8.0f;
    PracticeMode = false;
}

bool Options::load()
{
    std::shared_ptr<Settings> settings = Settings::create(path);
    setDefaults();
    // Only a file that is there and does not load is worth keeping; an
    // absent one (or a folder in its place) is not.
    keepOnSave_ = !settings && os::isFile(path);
    if (!settings)
        return true;
    const INIReader& ini = *settings->reader();
    Shooters = ini.GetInteger(section, "Shooters", 1);
    PracticeMode = ini.GetFlag(section, "PracticeMode", false);
    DelayOffset = narrowed(ini.GetReal(section, "DelayOffset", 0.17), 0.17f);
    TargetPosition = narrowed(ini.GetReal(section, "TargetPosition", 700.0), 700.0f);
    TargetScale = narrowed(ini.GetReal(section, "TargetScale", 0.5633803), 0.5633803f);
    StartDelay = narrowed(ini.GetReal(section, "StartDelay", 3.0), 3.0f);
    EndDelay = narrowed(ini.GetReal(section, "EndDelay", 8.0), 8.0f);

    // The round controller holds five targets and the screens offer one to
    // five shooters; a count from an edited file outside that range is
    // clamped here, once, so no user can address a target that is not there.
    Shooters = std::clamp(Shooters, minShooters, maxShooters);
    return true;
}

bool Options::save()
{
    // A failure to create the folder shows up as the failed save below.
    if (!os::isDirectory(folder))
        os::createDirectory(folder);

    // The file that failed to load may still hold good values an operator
    // can copy back by hand, so it is moved aside before it is replaced.
    // When it cannot be kept, it is not replaced either: the save is
    // refused (the values stay in memory for this run) and tried again at
    // the next save.
    if (keepOnSave_)
    {
        if (!os::moveFileReplacing(path, badPath))
        {
            logError("Unable to load %s; could not keep it as %s, so it is not replaced", path, badPath);
            return false;
        }
        keepOnSave_ = false;
        logError("Unable to load %s; kept it as %s", path, badPath);
    }

    std::string text = "[Options]\n";
    text += "Shooters = " + std::to_string(Shooters) + "\n";
    text += std::string("PracticeMode = ") + (PracticeMode ? "true" : "false") + "\n";
    text += "DelayOffset = " + fixedSix(DelayOffset) + "\n";
    text += "TargetPosition = " + fixedSix(TargetPosition) + "\n";
    text += "TargetScale = " + fixedSix(TargetScale) + "\n";
    text += "StartDelay = " + fixedSix(StartDelay) + "\n";
    text += "EndDelay = " + fixedSix(EndDelay) + "\n";
    // Written beside the old file and swapped in whole, so a kill or a power
    // cut during the save leaves the old options or the new ones.
    if (!os::replaceFileContents(path, text.data(), text.size(), os::StoredAs::Text))
    {
        logError("Unable to write camera settings file.");
        return false;
    }
    return true;
}

std::shared_ptr<Options> Options::instance()
{
    return globalOptions;
}

void Options::setInstance(std::shared_ptr<Options> options)
{
    globalOptions = std::move(options);
}
