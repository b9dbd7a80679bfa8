#include "os/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace os
{

bool modulePath(std::string& path)
{
    std::vector<char> buffer(PATH_MAX);
    for (;;)
    {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return false;
        // readlink does not say whether it cut the name; a full buffer may have.
        if (static_cast<size_t>(length) < buffer.size())
        {
            path.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool currentDirectory(std::string& path)
{
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        if (errno != ERANGE)
            return false;
        buffer.resize(buffer.size() * 2);
    }
    path = buffer.data();
    return true;
}

bool setCurrentDirectory(const std::string& path)
{
    return !path.empty() && chdir(path.c_str()) == 0;
}

bool absolutePath(const std::string& path, std::string& absolute)
{
    if (path.empty())
        return false;
    if (path[0] == '/')
    {
        absolute = path;
        return true;
    }
    std::string current;
    if (!currentDirectory(current))
        return false;
    if (current.empty() || current.back() != '/')
        current += '/';
    absolute = current + path;
    return true;
}

bool userDataFolder(std::string& folder)
{
    // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules
    // say: it would land wherever the program happens to run.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
    {
        folder = data;
        return true;
    }
    std::string home;
    const char* variable = std::getenv("HOME");
    if (variable != nullptr && variable[0] == '/')
    {
        home = variable;
    }
    else
    {
        // A service account may start programs without HOME.
        std::vector<char> buffer(16384);
        struct passwd entry;
        struct passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
            found->pw_dir == nullptr || found->pw_dir[0] != '/')
            return false;
        home = found->pw_dir;
    }
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    folder = home + "/.local/share";
    return true;
}

} // namespace os
