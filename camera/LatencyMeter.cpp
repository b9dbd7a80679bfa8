#include "camera/LatencyMeter.h"

#include "os/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace camera
{

namespace
{

int64_t ticksPerMs()
{
    int64_t rate = 0;
    if (!os::queryPerformanceFrequency(rate) || rate < 1000)
        rate = 1000;
    return rate / 1000;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = fraction * static_cast<double>(values.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    const size_t high = std::min(values.size() - 1, low + 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

class Run
{
public:
    Run(FrameSource& source, FlashScreen& screen, std::string* error)
        : source_(source), screen_(screen), error_(error), tick_(ticksPerMs())
    {
    }

    // The next frame and its level; false (error set) when the source ended
    // or the operator closed the window.
    bool next()
    {
        if (!screen_.pump())
            return fail("the flash window was closed");
        if (source_.read(&frame_) != FrameSource::Read::Got)
            return fail("the camera stopped delivering frames");
        level_ = frameLevel(frame_.image);
        if (previousStamp_ != 0 && frame_.stamp > previousStamp_)
        {
            const int64_t step = frame_.stamp - previousStamp_;
            period_ = period_ == 0 ? step : (period_ * 7 + step) / 8;
        }
        previousStamp_ = frame_.stamp;
        return true;
    }

    // The camera's frame period, counter ticks, as its stamps show it.
    int64_t framePeriod() const { return period_; }

    // Reads frames until one stamped at or after `until`.
    bool readUntil(int64_t until)
    {
        do
            if (!next())
                return false;
        while (frame_.stamp < until);
        return true;
    }

    // The median level of the frames stamped in [from, to).
    bool levelBetween(int64_t from, int64_t to, double* level)
    {
        std::vector<double> levels;
        while (frame_.stamp < to)
        {
            if (!next())
                return false;
            if (frame_.stamp >= from && frame_.stamp < to)
                levels.push_back(level_);
        }
        if (levels.empty())
            return fail("the camera delivered no frame in a quarter of a second");
        *level = percentile(levels, 0.5);
        return true;
    }

    // Reads until a frame is on the wanted side of the threshold; false
    // after timeoutMs of frames on the other side.
    bool await(bool bright, double threshold, int64_t since, int timeoutMs)
    {
        const int64_t end = since + timeoutMs * tick_;
        for (;;)
        {
            if (!next())
                return false;
            if ((level_ > threshold) == bright)
                return true;
            if (frame_.stamp > end)
                return false;
        }
    }

    bool fail(const std::string& why)
    {
        if (error_ && error_->empty())
            *error_ = why;
        return false;
    }

    const Frame& frame() const { return frame_; }
    int64_t tick() const { return tick_; }

private:
    FrameSource& source_;
    FlashScreen& screen_;
    std::string* error_;
    int64_t tick_;
    Frame frame_;
    double level_ = 0.0;
    int64_t previousStamp_ = 0, period_ = 0;
};

} // namespace

double frameLevel(const cv::Mat& bgr)
{
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return 0.0;
    uint64_t sum = 0, count = 0;
    for (int y = 0; y < bgr.rows; y += 8)
    {
        const uint8_t* row = bgr.ptr<uint8_t>(y);
        for (int x = 0; x < bgr.cols; x += 8)
        {
            sum += static_cast<uint64_t>(row[3 * x]) + row[3 * x + 1] + row[3 * x + 2];
            count += 3;
        }
    }
    return count ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
}

bool measureLatency(FrameSource& source, FlashScreen& screen, const LatencySettings& settings,
                    LatencyResult* result, std::string* error)
{
    if (error)
        error->clear();
    Run run(source, screen, error);
    const int64_t ms = run.tick();
    *result = LatencyResult();

    // The two levels the camera sees, each once the picture has settled.
    const int64_t darkFrom = screen.show(false);
    if (!run.levelBetween(darkFrom + 250 * ms, darkFrom + 500 * ms, &result->darkLevel))
        return false;
    const int64_t brightFrom = screen.show(true);
    if (!run.levelBetween(brightFrom + 250 * ms, brightFrom + 500 * ms, &result->brightLevel))
        return false;
    if (result->brightLevel - result->darkLevel < settings.minContrast)
    {
        char text[200];
        std::snprintf(text, sizeof text,
                      "the camera cannot tell the flashes apart (dark %.1f, bright %.1f of 255): point it at "
                      "the drill's monitor and check its exposure",
                      result->darkLevel, result->brightLevel);
        return run.fail(text);
    }
    const double threshold = (result->darkLevel + result->brightLevel) / 2.0;
    int64_t dark = screen.show(false);
    if (!run.await(false, threshold, dark, settings.flashTimeoutMs))
        return run.fail("the screen never went dark again in the camera's picture");

    std::mt19937 random(settings.seed);
    const int gapSpan = std::max(0, settings.maxGapMs - settings.minGapMs);
    for (int flash = 0; flash < settings.flashes; ++flash)
    {
        const int gapMs = settings.minGapMs + (gapSpan > 0 ? static_cast<int>(random() % (gapSpan + 1)) : 0);
        if (!run.readUntil(dark + gapMs * ms))
            return false;
        // A frame was just read, so the next one is about a frame period
        // away; without a random wait every flash would fall at the same
        // point of the camera's cycle and the lag would read as that
        // point's instead of the mean a shooter's turn-on meets.
        const int64_t period = run.framePeriod();
        if (period > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<int64_t>(random() % 1000) *
                                                                 period / 1000 * 1000000 / ms));
        const int64_t on = screen.show(true);
        if (!run.await(true, threshold, on, settings.flashTimeoutMs))
            return run.fail("flash " + std::to_string(flash + 1) + " never showed in the camera's picture");
        result->lagsMs.push_back(static_cast<double>(run.frame().stamp - on) / static_cast<double>(ms));
        if (!run.readUntil(on + settings.flashMs * ms))
            return false;
        dark = screen.show(false);
        if (!run.await(false, threshold, dark, settings.flashTimeoutMs))
            return run.fail("the screen never went dark again in the camera's picture");
    }
    result->medianMs = percentile(result->lagsMs, 0.5);
    result->spreadMs = (percentile(result->lagsMs, 0.9) - percentile(result->lagsMs, 0.1)) / 2.0;
    return true;
}

} // namespace camera
