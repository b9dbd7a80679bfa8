#pragma once
// Where the program keeps what it writes: Options/, Results/ and Log.html.
// That is the program's own folder (the working directory) unless start-up
// found the folder cannot be written (a folder under Program Files, a
// read-only share) and chose the user's data folder instead. Process-wide,
// set once by the entry point before anything is written; the log keeps its
// own copy, being below this layer.

#include <string>

// "" for the working directory, else an absolute folder.
void setDataFolder(const std::string& folder);
const std::string& dataFolder();

// True when the program writes somewhere other than its own folder.
bool dataFolderMoved();

// relative ("Options/Options.ini") inside the data folder; unchanged when
// that is the working directory.
std::string dataPath(const std::string& relative);
