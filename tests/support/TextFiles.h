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

} // namespace testsupport
