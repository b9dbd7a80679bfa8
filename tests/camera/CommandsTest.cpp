// The run and calibrate commands called in this process, as drawcam's main
// calls them: their exit statuses for each kind of failure, the shots a
// replay hands to an active ring, and a calibration made from footage.
#include "camera/CalibrateCommand.h"
#include "camera/ExitStatus.h"
#include "camera/RunCommand.h"
#include "shot/ShotWriter.h"
#include "tests/camera/CameraRun.h"

namespace cameratest
{
namespace
{

camera::Arguments replayOf(const std::string& video, const std::string& calibration, const std::string& ring)
{
    camera::Arguments arguments;
    arguments.replay = video;
    arguments.fast = true;
    arguments.calibration = calibration;
    arguments.windowWidth = 1280;
    arguments.windowHeight = 720;
    arguments.ring = ring;
    return arguments;
}

TEST(Commands, TheRunHandsAReplaysShotsToAnActiveRingAndEachFailureHasItsStatus)
{
    Scratch scratch;
    Truth truth;
    ASSERT_TRUE(makeFootageFile(scratch, "pulses.mkv",
                                {"--scene", "still", "--camera", "640x360", "--fps", "30", "--seconds", "2",
                                 "--pulse", "10,300,300", "--pulse", "30,700,400", "--pulse", "50,1000,200"},
                                &truth));
    const std::string calibration = scratch.file("Calibration.ini");
    ASSERT_TRUE(scratch.write("Calibration.ini", calibrationText(truth.homography, 1280, 720)));
    const std::string ring = uniqueRing();
    std::shared_ptr<CameraInterface> drill = CameraInterface::create(ring);
    ASSERT_TRUE(drill);
    drill->setGameActive(true);

    EXPECT_EQ(camera::runShots(replayOf(scratch.file("pulses.mkv"), calibration, ring)), camera::EXIT_DONE);
    std::vector<CameraShot> shots;
    CameraShot shot;
    while (drill->readShot(&shot))
        shots.push_back(shot);
    ASSERT_EQ(shots.size(), 3u);
    for (size_t i = 0; i < shots.size(); ++i)
    {
        EXPECT_NEAR(shots[i].x, truth.pulses[i].x, 2.0) << "shot " << i;
        EXPECT_NEAR(shots[i].y, truth.pulses[i].y, 2.0) << "shot " << i;
    }

    EXPECT_EQ(camera::runShots(replayOf(scratch.file("missing.mkv"), calibration, ring)),
              camera::EXIT_NO_SOURCE);
    EXPECT_EQ(camera::runShots(replayOf(scratch.file("pulses.mkv"), scratch.file("none.ini"), ring)),
              camera::EXIT_CALIBRATION);
    {
        // Another writer holds the ring.
        const std::string held = uniqueRing();
        std::unique_ptr<shot::ShotWriter> other = shot::ShotWriter::open(held);
        ASSERT_TRUE(other);
        EXPECT_EQ(camera::runShots(replayOf(scratch.file("pulses.mkv"), calibration, held)),
                  camera::EXIT_NO_RING);
        other.reset();
        os::SharedMemory::remove(held);
    }
    os::SharedMemory::remove(ring);
}

TEST(Commands, CalibrateMakesItsFileFromFootageAndWithoutAWindowOrDisplayRefuses)
{
    Scratch scratch;
    Truth truth;
    ASSERT_TRUE(makeFootageFile(
        scratch, "board.mkv", {"--scene", "pattern", "--camera", "640x360", "--fps", "10", "--seconds", "2"},
        &truth));
    camera::Arguments arguments = replayOf(scratch.file("board.mkv"), scratch.file("Made.ini"), "");
    arguments.command = camera::Command::Calibrate;
    ASSERT_EQ(camera::runCalibrate(arguments), camera::EXIT_DONE);
    camera::Calibration made;
    std::string error;
    ASSERT_TRUE(camera::Calibration::load(scratch.file("Made.ini"), &made, &error)) << error;
    EXPECT_EQ(made.windowWidth, 1280);

    // No window given and no display to ask: nothing is guessed or stored.
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    arguments.windowWidth = arguments.windowHeight = 0;
    arguments.calibration = scratch.file("Guessed.ini");
    EXPECT_EQ(camera::runCalibrate(arguments), camera::EXIT_CALIBRATION);
    if (display != nullptr)
        setenv("DISPLAY", kept.c_str(), 1);
    EXPECT_FALSE(std::ifstream(scratch.file("Guessed.ini")).good());
}

} // namespace
} // namespace cameratest
