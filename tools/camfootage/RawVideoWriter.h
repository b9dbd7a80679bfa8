#pragma once
// Writes 8-bit BGR frames unchanged into a video container through FFmpeg's
// own muxers (Matroska, NUT): lossless like FFV1, but with no codec work on
// either side, so minutes of footage cost the tests next to nothing to write
// and to replay. The container is taken from the file name; the file may be a
// named pipe (nothing is seeked back to). Not for AVI, whose rows of raw BGR
// FFmpeg refuses to store.

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVPacket;

class RawVideoWriter
{
public:
    RawVideoWriter() = default;
    RawVideoWriter(const RawVideoWriter&) = delete;
    RawVideoWriter& operator=(const RawVideoWriter&) = delete;
    ~RawVideoWriter();

    // False (with the reason in *error) when the container cannot take the
    // frames or the file cannot be written.
    bool open(const std::string& path, int width, int height, int fps, std::string* error);
    // One frame of height rows, each width * 3 bytes, `stride` bytes apart.
    bool write(const uint8_t* bgr, size_t stride);
    // Writes the container's end; false when that or an earlier write failed.
    bool close();

private:
    AVFormatContext* format_ = nullptr;
    AVPacket* packet_ = nullptr;
    int width_ = 0, height_ = 0, fps_ = 1;
    int64_t frames_ = 0;
    bool started_ = false; // the container's header is written
    bool failed_ = false;
};
