// A second start of the drill on a PC where one runs: it says so and ends
// with status 0 before it opens the shot ring or writes a file, so the
// running drill keeps every camera shot.

#include "os/InstanceLock.h"
#include "tests/e2e/harness/E2EFixture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace e2e
{
namespace
{

class SingleInstanceTest : public ProgramTest
{
protected:
    bool ringExists() const
    {
        const int block = shm_open(program->shmName().c_str(), O_RDONLY, 0);
        if (block < 0)
            return false;
        close(block);
        return true;
    }
};

TEST_F(SingleInstanceTest, ASecondStartEndsWithZeroAndTouchesNeitherRingNorFiles)
{
    // The lock a running drill holds beside the program.
    os::InstanceLock::Outcome outcome = os::InstanceLock::Outcome::Unavailable;
    std::unique_ptr<os::InstanceLock> running =
        os::InstanceLock::claim(program->shmName(), installation.programDir(), outcome);
    ASSERT_EQ(outcome, os::InstanceLock::Outcome::Claimed);

    ASSERT_TRUE(program->start({"TestMode"}));
    EXPECT_EQ(program->wait(StepTimeoutMs), 0) << "the second start did not end with status 0";
    EXPECT_NE(program->standardError().find("drawdrill is already running"), std::string::npos)
        << program->standardError();
    EXPECT_FALSE(ringExists()) << "the second start made the shot ring";
    EXPECT_FALSE(installation.exists(installation.programPath("Log.html")));
    EXPECT_FALSE(installation.exists(installation.programPath("Options")));
    EXPECT_LT(program->findTrace("screen"), 0) << "the second start showed a screen";

    running.reset();
    startToMenu();
    quitFromMenu();
}

TEST_F(SingleInstanceTest, TheRunningDrillKeepsItsRingAfterASecondStart)
{
    startToMenu();
    Program second(installation, display, program->shmName());
    ASSERT_TRUE(second.start({"TestMode"}));
    EXPECT_EQ(second.wait(StepTimeoutMs), 0);
    EXPECT_NE(second.standardError().find("drawdrill is already running"), std::string::npos)
        << second.standardError();

    // A second drill that had opened the ring would have cleared its active
    // flag on the way out, and the camera would wait for a game.
    const Rect options = titleLayout().control("Options");
    const size_t before = program->trace().size();
    const CamsimResult shot = program->camsim({"--wait-active", "--timeout", "3000",
                                               std::to_string(program->toWindowX(options.centreX())) + "," +
                                                   std::to_string(program->toWindowY(options.centreY()))});
    EXPECT_EQ(shot.status, 0) << shot.output;
    EXPECT_GE(program->waitForTrace("screen OptionsMenu", StepTimeoutMs, before), 0)
        << "the running drill did not take the camera's shot";
}

} // namespace
} // namespace e2e
