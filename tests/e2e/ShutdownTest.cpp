// The program's way out: "Back" on the title screen ends it cleanly and hands
// the shot ring back to the camera, so does a closed terminal (SIGHUP), a
// display that goes away ends it without a memory fault, and a shot the
// camera wrote before the program ran is never delivered.

#include "tests/e2e/harness/E2EFixture.h"

#include <csignal>
#include <signal.h>

namespace e2e
{
namespace
{

class ShutdownTest : public ProgramTest
{
};

TEST_F(ShutdownTest, BackOnTheTitleScreenEndsWithStatusZeroAndLeavesTheRingInactive)
{
    // The camera may have the ring open before the game starts; while the
    // game runs the ring is active.
    ASSERT_EQ(program->camsim({"--status"}).gameActive, 0);
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    EXPECT_EQ(program->camsim({"--status"}).gameActive, 1) << "the running game did not mark the ring active";

    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    const CamsimResult after = program->camsim({"--status"});
    EXPECT_EQ(after.gameActive, 0) << "the ring still says a game is running";
    EXPECT_EQ(after.readIndex, 0);
    EXPECT_EQ(after.writeIndex, 0);
    EXPECT_GE(program->findTrace("quit"), 0);
    // Nothing failed, so there is no log.
    EXPECT_FALSE(installation.exists(installation.programPath("Log.html")));
}

TEST_F(ShutdownTest, AClosedTerminalEndsTheProgramThroughTheStopSequence)
{
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    // A broken pipe is no reason to end; the closed terminal that follows is.
    ASSERT_EQ(::kill(program->processId(), SIGPIPE), 0);
    ASSERT_TRUE(program->settleFrames()) << "a broken pipe ended or stopped the program";
    ASSERT_EQ(::kill(program->processId(), SIGHUP), 0);
    EXPECT_EQ(program->wait(StepTimeoutMs), 0) << "SIGHUP must end the program as SIGTERM does";
    EXPECT_GE(program->findTrace("quit"), 0) << "the stop sequence did not run";
    const CamsimResult after = program->camsim({"--status"});
    EXPECT_EQ(after.gameActive, 0) << "the ring still says a game is running";
    EXPECT_FALSE(installation.exists(installation.programPath("Log.html")));
}

TEST_F(ShutdownTest, AShotWrittenBeforeTheFirstFrameIsNeverDelivered)
{
    // A shot on the title screen's Start button, waiting in the ring before
    // the program runs: were it delivered it would start a drill.
    const Layout title(installation.programDir(), "MainMenu.xml");
    const Rect start = title.control("Start");
    const CamsimResult early = program->camsim({std::to_string(static_cast<int>(start.centreX())) + "," +
                                                std::to_string(static_cast<int>(start.centreY()))});
    ASSERT_EQ(early.status, 0) << early.output;
    ASSERT_EQ(program->camsim({"--status"}).writeIndex, 1);

    ASSERT_NO_FATAL_FAILURE(startToMenu());
    // Ring indices reset at start-up; give the program frames to misuse it.
    const CamsimResult status = program->camsim({"--status"});
    EXPECT_EQ(status.writeIndex, 0);
    EXPECT_EQ(status.readIndex, 0);
    const CamsimResult probe = program->camsim({"--wait-drained", "--timeout", "10000", "-100,-100"});
    ASSERT_EQ(probe.status, 0) << "the program stopped reading its ring: " << probe.output;

    EXPECT_GE(program->waitForTrace("click -100 -100", StepTimeoutMs), 0)
        << "the later shot was not delivered";
    EXPECT_LT(program->findTrace("screen InDrill"), 0) << "the early shot started a drill";
    EXPECT_LT(program->findTrace("click " + std::to_string(static_cast<int>(start.centreX()))), 0)
        << "the early shot was delivered as a click";
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(ShutdownTest, LosingTheDisplayEndsTheProgramWithoutAMemoryFault)
{
    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_TRUE(program->killWindowClient());
    const int status = program->wait(StepTimeoutMs);
    EXPECT_NE(status, -1000) << "the program runs on without its display";
    const std::string output = program->standardError();
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}

} // namespace
} // namespace e2e
