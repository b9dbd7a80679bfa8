#pragma once
// Runs the camera process and its footage generator as the tests need them:
// real programs from an argument vector, footage streamed through a named
// pipe (minutes of lossless video never touch the disk), a real shot ring
// drained by the drill's own reader while drawcam writes into it, and the
// truth the generator wrote read back.

#include "os/SharedMemory.h"
#include "shot/CameraInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cameratest
{

const std::string DRAWCAM = std::string(DRAWDRILL_PROGRAM_DIR) + "/drawcam";
const std::string CAMFOOTAGE = std::string(DRAWDRILL_TOOLS_DIR) + "/camfootage";
constexpr double TICKS_PER_SECOND = 1e9;

// A started program whose standard output and error go to files.
class Child
{
public:
    Child(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath)
        : Child(arguments, outPath, errPath, -1)
    {
    }
    // With `input` (a descriptor of ours) as its standard input; -1 for none.
    Child(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath,
          int input)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> words = arguments;
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // The exit status, 128 + signal, or -1 when still running after timeoutMs.
    int wait(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid_ > 0)
        {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_)
            {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    void stop() { kill(pid_, SIGTERM); }
    void signal(int number) { kill(pid_, number); }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

inline std::string readText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

struct Pulse
{
    int frame = 0;
    double x = 0, y = 0;
    std::string colour;
    double size = 0, intensity = 0;
    int duration = 0;
};

struct Truth
{
    double homography[9] = {};
    std::vector<Pulse> pulses;
};

inline bool readTruth(const std::string& path, Truth* truth)
{
    bool haveHomography = false;
    for (const std::string& line : lines(readText(path)))
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "homography")
        {
            for (double& value : truth->homography)
                in >> value;
            haveHomography = static_cast<bool>(in);
        }
        else if (word == "pulse")
        {
            Pulse pulse;
            in >> pulse.frame >> pulse.x >> pulse.y >> pulse.colour >> pulse.size >> pulse.intensity >>
                pulse.duration;
            if (in)
                truth->pulses.push_back(pulse);
        }
    }
    return haveHomography;
}

inline std::string calibrationText(const double* homography, int width, int height)
{
    const char* keys[9] = {"H11", "H12", "H13", "H21", "H22", "H23", "H31", "H32", "H33"};
    std::ostringstream text;
    text.precision(17);
    text << "[Calibration]\nWindowWidth=" << width << "\nWindowHeight=" << height << "\n";
    for (int i = 0; i < 9; ++i)
        text << keys[i] << "=" << homography[i] << "\n";
    text << "CameraMode=synthetic\nDate=2026-12-24 12:00:00\n";
    return text.str();
}

struct Shot
{
    double x = 0, y = 0;
    long long stamp = 0;
};

// One run of drawcam over footage, with the ring read as the drill reads it.
struct CameraRun
{
    int status = -1;
    std::vector<Shot> printed;    // the "shot X Y STAMP" lines
    std::vector<CameraShot> ring; // what the reader took from the ring
    long long origin = 0;         // the replay's time zero
    std::string out, err;
    int footageStatus = 0;
};

// A scratch folder of the test's own.
class Scratch
{
public:
    Scratch()
    {
        char pattern[] = "/tmp/drawcam-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~Scratch()
    {
        if (!path_.empty() && !::testing::Test::HasFailure())
        {
            std::vector<std::string> remove = {"/bin/rm", "-rf", path_};
            Child child(remove, "/dev/null", "/dev/null");
            child.wait(20000);
        }
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(file(name));
        out << text;
        return static_cast<bool>(out.flush());
    }

private:
    std::string path_;
};

inline std::string uniqueRing()
{
    return "/drawdrill-drawcam-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device()());
}

// Generates footage with camfootage (arguments after --program/--output/
// --truth) into a pipe and runs drawcam on it with extra arguments.
inline CameraRun runOnFootage(const Scratch& scratch, const std::vector<std::string>& footage,
                              const std::vector<std::string>& drawcam, Truth* truth, int timeoutMs = 600000)
{
    CameraRun run;
    const std::string video = scratch.file("footage.mkv");
    unlink(video.c_str());
    if (mkfifo(video.c_str(), 0600) != 0)
        return run;
    std::vector<std::string> generate = {CAMFOOTAGE, "--program", DRAWDRILL_PROGRAM_DIR,    "--output",
                                         video,      "--truth",   scratch.file("truth.txt")};
    generate.insert(generate.end(), footage.begin(), footage.end());
    Child generator(generate, scratch.file("footage.out"), scratch.file("footage.err"));

    const std::string ringName = uniqueRing();
    std::shared_ptr<CameraInterface> reader = CameraInterface::create(ringName);
    // A drill reads the ring: drawcam hands shots only to an active game.
    if (reader)
        reader->setGameActive(true);
    std::atomic<bool> reading{true};
    std::thread drain(
        [&]()
        {
            // The drill's reader, polling as its frame loop does.
            while (reading)
            {
                CameraShot shot;
                while (reader && reader->readShot(&shot))
                    run.ring.push_back(shot);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            CameraShot shot;
            while (reader && reader->readShot(&shot))
                run.ring.push_back(shot);
        });
    // drawcam refuses a named pipe as --replay (opening one waits for its
    // writer); streamed footage comes on its standard input. The pipe is
    // opened here, on a thread of its own, and a generator that ends before
    // it opens its end releases that thread by a writer of ours.
    std::atomic<int> input{-1};
    std::thread opener([&]() { input = open(video.c_str(), O_RDONLY | O_CLOEXEC); });
    int earlyStatus = -1;
    while (input < 0 && earlyStatus < 0)
        earlyStatus = generator.wait(5);
    if (input < 0)
        close(open(video.c_str(), O_WRONLY | O_NONBLOCK));
    opener.join();
    std::vector<std::string> arguments = {DRAWCAM, "--replay", "-", "--name", ringName};
    arguments.insert(arguments.end(), drawcam.begin(), drawcam.end());
    {
        Child camera(arguments, scratch.file("drawcam.out"), scratch.file("drawcam.err"), input);
        if (input >= 0)
            close(input);
        run.status = camera.wait(timeoutMs);
    }
    run.footageStatus = earlyStatus >= 0 ? earlyStatus : generator.wait(timeoutMs);
    reading = false;
    drain.join();
    os::SharedMemory::remove(ringName);

    run.out = readText(scratch.file("drawcam.out"));
    run.err = readText(scratch.file("drawcam.err"));
    for (const std::string& line : lines(run.out))
    {
        Shot shot;
        if (std::sscanf(line.c_str(), "shot %lf %lf %lld", &shot.x, &shot.y, &shot.stamp) == 3)
            run.printed.push_back(shot);
        const size_t origin = line.find(" origin ");
        if (line.rfind("source ", 0) == 0 && origin != std::string::npos)
            run.origin = std::atoll(line.c_str() + origin + 8);
    }
    if (truth != nullptr)
        readTruth(scratch.file("truth.txt"), truth);
    return run;
}

// Footage written to a file in the scratch folder, with its truth.
inline bool makeFootageFile(const Scratch& scratch, const std::string& name,
                            const std::vector<std::string>& arguments, Truth* truth)
{
    std::vector<std::string> all = {CAMFOOTAGE,         "--program", DRAWDRILL_PROGRAM_DIR,      "--output",
                                    scratch.file(name), "--truth",   scratch.file(name + ".txt")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Child child(all, "/dev/null", scratch.file(name + ".err"));
    return child.wait(120000) == 0 && readTruth(scratch.file(name + ".txt"), truth);
}

// The performance counter, as drawcam and the drill read it.
inline long long counterNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The footage frame a stamp belongs to.
inline int frameOf(long long stamp, long long origin, double fps)
{
    return static_cast<int>(std::lround(static_cast<double>(stamp - origin) * fps / TICKS_PER_SECOND));
}

} // namespace cameratest
