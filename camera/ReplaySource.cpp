#include "camera/FrameSource.h"

#include "camera/CounterClock.h"
#include "os/Files.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace camera
{

namespace
{

// Decodes a recording with FFmpeg directly rather than through OpenCV's
// capture, whose decoder takes a thread per processor: here the decoder has
// one thread, so a replay stays within drawcam's one core, and a frame left
// out to keep pace is never converted.
class ReplaySource : public FrameSource
{
public:
    ~ReplaySource() override
    {
        sws_freeContext(scaler_);
        av_frame_free(&decoded_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    // Empty `error` when opened.
    void open(const std::string& url, const std::string& shown, bool fast, std::string* error)
    {
        path_ = shown;
        fast_ = fast;
        frequency_ = counterFrequency();
        if (avformat_open_input(&format_, url.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format_, nullptr) < 0)
        {
            *error = "cannot open the replay file " + shown + " (no video FFmpeg reads)";
            return;
        }
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream_ < 0 || decoder == nullptr)
        {
            *error = "cannot open the replay file " + shown + " (it holds no video FFmpeg decodes)";
            return;
        }
        const AVStream* stream = format_->streams[stream_];
        codec_ = avcodec_alloc_context3(decoder);
        if (codec_ == nullptr || avcodec_parameters_to_context(codec_, stream->codecpar) < 0)
        {
            *error = "cannot open the replay file " + shown + " (its decoder cannot be set up)";
            return;
        }
        codec_->thread_count = 1;
        if (avcodec_open2(codec_, decoder, nullptr) < 0 || codec_->width < 1 || codec_->height < 1)
        {
            *error = "cannot open the replay file " + shown + " (its decoder cannot be opened)";
            return;
        }
        width_ = codec_->width;
        height_ = codec_->height;
        timeBase_ = av_q2d(stream->time_base);
        firstPts_ = stream->start_time;
        const AVRational rate =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        fps_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        packet_ = av_packet_alloc();
        decoded_ = av_frame_alloc();
        if (packet_ == nullptr || decoded_ == nullptr)
            *error = "cannot open the replay file " + shown + " (out of memory)";
        start_ = counterNow();
    }

    Read read(Frame* frame) override
    {
        for (;;)
        {
            if (!decodeNext())
                return Read::End;
            // The replay starts with its first frame, so opening windows and
            // the like before it does not put it behind its own schedule.
            if (index_ == 0)
                start_ = counterNow();
            // The presentation time of the frame just decoded, milliseconds
            // from the first; a stream without usable times counts frames.
            const int64_t pts = decoded_->best_effort_timestamp;
            double ms = -1.0;
            if (pts != AV_NOPTS_VALUE)
                ms = static_cast<double>(pts - (firstPts_ != AV_NOPTS_VALUE ? firstPts_ : 0)) * timeBase_ *
                     1000.0;
            if (!std::isfinite(ms) || ms < 0.0 || (index_ > 0 && ms <= lastMs_))
                ms = fps_ > 0.0 ? static_cast<double>(index_) * 1000.0 / fps_ : lastMs_ + 1.0;
            lastMs_ = ms;
            frame->stamp =
                start_ + static_cast<int64_t>(std::llround(ms * static_cast<double>(frequency_) / 1000.0));
            frame->index = index_++;
            // Behind the pace: the frame is left out before its conversion.
            if (!fast_ && pastPace(frame->stamp, counterNow(), frequency_))
            {
                ++skipped_;
                continue;
            }
            if (decoded_->width != width_ || decoded_->height != height_ || !convert(frame))
                return Read::End;
            break;
        }
        if (!fast_)
        {
            const int64_t wait = frame->stamp - counterNow();
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(wait * 1000000000 / frequency_));
        }
        frame->delivered = counterNow();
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
    // The next decoded picture into decoded_; false at the end of the
    // recording or on a damaged one.
    bool decodeNext()
    {
        for (;;)
        {
            const int received = avcodec_receive_frame(codec_, decoded_);
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN) || ended_)
                return false;
            const int got = av_read_frame(format_, packet_);
            if (got < 0)
            {
                // Flushes the frames the decoder still holds.
                ended_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_ && avcodec_send_packet(codec_, packet_) < 0)
            {
                av_packet_unref(packet_);
                return false;
            }
            av_packet_unref(packet_);
        }
    }

    bool convert(Frame* frame)
    {
        frame->image.create(height_, width_, CV_8UC3);
        scaler_ =
            sws_getCachedContext(scaler_, width_, height_, static_cast<AVPixelFormat>(decoded_->format),
                                 width_, height_, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler_ == nullptr)
            return false;
        uint8_t* planes[4] = {frame->image.data, nullptr, nullptr, nullptr};
        int strides[4] = {static_cast<int>(frame->image.step), 0, 0, 0};
        return sws_scale(scaler_, decoded_->data, decoded_->linesize, 0, height_, planes, strides) == height_;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int stream_ = -1;
    bool ended_ = false;
    std::string path_;
    bool fast_ = false;
    int width_ = 0, height_ = 0;
    double fps_ = 0.0;
    double timeBase_ = 0.0;
    int64_t firstPts_ = AV_NOPTS_VALUE;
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
    why.clear();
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
    // FFmpeg's own messages about damaged input would only repeat ours.
    av_log_set_level(AV_LOG_FATAL);
    auto source = std::make_unique<ReplaySource>();
    // A plain path could be read as a protocol ("pipe:", "http:"); "file:" makes it a file.
    source->open(standardInput ? "pipe:0" : "file:" + path, standardInput ? "standard input" : path, fast,
                 &why);
    if (!why.empty())
        return nullptr;
    return source;
}

} // namespace camera
