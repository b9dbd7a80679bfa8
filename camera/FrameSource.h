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
    // The counter at the moment a replay started (its frames' time zero); 0 for a camera.
    virtual int64_t origin() const { return 0; }
};

// A video file FFmpeg reads. Stamps are the moment the replay started plus
// each frame's presentation time; frames are handed out at that pace unless
// `fast`, which hands them out at once with the same stamps. Empty when the
// file cannot be opened or holds no video.
std::unique_ptr<FrameSource> openReplay(const std::string& path, bool fast);

} // namespace camera
