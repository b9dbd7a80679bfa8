#include "framework/FileSystem.h"

#include "framework/FileStream.h"
#include "framework/Logger.h"
#include "framework/Properties.h"
#include "os/Files.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <system_error>

namespace engine
{

namespace
{
// The longest file readAll takes, in bytes: far above any shader or text
// resource, and low enough that a damaged name (a huge file, a device) fails
// with its message instead of ending in an allocation failure.
constexpr std::uint64_t READ_ALL_LIMIT = 256u << 20;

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

Stream* FileSystem::openStream(const char* path, size_t streamMode)
{
    if (path == nullptr)
        return nullptr;
    const bool writes = (streamMode & WRITE) != 0;
    const std::string full = fullPath(path);
    // Resources are regular files. Opening a pipe with no writer blocks for
    // ever (and a stop signal cannot end a blocked open), so anything else is
    // treated as absent.
    std::uint64_t size = 0;
    if (!writes && !os::regularFileSize(full, size))
        return nullptr;
    return FileStream::create(full.c_str(), writes ? "wb" : "rb");
}

char* FileSystem::readAll(const char* path, size_t* fileSize)
{
    const char* name = path != nullptr ? path : "";
    // Only a regular file: a folder opens as a stream but reports a length
    // of nearly 2^63, and a pipe or device would block or never end.
    std::uint64_t statedSize = 0;
    if (!os::regularFileSize(fullPath(path), statedSize) || statedSize > READ_ALL_LIMIT)
        ENGINE_ERROR("Failed to load file: %s", name);
    std::unique_ptr<Stream> stream(openStream(path));
    if (!stream)
        ENGINE_ERROR("Failed to load file: %s", name);

    // The file may have changed since it was examined; the stream's length
    // is what is read, under the same bound.
    size_t size = stream->length();
    char* buffer = size <= READ_ALL_LIMIT ? new (std::nothrow) char[size + 1] : nullptr;
    if (buffer == nullptr)
        ENGINE_ERROR("Failed to load file: %s", name);
    size_t read = stream->read(buffer, 1, size);
    if (read != size)
    {
        delete[] buffer;
        ENGINE_ERROR("Failed to read complete contents of file '%s' (amount read vs. file size: %u < %u).",
                     name, static_cast<unsigned int>(read), static_cast<unsigned int>(size));
    }
    buffer[size] = '\0';
    if (fileSize != nullptr)
        *fileSize = size;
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
