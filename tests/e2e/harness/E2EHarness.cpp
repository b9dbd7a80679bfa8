#include "tests/e2e/harness/E2EHarness.h"

#include "os/SharedMemory.h"
#include "tests/support/AudioWave.h"
#include "tests/support/Environment.h"
#include "tests/support/Leftovers.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace e2e
{

namespace
{

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<char*> pointers(std::vector<std::string>& words)
{
    std::vector<char*> result;
    for (std::string& word : words)
        result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

// Our environment without the variables named, plus the given ones.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& values)
{
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (values.count(name) == 0)
            result.push_back(entry);
    }
    for (const auto& [name, value] : values)
        result.push_back(name + "=" + value);
    return result;
}

int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Waits for the child, killing it when it outlives timeoutMs.
int reap(pid_t pid, int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    int waitStatus = 0;
    for (;;)
    {
        const pid_t done = waitpid(pid, &waitStatus, WNOHANG);
        if (done == pid)
            return statusOf(waitStatus);
        if (done < 0 && errno != EINTR)
            return -1;
        if (nowMs() > end)
        {
            ::kill(pid, SIGKILL);
            waitpid(pid, &waitStatus, 0);
            return -1;
        }
        sleepMs(10);
    }
}

std::string trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The value after "key=" in a line of words, or empty.
std::string field(const std::string& line, const std::string& key)
{
    const std::string marker = key + "=";
    size_t at = 0;
    while ((at = line.find(marker, at)) != std::string::npos)
    {
        if (at == 0 || line[at - 1] == ' ')
        {
            const size_t begin = at + marker.size();
            return line.substr(begin, line.find(' ', begin) - begin);
        }
        at += marker.size();
    }
    return std::string();
}

} // namespace

// ------------------------------------------------------------------ helpers

int runProgram(const std::vector<std::string>& argv, int timeoutMs, std::string* output)
{
    if (argv.empty())
        return -1;
    int pipeFds[2] = {-1, -1};
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<std::string> words = argv;
    std::vector<char*> args = pointers(words);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        return -1;
    }
    std::string text;
    const long long end = nowMs() + timeoutMs;
    for (;;)
    {
        const long long left = end - nowMs();
        if (left <= 0)
            break;
        pollfd p = {pipeFds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (output != nullptr)
        *output = text;
    return reap(pid, std::max<long long>(end - nowMs(), 0) + 1000);
}

std::string onDriveZ(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

bool makeWinePrefix(const std::string& prefix, testsupport::Xvfb& display)
{
    if (!testsupport::setEnvironment("WINEPREFIX", prefix))
        return false;
    testsupport::setEnvironment("WINEDEBUG", "-all");
    testsupport::setEnvironment("WINEDLLOVERRIDES", "mscoree,mshtml=");
    testsupport::setEnvironment("WINEARCH", "win64");
    testsupport::setEnvironment("DRAWDRILL_NO_DIALOG", "1");
    return display.run({"wineboot", "-i"}) == 0;
}

std::string uniqueShmName()
{
    return "/" + testsupport::leftoverName("e2e");
}

std::string optionsText(int shooters, bool practice, float delayOffset, float targetPosition,
                        float targetScale, float startDelay, float endDelay)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "[Options]\nShooters = %d\nPracticeMode = %s\nDelayOffset = %f\nTargetPosition = %f\n"
                  "TargetScale = %f\nStartDelay = %f\nEndDelay = %f\n",
                  shooters, practice ? "true" : "false", delayOffset, targetPosition, targetScale, startDelay,
                  endDelay);
    return text;
}

std::string optionValue(const std::string& file, const std::string& key)
{
    const std::string prefix = key + " = ";
    const size_t at = file.find("\n" + prefix);
    if (at == std::string::npos)
        return "";
    const size_t start = at + 1 + prefix.size();
    return file.substr(start, file.find('\n', start) - start);
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        result.push_back(word);
    return result;
}

double parseSeconds(const std::string& text)
{
    if (text == "-")
        return -1.0;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return -2.0;
    return seconds * 1000.0;
}

std::vector<double> toneOnsets(const std::string& wavePath, double frequency, double threshold,
                               double gapSeconds)
{
    std::vector<double> onsets;
    audiotest::DecodedWave wave;
    std::string error;
    if (!audiotest::readWave(wavePath, &wave, &error) || wave.rate <= 0)
        return onsets;
    const double window = 0.02;
    const double length = static_cast<double>(wave.frames()) / wave.rate;
    double quietSince = -gapSeconds;
    bool sounding = false;
    for (double t = 0.0; t + window <= length; t += window)
    {
        const double amplitude =
            audiotest::goertzelAmplitude(wave.channel(0, t, t + window), wave.rate, frequency);
        if (amplitude >= threshold)
        {
            if (!sounding && t - quietSince >= gapSeconds)
                onsets.push_back(t);
            sounding = true;
        }
        else
        {
            if (sounding)
                quietSince = t;
            sounding = false;
        }
    }
    return onsets;
}

double waveRms(const std::string& wavePath, double fromSeconds, double toSeconds)
{
    audiotest::DecodedWave wave;
    std::string error;
    if (!audiotest::readWave(wavePath, &wave, &error))
        return -1.0;
    return audiotest::rms(wave.channel(0, fromSeconds, toSeconds));
}

// ------------------------------------------------------------- installation

Installation::Installation(ProgramBuild build) : build_(std::move(build))
{
    // What killed tests left goes first. The process id in the name lets a
    // later test remove this folder should this test be killed before its
    // tear-down.
    testsupport::sweepLeftovers(testsupport::programTestKinds());
    std::string patternText = "/tmp/drawdrill-e2e-" + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> patternBytes(patternText.begin(), patternText.end());
    patternBytes.push_back('\0');
    char* pattern = patternBytes.data();
    if (mkdtemp(pattern) == nullptr)
        return;
    root_ = pattern;
    programDir_ = root_ + "/Range/Games/Drawdrill";
    std::error_code error;
    fs::create_directories(root_ + "/Settings", error);
    fs::create_directories(root_ + "/Range/Settings", error);
    fs::create_directories(programDir_, error);
    if (error)
        return;
    // Files a run of the build's own program may have left there belong to
    // that run, not to this installation.
    const fs::path source = build_.folder;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error))
    {
        const std::string name = entry.path().filename().string();
        if (name == "Options" || name == "Log.html" || name == "Updater.exe")
            continue;
        fs::copy(entry.path(), programDir_ + "/" + name, fs::copy_options::recursive, error);
        if (error)
            return;
    }
    ready_ = !error && fs::exists(executable());
}

Installation::~Installation()
{
    if (root_.empty() || std::getenv("DRAWDRILL_E2E_KEEP") != nullptr)
        return;
    std::error_code error;
    fs::remove_all(root_, error);
}

bool Installation::write(const std::string& path, const std::string& bytes) const
{
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string Installation::read(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Installation::exists(const std::string& path) const
{
    std::error_code error;
    return fs::exists(path, error);
}

void Installation::writeOptions(int shooters, bool practice, float delayOffset, float startDelay,
                                float endDelay, float targetPosition, float targetScale) const
{
    write(programPath("Options/Options.ini"),
          optionsText(shooters, practice, delayOffset, targetPosition, targetScale, startDelay, endDelay));
}

bool Installation::installRecorder(const std::string& path) const
{
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    fs::copy_file(E2E_RECORDER_PATH, path, fs::copy_options::overwrite_existing, error);
    return !error;
}

// -------------------------------------------------------------------- image

int Image::countBright(int x, int y, int w, int h, int threshold) const
{
    int count = 0;
    for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
        for (int column = std::max(x, 0); column < std::min(x + w, width); ++column)
        {
            const uint8_t* p = &rgb[(static_cast<size_t>(row) * width + column) * 3];
            if (p[0] >= threshold && p[1] >= threshold)
                ++count;
        }
    return count;
}

std::vector<uint8_t> Image::crop(int x, int y, int w, int h) const
{
    std::vector<uint8_t> result;
    for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
        for (int column = std::max(x, 0); column < std::min(x + w, width); ++column)
        {
            const uint8_t* p = &rgb[(static_cast<size_t>(row) * width + column) * 3];
            result.insert(result.end(), p, p + 3);
        }
    return result;
}

bool Image::writePpm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<bool>(out);
}

// ------------------------------------------------------------------ program

Program::Program(Installation& installation, testsupport::Xvfb& display, std::string shmName)
    : installation_(installation), display_(display), shmName_(std::move(shmName)),
      tracePath_(installation.path("trace.txt")), stderrPath_(installation.path("stderr.txt"))
{
}

Program::~Program()
{
    kill();
    // The block outlives the processes that used it; this test's is of no
    // use to anyone after it.
    os::SharedMemory::remove(shmName_);
}

bool Program::start(const std::vector<std::string>& arguments, const std::string& startDirectory)
{
    if (pid_ > 0)
        return false;
    runStart_ = trace().size();
    std::map<std::string, std::string> values = {
        {"DISPLAY", display_.display()},
        {"DRAWDRILL_TRACE", tracePath_},
        {"DRAWDRILL_SHM_NAME", shmName_},
    };
    if (wavePath_.empty())
    {
        values["ALSOFT_DRIVERS"] = "null";
        values["ALSOFT_CONF"] = "/dev/null";
    }
    else
    {
        const std::string config = installation_.path("alsoft.conf");
        installation_.write(config, "[general]\ndrivers=wave\nfrequency=48000\nchannels=stereo\n"
                                    "sample-type=int16\nhrtf=false\n[wave]\nfile=" +
                                        wavePath_ + "\n");
        values["ALSOFT_CONF"] = config;
        values["ALSOFT_DRIVERS"] = "wave";
    }
    // Run by hand, the sanitizer build's program gets what the test script
    // sets: leak reports for what Mesa and Xlib keep until exit suppressed,
    // and no dynamic-TLS interception, which trips the leak checker at exit.
    if (std::getenv("ASAN_OPTIONS") == nullptr)
        values["ASAN_OPTIONS"] = "detect_leaks=1:intercept_tls_get_addr=0";
    if (std::getenv("LSAN_OPTIONS") == nullptr)
        values["LSAN_OPTIONS"] = std::string("suppressions=") + DRAWDRILL_SOURCE_DIR +
                                 "/tests/support/sanitizer/lsan.supp:print_suppressions=0";

    for (const auto& extra : extraEnvironment_)
        values[extra.first] = extra.second;
    std::vector<std::string> environment = environmentWith(values);
    std::vector<std::string> argv = installation_.build().launcher;
    argv.push_back(installation_.executable());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args = pointers(argv);
    std::vector<char*> env = pointers(environment);

    const std::string directory = startDirectory.empty() ? installation_.programDir() : startDirectory;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    pid_ = pid;
    exitStatus_ = -1;
    window_.clear();
    return true;
}

int Program::wait(int timeoutMs)
{
    if (pid_ <= 0)
        return exitStatus_;
    const long long end = nowMs() + timeoutMs;
    for (;;)
    {
        int waitStatus = 0;
        const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
        if (done == pid_)
        {
            pid_ = -1;
            exitStatus_ = statusOf(waitStatus);
            return exitStatus_;
        }
        if (nowMs() >= end)
            return -1000;
        sleepMs(10);
    }
}

void Program::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int waitStatus = 0;
    waitpid(pid_, &waitStatus, 0);
    pid_ = -1;
    exitStatus_ = -1;
}

std::string Program::standardError() const
{
    return installation_.read(stderrPath_);
}

std::string Program::failureReport() const
{
    std::string lines;
    for (const TraceLine& line : trace())
        lines += std::to_string(line.ms) + " " + line.event + "\n";
    return "installation " + installation_.root() + "\ntrace:\n" + lines + "program output:\n" +
           standardError();
}

std::vector<TraceLine> Program::trace() const
{
    std::vector<TraceLine> lines;
    std::istringstream in(installation_.read(tracePath_));
    std::string line;
    while (std::getline(in, line))
    {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        TraceLine entry;
        entry.ms = std::atoll(line.substr(0, blank).c_str());
        entry.event = line.substr(blank + 1);
        lines.push_back(entry);
    }
    return lines;
}

int Program::findTrace(const std::string& prefix, size_t from) const
{
    const std::vector<TraceLine> lines = trace();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].event.compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

int Program::waitForTrace(const std::string& prefix, int timeoutMs, size_t from)
{
    const long long end = nowMs() + timeoutMs;
    for (;;)
    {
        const int found = findTrace(prefix, from);
        if (found >= 0)
            return found;
        if (nowMs() >= end || wait(0) != -1000)
            return findTrace(prefix, from);
        sleepMs(20);
    }
}

bool Program::findWindow(int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    while (nowMs() < end && running())
    {
        std::string output;
        if (display_.run({"xdotool", "search", "--onlyvisible", "--name", "^Drawdrill$"}, &output) == 0)
        {
            const std::vector<std::string> ids = words(output);
            if (!ids.empty())
            {
                std::string geometry;
                display_.run({"xdotool", "getwindowgeometry", "--shell", ids.front()}, &geometry);
                std::istringstream in(geometry);
                std::string line;
                while (std::getline(in, line))
                {
                    const size_t equals = line.find('=');
                    if (equals == std::string::npos)
                        continue;
                    const std::string key = line.substr(0, equals);
                    const int value = std::atoi(line.c_str() + equals + 1);
                    if (key == "X")
                        windowX_ = value;
                    else if (key == "Y")
                        windowY_ = value;
                    else if (key == "WIDTH")
                        windowWidth_ = value;
                    else if (key == "HEIGHT")
                        windowHeight_ = value;
                }
                if (windowWidth_ > 0 && windowHeight_ > 0)
                {
                    window_ = ids.front();
                    return true;
                }
            }
        }
        sleepMs(100);
    }
    return false;
}

int Program::toWindowX(float referenceX) const
{
    return static_cast<int>(referenceX * static_cast<float>(windowWidth_) / 1280.0f);
}

int Program::toWindowY(float referenceY) const
{
    return static_cast<int>(referenceY * static_cast<float>(windowHeight_) / 720.0f);
}

bool Program::click(float referenceX, float referenceY)
{
    if (window_.empty() && !findWindow())
        return false;
    return display_.run({"xdotool", "mousemove", "--window", window_, std::to_string(toWindowX(referenceX)),
                         std::to_string(toWindowY(referenceY)), "click", "1"}) == 0;
}

bool Program::killWindowClient()
{
    if (window_.empty() && !findWindow())
        return false;
    return display_.run({"xdotool", "windowkill", window_}) == 0;
}

bool Program::key(const std::string& keys)
{
    if (window_.empty() && !findWindow())
        return false;
    return display_.run({"xdotool", "windowfocus", window_, "key", "--delay", "40", keys}) == 0;
}

bool Program::xdotool(std::vector<std::string> arguments)
{
    if (window_.empty() && !findWindow())
        return false;
    for (std::string& argument : arguments)
        if (argument == "WINDOW")
            argument = window_;
    arguments.insert(arguments.begin(), "xdotool");
    return display_.run(arguments) == 0;
}

bool Program::pointerTo(float referenceX, float referenceY)
{
    return xdotool({"mousemove", "--window", "WINDOW", std::to_string(toWindowX(referenceX)),
                    std::to_string(toWindowY(referenceY))});
}

bool Program::pause()
{
    return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0;
}

bool Program::resume()
{
    return pid_ > 0 && ::kill(pid_, SIGCONT) == 0;
}

bool Program::keyWithHeld(const std::vector<std::string>& modifiers, const std::string& keyName)
{
    if (window_.empty() && !findWindow())
        return false;
    std::vector<std::string> down = {"xdotool", "windowfocus", window_};
    for (const std::string& modifier : modifiers)
    {
        down.push_back("keydown");
        down.push_back(modifier);
    }
    down.push_back("key");
    down.push_back(keyName);
    bool ok = display_.run(down) == 0;
    ok = settleFrames() && ok;
    // The key has been taken; letting go needs no frames of its own, as
    // the next key's handling comes after the release in the event order.
    std::vector<std::string> up = {"xdotool"};
    for (const std::string& modifier : modifiers)
    {
        up.push_back("keyup");
        up.push_back(modifier);
    }
    if (!modifiers.empty())
        ok = display_.run(up) == 0 && ok;
    return ok;
}

int Program::pointerPixels()
{
    if (window_.empty() && !findWindow())
        return -1;
    if (display_.run({"xdotool", "mousemove", "--window", window_, std::to_string(windowWidth_ / 2),
                      std::to_string(windowHeight_ / 2)}) != 0)
        return -1;
    Display* connection = XOpenDisplay(display_.display().c_str());
    if (connection == nullptr)
        return -1;
    int count = -1;
    int eventBase = 0, errorBase = 0;
    if (XFixesQueryExtension(connection, &eventBase, &errorBase))
    {
        XFixesCursorImage* cursor = XFixesGetCursorImage(connection);
        if (cursor != nullptr)
        {
            count = 0;
            // Each pixel is ARGB in an unsigned long.
            for (size_t i = 0; i < static_cast<size_t>(cursor->width) * cursor->height; ++i)
                count += (cursor->pixels[i] >> 24) != 0 ? 1 : 0;
            XFree(cursor);
        }
    }
    XCloseDisplay(connection);
    return count;
}

Image Program::screenshot() const
{
    Image image;
    if (window_.empty())
        return image;
    Display* connection = XOpenDisplay(display_.display().c_str());
    if (connection == nullptr)
        return image;
    XSync(connection, False);
    XImage* shot = XGetImage(connection, DefaultRootWindow(connection), windowX_, windowY_,
                             static_cast<unsigned>(windowWidth_), static_cast<unsigned>(windowHeight_),
                             AllPlanes, ZPixmap);
    if (shot != nullptr)
    {
        image.width = windowWidth_;
        image.height = windowHeight_;
        image.rgb.resize(static_cast<size_t>(windowWidth_) * windowHeight_ * 3);
        auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t
        {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const unsigned long value = (pixel & mask) >> shift;
            const unsigned long maximum = mask >> shift;
            return static_cast<uint8_t>(value * 255 / maximum);
        };
        // The usual 24-bit visual is read straight from the bytes; a pixel
        // at a time through Xlib costs a large part of a test's time in the
        // sanitizer build.
        const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst &&
                            shot->red_mask == 0xff0000 && shot->green_mask == 0xff00 &&
                            shot->blue_mask == 0xff;
        for (int row = 0; row < windowHeight_ && direct; ++row)
        {
            const uint8_t* source = reinterpret_cast<const uint8_t*>(shot->data) +
                                    static_cast<size_t>(row) * shot->bytes_per_line;
            uint8_t* p = &image.rgb[static_cast<size_t>(row) * windowWidth_ * 3];
            for (int column = 0; column < windowWidth_; ++column, source += 4, p += 3)
            {
                p[0] = source[2];
                p[1] = source[1];
                p[2] = source[0];
            }
        }
        for (int row = 0; row < windowHeight_ && !direct; ++row)
            for (int column = 0; column < windowWidth_; ++column)
            {
                const unsigned long pixel = XGetPixel(shot, column, row);
                uint8_t* p = &image.rgb[(static_cast<size_t>(row) * windowWidth_ + column) * 3];
                p[0] = channel(pixel, shot->red_mask);
                p[1] = channel(pixel, shot->green_mask);
                p[2] = channel(pixel, shot->blue_mask);
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(connection);
    return image;
}

Image Program::stillScreenshot(int timeoutMs)
{
    const long long end = nowMs() + timeoutMs;
    Image last;
    while (nowMs() < end)
    {
        if (!settleFrames())
            return Image();
        Image next = screenshot();
        if (!last.empty() && next.rgb == last.rgb)
            return next;
        last = std::move(next);
        // Three frames of a 30 frames a second animation: a picture that
        // has not changed over them is not one frame of a running one.
        sleepMs(100);
    }
    return Image();
}

bool Program::settleFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        if (camsim({"--quiet", "--wait-drained", "--timeout", "10000", "-500,-500"}).status != 0)
            return false;
    return true;
}

CamsimResult Program::camsim(const std::vector<std::string>& arguments, int timeoutMs) const
{
    CamsimResult result;
    std::vector<std::string> argv = installation_.build().launcher;
    argv.insert(argv.end(), {installation_.build().camsim, "--name", shmName_});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    result.status = runProgram(argv, timeoutMs, &result.output);
    std::istringstream in(result.output);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, 5, "shot ") == 0)
        {
            CamShot shot;
            shot.x = std::strtof(field(line, "x").c_str(), nullptr);
            shot.y = std::strtof(field(line, "y").c_str(), nullptr);
            shot.time = std::atoll(field(line, "time").c_str());
            shot.index = std::atoi(field(line, "index").c_str());
            result.shots.push_back(shot);
        }
        else if (!field(line, "gameActive").empty())
        {
            result.readIndex = std::atoi(field(line, "readIndex").c_str());
            result.writeIndex = std::atoi(field(line, "writeIndex").c_str());
            result.gameActive = std::atoi(field(line, "gameActive").c_str());
        }
    }
    return result;
}

// ------------------------------------------------------------------- layout

namespace
{

std::string childText(const tinyxml2::XMLElement* element, const char* name)
{
    const tinyxml2::XMLElement* child = element->FirstChildElement(name);
    return child != nullptr && child->GetText() != nullptr ? trimmed(child->GetText()) : std::string();
}

float childFloat(const tinyxml2::XMLElement* element, const char* name)
{
    return std::strtof(childText(element, name).c_str(), nullptr);
}

// Skin sprite sizes, one frame each (buttons have three frames).
std::map<std::string, Rect> buttonFrames(const std::string& programDir)
{
    std::map<std::string, Rect> frames;
    tinyxml2::XMLDocument atlas;
    if (atlas.LoadFile((programDir + "/UI/Buttons.xml").c_str()) != tinyxml2::XML_SUCCESS)
        return frames;
    const tinyxml2::XMLElement* root = atlas.RootElement();
    for (const tinyxml2::XMLElement* sprite = root ? root->FirstChildElement("sprite") : nullptr;
         sprite != nullptr; sprite = sprite->NextSiblingElement("sprite"))
    {
        const char* name = sprite->Attribute("n");
        if (name == nullptr)
            continue;
        Rect frame;
        frame.width = sprite->FloatAttribute("w") / 3.0f;
        frame.height = sprite->FloatAttribute("h");
        frames[name] = frame;
    }
    return frames;
}

} // namespace

Layout::Layout(const std::string& programDir, const std::string& file)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile((programDir + "/UI/" + file).c_str()) != tinyxml2::XML_SUCCESS)
        return;
    const std::map<std::string, Rect> frames = buttonFrames(programDir);
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return;
    std::function<void(const tinyxml2::XMLElement*, float, float)> walk =
        [&](const tinyxml2::XMLElement* parent, float offsetX, float offsetY)
    {
        for (const tinyxml2::XMLElement* element = parent->FirstChildElement(); element != nullptr;
             element = element->NextSiblingElement())
        {
            // Property elements hold text; controls hold elements.
            if (element->FirstChildElement() == nullptr)
                continue;
            Entry entry;
            entry.name = childText(element, "Name");
            entry.rect.x = offsetX + childFloat(element, "X");
            entry.rect.y = offsetY + childFloat(element, "Y");
            entry.rect.width = childFloat(element, "Width");
            entry.rect.height = childFloat(element, "Height");
            const std::string kind = element->Name();
            if (kind == "Button")
            {
                std::string resource = childText(element, "Resource");
                if (resource.empty())
                    resource = "Button";
                const auto frame = frames.find(resource);
                if (frame != frames.end())
                {
                    entry.rect.width = frame->second.width;
                    entry.rect.height = frame->second.height;
                }
            }
            entries_.push_back(entry);
            walk(element, entry.rect.x, entry.rect.y);
        }
    };
    walk(root, 0.0f, 0.0f);
    loaded_ = !frames.empty();
}

bool Layout::find(const std::string& name, Rect* rect) const
{
    for (const Entry& entry : entries_)
        if (entry.name == name)
        {
            *rect = entry.rect;
            return true;
        }
    return false;
}

void Layout::moveBy(float dx, float dy)
{
    for (Entry& entry : entries_)
    {
        entry.rect.x += dx;
        entry.rect.y += dy;
    }
}

void Program::panelOffset(const std::string& layerName, float* dx, float* dy) const
{
    *dx = 0.0f;
    *dy = 0.0f;
    const std::vector<TraceLine> lines = trace();
    for (size_t i = runStart_; i < lines.size(); ++i)
    {
        const std::vector<std::string> w = words(lines[i].event);
        if (w.size() == 4 && w[0] == "panel" && w[1] == layerName)
        {
            *dx = std::strtof(w[2].c_str(), nullptr);
            *dy = std::strtof(w[3].c_str(), nullptr);
        }
    }
}

Rect Layout::control(const std::string& name) const
{
    Rect rect;
    EXPECT_TRUE(find(name, &rect)) << "the layout has no control named " << name;
    return rect;
}

} // namespace e2e
