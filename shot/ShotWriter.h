#pragma once
// The camera process's side of the shot ring: every program that writes shots
// (the camera process and the simulator) goes through this one writer, so all
// of them keep the same rules. The entry is written first and writeIndex is
// published last with release order; the writer never holds more than 15
// unread shots, waiting while the ring is full and saying so once the wait
// passes 100 ms; readIndex is never written except by resetIndices. It owns
// its mapping of the block; the block itself outlives it.

#include "shot/ShotRing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace os
{
class ProcessLock;
class SharedMemory;
} // namespace os

namespace shot
{

class ShotWriter
{
public:
    // Told once per wait when the ring has stayed full for FULL_NOTICE_MS.
    using Notice = std::function<void(const std::string& message)>;
    static constexpr long FULL_NOTICE_MS = 100;

    // Opens (or creates, zero-filled) the block of that name as its only
    // writer. Empty when another process writes it (`otherWriter`, when
    // given, then holds that process's id, or 0 when it could not be read),
    // or when the block can be neither opened nor created and mapped
    // (`otherWriter` -1; errno tells why).
    static std::unique_ptr<ShotWriter> open(const std::string& name, long* otherWriter = nullptr);
    ~ShotWriter();

    // Where the full-ring notice goes; standard error when never set.
    void setNotice(Notice notice) { notice_ = std::move(notice); }

    // Both indices to 0, as a camera may do when it starts.
    void resetIndices();

    enum class Result
    {
        Written,
        // The ring stayed full for the whole timeout; nothing was written.
        Full,
    };

    // Writes one shot stamped `time` (performance-counter ticks; the moment
    // the shot was seen, not the moment it is written). Waits while the ring
    // is full: for ever when timeoutMs is negative. `entry` receives the
    // entry written.
    Result write(float x, float y, uint32_t aux, int64_t time, long timeoutMs, int* entry = nullptr);

    int32_t readIndex() const;
    int32_t writeIndex() const;
    bool gameActive() const;
    // Shots written and not yet read by the game.
    int unread() const;
    // Time spent waiting on a full ring so far, milliseconds.
    double fullWaitMs() const { return fullWaitMs_; }

private:
    ShotWriter() = default;
    ShotWriter(const ShotWriter&) = delete;
    ShotWriter& operator=(const ShotWriter&) = delete;

    std::unique_ptr<os::ProcessLock> lock_;
    std::unique_ptr<os::SharedMemory> memory_;
    ShotRingBlock* block_ = nullptr; // inside memory_, not owned
    Notice notice_;
    double fullWaitMs_ = 0.0;
};

} // namespace shot
