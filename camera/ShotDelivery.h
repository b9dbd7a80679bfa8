#pragma once
// The road from a detected shot to the drill: into the shot ring only while
// a drill is reading it, never late, and never held back so long that a
// burst of old shots reaches a drill started later. A shot found while the
// ring says no game is active (gameActive 0), or stamped before this process
// saw the game become active, is counted as not delivered. A shot the full
// ring cannot take within FULL_LIMIT_MS is dropped, and one that could only
// be written more than AGE_LIMIT_MS after its stamp is dropped too; each kind
// is counted and told once per spell. Delivery never waits: the frame loop
// hands shots over and calls deliver() once a frame, and goes on processing
// frames whatever the ring does. It uses the writer it is given and owns
// nothing of it.

#include "shot/ShotWriter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace camera
{

class ShotDelivery
{
public:
    static constexpr int64_t FULL_LIMIT_MS = 100;
    static constexpr int64_t AGE_LIMIT_MS = 250;

    using Clock = std::function<int64_t()>; // performance-counter ticks
    using Notice = std::function<void(const std::string& message)>;

    // `frequency`: the clock's ticks per second.
    ShotDelivery(shot::ShotWriter& ring, Clock clock, int64_t frequency, Notice notice);

    // A shot found in a frame (window pixels, stamp in counter ticks); it is
    // written at once when it can be.
    void add(float x, float y, uint32_t aux, int64_t stamp);
    // Writes the waiting shots that fit and drops those past a limit; reads
    // the ring's gameActive. Once a frame.
    void deliver();

    // A fast replay's stamps run ahead of the clock or behind it as the
    // machine allows, so their age says nothing: no age limit for them.
    void setAgeLimited(bool limited) { ageLimited_ = limited; }

    long delivered() const { return delivered_; }
    // Found while no drill was active, or stamped before it became active.
    long notDelivered() const { return notDelivered_; }
    long droppedFull() const { return droppedFull_; }
    long droppedLate() const { return droppedLate_; }
    size_t waiting() const { return pending_.size(); }
    // Stamp to ring write of the last shot written, milliseconds.
    double lastLatencyMs() const { return lastLatencyMs_; }

private:
    struct Pending
    {
        float x, y;
        uint32_t aux;
        int64_t stamp;
        int64_t added;
    };

    void checkActive(int64_t now);

    shot::ShotWriter& ring_; // not owned
    Clock clock_;
    int64_t frequency_;
    Notice notice_;
    std::deque<Pending> pending_;
    bool active_ = false;
    bool activeKnown_ = false;
    int64_t activeSince_ = 0; // when this process first saw the game active
    bool fullSpell_ = false;  // dropping shots the full ring cannot take
    bool lateTold_ = false;
    bool ageLimited_ = true;
    long delivered_ = 0;
    long notDelivered_ = 0;
    long droppedFull_ = 0;
    long droppedLate_ = 0;
    double lastLatencyMs_ = 0.0;
};

} // namespace camera
