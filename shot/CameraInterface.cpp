#include "shot/CameraInterface.h"

#include "os/Clock.h"
#include "os/SharedMemory.h"

std::shared_ptr<CameraInterface> CameraInterface::create()
{
    return create(shot::ringName());
}

std::shared_ptr<CameraInterface> CameraInterface::create(const std::string& name)
{
    std::shared_ptr<CameraInterface> camera(new CameraInterface());
    std::unique_ptr<os::SharedMemory> memory = os::SharedMemory::openOrCreate(name, shot::RING_BYTES);
    if (!memory)
        return nullptr;
    camera->adopt(std::move(memory));

    // An opened block stays as the camera process made it; a new one is
    // zeroed already, and the fields are set all the same so that holds even
    // where a new block might not start zeroed.
    if (camera->memory_->created())
    {
        shot::storeRelease(camera->block_->gameActive, 0);
        shot::storeRelease(camera->block_->writeIndex, 0);
        shot::storeRelease(camera->block_->readIndex, 0);
    }
    return camera;
}

void CameraInterface::adopt(std::unique_ptr<os::SharedMemory> memory)
{
    memory_ = std::move(memory);
    block_ = static_cast<shot::ShotRingBlock*>(memory_->data());
    usable_ = true;
}

CameraInterface::BlockRepair CameraInterface::checkBlock()
{
    if (!memory_)
        return BlockRepair::None;
    BlockRepair repair = BlockRepair::None;

    int64_t now = 0;
    os::queryPerformanceCounter(now);
    if (now >= nextNameCheck_)
    {
        // The counter's own rate; without one, ticks count as milliseconds.
        int64_t frequency = 0;
        if (!os::queryPerformanceFrequency(frequency) || frequency < 1000)
            frequency = 1000;
        nextNameCheck_ = now + NAME_CHECK_INTERVAL_MS * (frequency / 1000);
        // Opened, not created: with the name gone and not yet made again
        // (the camera process between two runs), the block held is as good
        // as any.
        if (memory_->nameMovedOn())
        {
            std::unique_ptr<os::SharedMemory> fresh =
                os::SharedMemory::openOrCreate(memory_->name(), shot::RING_BYTES);
            if (fresh)
            {
                // The new block is left as its camera made it, as at start-up
                // for an opened block, but for the flag that a game runs.
                adopt(std::move(fresh));
                repair = BlockRepair::Reopened;
            }
        }
    }

    if (!memory_->coversMapping())
    {
        usable_ = memory_->restoreSize();
        if (!usable_)
            return BlockRepair::Unusable;
        // What was in the block is gone; the regrown part reads zero, an
        // empty ring.
        repair = BlockRepair::Regrown;
    }
    usable_ = true;
    if (active_ && shot::loadAcquire(block_->gameActive) == 0)
        shot::storeRelease(block_->gameActive, 1);
    return repair;
}

CameraInterface::~CameraInterface()
{
    block_ = nullptr;
    memory_.reset();
}

bool CameraInterface::readShot(float* x, float* y, uint32_t* aux, int64_t* time)
{
    if (block_ == nullptr || !usable_ || x == nullptr || y == nullptr || aux == nullptr || time == nullptr)
        return false;

    int32_t write = shot::loadAcquire(block_->writeIndex);
    int32_t read = shot::loadAcquire(block_->readIndex);

    // A writeIndex outside the ring says nothing about which entries hold
    // shots (a camera process starting up or gone wrong): deliver nothing and
    // leave the block alone until it writes a valid index again.
    if (!shot::isRingIndex(write))
        return false;
    // readIndex is ours; outside the ring it was clobbered, and which entries
    // are unread is lost. Resynchronise to "empty" rather than guess, so the
    // next shot written is the next one delivered.
    if (!shot::isRingIndex(read))
    {
        shot::storeRelease(block_->readIndex, write);
        return false;
    }
    if (read == write)
        return false;

    *x = shot::loadEntry(block_->shotX[read]);
    *y = shot::loadEntry(block_->shotY[read]);
    *aux = shot::loadEntry(block_->shotAux[read]);
    *time = shot::loadEntry(block_->shotTime[read]);

    // Release: the entry has been copied before the writer may reuse it.
    shot::storeRelease(block_->readIndex, shot::nextRingIndex(read));
    return true;
}

bool CameraInterface::readShot(CameraShot* shot)
{
    if (shot == nullptr)
        return false;
    return readShot(&shot->x, &shot->y, &shot->aux, &shot->time);
}

shot::ShotRingBlock* CameraInterface::intactBlock() const
{
    return block_ != nullptr && memory_->coversMapping() ? block_ : nullptr;
}

void CameraInterface::setGameActive(bool active)
{
    active_ = active;
    if (shot::ShotRingBlock* block = intactBlock())
        shot::storeRelease(block->gameActive, active ? 1 : 0);
}

bool CameraInterface::isGameActive() const
{
    shot::ShotRingBlock* block = intactBlock();
    return block != nullptr && shot::loadAcquire(block->gameActive) != 0;
}

void CameraInterface::resetIndices()
{
    shot::ShotRingBlock* block = intactBlock();
    if (block == nullptr)
        return;
    shot::storeRelease(block->writeIndex, 0);
    shot::storeRelease(block->readIndex, 0);
}

int32_t CameraInterface::readIndex() const
{
    shot::ShotRingBlock* block = intactBlock();
    return block != nullptr ? shot::loadAcquire(block->readIndex) : -1;
}

int32_t CameraInterface::writeIndex() const
{
    shot::ShotRingBlock* block = intactBlock();
    return block != nullptr ? shot::loadAcquire(block->writeIndex) : -1;
}
