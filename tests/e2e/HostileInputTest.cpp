// Input files that are damaged or never end do not stop the program from
// coming up: an INI file linked to a device that never ends counts as
// unreadable (the drill options fall back to their defaults, a translations
// file is reported in the log), and a damaged window icon is skipped without
// a word. A shot ring that another process cuts short or makes anew while the
// program runs is mended or opened again, and shots go on arriving.

#include "tests/e2e/harness/E2EFixture.h"

#include "os/Process.h"
#include "os/SharedMemory.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace e2e
{
namespace
{

namespace fs = std::filesystem;

struct HostileInputCase
{
    const char* name;
    const char* file;   // below the program folder
    bool endless;       // linked to /dev/zero; otherwise cut to half its length
    const char* logged; // the one line Log.html must hold, or nullptr for no log
};

class HostileInputTest : public ProgramTest, public ::testing::WithParamInterface<HostileInputCase>
{
};

TEST_P(HostileInputTest, TheProgramComesUpAndEndsNormally)
{
    const HostileInputCase& c = GetParam();
    const fs::path path = installation.programPath(c.file);
    fs::create_directories(path.parent_path());
    if (c.endless)
    {
        std::error_code ignored;
        fs::remove(path, ignored);
        fs::create_symlink("/dev/zero", path);
    }
    else
    {
        const std::string bytes = installation.read(path.string());
        ASSERT_GT(bytes.size(), 16u) << path;
        ASSERT_TRUE(installation.write(path.string(), bytes.substr(0, bytes.size() / 2)));
    }

    ASSERT_NO_FATAL_FAILURE(startToMenu());
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    const std::string log = installation.read(installation.programPath("Log.html"));
    if (c.logged == nullptr)
        EXPECT_TRUE(log.empty()) << log;
    else
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(program->standardError().find(fs::path(c.file).filename().string()), std::string::npos)
        << program->standardError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInputTest,
    ::testing::Values(HostileInputCase{"EndlessOptions", "Options/Options.ini", true, nullptr},
                      HostileInputCase{"EndlessTranslations", "Translations/Zero.ini", true,
                                       "Unable to load translations file Translations/Zero.ini"},
                      HostileInputCase{"DamagedIcon", "res/Textures/Icon.png", false, nullptr}),
    [](const ::testing::TestParamInfo<HostileInputCase>& info) { return std::string(info.param.name); });

class HostileRingTest : public ProgramTest
{
protected:
    // A shot at a point outside the window, read as a click on nothing: true
    // once the program has delivered it.
    bool delivered(int at)
    {
        const std::string point = std::to_string(at) + "," + std::to_string(at);
        const CamsimResult shot = program->camsim({"--quiet", "--wait-drained", "--timeout", "10000", point});
        const std::string click = "click " + std::to_string(at) + " " + std::to_string(at);
        return shot.status == 0 && program->waitForTrace(click, StepTimeoutMs) >= 0;
    }
};

TEST_F(HostileRingTest, ARingCutShortOrMadeAnewNeedsNoRestart)
{
    ASSERT_NO_FATAL_FAILURE(startToMenu());

    // Another process empties the block under the running program.
    std::unique_ptr<os::ChildProcess> cut =
        os::ChildProcess::start({"/usr/bin/truncate", "-s", "0", "/dev/shm" + program->shmName()});
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->wait(10000), 0);
    // Only the program grows it back (a camera opening it would too, so none
    // runs until then).
    const fs::path block = "/dev/shm" + program->shmName();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StepTimeoutMs);
    std::error_code error;
    while (fs::file_size(block, error) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fs::file_size(block, error), 336u) << "the program did not grow the block back";
    EXPECT_TRUE(delivered(-101)) << "no shot arrived after the block was cut short";

    // A camera process restarts: the old block's name goes, a new block
    // takes it.
    ASSERT_TRUE(os::SharedMemory::remove(program->shmName()));
    EXPECT_TRUE(delivered(-102)) << "the program never read the new block";
    EXPECT_EQ(program->camsim({"--status"}).gameActive, 1) << "the new block does not say a game runs";
    EXPECT_TRUE(delivered(-103));

    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    EXPECT_EQ(program->camsim({"--status"}).gameActive, 0) << "the new block was not handed back";
    const std::string log = installation.read(installation.programPath("Log.html"));
    for (const char* line : {"Camera interface cut short by another process; grown back",
                             "Camera interface made anew by the camera process; reading the new one."})
    {
        const size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged more than once: " << line;
    }
}

} // namespace
} // namespace e2e
