// test-deps: drawdrill_shot drawdrill_os
// The writer every shot-writing program shares, against the reader the drill
// uses, on a real shared-memory block (two mappings, as two processes have).
#include "shot/ShotWriter.h"

#include "os/SharedMemory.h"
#include "shot/CameraInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace
{

struct ShotWriterTest : ::testing::Test
{
    std::string name = "/drawdrill-writer-" + std::to_string(std::random_device()());
    void TearDown() override { os::SharedMemory::remove(name); }
};

TEST_F(ShotWriterTest, ShotsReachTheReaderInOrderWithEveryField)
{
    std::shared_ptr<CameraInterface> reader = CameraInterface::create(name);
    std::unique_ptr<shot::ShotWriter> writer = shot::ShotWriter::open(name);
    ASSERT_TRUE(reader && writer);
    // Past the end of the ring twice, reading as it goes.
    for (int i = 0; i < 40; ++i)
    {
        int entry = -1;
        ASSERT_EQ(writer->write(static_cast<float>(i) + 0.5f, 2.0f * i, 1000u + i, 1000000LL * i, 0, &entry),
                  shot::ShotWriter::Result::Written);
        EXPECT_EQ(entry, i % 16);
        CameraShot shot;
        ASSERT_TRUE(reader->readShot(&shot));
        EXPECT_EQ(shot.x, static_cast<float>(i) + 0.5f);
        EXPECT_EQ(shot.y, 2.0f * i);
        EXPECT_EQ(shot.aux, 1000u + i);
        EXPECT_EQ(shot.time, 1000000LL * i);
        EXPECT_FALSE(reader->readShot(&shot)) << "one write, one shot";
    }
}

TEST_F(ShotWriterTest, ASecondWriterOnTheSameRingIsRefusedUntilTheFirstIsGone)
{
    std::unique_ptr<shot::ShotWriter> first = shot::ShotWriter::open(name);
    ASSERT_TRUE(first);
    long otherWriter = 0;
    EXPECT_FALSE(shot::ShotWriter::open(name, &otherWriter)) << "two writers would count every pulse twice";
    EXPECT_GT(otherWriter, 0) << "the refused writer is not told who holds the ring";
    // The reader is no writer: the drill opens the ring beside its writer.
    EXPECT_TRUE(CameraInterface::create(name));
    first.reset();
    EXPECT_TRUE(shot::ShotWriter::open(name, &otherWriter));
    EXPECT_EQ(otherWriter, -1);
}

TEST_F(ShotWriterTest, AFullRingIsWaitedOnAnnouncedAfterAHundredMillisecondsAndNeverOverrun)
{
    std::unique_ptr<shot::ShotWriter> writer = shot::ShotWriter::open(name);
    ASSERT_TRUE(writer);
    std::vector<std::string> notices;
    writer->setNotice([&](const std::string& message) { notices.push_back(message); });
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(writer->write(1, 1, 0, i, 0), shot::ShotWriter::Result::Written);
    EXPECT_EQ(writer->unread(), 15);

    // A short timeout gives up before the notice, leaving the ring as it was.
    EXPECT_EQ(writer->write(9, 9, 0, 99, 50), shot::ShotWriter::Result::Full);
    EXPECT_TRUE(notices.empty()) << "announced before 100 ms had passed";
    EXPECT_EQ(writer->writeIndex(), 15);
    EXPECT_EQ(writer->readIndex(), 0) << "the writer moved the reader's index";

    EXPECT_EQ(writer->write(9, 9, 0, 99, 250), shot::ShotWriter::Result::Full);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("full"), std::string::npos) << notices[0];

    // The game reads one shot while the writer waits: the wait ends and the
    // new shot takes the free entry.
    std::shared_ptr<CameraInterface> reader = CameraInterface::create(name);
    ASSERT_TRUE(reader);
    std::thread game(
        [&]()
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            CameraShot shot;
            reader->readShot(&shot);
        });
    int entry = -1;
    EXPECT_EQ(writer->write(7, 7, 0, 77, 5000, &entry), shot::ShotWriter::Result::Written);
    game.join();
    EXPECT_EQ(entry, 15);
    EXPECT_EQ(writer->writeIndex(), 0);
    EXPECT_EQ(writer->unread(), 15);
    EXPECT_GT(writer->fullWaitMs(), 100.0);
}

TEST_F(ShotWriterTest, AGameResetDuringTheWaitFreesTheRing)
{
    std::unique_ptr<shot::ShotWriter> writer = shot::ShotWriter::open(name);
    std::unique_ptr<os::SharedMemory> game = os::SharedMemory::openOrCreate(name, shot::RING_BYTES);
    ASSERT_TRUE(writer && game);
    auto* block = static_cast<shot::ShotRingBlock*>(game->data());
    block->readIndex = 4;
    block->writeIndex = 3;
    std::thread reset(
        [&]()
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            shot::storeRelease(block->writeIndex, 0);
            shot::storeRelease(block->readIndex, 0);
        });
    int entry = -1;
    EXPECT_EQ(writer->write(5, 6, 0, 1, 5000, &entry), shot::ShotWriter::Result::Written);
    reset.join();
    EXPECT_EQ(entry, 0) << "wrote where the index stood before the reset";
    EXPECT_EQ(block->writeIndex, 1);
    EXPECT_EQ(block->shotX[0], 5.0f);
}

} // namespace
