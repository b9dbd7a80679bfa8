#include "translations/Translations.h"

#include <new>
#include <utility>
#include <vector>

#include "config/File.h"
#include "config/GlobalSettings.h"
#include "config/INIReader.h"
#include "log/Log.h"
#include "os/Files.h"

namespace
{
std::shared_ptr<Translations> globalTranslations;

const char* const singleFile = "Translations.ini";
const char* const skippedPrefix = "language:";
} // namespace

std::shared_ptr<Translations> Translations::create(const std::string& path)
{
    std::shared_ptr<Translations> translations(new (std::nothrow) Translations());
    if (!translations)
        return translations;

    if (os::isDirectory(path))
    {
        std::string prefix = path;
        if (prefix.back() != '/' && prefix.back() != '\\')
            prefix += path.find('\\') != std::string::npos ? '\\' : '/';

        // A folder without one usable file would show every menu in the
        // layouts' own words; that is as much a broken installation as a
        // missing Translations.ini, so it fails the same way. One bad file
        // among good ones is reported and the others still count.
        std::vector<std::string> names;
        listFiles(prefix + "*.ini", names);
        bool anyLoaded = false;
        for (const std::string& name : names)
        {
            if (translations->loadFile(prefix + name))
                anyLoaded = true;
            else
                logError("Unable to load translations file %s", (prefix + name).c_str());
        }
        if (!anyLoaded)
            return nullptr;
    }
    else if (!translations->loadFile(singleFile))
    {
        return nullptr;
    }

    std::shared_ptr<GlobalSettings> settings = GlobalSettings::instance();
    translations->language_ = settings ? settings->language : std::string("English");
    return translations;
}

bool Translations::loadFile(const std::string& file)
{
    std::shared_ptr<INIReader> reader = INIReader::create(file);
    if (!reader)
        return false;
    for (const auto& pair : reader->ValueMap())
    {
        if (pair.first.compare(0, std::char_traits<char>::length(skippedPrefix), skippedPrefix) == 0)
            continue;
        // The first translation loaded for a key stays.
        texts_.emplace(pair.first, pair.second);
    }
    return true;
}

std::string Translations::translate(const std::string& text) const
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return text;
    auto found = texts_.find(INIReader::ComposeKey(language_, text, true));
    if (found != texts_.end())
        return found->second;
    if (language_ != "English")
    {
        found = texts_.find(INIReader::ComposeKey("English", text, true));
        if (found != texts_.end())
            return found->second;
    }
    return text;
}

std::shared_ptr<Translations> Translations::instance()
{
    return globalTranslations;
}

void Translations::setInstance(std::shared_ptr<Translations> translations)
{
    globalTranslations = std::move(translations);
}
