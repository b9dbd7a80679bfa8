#include "bench/baseline/PreviousShotDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace camera_previous
{

namespace
{

// The least rise and core brightness the adaptive thresholds go down to:
// below them, sensor noise and compression alone make spots.
constexpr int MIN_RISE = 25;
constexpr int MIN_PEAK = 60;
// How far above the brightest projected content a laser core must be, and
// how slowly that content level sinks once the bright picture has gone
// (levels per second): any picture may come back at any moment, so the
// level stays near the brightest the projector has shown for minutes.
constexpr double PEAK_MARGIN = 35.0;
constexpr double LEVEL_DECAY_PER_SECOND = 0.1;
// Every SAMPLE_STEP-th row and column feeds the adaptive thresholds.
constexpr int SAMPLE_STEP = 4;

inline int laserValue(LaserColour colour, const uint8_t* p)
{
    switch (colour)
    {
    case LaserColour::Red:
        return p[2];
    case LaserColour::Green:
        return p[1];
    case LaserColour::Infrared:
    case LaserColour::Any:
        break;
    }
    return std::max(p[0], std::max(p[1], p[2]));
}

} // namespace

ShotDetector::ShotDetector(const DetectorSettings& settings, int width, int height)
    : settings_(settings), width_(width), height_(height), rowStart_(static_cast<size_t>(height), 0),
      rowEnd_(static_cast<size_t>(height), width), current_(static_cast<size_t>(width) * height, 0),
      previous_(static_cast<size_t>(width) * height, 0), older_(static_cast<size_t>(width) * height, 0),
      visited_(static_cast<size_t>(width) * height, 0)
{
    if (settings_.riseThreshold > 0)
        rise_ = settings_.riseThreshold;
    if (settings_.peakThreshold > 0)
        peak_ = settings_.peakThreshold;
}

void ShotDetector::setMask(const Homography& cameraToWindow, int windowWidth, int windowHeight)
{
    Homography windowToCamera;
    if (!cameraToWindow.inverse(&windowToCamera))
        return;
    double cx[4], cy[4];
    const double wx[4] = {0.0, static_cast<double>(windowWidth), static_cast<double>(windowWidth), 0.0};
    const double wy[4] = {0.0, 0.0, static_cast<double>(windowHeight), static_cast<double>(windowHeight)};
    for (int i = 0; i < 4; ++i)
        if (!windowToCamera.apply(wx[i], wy[i], &cx[i], &cy[i]))
            return;
    // Each row's pixel centres that fall inside the quadrilateral (convex:
    // the image of a rectangle in front of the camera).
    for (int row = 0; row < height_; ++row)
    {
        const double y = row + 0.5;
        double left = 1e300, right = -1e300;
        for (int i = 0; i < 4; ++i)
        {
            const int j = (i + 1) % 4;
            if ((cy[i] <= y && y <= cy[j]) || (cy[j] <= y && y <= cy[i]))
            {
                const double dy = cy[j] - cy[i];
                const double x = std::fabs(dy) < 1e-12 ? std::min(cx[i], cx[j])
                                                       : cx[i] + (y - cy[i]) / dy * (cx[j] - cx[i]);
                const double x2 = std::fabs(dy) < 1e-12 ? std::max(cx[i], cx[j]) : x;
                left = std::min(left, x);
                right = std::max(right, x2);
            }
        }
        int start = 0, end = 0;
        if (left <= right)
        {
            start = static_cast<int>(std::ceil(std::max(0.0, left - 0.5)));
            end = static_cast<int>(std::floor(std::min(static_cast<double>(width_ - 1), right - 0.5))) + 1;
            if (end < start)
                end = start;
        }
        rowStart_[static_cast<size_t>(row)] = start;
        rowEnd_[static_cast<size_t>(row)] = end;
    }
    std::fill(current_.begin(), current_.end(), 0);
    std::fill(previous_.begin(), previous_.end(), 0);
    std::fill(older_.begin(), older_.end(), 0);
    frames_ = 0;
    tracks_.clear();
}

void ShotDetector::adapt(int64_t stamp, int64_t frequency)
{
    // The brightest projected content: the 99.9th percentile of the sampled
    // pixels. A laser spot covers far fewer pixels than that share.
    long total = 0;
    for (int v : histogram_)
        total += v;
    if (total == 0)
        return;
    const long wanted = total - total / 1000;
    long sum = 0;
    int level = 255;
    for (int v = 0; v < 256; ++v)
    {
        sum += histogram_[v];
        if (sum >= wanted)
        {
            level = v;
            break;
        }
    }
    if (frames_ > 0 && frequency > 0)
    {
        const double seconds = static_cast<double>(stamp - lastStamp_) / static_cast<double>(frequency);
        sceneLevel_ -= LEVEL_DECAY_PER_SECOND * std::max(0.0, seconds);
    }
    sceneLevel_ = std::max(sceneLevel_, static_cast<double>(level));
    if (settings_.peakThreshold <= 0)
        peak_ = static_cast<int>(std::min(250.0, std::max<double>(MIN_PEAK, sceneLevel_ + PEAK_MARGIN)));
}

void ShotDetector::process(const uint8_t* bgr, size_t stride, int64_t stamp, int64_t frequency,
                           std::vector<DetectedShot>* shots)
{
    // The oldest plane becomes this frame's.
    std::swap(older_, previous_);
    std::swap(previous_, current_);
    std::memset(histogram_, 0, sizeof histogram_);
    seeds_.clear();
    // Rises seen on the sample grid, for the noise estimate.
    int riseHistogram[256] = {};
    const LaserColour colour = settings_.laser;
    const int rise = rise_;
    const int peak = peak_;
    for (int row = 0; row < height_; ++row)
    {
        const int start = rowStart_[static_cast<size_t>(row)];
        const int end = rowEnd_[static_cast<size_t>(row)];
        const uint8_t* in = bgr + static_cast<size_t>(row) * stride;
        uint8_t* now = current_.data() + static_cast<size_t>(row) * width_;
        const uint8_t* before = previous_.data() + static_cast<size_t>(row) * width_;
        const uint8_t* older = older_.data() + static_cast<size_t>(row) * width_;
        for (int x = start; x < end; ++x)
        {
            const int value = laserValue(colour, in + 3 * x);
            now[x] = static_cast<uint8_t>(value);
            // The rise counts from the darker of the two frames before, so a
            // pulse whose first frame caught only the end of it still rises
            // in its second frame, when the core may already be saturated.
            if (value >= peak && value - std::min(before[x], older[x]) >= rise)
                seeds_.push_back(row * width_ + x);
        }
        if (row % SAMPLE_STEP == 0)
            for (int x = start - start % SAMPLE_STEP + SAMPLE_STEP; x < end; x += SAMPLE_STEP)
            {
                ++histogram_[now[x]];
                ++riseHistogram[std::abs(now[x] - before[x])];
            }
    }

    if (frames_ > 0)
    {
        for (int seed : seeds_)
        {
            if (visited_[static_cast<size_t>(seed)])
                continue;
            Blob blob;
            const bool small = grow(seed, &blob);
            const bool continued =
                std::any_of(tracks_.begin(), tracks_.end(),
                            [&](const Track& track)
                            {
                                const double dx = track.x - blob.x, dy = track.y - blob.y;
                                return dx * dx + dy * dy <= (track.radius + 3.0) * (track.radius + 3.0);
                            });
            if (continued)
                continue;
            if (!small || blob.area < settings_.minArea || !accept(bgr, stride, blob))
            {
                ++rejected_;
                continue;
            }
            Track track;
            track.peakIndex = blob.peakIndex;
            track.reference = neighbourhoodMax(blob.peakIndex, true);
            track.x = blob.x;
            track.y = blob.y;
            track.radius = std::sqrt(static_cast<double>(blob.area) / 3.14159);
            tracks_.push_back(track);

            // A pulse that began late in the previous frame's exposure was
            // already there, only dimmer: it is stamped with that frame.
            const int64_t seen = frames_ > 1 && risingBefore(blob) ? lastStamp_ : stamp;
            const double gapTicks = settings_.minGapMs * static_cast<double>(frequency) / 1000.0;
            if (anyShot_ && static_cast<double>(seen - lastShot_) < gapTicks)
                continue;
            anyShot_ = true;
            lastShot_ = seen;
            DetectedShot shot;
            shot.x = blob.x;
            shot.y = blob.y;
            shot.stamp = seen;
            shot.peak = blob.peak;
            shot.area = blob.area;
            shots->push_back(shot);
        }
        for (int pixel : blobPixels_)
            visited_[static_cast<size_t>(pixel)] = 0;
        blobPixels_.clear();
    }
    // A pulse ends when its spot is no longer lit; only then can the same
    // place give a new shot.
    tracks_.erase(
        std::remove_if(tracks_.begin(), tracks_.end(), [&](const Track& track) { return !trackLit(track); }),
        tracks_.end());

    // Noise: the median sampled change, scaled to a standard deviation.
    if (settings_.riseThreshold <= 0)
    {
        long total = 0;
        for (int v : riseHistogram)
            total += v;
        long sum = 0;
        int median = 0;
        for (int v = 0; v < 256 && total > 0; ++v)
        {
            sum += riseHistogram[v];
            if (2 * sum >= total)
            {
                median = v;
                break;
            }
        }
        rise_ = std::max(MIN_RISE, static_cast<int>(std::lround(8.0 * 1.4826 * median)));
    }
    adapt(stamp, frequency);
    lastStamp_ = stamp;
    ++frames_;
}

// Collects the spot around seed: 8-connected pixels that rose by at least
// half the threshold over the frame before. False when it grows past the largest laser spot.
bool ShotDetector::grow(int seed, Blob* blob)
{
    const int half = std::max(1, rise_ / 2);
    stack_.clear();
    stack_.push_back(seed);
    visited_[static_cast<size_t>(seed)] = 1;
    blobPixels_.push_back(seed);
    double sumW = 0.0, sumX = 0.0, sumY = 0.0;
    int area = 0;
    blob->minX = blob->maxX = seed % width_;
    blob->minY = blob->maxY = seed / width_;
    blob->peak = -1;
    const int limit = settings_.maxArea;
    while (!stack_.empty())
    {
        const int pixel = stack_.back();
        stack_.pop_back();
        const int x = pixel % width_, y = pixel / width_;
        const int value = current_[static_cast<size_t>(pixel)];
        const double weight = value - base(pixel);
        sumW += weight;
        sumX += weight * (x + 0.5);
        sumY += weight * (y + 0.5);
        ++area;
        if (value > blob->peak)
        {
            blob->peak = value;
            blob->peakIndex = pixel;
        }
        blob->minX = std::min(blob->minX, x);
        blob->maxX = std::max(blob->maxX, x);
        blob->minY = std::min(blob->minY, y);
        blob->maxY = std::max(blob->maxY, y);
        if (area > limit)
            continue; // keep marking the rest of it as seen, without growing further
        for (int dy = -1; dy <= 1; ++dy)
        {
            const int ny = y + dy;
            if (ny < 0 || ny >= height_)
                continue;
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = x + dx;
                if (nx < rowStart_[static_cast<size_t>(ny)] || nx >= rowEnd_[static_cast<size_t>(ny)])
                    continue;
                const int neighbour = ny * width_ + nx;
                if (visited_[static_cast<size_t>(neighbour)])
                    continue;
                // Growth follows the rise over the frame just before only:
                // over the darker of two it would also take in projected
                // content that changed a frame earlier (a target turning
                // under the spot) and lose the spot's shape.
                if (current_[static_cast<size_t>(neighbour)] - previous_[static_cast<size_t>(neighbour)] <
                    half)
                    continue;
                visited_[static_cast<size_t>(neighbour)] = 1;
                blobPixels_.push_back(neighbour);
                stack_.push_back(neighbour);
            }
        }
    }
    blob->area = area;
    if (sumW > 0.0)
    {
        blob->x = sumX / sumW;
        blob->y = sumY / sumW;
    }
    return area <= limit;
}

// Shape, surroundings and colour of a candidate spot.
bool ShotDetector::accept(const uint8_t* bgr, size_t stride, const Blob& blob)
{
    const int w = blob.maxX - blob.minX + 1, h = blob.maxY - blob.minY + 1;
    // A laser spot is round; a line of text or a moving edge is not.
    if (w > 3 * h + 2 || h > 3 * w + 2)
        return false;
    if (blob.area * 4 < w * h)
        return false;

    // Around a laser spot nothing else reaches the laser's brightness.
    const int margin = std::max(3, std::max(w, h));
    const int x0 = std::max(0, blob.minX - margin), x1 = std::min(width_ - 1, blob.maxX + margin);
    const int y0 = std::max(0, blob.minY - margin), y1 = std::min(height_ - 1, blob.maxY + margin);
    const int half = std::max(1, rise_ / 2);
    int changed = 0;
    long ring[3] = {0, 0, 0};
    long spot[3] = {0, 0, 0};
    int ringCount = 0, spotCount = 0;
    for (int y = y0; y <= y1; ++y)
    {
        const uint8_t* in = bgr + static_cast<size_t>(y) * stride;
        for (int x = x0; x <= x1; ++x)
        {
            const size_t index = static_cast<size_t>(y) * width_ + x;
            const bool inside = x >= blob.minX && x <= blob.maxX && y >= blob.minY && y <= blob.maxY;
            if (inside && visited_[index])
            {
                for (int c = 0; c < 3; ++c)
                    spot[c] += in[3 * x + c];
                ++spotCount;
                continue;
            }
            if (x < rowStart_[static_cast<size_t>(y)] || x >= rowEnd_[static_cast<size_t>(y)])
                continue;
            // Bright new content beside the spot, changed against either
            // frame the rise may count from: a picture brighter than any
            // before, not a pulse. Projected content that changes at its
            // usual brightness (a target turning under the spot) does not count.
            if (current_[index] >= peak_ &&
                (current_[index] - previous_[index] >= half || current_[index] - older_[index] >= half))
                ++changed;
            if (!inside)
            {
                for (int c = 0; c < 3; ++c)
                    ring[c] += in[3 * x + c];
                ++ringCount;
            }
        }
    }
    if (changed > blob.area + 4)
        return false;

    if (settings_.laser == LaserColour::Any || spotCount == 0 || ringCount == 0)
        return true;
    // What the spot adds to its surroundings, per channel (B, G, R), as a
    // share of the room that channel had left: a bright beam clips the
    // sensor, so on a bright picture the raw additions say little.
    double added[3];
    for (int c = 0; c < 3; ++c)
    {
        const double around = static_cast<double>(ring[c]) / ringCount;
        const double gain = std::max(0.0, static_cast<double>(spot[c]) / spotCount - around);
        added[c] = gain / std::max(16.0, 255.0 - around);
    }
    switch (settings_.laser)
    {
    case LaserColour::Red:
        return added[2] >= 0.9 * std::max(added[0], added[1]);
    case LaserColour::Green:
        return added[1] >= 0.9 * std::max(added[0], added[2]);
    case LaserColour::Infrared:
        // A camera without its infrared filter sees the beam nearly grey.
        return std::min(added[0], std::min(added[1], added[2])) >=
               0.4 * std::max(added[0], std::max(added[1], added[2]));
    case LaserColour::Any:
        break;
    }
    return true;
}

bool ShotDetector::risingBefore(const Blob& blob) const
{
    const int px = blob.peakIndex % width_, py = blob.peakIndex / width_;
    int rise = 0;
    for (int y = std::max(0, py - 1); y <= std::min(height_ - 1, py + 1); ++y)
        for (int x = std::max(0, px - 1); x <= std::min(width_ - 1, px + 1); ++x)
        {
            const size_t index = static_cast<size_t>(y) * width_ + x;
            rise = std::max(rise, previous_[index] - older_[index]);
        }
    const int half = std::max(1, rise_ / 2);
    if (rise < half)
        return false;
    // The earlier rise must be the spot's own, brightest at its centre: on
    // the ring two pixels outside the spot it rose by much less. Projected
    // content changing there (a target turning) rose about as much around.
    const int x0 = blob.minX - 2, x1 = blob.maxX + 2, y0 = blob.minY - 2, y1 = blob.maxY + 2;
    int around = 0;
    for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(width_ - 1, x1); ++x)
        {
            if (x != x0 && x != x1 && y != y0 && y != y1)
                continue;
            const size_t index = static_cast<size_t>(y) * width_ + x;
            around = std::max(around, previous_[index] - older_[index]);
        }
    return around * 10 < rise * 6;
}

// The brightest of the 3 x 3 pixels around one, now or before the rise.
int ShotDetector::neighbourhoodMax(int pixel, bool before) const
{
    const int px = pixel % width_, py = pixel / width_;
    int brightest = 0;
    for (int y = std::max(0, py - 1); y <= std::min(height_ - 1, py + 1); ++y)
        for (int x = std::max(0, px - 1); x <= std::min(width_ - 1, px + 1); ++x)
        {
            const int index = y * width_ + x;
            brightest = std::max(brightest, before ? base(index)
                                                   : static_cast<int>(current_[static_cast<size_t>(index)]));
        }
    return brightest;
}

bool ShotDetector::trackLit(const Track& track) const
{
    // Compared like with like: the neighbourhood's brightest pixel now and
    // before the pulse, so a spot on a detailed picture still goes out.
    // A spot lit by the beam stays brighter than anything projected, so a
    // target turning under a finished pulse does not keep it alive.
    const int now = neighbourhoodMax(track.peakIndex, false);
    return now >= peak_ && now - track.reference >= std::max(1, rise_ / 2);
}

} // namespace camera_previous
