// The real program's figures, measured from outside on a private X server:
// start to first presented frame, frame times with five targets in a
// 1920 x 1080 window (software renderer, no vertical sync on Xvfb), the delay
// from a shot entering the ring to the program taking it (the hit is decided
// in that same call), and peak memory (VmHWM).
//
// Frame times come from the shot ring itself: the program drains the ring
// once at the start of every frame, so a probe shot written after one drain
// is taken at the next, and the moments at which readIndex moves are the
// frames' starts. Probes are aimed at the canvas corner, far from every
// target and control: outside the shooting phase they are clicks on
// nothing, while the targets turn they are misses (a miss sound, a shot mark
// and a trace line each, a small part of a frame). Processor time (the
// scheduler's run time of the main thread and of all threads) is summed per
// phase over the same frames.
//
// Usage: ProgramTiming [rounds] [program folder]   (default 8 rounds and this
// build's program folder; run from any folder). Another build's folder lets
// one timing program measure two builds alike.

#include "os/Clock.h"
#include "os/SharedMemory.h"
#include "shot/ShotRing.h"
#include "tests/e2e/harness/E2EHarness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{

// Counter ticks per millisecond; the rate differs between systems.
double ticksPerMs()
{
    int64_t frequency = 0;
    return os::queryPerformanceFrequency(frequency) && frequency > 0 ? static_cast<double>(frequency) / 1000.0
                                                                     : 1.0;
}

double nowMs()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return static_cast<double>(ticks) / ticksPerMs();
}

int64_t nowTicks()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(ms * 1000.0)));
}

struct Summary
{
    size_t count = 0;
    double median = 0, p99 = 0, max = 0;
};

Summary summarise(std::vector<double> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.count = values.size();
    s.median = values[values.size() / 2];
    s.p99 =
        values[std::min(values.size() - 1, static_cast<size_t>(static_cast<double>(values.size()) * 0.99))];
    s.max = values.back();
    return s;
}

// The ring as the camera process sees it.
class Ring
{
public:
    explicit Ring(const std::string& name) : memory_(os::SharedMemory::openOrCreate(name, shot::RING_BYTES))
    {
    }
    bool ready() const { return memory_ != nullptr; }
    shot::ShotRingBlock& block() const { return *static_cast<shot::ShotRingBlock*>(memory_->data()); }

    // Writes one shot stamped now; its write moment in ms.
    double write(float x, float y)
    {
        shot::ShotRingBlock& b = block();
        const int32_t index = shot::loadAcquire(b.writeIndex);
        b.shotX[index] = x;
        b.shotY[index] = y;
        b.shotAux[index] = 0;
        const int64_t stamp = nowTicks();
        b.shotTime[index] = stamp;
        shot::storeRelease(b.writeIndex, shot::nextRingIndex(index));
        return static_cast<double>(stamp) / ticksPerMs();
    }

    // Polls until the program has read everything; that moment in ms, or
    // -1 after timeoutMs. It sleeps between looks rather than spinning: a
    // spinning probe takes a core from the software renderer, which spreads
    // every frame over all cores and waits for the slowest, and so measured
    // the program about 1 ms a frame slower than it is. The sleeps (20 us,
    // timer slack 1 us) keep the moment to within about 0.1 ms.
    double waitDrained(double timeoutMs) const
    {
        const shot::ShotRingBlock& b = block();
        const double end = nowMs() + timeoutMs;
        const timespec pause = {0, 20000};
        for (;;)
        {
            if (shot::loadAcquire(b.readIndex) == shot::loadAcquire(b.writeIndex))
                return nowMs();
            if (nowMs() > end)
                return -1.0;
            nanosleep(&pause, nullptr);
        }
    }

private:
    std::unique_ptr<os::SharedMemory> memory_;
};

// True once the screen's centre shows a picture: the root window there is
// replaced by the program's first presented frame (the backdrop is never
// black).
bool centreShowsPicture(Display* display, const std::vector<unsigned long>& before)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), 952, 532, 16, 16, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool changed = false;
    bool lit = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            changed = changed || pixel != before[static_cast<size_t>(y * 16 + x)];
            lit = lit || (pixel & 0xFFFFFF) > 0x080808;
        }
    XDestroyImage(image);
    return changed && lit;
}

std::vector<unsigned long> centrePixels(Display* display)
{
    std::vector<unsigned long> pixels(256, 0);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 952, 532, 16, 16, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[static_cast<size_t>(y * 16 + x)] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return pixels;
}

// Time on a processor so far, in ms, of the main thread alone (mainOnly:
// the program's own work and the driver's front end, without the
// renderer's worker threads) or of all threads now alive. The scheduler's
// run time (schedstat, nanoseconds) rather than user + system time, whose
// 10 ms ticks would blur a phase of a few hundred frames.
double taskRunMs(const std::string& taskDir)
{
    std::ifstream stat(taskDir + "/schedstat");
    double ns = -1.0;
    if (!(stat >> ns))
        return -1.0;
    return ns / 1.0e6;
}

double cpuMs(int pid, bool mainOnly = false)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (mainOnly)
        return taskRunMs(tasks + "/" + std::to_string(pid));
    double total = 0.0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error))
    {
        const double ms = taskRunMs(entry.path().string());
        if (ms > 0.0)
            total += ms;
    }
    return total;
}

long peakMemoryKb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Resident memory now, by where it lies (kB of Rss from /proc/<pid>/smaps):
// the brk heap, anonymous mappings (large allocations, thread stacks, the
// renderer's buffers), the LLVM library, the software renderer's library, the
// X shared-memory image of the window, and every other file mapping.
struct Resident
{
    long heap = 0, anonymous = 0, llvm = 0, renderer = 0, xImage = 0, otherFiles = 0;
    long total() const { return heap + anonymous + llvm + renderer + xImage + otherFiles; }
};

Resident residentByKind(int pid)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    Resident r;
    long* into = nullptr;
    std::string line;
    while (std::getline(smaps, line))
    {
        // A mapping's header: address range, permissions, offset, device,
        // inode, then the path (none for anonymous memory).
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' '))
        {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, path;
            fields >> range >> perms >> offset >> device >> inode;
            std::getline(fields >> std::ws, path);
            if (path == "[heap]")
                into = &r.heap;
            else if (path.empty() || path[0] == '[')
                into = &r.anonymous;
            else if (path.find("libLLVM") != std::string::npos)
                into = &r.llvm;
            else if (path.find("_dri.so") != std::string::npos)
                into = &r.renderer;
            else if (path.find("SYSV") != std::string::npos)
                into = &r.xImage;
            else
                into = &r.otherFiles;
        }
        else if (into != nullptr && line.compare(0, 4, "Rss:") == 0)
            *into += std::atol(line.c_str() + 4);
    }
    return r;
}

int fail(const char* what)
{
    std::fprintf(stderr, "ProgramTiming: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    prctl(PR_SET_TIMERSLACK, 1000UL); // the drain polls' sleeps end on time
    testsupport::Xvfb display("1920x1080x24");
    if (!display.running())
        return fail("Xvfb did not start");
    e2e::ProgramBuild build;
    if (argc > 2)
        build.folder = argv[2];
    e2e::Installation installation(build);
    if (!installation.ready())
        return fail("the program folder could not be copied");
    installation.writeOptions(5, false, 0.0f, 0.0f, 8.0f);
    const std::string ringName = e2e::uniqueShmName();
    Ring ring(ringName);
    if (!ring.ready())
        return fail("no shot ring");
    e2e::Program program(installation, display, ringName);

    Display* x = XOpenDisplay(display.display().c_str());
    if (x == nullptr)
        return fail("no X connection");
    const std::vector<unsigned long> root = centrePixels(x);

    // Start-up: from the spawn to the first frame on the screen.
    const double spawned = nowMs();
    if (!program.start({}))
        return fail("the program did not start");
    double firstFrame = -1.0;
    while (nowMs() - spawned < 30000.0 && program.running())
    {
        if (centreShowsPicture(x, root))
        {
            firstFrame = nowMs() - spawned;
            break;
        }
        sleepMs(1.0);
    }
    XCloseDisplay(x);
    if (firstFrame < 0 || program.waitForTrace("screen MainMenu", 30000) < 0 || !program.findWindow())
        return fail("the title screen never came");
    std::printf("window %d x %d\n", program.windowWidth(), program.windowHeight());

    const float toWindow = static_cast<float>(program.windowWidth()) / 1280.0f;
    const float probeX = 5.0f * toWindow, probeY = 5.0f * toWindow;
    std::vector<double> waitingFrames, turningFrames, resultFrames, shotDelays;
    std::mt19937 random(12345);
    int hitsExpected = 0;

    e2e::Layout title(installation.programDir(), "MainMenu.xml");
    e2e::Layout results(installation.programDir(), "ResultsMenu.xml");
    e2e::Rect start, restart;
    if (!title.find("Start", &start) || !results.find("Restart", &restart))
        return fail("layouts without Start or Restart");
    program.clickCentre(start);

    // Frames between probes, until stop() says so; each interval is one frame.
    // Processor time of the program (all its threads, the renderer's
    // included) across the probed frames: less disturbed than wall time
    // when the machine is shared.
    struct Cpu
    {
        double all = 0.0, main = 0.0;
        size_t frames = 0;
    };
    Cpu waitingCpu, turningCpu, resultCpu;
    auto probeFrames = [&](std::vector<double>& into, Cpu& cpu, auto stop)
    {
        double previous = -1.0;
        double cpuStart = -1.0, mainCpuStart = -1.0;
        double cpuEnd = -1.0, mainCpuEnd = -1.0;
        size_t framesBefore = into.size();
        bool stopped = stop();
        for (int guard = 0; guard < 100000 && !stopped; ++guard)
        {
            ring.write(probeX, probeY);
            const double taken = ring.waitDrained(2000.0);
            if (taken < 0)
                return false;
            if (previous >= 0)
                into.push_back(taken - previous);
            previous = taken;
            // Frames are counted from the first drain to the last, so the
            // processor time is read right after a drain, before the pause.
            stopped = stop();
            if (cpuStart < 0 || stopped)
            {
                const double all = cpuMs(program.processId());
                const double main = cpuMs(program.processId(), true);
                if (cpuStart < 0)
                {
                    cpuStart = all;
                    mainCpuStart = main;
                    framesBefore = into.size();
                }
                cpuEnd = all;
                mainCpuEnd = main;
            }
            if (!stopped)
                sleepMs(2.0); // past this drain, so the next probe waits for the next frame
        }
        if (cpuStart >= 0 && into.size() > framesBefore)
        {
            cpu.all += cpuEnd - cpuStart;
            cpu.main += mainCpuEnd - mainCpuStart;
            cpu.frames += into.size() - framesBefore;
        }
        return true;
    };

    size_t traceFrom = 0;
    for (int round = 0; round < rounds; ++round)
    {
        // Waiting: five targets standing turned away.
        int shooting = -1;
        if (!probeFrames(waitingFrames, waitingCpu,
                         [&]
                         {
                             shooting = program.findTrace("phase Shooting", traceFrom);
                             return shooting >= 0;
                         }))
            return fail("the program stopped reading its ring");
        // Turning: the five targets' turn-on animations (0.3 s).
        const double turnEnd = nowMs() + 400.0;
        if (!probeFrames(turningFrames, turningCpu, [&] { return nowMs() > turnEnd; }))
            return fail("the program stopped reading its ring");
        // Five hits at random moments within a frame; the delay is from the
        // shot's stamp to the program taking it from the ring.
        for (int target = 0; target < 5; ++target)
        {
            sleepMs(std::uniform_real_distribution<double>(0.0, 12.0)(random));
            const float cx = (static_cast<float>(target) + 0.5f) * 256.0f;
            const float cy = 700.0f - 0.5633803f * 610.0f * 0.8f;
            const double written = ring.write(cx * toWindow, cy * toWindow);
            const double taken = ring.waitDrained(2000.0);
            if (taken < 0)
                return fail("a hit was never taken");
            shotDelays.push_back(taken - written);
            ++hitsExpected;
            sleepMs(2.0);
        }
        const int resultsAt = program.waitForTrace("results", 10000, static_cast<size_t>(shooting));
        if (resultsAt < 0)
            return fail("no results after five hits");
        // The result screen over the drill.
        const double resultsEnd = nowMs() + 500.0;
        if (!probeFrames(resultFrames, resultCpu, [&] { return nowMs() > resultsEnd; }))
            return fail("the program stopped reading its ring");
        traceFrom = program.trace().size();
        if (round + 1 < rounds)
            program.clickCentre(restart);
    }

    // The trace must show every hit, or the figures measured something else.
    int hits = 0;
    for (const e2e::TraceLine& line : program.trace())
        if (line.event.compare(0, 12, "shot camera ") == 0 && line.event.find(" hit ") != std::string::npos)
            ++hits;

    // Peak memory, read while the program still runs.
    const long peakKb = peakMemoryKb(program.processId());
    const Resident resident = residentByKind(program.processId());
    e2e::Rect exitButton, back;
    results.find("Exit", &exitButton);
    title.find("Back", &back);
    program.clickCentre(exitButton);
    program.waitForTrace("screen MainMenu", 10000, traceFrom);
    program.clickCentre(back);
    const int status = program.wait(15000);

    std::printf("rounds %d, hits %d of %d, exit status %d\n", rounds, hits, hitsExpected, status);
    std::printf("start to first presented frame: %.0f ms\n", firstFrame);
    std::printf("peak memory (VmHWM): %.1f MiB\n", static_cast<double>(peakKb) / 1024.0);
    auto mib = [](long kb) { return static_cast<double>(kb) / 1024.0; };
    std::printf("resident then: %.1f MiB = heap %.1f + anonymous %.1f + libLLVM %.1f + renderer library %.1f"
                " + X image %.1f + other files %.1f\n",
                mib(resident.total()), mib(resident.heap), mib(resident.anonymous), mib(resident.llvm),
                mib(resident.renderer), mib(resident.xImage), mib(resident.otherFiles));
    std::printf("%-44s %7s %9s %9s %9s\n", "frame time", "frames", "median", "p99", "max");
    const struct
    {
        const char* name;
        const std::vector<double>& values;
    } rows[] = {{"waiting (five targets turned away)", waitingFrames},
                {"turning (five targets animating)", turningFrames},
                {"results screen over the drill", resultFrames}};
    std::vector<double> all;
    for (const auto& row : rows)
    {
        const Summary s = summarise(row.values);
        std::printf("%-44s %7zu %7.2f ms %6.2f ms %6.2f ms\n", row.name, s.count, s.median, s.p99, s.max);
        all.insert(all.end(), row.values.begin(), row.values.end());
    }
    const Summary overall = summarise(all);
    std::printf("%-44s %7zu %7.2f ms %6.2f ms %6.2f ms\n", "all frames", overall.count, overall.median,
                overall.p99, overall.max);
    std::printf("%-44s %7s %9s %9s\n", "processor time per probed frame", "frames", "main", "all");
    const struct
    {
        const char* name;
        const Cpu& cpu;
    } cpuRows[] = {{"waiting", waitingCpu}, {"turning", turningCpu}, {"results screen", resultCpu}};
    Cpu total;
    for (const auto& row : cpuRows)
    {
        total.all += row.cpu.all;
        total.main += row.cpu.main;
        total.frames += row.cpu.frames;
    }
    for (const auto& row : cpuRows)
        if (row.cpu.frames > 0)
            std::printf("%-44s %7zu %6.3f ms %6.2f ms\n", row.name, row.cpu.frames,
                        row.cpu.main / static_cast<double>(row.cpu.frames),
                        row.cpu.all / static_cast<double>(row.cpu.frames));
    if (total.frames > 0)
        std::printf("%-44s %7zu %6.3f ms %6.2f ms\n", "all probed frames", total.frames,
                    total.main / static_cast<double>(total.frames),
                    total.all / static_cast<double>(total.frames));
    const Summary delay = summarise(shotDelays);
    std::printf("%-44s %7zu %7.2f ms %6.2f ms %6.2f ms\n", "shot in ring -> taken and hit-tested",
                delay.count, delay.median, delay.p99, delay.max);
    return hits == hitsExpected && status == 0 ? 0 : 2;
}
