#include "config/File.h"

#include <climits>
#include <cstring>
#include <new>

#include "log/Log.h"
#include "os/Files.h"

std::shared_ptr<File> File::create()
{
    return std::shared_ptr<File>(new (std::nothrow) File());
}

File::~File()
{
    close();
}

void File::open(const std::string& path, const char* mode)
{
    close();
    if (mode == nullptr)
        return;
    handle_ = os::openFile(path, mode);
    binary_ = std::strcmp(mode, "rb") == 0;
}

bool File::openForReading(const std::string& path, std::uint64_t limit, std::string* reason)
{
    close();
    os::ReadCheck check;
    handle_ = os::openRegularFile(path, "rb", limit, check);
    binary_ = true;
    if (handle_ == nullptr && reason != nullptr)
        *reason = check.reason;
    return handle_ != nullptr;
}

void File::close()
{
    if (handle_ != nullptr)
    {
        std::fclose(handle_);
        handle_ = nullptr;
    }
}

bool File::checkHandle() const
{
    if (handle_ == nullptr)
    {
        logError("FILE handle is invalid");
        return false;
    }
    return true;
}

bool File::readUint32(std::uint32_t* value)
{
    if (!checkHandle())
        return false;
    if (value == nullptr)
        return false;
    return std::fread(value, sizeof(std::uint32_t), 1, handle_) == 1;
}

bool File::read(void* buffer, std::size_t length)
{
    if (!checkHandle())
        return false;
    if (length == 0)
        return true;
    if (buffer == nullptr)
        return false;
    return std::fread(buffer, 1, length, handle_) == length;
}

bool File::readAllocated(std::uint8_t** buffer, std::size_t length)
{
    if (!checkHandle())
        return false;
    if (buffer == nullptr)
        return false;
    if (*buffer == nullptr)
    {
        *buffer = new (std::nothrow) std::uint8_t[length == 0 ? 1 : length];
        if (*buffer == nullptr)
            return false;
    }
    return read(*buffer, length);
}

bool File::write(const void* data, std::size_t length)
{
    if (!checkHandle())
        return false;
    if (length == 0)
        return true;
    if (data == nullptr)
        return false;
    return std::fwrite(data, 1, length, handle_) == length;
}

bool File::seek(std::int64_t offset)
{
    if (!checkHandle())
        return false;
    if (offset < 0 || offset > LONG_MAX)
        return false;
    return std::fseek(handle_, static_cast<long>(offset), SEEK_SET) == 0;
}

std::int32_t File::size()
{
    if (!checkHandle())
        return 0;
    long position = std::ftell(handle_);
    if (position < 0)
        return -1;
    if (std::fseek(handle_, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(handle_);
    std::fseek(handle_, position, SEEK_SET);
    // The 32-bit result the callers expect cannot carry a larger file.
    if (end < 0 || end > INT32_MAX)
        return -1;
    return static_cast<std::int32_t>(end);
}

bool listFiles(const std::string& pattern, std::vector<std::string>& names)
{
    names.clear();
    std::vector<os::DirectoryEntry> entries;
    if (!os::findFiles(pattern, entries))
        return false;
    for (const os::DirectoryEntry& entry : entries)
    {
        if (!entry.directory)
            names.push_back(entry.name);
    }
    return true;
}

std::string directoryOf(const std::string& path)
{
    // A drive is a letter and a colon at the very start, as Windows paths
    // in the range's settings may still carry.
    std::string::size_type folderEnd = path.find_last_of("/\\");
    bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                    ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (folderEnd == std::string::npos)
        return hasDrive ? path.substr(0, 2) : std::string();
    return path.substr(0, folderEnd + 1);
}
