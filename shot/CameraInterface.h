#pragma once
// The program's side of the shot ring: the block of shared memory through
// which the camera process hands over every shot. It opens the block (or
// creates it when the camera process has not started yet), hands the waiting
// shots out oldest first, and lets the application mark a game as running and
// discard what was written before. Owned through a shared pointer by the
// application object; used only on the main thread. It never writes entries
// or writeIndex: those belong to the camera process.

#include "shot/CameraShot.h"
#include "shot/ShotRing.h"

#include <cstdint>
#include <memory>
#include <string>

namespace os
{
class SharedMemory;
}

class CameraInterface
{
public:
    // Opens or creates the block named by shot::ringName(); empty when it can
    // be neither opened nor created and mapped. Logs nothing: the caller does.
    static std::shared_ptr<CameraInterface> create();
    static std::shared_ptr<CameraInterface> create(const std::string& name);

    ~CameraInterface();

    bool isMapped() const { return block_ != nullptr; }

    // The oldest unread shot: true with all four filled, false (outputs
    // untouched) when the block is not mapped, an output is missing or the
    // ring is empty. An index outside 0-15 left in the block is never used
    // to address an entry (see the source for what happens instead).
    bool readShot(float* x, float* y, uint32_t* aux, int64_t* time);
    bool readShot(CameraShot* shot);

    // 1 while a game is running and consuming shots, 0 otherwise.
    void setGameActive(bool active);
    bool isGameActive() const;

    // Sets writeIndex and then readIndex to 0, so shots written before the
    // game ran are never delivered.
    void resetIndices();

    // The control fields as they stand, for diagnostics and tests; -1 when
    // the block is not mapped.
    int32_t readIndex() const;
    int32_t writeIndex() const;

private:
    CameraInterface() = default;
    CameraInterface(const CameraInterface&) = delete;
    CameraInterface& operator=(const CameraInterface&) = delete;

    std::unique_ptr<os::SharedMemory> memory_;
    shot::ShotRingBlock* block_ = nullptr; // inside memory_'s mapping
};
