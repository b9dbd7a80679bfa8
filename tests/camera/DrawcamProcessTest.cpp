// drawcam as a process among others: the stop signals end it with its
// summary, a closed standard output ends only the shot lines, files that
// could block it are refused at once, a second drawcam leaves a ring with a
// writer alone, shots go only to an active drill and never late, and a run
// that falls behind its pace skips frames and catches up. Real processes,
// real pipes and a real shot ring read by the drill's own reader; times are
// taken on the counter against the camera's own stamps.
#include "tests/camera/CameraRun.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace cameratest
{
namespace
{

const int FPS = 30;

// Paced footage of the backdrop with a pulse every second from 0.5 s on,
// and its true calibration.
struct Footage
{
    std::string video, calibration;
    Truth truth;
};

Footage makePulsedFootage(const Scratch& scratch, double seconds)
{
    Footage footage;
    std::vector<std::string> arguments = {"--scene",   "still",
                                          "--camera",  "480x270",
                                          "--fps",     std::to_string(FPS),
                                          "--seconds", std::to_string(seconds)};
    for (int i = 0; i + 0.5 < seconds - 0.2; ++i)
    {
        arguments.push_back("--pulse");
        arguments.push_back(std::to_string(FPS / 2 + FPS * i) + "," + std::to_string(200 + 130 * (i % 7)) +
                            "," + std::to_string(200 + 60 * (i % 5)));
    }
    EXPECT_TRUE(makeFootageFile(scratch, "pulsed.mkv", arguments, &footage.truth));
    footage.video = scratch.file("pulsed.mkv");
    footage.calibration = scratch.file("Calibration.ini");
    EXPECT_TRUE(scratch.write("Calibration.ini", calibrationText(footage.truth.homography, 1280, 720)));
    return footage;
}

std::vector<std::string> replayArguments(const Footage& footage, const std::string& ring)
{
    return {DRAWCAM,    "--replay", footage.video, "--calibration", footage.calibration, "--window",
            "1280x720", "--name",   ring};
}

// Waits until the file holds the text; false after timeoutMs.
bool waitForText(const std::string& path, const std::string& text, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (readText(path).find(text) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The drill's side of the ring: a reader draining it as the frame loop does,
// noting the counter when it took each shot.
class Drill
{
public:
    explicit Drill(const std::string& name) : name_(name), reader_(CameraInterface::create(name))
    {
        thread_ = std::thread(
            [this]()
            {
                while (running_)
                {
                    CameraShot shot;
                    while (reader_ && reader_->readShot(&shot))
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        shots_.push_back(shot);
                        readAt_.push_back(counterNow());
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~Drill()
    {
        running_ = false;
        thread_.join();
        os::SharedMemory::remove(name_);
    }
    bool ready() const { return reader_ != nullptr; }
    // Returns the counter at the moment the flag was set.
    long long setActive(bool active)
    {
        reader_->setGameActive(active);
        return counterNow();
    }
    std::vector<CameraShot> shots() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return shots_;
    }
    std::vector<long long> readAt() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return readAt_;
    }

private:
    std::string name_;
    std::shared_ptr<CameraInterface> reader_;
    std::atomic<bool> running_{true};
    mutable std::mutex mutex_;
    std::vector<CameraShot> shots_;
    std::vector<long long> readAt_;
    std::thread thread_;
};

std::vector<Shot> printedShots(const std::string& out)
{
    std::vector<Shot> shots;
    for (const std::string& line : lines(out))
    {
        Shot shot;
        if (std::sscanf(line.c_str(), "shot %lf %lf %lld", &shot.x, &shot.y, &shot.stamp) == 3)
            shots.push_back(shot);
    }
    return shots;
}

TEST(DrawcamProcess, EachStopSignalEndsTheRunWithinASecondWithItsSummary)
{
    Scratch scratch;
    const Footage footage = makePulsedFootage(scratch, 20);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        const std::string ring = uniqueRing();
        Child camera(replayArguments(footage, ring), scratch.file("out.txt"), scratch.file("err.txt"));
        ASSERT_TRUE(waitForText(scratch.file("out.txt"), "source ", 20000))
            << readText(scratch.file("err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        camera.signal(signal);
        EXPECT_EQ(camera.wait(1000), 0) << "not ended within a second of the signal";
        const std::string err = readText(scratch.file("err.txt"));
        EXPECT_NE(err.find(" frames, "), std::string::npos) << "no summary line: " << err;
        os::SharedMemory::remove(ring);
    }
}

TEST(DrawcamProcess, AStopEndsARunWhoseStandardInputStalled)
{
    Scratch scratch;
    const Footage footage = makePulsedFootage(scratch, 1);
    // A writer that sent the footage's first part and then went quiet,
    // holding its end open.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const std::string bytes = readText(footage.video);
    ASSERT_GT(bytes.size(), 200000u);
    ASSERT_EQ(write(pipeEnds[1], bytes.data(), 60000), 60000);
    const std::string ring = uniqueRing();
    Child camera({DRAWCAM, "--replay", "-", "--calibration", footage.calibration, "--window", "1280x720",
                  "--name", ring},
                 scratch.file("out.txt"), scratch.file("err.txt"), pipeEnds[0]);
    close(pipeEnds[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(camera.wait(0), -1) << "ended before the stop: " << readText(scratch.file("err.txt"));
    const auto stopped = std::chrono::steady_clock::now();
    camera.stop();
    EXPECT_EQ(camera.wait(3000), 0) << readText(scratch.file("err.txt"));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1500));
    close(pipeEnds[1]);
    os::SharedMemory::remove(ring);
    // Ended without its destructors: the lock's name stays behind.
    os::SharedMemory::remove(ring + ".lock");
}

TEST(DrawcamProcess, AClosedStandardOutputEndsTheShotLinesButNotTheCamera)
{
    Scratch scratch;
    const Footage footage = makePulsedFootage(scratch, 4);
    const std::string ring = uniqueRing();
    Drill drill(ring);
    ASSERT_TRUE(drill.ready());
    drill.setActive(true);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // As `drawcam | head -1`: the reader takes the first line and goes.
    std::vector<std::string> words = replayArguments(footage, ring);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string errPath = scratch.file("err.txt");
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string first;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        first += c;
    close(pipeEnds[0]);
    EXPECT_EQ(first.rfind("source ", 0), 0u) << first;

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string err = readText(errPath);
    EXPECT_EQ(occurrences(err, "standard output is closed"), 1u) << err;
    EXPECT_EQ(drill.shots().size(), footage.truth.pulses.size())
        << "the camera stopped with its output: " << err;
}

TEST(DrawcamProcess, FilesThatCouldBlockAreRefusedAtOnce)
{
    Scratch scratch;
    const Footage footage = makePulsedFootage(scratch, 1);
    ASSERT_EQ(mkfifo(scratch.file("fifo.mkv").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(scratch.file("fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(scratch.file("folder.mkv").c_str(), 0700), 0);
    struct Case
    {
        std::string replay, calibration;
        int status;
        std::string named;
    };
    const Case cases[] = {
        {scratch.file("fifo.mkv"), footage.calibration, 2, scratch.file("fifo.mkv")},
        {scratch.file("folder.mkv"), footage.calibration, 2, scratch.file("folder.mkv")},
        {"/dev/zero", footage.calibration, 2, "/dev/zero"},
        {footage.video, scratch.file("fifo.ini"), 3, scratch.file("fifo.ini")},
    };
    for (const Case& c : cases)
    {
        for (const bool calibrate : {false, true})
        {
            if (calibrate && c.status == 3)
                continue; // calibrate writes its file, it does not read one
            std::vector<std::string> arguments = {DRAWCAM,         "--replay",    c.replay,
                                                  "--calibration", c.calibration, "--name",
                                                  uniqueRing(),    "--window",    "1280x720"};
            if (calibrate)
                arguments.insert(arguments.begin() + 1, "calibrate");
            Child camera(arguments, scratch.file("out.txt"), scratch.file("err.txt"));
            // At once: a pipe opened for reading would wait for its writer
            // for ever. The bound leaves room for the start of an
            // instrumented program with its libraries on a loaded machine.
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(camera.wait(5000), c.status) << c.replay << " " << c.calibration;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            const std::string err = readText(scratch.file("err.txt"));
            EXPECT_NE(err.find(c.named + " is not a regular file"), std::string::npos) << err;
        }
    }
}

TEST(DrawcamProcess, ASecondDrawcamOnTheSameRingEndsWithStatusFourNamingTheFirst)
{
    Scratch scratch;
    const Footage footage = makePulsedFootage(scratch, 20);
    const std::string ring = uniqueRing();
    Child first(replayArguments(footage, ring), scratch.file("first.out"), scratch.file("first.err"));
    ASSERT_TRUE(waitForText(scratch.file("first.out"), "source ", 20000))
        << readText(scratch.file("first.err"));
    Child second(replayArguments(footage, ring), scratch.file("second.out"), scratch.file("second.err"));
    EXPECT_EQ(second.wait(5000), 4);
    const std::string err = readText(scratch.file("second.err"));
    EXPECT_NE(err.find("already has a writer: process " + std::to_string(first.pid())), std::string::npos)
        << err;
    // The ring is settled first: a second drawcam on a live camera the
    // first one holds would otherwise end at the camera, naming nothing.
    Child onCamera({DRAWCAM, "--device", "/dev/video-drawcam-none", "--calibration", footage.calibration,
                    "--name", ring},
                   scratch.file("camera.out"), scratch.file("camera.err"));
    EXPECT_EQ(onCamera.wait(5000), 4) << readText(scratch.file("camera.err"));
    EXPECT_EQ(first.wait(0), -1) << "the first drawcam ended";
    first.stop();
    EXPECT_EQ(first.wait(2000), 0);

    // With the first gone, the ring is free again; one killed leaves no lock.
    Child third(replayArguments(footage, ring), scratch.file("third.out"), scratch.file("third.err"));
    ASSERT_TRUE(waitForText(scratch.file("third.out"), "source ", 20000))
        << readText(scratch.file("third.err"));
    third.signal(SIGKILL);
    third.wait(2000);
    Child fourth(replayArguments(footage, ring), scratch.file("fourth.out"), scratch.file("fourth.err"));
    EXPECT_TRUE(waitForText(scratch.file("fourth.out"), "source ", 20000))
        << readText(scratch.file("fourth.err"));
    fourth.stop();
    EXPECT_EQ(fourth.wait(2000), 0);
    os::SharedMemory::remove(ring);
    // What the killed one could not remove (the lock went with it, its name stays).
    os::SharedMemory::remove(ring + ".lock");
}

TEST(DrawcamProcess, WithNoDrillActiveNothingIsWrittenAndALaterDrillGetsOnlyShotsStampedAfterIt)
{
    Scratch scratch;
    const Footage footage = makePulsedFootage(scratch, 6);
    const std::string ring = uniqueRing();
    Drill drill(ring);
    ASSERT_TRUE(drill.ready());
    Child camera(replayArguments(footage, ring), scratch.file("out.txt"), scratch.file("err.txt"));
    // Half the pulses pass with no drill reading the ring.
    ASSERT_TRUE(waitForText(scratch.file("out.txt"), "source ", 20000)) << readText(scratch.file("err.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_TRUE(drill.shots().empty()) << "shots reached a ring no drill reads";
    const long long active = drill.setActive(true);
    ASSERT_EQ(camera.wait(20000), 0) << readText(scratch.file("err.txt"));

    const std::vector<Shot> printed = printedShots(readText(scratch.file("out.txt")));
    const std::vector<CameraShot> received = drill.shots();
    const std::vector<long long> readAt = drill.readAt();
    EXPECT_EQ(printed.size(), footage.truth.pulses.size()) << readText(scratch.file("out.txt"));
    size_t before = 0, after = 0;
    for (const Shot& shot : printed)
        (shot.stamp < active ? before : after) += 1;
    EXPECT_GE(before, 2u);
    EXPECT_GE(after, 2u);
    // Only shots stamped after the drill became active, each of them (one
    // right at the moment may fall either way), none late.
    for (size_t i = 0; i < received.size(); ++i)
    {
        EXPECT_GT(received[i].time, active) << "a shot stamped before the drill became active reached it";
        EXPECT_LE(readAt[i] - received[i].time, 250000000LL + 5000000LL)
            << "shot " << i << " reached the drill " << (readAt[i] - received[i].time) / 1e6
            << " ms after its stamp";
    }
    EXPECT_GE(received.size() + 1, after);
    EXPECT_LE(received.size(), after);
    const std::string err = readText(scratch.file("err.txt"));
    EXPECT_NE(err.find(std::to_string(before) + " not delivered"), std::string::npos) << err;
}

TEST(DrawcamProcess, ARunThatFallsBehindSkipsFramesAndCatchesUp)
{
    Scratch scratch;
    const Footage footage = makePulsedFootage(scratch, 6);
    const std::string ring = uniqueRing();
    Drill drill(ring);
    ASSERT_TRUE(drill.ready());
    drill.setActive(true);
    std::vector<std::string> arguments = replayArguments(footage, ring);
    arguments.push_back("--status");
    Child camera(arguments, scratch.file("out.txt"), scratch.file("err.txt"));
    ASSERT_TRUE(waitForText(scratch.file("out.txt"), "source ", 20000)) << readText(scratch.file("err.txt"));
    // A machine too busy to run it for 0.8 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    camera.signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const long long resumed = counterNow();
    camera.signal(SIGCONT);
    ASSERT_EQ(camera.wait(20000), 0) << readText(scratch.file("err.txt"));

    const std::string err = readText(scratch.file("err.txt"));
    long skipped = -1;
    const size_t at = err.find(" frames skipped to keep pace");
    ASSERT_NE(at, std::string::npos) << err;
    skipped = std::atol(err.c_str() + err.rfind(' ', at - 1) + 1);
    // About 0.7 s of frames at 30 fps (the last 100 ms before catching up are kept).
    EXPECT_GE(skipped, 15) << err;
    EXPECT_LE(skipped, 40) << err;
    bool statusSaysSo = false;
    for (const std::string& line : lines(readText(scratch.file("out.txt"))))
        statusSaysSo =
            statusSaysSo || (line.rfind("status ", 0) == 0 && line.find(" skipped=0 ") == std::string::npos);
    EXPECT_TRUE(statusSaysSo) << "the status line never counted the skipped frames";
    // Caught up: the pulses a second and more after the pause are all there,
    // each within the limit of its stamp.
    const std::vector<CameraShot> received = drill.shots();
    const std::vector<long long> readAt = drill.readAt();
    int late = 0;
    for (size_t i = 0; i < received.size(); ++i)
        if (received[i].time > resumed + 1000000000LL)
        {
            ++late;
            EXPECT_LE(readAt[i] - received[i].time, 250000000LL + 5000000LL);
        }
    EXPECT_GE(late, 2) << "no pulse found after the run caught up";
}

TEST(DrawcamProcess, AFullRingHoldsFifteenAndWhatItCannotTakeIsDroppedNotHoarded)
{
    Scratch scratch;
    Truth truth;
    ASSERT_TRUE(makeFootageFile(scratch, "full.mkv",
                                {"--camera", "640x360", "--fps", "30", "--seconds", "8", "--pulses", "24",
                                 "--seed", "41", "--scene", "still"},
                                &truth));
    ASSERT_TRUE(scratch.write("Calibration.ini", calibrationText(truth.homography, 1280, 720)));
    const std::string ring = uniqueRing();
    std::shared_ptr<CameraInterface> drill = CameraInterface::create(ring);
    ASSERT_TRUE(drill);
    drill->setGameActive(true);
    // A drill that is active but reads nothing while the whole footage passes.
    Child camera({DRAWCAM, "--replay", scratch.file("full.mkv"), "--fast", "--name", ring, "--calibration",
                  scratch.file("Calibration.ini"), "--window", "1280x720"},
                 scratch.file("out.txt"), scratch.file("err.txt"));
    ASSERT_EQ(camera.wait(60000), 0) << "drawcam did not go on past a full ring: "
                                     << readText(scratch.file("err.txt"));
    std::unique_ptr<os::SharedMemory> raw = os::SharedMemory::openOrCreate(ring, shot::RING_BYTES);
    ASSERT_TRUE(raw);
    const auto* block = static_cast<const shot::ShotRingBlock*>(raw->data());
    EXPECT_EQ(block->readIndex, 0) << "the writer moved the reader's index";
    EXPECT_EQ(block->writeIndex, 15) << "more or fewer than 15 unread shots in a full ring";
    const std::string err = readText(scratch.file("err.txt"));
    EXPECT_NE(err.find("24 shots"), std::string::npos) << err;
    EXPECT_NE(err.find("15 delivered"), std::string::npos) << err;
    EXPECT_NE(err.find("9 dropped (ring full)"), std::string::npos) << err;
    EXPECT_EQ(occurrences(err, "stayed full"), 1u) << err;

    // What the drill then reads is the first fifteen, in order, nothing more.
    const std::vector<Shot> printed = printedShots(readText(scratch.file("out.txt")));
    ASSERT_EQ(printed.size(), 24u);
    std::vector<CameraShot> shots;
    CameraShot shot;
    while (drill->readShot(&shot))
        shots.push_back(shot);
    os::SharedMemory::remove(ring);
    ASSERT_EQ(shots.size(), 15u);
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_EQ(shots[i].time, printed[i].stamp) << "shot " << i;
}

} // namespace
} // namespace cameratest
