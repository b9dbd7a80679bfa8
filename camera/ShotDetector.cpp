#include "camera/ShotDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace camera
{

namespace
{

// The least rise a spot's core needs, levels: below it, the encoding's steps
// alone make spots. A core rises by this many times the noise's spread of
// one pixel's change; the nine pixels around it together by CORE_SIGMAS
// times their own thresholds, which a lone noisy pixel does not reach but
// any spot the lens draws does (it covers more than one pixel).
constexpr int MIN_RISE = 4;
constexpr double SEED_SIGMAS = 4.5;
constexpr double CORE_SHARE = 4.0;
// Every SAMPLE_STEP-th row and every SAMPLE_COLUMNS-th column feed the
// gains and the noise.
constexpr int SAMPLE_STEP = 4;
constexpr int SAMPLE_COLUMNS = 4;
// Bands of rows that share a gain: about this many to the image.
constexpr int BANDS = 24;
// The seed pre-scan's brightness buckets, 16 levels wide.
constexpr int BUCKETS = 16;
// A pulse lasts no longer than this, seconds: a place lit longer is
// projected content (a shot mark under the spot), not the same pulse.
constexpr double LONGEST_PULSE = 0.15;
// The camera's encoding, taken as a plain power law, for light added.
constexpr double GAMMA = 2.2;

struct LinearTable
{
    float value[256];
    LinearTable()
    {
        for (int v = 0; v < 256; ++v)
            value[v] = static_cast<float>(std::pow(v / 255.0, GAMMA));
    }
};
const LinearTable LINEAR;

// One channel of `count` BGR pixels. Eight pixels are read as three 64-bit
// words and their bytes moved into place with shifts: plain x86-64 has no
// byte shuffle, and the compiler's own vectorisation of the strided reads
// builds every vector a byte at a time, at three times the cost.
inline uint64_t load64(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Sixteen bytes as one value, in the compiler's generic vectors (GCC and
// clang; SSE2 on x86-64, plain words elsewhere). The seed pre-scan is
// written on them rather than left to the auto-vectoriser so that a build
// that checks every memory access (the sanitizer build) checks a block of
// sixteen pixels at once instead of each byte.
typedef uint8_t Block __attribute__((vector_size(16)));

inline Block loadBlock(const uint8_t* p)
{
    Block block;
    std::memcpy(&block, p, sizeof block);
    return block;
}

inline Block splat(uint8_t value)
{
    uint8_t bytes[sizeof(Block)];
    std::memset(bytes, value, sizeof bytes);
    return loadBlock(bytes);
}

// Byte `At` of the 24 bytes in a, b, c (little-endian words), as byte `To`.
template <int At, int To> inline uint64_t movedByte(uint64_t a, uint64_t b, uint64_t c)
{
    const uint64_t word = At < 8 ? a : At < 16 ? b : c;
    constexpr int from = 8 * (At % 8), to = 8 * To;
    constexpr uint64_t mask = 0xffull << to;
    return from >= to ? (word >> (from - to)) & mask : (word << (to - from)) & mask;
}

template <int C> inline uint64_t channelOfEight(const uint8_t* p)
{
    const uint64_t a = load64(p), b = load64(p + 8), c = load64(p + 16);
    return movedByte<C, 0>(a, b, c) | movedByte<3 + C, 1>(a, b, c) | movedByte<6 + C, 2>(a, b, c) |
           movedByte<9 + C, 3>(a, b, c) | movedByte<12 + C, 4>(a, b, c) | movedByte<15 + C, 5>(a, b, c) |
           movedByte<18 + C, 6>(a, b, c) | movedByte<21 + C, 7>(a, b, c);
}

template <int C> void extractChannel(const uint8_t* bgr, uint8_t* out, int count)
{
    int x = 0;
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; x + 8 <= count; x += 8)
    {
        const uint64_t eight = channelOfEight<C>(bgr + 3 * x);
        std::memcpy(out + x, &eight, sizeof eight);
    }
#endif
    for (; x < count; ++x)
        out[x] = bgr[3 * x + C];
}

// The brightest channel of each pixel: the brightest of every three
// neighbouring bytes first (contiguous, so a block of sixteen at a time),
// then every third of those, which starts at a pixel's blue.
void extractBrightest(const uint8_t* bgr, uint8_t* out, int count, uint8_t* scratch)
{
    const int bytes = 3 * count - 2;
    int i = 0;
    for (; i + 16 <= bytes; i += 16)
    {
        const Block a = loadBlock(bgr + i), b = loadBlock(bgr + i + 1), c = loadBlock(bgr + i + 2);
        const Block ab = a > b ? a : b;
        const Block brightest = ab > c ? ab : c;
        std::memcpy(scratch + i, &brightest, sizeof brightest);
    }
    for (; i < bytes; ++i)
        scratch[i] = std::max(bgr[i], std::max(bgr[i + 1], bgr[i + 2]));
    extractChannel<0>(scratch, out, count);
}

} // namespace

bool parseLaserColour(const std::string& text, LaserColour* out)
{
    if (text == "red")
        *out = LaserColour::Red;
    else if (text == "green")
        *out = LaserColour::Green;
    else if (text == "ir")
        *out = LaserColour::Infrared;
    else if (text == "any")
        *out = LaserColour::Any;
    else
        return false;
    return true;
}

const char* laserColourName(LaserColour colour)
{
    switch (colour)
    {
    case LaserColour::Red:
        return "red";
    case LaserColour::Green:
        return "green";
    case LaserColour::Infrared:
        return "ir";
    case LaserColour::Any:
        break;
    }
    return "any";
}

ShotDetector::ShotDetector(const DetectorSettings& settings, int width, int height)
    : settings_(settings), width_(width), height_(height), rowStart_(static_cast<size_t>(height), 0),
      rowEnd_(static_cast<size_t>(height), width), current_(static_cast<size_t>(width) * height, 0),
      previous_(static_cast<size_t>(width) * height, 0), older_(static_cast<size_t>(width) * height, 0),
      visited_(static_cast<size_t>(width) * height, 0),
      colourNow_(static_cast<size_t>(width) * height * 3, 0), colourBefore_(colourNow_),
      colourOlder_(colourNow_)
{
    // The largest spot a laser makes, and the reach of one place, follow the
    // image's size: the same screen seen by a camera of twice the resolution
    // shows each spot twice as wide.
    const int side = std::max(4, width / 32);
    maxArea_ = settings_.maxArea > 0 ? settings_.maxArea : side * side;
    maxReach_ = std::max(4, side * 3 / 4);
    placeRadius_ = settings_.placeRadius > 0 ? settings_.placeRadius : std::max(8.0, width / 16.0);
    bandHeight_ = std::max(4, (height + BANDS - 1) / BANDS);
    bands_ = (height + bandHeight_ - 1) / bandHeight_;
    rowBand_.resize(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        rowBand_[static_cast<size_t>(row)] = row / bandHeight_;
    sumNow_.assign(static_cast<size_t>(bands_), 0);
    sumBefore_ = sumOlder_ = sumNow_;
    sumCount_.assign(static_cast<size_t>(bands_), 0);
    rowBytes_.assign(static_cast<size_t>(width) * 3, 0);
    bucketLeast_.assign(static_cast<size_t>(bands_) * BUCKETS, 0);
    groupNeed_.assign(static_cast<size_t>(bands_) * GROUPS, 255);
    candidates_.assign(static_cast<size_t>(width), 0);
    gain_.assign(static_cast<size_t>(bands_), 1.0);
    gainOlder_.assign(static_cast<size_t>(bands_), 1.0);
    linearGain_.assign(static_cast<size_t>(bands_), 1.0);
    seedLevel_.assign(static_cast<size_t>(bands_) * 256, 256);
    growLevel_.assign(static_cast<size_t>(bands_) * 256, 256);
    fallLevel_.assign(static_cast<size_t>(bands_) * 256, -1);
    std::fill(std::begin(noise_), std::end(noise_), 2.0);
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
    recent_.clear();
}

void ShotDetector::process(const uint8_t* bgr, size_t stride, int64_t stamp, int64_t frequency,
                           std::vector<DetectedShot>* shots)
{
    stamp_ = stamp;
    frequency_ = std::max<int64_t>(1, frequency);
    // The oldest plane becomes this frame's.
    std::swap(older_, previous_);
    std::swap(previous_, current_);
    std::swap(colourOlder_, colourBefore_);
    std::swap(colourBefore_, colourNow_);
    const LaserColour colour = settings_.laser;
    for (int row = 0; row < height_; ++row)
    {
        const int start = rowStart_[static_cast<size_t>(row)];
        const int end = rowEnd_[static_cast<size_t>(row)];
        if (end <= start)
            continue;
        const uint8_t* in = bgr + static_cast<size_t>(row) * stride + 3 * start;
        uint8_t* now = current_.data() + static_cast<size_t>(row) * width_ + start;
        const int count = end - start;
        std::memcpy(colourNow_.data() + (static_cast<size_t>(row) * width_ + start) * 3, in,
                    static_cast<size_t>(count) * 3);
        switch (colour)
        {
        case LaserColour::Red:
            extractChannel<2>(in, now, count);
            break;
        case LaserColour::Green:
            extractChannel<1>(in, now, count);
            break;
        case LaserColour::Infrared:
        case LaserColour::Any:
            extractBrightest(in, now, count, rowBytes_.data());
            break;
        }
    }

    if (frames_ >= 2)
    {
        learn();
        seeds_.clear();
        scanSeeds();
        for (int seed : seeds_)
        {
            if (visited_[static_cast<size_t>(seed)])
                continue;
            Blob blob;
            const bool small = grow(seed, &blob);
            const size_t peak = static_cast<size_t>(blob.peakIndex);
            const int peakRow = blob.peakIndex / width_;
            // A spot still lit from an earlier frame is the same pulse unless
            // it rose again over the frame just before.
            const bool risingNow = current_[peak] >= seedLevel(peakRow, previous_[peak]);
            const bool continued =
                !risingNow &&
                std::any_of(tracks_.begin(), tracks_.end(),
                            [&](const Track& track)
                            {
                                const int tx = track.peakIndex % width_, ty = track.peakIndex / width_;
                                const double dx = tx - blob.peakIndex % width_, dy = ty - peakRow;
                                return dx * dx + dy * dy <= (track.radius + 3.0) * (track.radius + 3.0);
                            });
            if (continued)
                continue;
            // Judged against the frame just before when the spot rose over
            // it, so that content which changed a frame earlier (a target
            // that began to flash under the spot) is still; against the
            // darker of the two only for a pulse the frame before caught
            // the start of.
            againstPrevious_ = risingNow;
            double x = 0.0, y = 0.0;
            if (small && blob.area >= settings_.minArea && strongCore(blob) && locateFrom(blob, &x, &y) &&
                accept(bgr, stride, blob, x, y))
            {
                emit(blob, x, y, shots);
                againstPrevious_ = false;
                continue;
            }
            againstPrevious_ = false;
            ++rejected_;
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
    const double gapTicks = settings_.minGapMs * static_cast<double>(frequency_) / 1000.0;
    recent_.erase(std::remove_if(recent_.begin(), recent_.end(),
                                 [&](const RecentShot& r)
                                 { return static_cast<double>(stamp - r.stamp) >= gapTicks; }),
                  recent_.end());
    lastStamp_ = stamp;
    ++frames_;
}

void ShotDetector::emit(const Blob& blob, double x, double y, std::vector<DetectedShot>* shots)
{
    Track track;
    track.peakIndex = blob.peakIndex;
    track.reference = neighbourhoodMax(blob.peakIndex, true);
    track.radius = std::max(1.5, std::sqrt(static_cast<double>(blob.area) / 3.14159));
    track.since = stamp_;
    tracks_.push_back(track);

    DetectedShot shot;
    shot.x = x;
    shot.y = y;
    // A pulse that began late in the previous frame's exposure was already
    // there, only dimmer: it is stamped with that frame.
    shot.stamp = frames_ > 2 && risingBefore(blob) ? lastStamp_ : stamp_;
    shot.peak = blob.brightest;
    shot.area = blob.area;
    const double gapTicks = settings_.minGapMs * static_cast<double>(frequency_) / 1000.0;
    const bool tooSoon = std::any_of(recent_.begin(), recent_.end(),
                                     [&](const RecentShot& r)
                                     {
                                         const double dx = r.x - shot.x, dy = r.y - shot.y;
                                         return dx * dx + dy * dy <= placeRadius_ * placeRadius_ &&
                                                static_cast<double>(shot.stamp - r.stamp) < gapTicks;
                                     });
    if (tooSoon)
        return;
    recent_.push_back({shot.x, shot.y, shot.stamp});
    shots->push_back(shot);
}

double ShotDetector::added(size_t pixel) const
{
    const size_t b = static_cast<size_t>(band(static_cast<int>(pixel / static_cast<size_t>(width_))));
    return LINEAR.value[current_[pixel]] - linearGain_[b] * LINEAR.value[base(pixel)];
}

bool ShotDetector::roundProfile(int centre, double* excess, double* foot, int* reach) const
{
    static const int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int cx = centre % width_, cy = centre / width_;
    // In linear light, where what a spot adds is the same bell on dark and
    // on bright content; the encoded rise is steeper on the dark.
    const double top = added(static_cast<size_t>(centre));
    const int from = base(static_cast<size_t>(centre));
    const double noise =
        LINEAR.value[std::min(255, from + static_cast<int>(std::ceil(2.0 * noiseAt(from))))] -
        LINEAR.value[from];
    const double tolerance = std::max(noise, 0.1 * top);
    double feet[8];
    int radius[8];
    for (int d = 0; d < 8; ++d)
    {
        // Walk out until the rise stops falling: the foot of the spot, on
        // still content near nothing, on changing content the change's own
        // level.
        double least = top;
        int at = 0, climbing = 0;
        for (int r = 1; r <= maxReach_; ++r)
        {
            const int x = cx + DX[d] * r, y = cy + DY[d] * r;
            if (y < 0 || y >= height_ || x < rowStart_[static_cast<size_t>(y)] ||
                x >= rowEnd_[static_cast<size_t>(y)])
                break;
            const double v = added(static_cast<size_t>(y) * width_ + x);
            if (v < least)
            {
                least = v;
                at = r;
                climbing = 0;
            }
            else if (v > least + tolerance && ++climbing >= 2)
                break;
        }
        feet[d] = least;
        radius[d] = at;
    }
    double sorted[8];
    std::copy(feet, feet + 8, sorted);
    std::sort(sorted, sorted + 8);
    *foot = (sorted[3] + sorted[4]) / 2.0;
    *excess = top - *foot;
    // Along an edge or a stroke the rise does not fall.
    for (int d = 0; d < 8; ++d)
        if (feet[d] - *foot > 0.35 * *excess)
            return false;
    // Round: half way down at about the same distance every way. And a
    // bell: a lens draws a beam's spot falling off gently, from four fifths
    // to one fifth of its height over about its half width, where projected
    // content (a shot mark, a dot) has a flat top and a steep edge, whatever
    // its colour.
    double nearest = maxReach_, farthest = 0.0, steep = 0.0, wide = 0.0;
    for (int d = 0; d < 8; ++d)
    {
        const double step = DX[d] != 0 && DY[d] != 0 ? std::sqrt(2.0) : 1.0;
        double at[3] = {0.0, 0.0, 0.0}; // where it crosses 0.8, 0.5 and 0.2
        const double levels[3] = {0.8, 0.5, 0.2};
        double previous = 1.0;
        int found = 0;
        for (int r = 1; r <= radius[d] + 1 && found < 3; ++r)
        {
            const int x = cx + DX[d] * r, y = cy + DY[d] * r;
            if (y < 0 || y >= height_ || x < 0 || x >= width_)
                break;
            const double q = (added(static_cast<size_t>(y) * width_ + x) - *foot) / *excess;
            while (found < 3 && q <= levels[found])
            {
                const double t = previous > q ? (previous - levels[found]) / (previous - q) : 1.0;
                at[found] = (r - 1 + t) * step;
                ++found;
            }
            previous = q;
        }
        for (; found < 3; ++found)
            at[found] = (radius[d] + 1) * step;
        nearest = std::min(nearest, at[1]);
        farthest = std::max(farthest, at[1]);
        steep += at[2] - at[0];
        wide += at[1];
    }
    *reach = std::min(maxReach_, static_cast<int>(std::ceil(2.0 * farthest)) + 1);
    if (farthest > 1.6 * nearest + 1.0)
        return false;
    return wide / 8.0 < 1.2 || steep >= 0.7 * wide;
}

// The gain of each band of rows over the two frames before, the noise at
// each brightness, and from them the levels a pixel must reach to count as
// risen.
void ShotDetector::learn()
{
    // Every SAMPLE_STEP-th row, every SAMPLE_COLUMNS-th column of it inside
    // the mask; the sums are whole numbers, so their order is of no account.
    std::fill(sumNow_.begin(), sumNow_.end(), 0);
    std::fill(sumBefore_.begin(), sumBefore_.end(), 0);
    std::fill(sumOlder_.begin(), sumOlder_.end(), 0);
    std::fill(sumCount_.begin(), sumCount_.end(), 0);
    for (int row = 0; row < height_; row += SAMPLE_STEP)
    {
        const int start = rowStart_[static_cast<size_t>(row)];
        const int end = rowEnd_[static_cast<size_t>(row)];
        const size_t offset = static_cast<size_t>(row) * width_;
        const uint8_t* nowRow = current_.data() + offset;
        const uint8_t* beforeRow = previous_.data() + offset;
        const uint8_t* olderRow = older_.data() + offset;
        const size_t b = static_cast<size_t>(rowBand_[static_cast<size_t>(row)]);
        int64_t sumNow = 0, sumBefore = 0, sumOlder = 0;
        int count = 0;
        for (int x = start - start % SAMPLE_COLUMNS + SAMPLE_COLUMNS; x < end; x += SAMPLE_COLUMNS)
        {
            const int now = nowRow[x], before = beforeRow[x], older = olderRow[x];
            // Projected content that changed is no measure of the light's
            // gain. Counted without branches: which samples those are
            // follows the picture, and a mispredicted branch per sample
            // costs more than the sums.
            const int still = (now >= 12) & (now <= 245) & (before >= 12) & (before <= 245) & (older >= 12) &
                              (older <= 245) & (std::abs(now - before) <= 24) & (std::abs(now - older) <= 24);
            sumNow += still * now;
            sumBefore += still * before;
            sumOlder += still * older;
            count += still;
        }
        sumNow_[b] += sumNow;
        sumBefore_[b] += sumBefore;
        sumOlder_[b] += sumOlder;
        sumCount_[b] += count;
    }
    for (size_t b = 0; b < static_cast<size_t>(bands_); ++b)
    {
        const double now = static_cast<double>(sumNow_[b]), before = static_cast<double>(sumBefore_[b]),
                     older = static_cast<double>(sumOlder_[b]);
        gain_[b] = sumCount_[b] >= 32 && before > 0.0 ? now / before : 1.0;
        gainOlder_[b] = sumCount_[b] >= 32 && older > 0.0 ? now / older : 1.0;
    }

    // Noise: per brightness (16 levels wide), the median change from the
    // frame before once the gain is allowed for, in half levels.
    // Four histograms taken in turn, so that counting one sample need not
    // wait for the count of the one before (most fall in the same few bins).
    int histograms[4][16][64] = {};
    for (int row = 0; row < height_; row += SAMPLE_STEP)
    {
        const int start = rowStart_[static_cast<size_t>(row)];
        const int end = rowEnd_[static_cast<size_t>(row)];
        const size_t offset = static_cast<size_t>(row) * width_;
        const uint8_t* nowRow = current_.data() + offset;
        const uint8_t* beforeRow = previous_.data() + offset;
        const double gain = gain_[static_cast<size_t>(rowBand_[static_cast<size_t>(row)])];
        int turn = 0;
        for (int x = start - start % SAMPLE_COLUMNS + SAMPLE_COLUMNS; x < end; x += SAMPLE_COLUMNS)
        {
            const int before = beforeRow[x];
            if (before > 250)
                continue;
            const double predicted = before * gain;
            const int d = static_cast<int>(2.0 * std::fabs(nowRow[x] - predicted) + 0.5);
            ++histograms[turn][before >> 4][std::min(63, d)];
            turn = (turn + 1) & 3;
        }
    }
    int histogram[16][64];
    int totals[16] = {};
    for (int level = 0; level < 16; ++level)
        for (int d = 0; d < 64; ++d)
        {
            histogram[level][d] = histograms[0][level][d] + histograms[1][level][d] +
                                  histograms[2][level][d] + histograms[3][level][d];
            totals[level] += histogram[level][d];
        }
    bool any = false;
    for (int level = 0; level < 16; ++level)
    {
        if (totals[level] < 64)
            continue;
        int sum = 0, median = 0;
        for (int d = 0; d < 64; ++d)
        {
            sum += histogram[level][d];
            if (2 * sum >= totals[level])
            {
                median = d;
                break;
            }
        }
        // The median absolute change of a normal spread is 0.6745 of it; the
        // half level of rounding is allowed for.
        const double spread = (median + 0.5) / 2.0 * 1.4826;
        noise_[level] = noiseKnown_ ? 0.8 * noise_[level] + 0.2 * spread : spread;
        any = true;
    }
    noiseKnown_ = noiseKnown_ || any;

    // The rise a pixel needs at each brightness, the same in every band.
    double riseAt[256];
    for (int from = 0; from < 256; ++from)
        riseAt[from] = settings_.riseThreshold > 0 ? settings_.riseThreshold
                                                   : std::max<double>(MIN_RISE, SEED_SIGMAS * noiseAt(from));
    for (int b = 0; b < bands_; ++b)
    {
        const double gain = std::max(gain_[static_cast<size_t>(b)], gainOlder_[static_cast<size_t>(b)]);
        linearGain_[static_cast<size_t>(b)] = std::pow(gain, GAMMA);
        uint16_t* seed = seedLevel_.data() + static_cast<size_t>(b) * 256;
        uint16_t* grow = growLevel_.data() + static_cast<size_t>(b) * 256;
        int16_t* fall = fallLevel_.data() + static_cast<size_t>(b) * 256;
        const double least = std::min(gain_[static_cast<size_t>(b)], gainOlder_[static_cast<size_t>(b)]);
        for (int from = 0; from < 256; ++from)
        {
            const double rise = riseAt[from];
            const double expected = from * gain;
            seed[from] = static_cast<uint16_t>(std::min(256.0, std::ceil(expected + rise)));
            grow[from] = static_cast<uint16_t>(
                std::min(256.0, std::max(from + 1.0, std::ceil(expected + rise / 2.0))));
            fall[from] = static_cast<int16_t>(std::max(-1.0, std::floor(from * least - rise)));
        }
    }
    statusRise_ = static_cast<int>(std::lround(settings_.riseThreshold > 0
                                                   ? settings_.riseThreshold
                                                   : std::max<double>(MIN_RISE, SEED_SIGMAS * noiseAt(128))));
}

// The least rise a seed needs in each band of rows and each brightness, in
// groups of brightness the pre-scan can tell apart on vectors. A lower bound
// of what scanSeeds asks of a pixel, never more: it passes over only pixels
// that cannot be seeds.
void ShotDetector::boundSeeds()
{
    // Per band and per 16 levels of brightness the least rise over the
    // level a pixel started from, and over all bands in four ranges of
    // brightness (what every candidate must rise by as well).
    int least[4] = {256, 256, 256, 256};
    for (int b = 0; b < bands_; ++b)
    {
        const uint16_t* level = seedLevel_.data() + static_cast<size_t>(b) * 256;
        int* bucket = bucketLeast_.data() + static_cast<size_t>(b) * BUCKETS;
        for (int q = 0; q < BUCKETS; ++q)
        {
            int m = 256;
            for (int from = q * 16; from < q * 16 + 16; ++from)
                m = std::min(m, static_cast<int>(level[from]) - from);
            bucket[q] = m;
            least[q >> 2] = std::min(least[q >> 2], m);
        }
    }
    for (int q = 0; q < 4; ++q)
        need_[q] = static_cast<uint8_t>(std::max(1, std::min(255, least[q])));
    // What a candidate needs per band and bucket, and its least over bands.
    int overall[BUCKETS];
    std::fill(overall, overall + BUCKETS, 255);
    for (int b = 0; b < bands_; ++b)
    {
        int* bucket = bucketLeast_.data() + static_cast<size_t>(b) * BUCKETS;
        for (int q = 0; q < BUCKETS; ++q)
        {
            bucket[q] = std::max<int>(need_[q >> 2], std::min(255, bucket[q]));
            overall[q] = std::min(overall[q], bucket[q]);
        }
    }
    // The buckets in GROUPS runs that give least away (the sum over buckets
    // of how far each needs more than its run's least): the noise is not
    // monotonic in brightness (the encoding stretches the dark), so fixed
    // ranges would let much of the image through.
    int cost[BUCKETS + 1][BUCKETS + 1] = {};
    for (int first = 0; first < BUCKETS; ++first)
    {
        int m = 255, sum = 0;
        for (int last = first; last < BUCKETS; ++last)
        {
            if (overall[last] < m)
            {
                sum += (m - overall[last]) * (last - first);
                m = overall[last];
            }
            sum += overall[last] - m;
            cost[first][last + 1] = sum;
        }
    }
    constexpr int NONE = 1 << 28;
    int best[GROUPS + 1][BUCKETS + 1];
    int cut[GROUPS + 1][BUCKETS + 1] = {};
    for (int g = 0; g <= GROUPS; ++g)
        std::fill(best[g], best[g] + BUCKETS + 1, NONE);
    best[0][0] = 0;
    for (int g = 1; g <= GROUPS; ++g)
        for (int end = g; end <= BUCKETS; ++end)
            for (int start = g - 1; start < end; ++start)
                if (best[g - 1][start] < NONE && best[g - 1][start] + cost[start][end] < best[g][end])
                {
                    best[g][end] = best[g - 1][start] + cost[start][end];
                    cut[g][end] = start;
                }
    int firstBucket[GROUPS];
    for (int g = GROUPS, end = BUCKETS; g > 0; end = cut[g][end], --g)
        firstBucket[g - 1] = cut[g][end];
    for (int g = 0; g < GROUPS; ++g)
        groupStart_[g] = static_cast<uint8_t>(firstBucket[g] * 16);
    for (int b = 0; b < bands_; ++b)
    {
        const int* bucket = bucketLeast_.data() + static_cast<size_t>(b) * BUCKETS;
        uint8_t* group = groupNeed_.data() + static_cast<size_t>(b) * GROUPS;
        for (int g = 0; g < GROUPS; ++g)
        {
            const int end = g + 1 < GROUPS ? firstBucket[g + 1] : BUCKETS;
            int m = 255;
            for (int q = firstBucket[g]; q < end; ++q)
                m = std::min(m, bucket[q]);
            group[g] = static_cast<uint8_t>(m);
        }
    }
}

void ShotDetector::scanSeeds()
{
    boundSeeds();
    const uint8_t* need = need_;
    for (int row = 0; row < height_; ++row)
    {
        const int start = rowStart_[static_cast<size_t>(row)];
        const int end = rowEnd_[static_cast<size_t>(row)];
        const size_t offset = static_cast<size_t>(row) * width_;
        const uint8_t* now = current_.data() + offset;
        const uint8_t* before = previous_.data() + offset;
        const uint8_t* older = older_.data() + offset;
        const uint16_t* level = seedLevel_.data() + static_cast<size_t>(band(row)) * 256;
        // The rise counts from the darker of the two frames before, so a
        // pulse whose first frame caught only the end of it still rises in
        // its second frame, when the core may already be saturated. Whole
        // blocks of 16 pixels are passed over first on the least rise for
        // their brightness, without branches or tables, so that it runs on
        // vectors; the rest of a row only on the full test.
        const int blocks = std::max(0, (end - start) / 16 * 16);
        const uint8_t* group = groupNeed_.data() + static_cast<size_t>(band(row)) * GROUPS;
        Block wanted[GROUPS], least[GROUPS];
        for (int g = 0; g < GROUPS; ++g)
        {
            wanted[g] = splat(group[g]);
            least[g] = splat(groupStart_[g]);
        }
        uint8_t* candidate = candidates_.data();
        for (int k = 0; k < blocks; k += 16)
        {
            const Block n = loadBlock(now + start + k), p = loadBlock(before + start + k),
                        o = loadBlock(older + start + k);
            // Per byte: the darker before, the rise over it (saturating
            // at 0), what its brightness's run wants, and all ones where
            // the rise reaches that.
            const Block from = p < o ? p : o;
            const Block rise = n - (n < from ? n : from);
            Block want = wanted[0];
            for (int g = 1; g < GROUPS; ++g)
                want = from >= least[g] ? wanted[g] : want;
            const auto risen = rise >= want;
            static_assert(sizeof risen == sizeof(Block), "one byte per pixel");
            std::memcpy(candidate + k, &risen, sizeof risen);
        }
        for (int k = 0; k < blocks; k += 8)
        {
            if (load64(candidate + k) == 0)
                continue;
            for (int j = k; j < k + 8; ++j)
            {
                if (!candidate[j])
                    continue;
                const int x = start + j;
                const int from = std::min(before[x], older[x]);
                if (now[x] - from >= need[from >> 6] && now[x] >= level[from])
                    seeds_.push_back(row * width_ + x);
            }
        }
        for (int x = start + blocks; x < end; ++x)
            if (now[x] >= level[std::min(before[x], older[x])])
                seeds_.push_back(row * width_ + x);
    }
}

// Collects the spot around seed: 8-connected pixels that rose by at least
// half the threshold over the frame before. False when it grows past the
// largest laser spot.
bool ShotDetector::grow(int seed, Blob* blob)
{
    // The stack holds each pixel's column and row beside its index, so that
    // no pixel is divided back into them.
    const int seedX = seed % width_, seedY = seed / width_;
    stack_.clear();
    stack_.push_back({seedX, seedY});
    visited_[static_cast<size_t>(seed)] = 1;
    blobPixels_.push_back(seed);
    int area = 0;
    blob->minX = blob->maxX = seedX;
    blob->minY = blob->maxY = seedY;
    blob->peakRise = -1;
    blob->brightest = 0;
    const int limit = maxArea_;
    while (!stack_.empty())
    {
        const int x = stack_.back().x, y = stack_.back().y;
        stack_.pop_back();
        const int pixel = y * width_ + x;
        const size_t index = static_cast<size_t>(pixel);
        const int value = current_[index];
        const int rise = value - base(index);
        ++area;
        if (rise > blob->peakRise)
        {
            blob->peakRise = rise;
            blob->peakIndex = pixel;
        }
        blob->brightest = std::max(blob->brightest, value);
        blob->saturated += value >= 255 ? 1 : 0;
        blob->minX = std::min(blob->minX, x);
        blob->maxX = std::max(blob->maxX, x);
        blob->minY = std::min(blob->minY, y);
        blob->maxY = std::max(blob->maxY, y);
        if (area > limit)
            continue; // keep marking the rest of it as seen, without growing further
        for (int ny = std::max(0, y - 1); ny <= std::min(height_ - 1, y + 1); ++ny)
        {
            const int left = std::max(x - 1, rowStart_[static_cast<size_t>(ny)]);
            const int right = std::min(x + 1, rowEnd_[static_cast<size_t>(ny)] - 1);
            const size_t row = static_cast<size_t>(ny) * width_;
            const uint16_t* grows = growLevel_.data() + static_cast<size_t>(band(ny)) * 256;
            for (int nx = left; nx <= right; ++nx)
            {
                const size_t neighbour = row + nx;
                if (visited_[neighbour])
                    continue;
                // Growth follows the rise over the frame just before only:
                // over the darker of two it would also take in projected
                // content that changed a frame earlier (a target turning
                // under the spot) and lose the spot's shape.
                if (current_[neighbour] < grows[previous_[neighbour]])
                    continue;
                visited_[neighbour] = 1;
                blobPixels_.push_back(static_cast<int>(neighbour));
                stack_.push_back({nx, ny});
            }
        }
    }
    blob->area = area;
    return area <= limit;
}

// The lens spreads any spot over several pixels: the nine around the core
// rose together by several times what one needs. A pixel's noise alone does
// not do that.
bool ShotDetector::strongCore(const Blob& blob) const
{
    const int px = blob.peakIndex % width_, py = blob.peakIndex / width_;
    int coreRise = 0, coreNeed = 0;
    for (int y = std::max(0, py - 1); y <= std::min(height_ - 1, py + 1); ++y)
        for (int x = std::max(0, px - 1); x <= std::min(width_ - 1, px + 1); ++x)
        {
            const size_t index = static_cast<size_t>(y) * width_ + x;
            const int from = base(index);
            coreRise += std::max(0, current_[index] - from);
            coreNeed = std::max(coreNeed, seedLevel(y, from) - from);
        }
    return coreRise >= CORE_SHARE * coreNeed;
}

// Strength, shape, surroundings and colour of a candidate spot.
bool ShotDetector::accept(const uint8_t* bgr, size_t stride, const Blob& blob, double cx, double cy)
{
    const int w = blob.maxX - blob.minX + 1, h = blob.maxY - blob.minY + 1;
    // A laser spot is round; a line of text or a moving edge is not.
    if (w > 3 * h + 2 || h > 3 * w + 2)
        return false;
    if (blob.area * 4 < w * h)
        return false;
    if (settings_.peakThreshold > 0 && blob.brightest < settings_.peakThreshold)
        return false;

    // Falling off all round from its centre (a saturated core is flat, so
    // its centre, not its first brightest pixel, is where the walk starts).
    const int centreX = std::max(0, std::min(width_ - 1, static_cast<int>(cx)));
    const int centreY = std::max(0, std::min(height_ - 1, static_cast<int>(cy)));
    double excess = 0.0, foot = 0.0;
    int reach = 0;
    // A saturated core is flat, and the content under it shapes what the
    // clipped pixels show: it is judged by its outline above.
    if (blob.saturated == 0)
    {
        const int centre = centreY * width_ + centreX;
        if (!roundProfile(centre, &excess, &foot, &reach))
            return false;
        // And standing above the level around it by what one pixel needs:
        // a noisy pixel on content that changed a little all over (a
        // picture torn between two projector frames by the rolling
        // shutter) rises over its frame but not over its neighbours.
        const int from = base(static_cast<size_t>(centre));
        const size_t b = static_cast<size_t>(band(centreY));
        const int need = std::min(255, seedLevel(centreY, from));
        if (excess < LINEAR.value[need] - linearGain_[b] * LINEAR.value[from])
            return false;
    }

    // Around a laser spot nothing else rose as much.
    const int margin = std::max(3, std::max(w, h));
    const int x0 = std::max(0, blob.minX - margin), x1 = std::min(width_ - 1, blob.maxX + margin);
    const int y0 = std::max(0, blob.minY - margin), y1 = std::min(height_ - 1, blob.maxY + margin);
    int changed = 0;
    double ring[3] = {0, 0, 0};
    double spot[3] = {0, 0, 0};
    double under[3] = {0, 0, 0};
    int ringCount = 0, spotCount = 0;
    for (int y = y0; y <= y1; ++y)
    {
        const uint8_t* in = bgr + static_cast<size_t>(y) * stride;
        for (int x = x0; x <= x1; ++x)
        {
            const size_t index = static_cast<size_t>(y) * width_ + x;
            const bool inside = x >= blob.minX && x <= blob.maxX && y >= blob.minY && y <= blob.maxY;
            const uint8_t* p = in + 3 * x;
            if (inside && visited_[index])
            {
                // The spot's colour from its unsaturated pixels: where a
                // channel clipped, what the beam added is unknown.
                if (p[0] < 255 && p[1] < 255 && p[2] < 255)
                {
                    // Against the same pixel before the pulse, in the frame
                    // the rise counts from: the content under a spot is
                    // seldom the colour of what lies around it.
                    const uint8_t* before =
                        (againstPrevious_ || previous_[index] <= older_[index] ? colourBefore_ : colourOlder_)
                            .data() +
                        3 * index;
                    for (int c = 0; c < 3; ++c)
                    {
                        spot[c] += LINEAR.value[p[c]];
                        under[c] += LINEAR.value[before[c]];
                    }
                    ++spotCount;
                }
                continue;
            }
            if (x < rowStart_[static_cast<size_t>(y)] || x >= rowEnd_[static_cast<size_t>(y)])
                continue;
            // Content that changed either way: a laser only adds light, a
            // picture that moves also takes it away.
            const int from = base(index);
            const int brighter =
                againstPrevious_ ? previous_[index] : std::max(previous_[index], older_[index]);
            if (current_[index] >= seedLevel(y, from) || current_[index] <= fallLevel(y, brighter))
                ++changed;
            if (!inside)
            {
                for (int c = 0; c < 3; ++c)
                    ring[c] += LINEAR.value[p[c]];
                ++ringCount;
            }
        }
    }
    if (changed > blob.area / 4 + 3)
        return false;

    if (spotCount == 0 || ringCount == 0)
        return true;
    return colourMatches(spot, spotCount, under, spotCount);
}

bool ShotDetector::colourMatches(const double* spot, int spotCount, const double* ring, int ringCount) const
{
    if (settings_.laser == LaserColour::Any)
        return true;
    // What the spot adds to its surroundings per channel (B, G, R), in
    // linear light.
    double added[3];
    for (int c = 0; c < 3; ++c)
        added[c] = std::max(0.0, spot[c] / spotCount - ring[c] / ringCount);
    switch (settings_.laser)
    {
    case LaserColour::Red:
        return added[2] >= 2.0 * std::max(added[0], added[1]);
    case LaserColour::Green:
        return added[1] >= 2.0 * std::max(added[0], added[2]);
    case LaserColour::Infrared:
        // A camera without its infrared filter sees the beam nearly grey.
        return std::min(added[0], std::min(added[1], added[2])) >=
               0.5 * std::max(added[0], std::max(added[1], added[2]));
    case LaserColour::Any:
        break;
    }
    return true;
}

// The centre from the frame before the pulse: when the frame before caught
// its start, what it added since then is lopsided (the rolling shutter lit
// the spot's rows for different times), so it counts from the darker frame.
bool ShotDetector::locateFrom(const Blob& blob, double* x, double* y)
{
    const bool judged = againstPrevious_;
    if (frames_ > 2 && risingBefore(blob))
        againstPrevious_ = false;
    locate(blob, x, y);
    againstPrevious_ = judged;
    return true;
}

// The centre of the light the spot added, in linear light. A saturated core
// says nothing of where its peak was: then the centre comes from a round
// bell fitted to the unsaturated flanks.
void ShotDetector::locate(const Blob& blob, double* outX, double* outY) const
{
    double sumW = 0.0, sumX = 0.0, sumY = 0.0;
    // Normal equations of log(added) = c0 + c1 x + c2 y + c3 (x^2 + y^2),
    // weighted by the added light squared (the log's noise falls with it).
    double a[4][5] = {};
    int flank = 0;
    const int margin = 1;
    for (int y = std::max(0, blob.minY - margin); y <= std::min(height_ - 1, blob.maxY + margin); ++y)
        for (int x = std::max(0, blob.minX - margin); x <= std::min(width_ - 1, blob.maxX + margin); ++x)
        {
            const size_t index = static_cast<size_t>(y) * width_ + x;
            if (!visited_[index])
                continue;
            const double added = this->added(index);
            if (added <= 0.0)
                continue;
            const double cx = x + 0.5, cy = y + 0.5;
            sumW += added;
            sumX += added * cx;
            sumY += added * cy;
            if (blob.saturated > 0 && current_[index] < 250)
            {
                const double u = cx - blob.minX, v = cy - blob.minY; // small numbers keep the sums exact
                const double row[4] = {1.0, u, v, u * u + v * v};
                const double weight = added * added, target = std::log(added);
                for (int i = 0; i < 4; ++i)
                {
                    for (int j = 0; j < 4; ++j)
                        a[i][j] += weight * row[i] * row[j];
                    a[i][4] += weight * row[i] * target;
                }
                ++flank;
            }
        }
    if (sumW > 0.0)
    {
        *outX = sumX / sumW;
        *outY = sumY / sumW;
    }
    if (blob.saturated == 0 || flank < 8)
        return;
    // Gaussian elimination with partial pivoting on the 4 x 4 system.
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12)
            return;
        for (int j = 0; j < 5; ++j)
            std::swap(a[col][j], a[pivot][j]);
        for (int r = 0; r < 4; ++r)
        {
            if (r == col)
                continue;
            const double f = a[r][col] / a[col][col];
            for (int j = col; j < 5; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    const double c1 = a[1][4] / a[1][1], c2 = a[2][4] / a[2][2], c3 = a[3][4] / a[3][3];
    if (!(c3 < 0.0))
        return;
    const double fx = blob.minX - c1 / (2.0 * c3), fy = blob.minY - c2 / (2.0 * c3);
    // A fit that lands outside the spot fitted something else.
    if (fx < blob.minX - 0.5 || fx > blob.maxX + 1.5 || fy < blob.minY - 0.5 || fy > blob.maxY + 1.5)
        return;
    *outX = fx;
    *outY = fy;
}

bool ShotDetector::risingBefore(const Blob& blob) const
{
    const int px = blob.peakIndex % width_, py = blob.peakIndex / width_;
    // As a spot is told from noise: the nine around the core rose together
    // by several times what one pixel needs. The most one of nine noisy
    // pixels rose says little.
    int rise = 0, sum = 0, need = 0;
    for (int y = std::max(0, py - 1); y <= std::min(height_ - 1, py + 1); ++y)
        for (int x = std::max(0, px - 1); x <= std::min(width_ - 1, px + 1); ++x)
        {
            const size_t index = static_cast<size_t>(y) * width_ + x;
            const int r = previous_[index] - older_[index];
            rise = std::max(rise, r);
            sum += std::max(0, r);
            need = std::max(need, seedLevel(y, older_[index]) - older_[index]);
        }
    if (rise < need / 2 || sum < CORE_SHARE * need)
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
            const size_t index = static_cast<size_t>(y) * width_ + x;
            brightest = std::max(brightest, before ? base(index) : static_cast<int>(current_[index]));
        }
    return brightest;
}

bool ShotDetector::trackLit(const Track& track) const
{
    // Compared like with like: the neighbourhood's brightest pixel now and
    // before the pulse, so a spot on a detailed picture still goes out. A
    // place lit for longer than any pulse is lit by the projector.
    if (static_cast<double>(stamp_ - track.since) > LONGEST_PULSE * static_cast<double>(frequency_))
        return false;
    const int now = neighbourhoodMax(track.peakIndex, false);
    return now >= growLevel(track.peakIndex / width_, track.reference);
}

} // namespace camera
