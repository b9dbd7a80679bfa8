#pragma once
// Where the running program lives and which folder is current. Start-up makes
// the program's own folder the working directory, so every relative data path
// lands beside the program.

#include <string>

namespace os
{

// The full path of the running program file; false (path untouched) on failure.
bool modulePath(std::string& path);

// The current working directory; false (path untouched) on failure.
bool currentDirectory(std::string& path);

// Makes path the working directory; false when it cannot.
bool setCurrentDirectory(const std::string& path);

// The path made absolute against the working directory (an absolute path
// stays as it is); false for an empty path or when the working directory
// cannot be read.
bool absolutePath(const std::string& path, std::string& absolute);

// The folder where the system keeps each user's program data: the local
// application data folder on Windows, $XDG_DATA_HOME (when absolute) or else
// ~/.local/share elsewhere. The folder may not exist yet. False when the
// system names none.
bool userDataFolder(std::string& folder);

} // namespace os
