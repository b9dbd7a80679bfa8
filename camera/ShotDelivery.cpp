#include "camera/ShotDelivery.h"

#include <cstdio>

namespace camera
{

ShotDelivery::ShotDelivery(shot::ShotWriter& ring, Clock clock, int64_t frequency, Notice notice)
    : ring_(ring), clock_(std::move(clock)), frequency_(frequency > 0 ? frequency : 1000),
      notice_(std::move(notice))
{
}

void ShotDelivery::checkActive(int64_t now)
{
    const bool active = ring_.gameActive();
    if (activeKnown_ && active == active_)
        return;
    if (active)
    {
        // The drill set the flag at some moment before this one; only shots
        // stamped from here on are sure to be its own.
        activeSince_ = now;
        notice_("a drill is reading the shot ring: shots go to it from now on");
    }
    else
        notice_("no drill is reading the shot ring (gameActive 0): shots are counted, not delivered");
    active_ = active;
    activeKnown_ = true;
}

void ShotDelivery::add(float x, float y, uint32_t aux, int64_t stamp)
{
    pending_.push_back(Pending{x, y, aux, stamp, clock_()});
    deliver();
}

void ShotDelivery::deliver()
{
    checkActive(clock_());
    while (!pending_.empty())
    {
        const Pending& shot = pending_.front();
        if (!active_ || shot.stamp < activeSince_)
        {
            ++notDelivered_;
            pending_.pop_front();
            continue;
        }
        // The clock is read again for each shot: the limit holds at the
        // moment of the write, not at the start of the frame.
        const int64_t now = clock_();
        const int64_t age = now - shot.stamp;
        if (ageLimited_ && age * 1000 > AGE_LIMIT_MS * frequency_)
        {
            ++droppedLate_;
            if (!lateTold_)
            {
                char text[160];
                std::snprintf(
                    text, sizeof text,
                    "a shot could only reach the ring %.0f ms after it was seen (more than %lld ms) "
                    "and was dropped; late shots are counted in the status line",
                    static_cast<double>(age) * 1000.0 / static_cast<double>(frequency_),
                    static_cast<long long>(AGE_LIMIT_MS));
                notice_(text);
                lateTold_ = true;
            }
            pending_.pop_front();
            continue;
        }
        if (ring_.write(shot.x, shot.y, shot.aux, shot.stamp, 0) == shot::ShotWriter::Result::Written)
        {
            ++delivered_;
            lastLatencyMs_ =
                static_cast<double>(clock_() - shot.stamp) * 1000.0 / static_cast<double>(frequency_);
            if (fullSpell_)
                notice_("the shot ring takes shots again");
            fullSpell_ = false;
            pending_.pop_front();
            continue;
        }
        if ((now - shot.added) * 1000 < FULL_LIMIT_MS * frequency_)
            break; // it may still find room within its time
        ++droppedFull_;
        if (!fullSpell_)
            notice_("the shot ring stayed full (15 unread shots) for 100 ms: a shot was dropped, and so is "
                    "every shot it cannot take in time until the drill reads again");
        fullSpell_ = true;
        pending_.pop_front();
    }
}

} // namespace camera
