#include "shot/ShotWriter.h"

#include "os/ProcessLock.h"
#include "os/SharedMemory.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace shot
{

std::unique_ptr<ShotWriter> ShotWriter::open(const std::string& name, long* otherWriter)
{
    long holder = -1;
    std::unique_ptr<os::ProcessLock> lock = os::ProcessLock::acquire(name, &holder);
    if (otherWriter != nullptr)
        *otherWriter = lock ? -1 : holder;
    if (!lock)
        return nullptr;
    std::unique_ptr<os::SharedMemory> memory = os::SharedMemory::openOrCreate(name, RING_BYTES);
    if (!memory)
        return nullptr;
    std::unique_ptr<ShotWriter> writer(new ShotWriter());
    writer->lock_ = std::move(lock);
    writer->block_ = static_cast<ShotRingBlock*>(memory->data());
    writer->memory_ = std::move(memory);
    return writer;
}

ShotWriter::~ShotWriter() = default;

void ShotWriter::resetIndices()
{
    storeRelease(block_->writeIndex, 0);
    storeRelease(block_->readIndex, 0);
}

ShotWriter::Result ShotWriter::write(float x, float y, uint32_t aux, int64_t time, long timeoutMs, int* entry)
{
    using Clock = std::chrono::steady_clock;
    // writeIndex is ours, but the game resets it at start-up: read it fresh
    // each time, and start over at 0 from a value no writer could have left.
    int32_t index = loadAcquire(block_->writeIndex);
    if (!isRingIndex(index))
        index = 0;
    int32_t next = nextRingIndex(index);

    // Full while advancing would make writeIndex meet readIndex. The ring
    // has no signal, so the wait polls.
    const Clock::time_point start = Clock::now();
    bool noticed = false;
    while (loadAcquire(block_->readIndex) == next)
    {
        const long waited = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (!noticed && waited >= FULL_NOTICE_MS)
        {
            noticed = true;
            const std::string message =
                "the shot ring is full (15 unread shots); waiting for the game to read them";
            if (notice_)
                notice_(message);
            else
                std::fprintf(stderr, "%s\n", message.c_str());
        }
        if (timeoutMs >= 0 && waited >= timeoutMs)
        {
            fullWaitMs_ += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            return Result::Full;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // The game may have reset both indices meanwhile.
        index = loadAcquire(block_->writeIndex);
        if (!isRingIndex(index))
            index = 0;
        next = nextRingIndex(index);
    }
    fullWaitMs_ += std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    storeEntry(block_->shotX[index], x);
    storeEntry(block_->shotY[index], y);
    storeEntry(block_->shotAux[index], aux);
    storeEntry(block_->shotTime[index], time);
    storeRelease(block_->writeIndex, next);
    if (entry != nullptr)
        *entry = index;
    return Result::Written;
}

int32_t ShotWriter::readIndex() const
{
    return loadAcquire(block_->readIndex);
}

int32_t ShotWriter::writeIndex() const
{
    return loadAcquire(block_->writeIndex);
}

bool ShotWriter::gameActive() const
{
    return loadAcquire(block_->gameActive) != 0;
}

int ShotWriter::unread() const
{
    const int32_t read = readIndex();
    const int32_t written = writeIndex();
    if (!isRingIndex(read) || !isRingIndex(written))
        return 0;
    return (written - read + RING_ENTRIES) % RING_ENTRIES;
}

} // namespace shot
