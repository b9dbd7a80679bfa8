#pragma once
// A fresh folder that is the working directory for one test, so the parts
// that use relative paths ("Log.html", "Options/Options.ini",
// "Translations.ini") work on real files without touching anything else.
// Tests of parts that log use LoggingScratchDirectory (LogCapture.h).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::mt19937_64 random(
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (;;)
        {
            path_ = std::filesystem::temp_directory_path() / ("drawdrill-config-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_))
                break;
        }
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }

    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline void writeTextFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readTextFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file the program stores as text (Options.ini, Log.html), with the
// system's line ends turned back into '\n' for comparing with the text
// meant: CR LF on Windows, where a bare line feed is left as it is.
inline std::string readStoredText(const std::filesystem::path& path)
{
    std::string text = readTextFile(path);
#if defined(_WIN32)
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    text = plain;
#endif
    return text;
}
