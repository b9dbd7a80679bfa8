#include "app/Startup.h"

#include "gui/Canvas.h"

#include "config/DataFolder.h"
#include "config/EventTrace.h"
#include "config/INIReader.h"
#include "config/Options.h"
#include "framework/Image.h"
#include "framework/Platform.h"
#include "framework/PlatformDesktop.h"
#include "framework/PlatformWindowSystem.h"
#include "framework/Properties.h"
#include "log/Log.h"
#include "os/Files.h"
#include "os/InstanceLock.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "os/ReadLimits.h"
#include "os/UserNotice.h"
#include "os/WindowDecoration.h"
#include "shot/ShotRing.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

const char* const rangeSettingsPath = "../../Settings/Settings.ini";

namespace
{

unsigned flagsSet = 0;
// The monitor choice made at start, which drillMonitor makes again.
bool secondaryChosen = false;

std::vector<std::string> splitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text)
    {
        if (c == ' ')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The folder part of a path, with its trailing separator; empty when the
// path has none.
std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

// The whole of a small file as text-mode reading gives it, or false when it
// is empty, unreadable, or reads short. Windows text mode turns each CR LF
// into LF, so a file with CR LF pairs reads fewer bytes than its size and is
// not used; the same rule holds here so a Launcher.ini behaves alike on both.
bool readWholeFile(std::FILE* file, std::string& text)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const std::size_t got = std::fread(&buffer[0], 1, buffer.size(), file);
    if (got != buffer.size() || buffer.find("\r\n") != std::string::npos)
        return false;
    text = buffer.substr(0, buffer.find('\0'));
    return true;
}

} // namespace

// [flags] ------------------------------------------------------------------

unsigned parseStartFlags(const std::string& commandLine)
{
    for (const std::string& word : splitAtBlanks(commandLine))
    {
        if (word == "Launcher")
            flagsSet |= StartFlagLauncher;
        else if (word == "TestMode")
            flagsSet |= StartFlagTestMode;
    }
    return flagsSet;
}

unsigned startFlags()
{
    return flagsSet;
}

void clearStartFlags()
{
    flagsSet = 0;
}

std::string joinCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

// [one instance] -----------------------------------------------------------

bool claimSingleInstance()
{
    // Held until the process ends, however it ends.
    static std::unique_ptr<os::InstanceLock> held;
    if (held)
        return true;
    std::string program;
    const std::string folder = os::modulePath(program) ? folderOf(program) : std::string();
    os::InstanceLock::Outcome outcome = os::InstanceLock::Outcome::Unavailable;
    held = os::InstanceLock::claim(shot::ringName(), folder.empty() ? "." : folder, outcome);
    return outcome != os::InstanceLock::Outcome::HeldElsewhere;
}

void reportAlreadyRunning()
{
    static const char* const message = "drawdrill is already running";
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    os::showUserNotice("drawdrill", std::string(message) + ".", os::NoticeKind::Information);
}

// [directory and window] -----------------------------------------------------

std::string programFolder()
{
    std::string path;
    if (!os::modulePath(path))
        return std::string();
    std::string folder = folderOf(path);
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

bool setWorkingDirectory()
{
    std::string path;
    if (!os::modulePath(path))
    {
        logError("Unable to get module filename");
        return false;
    }
    const std::string folder = folderOf(path);
    if (folder.empty() || !os::setCurrentDirectory(folder))
    {
        logError("Unable to set working directory %s", folder.c_str());
        return false;
    }
    return true;
}

namespace
{
// Makes folder and the folders above it that are missing.
bool makeFolders(const std::string& folder)
{
    if (folder.empty() || os::isDirectory(folder))
        return !folder.empty();
    std::string parent = folder;
    while (!parent.empty() && (parent.back() == '/' || parent.back() == '\\'))
        parent.pop_back();
    const std::string::size_type slash = parent.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0)
        makeFolders(parent.substr(0, slash));
    os::createDirectory(folder);
    return os::isDirectory(folder);
}

// The operator's choices made before the program was installed read-only
// are not lost: the first start that writes elsewhere begins with them.
void takeOverOptions(const std::string& from, const std::string& folder)
{
    const std::string target = folder + "/" + Options::path;
    std::uint64_t size = 0;
    if (os::isFile(target) || !os::regularFileSize(from, size) || size > (1u << 20))
        return;
    std::FILE* file = os::openFile(from, "rb");
    if (file == nullptr)
        return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const std::size_t got = size > 0 ? std::fread(&bytes[0], 1, bytes.size(), file) : 0;
    std::fclose(file);
    makeFolders(folder + "/" + Options::folder);
    if (got != bytes.size() || !os::replaceFileContents(target, bytes.data(), bytes.size()))
        logError("Unable to take %s over into %s", from.c_str(), target.c_str());
}
} // namespace

std::string chooseDataFolder(const std::string& programFolder, const std::string& userFolder)
{
    if (os::folderIsWritable(programFolder))
        return std::string();
    if (userFolder.empty())
    {
        logError("The program folder %s cannot be written and the system names no user data folder; "
                 "options, results and this log cannot be kept",
                 programFolder.c_str());
        return std::string();
    }
    const char separator = userFolder.find('\\') != std::string::npos ? '\\' : '/';
    std::string folder = userFolder;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += separator;
    folder += "drawdrill";
    if (!makeFolders(folder) || !os::folderIsWritable(folder))
    {
        logError("Neither the program folder %s nor %s can be written; options, results and this log "
                 "cannot be kept",
                 programFolder.c_str(), folder.c_str());
        return folder;
    }
    takeOverOptions(programFolder + "/" + Options::path, folder);
    logError("The program folder %s cannot be written; options, results and this log are kept in %s",
             programFolder.c_str(), folder.c_str());
    return folder;
}

std::string chooseDataFolder()
{
    std::string program;
    if (!os::currentDirectory(program))
        program = ".";
    std::string user;
    if (!os::userDataFolder(user))
        user.clear();
    return chooseDataFolder(program, user);
}

bool findSecondaryMonitor(int& x, int& y, int& width, int& height)
{
    std::vector<engine::MonitorInfo> monitors;
    if (!engine::listMonitors(monitors))
        return false;
    return findSecondaryMonitor(monitors, x, y, width, height);
}

bool findSecondaryMonitor(const std::vector<engine::MonitorInfo>& monitors, int& x, int& y, int& width,
                          int& height)
{
    for (const engine::MonitorInfo& monitor : monitors)
    {
        if (monitor.primary || monitor.width <= 0 || monitor.height <= 0)
            continue;
        x = monitor.x;
        y = monitor.y;
        width = monitor.width;
        height = monitor.height;
        return true;
    }
    return false;
}

void chooseMonitor(bool useSecondary, int& x, int& y, int& width, int& height)
{
    x = 0;
    y = 0;
    width = 0;
    height = 0;
    engine::primaryMonitorSize(width, height);
    if (useSecondary)
        findSecondaryMonitor(x, y, width, height);
    secondaryChosen = useSecondary;
}

bool drillMonitor(int& x, int& y, int& width, int& height)
{
    chooseMonitor(secondaryChosen, x, y, width, height);
    traceEvent("monitor %d %d %d %d", x, y, width, height);
    return width > 0 && height > 0;
}

std::string writeWindowGeometry(engine::Properties* config, unsigned flags, int x, int y, int screenWidth,
                                int screenHeight)
{
    engine::Properties* window = config != nullptr ? config->findNamespace("window", true, true) : nullptr;
    if (window == nullptr)
        return std::string();

    int width = screenWidth;
    int height = screenHeight;
    if (flags & StartFlagTestMode)
    {
        width = canvas::Width;
        height = canvas::Height;
    }
    else if (window->getFlag("borderfix", false))
    {
        // Some window managers take a one-pixel frame off each side of an
        // undecorated window; two more pixels keep the client area full.
        width += 2;
        height += 2;
    }

    const auto setInt = [window](const char* key, int value)
    { window->setText(key, std::to_string(value).c_str()); };
    setInt("width", width);
    setInt("height", height);
    setInt("x", x);
    setInt("y", y);
    setInt("screenWidth", screenWidth);
    setInt("screenHeight", screenHeight);
    return window->getText("title", "");
}

bool setWindowIcon(SDL_Window* window, const std::string& pngPath)
{
    // The icon is decoration: a missing, damaged or odd file (a pipe would
    // block the open) goes without a word, where the image loader's ordinary
    // read would end the process.
    std::uint64_t size = 0;
    if (window == nullptr || !os::regularFileSize(pngPath, size))
        return false;
    engine::Image* image = engine::Image::tryCreate(pngPath.c_str());
    if (image == nullptr)
        return false;

    const int width = static_cast<int>(image->width());
    const int height = static_cast<int>(image->height());
    const int bytes = static_cast<int>(image->bytesPerPixel());
    // The image keeps rows bottom first; SDL wants them top first.
    std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height * bytes);
    const std::size_t stride = static_cast<std::size_t>(width) * bytes;
    for (int row = 0; row < height; ++row)
    {
        const unsigned char* from = image->data() + static_cast<std::size_t>(height - 1 - row) * stride;
        std::copy(from, from + stride, rows.data() + static_cast<std::size_t>(row) * stride);
    }
    const Uint32 format = bytes == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), width, height, bytes * 8,
                                                              static_cast<int>(stride), format);
    image->drop();
    if (surface == nullptr)
        return false;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

bool decorateWindow(const std::string& title)
{
    if (title.empty())
        return false;
    SDL_Window* window = engine::Platform::window();
    // The executable's own icon where the system keeps one in it, else the
    // picture installed beside the program.
    if (!os::setResourceIcon(engine::nativeWindow(window)))
        setWindowIcon(window, "res/Textures/Icon.png");
    os::disableCloseBox(engine::nativeWindow(window));
    engine::Platform::setCloseEnabled(false);
    return true;
}

// [other programs] -----------------------------------------------------------

bool launchProgram(const std::string& path, const std::string& arguments, const std::string& workingDirectory)
{
    if (path.empty())
        return false;
    std::string fullPath;
    if (!os::absolutePath(path, fullPath))
        return false;

    std::vector<std::string> argv{fullPath};
    for (std::string& word : splitAtBlanks(arguments))
        argv.push_back(std::move(word));

    std::string directory = workingDirectory;
    if (directory.empty())
        directory = folderOf(fullPath);
    return os::startDetachedProcess(argv, directory);
}

void returnToLauncher()
{
    static const char* const places[] = {"../../../Settings/Launcher.ini", "../../Settings/Launcher.ini",
                                         "../Settings/Launcher.ini"};
    for (const char* place : places)
    {
        if (!os::isFile(place))
            continue;
        // Text mode, as the launcher wrote it; a pipe or a huge file in its
        // place is passed over without blocking the way back.
        os::ReadCheck check;
        std::FILE* file = os::openRegularFile(place, "rt", os::launcherFileLimit, check);
        if (file == nullptr)
            continue;
        std::string program;
        const bool read = readWholeFile(file, program);
        std::fclose(file);
        if (read && launchProgram(program, "", ""))
            return;
        break;
    }

    if (os::isFile("../../Menu.exe"))
        launchProgram("../../Menu.exe", "", "");
    else if (os::isFile("../../Quellwood/Menu.exe"))
        launchProgram("../../Quellwood/Menu.exe", "", "");
}

void launchUpdater(const std::string& settingsPath, const std::string& folder)
{
    if (os::isFile(settingsPath))
    {
        std::shared_ptr<INIReader> reader = INIReader::create(settingsPath);
        if (reader && reader->GetFlag("", "disableUpdates", false))
            return;
    }

    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += (path.find('\\') != std::string::npos) ? '\\' : '/';
    path += "Updater.exe";
    launchProgram(path, "-quiet", "");
}
