#include "shot/CameraInterface.h"

#include "os/SharedMemory.h"

std::shared_ptr<CameraInterface> CameraInterface::create()
{
    return create(shot::ringName());
}

std::shared_ptr<CameraInterface> CameraInterface::create(const std::string& name)
{
    std::shared_ptr<CameraInterface> camera(new CameraInterface());
    camera->memory_ = os::SharedMemory::openOrCreate(name, shot::RING_BYTES);
    if (!camera->memory_)
        return nullptr;
    camera->block_ = static_cast<shot::ShotRingBlock*>(camera->memory_->data());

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

CameraInterface::~CameraInterface()
{
    block_ = nullptr;
    memory_.reset();
}

bool CameraInterface::readShot(float* x, float* y, uint32_t* aux, int64_t* time)
{
    if (block_ == nullptr || x == nullptr || y == nullptr || aux == nullptr || time == nullptr)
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

void CameraInterface::setGameActive(bool active)
{
    if (block_ != nullptr)
        shot::storeRelease(block_->gameActive, active ? 1 : 0);
}

bool CameraInterface::isGameActive() const
{
    return block_ != nullptr && shot::loadAcquire(block_->gameActive) != 0;
}

void CameraInterface::resetIndices()
{
    if (block_ == nullptr)
        return;
    shot::storeRelease(block_->writeIndex, 0);
    shot::storeRelease(block_->readIndex, 0);
}

int32_t CameraInterface::readIndex() const
{
    return block_ != nullptr ? shot::loadAcquire(block_->readIndex) : -1;
}

int32_t CameraInterface::writeIndex() const
{
    return block_ != nullptr ? shot::loadAcquire(block_->writeIndex) : -1;
}
