#pragma once
// File-system services the configuration layer, the log and the translations
// need: attributes of a path, folder creation, file deletion and a folder
// listing with a wildcard pattern. Paths are passed to the system as given
// (relative paths resolve against the working directory). Nothing here
// reports to a log; every operation answers with its result only.

#include <cstdio>
#include <string>
#include <vector>

namespace os
{

// What the system knows about one path; a path that cannot be examined
// counts as absent.
struct FileAttributes
{
    bool exists = false;
    bool directory = false;
};

FileAttributes fileAttributes(const std::string& path);

// True when the path names an existing directory.
bool isDirectory(const std::string& path);

// True when the path exists and is not a directory.
bool isFile(const std::string& path);

// Creates one folder (not its parents). False when it could not be made,
// also when something of that name already exists.
bool createDirectory(const std::string& path);

// Deletes a file (never a folder). False when nothing was deleted, which
// includes an absent file.
bool deleteFile(const std::string& path);

// Opens a C library stream with fopen's mode text ("rb", "rt", "wt", "a").
// The path is UTF-8 on every system, so a folder named in any script opens;
// text mode stores line ends as the system's own (CR LF on Windows). nullptr
// when it cannot be opened.
std::FILE* openFile(const std::string& path, const char* mode);

struct DirectoryEntry
{
    std::string name;
    bool directory = false;
};

// Lists the entries of one folder whose names match the wildcard in the last
// component of the pattern ("Translations/*.ini"): '*' any run of characters,
// '?' one character, letters matched without regard to case, as the range's
// Windows installations expect. The folder part is taken literally; a pattern
// without one lists the working directory. "." and ".." are never returned.
// Entries come sorted by name (byte order) so a listing does not depend on the
// file system's internal order. False when the folder cannot be read or
// nothing matches; the list is then empty.
bool findFiles(const std::string& pattern, std::vector<DirectoryEntry>& entries);

// The wildcard rule of findFiles on one name, for callers and tests.
bool matchesWildcard(const std::string& pattern, const std::string& name);

} // namespace os
