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

bool regularFileSize(const std::string& path, std::uint64_t& size)
{
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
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

namespace
{
char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool matchesWildcard(const std::string& pattern, const std::string& name)
{
    // Iterative match with one backtrack point for the last '*', which is
    // linear in practice and never recurses on hostile patterns.
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::string::npos;
    size_t starName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            starPattern = p++;
            starName = n;
        }
        else if (p < pattern.size() && (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n])))
        {
            ++p;
            ++n;
        }
        else if (starPattern != std::string::npos)
        {
            p = starPattern + 1;
            n = ++starName;
        }
        else
        {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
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
