#pragma once
// The program's start-up and shut-down steps around the frame loop: the
// command-line words, the working directory, the monitor and window
// geometry, the window's icon, and the range's other programs (the launcher
// started again at the end, the updater at the first frame). Each step is a
// free function so the entry point reads as the sequence it is and tests can
// run the steps one by one. Programs are started from an argument vector,
// never through a shell.

#include "framework/PlatformDesktop.h"

#include <string>
#include <vector>

struct SDL_Window;

namespace engine
{
class Properties;
}

// Start flags, a bit set.
enum StartFlag : unsigned
{
    StartFlagTestMode = 1, // "TestMode": a 1280 x 720 window
    StartFlagLauncher = 2, // "Launcher": start the launcher again at the end
};

// The range settings file, relative to the directory the process started in
// (read before the working directory moves), and relative to the program's
// folder afterwards (the updater's switch).
extern const char* const rangeSettingsPath; // "../../Settings/Settings.ini"

// Sets the flags for the words "Launcher" and "TestMode" of the command line
// (split at blanks, runs of blanks one separator, whole words,
// case-sensitive); other words are ignored and flags are only ever set.
// Returns the flags now set.
unsigned parseStartFlags(const std::string& commandLine);
// The flags set so far; clearStartFlags() is for tests.
unsigned startFlags();
void clearStartFlags();

// The arguments after the program name joined with single blanks, the
// command line parseStartFlags takes.
std::string joinCommandLine(int argc, char** argv);

// Claims the one-drill-per-ring lock for the rest of the run (os/InstanceLock.h,
// on the ring shot::ringName() names, beside the running program). False when
// another drill holds it: the caller reports that and ends before it opens the
// ring or writes a file. A lock that cannot be made (a folder it cannot
// write) does not keep the drill from running.
bool claimSingleInstance();

// "drawdrill is already running" on the standard error stream and, on
// Windows, in a message box (os/UserNotice.h).
void reportAlreadyRunning();

// The running program's folder without a trailing separator; empty when
// the system cannot say where the program is.
std::string programFolder();

// Makes the running program's folder the working directory. Logs "Unable to
// get module filename" or "Unable to set working directory" and returns false
// on failure.
bool setWorkingDirectory();

// Where the program keeps Options/, Results/ and Log.html. The program's
// folder (the working directory) when a file can be made in it; otherwise
// "drawdrill" in the user's data folder, made if needed, with an
// Options.ini left in the program folder taken over when that folder has
// none yet; the move is logged. Returns "" for the working directory, else
// the folder (also when it cannot be written either, which is logged).
std::string chooseDataFolder();
// The same with the user data folder given (tests).
std::string chooseDataFolder(const std::string& programFolder, const std::string& userFolder);

// The first display that is not the primary one: its desktop position and
// resolution. False, outputs unchanged, when there is none.
bool findSecondaryMonitor(int& x, int& y, int& width, int& height);
// The same choice made from a given display list.
bool findSecondaryMonitor(const std::vector<engine::MonitorInfo>& monitors, int& x, int& y, int& width,
                          int& height);

// The window geometry of the entry sequence: (0, 0) and the primary display's
// size, or the secondary display's when useSecondary is on and one exists.
void chooseMonitor(bool useSecondary, int& x, int& y, int& width, int& height);

// The monitor the drill's window belongs on, asked afresh (a projector may
// have come back, or the resolution changed): the same choice chooseMonitor
// made at start. Writes "monitor X Y W H" to the event trace each time. For
// engine::Platform::keepOnMonitor, outside TestMode.
bool drillMonitor(int& x, int& y, int& width, int& height);

// Writes the start-up geometry into the configuration's "window" namespace:
// 1280 x 720 with the test-mode flag, else the screen size (plus 2 in each
// direction with "borderfix"), and x, y, screenWidth, screenHeight. Returns
// the namespace's "title", empty without a namespace (nothing is written then).
std::string writeWindowGeometry(engine::Properties* config, unsigned flags, int x, int y, int screenWidth,
                                int screenHeight);

// Gives the window the program's icon from a PNG file. False, without a
// message, when the window is missing or the file is missing, not a regular
// file or not a PNG that decodes; the icon is decoration, so callers go on.
bool setWindowIcon(SDL_Window* window, const std::string& pngPath);

// The window decoration of the entry sequence, only for a window with a
// title: the program's icon ("res/Textures/Icon.png") and the close box
// disabled, since the operator ends the drill from its menu and a closed
// window would leave the range without its launcher. False (nothing changed)
// for an empty title.
bool decorateWindow(const std::string& title);

// Starts another program without waiting for it: path made absolute against
// the working directory, arguments split at blanks, working directory the
// given one or else the program's own folder. False when the path is empty
// or the program could not be started.
bool launchProgram(const std::string& path, const std::string& arguments,
                   const std::string& workingDirectory);

// Starts the range's launcher again: the program named by the first readable
// "Launcher.ini" of "../../../Settings/", "../../Settings/", "../Settings/",
// else "../../Menu.exe", else "../../Quellwood/Menu.exe".
void returnToLauncher();

// Starts "Updater.exe" in folder with "-quiet", unless the settings file says
// "disableUpdates". The start's result is not looked at.
void launchUpdater(const std::string& settingsPath, const std::string& folder);
