#include "camera/FrameSource.h"

#include "os/Clock.h"
#include "os/Files.h"

#include <opencv2/videoio.hpp>

#include <chrono>
#include <cmath>
#include <thread>

namespace camera
{

namespace
{

int64_t now()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

class ReplaySource : public FrameSource
{
public:
    ReplaySource(std::unique_ptr<cv::VideoCapture> capture, std::string path, bool fast)
        : capture_(std::move(capture)), path_(std::move(path)), fast_(fast)
    {
        width_ = static_cast<int>(capture_->get(cv::CAP_PROP_FRAME_WIDTH));
        height_ = static_cast<int>(capture_->get(cv::CAP_PROP_FRAME_HEIGHT));
        fps_ = capture_->get(cv::CAP_PROP_FPS);
        // The counter's own rate; without one, ticks count as milliseconds.
        if (!os::queryPerformanceFrequency(frequency_) || frequency_ <= 0)
            frequency_ = 1000;
        start_ = now();
    }

    Read read(Frame* frame) override
    {
        for (;;)
        {
            if (!capture_->grab())
                return Read::End;
            // The replay starts with its first frame, so opening windows and
            // the like before it does not put it behind its own schedule.
            if (index_ == 0)
                start_ = now();
            // The presentation time of the frame just decoded, milliseconds.
            double ms = capture_->get(cv::CAP_PROP_POS_MSEC);
            if (!std::isfinite(ms) || ms < 0.0 || (index_ > 0 && ms <= lastMs_))
                ms = fps_ > 0.0 ? static_cast<double>(index_) * 1000.0 / fps_ : lastMs_ + 1.0;
            lastMs_ = ms;
            frame->stamp =
                start_ + static_cast<int64_t>(std::llround(ms * static_cast<double>(frequency_) / 1000.0));
            frame->index = index_++;
            // Behind the pace: the frame is left out before its conversion,
            // the larger part of a raw frame's cost.
            if (!fast_ && pastPace(frame->stamp, now(), frequency_))
            {
                ++skipped_;
                continue;
            }
            if (!capture_->retrieve(frame->image) || frame->image.empty() || frame->image.type() != CV_8UC3)
                return Read::End;
            break;
        }
        if (!fast_)
        {
            const int64_t wait = frame->stamp - now();
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(wait * 1000000000 / frequency_));
        }
        frame->delivered = now();
        return Read::Got;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    std::string mode() const override
    {
        char fps[32];
        std::snprintf(fps, sizeof fps, "%.4g", fps_);
        return std::to_string(width_) + "x" + std::to_string(height_) + " " + fps + " fps replay " + path_;
    }
    std::string stampSource() const override
    {
        return fast_ ? "replay start + presentation time (fast)" : "replay start + presentation time";
    }
    std::string exposure() const override { return "recorded"; }

    int64_t origin() const override { return start_; }
    long skipped() const override { return skipped_; }

private:
    std::unique_ptr<cv::VideoCapture> capture_;
    std::string path_;
    bool fast_ = false;
    int width_ = 0, height_ = 0;
    double fps_ = 0.0;
    int64_t frequency_ = 1000;
    int64_t start_ = 0;
    long index_ = 0;
    long skipped_ = 0;
    double lastMs_ = -1.0;
};

} // namespace

std::unique_ptr<FrameSource> openReplay(const std::string& path, bool fast, std::string* error)
{
    std::string ignored;
    std::string& why = error != nullptr ? *error : ignored;
    const bool standardInput = path == "-";
    if (!standardInput)
    {
        std::uint64_t size = 0;
        if (!os::regularFileSize(path, size))
        {
            why =
                os::fileAttributes(path).exists
                    ? "the replay " + path +
                          " is not a regular file (a pipe, a device or a folder); give a recording, or - to "
                          "read one from standard input"
                    : "cannot open the replay file " + path + " (missing)";
            return nullptr;
        }
    }
    auto capture = std::make_unique<cv::VideoCapture>();
    // FFmpeg only: other back ends would take device names or image series.
    if (!capture->open(standardInput ? "pipe:0" : path, cv::CAP_FFMPEG) || !capture->isOpened() ||
        capture->get(cv::CAP_PROP_FRAME_WIDTH) < 1 || capture->get(cv::CAP_PROP_FRAME_HEIGHT) < 1)
    {
        why = "cannot open the replay file " + path + " (no video FFmpeg reads)";
        return nullptr;
    }
    return std::make_unique<ReplaySource>(std::move(capture), standardInput ? "standard input" : path, fast);
}

} // namespace camera
