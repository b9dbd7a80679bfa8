// test-deps: drawdrill_camera drawdrill_shot drawdrill_os
// The road from a found shot to the drill, on a real shot ring read by the
// drill's own reader, with the clock in the test's hand (1000 ticks a
// second, so a tick is a millisecond): nothing for a drill that is not
// active, nothing stamped before it became active, no shot held back past
// 100 ms by a full ring, none written later than 250 ms after its stamp.
#include "camera/ShotDelivery.h"

#include "os/SharedMemory.h"
#include "shot/CameraInterface.h"

#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

namespace
{

struct Delivery : ::testing::Test
{
    std::string name =
        "/drawdrill-delivery-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device()());
    std::shared_ptr<CameraInterface> drill = CameraInterface::create(name);
    std::unique_ptr<shot::ShotWriter> writer = shot::ShotWriter::open(name);
    int64_t now = 10000;
    std::vector<std::string> notices;
    std::unique_ptr<camera::ShotDelivery> delivery;

    void SetUp() override
    {
        ASSERT_TRUE(drill && writer);
        delivery = std::make_unique<camera::ShotDelivery>(
            *writer, [this]() { return now; }, 1000, [this](const std::string& m) { notices.push_back(m); });
    }
    void TearDown() override { os::SharedMemory::remove(name); }

    std::vector<CameraShot> drain()
    {
        std::vector<CameraShot> shots;
        CameraShot shot;
        while (drill->readShot(&shot))
            shots.push_back(shot);
        return shots;
    }
    size_t countNotices(const std::string& part) const
    {
        size_t n = 0;
        for (const std::string& m : notices)
            n += m.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(Delivery, NoDrillActiveMeansNoShotAndADrillStartedLaterGetsOnlyItsOwn)
{
    delivery->add(1, 1, 7, now - 5);
    now += 30;
    delivery->deliver();
    EXPECT_TRUE(drain().empty()) << "a shot reached a ring no drill reads";
    EXPECT_EQ(delivery->notDelivered(), 1);
    EXPECT_EQ(countNotices("gameActive 0"), 1u);

    // The drill starts; a shot stamped before this process could see it is
    // not the drill's, one stamped after is.
    drill->setGameActive(true);
    now += 20;
    const int64_t seen = now;
    delivery->add(2, 2, 7, seen - 10); // detected late, stamped before
    delivery->add(3, 3, 7, seen + 5);
    now += 10;
    delivery->deliver();
    const std::vector<CameraShot> shots = drain();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].x, 3.0f);
    EXPECT_EQ(shots[0].time, seen + 5);
    EXPECT_EQ(delivery->delivered(), 1);
    EXPECT_EQ(delivery->notDelivered(), 2);

    // The drill ends: nothing more, and it is said once.
    drill->setGameActive(false);
    for (int i = 0; i < 3; ++i)
    {
        now += 10;
        delivery->add(4, 4, 7, now);
        delivery->deliver();
    }
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(delivery->notDelivered(), 5);
    EXPECT_EQ(countNotices("gameActive 0"), 2u) << "told once per spell, not once per shot";
}

TEST_F(Delivery, AFullRingDropsWhatItCannotTakeWithinAHundredMillisecondsAndFramesGoOn)
{
    drill->setGameActive(true);
    delivery->deliver();
    for (int i = 0; i < 15; ++i)
    {
        now += 1;
        delivery->add(static_cast<float>(i), 0, 0, now);
    }
    EXPECT_EQ(delivery->delivered(), 15);
    // The sixteenth waits, without holding up the caller.
    now += 1;
    const int64_t stamp = now;
    delivery->add(99, 0, 0, stamp);
    EXPECT_EQ(delivery->waiting(), 1u);
    now += 99;
    delivery->deliver();
    EXPECT_EQ(delivery->waiting(), 1u) << "dropped before its 100 ms were up";
    now += 1;
    delivery->deliver();
    EXPECT_EQ(delivery->waiting(), 0u);
    EXPECT_EQ(delivery->droppedFull(), 1);
    // More shots in the same spell are dropped alike and said no more.
    for (int i = 0; i < 3; ++i)
    {
        delivery->add(50, 0, 0, now);
        now += 100;
        delivery->deliver();
    }
    EXPECT_EQ(delivery->droppedFull(), 4);
    EXPECT_EQ(countNotices("stayed full"), 1u);

    // The drill reads: the next shot goes in at once.
    EXPECT_EQ(drain().size(), 15u);
    delivery->add(7, 7, 0, now);
    const std::vector<CameraShot> after = drain();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].x, 7.0f);
    EXPECT_EQ(countNotices("takes shots again"), 1u);
}

TEST_F(Delivery, AShotIsNeverWrittenMoreThanAQuarterSecondAfterItsStamp)
{
    drill->setGameActive(true);
    delivery->deliver();
    now += 60000; // the drill has been active for a minute
    struct Case
    {
        int64_t ageMs;
        bool written;
    };
    for (const Case c :
         {Case{0, true}, Case{249, true}, Case{250, true}, Case{251, false}, Case{17000, false}})
    {
        delivery->add(1, 1, 0, now - c.ageMs);
        EXPECT_EQ(drain().size(), c.written ? 1u : 0u) << c.ageMs << " ms old";
    }
    EXPECT_EQ(delivery->droppedLate(), 2);
    EXPECT_EQ(countNotices("was dropped"), 1u);

    // A shot that waits for room ages meanwhile: once past the limit it is
    // dropped as late, though the ring would take it now.
    for (int i = 0; i < 15; ++i)
        delivery->add(0, 0, 0, now);
    delivery->add(5, 5, 0, now - 200);
    EXPECT_EQ(delivery->waiting(), 1u);
    now += 60;
    drain();
    delivery->deliver();
    EXPECT_EQ(delivery->droppedLate(), 3);
    EXPECT_TRUE(drain().empty());

    // A fast replay's stamps are no clock: they are never aged.
    delivery->setAgeLimited(false);
    delivery->add(6, 6, 0, now - 5000);
    EXPECT_EQ(drain().size(), 1u);
}

} // namespace
