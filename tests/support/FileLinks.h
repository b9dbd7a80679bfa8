#pragma once
// Scratch folders that reach into the build's program folder: a symbolic
// link where the system makes one, else a copy. Windows makes symbolic links
// for privileged users only (and Wine not at all), and a test that only
// reads the pieces sees no difference.

#include <filesystem>

namespace testsupport
{

inline void linkOrCopy(const std::filesystem::path& target, const std::filesystem::path& link)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(target))
        fs::create_directory_symlink(target, link, error);
    else
        fs::create_symlink(target, link, error);
    if (error)
        fs::copy(target, link, fs::copy_options::recursive);
}

} // namespace testsupport
