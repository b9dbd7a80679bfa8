// The camera process's cost as a share of a core: drawcam replaying raw
// 1280 x 720 footage at 60 frames a second, paced as a camera delivers,
// measured from outside (the child's user and system time over the wall
// time of the run). The baseline of the same run is the same footage
// replayed with --fast, as fast as one core allows: the cost of a frame
// without pacing, so the paced figure shows what pacing adds (nothing, when
// the ratio is 1). Both count from the first frame on; the start-up is
// reported apart. The footage is streamed through a pipe onto drawcam's
// standard input while it is written, as the tests do.
#include "tools/camfootage/RawVideoWriter.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

constexpr int WIDTH = 1280, HEIGHT = 720, FPS = 60, SECONDS = 20;

std::vector<cv::Mat> sceneFrames()
{
    std::vector<cv::Mat> frames;
    cv::RNG random(7);
    for (int i = 0; i < 8; ++i)
    {
        cv::Mat frame(HEIGHT, WIDTH, CV_8UC3, cv::Scalar(60, 50, 45));
        cv::rectangle(frame, cv::Rect(WIDTH / 4, HEIGHT / 5, WIDTH / 2, HEIGHT / 2),
                      cv::Scalar(190, 195, 200), cv::FILLED);
        cv::Mat noise(HEIGHT, WIDTH, CV_8UC3);
        random.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(2));
        frame += noise;
        if (i % 4 == 0)
            cv::circle(frame, cv::Point(WIDTH / 3 + 40 * i, HEIGHT / 2), 4, cv::Scalar(120, 120, 255),
                       cv::FILLED);
        frames.push_back(frame);
    }
    return frames;
}

struct Run
{
    // From the first frame on (start-up, mostly the dynamic linker's work
    // on OpenCV and FFmpeg, left out), and the whole run.
    double wallSeconds = 0, cpuSeconds = 0;
    double totalCpuSeconds = 0;
    bool ok = false;
};

// The child's user and system time so far, from /proc.
double cpuSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// drawcam over SECONDS of footage streamed into it; its own CPU time.
Run runDrawcam(bool fast)
{
    Run run;
    const std::string folder = "/tmp/drawdrill-bench-pace-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    const std::string fifo = folder + "/footage.mkv", calibration = folder + "/Calibration.ini";
    const std::string ring = "/drawdrill-bench-pace-" + std::to_string(getpid());
    std::ofstream(calibration) << "[Calibration]\nWindowWidth=1280\nWindowHeight=720\nH11=1\nH12=0\nH13=0\n"
                                  "H21=0\nH22=1\nH23=0\nH31=0\nH32=0\nH33=1\n";
    unlink(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0600) != 0)
        return run;
    const std::vector<cv::Mat> frames = sceneFrames();
    std::thread writer(
        [&]()
        {
            RawVideoWriter video;
            std::string error;
            if (!video.open(fifo, WIDTH, HEIGHT, FPS, &error))
                return;
            for (int i = 0; i < SECONDS * FPS; ++i)
                if (!video.write(frames[static_cast<size_t>(i) % frames.size()].data,
                                 frames[static_cast<size_t>(i) % frames.size()].step))
                    break;
            video.close();
        });
    const int input = open(fifo.c_str(), O_RDONLY);
    std::vector<std::string> words = {std::string(DRAWDRILL_PROGRAM_DIR) + "/drawcam",
                                      "--replay",
                                      "-",
                                      "--calibration",
                                      calibration,
                                      "--window",
                                      "1280x720",
                                      "--name",
                                      ring};
    if (fast)
        words.push_back("--fast");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    int output[2] = {-1, -1};
    if (pipe(output) != 0)
        return run;
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(input);
    close(output[1]);
    // The first line ("source ...") comes with the first frame.
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n')
    {
    }
    const auto firstFrame = std::chrono::steady_clock::now();
    const double startCpu = started ? cpuSecondsOf(pid) : 0.0;
    while (read(output[0], &c, 1) == 1)
    {
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (started)
        wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstFrame).count();
    writer.join();
    run.totalCpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.cpuSeconds = run.totalCpuSeconds - startCpu;
    run.ok = started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    unlink(fifo.c_str());
    unlink(calibration.c_str());
    rmdir(folder.c_str());
    shm_unlink(ring.c_str());
    return run;
}

void pacedReplay(benchmark::State& state)
{
    Run paced, fast;
    for (auto _ : state)
    {
        fast = runDrawcam(true);
        paced = runDrawcam(false);
        state.SetIterationTime(paced.wallSeconds);
    }
    if (!paced.ok || !fast.ok)
    {
        state.SkipWithError("drawcam did not run to its end");
        return;
    }
    const double frames = SECONDS * FPS;
    state.counters["core_fraction"] = paced.cpuSeconds / paced.wallSeconds;
    state.counters["startup_cpu_s"] = paced.totalCpuSeconds - paced.cpuSeconds;
    state.counters["cpu_ms_per_frame"] = paced.cpuSeconds * 1000.0 / frames;
    state.counters["fast_cpu_ms_per_frame"] = fast.cpuSeconds * 1000.0 / frames;
    state.counters["paced_to_fast"] = paced.cpuSeconds / fast.cpuSeconds;
}

} // namespace

BENCHMARK(pacedReplay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
