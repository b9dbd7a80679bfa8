#include "camera/HeldSource.h"

#include "camera/CounterClock.h"
#include "os/Clock.h"

#include <chrono>
#include <deque>
#include <thread>

namespace camera
{

namespace
{

class HeldSource : public FrameSource
{
public:
    HeldSource(std::unique_ptr<FrameSource> source, int holdMs) : source_(std::move(source))
    {
        int64_t rate = 0;
        if (!os::queryPerformanceFrequency(rate) || rate < 1000)
            rate = 1000;
        rate_ = rate;
        hold_ = static_cast<int64_t>(holdMs) * (rate / 1000);
    }

    // The source keeps being read while frames wait, so the wait holds back
    // frames and not the camera itself.
    Read read(Frame* frame) override
    {
        for (;;)
        {
            if (!held_.empty() && held_.front().stamp <= counterNow())
            {
                *frame = std::move(held_.front());
                held_.pop_front();
                frame->delivered = counterNow();
                return Read::Got;
            }
            if (ended_ != Read::Got)
            {
                // The source ended: what was held still comes, on time.
                if (held_.empty())
                    return ended_;
                const int64_t wait = held_.front().stamp - counterNow();
                if (wait > 0)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(wait * 1000000000 / rate_));
                continue;
            }
            Frame next;
            ended_ = source_->read(&next);
            if (ended_ != Read::Got)
                continue;
            next.stamp += hold_;
            held_.push_back(std::move(next));
        }
    }

    int width() const override { return source_->width(); }
    int height() const override { return source_->height(); }
    std::string mode() const override { return source_->mode() + " (held)"; }
    std::string stampSource() const override { return source_->stampSource() + ", held back"; }
    std::string exposure() const override { return source_->exposure(); }
    long dropped() const override { return source_->dropped(); }
    int64_t origin() const override { return source_->origin(); }

private:
    std::unique_ptr<FrameSource> source_;
    int64_t rate_ = 1000;
    int64_t hold_ = 0;
    Read ended_ = Read::Got;
    std::deque<Frame> held_;
};

} // namespace

std::unique_ptr<FrameSource> holdFrames(std::unique_ptr<FrameSource> source, int holdMs)
{
    if (!source || holdMs <= 0)
        return source;
    return std::make_unique<HeldSource>(std::move(source), holdMs);
}

} // namespace camera
