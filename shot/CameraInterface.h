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

    // What checkBlock found and mended.
    enum class BlockRepair
    {
        None,
        // Another process had cut the block short; it was grown back (its
        // contents are lost, so the ring reads empty).
        Regrown,
        // The name had been given to a new block (a restarted camera
        // process); that one is read from now on.
        Reopened,
        // The block was cut short and could not be grown back; nothing is
        // read from it until a later check succeeds.
        Unusable
    };

    // Run before every drain. Reading a block another process cut short
    // would fault, so its size is checked each time (one fstat); whether its
    // name still names it costs an open, so that is asked at most every
    // NAME_CHECK_INTERVAL_MS. While the game is marked active, a block that
    // says otherwise (a camera process zeroed it) is marked again.
    BlockRepair checkBlock();
    static constexpr int64_t NAME_CHECK_INTERVAL_MS = 250;

    // The oldest unread shot: true with all four filled, false (outputs
    // untouched) when the block is not mapped or unusable, an output is
    // missing or the ring is empty. It trusts the last checkBlock about the
    // block's size, so a drain starts with checkBlock. An index outside 0-15 left in the block is never used
    // to address an entry (see the source for what happens instead).
    bool readShot(float* x, float* y, uint32_t* aux, int64_t* time);
    bool readShot(CameraShot* shot);

    // The calls below check the block's size themselves (they also run at
    // start-up and shut-down, outside any drain); on a block cut short they
    // touch nothing, isGameActive gives false and the indices -1.

    // 1 while a game is running and consuming shots, 0 otherwise.
    void setGameActive(bool active);
    bool isGameActive() const;

    // Sets writeIndex and then readIndex to 0, so shots written before the
    // game ran are never delivered.
    void resetIndices();

    // The control fields as they stand, for diagnostics and tests; -1 when
    // the block is not mapped or cut short.
    int32_t readIndex() const;
    int32_t writeIndex() const;

private:
    CameraInterface() = default;
    CameraInterface(const CameraInterface&) = delete;
    CameraInterface& operator=(const CameraInterface&) = delete;

    void adopt(std::unique_ptr<os::SharedMemory> memory);
    // The block when it still reaches its full size, else nullptr: the
    // accesses outside a drain check for themselves (one fstat each).
    shot::ShotRingBlock* intactBlock() const;

    std::unique_ptr<os::SharedMemory> memory_;
    shot::ShotRingBlock* block_ = nullptr; // inside memory_'s mapping
    bool usable_ = true;                   // false while the block is too short to read
    bool active_ = false;                  // what setGameActive last asked for
    int64_t nextNameCheck_ = 0;            // performance-counter ticks
};
