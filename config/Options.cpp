#include "config/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "config/DataFolder.h"
#include "config/Settings.h"
#include "log/Log.h"
#include "os/Files.h"

namespace
{
std::shared_ptr<Options> globalOptions;

const char* const section = "Options";

// The file's keys, in the order save writes them; each reads and writes the
// field of its name, whose default is at its declaration.
struct Key
{
    const char* name;
    int OptionValues::*count = nullptr;
    bool OptionValues::*flag = nullptr;
    float OptionValues::*real = nullptr;
};
const Key keys[] = {
    {"Shooters", &OptionValues::Shooters},
    {"PracticeMode", nullptr, &OptionValues::PracticeMode},
    {"DelayOffset", nullptr, nullptr, &OptionValues::DelayOffset},
    {"TargetPosition", nullptr, nullptr, &OptionValues::TargetPosition},
    {"TargetScale", nullptr, nullptr, &OptionValues::TargetScale},
    {"StartDelay", nullptr, nullptr, &OptionValues::StartDelay},
    {"EndDelay", nullptr, nullptr, &OptionValues::EndDelay},
};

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

bool Options::load()
{
    // Inside the folder the program writes to (its own, or the user's when
    // its own is read-only).
    const std::string path = dataPath(Options::path);
    std::shared_ptr<Settings> settings = Settings::create(path);
    OptionValues& values = *this;
    values = OptionValues();
    // Only a file that is there and does not load is worth keeping; an
    // absent one (or a folder in its place) is not.
    keepOnSave_ = !settings && os::isFile(path);
    if (!settings)
        return true;
    const INIReader& ini = *settings->reader();
    // Each fallback is the default just set.
    for (const Key& key : keys)
    {
        if (key.count != nullptr)
            values.*key.count = ini.GetInteger(section, key.name, values.*key.count);
        else if (key.flag != nullptr)
            values.*key.flag = ini.GetFlag(section, key.name, values.*key.flag);
        else
            values.*key.real = narrowed(ini.GetReal(section, key.name, values.*key.real), values.*key.real);
    }

    // The round controller holds five targets and the screens offer one to
    // five shooters; a count from an edited file outside that range is
    // clamped here, once, so no user can address a target that is not there.
    Shooters = std::clamp(Shooters, minShooters, maxShooters);
    return true;
}

bool Options::save()
{
    const std::string folder = dataPath(Options::folder);
    const std::string path = dataPath(Options::path);
    const std::string badPath = dataPath(Options::badPath);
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
            logError("Unable to load %s; could not keep it as %s, so it is not replaced", path.c_str(),
                     badPath.c_str());
            return false;
        }
        keepOnSave_ = false;
        logError("Unable to load %s; kept it as %s", path.c_str(), badPath.c_str());
    }

    const OptionValues& values = *this;
    std::string text = "[Options]\n";
    for (const Key& key : keys)
    {
        text += std::string(key.name) + " = ";
        if (key.count != nullptr)
            text += std::to_string(values.*key.count);
        else if (key.flag != nullptr)
            text += values.*key.flag ? "true" : "false";
        else
            text += fixedSix(values.*key.real);
        text += "\n";
    }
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
