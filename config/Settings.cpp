#include "config/Settings.h"

#include <new>
#include <utility>

Settings::Settings(std::shared_ptr<INIReader> reader, std::string path)
    : reader_(std::move(reader)), path_(std::move(path))
{
}

std::shared_ptr<Settings> Settings::create(const std::string& path)
{
    std::shared_ptr<INIReader> reader = INIReader::create(path);
    if (!reader)
        return nullptr;
    return std::shared_ptr<Settings>(new (std::nothrow) Settings(std::move(reader), path));
}
