#pragma once
// The engine's file access: turns a resource name into a file path (the
// process-wide resource path prefix and "@alias" names registered from the
// game configuration), opens files as streams and reads whole files. It keeps
// only those two process-wide values; it does not cache file contents.
// Paths that begin with a drive ("C:") or with '/' are absolute and used as
// they stand.

#include "framework/Stream.h"

#include "os/ReadLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine
{

class Properties;

class FileSystem
{
public:
    // Bits of openStream's mode.
    enum StreamMode
    {
        READ = 1,
        WRITE = 2
    };

    // nullptr is stored as the empty string.
    static void setResourcePath(const char* path);
    static const char* getResourcePath();

    // Every name/value pair of the namespace becomes an alias name -> file
    // name; an existing alias of the same name is overwritten. nullptr is ignored.
    static void registerAliases(Properties* aliases);

    // "@name" of a registered alias gives its file name; anything else is
    // returned unchanged (nullptr gives the empty string).
    static std::string expandAlias(const char* path);

    // An absolute path unchanged (no aliases); otherwise the resource path
    // followed by expandAlias(path).
    static std::string fullPath(const char* path);

    // True when the file system reports status for fullPath(path).
    static bool pathExists(const char* path);

    // Opens fullPath(path) in binary mode, for writing (truncating) when the
    // WRITE bit is set, otherwise for reading. The caller owns the stream;
    // nullptr when the file cannot be opened, without a message; *reason
    // (when given) then says why in words a message can quote after "it"
    // ("is a pipe, not a file"), empty for a file that does not exist.
    // Only a regular file of at most limit bytes is opened for reading, and
    // the open never blocks: a folder, a device or a pipe counts as absent.
    static Stream* openStream(const char* path, size_t streamMode = READ,
                              std::uint64_t limit = os::textFileLimit, std::string* reason = nullptr);

    // Reads the whole file at fullPath(path) into a new buffer of its length
    // plus one with a zero byte after the contents, and stores the length in
    // *fileSize when given. The caller frees the buffer with delete[]. A file
    // that cannot be opened or read whole is a fatal error naming the file
    // and the reason, and so is anything but a regular file of at most limit
    // bytes (a folder, a device, a pipe). A stop signal ends the read.
    static char* readAll(const char* path, size_t* fileSize = nullptr,
                         std::uint64_t limit = os::textFileLimit);

    // The drive and directory part of path with '\' turned into '/', ending
    // in '/'; the empty string for an empty path or a bare file name.
    static std::string directoryPart(const char* path);

private:
    FileSystem() = delete;
};

} // namespace engine
