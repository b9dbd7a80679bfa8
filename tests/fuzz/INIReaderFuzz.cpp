// Feeds arbitrary bytes through the INI reader and every lookup on what it
// accepted, so a settings file edited by hand can never crash the program.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/Conversions.h"
#include "config/INIReader.h"
#include "log/Log.h"

// Reports land in the log; it is released after each input so it does not
// grow for the whole run. Releasing writes "Log.html" in the working
// directory, so the run works in a folder of its own where that name is a
// folder: the page is then dropped without touching the disk each time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ignored) / "drawdrill-ini-fuzz";
    std::filesystem::create_directories(folder / "Log.html", ignored);
    std::filesystem::current_path(folder, ignored);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::shared_ptr<INIReader> reader = INIReader::parseText(text, size);
    if (!reader)
        return 0;
    for (const auto& pair : reader->ValueMap())
    {
        // The stored key is already folded, so it finds itself again.
        std::string value = reader->GetValue("", pair.first, "");
        if (value != pair.second)
            __builtin_trap();
        reader->GetInteger("", pair.first, 0);
        reader->GetReal("", pair.first, 0.0);
        reader->GetFlag("", pair.first, false);
        convertStringToInt(value);
        convertStringToFloat(value, 0.0f);
        convertHexStringToUnsigned32(value);
        convertStringToBool(value);
        convertUtf8ToWide(value);
    }
    if (Log::exists())
        Log::release();
    return 0;
}
