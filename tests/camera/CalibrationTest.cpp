// test-deps: drawdrill_camera drawdrill_shot drawdrill_os
// Calibration as operators run it: the pattern file, calibration from
// footage of the pattern window, the stored file read back, and the ways a
// run refuses or warns about its calibration and its source.
#include "tests/camera/CameraRun.h"

#include "camera/Calibration.h"
#include "camera/Pattern.h"

#include <opencv2/imgcodecs.hpp>

#include <dirent.h>
#include <spawn.h>

namespace cameratest
{
namespace
{

struct Result
{
    int status = -1;
    std::string out, err;
};

Result runDrawcam(const Scratch& scratch, std::vector<std::string> arguments, int timeoutMs = 120000)
{
    arguments.insert(arguments.begin(), DRAWCAM);
    Child child(arguments, scratch.file("run.out"), scratch.file("run.err"));
    Result result;
    result.status = child.wait(timeoutMs);
    result.out = readText(scratch.file("run.out"));
    result.err = readText(scratch.file("run.err"));
    return result;
}

// Footage written to a file (short enough to keep), with its truth.
bool makeFootage(const Scratch& scratch, const std::string& name, const std::vector<std::string>& arguments,
                 Truth* truth)
{
    std::vector<std::string> all = {CAMFOOTAGE,         "--program", DRAWDRILL_PROGRAM_DIR,      "--output",
                                    scratch.file(name), "--truth",   scratch.file(name + ".txt")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Child child(all, "/dev/null", scratch.file(name + ".err"));
    return child.wait(120000) == 0 && readTruth(scratch.file(name + ".txt"), truth);
}

// One second of a still scene, for the runs that only need a source.
bool makeStillFootage(const Scratch& scratch, Truth* truth)
{
    return makeFootage(scratch, "still.mkv", {"--scene", "still", "--camera", "480x270", "--seconds", "1"},
                       truth);
}

// drawcam calibrate on footage in the scratch folder, for the 1280x720 window.
Result calibrate(const Scratch& scratch, const std::string& footage, const std::string& calibration,
                 bool manual = false)
{
    std::vector<std::string> arguments = {"calibrate", "--fast",   "--replay",      scratch.file(footage),
                                          "--window",  "1280x720", "--calibration", calibration};
    if (manual)
        arguments.insert(arguments.begin() + 1, "--manual");
    return runDrawcam(scratch, arguments);
}

// drawcam over footage in the scratch folder with its Calibration.ini and one
// option more, for the 1280x720 window, into a ring of its own that is removed
// afterwards.
Result runReplay(const Scratch& scratch, const std::string& footage, const std::string& option)
{
    const std::string ring = uniqueRing();
    const Result result =
        runDrawcam(scratch, {"--replay", scratch.file(footage), option, "--calibration",
                             scratch.file("Calibration.ini"), "--window", "1280x720", "--name", ring});
    os::SharedMemory::remove(ring);
    return result;
}

// A calibration that cannot be made ends with status 3, says why, and leaves
// no file behind.
void expectCalibrationFails(const Scratch& scratch, const std::string& footage, const std::string& path,
                            bool manual, const std::string& why)
{
    const Result result = calibrate(scratch, footage, path, manual);
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find(why), std::string::npos) << result.err;
    EXPECT_FALSE(std::ifstream(path).good());
}

// A stored calibration against the true mapping over the whole 1280x720
// window: where the true camera point of each window point (on a grid of the
// given step) maps back to.
void expectCloseToTruth(const camera::Calibration& stored, const Truth& truth, int step, double limit)
{
    camera::Homography actual;
    std::copy(truth.homography, truth.homography + 9, actual.m);
    camera::Homography windowToCamera;
    ASSERT_TRUE(actual.inverse(&windowToCamera));
    double worst = 0.0;
    for (int y = 0; y <= 720; y += step)
        for (int x = 0; x <= 1280; x += step)
        {
            double cx = 0, cy = 0, wx = 0, wy = 0;
            ASSERT_TRUE(windowToCamera.apply(x, y, &cx, &cy));
            ASSERT_TRUE(stored.cameraToWindow.apply(cx, cy, &wx, &wy));
            worst = std::max(worst, std::hypot(wx - x, wy - y));
        }
    EXPECT_LE(worst, limit) << "largest distance from the true mapping, window pixels";
}

TEST(Calibration, ThePatternFileIsWhatTheCalibrationWindowShows)
{
    Scratch scratch;
    for (const char* size : {"1280x720", "1920x1080", "800x600"})
    {
        const Result result =
            runDrawcam(scratch, {"pattern", "--window", size, "--output", scratch.file("p.png")});
        ASSERT_EQ(result.status, 0) << result.err;
        int width = 0, height = 0;
        std::sscanf(size, "%dx%d", &width, &height);
        const cv::Mat written = cv::imread(scratch.file("p.png"), cv::IMREAD_COLOR);
        ASSERT_EQ(written.cols, width) << size;
        ASSERT_EQ(written.rows, height) << size;
        EXPECT_EQ(cv::norm(written, camera::renderPattern(width, height), cv::NORM_INF), 0.0) << size;
    }
    EXPECT_EQ(runDrawcam(scratch, {"pattern", "--window", "0x5", "--output", scratch.file("q.png")}).status,
              1);
    EXPECT_EQ(runDrawcam(scratch, {"pattern", "--window", "64x64"}).status, 1) << "no output file given";
}

TEST(Calibration, FootageOfThePatternCalibratesWithinOneWindowPixelAndIsStored)
{
    for (const char* cameraSize : {"640x360", "960x540"})
    {
        SCOPED_TRACE(cameraSize);
        Scratch scratch;
        Truth truth;
        ASSERT_TRUE(makeFootage(
            scratch, "pattern.mkv",
            {"--scene", "pattern", "--camera", cameraSize, "--fps", "10", "--seconds", "3"}, &truth));
        const std::string path = scratch.file("Camera/Calibration.ini");
        const Result result = calibrate(scratch, "pattern.mkv", path);
        ASSERT_EQ(result.status, 0) << result.err;
        double reported = -1;
        const size_t at = result.out.find("reprojection error ");
        ASSERT_NE(at, std::string::npos) << result.out;
        reported = std::atof(result.out.c_str() + at + 19);
        EXPECT_LE(reported, 1.0);

        camera::Calibration stored;
        std::string error;
        ASSERT_TRUE(camera::Calibration::load(path, &stored, &error)) << error;
        EXPECT_EQ(stored.windowWidth, 1280);
        EXPECT_EQ(stored.windowHeight, 720);
        EXPECT_NE(stored.cameraMode.find(cameraSize), std::string::npos) << stored.cameraMode;
        EXPECT_EQ(stored.date.size(), 19u) << stored.date;
        ASSERT_NO_FATAL_FAILURE(expectCloseToTruth(stored, truth, 40, 1.0));
    }
}

TEST(Calibration, FourShotsAtTheMarkedCornersCalibrateWhenTheBoardCannotBeUsed)
{
    Scratch scratch;
    // One pulse on each mark, in the order the operator fires, 0.8 s apart
    // (marks a tenth of the window in from each corner).
    const std::vector<std::string> marks = {"--pulse", "20,128,72",   "--pulse", "44,1152,72",
                                            "--pulse", "68,1152,648", "--pulse", "92,128,648"};
    std::vector<std::string> arguments = {"--scene", "still", "--camera",  "640x360",
                                          "--fps",   "30",    "--seconds", "3.5"};
    arguments.insert(arguments.end(), marks.begin(), marks.end());
    Truth truth;
    ASSERT_TRUE(makeFootage(scratch, "marks.mkv", arguments, &truth));
    const std::string path = scratch.file("Calibration.ini");
    const Result result = calibrate(scratch, "marks.mkv", path, true);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("mark 4 seen"), std::string::npos) << result.err;
    camera::Calibration stored;
    std::string error;
    ASSERT_TRUE(camera::Calibration::load(path, &stored, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(expectCloseToTruth(stored, truth, 80, 2.0));

    // Three shots are not enough: nothing is stored.
    std::vector<std::string> three = {"--scene", "still", "--camera",  "640x360",
                                      "--fps",   "30",    "--seconds", "3"};
    three.insert(three.end(), marks.begin(), marks.begin() + 6);
    ASSERT_TRUE(makeFootage(scratch, "three.mkv", three, &truth));
    expectCalibrationFails(scratch, "three.mkv", scratch.file("Second.ini"), true,
                           "only 3 of the four marks");
}

TEST(Sources, TheStatusLineComesOnceASecondWithEveryField)
{
    Scratch scratch;
    Truth truth;
    // Compressed footage (FFV1 in AVI), where the other tests replay raw
    // frames; this replay is paced in real time, so decoding adds no time.
    ASSERT_TRUE(makeFootage(scratch, "still.avi",
                            {"--scene", "still", "--camera", "480x270", "--fps", "30", "--seconds", "2.6"},
                            &truth));
    ASSERT_TRUE(scratch.write("Calibration.ini", calibrationText(truth.homography, 1280, 720)));
    // Paced in real time, as a camera delivers.
    const Result result = runReplay(scratch, "still.avi", "--status");
    ASSERT_EQ(result.status, 0) << result.err;
    int statusLines = 0;
    for (const std::string& line : lines(result.out))
    {
        if (line.rfind("status ", 0) != 0)
            continue;
        ++statusLines;
        for (const char* field : {"fps=", "dropped=0", "exposure=", "latency=", "process=", "shots=0",
                                  "rise=", "peak=", "stamps=replay start + presentation time"})
            EXPECT_NE(line.find(field), std::string::npos) << field << " missing from: " << line;
        double fps = 0;
        std::sscanf(line.c_str(), "status fps=%lf", &fps);
        EXPECT_GT(fps, 0.0) << line;
    }
    EXPECT_GE(statusLines, 2) << result.out;
    EXPECT_LE(statusLines, 3) << "more than one a second: " << result.out;
}

TEST(Calibration, FootageWithoutThePatternFailsSayingWhatItLookedForAndStoresNothing)
{
    Scratch scratch;
    Truth truth;
    ASSERT_TRUE(makeStillFootage(scratch, &truth));
    expectCalibrationFails(scratch, "still.mkv", scratch.file("Calibration.ini"), false,
                           "pattern was not found");
    const Result result = calibrate(scratch, "still.mkv", scratch.file("Calibration.ini"));
    const camera::PatternLayout layout = camera::patternLayout(1280, 720);
    const std::string looked = "chessboard of " + std::to_string(layout.columns) + "x" +
                               std::to_string(layout.rows) + " inner corners, squares of " +
                               std::to_string(layout.square) +
                               " window pixels, as drawn for a 1280x720 window";
    EXPECT_NE(result.err.find(looked), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("480x270"), std::string::npos) << "the camera frames looked in: " << result.err;
}

// drawcam with the display variables taken out of its environment (and
// others put in), as on a machine without a desktop.
Result runHeadless(const Scratch& scratch, std::vector<std::string> arguments,
                   const std::vector<std::string>& extra = {})
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            text.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            environment.push_back(text);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(&text[0]);
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), DRAWCAM);
    std::vector<char*> argv;
    for (std::string& word : arguments)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = scratch.file("headless.out"), err = scratch.file("headless.err");
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Result result;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readText(out);
    result.err = readText(err);
    return result;
}

TEST(Calibration, WithoutADisplayOrAWindowSizeCalibrationRefusesToGuess)
{
    Scratch scratch;
    Truth truth;
    ASSERT_TRUE(makeFootage(scratch, "pattern.mkv",
                            {"--scene", "pattern", "--camera", "640x360", "--fps", "10", "--seconds", "2"},
                            &truth));
    const std::vector<std::string> calibrate = {"calibrate",     "--fast",
                                                "--replay",      scratch.file("pattern.mkv"),
                                                "--calibration", scratch.file("Calibration.ini")};
    // No display at all, and a display whose only driver has no screen.
    struct Case
    {
        const char* what;
        bool headless;
        std::vector<std::string> extra;
    };
    const Case cases[] = {{"no display", true, {}},
                          {"a driver without a screen", false, {"SDL_VIDEODRIVER=dummy"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> extra = c.extra;
        if (!c.headless)
            extra.push_back(std::string("DISPLAY=") +
                            (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0"));
        const Result refused = runHeadless(scratch, calibrate, extra);
        EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
        EXPECT_NE(refused.err.find("give --window WxH"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find("XDG_RUNTIME_DIR"), std::string::npos) << refused.err;
        EXPECT_FALSE(std::ifstream(scratch.file("Calibration.ini")).good()) << "a guess was stored";
    }

    // Given the window, it needs no display and says nothing about one.
    std::vector<std::string> withWindow = calibrate;
    withWindow.insert(withWindow.end(), {"--window", "1280x720"});
    const Result made = runHeadless(scratch, withWindow);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err.find("XDG_RUNTIME_DIR"), std::string::npos) << made.err;

    // A run on that machine has no drill window to compare with: no warning, no complaint.
    const Result run =
        runHeadless(scratch, {"--replay", scratch.file("pattern.mkv"), "--fast", "--calibration",
                              scratch.file("Calibration.ini"), "--name", uniqueRing()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << run.err;
}

TEST(Calibration, ARunRefusesAMissingOrDamagedCalibrationNamingFileAndKey)
{
    Scratch scratch;
    Truth truth;
    ASSERT_TRUE(makeStillFootage(scratch, &truth));
    const std::string good = calibrationText(truth.homography, 1280, 720);
    auto replace = [&](const std::string& from, const std::string& to)
    {
        std::string text = good;
        const size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    auto line = [&](const std::string& key)
    {
        const size_t at = good.find(key + "=");
        return good.substr(at, good.find('\n', at) - at + 1);
    };
    struct Case
    {
        std::string text;
        std::string named; // what the message must name besides the file
    };
    const Case cases[] = {
        {replace(line("H21"), ""), "key H21"},
        {replace(line("H32"), "H32=abc\n"), "key H32"},
        {replace("WindowWidth=1280", "WindowWidth=0"), "key WindowWidth"},
        {replace("WindowHeight=720", "WindowHeight="), "key WindowHeight"},
        {calibrationText(std::vector<double>(9, 0.0).data(), 1280, 720), "keys H11 to H33"},
        {good + "this line is no key\n", "does not parse"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(scratch.write("Calibration.ini", c.text));
        const Result result =
            runDrawcam(scratch, {"--replay", scratch.file("still.mkv"), "--fast", "--calibration",
                                 scratch.file("Calibration.ini"), "--name", uniqueRing()});
        EXPECT_EQ(result.status, 3) << c.text << result.err;
        EXPECT_NE(result.err.find(scratch.file("Calibration.ini")), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    }

    const Result missing = runDrawcam(scratch, {"--replay", scratch.file("still.mkv"), "--calibration",
                                                scratch.file("Nowhere/Calibration.ini")});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find(scratch.file("Nowhere/Calibration.ini")), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("drawcam calibrate"), std::string::npos) << missing.err;
}

TEST(Calibration, AWindowOfAnotherSizeAsksForRecalibrationButRuns)
{
    Scratch scratch;
    Truth truth;
    ASSERT_TRUE(makeStillFootage(scratch, &truth));
    ASSERT_TRUE(scratch.write("Calibration.ini", calibrationText(truth.homography, 1920, 1080)));
    const Result result = runReplay(scratch, "still.mkv", "--fast");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("1920x1080 window, but the drill's window is 1280x720; recalibrate"),
              std::string::npos)
        << result.err;
}

TEST(Sources, AReplayOrDeviceThatCannotBeOpenedEndsWithStatusTwoNamingIt)
{
    Scratch scratch;
    ASSERT_TRUE(scratch.write("not-a-video.mkv", "these bytes are no video"));
    ASSERT_TRUE(
        scratch.write("Calibration.ini",
                      calibrationText(std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}.data(), 1280, 720)));
    const std::vector<std::string> sources[] = {
        {"--replay", scratch.file("missing.mkv")},
        {"--replay", scratch.file("not-a-video.mkv")},
        {"--device", "/dev/video-drawcam-none"},
    };
    for (const auto& source : sources)
    {
        std::vector<std::string> arguments = source;
        arguments.insert(arguments.end(), {"--calibration", scratch.file("Calibration.ini")});
        const Result result = runDrawcam(scratch, arguments);
        EXPECT_EQ(result.status, 2) << source[1] << result.err;
        EXPECT_NE(result.err.find(source[1]), std::string::npos) << result.err;
        // Calibration needs a source just the same.
        arguments.insert(arguments.begin(), "calibrate");
        arguments.insert(arguments.end(), {"--window", "1280x720"});
        EXPECT_EQ(runDrawcam(scratch, arguments).status, 2) << source[1];
    }
}

// The live camera path needs a video device; this machine may have none.
TEST(Sources, ALiveCameraDeliversStampedFramesWhereThereIsOne)
{
    std::string device;
    if (DIR* folder = opendir("/dev"))
    {
        while (dirent* entry = readdir(folder))
            if (std::string(entry->d_name).rfind("video", 0) == 0 && device.empty())
                device = std::string("/dev/") + entry->d_name;
        closedir(folder);
    }
    if (device.empty())
        GTEST_SKIP()
            << "no video device on this machine (no /dev/video*): the live camera path is not exercised";

    Scratch scratch;
    ASSERT_TRUE(
        scratch.write("Calibration.ini",
                      calibrationText(std::vector<double>{2, 0, 0, 0, 2, 0, 0, 0, 1}.data(), 1280, 720)));
    const std::string ring = uniqueRing();
    Child child({DRAWCAM, "--device", device, "--size", "640x480", "--fps", "30", "--status", "--calibration",
                 scratch.file("Calibration.ini"), "--window", "1280x720", "--name", ring},
                scratch.file("live.out"), scratch.file("live.err"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    child.stop();
    EXPECT_EQ(child.wait(5000), 0) << readText(scratch.file("live.err"));
    os::SharedMemory::remove(ring);
    const std::string out = readText(scratch.file("live.out"));
    EXPECT_NE(out.find("status fps="), std::string::npos) << out << readText(scratch.file("live.err"));
    EXPECT_NE(out.find("stamps="), std::string::npos) << out;
}

} // namespace
} // namespace cameratest
