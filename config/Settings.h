#pragma once
// Handle on one parsed INI file and the path it came from. It exists only
// for files that parsed without error, so holding one means the values are
// the file's.

#include <memory>
#include <string>

#include "config/INIReader.h"

class Settings
{
public:
    // Empty when INIReader::create gives an empty pointer.
    static std::shared_ptr<Settings> create(const std::string& path);

    const std::shared_ptr<INIReader>& reader() const { return reader_; }
    const std::string& path() const { return path_; }

private:
    Settings(std::shared_ptr<INIReader> reader, std::string path);

    std::shared_ptr<INIReader> reader_;
    std::string path_;
};
