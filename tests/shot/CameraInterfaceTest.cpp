#include "shot/CameraInterface.h"
#include "shot/ShotRing.h"

#include "os/Clock.h"
#include "os/Process.h"
#include "os/SharedMemory.h"
#include "tests/support/CounterRate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

const std::string CAMSIM = std::string(DRAWDRILL_TOOLS_DIR) + "/camsim" + DRAWDRILL_EXE_SUFFIX;

// Each test has a block of its own, so tests may run in parallel.
struct ShotRing : ::testing::Test
{
    std::string name = "/drawdrill-ring-" + std::to_string(std::random_device()());
    void TearDown() override { os::SharedMemory::remove(name); }

    // A second, raw view of the block: what the camera process sees.
    shot::ShotRingBlock* rawBlock()
    {
        if (!raw_)
            raw_ = os::SharedMemory::openOrCreate(name, shot::RING_BYTES);
        return raw_ ? static_cast<shot::ShotRingBlock*>(raw_->data()) : nullptr;
    }

    std::unique_ptr<os::ChildProcess> camsim(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {CAMSIM, "--name", name});
        return os::ChildProcess::start(arguments);
    }

    // camsim's "shot n x=.. y=.. time=T index=i" line.
    static int64_t stampOf(const std::string& line)
    {
        size_t at = line.find("time=");
        return at == std::string::npos ? -1 : std::stoll(line.substr(at + 5));
    }

private:
    std::unique_ptr<os::SharedMemory> raw_;
};

TEST_F(ShotRing, CreatedBlockStartsEmptyAndInactive)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isMapped());
    EXPECT_EQ(camera->readIndex(), 0);
    EXPECT_EQ(camera->writeIndex(), 0);
    EXPECT_FALSE(camera->isGameActive());
    float x = 7, y = 7;
    uint32_t aux = 7;
    int64_t time = 7;
    EXPECT_FALSE(camera->readShot(&x, &y, &aux, &time));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(time, 7);
}

TEST_F(ShotRing, OpenedBlockIsLeftAsTheCameraMadeItUntilReset)
{
    shot::ShotRingBlock* block = rawBlock();
    ASSERT_NE(block, nullptr);
    block->shotX[3] = 11;
    block->readIndex = 3;
    block->writeIndex = 4;
    block->gameActive = 1;

    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->readIndex(), 3);
    EXPECT_EQ(camera->writeIndex(), 4);
    EXPECT_TRUE(camera->isGameActive());

    // What start-up does: shots written before the game ran are never delivered.
    camera->setGameActive(true);
    camera->resetIndices();
    CameraShot shot;
    EXPECT_FALSE(camera->readShot(&shot));
    EXPECT_EQ(block->readIndex, 0);
    EXPECT_EQ(block->writeIndex, 0);
    camera->setGameActive(false);
    EXPECT_EQ(block->gameActive, 0);
}

TEST_F(ShotRing, ShotsFromTheSimulatorArriveOldestFirstWithTheirStamps)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    int64_t before = 0;
    ASSERT_TRUE(os::queryPerformanceCounter(before));

    std::unique_ptr<os::ChildProcess> writer = camsim({"--aux", "77", "10,20", "30.5,40.25", "-1,719,5"});
    ASSERT_TRUE(writer);
    std::vector<int64_t> stamps;
    std::string line;
    while (writer->readLine(line, 10000))
        stamps.push_back(stampOf(line));
    ASSERT_EQ(writer->wait(10000), 0);
    ASSERT_EQ(stamps.size(), 3u);

    struct Expected
    {
        float x, y;
    } expected[] = {{10, 20}, {30.5f, 40.25f}, {-1, 719}};
    for (size_t i = 0; i < 3; ++i)
    {
        CameraShot shot;
        ASSERT_TRUE(camera->readShot(&shot)) << "shot " << i;
        EXPECT_EQ(shot.x, expected[i].x);
        EXPECT_EQ(shot.y, expected[i].y);
        EXPECT_EQ(shot.aux, 77u);
        EXPECT_EQ(shot.time, stamps[i]) << "the stamp the simulator printed";
        EXPECT_GE(shot.time, before) << "stamps come from the same clock as ours";
    }
    EXPECT_GE(stamps[2] - stamps[1], 5 * testsupport::counterTicksPerSecond() / 1000)
        << "the 5 ms pause came before the third shot";
    CameraShot none;
    EXPECT_FALSE(camera->readShot(&none));
}

TEST_F(ShotRing, ReadIndexWrapsAfterTheLastEntry)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    shot::ShotRingBlock* block = rawBlock();
    block->readIndex = 14;
    block->writeIndex = 14;
    std::unique_ptr<os::ChildProcess> writer = camsim({"--quiet", "1,1", "2,2", "3,3"});
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->wait(10000), 0);
    EXPECT_EQ(camera->writeIndex(), 1);

    std::vector<float> xs;
    std::vector<int32_t> indices;
    CameraShot shot;
    while (camera->readShot(&shot))
    {
        xs.push_back(shot.x);
        indices.push_back(camera->readIndex());
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(indices, (std::vector<int32_t>{15, 0, 1}));
}

TEST_F(ShotRing, AFullRingHoldsFifteenAndTheWriterWaitsForTheReader)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    std::vector<std::string> arguments;
    for (int i = 0; i < 20; ++i)
        arguments.push_back(std::to_string(i) + ",0");
    std::unique_ptr<os::ChildProcess> writer = camsim(arguments);
    ASSERT_TRUE(writer);

    std::string line;
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(writer->readLine(line, 10000)) << "shot " << i << " was not written";
    EXPECT_FALSE(writer->readLine(line, 300)) << "a sixteenth unread shot was written: " << line;
    EXPECT_EQ(camera->writeIndex(), 15);
    EXPECT_EQ(camera->readIndex(), 0);

    // Reading makes room; the writer goes on where it stopped.
    std::vector<float> xs;
    CameraShot shot;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (xs.size() < 20 && std::chrono::steady_clock::now() < deadline)
    {
        if (camera->readShot(&shot))
            xs.push_back(shot.x);
        else if (writer->wait(0) >= 0 && camera->readIndex() == camera->writeIndex())
            break;
    }
    EXPECT_EQ(writer->wait(10000), 0);
    ASSERT_EQ(xs.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(xs[i], static_cast<float>(i)) << "shots out of order or lost";
}

TEST_F(ShotRing, IndicesOutsideTheRingNeverAddressAnEntry)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    shot::ShotRingBlock* block = rawBlock();
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < shot::RING_ENTRIES; ++i)
        block->shotX[i] = static_cast<float>(i);

    struct Case
    {
        int32_t read, write;
        bool delivered;
        int32_t readAfter; // readIndex once the call returns
    } cases[] = {
        {0, 16, false, 0}, // a bad writeIndex: nothing, and the block is left alone
        {0, -1, false, 0}, {0, 0x7fffffff, false, 0},
        {16, 3, false, 3}, // a bad readIndex: resynchronised to "empty"
        {-5, 3, false, 3}, {static_cast<int32_t>(0x80000000), 9, false, 9},
        {15, 0, true, 0}, // the valid edge still works
    };
    for (const Case& c : cases)
    {
        block->readIndex = c.read;
        block->writeIndex = c.write;
        CameraShot shot;
        shot.x = -100;
        EXPECT_EQ(camera->readShot(&shot), c.delivered) << c.read << "/" << c.write;
        EXPECT_EQ(block->readIndex, c.readAfter) << c.read << "/" << c.write;
        EXPECT_EQ(block->writeIndex, c.write) << "writeIndex belongs to the camera";
        EXPECT_EQ(shot.x, c.delivered ? 15.0f : -100.0f);
    }

    // After the resynchronisation the next shot written is the next delivered.
    block->readIndex = 99;
    block->writeIndex = 5;
    CameraShot shot;
    EXPECT_FALSE(camera->readShot(&shot));
    std::unique_ptr<os::ChildProcess> writer = camsim({"--quiet", "42,43"});
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->wait(10000), 0);
    ASSERT_TRUE(camera->readShot(&shot));
    EXPECT_EQ(shot.x, 42);
    EXPECT_EQ(shot.y, 43);
}

// A POSIX block can be cut short or replaced under its name while mapped; a
// Windows mapping keeps its size and its name while any handle is open.
#if !defined(_WIN32)
TEST_F(ShotRing, ABlockCutShortByAnotherProcessIsGrownBackAndReadOn)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    camera->setGameActive(true);
    std::unique_ptr<os::ChildProcess> writer = camsim({"--quiet", "1,2"});
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->wait(10000), 0);

    std::unique_ptr<os::ChildProcess> cut =
        os::ChildProcess::start({"/usr/bin/truncate", "-s", "0", "/dev/shm" + name});
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->wait(10000), 0);
    EXPECT_EQ(camera->writeIndex(), -1) << "a block cut short is not touched outside a drain";
    EXPECT_FALSE(camera->isGameActive());

    // Reading now would fault; the check before the drain grows it back.
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::Regrown);
    CameraShot shot;
    EXPECT_FALSE(camera->readShot(&shot)) << "the shot went with the block's contents";
    EXPECT_TRUE(camera->isGameActive()) << "a running game marks the regrown block again";
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::None);

    writer = camsim({"--quiet", "--wait-active", "--timeout", "10000", "5,6"});
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->wait(10000), 0);
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::None);
    ASSERT_TRUE(camera->readShot(&shot));
    EXPECT_EQ(shot.x, 5);
    EXPECT_EQ(shot.y, 6);

    // Cut short after the check, in the middle of a drain: the read finds
    // nothing instead of faulting, and the next check mends the block.
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::None);
    cut = os::ChildProcess::start({"/usr/bin/truncate", "-s", "0", "/dev/shm" + name});
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->wait(10000), 0);
    EXPECT_FALSE(camera->readShot(&shot));
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::Regrown);
    writer = camsim({"--quiet", "--wait-active", "--timeout", "10000", "9,10"});
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->wait(10000), 0);
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::None);
    ASSERT_TRUE(camera->readShot(&shot)) << "the block was not mapped again after the fault";
    EXPECT_EQ(shot.x, 9);
}

TEST_F(ShotRing, ABlockMadeAnewByARestartedCameraIsReadWithoutARestart)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    camera->setGameActive(true);
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::None);

    // The old camera process removes the name; the new one makes a block of
    // its own under it and writes a shot there.
    ASSERT_TRUE(os::SharedMemory::remove(name));
    std::unique_ptr<os::ChildProcess> writer = camsim({"--quiet", "7,8"});
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->wait(10000), 0);

    // The name is looked at every NAME_CHECK_INTERVAL_MS, so a few drains
    // may pass before the new block is found.
    CameraInterface::BlockRepair repair = CameraInterface::BlockRepair::None;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(4 * CameraInterface::NAME_CHECK_INTERVAL_MS);
    while (repair == CameraInterface::BlockRepair::None && std::chrono::steady_clock::now() < deadline)
    {
        repair = camera->checkBlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(repair, CameraInterface::BlockRepair::Reopened);
    CameraShot shot;
    ASSERT_TRUE(camera->readShot(&shot)) << "the shot in the new block was not read";
    EXPECT_EQ(shot.x, 7);
    EXPECT_EQ(shot.y, 8);
    EXPECT_EQ(camera->checkBlock(), CameraInterface::BlockRepair::None);

    std::unique_ptr<os::ChildProcess> status = camsim({"--quiet", "--status"});
    ASSERT_TRUE(status);
    std::string line;
    ASSERT_TRUE(status->readLine(line, 10000));
    EXPECT_EQ(line, "readIndex=1 writeIndex=1 gameActive=1") << "the new camera sees the game running";
    ASSERT_EQ(status->wait(10000), 0);
}
#endif

TEST_F(ShotRing, MissingOutputsReadNothing)
{
    std::shared_ptr<CameraInterface> camera = CameraInterface::create(name);
    ASSERT_TRUE(camera);
    shot::ShotRingBlock* block = rawBlock();
    block->writeIndex = 1;
    float x, y;
    uint32_t aux;
    int64_t time;
    EXPECT_FALSE(camera->readShot(nullptr, &y, &aux, &time));
    EXPECT_FALSE(camera->readShot(&x, nullptr, &aux, &time));
    EXPECT_FALSE(camera->readShot(&x, &y, nullptr, &time));
    EXPECT_FALSE(camera->readShot(&x, &y, &aux, nullptr));
    EXPECT_FALSE(camera->readShot(nullptr));
    EXPECT_EQ(block->readIndex, 0) << "a refused read consumed the shot";
    EXPECT_TRUE(camera->readShot(&x, &y, &aux, &time));
}

TEST(ShotRingName, EnvironmentOverridesTheDefault)
{
    // Read in a child so this process's environment stays as it is.
    std::string name = "drawdrill-env-" + std::to_string(std::random_device()());
    // The name as the program completes it: a slash in front where block
    // names have one. The block is held open across the writer's run: a
    // Windows mapping ends with its last handle.
    const std::string block = std::string(shot::DEFAULT_RING_NAME[0] == '/' ? "/" : "") + name;
    std::unique_ptr<os::SharedMemory> held = os::SharedMemory::openOrCreate(block, shot::RING_BYTES);
    ASSERT_TRUE(held);
    std::unique_ptr<os::ChildProcess> writer =
        os::ChildProcess::start({CAMSIM, "--quiet", "--status", "5,6"}, {{"DRAWDRILL_SHM_NAME", name}});
    ASSERT_TRUE(writer);
    std::string status;
    ASSERT_TRUE(writer->readLine(status, 10000));
    ASSERT_EQ(writer->wait(10000), 0);
    EXPECT_EQ(status, "readIndex=0 writeIndex=1 gameActive=0");

    std::shared_ptr<CameraInterface> camera = CameraInterface::create(block);
    ASSERT_TRUE(camera);
    CameraShot shot;
    ASSERT_TRUE(camera->readShot(&shot)) << "the simulator wrote into another block";
    EXPECT_EQ(shot.x, 5);
    os::SharedMemory::remove(block);

    if (std::getenv("DRAWDRILL_SHM_NAME") == nullptr)
    {
#if defined(_WIN32)
        EXPECT_EQ(shot::ringName(), "CameraInterfaceHandle") << "the name the camera process opens";
#else
        EXPECT_EQ(shot::ringName(), "/CameraInterfaceHandle") << "the name the camera process opens";
#endif
    }
}

} // namespace
