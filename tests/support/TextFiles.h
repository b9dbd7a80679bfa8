#pragma once
// Whole files for tests that write the inputs of the code under test and read
// back what it wrote: bytes as they are, no line-ending translation.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport
{

// Creates the parent folders as needed.
inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Empty when the file cannot be read.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// UTF-8 text as a file saved in UTF-16 with its byte order mark, as
// Windows' Notepad saves "Unicode" (little endian) or "Unicode big endian".
// The text must be valid UTF-8.
inline std::string utf16File(const std::string& utf8, bool bigEndian)
{
    std::string out;
    const auto unit = [&](unsigned value)
    {
        const char high = static_cast<char>(value >> 8);
        const char low = static_cast<char>(value & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    unit(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        unsigned codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        if (codePoint >= 0x10000)
        {
            unit(0xD800 + ((codePoint - 0x10000) >> 10));
            unit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
        else
        {
            unit(codePoint);
        }
    }
    return out;
}

} // namespace testsupport
