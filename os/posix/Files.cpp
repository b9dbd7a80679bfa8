#include "os/Files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace os
{

FileAttributes fileAttributes(const std::string& path)
{
    FileAttributes attributes;
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return attributes;
    attributes.exists = true;
    attributes.directory = S_ISDIR(info.st_mode);
    return attributes;
}

bool isDirectory(const std::string& path)
{
    return fileAttributes(path).directory;
}

bool isFile(const std::string& path)
{
    FileAttributes attributes = fileAttributes(path);
    return attributes.exists && !attributes.directory;
}

bool createDirectory(const std::string& path)
{
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool deleteFile(const std::string& path)
{
    // unlink would also remove a symbolic link to a folder; only plain
    // non-directories are files here.
    if (isDirectory(path))
        return false;
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::FILE* openFile(const std::string& path, const char* mode)
{
    if (path.empty() || mode == nullptr)
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool findFiles(const std::string& pattern, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    size_t slash = pattern.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (wildcard.empty())
        return false;
    // A Windows-style backslash separator means the same folder here.
    std::replace(folder.begin(), folder.end(), '\\', '/');

    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return false;
    std::string prefix = folder.back() == '/' ? folder : folder + "/";
    while (struct dirent* entry = ::readdir(directory))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!matchesWildcard(wildcard, name))
            continue;
        DirectoryEntry found;
        found.name = name;
        // d_type is not filled on every file system; stat settles it.
        if (entry->d_type == DT_DIR)
            found.directory = true;
        else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            found.directory = isDirectory(prefix + name);
        entries.push_back(found);
    }
    ::closedir(directory);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return !entries.empty();
}

} // namespace os
