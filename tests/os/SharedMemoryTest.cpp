// test-backend: posix
#include "os/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

struct SharedBlock : ::testing::Test
{
    std::string name = "/drawdrill-shm-test-" + std::to_string(std::random_device()());
    void TearDown() override { os::SharedMemory::remove(name); }
};

TEST_F(SharedBlock, TwoMappingsSeeEachOthersWrites)
{
    std::unique_ptr<os::SharedMemory> first = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->created());
    EXPECT_EQ(first->size(), 336u);
    const unsigned char* bytes = static_cast<const unsigned char*>(first->data());
    for (size_t i = 0; i < 336; ++i)
        ASSERT_EQ(bytes[i], 0) << "a new block starts zeroed, byte " << i;

    std::unique_ptr<os::SharedMemory> second = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->created());
    EXPECT_NE(first->data(), second->data());

    std::memcpy(first->data(), "from first", 11);
    EXPECT_STREQ(static_cast<const char*>(second->data()), "from first");
    std::memcpy(static_cast<char*>(second->data()) + 300, "back", 5);
    EXPECT_STREQ(static_cast<const char*>(first->data()) + 300, "back");

    // Closing one mapping leaves the block to the other.
    first.reset();
    EXPECT_STREQ(static_cast<const char*>(second->data()), "from first");
}

TEST_F(SharedBlock, AnUnsizedBlockIsGrownBeforeMapping)
{
    // The state a creator leaves between making the name and sizing it.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);

    std::unique_ptr<os::SharedMemory> block = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->created());
    // Touching the last byte would fault if the block were still empty.
    static_cast<volatile char*>(block->data())[335] = 7;
    EXPECT_EQ(static_cast<char*>(block->data())[335], 7);
}

TEST_F(SharedBlock, RemovedNameGivesAFreshBlock)
{
    std::unique_ptr<os::SharedMemory> old = os::SharedMemory::openOrCreate(name, 64);
    ASSERT_TRUE(old);
    static_cast<char*>(old->data())[0] = 'x';
    EXPECT_TRUE(os::SharedMemory::remove(name));
    EXPECT_FALSE(os::SharedMemory::remove(name));
    std::unique_ptr<os::SharedMemory> fresh = os::SharedMemory::openOrCreate(name, 64);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->created());
    EXPECT_EQ(static_cast<char*>(fresh->data())[0], 0);
    EXPECT_EQ(static_cast<char*>(old->data())[0], 'x') << "the old mapping keeps its block";
}

TEST_F(SharedBlock, ABlockCutShortOrNamedAnewIsNoticed)
{
    std::unique_ptr<os::SharedMemory> block = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->coversMapping());
    EXPECT_FALSE(block->nameMovedOn());
    static_cast<char*>(block->data())[0] = 'x';

    // Cut short through another descriptor, as another process would.
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 100), 0);
    close(fd);
    EXPECT_FALSE(block->coversMapping());
    EXPECT_TRUE(block->restoreSize());
    EXPECT_TRUE(block->coversMapping());
    // Touching the last byte would fault if the block were still short.
    static_cast<volatile char*>(block->data())[335] = 7;
    EXPECT_EQ(static_cast<char*>(block->data())[0], 'x') << "the part that stayed keeps its bytes";

    ASSERT_TRUE(os::SharedMemory::remove(name));
    EXPECT_FALSE(block->nameMovedOn()) << "a name that names nothing has not moved on";
    std::unique_ptr<os::SharedMemory> fresh = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(block->nameMovedOn());
    EXPECT_FALSE(fresh->nameMovedOn());
}

TEST_F(SharedBlock, ATouchOfABlockCutToNothingReadsZeroUntilItIsMappedAgain)
{
    std::unique_ptr<os::SharedMemory> block = os::SharedMemory::openOrCreate(name, 336);
    std::unique_ptr<os::SharedMemory> other = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(block && other);
    static_cast<char*>(block->data())[200] = 'x';

    int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 0), 0);
    close(fd);
    // Without the guard this read ends the process with SIGBUS.
    EXPECT_EQ(static_cast<volatile char*>(block->data())[200], 0);
    EXPECT_FALSE(block->coversMapping());

    ASSERT_TRUE(block->restoreSize());
    EXPECT_TRUE(block->coversMapping());
    EXPECT_TRUE(other->coversMapping()) << "the other mapping never faulted and the block is whole again";
    std::memcpy(other->data(), "shared again", 13);
    EXPECT_STREQ(static_cast<const char*>(block->data()), "shared again") << "still zero pages of our own";
}

TEST_F(SharedBlock, AFaultOutsideEveryBlockStillEndsTheProcess)
{
    std::unique_ptr<os::SharedMemory> block = os::SharedMemory::openOrCreate(name, 336);
    ASSERT_TRUE(block);
    // A mapped file of our own cut to nothing: its fault is none of the
    // guard's business.
    EXPECT_DEATH(
        {
            char path[] = "/tmp/drawdrill-fault-XXXXXX";
            int fd = mkstemp(path);
            unlink(path);
            if (fd < 0 || ftruncate(fd, 4096) != 0)
                _exit(0);
            void* file = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
            if (file == MAP_FAILED || ftruncate(fd, 0) != 0)
                _exit(0);
            std::printf("%d\n", static_cast<volatile char*>(file)[0]);
            _exit(0);
        },
        "");
}

TEST(SharedMemoryNames, InvalidRequestsFail)
{
    EXPECT_FALSE(os::SharedMemory::openOrCreate("", 16));
    EXPECT_FALSE(os::SharedMemory::openOrCreate("/drawdrill-zero-size", 0));
    EXPECT_FALSE(os::SharedMemory::openOrCreate("/no/slashes/inside", 16));
}

} // namespace
