#pragma once
// Where camera frames come from: a live camera or a recorded video. Each frame
// carries the counter stamp of the moment it was captured, on the same clock
// the drill reads, so a shot's time is when it was seen, not when it was
// processed. A source is used from one thread.

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace camera
{

struct Frame
{
    cv::Mat image;         // 8-bit BGR
    int64_t stamp = 0;     // capture moment, counter ticks
    int64_t delivered = 0; // when read() handed it over, counter ticks
    long index = 0;        // frames since the source opened
};

class FrameSource
{
public:
    virtual ~FrameSource() = default;

    enum class Read
    {
        Got,
        // A recording has no more frames.
        End,
        // A live camera went away; the caller may try to open it again.
        Lost,
    };
    virtual Read read(Frame* frame) = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // "1280x720 MJPEG 60 fps /dev/video0", "960x540 30 fps replay footage.mkv".
    virtual std::string mode() const = 0;
    // Where the stamps come from, for the status line.
    virtual std::string stampSource() const = 0;
    // The exposure in force, as the status line shows it.
    virtual std::string exposure() const { return "fixed"; }
    // Frames the source knows it lost (driver sequence gaps).
    virtual long dropped() const { return 0; }
    // Frames left out on purpose because the process had fallen behind
    // their pace (a live camera or a paced replay); see PACE_LAG_LIMIT_MS.
    virtual long skipped() const { return 0; }
    // The counter at the moment a replay started (its frames' time zero); 0 for a camera.
    virtual int64_t origin() const { return 0; }
};

// A source that paces itself by the clock hands out no frame that is more
// than this late: a process that falls behind (a loaded machine) drops
// frames and catches up, instead of falling further behind and stamping
// every later shot with a stale time.
constexpr int64_t PACE_LAG_LIMIT_MS = 100;

// True when a frame stamped `stamp` is past the limit at `now` (counter
// ticks, `frequency` per second).
inline bool pastPace(int64_t stamp, int64_t now, int64_t frequency)
{
    return (now - stamp) * 1000 > PACE_LAG_LIMIT_MS * frequency;
}

// A video file FFmpeg reads, or "-" for one streamed on standard input.
// Stamps are the moment the replay started plus each frame's presentation
// time; frames are handed out at that pace unless `fast`, which hands them
// out at once with the same stamps. A path that names no regular file (a
// pipe, a device, a folder) is refused without being opened, since opening
// a pipe waits for its writer. Empty with `error` (when given) naming the
// file when it cannot be opened or holds no video.
std::unique_ptr<FrameSource> openReplay(const std::string& path, bool fast, std::string* error = nullptr);

} // namespace camera
