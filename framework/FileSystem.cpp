#include "framework/FileSystem.h"

#include "framework/FileStream.h"
#include "framework/Logger.h"
#include "framework/Properties.h"
#include "os/Files.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <system_error>

namespace engine
{

namespace
{
std::string& resourcePath()
{
    static std::string path;
    return path;
}

std::map<std::string, std::string>& aliases()
{
    static std::map<std::string, std::string> map;
    return map;
}

bool isAbsolute(const char* path)
{
    // A drive letter is the Windows form; a leading '/' is its Linux counterpart.
    if (path[0] == '/')
        return true;
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}
} // namespace

void FileSystem::setResourcePath(const char* path)
{
    resourcePath() = path != nullptr ? path : "";
}

const char* FileSystem::getResourcePath()
{
    return resourcePath().c_str();
}

void FileSystem::registerAliases(Properties* properties)
{
    if (properties == nullptr)
        return;
    for (const Properties::Property& property : properties->properties_)
    {
        // Each pair stands on its own (a repeated name overwrites), so the
        // pair's own value is taken, with a ${variable} value resolved.
        std::string value = property.value;
        size_t length = value.size();
        if (length >= 4 && value[0] == '$' && value[1] == '{' && value[length - 1] == '}')
            value = properties->lookupVariable(value.substr(2, length - 3).c_str(), value.c_str());
        aliases()[property.name] = value;
    }
}

std::string FileSystem::expandAlias(const char* path)
{
    if (path == nullptr)
        return std::string();
    if (path[0] == '@' && path[1] != '\0')
    {
        auto found = aliases().find(path + 1);
        if (found != aliases().end())
            return found->second;
    }
    return path;
}

std::string FileSystem::fullPath(const char* path)
{
    if (path == nullptr)
        return std::string();
    if (isAbsolute(path))
        return path;
    return resourcePath() + expandAlias(path);
}

bool FileSystem::pathExists(const char* path)
{
    if (path == nullptr)
        return false;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(fullPath(path), error);
    return !error && std::filesystem::exists(status);
}

Stream* FileSystem::openStream(const char* path, size_t streamMode, std::uint64_t limit, std::string* reason)
{
    if (path == nullptr)
        return nullptr;
    const std::string full = fullPath(path);
    if ((streamMode & WRITE) != 0)
        return FileStream::create(full.c_str(), "wb");
    // Resources are regular files. Opening a pipe with no writer would block
    // for ever (and a stop signal cannot end a blocked open), so anything
    // else is treated as absent, judged on the opened handle.
    os::ReadCheck check;
    std::FILE* file = os::openRegularFile(full, "rb", limit, check);
    if (file == nullptr)
    {
        // An absent file is the ordinary miss, said by the caller's own
        // message; anything else gets its reason.
        if (reason != nullptr)
            *reason = check.refusal == os::ReadRefusal::Missing ? std::string() : check.reason;
        return nullptr;
    }
    return FileStream::adoptForReading(file);
}

char* FileSystem::readAll(const char* path, size_t* fileSize, std::uint64_t limit)
{
    const char* name = path != nullptr ? path : "";
    std::string bytes;
    os::ReadCheck check;
    if (!os::readRegularFile(fullPath(path), limit, bytes, check))
    {
        if (check.refusal == os::ReadRefusal::Missing)
            ENGINE_ERROR("Failed to load file: %s", name);
        ENGINE_ERROR("Failed to load file: %s (it %s)", name, check.reason.c_str());
    }
    char* buffer = new (std::nothrow) char[bytes.size() + 1];
    if (buffer == nullptr)
        ENGINE_ERROR("Failed to load file: %s (does not fit in memory)", name);
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    if (fileSize != nullptr)
        *fileSize = bytes.size();
    return buffer;
}

std::string FileSystem::directoryPart(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return std::string();
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    size_t slash = text.rfind('/');
    if (slash != std::string::npos)
        return text.substr(0, slash + 1);
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        return text.substr(0, 2);
    return std::string();
}

} // namespace engine
