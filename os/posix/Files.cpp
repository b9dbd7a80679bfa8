#include "os/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/Signals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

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

namespace
{
bool refuse(ReadCheck& check, ReadRefusal refusal, std::string reason)
{
    check.refusal = refusal;
    check.reason = std::move(reason);
    return false;
}

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISFIFO(mode))
        return "is a pipe, not a file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    return "is a device, not a file";
}
} // namespace

std::FILE* openRegularFile(const std::string& path, const char* mode, std::uint64_t limit, ReadCheck& check)
{
    check = ReadCheck();
    if (path.empty() || mode == nullptr)
    {
        refuse(check, ReadRefusal::Missing, "has no name");
        return nullptr;
    }
    // O_NONBLOCK: the open of a pipe returns at once instead of waiting for
    // a writer (a device's open may block likewise); the handle is looked at
    // before a byte is read.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
    {
        const int error = errno;
        refuse(check, error == ENOENT || error == ENOTDIR ? ReadRefusal::Missing : ReadRefusal::Unreadable,
               error == ENOENT || error == ENOTDIR ? std::string("does not exist") : std::strerror(error));
        return nullptr;
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0)
        refuse(check, ReadRefusal::Unreadable, std::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        refuse(check, ReadRefusal::NotRegular, kindOf(info.st_mode));
    else if (static_cast<std::uint64_t>(info.st_size) > limit)
        refuse(check, ReadRefusal::TooLarge,
               "is larger than " + std::to_string(limit) + " bytes (" + std::to_string(info.st_size) + ")");
    if (check.refusal != ReadRefusal::None)
    {
        ::close(descriptor);
        return nullptr;
    }
    // Reads of a regular file never wait; the flag goes so the stream
    // behaves as any other.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    // fdopen wants the C mode without the Windows text letter.
    std::string cMode;
    for (const char* c = mode; *c != '\0'; ++c)
        if (*c != 't')
            cMode += *c;
    std::FILE* file = ::fdopen(descriptor, cMode.c_str());
    if (file == nullptr)
    {
        refuse(check, ReadRefusal::Unreadable, std::strerror(errno));
        ::close(descriptor);
        return nullptr;
    }
    check.size = static_cast<std::uint64_t>(info.st_size);
    return file;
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

bool flushFileToDisk(std::FILE* file)
{
    if (file == nullptr || std::fflush(file) != 0)
        return false;
    return ::fsync(::fileno(file)) == 0;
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

namespace
{
bool writeAll(int descriptor, const char* data, std::size_t size)
{
    while (size > 0)
    {
        ssize_t written = ::write(descriptor, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The rename itself is only durable once the folder's entry is on the disk.
// Some file systems cannot flush a folder; the file is in place all the same.
void flushFolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}
} // namespace

bool replaceFileContents(const std::string& path, const void* data, std::size_t size, StoredAs)
{
    // A line feed is the text form of a line end here, so text is stored as
    // it is.
    if (path.empty() || (data == nullptr && size > 0))
        return false;
    // Checked first so a save that must fail costs no write to the disk.
    bool keepMode = false;
    mode_t mode = 0;
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0)
    {
        if (S_ISDIR(existing.st_mode) || ::access(path.c_str(), W_OK) != 0)
            return false;
        keepMode = true;
        mode = existing.st_mode & 0777;
    }

    const std::string temporary = temporaryPathFor(path);
    // A stale temporary file goes first; O_EXCL then makes sure the bytes
    // land in a new file of our own, not through a link planted there.
    ::unlink(temporary.c_str());
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return false;
    bool written = writeAll(descriptor, static_cast<const char*>(data), size) &&
                   (!keepMode || ::fchmod(descriptor, mode) == 0) && ::fsync(descriptor) == 0;
    if (::close(descriptor) != 0)
        written = false;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    flushFolderOf(path);
    return true;
}

bool moveFileReplacing(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty() || isDirectory(source) || isDirectory(target))
        return false;
    if (::rename(source.c_str(), target.c_str()) != 0)
        return false;
    flushFolderOf(target);
    return true;
}

namespace
{
// One write, retried only for the part a signal cut off.
bool writeWhole(int descriptor, const std::string& bytes)
{
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0)
    {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

AppendResult appendOpened(int file, const std::string& headerIfEmpty, const std::string& text)
{
    AppendResult result;
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
    {
        result.status = AppendStatus::NotRegular;
        return result;
    }
    const off_t before = info.st_size;
    std::string bytes;
    if (before == 0)
    {
        bytes = headerIfEmpty;
    }
    else
    {
        char last = 0;
        if (::pread(file, &last, 1, before - 1) != 1)
            return result;
        if (last != '\n')
        {
            bytes = "\r\n";
            result.lineEndAdded = true;
        }
    }
    bytes += text;
    // O_APPEND puts every write at the end, whatever the offset says.
    if (writeWhole(file, bytes) && ::fsync(file) == 0)
    {
        result.status = AppendStatus::Appended;
        return result;
    }
    // A full disk takes part of a write; what went in is taken out again so
    // the file ends where its last whole row ended.
    if (::ftruncate(file, before) == 0)
        ::fsync(file);
    result.status = AppendStatus::Failed;
    return result;
}
} // namespace

AppendResult appendWhole(const std::string& path, const std::string& headerIfEmpty, const std::string& text)
{
    AppendResult result;
    if (path.empty())
        return result;
    const size_t slash = path.find_last_of('/');
    // Without its trailing slash, so a FIFO in the folder's place is seen
    // as what it is rather than as a missing folder.
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : (slash == 0 ? std::string("/") : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return result;

    // The folder is opened as a folder (a FIFO in its place does not open
    // at all with O_DIRECTORY) and the file is found inside that very
    // folder, so the two checks are about the same objects.
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (directory < 0)
    {
        struct stat info;
        result.status = ::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)
                            ? AppendStatus::NotRegular
                            : AppendStatus::Busy;
        return result;
    }
    // Something other than a file at the name is not even opened: opening a
    // device can have effects of its own.
    struct stat existing;
    if (::fstatat(directory, name.c_str(), &existing, 0) == 0 && !S_ISREG(existing.st_mode))
    {
        ::close(directory);
        result.status = AppendStatus::NotRegular;
        return result;
    }
    // O_NONBLOCK: should a FIFO take the file's place between the check and
    // the open, the open still returns at once; the handle's own type then
    // refuses it.
    const int file = ::openat(directory, name.c_str(),
                              O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    ::close(directory);
    if (file < 0)
    {
        result.status = errno == ENXIO || errno == ENODEV || errno == EISDIR ? AppendStatus::NotRegular
                                                                             : AppendStatus::Busy;
        return result;
    }
    result = appendOpened(file, headerIfEmpty, text);
    if (::close(file) != 0 && result.status == AppendStatus::Appended)
        result.status = AppendStatus::Failed;
    return result;
}

bool folderIsWritable(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string probe = folder;
    if (probe.back() != '/')
        probe += '/';
    probe += ".drawdrill-write-check-" + std::to_string(::getpid());
    const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    ::close(file);
    ::unlink(probe.c_str());
    return true;
}

} // namespace os
