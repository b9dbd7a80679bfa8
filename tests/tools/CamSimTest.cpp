// The simulator's command line as operators and tests use it; the ring
// protocol itself is exercised against the reader in tests/shot.
#include "os/Process.h"
#include "os/SharedMemory.h"
#include "shot/ShotRing.h"
#include "shot/ShotWriter.h"
#include "tests/support/CounterRate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{

const std::string CAMSIM = std::string(DRAWDRILL_TOOLS_DIR) + "/camsim" + DRAWDRILL_EXE_SUFFIX;

struct CamSim : ::testing::Test
{
    std::string name = "/drawdrill-camsim-" + std::to_string(std::random_device()());
    std::unique_ptr<os::SharedMemory> memory;
    shot::ShotRingBlock* block = nullptr;

    void SetUp() override
    {
        memory = os::SharedMemory::openOrCreate(name, shot::RING_BYTES);
        ASSERT_TRUE(memory);
        block = static_cast<shot::ShotRingBlock*>(memory->data());
    }
    void TearDown() override { os::SharedMemory::remove(name); }

    struct Run
    {
        int status = -1;
        std::vector<std::string> lines;
    };

    Run run(std::vector<std::string> arguments, const std::string& input = "", bool withName = true)
    {
        if (withName)
            arguments.insert(arguments.begin(), {"--name", name});
        arguments.insert(arguments.begin(), CAMSIM);
        Run result;
        std::unique_ptr<os::ChildProcess> child = os::ChildProcess::start(arguments);
        if (!child)
            return result;
        child->write(input);
        child->closeInput();
        std::string line;
        while (child->readLine(line, 10000))
            result.lines.push_back(line);
        result.status = child->wait(10000);
        return result;
    }
};

TEST_F(CamSim, HelpDescribesTheShotForms)
{
    Run help = run({"--help"}, "", false);
    EXPECT_EQ(help.status, 0);
    ASSERT_FALSE(help.lines.empty());
    EXPECT_EQ(help.lines[0], "Usage: camsim [options] [X,Y[,DELAY_MS] ...]");
    // The default it names is the ring this system's camera process opens:
    // no leading slash on Windows.
    const std::string expected = std::string("else ") + shot::DEFAULT_RING_NAME + ")";
    bool named = false;
    for (const std::string& line : help.lines)
        named = named || line.find(expected) != std::string::npos;
    EXPECT_TRUE(named) << "no line of the help says \"" << expected << "\"";
}

TEST_F(CamSim, BadArgumentsAreRefusedBeforeAnythingIsWritten)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"10"},    {"10,x"},        {"1,2,3,4"},           {"1,2,-5"},
        {"nan,1"},   {"--aux"}, {"--aux", "-1"}, {"--timeout", "soon"}, {"1,2", "oops"},
    };
    for (const auto& arguments : cases)
    {
        Run result = run(arguments);
        EXPECT_EQ(result.status, 1) << arguments.back();
        EXPECT_EQ(block->writeIndex, 0) << arguments.back();
    }
}

TEST_F(CamSim, ReadsShotsFromStandardInputAfterTheCommandLine)
{
    Run result = run({"--stdin", "--status", "1,2"}, "# header comment\n"
                                                     "\n"
                                                     "3 4\n"
                                                     "5.5, 6.5, 20   # with a pause\n"
                                                     "7\t8\r\n");
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.lines.size(), 5u);
    EXPECT_EQ(result.lines[0].rfind("shot 1 x=1 y=2 time=", 0), 0u) << result.lines[0];
    EXPECT_EQ(result.lines[2].rfind("shot 3 x=5.5 y=6.5 time=", 0), 0u) << result.lines[2];
    EXPECT_EQ(result.lines[4], "readIndex=0 writeIndex=4 gameActive=0");
    float xs[] = {1, 3, 5.5f, 7};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block->shotX[i], xs[i]);
    EXPECT_GE(block->shotTime[2] - block->shotTime[1], 20 * testsupport::counterTicksPerSecond() / 1000)
        << "the pause comes before its shot";

    Run bad = run({"--stdin"}, "1 2\nnot a shot\n3 4\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(block->writeIndex, 5) << "the good line before the bad one is written, none after";
}

TEST_F(CamSim, ResetZeroesBothIndicesAndAuxIsCarried)
{
    block->readIndex = 9;
    block->writeIndex = 12;
    Run result = run({"--reset", "--aux", "4294967295", "--quiet", "100,200"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(block->readIndex, 0);
    EXPECT_EQ(block->writeIndex, 1);
    EXPECT_EQ(block->shotAux[0], 0xFFFFFFFFu);
    EXPECT_EQ(block->shotY[0], 200);
}

TEST_F(CamSim, WaitsTimeOutWithStatusThree)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run({"--wait-active", "--timeout", "100", "1,1"}).status, 3);
    EXPECT_EQ(block->writeIndex, 0) << "written before the game was active";

    block->readIndex = 5;
    block->writeIndex = 4;
    EXPECT_EQ(run({"--timeout", "100", "1,1"}).status, 3) << "wrote into a full ring";
    EXPECT_EQ(block->writeIndex, 4);

    block->readIndex = 0;
    block->writeIndex = 0;
    EXPECT_EQ(run({"--wait-drained", "--timeout", "100", "1,1"}).status, 3);
    EXPECT_EQ(block->writeIndex, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    block->gameActive = 1;
    EXPECT_EQ(run({"--wait-active", "--timeout", "5000", "--quiet", "1,1"}).status, 0);
    EXPECT_EQ(block->writeIndex, 2);
}

TEST_F(CamSim, AnIndexOutsideTheRingIsStartedAfresh)
{
    block->writeIndex = 40;
    ASSERT_EQ(run({"--quiet", "9,9"}).status, 0);
    EXPECT_EQ(block->shotX[0], 9);
    EXPECT_EQ(block->writeIndex, 1);
}

} // namespace

namespace
{

TEST_F(CamSim, ARingAnotherProcessWritesIsLeftAloneWithStatusTwo)
{
    std::unique_ptr<shot::ShotWriter> camera = shot::ShotWriter::open(name);
    ASSERT_TRUE(camera);
    EXPECT_EQ(run({"100,100"}).status, 2);
    EXPECT_EQ(block->writeIndex, 0) << "a second writer wrote into the ring";
    camera.reset();
    EXPECT_EQ(run({"100,100"}).status, 0);
    EXPECT_EQ(block->writeIndex, 1);
}

} // namespace
